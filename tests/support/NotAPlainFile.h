#pragma once

// What a test puts where a reader expects a plain file of the player's or
// the cache's: each must be refused without waiting on it (a pipe nobody
// writes), reading it without end (a link to /dev/zero) or taking all of it
// into memory (a huge file).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mw::test {

struct NotAPlainFile {
    const char* name;
    // Puts it at a path where nothing is.
    std::function<void(const std::string& path)> put;
    // Whether a file renamed over it takes its place (not over a folder).
    bool replaceable = true;
};

inline const std::vector<NotAPlainFile>& notPlainFiles()
{
    static const std::vector<NotAPlainFile> things = {
        {"a pipe nobody writes", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }, false},
        {"a huge file",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0); // sparse: no disk used
             ::close(fd);
         }},
    };
    return things;
}

} // namespace mw::test
