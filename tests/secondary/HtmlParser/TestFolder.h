// A temporary folder that is ProgramFolder for one test (so errorlog.txt
// lands there), with helpers to write files and read the log back, and the
// CGI environment cleared.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "secondary/XFunc/ProgramFolder.h"

// Gives each test its own folder, makes it ProgramFolder and removes it afterwards, so files and
// log entries of one test do not reach the next. SetUp also unsets the CGI variables, which keeps
// the caller's environment out of the results.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp overwrites the X characters in
        // place.
        char pattern[] = "/tmp/scriv-html-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        ProgramFolder = dir;
        for (const char* v : {"REQUEST_METHOD", "QUERY_STRING", "CONTENT_TYPE", "CONTENT_LENGTH", "HTTP_COOKIE",
                              "SCRIPT_NAME"}) {
            unsetenv(v);
        }
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + name;
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Log() { return Read(dir + "errorlog.txt"); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }

    std::string dir;
};
