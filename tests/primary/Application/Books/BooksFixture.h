// A temporary program folder for the books tests: the shipped settings, languages and help,
// an empty data/, the headless driver, books made on disk, and the start of the program as its
// entry does it (without the single-instance lock).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/Driver.h"
#include "platform/ui/Application.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Books/FormManagerBook.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/ProgramEntry.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/ProgramFixture.h"

namespace booktest {

namespace fs = std::filesystem;
using platform::testing::Driver;

using scrivtest::ReadAll;
using scrivtest::WriteAll;

class BooksFixture : public scrivtest::ProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeUsualProgramFolder("/tmp/scriv-books-XXXXXX"));
    SetKey("CURRENT_BOOK", "");
    BooksManagerHintPending = 1;
  }

  // Makes a book under data/ with the categories given; returns its folder name.
  std::string MakeBook(const std::string& caption, const std::string& description = "",
                       const std::vector<std::u16string>& categories = {}, int32_t index = 0) {
    std::string folder;
    EXPECT_TRUE(BookFolders::CreateBook(caption, index, description, folder));
    if (!categories.empty()) {
      CATEGORY_TRANSACTION* savedCategories = CategoryList;
      RECORDS_TRANSACTION* savedRecords = RecordList;
      {
      DBScriv db(StringXP<char>(folder.c_str()));
      for (const std::u16string& c : categories) {
        std::unique_ptr<NoteCategory> cat(static_cast<NoteCategory*>(NewCategoryObject()));
        cat->caption = StringXP<char16_t>(c);
        cat->colour = 0x80C0FF;
        db.AddCategory(cat.get());
      }
      }
      CategoryList = savedCategories;
      RecordList = savedRecords;
    }
    return BookFolders::LastComponent(folder);
  }

  // The folders under data/, sorted.
  std::vector<std::string> DataFolders() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ + "data")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs action inside the books manager opened from the File menu.
  void WithManager(std::function<void(TFormManagerBook&)> action) {
    driver_->AnswerModal([action](TForm& f) {
      auto* m = dynamic_cast<TFormManagerBook*>(&f);
      ASSERT_NE(m, nullptr) << "the modal form is not the books manager";
      action(*m);
      if (m->Visible() && m->ModalResult() == mrNone) m->SpeedButton1->Click();
    });
    driver_->Click(FormScrivalon->NAddBook);
  }
};

}  // namespace booktest
