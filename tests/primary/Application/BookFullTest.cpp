// Headless tests of a full book as the user meets it: the store's failure for a book that has
// reached the largest size its format allows is shown as the interface text DBookFullStr of
// the language in use, while every other failure keeps its usual text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/testing/Driver.h"
#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/Languages/Localization.h"
#include "primary/Application/ProgramEntry.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFileSystem/XFileSystem.h"
#include "tests/primary/Application/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

using scrivtest::Narrow;
using scrivtest::ReadAll;

class BookFullTest : public scrivtest::ProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeUsualProgramFolder("/tmp/scriv-bookfull-XXXXXX"));
    book_ = dir_ + "data/book1";
    scrivtest::WriteBookFolder(book_, "Full book", "");
    {
      DBScriv db(StringXP<char>(book_.c_str()));
      NoteCategory category;
      category.caption = StringXP<char16_t>(u"Diary");
      category_ = db.AddCategory(&category);
    }
    SetKey("CURRENT_BOOK", "book1");
  }

  // Starts the program on the book and lists its category.
  void StartOnTheBook() {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(CurrentDB, nullptr);
    CurrentDB->SelectCategory(category_);
  }

  // A language file as one made before the added texts: the shipped English one without them.
  void WriteOlderLanguage(const std::string& name) {
    Localization english(dir_ + "localization/");
    english.Load("English");
    std::u16string text = u"\xFEFF";
    for (const auto& entry : english.Entries()) {
      bool added = false;
      for (const InterfaceText& a : AddedInterfaceTextTable) added = added || entry.first == a.key;
      if (!added) text += entry.first + u"\r\n" + entry.second + u"\r\n";
    }
    std::string bytes;
    for (char16_t u : text) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    scrivtest::WriteAll(dir_ + "localization/" + name + ".loc", bytes);
  }

  // Adds a note named title through the new-note dialog, as the user does. The dialog stays
  // open when the note cannot be stored, with the name as typed; the user then cancels it.
  void AddThroughDialog(const std::string& title) {
    driver_->AnswerModal([&](TForm& form) {
      auto& d = static_cast<TFormNewRecord&>(form);
      d.EditCaption->UserSetText(title);
      driver_->Click(d.SpeedButton1);
      if (d.ModalResult() == mrNone) {
        EXPECT_EQ(d.EditCaption->Text(), title);
        driver_->Click(d.SpeedButton4);
      }
    });
    OpenNewRecordDialog();
  }

  // Makes the notes store's host file as long as its format allows: the last cluster slot
  // below the 2 GiB limit of its offsets is taken (the file grows sparse, without using disk
  // space), so that the next cluster cannot be placed.
  void FillNotesStore() {
    const std::string geometry = ReadAll(book_ + "/notes/fsclsize");
    ASSERT_EQ(geometry.size(), 5u);
    const int64_t base = static_cast<unsigned char>(geometry[0]) |
                         static_cast<unsigned char>(geometry[1]) << 8 |
                         static_cast<unsigned char>(geometry[2]) << 16 |
                         static_cast<int64_t>(static_cast<unsigned char>(geometry[3])) << 24;
    const int64_t cluster = XFileSystem::HeaderSize + base;
    const int64_t now = static_cast<int64_t>(fs::file_size(book_ + "/notes/fs"));
    const int64_t full = now + (INT32_MAX - now) / cluster * cluster;
    fs::resize_file(book_ + "/notes/fs", static_cast<uintmax_t>(full));
  }

  std::string book_;
  uint32_t category_ = 0;
};

TEST_F(BookFullTest, AddingToAFullBookShowsTheBookIsFullInTheLanguageInUse) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheBook());
  AddThroughDialog("before");
  ASSERT_TRUE(driver_->TakeExceptions().empty());
  ASSERT_EQ(RecordList->Count(), 1u);
  ASSERT_NO_FATAL_FAILURE(FillNotesStore());
  const uintmax_t fullSize = fs::file_size(book_ + "/notes/fs");

  // The shipped English file, then the Russian one: each says it in its own words.
  Localization english(dir_ + "localization/");
  english.Load("English");
  Localization russian(dir_ + "localization/");
  russian.Load("Russian");
  ASSERT_EQ(CurrentLanguage, "English");
  AddThroughDialog("too many");
  EXPECT_EQ(driver_->TakeExceptions(), std::vector<std::string>{english.Get(u"DBookFullStr")});

  driver_->Click(FormScrivalon->Lang->Items(1));
  ASSERT_EQ(CurrentLanguage, "Russian");
  AddThroughDialog("слишком много");
  EXPECT_EQ(driver_->TakeExceptions(), std::vector<std::string>{russian.Get(u"DBookFullStr")});
  EXPECT_NE(english.Get(u"DBookFullStr"), russian.Get(u"DBookFullStr"));

  // Nothing of the refused notes was kept: the list, the category and the host file are as
  // they were.
  ASSERT_EQ(RecordList->Count(), 1u);
  EXPECT_EQ(Narrow(RecordList->At(0).title), "before");
  NoteCategory stored;
  ASSERT_TRUE(CurrentDB->CategoriesStore().GetById(category_, stored));
  EXPECT_EQ(stored.noteIds.size(), 1u);
  EXPECT_EQ(fs::file_size(book_ + "/notes/fs"), fullSize);
}

TEST_F(BookFullTest, ALanguageFileWithoutTheAddedTextsStillLoadsAndShowsTheDefault) {
  WriteOlderLanguage("Older");
  ASSERT_NO_FATAL_FAILURE(StartOnTheBook());
  ASSERT_EQ(LanguageNames, (std::vector<std::string>{"English", "Older", "Russian"}));
  driver_->Click(FormScrivalon->Lang->Items(1));
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(driver_->Boxes().empty());
  EXPECT_EQ(CurrentLanguage, "Older");
  EXPECT_EQ(GetKey("CURRENT LOCALIZATION"), "Older");
  EXPECT_EQ(FormScrivalon->File1->Caption(), "File");
  for (const InterfaceText& entry : AddedInterfaceTextTable) EXPECT_EQ(*entry.text, entry.builtInDefault);

  ASSERT_NO_FATAL_FAILURE(FillNotesStore());
  AddThroughDialog("too many");
  EXPECT_EQ(driver_->TakeExceptions(), std::vector<std::string>{AddedInterfaceTextTable[3].builtInDefault});
}

TEST_F(BookFullTest, OnlyTheFullBookCodeIsTranslated) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheBook());
  auto thrown = [](auto value) {
    try {
      throw value;
    } catch (...) {
      return std::current_exception();
    }
  };
  EXPECT_EQ(StoreFailureText(thrown(static_cast<int>(XFS_FULL))), DBookFullStr);
  for (std::exception_ptr other :
       {thrown(static_cast<int>(XFS_STACK_DAMAGED)), thrown(static_cast<int>(XFS_MOUNT)), thrown(101),
        thrown("File input-output error occurred"),
        thrown(Exception("XContainer object doesn't exist"))}) {
    EXPECT_FALSE(StoreFailureText(other).has_value()) << Application->ExceptionText(other);
  }
  // The program's exception box asks the translator first; other codes keep their number.
  EXPECT_EQ(Application->ExceptionText(thrown(static_cast<int>(XFS_FULL))), DBookFullStr);
  EXPECT_EQ(Application->ExceptionText(thrown(static_cast<int>(XFS_STACK_DAMAGED))), "21");
}

}  // namespace
