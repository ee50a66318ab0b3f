// Opening with the desktop: only web and mail addresses and files inside the program folder,
// and the target reaches xdg-open (here a stand-in script) as exactly one argument.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/Shell.h"

namespace {

using platform::ShellOpenCheck;

struct ShellFixture : ::testing::Test {
  std::string root;
  std::string program;
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/platformshellXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The trailing slash matters: the paths inside the folder are made by plain appending, and
    // CheckShellTarget is given the folder in this form.
    program = root + "/Scrivalon/";
    mkdir(program.c_str(), 0700);
    mkdir((program + "html").c_str(), 0700);
    std::ofstream(program + "html/Quellstone.htm") << "x";
    std::ofstream(program + "my doc;rm -rf.htm") << "x";
    std::ofstream(root + "/outside.htm") << "x";
    // The link's own path lies in the program folder but resolves to a file outside it, so a check
    // that compares only the path text would let it pass.
    symlink((root + "/outside.htm").c_str(), (program + "link.htm").c_str());
  }
};

TEST_F(ShellFixture, OnlySafeTargetsPass) {
  struct Row {
    std::string target;
    ShellOpenCheck result;
    std::string argument;
  } rows[] = {
      {"http://example.org/a?b=1&c=2", ShellOpenCheck::Ok, "http://example.org/a?b=1&c=2"},
      {"HTTPS://Example.org/", ShellOpenCheck::Ok, "HTTPS://Example.org/"},
      {"mailto:support@example.org", ShellOpenCheck::Ok, "mailto:support@example.org"},
      {"", ShellOpenCheck::Empty, ""},
      {"http://", ShellOpenCheck::BadScheme, ""},
      {"javascript:alert(1)", ShellOpenCheck::BadScheme, ""},
      {"ftp://host/file", ShellOpenCheck::BadScheme, ""},
      {"--help", ShellOpenCheck::BadScheme, ""},
      {"html/Quellstone.htm", ShellOpenCheck::BadScheme, ""},
      {"http://a/\nb", ShellOpenCheck::BadCharacters, ""},
      {program + "html/Quellstone.htm", ShellOpenCheck::Ok, program + "html/Quellstone.htm"},
      {"file://" + program + "my%20doc%3Brm%20-rf.htm", ShellOpenCheck::Ok, program + "my doc;rm -rf.htm"},
      {program + "html/../../outside.htm", ShellOpenCheck::OutsideProgramFolder, ""},
      {program + "link.htm", ShellOpenCheck::OutsideProgramFolder, ""},
      {program + "html", ShellOpenCheck::OutsideProgramFolder, ""},
      {program + "missing.htm", ShellOpenCheck::OutsideProgramFolder, ""},
      {"/etc/passwd", ShellOpenCheck::OutsideProgramFolder, ""},
  };
  for (const Row& r : rows) {
    std::string argument;
    EXPECT_EQ(platform::CheckShellTarget(r.target, program, argument), r.result) << r.target;
    EXPECT_EQ(argument, r.argument) << r.target;
  }
}

TEST_F(ShellFixture, TheTargetIsOneArgumentOfTheOpener) {
  // A stand-in for xdg-open that writes its argument count and arguments.
  std::string script = root + "/opener.sh";
  std::string out = root + "/args.txt";
  // The script writes to a .part file and renames it once complete, so the polling loop below
  // cannot read half of the output.
  std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" << out
                        << ".part\"\nmv \"" << out << ".part\" \"" << out << "\"\n";
  chmod(script.c_str(), 0700);
  platform::SetShellProgramFolder(program);
  platform::SetShellLauncher([&](const std::string& argument) { return platform::SpawnOpener(script, argument); });
  std::string url = "https://example.org/a b;$(touch " + root + "/pwned)&`id`";
  EXPECT_GT(ShellExecute(nullptr, "open", url, "", "", 1), 32);
  std::string content;
  // The opener runs as a process of its own, so its output is polled for: at most 500 waits of 10
  // ms, about 5 seconds, ending as soon as there is content.
  for (int i = 0; i < 500 && content.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    content = s.str();
  }
  EXPECT_EQ(content, "1\n[" + url + "]\n");
  EXPECT_NE(access((root + "/pwned").c_str(), F_OK), 0) << "nothing of the target was run";
  EXPECT_EQ(ShellExecute(nullptr, "open", "javascript:x", "", "", 1), 2);
  // This url passed with "open" above, so it is the verb that is refused here.
  EXPECT_EQ(ShellExecute(nullptr, "print", url, "", "", 1), 2);
  // The launcher refers to the local script path, so it must be gone before the test returns.
  platform::SetShellLauncher(nullptr);
  platform::SetShellProgramFolder("");
  EXPECT_FALSE(platform::SpawnOpener(root + "/no-such-program", "x"));
}

}  // namespace
