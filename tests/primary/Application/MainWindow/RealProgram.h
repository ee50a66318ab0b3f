// Running the real programs in the native tests: a command's output, a program started with a
// single-instance lock of its own, waiting for its end or its window, and screenshots of what
// the X server shows.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace scrivtest {

// Runs a command line through /bin/sh -c and returns its standard output (test tooling only:
// fixed commands with our own temporary paths).
inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Starts a program with this process's environment, but with runtimeDir as XDG_RUNTIME_DIR:
// each test's programs hold their own single-instance lock, so tests running side by side do
// not end each other's programs.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& runtimeDir) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  return pid;
}

// Waits for the process to end; its exit status, or -1 when it still runs after timeoutMs.
inline int WaitExit(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// The id of a visible window whose name matches, "" when none appears within timeoutMs.
inline std::string WaitWindow(const std::string& namePattern, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 200) {
    std::string ids = Capture("xdotool search --onlyvisible --name '" + namePattern + "' 2>/dev/null");
    std::istringstream in(ids);
    std::string id;
    if (in >> id) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return "";
}

inline bool Screenshot(const std::string& windowId, const std::string& png) {
  std::filesystem::remove(png);
  std::string cmd = "import -window " + windowId + " '" + png + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(png) && std::filesystem::file_size(png) > 1000;
}

}  // namespace scrivtest
