// Shared fixture of the Application's headless tests: a temporary program folder with chosen
// shipped files, its settings keys, book folders written on disk, the headless driver, and the
// start of the program as its entry does it (without the single-instance lock).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/testing/Driver.h"
#include "platform/ui/Application.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/ProgramEntry.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/TestFiles.h"

namespace scrivtest {

// The text of a stored wide string, as UTF-8.
inline std::string Narrow(const StringXP<char16_t>& text) { return WideToAnsi(text.ToStdString()); }

class ProgramFixture : public ::testing::Test {
 protected:
  // A temporary folder from templ (a mkdtemp template) with the named entries of shipped/
  // copied in (folders whole; an entry the source tree lacks is left out).
  void MakeProgramFolder(const char* templ, std::initializer_list<const char*> shippedEntries) {
    namespace fs = std::filesystem;
    std::string name = templ;
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name + "/";
    const fs::path shipped = fs::path(SCRIV_SOURCE_DIR) / "shipped";
    for (const char* entry : shippedEntries)
      if (fs::exists(shipped / entry)) fs::copy(shipped / entry, dir_ + entry, fs::copy_options::recursive);
  }

  // The program folder most tests run on: settings, languages, help, pages and skin; empty
  // data/ and temp/; the driver in place; no teaching hint, start page or panel hiding.
  void MakeUsualProgramFolder(const char* templ) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(templ, {"sys.cini", "localization", "help", "html", "skin"}));
    std::filesystem::create_directories(dir_ + "data");
    std::filesystem::create_directories(dir_ + "temp");
    StartDriver();
    SetKey("INTENSE_TRAINING", "0");
    SetKey("START", "0");
    SetKey("AUTO_HIDE_PANEL", "0");
  }

  // ProgramFolder set to dir_, the headless driver in place, the program named.
  void StartDriver() {
    ProgramFolder = dir_;
    driver_ = std::make_unique<platform::testing::Driver>();
    Application->SetExeName(dir_ + "scrivalon");
  }

  void SetKey(const char* key, const std::string& value) {
    SIniFileClass ini(dir_ + "sys.cini");
    ini.SetString(key, value);
    ini.Save();
  }
  std::string GetKey(const char* key) { return SIniFileClass(dir_ + "sys.cini").GetString(key); }

  // Starts the program as its entry does, then delivers what waits (the content window's
  // first showing).
  void Start() {
    ScrivalonEntry(false);
    ASSERT_NE(FormScrivalon, nullptr);
    ASSERT_NE(FormSecond, nullptr);
  }

  // Ends the program's windows and closes the book it keeps open to the end.
  void TearDown() override {
    driver_.reset();
    delete CurrentDB;
    CurrentDB = nullptr;
    ProgramFolder = "./";
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;
  std::unique_ptr<platform::testing::Driver> driver_;
};

}  // namespace scrivtest
