// IsFirstInstance: a per-user lock held until the process ends, seen by a
// second process and by a second call in the same process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/SingleInstance.h"
#include "secondary/XFunc/XFunc.h"

namespace {

std::string UniqueName(const char* what) {
  return std::string("{scriv-test-") + what + "-" + std::to_string(getpid()) + "}";
}

// Runs IsFirstInstance(name) in a child process; its answer, or -1.
int AskInChild(const std::string& name) {
  pid_t pid = fork();
  if (pid == 0) _exit(IsFirstInstance(name.c_str()) ? 1 : 0);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(SingleInstance, SecondProcessAndSecondCallAreRefused) {
  std::string name = UniqueName("held");
  std::string lock = platform::SingleInstanceLockPath(name.c_str());
  EXPECT_EQ(AskInChild(name), 1);  // nobody holds it yet; the child's lock ends with it
  EXPECT_TRUE(IsFirstInstance(name.c_str()));
  EXPECT_EQ(AskInChild(name), 0);
  EXPECT_FALSE(IsFirstInstance(name.c_str()));
  EXPECT_EQ(AskInChild(UniqueName("other")), 1);
  unlink(lock.c_str());
  unlink(platform::SingleInstanceLockPath(UniqueName("other").c_str()).c_str());
}

TEST(SingleInstance, LockEndsWithTheProcessEvenWhenItCrashes) {
  std::string name = UniqueName("crash");
  pid_t pid = fork();
  if (pid == 0) {
    IsFirstInstance(name.c_str());
    raise(SIGKILL);  // ends without any clean-up of its own
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(AskInChild(name), 1);
  unlink(platform::SingleInstanceLockPath(name.c_str()).c_str());
}

TEST(SingleInstance, LockPathIsPerUserAndSafe) {
  std::string p = platform::SingleInstanceLockPath("{79F86072-276A-4682-BEF1-C9E198DC3ABF}");
  EXPECT_NE(p.find("_79F86072-276A-4682-BEF1-C9E198DC3ABF_"), std::string::npos) << p;
  // A name never reaches another folder.
  std::string q = platform::SingleInstanceLockPath("../x/y");
  std::string folder = p.substr(0, p.rfind('/') + 1);
  EXPECT_EQ(q.substr(0, folder.size()), folder);
  EXPECT_EQ(q.find('/', folder.size()), std::string::npos) << q;
}
