// A temporary book folder (with its "cat" and "notes" stores) for the note
// database tests; ProgramFolder points at it so the error log lands there.
#ifndef TESTS_PRIMARY_DBSCRIV_BOOKFIXTURE_H
#define TESTS_PRIMARY_DBSCRIV_BOOKFIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/ProgramFolder.h"

class BookTest : public ::testing::Test {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/dbscriv_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    book = root + "/book1";
    mkdir(book.c_str(), 0755);
    mkdir((book + "/cat").c_str(), 0755);
    mkdir((book + "/notes").c_str(), 0755);
    ProgramFolder = root + "/";
  }
  void TearDown() override {
    Close();
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
  }
  void Open() {
    Close();
    CurrentDB = new DBScriv(StringXP<char>(book.c_str()));
  }
  void Close() {
    delete CurrentDB;
    CurrentDB = nullptr;
  }
  std::string ErrorLog() const {
    std::ifstream in(root + "/errorlog.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Adds a category with the caption and returns its id.
  uint32_t AddCategory(const std::u16string& caption) {
    std::unique_ptr<NoteCategory> c(static_cast<NoteCategory*>(NewCategoryObject()));
    c->caption = StringXP<char16_t>(caption);
    return CurrentDB->AddCategory(c.get());
  }
  // Adds a note to a category and returns its id.
  uint32_t AddNote(uint32_t category, const std::u16string& title, const std::u16string& text = u"") {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    n->categoryId = category;
    n->title = StringXP<char16_t>(title);
    n->text = StringXP<char16_t>(text);
    return CurrentDB->AddNote(n.get());
  }
  static std::vector<uint32_t> ListIds(XContainer::XObjectsList* list) { return list->GetIds(); }
  static std::u16string Title(uint32_t index) {
    const StringXP<char16_t>& t = RecordList->At(index).title;
    return std::u16string(t.c_str(), t.Length());
  }
  NoteCategory& Category(uint32_t id) { return CategoryList->At(CategoryList->FindIndex(id)); }
  // The note ids the categories store holds for a category.
  std::vector<uint32_t> StoredNoteIds(uint32_t categoryId) {
    NoteCategory c;
    CurrentDB->CategoriesStore().GetById(categoryId, c);
    return c.noteIds;
  }
  bool NoteStored(uint32_t id) {
    XFSWrapper& s = CurrentDB->NotesStore().Storage();
    bool open = s.OpenById(id);
    if (open) s.Close();
    return open;
  }

  std::string root, book;
};

#endif
