#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/AtomicFile.h"
#include "foundation/PropertyList.h"
#include "foundation/Log.h"
#include "tests/support/InterruptedTrades.h"
#include "tests/support/NewFileMode.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

using test::TempDir;

using test::answerOfChild;
using test::ChildAnswer;

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("save.plist");
    ASSERT_TRUE(AtomicFile::write(path, std::string("first")));
    ASSERT_TRUE(AtomicFile::write(path, std::string("second, longer")));
    EXPECT_EQ(TempDir::readText(path), "second, longer");
    ASSERT_TRUE(AtomicFile::write(path, std::string()));
    EXPECT_EQ(TempDir::readText(path), "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"save.plist"});
}

// The temporary file is private; what lands under the name must not be.
TEST(AtomicFileTest, NewFilesAreReadableAndReplacedFilesKeepTheirMode)
{
    TempDir dir;
    const std::string path = dir.file("shot.png");
    auto modeOf = [](const std::string& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        return info.st_mode & 07777;
    };
    ASSERT_TRUE(AtomicFile::write(path, std::string("first")));
    EXPECT_EQ(modeOf(path), test::newFileModeHere());
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(AtomicFile::write(path, std::string("second")));
    EXPECT_EQ(modeOf(path), 0600u);
}

// Only a regular file lends its mode: a link to a device or a pipe in the
// file's place (both open to all) must not make the player's data writable by all.
TEST(AtomicFileTest, WhatIsNoPlainFileLendsNoModeToTheFileWrittenInItsPlace)
{
    struct Row {
        const char* name;
        std::function<void(const std::string&)> place;
    };
    const std::vector<Row> rows{
        {"a link to a device", [](const std::string& at) { ASSERT_EQ(::symlink("/dev/null", at.c_str()), 0); }},
        {"a pipe open to all",
         [](const std::string& at) {
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
             ASSERT_EQ(::chmod(at.c_str(), 0666), 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        row.place(path);
        // A copy kept beside such a thing is no more open than a new file either.
        const std::string copy = AtomicFile::writeAside(path, "partial", "copy", 4);
        ASSERT_FALSE(copy.empty());
        ASSERT_TRUE(AtomicFile::write(path, std::string("written")));
        for (const std::string& file : {path, copy}) {
            struct stat info {};
            ASSERT_EQ(::lstat(file.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode)) << file;
            EXPECT_EQ(info.st_mode & 07777, test::newFileModeHere()) << file;
        }
    }
}

TEST(AtomicFileTest, FailuresKeepTheOldFileAndRemoveTheTemporary)
{
    TempDir dir;
    const std::string kept = dir.file("kept");
    TempDir::writeText(kept, "old contents");
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing folder", dir.file("no/such/folder/file")},
        {"target is a folder", dir.file("folder")},
        {"empty path", ""},
        {"path ends in a slash", dir.file("kept/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(AtomicFile::write(c.path, std::string("new contents"), &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(TempDir::readText(kept), "old contents");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"folder", "kept"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

// The child process is killed with SIGKILL in the middle of writing the
// temporary file: a file-size limit makes the kernel raise SIGXFSZ once the
// first 64 KiB are on disk, and the handler turns that into SIGKILL, so the
// kill always lands at the same point of the write.
TEST(AtomicFileTest, AWriterKilledMidWriteLeavesTheOldFileWhole)
{
    TempDir dir;
    const std::string path = dir.file("supersave.plist");
    const Value old = Value::dictionary({{"gold", 1234}, {"name", "Old village"}});
    ASSERT_TRUE(writePropertyListFile(path, old));
    const std::string oldBytes = TempDir::readText(path);
    constexpr rlim_t kLimit = 64 * 1024;

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        struct rlimit sizeLimit {kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &sizeLimit);
        ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
        const std::string payload(4 * 1024 * 1024, 'x');
        (void)AtomicFile::write(path, payload);
        ::_exit(0); // not reached: the write is killed first
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed; status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(TempDir::readText(path), oldBytes);
    EXPECT_EQ(readPropertyListFile(path), old);
    // The half-written temporary is what the kill left behind, beside the old file.
    std::vector<std::string> names = dir.entries();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "supersave.plist");
    EXPECT_EQ(names[0].rfind(".supersave.plist.tmp-", 0), 0u) << names[0];
    EXPECT_EQ(std::filesystem::file_size(dir.file(names[0])), kLimit);

    // The next write goes through and clears what the killed one left.
    EXPECT_TRUE(AtomicFile::write(path, std::string("fresh")));
    EXPECT_EQ(TempDir::readText(path), "fresh");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"supersave.plist"});
}

// Only temporary files of the same target whose writer is gone are removed; a
// live writer (in another process, or another thread) holds a lock on its own.
TEST(AtomicFileTest, AWriteRemovesStaleTemporariesOfItsTargetOnly)
{
    TempDir dir;
    struct Case {
        const char* name;
        bool locked;
        bool folder;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".save.plist.tmp-Ab12Cd", false, false, true},
        {".save.plist.tmp-zzzzzz", false, false, true},
        {".save.plist.tmp-Xy34Zw", true, false, false},
        {".save.plist.tmp-Fo1der", false, true, false},
        {".other.plist.tmp-Ab12Cd", false, false, false},
        {".save.plist.tmp-short", false, false, false},
        {".save.plist.tmp-Ab12Cd.bak", false, false, false},
        {"save.plist.tmp-Ab12Cd", false, false, false},
        {".save.plist.tmp-Ab12Cd~", false, false, false},
    };
    std::vector<int> lockHolders;
    std::vector<std::string> kept = {"save.plist"};
    for (const Case& c : cases) {
        if (c.folder) {
            std::filesystem::create_directory(dir.file(c.name));
        } else {
            TempDir::writeText(dir.file(c.name), "half");
        }
        if (c.locked) {
            const int fd = ::open(dir.file(c.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            lockHolders.push_back(fd);
        }
        if (!c.removed) kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_TRUE(AtomicFile::write(dir.file("save.plist"), std::string("whole")));
    EXPECT_EQ(dir.entries(), kept);
    for (int fd : lockHolders) ::close(fd);
}

// Each writer's cleaning must leave the others' temporary files alone.
TEST(AtomicFileTest, ConcurrentWritersOfOneFileAllSucceed)
{
    TempDir dir;
    const std::string path = dir.file("save.plist");
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            const std::string payload(1000 * (t + 1), static_cast<char>('a' + t));
            for (int i = 0; i < 50; ++i) {
                if (!AtomicFile::write(path, payload)) ++failures;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"save.plist"});
    const std::string last = TempDir::readText(path);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last, std::string(last.size(), last[0]));
}

TEST(AtomicFileTest, MoveAsideNeverOverwritesAnEarlierCopy)
{
    TempDir dir;
    const std::string path = dir.file("UserDefaults.plist");
    TempDir::writeText(path, "first broken");
    const std::string first = AtomicFile::moveAside(path);
    TempDir::writeText(path, "second broken");
    const std::string second = AtomicFile::moveAside(path);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(path + ".corrupt-", 0), 0u) << first;
    EXPECT_EQ(TempDir::readText(first), "first broken");
    EXPECT_EQ(TempDir::readText(second), "second broken");
    EXPECT_FALSE(std::filesystem::exists(path));

    std::string error;
    EXPECT_EQ(AtomicFile::moveAside(dir.file("missing"), &error), "");
    EXPECT_FALSE(error.empty());
}

// A copy written aside stands beside the file, whole or not at all, and
// never replaces an earlier copy.
TEST(AtomicFileTest, WriteAsideKeepsEachCopyWholeBesideTheFile)
{
    TempDir dir;
    const std::string path = dir.file("save.plist");
    TempDir::writeText(path, "in place");
    const std::string first = AtomicFile::writeAside(path, "corrupt", "first", 5);
    const std::string second = AtomicFile::writeAside(path, "corrupt", "second", 6);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(path + ".corrupt-", 0), 0u) << first;
    EXPECT_EQ(TempDir::readText(first), "first");
    EXPECT_EQ(TempDir::readText(second), "second");
    EXPECT_EQ(TempDir::readText(path), "in place");
    {
        test::FileSizeLimit full(4);
        std::string error;
        EXPECT_EQ(AtomicFile::writeAside(path, "corrupt", "cut short", 9, &error), "");
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_EQ(dir.entries().size(), 3u) << "a copy cut short, or its temporary file, was left";
}

// A copy is as private as the file it copies, yet always readable by its
// owner; with no file left to copy from, it is readable as a new file is.
TEST(AtomicFileTest, ACopyWrittenAsideHasTheModeOfTheFile)
{
    struct Row {
        const char* name;
        mode_t file; // 0: no file at the path
        mode_t copy;
    };
    for (const Row& row : {Row{"private", 0600, 0600}, Row{"for the group", 0640, 0640},
                           Row{"readable by all", 0644, 0644}, Row{"no file", 0, test::newFileModeHere()},
                           Row{"not even its owner may read it", 0040, 0440}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        if (row.file != 0) {
            TempDir::writeText(path, "in place");
            ASSERT_EQ(::chmod(path.c_str(), row.file), 0);
        }
        const std::string copy = AtomicFile::writeAside(path, "partial", "copy", 4);
        ASSERT_FALSE(copy.empty());
        struct stat info {};
        ASSERT_EQ(::stat(copy.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, row.copy);
    }
}

// A write that must not replace another's file, at a path that held `before`
// (nothing when null). `judge` is the writer's judge of the file taken out;
// `judged` lists what it was asked about: "<name>: <content>", the name
// "taken out" for one under the hidden name a file taken out lies under.
struct GuardedWrite {
    bool written = false;
    AtomicFile::Replacing replacing;
    std::vector<std::string> judged;
};

GuardedWrite guardedWrite(const TempDir& dir, const char* before,
                          const std::function<bool(const std::string& file)>& judge)
{
    const std::string path = dir.file("save.plist");
    if (before) TempDir::writeText(path, before);
    GuardedWrite result;
    result.replacing.isOwn = [&](const std::string& file) {
        const bool takenOut = file.rfind(dir.file(".save.plist.out-"), 0) == 0;
        result.judged.push_back(std::string(file == path ? "path" : takenOut ? "taken out" : file) + ": " +
                                TempDir::readText(file));
        return judge(file);
    };
    std::string error;
    result.written = AtomicFile::write(path, std::string("new"), &error, AtomicFile::FailureLog::Line,
                                       &result.replacing);
    EXPECT_EQ(result.written, error.empty()) << error;
    return result;
}

// The new file trades places with the file at the path in one step, and the
// writer judges the file taken out: its own is deleted, another's is put
// back; when the path changed yet again meanwhile, another's is kept under
// "<path>.unread-<time>" rather than put back over the newer one. An empty
// path is only taken while it stays empty. No temporary file is left.
TEST(AtomicFileTest, AGuardedWriteNeverReplacesAnothersFile)
{
    struct Case {
        const char* name;
        const char* before;      // at the path before the write; null: nothing
        bool own;                // what the judge answers
        bool changedWhileJudged; // a third file takes the path while the judge looks
        const char* after;       // at the path afterwards
    };
    const Case cases[] = {
        {"nothing at the path", nullptr, false, false, "new"},
        {"the writer's own file", "old", true, false, "new"},
        {"another's file", "another's", false, false, "another's"},
        {"another's file, and the path changes again while it is judged", "another's", false, true, "third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        const GuardedWrite write = guardedWrite(dir, c.before, [&](const std::string&) {
            if (c.changedWhileJudged) {
                TempDir::writeText(dir.file("incoming"), "third");
                EXPECT_EQ(::rename(dir.file("incoming").c_str(), path.c_str()), 0);
            }
            return c.own;
        });
        EXPECT_EQ(write.written, std::string(c.after) == "new");
        EXPECT_EQ(write.replacing.refused, !write.written);
        EXPECT_EQ(TempDir::readText(path), c.after);
        std::vector<std::string> judged;
        if (c.before) judged.push_back(std::string("taken out: ") + c.before);
        EXPECT_EQ(write.judged, judged) << "the file at the path was not taken out before it was judged";
        std::vector<std::string> names{"save.plist"};
        if (c.changedWhileJudged) {
            ASSERT_EQ(write.replacing.keptAs.rfind(path + ".unread-", 0), 0u) << write.replacing.keptAs;
            EXPECT_EQ(TempDir::readText(write.replacing.keptAs), c.before);
            names.push_back(write.replacing.keptAs.substr(dir.path().size() + 1));
        } else {
            EXPECT_EQ(write.replacing.keptAs, "");
        }
        EXPECT_EQ(dir.entries(), names);
        if (write.written) {
            struct stat placed {};
            ASSERT_EQ(::stat(path.c_str(), &placed), 0);
            EXPECT_TRUE(write.replacing.placed.st_ino == placed.st_ino &&
                        write.replacing.placed.st_ctim.tv_nsec == placed.st_ctim.tv_nsec)
                << "placed is not the file in place";
        }
    }
}

// Where the file system can neither trade two names nor refuse to replace
// one (renameat2 with flags answers EINVAL there; a child forces that with
// a seccomp filter), the file at the path is judged in place just before
// the rename: another's stays, the writer's own is replaced.
TEST(AtomicFileTest, WithoutTradingNamesAGuardedWriteJudgesTheFileJustBeforeTheRename)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter that makes renameat2 refuse its flags is written for x86-64 only";
#else
    struct Case {
        const char* name;
        const char* before;
        bool own;
        const char* after;
    };
    const Case cases[] = {
        {"nothing at the path", nullptr, false, "new"},
        {"the writer's own file", "old", true, "new"},
        {"another's file", "another's", false, "another's"},
    };
    const ChildAnswer child = answerOfChild([&] {
        // renameat2 with any flag answers EINVAL; everything else runs.
        std::string said;
        if (test::filterRenames(false, 0, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA), 0, said) < 0) {
            // `said` holds the reason, and fails the comparison below.
        } else {
            for (const Case& c : cases) {
                TempDir dir;
                const GuardedWrite write
                    = guardedWrite(dir, c.before, [&](const std::string&) { return c.own; });
                said += std::string(c.name) + ": " + (write.written ? "written" : "refused") + "; judged [";
                for (const std::string& judged : write.judged) said += judged;
                said += "]; now " + TempDir::readText(dir.file("save.plist")) + "; " +
                        std::to_string(dir.entries().size()) + " entries\n";
            }
        }
        return said;
    });
    ASSERT_TRUE(child.endedClean());
    std::string expected;
    for (const Case& c : cases) {
        expected += std::string(c.name) + ": " + (std::string(c.after) == "new" ? "written" : "refused") +
                    "; judged [" + (c.before ? std::string("path: ") + c.before : "") + "]; now " + c.after +
                    "; 1 entries\n";
    }
    EXPECT_EQ(child.said, expected);
#endif
}

TEST(AtomicFileTest, ReadReportsWhatItCannotRead)
{
    TempDir dir;
    std::vector<uint8_t> bytes{1, 2, 3};
    std::string error;
    EXPECT_FALSE(AtomicFile::read(dir.file("missing"), bytes, &error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(AtomicFile::read(dir.path(), bytes, &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

// A read that would never end (a link to /dev/zero, a pipe nobody writes)
// or that would fill the memory (a huge file) is refused with its reason.
// Each runs in a child under a short timer, so a read that does not stop
// ends the child, not the test.
TEST(AtomicFileTest, AFileWithoutEndOrLargerThanItsBoundIsRefused)
{
    TempDir dir;
    constexpr size_t kLimit = size_t(1) << 20;
    const std::string zero = dir.file("zero");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = dir.file("huge");
    const std::string bounded = dir.file("bounded");
    for (const auto& [path, size] : {std::pair{huge, kLimit + 1}, std::pair{bounded, kLimit}}) {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0); // sparse: no disk used
        ::close(fd);
    }
    struct Case {
        const char* name;
        std::string path;
        bool read;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to /dev/zero", zero, false, "is not a regular file"},
        {"a pipe", pipe, false, "is not a regular file"},
        {"one byte beyond the bound", huge, false, "holds more than 1048576 bytes"},
        {"at the bound", bounded, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildAnswer child = answerOfChild([&] {
            itimerval timer{};
            timer.it_value.tv_usec = 500000;
            ::setitimer(ITIMER_REAL, &timer, nullptr); // SIGALRM ends the child
            std::vector<uint8_t> bytes;
            std::string error;
            const bool read = AtomicFile::read(c.path, bytes, &error, kLimit);
            return (read ? "read " + std::to_string(bytes.size()) : "refused ") + error;
        });
        ASSERT_TRUE(child.endedClean()) << "the read did not end";
        const std::string& said = child.said;
        if (c.read) {
            EXPECT_EQ(said, "read " + std::to_string(kLimit));
        } else {
            EXPECT_EQ(said.rfind("refused cannot read " + c.path, 0), 0u) << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
    }
}

// The names in the folder that hold `bytes`, hidden or not.
std::vector<std::string> holding(const TempDir& dir, const std::string& bytes)
{
    std::vector<std::string> names;
    for (const std::string& name : dir.entries()) {
        if (std::filesystem::is_regular_file(dir.file(name)) && TempDir::readText(dir.file(name)) == bytes)
            names.push_back(name);
    }
    return names;
}

// Ways another program puts its file at the path.
void moveIn(const TempDir& dir, const std::string& bytes)
{
    TempDir::writeText(dir.file("incoming"), bytes);
    ASSERT_EQ(::rename(dir.file("incoming").c_str(), dir.file("save.plist").c_str()), 0);
}

void copyOver(const TempDir& dir, const std::string& bytes)
{
    TempDir::writeText(dir.file("save.plist"), bytes);
}

// A writer killed right after it traded places with another program's file
// (moved in, or copied over the writer's own in place) left that file under
// a hidden name. The next writes keep it under a visible name, with one log
// line, and never delete it; only a file that holds the very bytes now at
// the path is deleted. Nothing hidden is left.
TEST(AtomicFileTest, AFileTakenOutByAWriterKilledRightAfterTheTradeIsKept)
{
    struct Row {
        const char* name;
        std::function<void(const TempDir&, const std::string&)> put;
        const char* theirs; // what the other program puts at the path
        bool kept;          // false: the bytes being written, which lose nothing
    };
    const Row rows[] = {
        {"moved in", moveIn, "another's", true},
        {"copied over in place", copyOver, "another's", true},
        {"the bytes being written, moved in", moveIn, "new", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        ASSERT_TRUE(AtomicFile::write(path, std::string("own")));
        row.put(dir, row.theirs);

        std::string why;
        ASSERT_TRUE(test::writeKilledAtItsJudgement(path, "new", why)) << why;
        ASSERT_EQ(TempDir::readText(path), "new");
        ASSERT_EQ(holding(dir, row.theirs).size(), row.kept ? 1u : 2u)
            << "the trade did not take the file out";

        // A start and two saves, each judging its own file by its bytes.
        ScopedLogCapture log;
        std::string last = "new";
        for (const std::string next : {"newer", "newest"}) {
            AtomicFile::Replacing replacing;
            replacing.isOwn = [&](const std::string& file) { return TempDir::readText(file) == last; };
            ASSERT_TRUE(AtomicFile::write(path, next, nullptr, AtomicFile::FailureLog::Line, &replacing));
            last = next;
        }
        EXPECT_EQ(TempDir::readText(path), "newest");
        std::vector<std::string> names = dir.entries();
        ASSERT_EQ(names.size(), row.kept ? 2u : 1u) << ::testing::PrintToString(names);
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        if (row.kept) {
            EXPECT_EQ(names[1].rfind("save.plist.unread-", 0), 0u) << names[1];
            EXPECT_EQ(TempDir::readText(dir.file(names[1])), row.theirs);
            EXPECT_TRUE(log.contains("is kept as " + dir.file(names[1])))
                << ::testing::PrintToString(log.lines());
        } else {
            EXPECT_TRUE(log.contains("holds the same bytes")) << ::testing::PrintToString(log.lines());
        }
    }
}

// A writer killed at any moment while it trades places with another
// program's file again and again (it finds it another's each time) never
// costs that file: after a start and two writes, its bytes are still in
// the folder, and nothing hidden is left. The judge takes half a
// millisecond, as a read and digest of a save does, so that many kills land
// while a file is taken out; those rounds are counted.
TEST(AtomicFileTest, AWriterKilledAtAnyMomentOfItsTradesLosesNoOtherFile)
{
    std::mt19937 random(70);
    const auto ours = [](const std::string& file) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        return TempDir::readText(file).rfind("own", 0) == 0;
    };
    int leftTakenOut = 0;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string path = dir.file("save.plist");
        ASSERT_TRUE(AtomicFile::write(path, std::string("own")));
        const std::string theirs = "another's, round " + std::to_string(round);
        (round % 2 == 0 ? moveIn : copyOver)(dir, theirs);

        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int write = 0;; ++write) {
                AtomicFile::Replacing replacing;
                replacing.isOwn = ours;
                (void)AtomicFile::write(path, "own " + std::to_string(write), nullptr,
                                        AtomicFile::FailureLog::Caller, &replacing);
                // The first write of a new process is slow; the kill times from the second.
                if (write == 0) (void)!::write(started[1], "!", 1);
            }
        }
        char signal = 0;
        ASSERT_EQ(::read(started[0], &signal, 1), 1);
        ::close(started[0]);
        ::close(started[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        for (const std::string& name : dir.entries()) leftTakenOut += name.rfind(".save.plist.out-", 0) == 0;

        for (int write = 0; write < 2; ++write) {
            AtomicFile::Replacing replacing;
            replacing.isOwn = ours;
            (void)AtomicFile::write(path, std::string("own, after"), nullptr, AtomicFile::FailureLog::Caller,
                                    &replacing);
        }
        EXPECT_FALSE(holding(dir, theirs).empty()) << ::testing::PrintToString(dir.entries());
        for (const std::string& name : dir.entries()) EXPECT_NE(name[0], '.') << name;
    }
    std::printf("kills that left a file taken out: %d of %d\n", leftTakenOut, kRounds);
}

// A clean-up running while a writer judges the file it took out (another
// writer of the same path, in another process or on another thread, as a
// second copy of the game would) leaves that file alone; so the name the
// writer keeps it under, when the path changed meanwhile, holds it.
TEST(AtomicFileTest, ACleanUpDuringAJudgementLeavesTheFileTakenOut)
{
    // What a second copy of the game's start does first: it settles what
    // writers that died left, judging nothing its own.
    const auto cleanUpInAChild = [](const std::string& path) {
        const ChildAnswer child = answerOfChild([&] {
            return AtomicFile::settleTakenOut(path).empty() ? "" : "kept something";
        });
        EXPECT_TRUE(child.endedClean());
        EXPECT_EQ(child.said, "");
    };
    const auto cleanUpOnAThread = [](const std::string& path) {
        std::thread([&] { EXPECT_TRUE(AtomicFile::settleTakenOut(path).empty()); }).join();
    };
    struct Row {
        const char* name;
        std::function<void(const std::string&)> cleanUp;
    };
    for (const Row& row :
        {Row {"another process", cleanUpInAChild}, Row {"another thread", cleanUpOnAThread}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        const GuardedWrite write = guardedWrite(dir, "another's", [&](const std::string& taken) {
            row.cleanUp(path);
            EXPECT_EQ(TempDir::readText(taken), "another's") << "the clean-up took the file being judged";
            moveIn(dir, "third");
            return false;
        });
        EXPECT_FALSE(write.written);
        EXPECT_EQ(TempDir::readText(path), "third");
        ASSERT_FALSE(write.replacing.keptAs.empty());
        EXPECT_EQ(TempDir::readText(write.replacing.keptAs), "another's");
        EXPECT_EQ(holding(dir, "another's"),
            std::vector<std::string> {write.replacing.keptAs.substr(dir.path().size() + 1)});
    }
}

// A clean-up leaves the files taken out by a writer that still lives (it
// holds the folder's lock), and settles them once that writer is gone; one
// that writer had kept under a visible name already loses its hidden name
// alone, and is not kept twice.
TEST(AtomicFileTest, AFileTakenOutIsSettledOnlyOnceNoWriterHoldsTheFolder)
{
    TempDir dir;
    const std::string path = dir.file("save.plist");
    ASSERT_TRUE(AtomicFile::write(path, std::string("own")));
    TempDir::writeText(dir.file(".save.plist.out-Ab12Cd"), "another's");
    TempDir::writeText(dir.file(".other.plist.out-Ab12Cd"), "not of this file");
    TempDir::writeText(dir.file("save.plist.unread-20000101T000000Z"), "kept before");
    ASSERT_EQ(::link(dir.file("save.plist.unread-20000101T000000Z").c_str(),
                  dir.file(".save.plist.out-Kept00").c_str()),
        0);
    const int writer = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_SH), 0);
    ASSERT_TRUE(AtomicFile::write(path, std::string("second")));
    EXPECT_EQ(TempDir::readText(dir.file(".save.plist.out-Ab12Cd")), "another's");
    EXPECT_EQ(TempDir::readText(dir.file(".save.plist.out-Kept00")), "kept before");
    ::close(writer);
    ASSERT_TRUE(AtomicFile::write(path, std::string("third")));
    const std::vector<std::string> names = dir.entries();
    ASSERT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
    EXPECT_EQ(names[0], ".other.plist.out-Ab12Cd");
    EXPECT_EQ(names[2], "save.plist.unread-20000101T000000Z");
    EXPECT_EQ(TempDir::readText(dir.file(names[2])), "kept before");
    EXPECT_EQ(names[3].rfind("save.plist.unread-", 0), 0u) << names[3];
    EXPECT_EQ(TempDir::readText(dir.file(names[3])), "another's");
}

// When the trade back fails (an I/O error, say) while the new file still
// stands at the path, the new file stays there and the write answers that it
// is written (`placed` is it), with the other file kept under a visible name
// (`othersKeptAside`, `keptAs`) and why in the error.
TEST(AtomicFileTest, AFailedTradeBackKeepsTheOtherFileAsideAndTellsTheNewOneIsInPlace)
{
    TempDir dir;
    const std::string path = dir.file("save.plist");
    TempDir::writeText(path, "another's");
    const ChildAnswer child = answerOfChild([&] {
        std::string why;
        if (!test::FailingExchange().start(2, EIO, why)) return "skip: " + why;
        AtomicFile::Replacing replacing;
        replacing.isOwn = [](const std::string&) { return false; };
        std::string error;
        const bool written
            = AtomicFile::write(path, std::string("new"), &error, AtomicFile::FailureLog::Caller, &replacing);
        struct stat there {};
        EXPECT_EQ(::stat(path.c_str(), &there), 0);
        EXPECT_EQ(replacing.placed.st_ino, there.st_ino) << "placed is not the file in place";
        return std::string(written ? "written" : "not written") + (replacing.refused ? ", refused" : "")
               + (replacing.othersKeptAside ? ", other kept aside" : "") + "; kept as " + replacing.keptAs
               + "; " + error;
    });
    if (child.skipped()) GTEST_SKIP() << child.said;
    ASSERT_TRUE(child.endedClean());
    EXPECT_EQ(TempDir::readText(path), "new");
    const std::vector<std::string> names = dir.entries();
    ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
    EXPECT_EQ(names[1].rfind("save.plist.unread-", 0), 0u) << names[1];
    EXPECT_EQ(TempDir::readText(dir.file(names[1])), "another's");
    EXPECT_EQ(child.said.rfind("written, other kept aside; kept as " + dir.file(names[1]) + "; ", 0), 0u)
        << child.said;
    EXPECT_NE(child.said.find("could not be put back"), std::string::npos) << child.said;
}

// A delete that must not delete another's file takes the file out of the
// path before it judges it: a file put there meanwhile, or judged another's,
// is put back (or kept aside when the path is taken again); the writer's own
// is deleted. Nothing hidden is left.
TEST(AtomicFileTest, ADeleteTakesTheFileOutBeforeItJudgesIt)
{
    struct Row {
        const char* name;
        const char* before; // null: nothing at the path
        bool own;
        bool pathTakenMeanwhile;
        bool removed;
        const char* after; // at the path afterwards; null: nothing
    };
    const Row rows[] = {
        {"nothing there", nullptr, false, false, false, nullptr},
        {"the writer's own", "own", true, false, true, nullptr},
        {"another's", "another's", false, false, false, "another's"},
        {"another's, and a third file comes meanwhile", "another's", false, true, false, "third"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        if (row.before) TempDir::writeText(path, row.before);
        std::vector<std::string> judged;
        AtomicFile::Replacing replacing;
        replacing.isOwn = [&](const std::string& file) {
            judged.push_back(file == path ? "path" : file.substr(dir.path().size() + 1, 16));
            // Whatever comes now lands at the path, not under the judged name.
            if (row.pathTakenMeanwhile) moveIn(dir, "third");
            return row.own;
        };
        bool removed = false;
        std::string error;
        const bool done = AtomicFile::removeUnlessAnothers(path, replacing, &removed, &error);
        EXPECT_EQ(done, row.own || !row.before) << error;
        EXPECT_EQ(removed, row.removed);
        EXPECT_EQ(replacing.refused, row.before && !row.own);
        EXPECT_EQ(
            judged, row.before ? std::vector<std::string> {".save.plist.out-"} : std::vector<std::string> {});
        EXPECT_EQ(std::filesystem::exists(path), row.after != nullptr);
        if (row.after) {
            EXPECT_EQ(TempDir::readText(path), row.after);
        }
        std::vector<std::string> names = dir.entries();
        if (row.pathTakenMeanwhile) {
            ASSERT_EQ(replacing.keptAs.rfind(path + ".unread-", 0), 0u) << replacing.keptAs;
            EXPECT_EQ(TempDir::readText(replacing.keptAs), "another's");
            EXPECT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
        } else {
            EXPECT_EQ(names.size(), row.after ? 1u : 0u) << ::testing::PrintToString(names);
        }
    }
}

// A writer that cannot take the folder's lock within a frame or two (another
// program holds it, or a clean-up of a second copy of the game) does not
// trade: the write and the delete fail at once, touching nothing, and a
// later write lands. Only where no lock can be had at all (a file system
// without locks) does a writer trade without one.
TEST(AtomicFileTest, AWriterThatCannotTakeTheFolderLockDoesNotTrade)
{
    struct Row {
        const char* name;
        // Run in the child before its writes; answers why it cannot, or "".
        std::function<std::string(const std::string& folder)> arrange;
        bool trades;
    };
    const Row rows[] = {
        {"another program holds the folder",
         [](const std::string& folder) -> std::string {
             // Never closed: held until the child ends, as by another process.
             const int holder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             return holder >= 0 && ::flock(holder, LOCK_EX) == 0 ? "" : std::strerror(errno);
         },
         false},
        {"a file system without locks",
         [](const std::string&) -> std::string {
             std::string why;
             return test::filterCalls({{__NR_flock, -1, 0, true, SECCOMP_RET_ERRNO | ENOLCK}}, 0, why) >= 0
                        ? ""
                        : "skip: " + why;
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        TempDir::writeText(path, "own");
        const ChildAnswer child = answerOfChild([&] {
            const std::string unarranged = row.arrange(dir.path());
            if (!unarranged.empty()) return unarranged;
            AtomicFile::Replacing replacing;
            replacing.isOwn = [](const std::string& file) { return TempDir::readText(file) == "own"; };
            std::string error;
            const auto started = std::chrono::steady_clock::now();
            const bool written = AtomicFile::write(path, std::string("new"), &error,
                                                   AtomicFile::FailureLog::Caller, &replacing);
            const auto waited = std::chrono::steady_clock::now() - started;
            EXPECT_LT(waited, std::chrono::milliseconds(1000)) << "the writer hung on the lock";
            EXPECT_EQ(written, row.trades) << error;
            EXPECT_EQ(TempDir::readText(path), row.trades ? "new" : "own");
            if (!row.trades) {
                EXPECT_NE(error.find("holds the folder"), std::string::npos) << error;
            }
            AtomicFile::Replacing deleting;
            deleting.isOwn = [](const std::string&) { return true; };
            bool removed = false;
            EXPECT_EQ(AtomicFile::removeUnlessAnothers(path, deleting, &removed, &error), row.trades)
                << error;
            EXPECT_EQ(std::filesystem::exists(path), !row.trades);
            return std::string();
        });
        if (child.skipped()) GTEST_SKIP() << child.said;
        ASSERT_TRUE(child.endedClean());
        EXPECT_EQ(dir.entries(),
                  row.trades ? std::vector<std::string>{} : std::vector<std::string>{"save.plist"});
        if (!row.trades) {
            // The holder is gone with the child: the next write lands.
            AtomicFile::Replacing replacing;
            replacing.isOwn = [](const std::string& file) { return TempDir::readText(file) == "own"; };
            EXPECT_TRUE(AtomicFile::write(path, std::string("new"), nullptr, AtomicFile::FailureLog::Line,
                                          &replacing));
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"save.plist"});
        }
    }
}

// Where the file system refuses a second link (vfat, exFAT, or another
// user's file under protected hard links), a file is kept aside by a move to
// the kept name, which must never replace another keep that took that name
// meanwhile: a second writer keeping in the same second, between the first
// one's look and its move. Both files keep their bytes under names of their own.
TEST(AtomicFileTest, KeepingAsideWithoutLinksNeverReplacesAnotherKeep)
{
    TempDir dir;
    const std::string path = dir.file("save.plist");
    TempDir::writeText(path, "first");
    const ChildAnswer child = answerOfChild([&] {
        std::string why;
        const uint32_t refuse = SECCOMP_RET_ERRNO | EPERM;
        const long listener = test::filterCalls({{__NR_link, -1, 0, true, refuse},
                                                 {__NR_linkat, -1, 0, true, refuse},
                                                 {__NR_rename, -1, 0, true, SECCOMP_RET_USER_NOTIF},
                                                 {__NR_renameat, -1, 0, true, SECCOMP_RET_USER_NOTIF},
                                                 {__NR_renameat2, -1, 0, true, SECCOMP_RET_USER_NOTIF}},
                                                SECCOMP_FILTER_FLAG_NEW_LISTENER, why);
        if (listener < 0) return "skip: " + why;
        // The other writer keeps its file under the very name the first
        // moves its own to, just before that move.
        std::atomic<bool> raced{false};
        test::watchCalls(int(listener), [&](const seccomp_notif& call, int, seccomp_notif_resp&) {
            const auto* to =
                reinterpret_cast<const char*>(call.data.args[call.data.nr == __NR_rename ? 1 : 3]);
            if (raced || std::string(to).find(".unread-") == std::string::npos) return;
            const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0 && ::write(fd, "another keep", 12) == 12) raced = true;
            if (fd >= 0) ::close(fd);
        });
        const std::string first = AtomicFile::keepAside(path, "unread");
        EXPECT_TRUE(raced.load()) << "the other keep never came";
        TempDir::writeText(path, "second");
        const std::string second = AtomicFile::keepAside(path, "unread");
        EXPECT_FALSE(first.empty());
        EXPECT_FALSE(second.empty());
        EXPECT_NE(first, second);
        return first + " " + second;
    });
    if (child.skipped()) GTEST_SKIP() << child.said;
    ASSERT_TRUE(child.endedClean());
    EXPECT_FALSE(std::filesystem::exists(path)) << "kept by a move, the file leaves the path";
    for (const char* bytes : {"first", "second", "another keep"})
        EXPECT_EQ(holding(dir, bytes).size(), 1u)
            << bytes << " is lost: " << ::testing::PrintToString(dir.entries());
    EXPECT_EQ(dir.entries().size(), 3u) << ::testing::PrintToString(dir.entries());
}

// The settling of files writers that died took out of the path hands them
// all to the writer's judge, under the folder's lock: what it finds
// superseded is deleted, as is a file holding the very bytes at the path;
// the writer's newest file it finds fit to go back goes back in place, and
// the file that stood there is kept; anything else is kept under a visible
// name. Every kept file comes back to be told, with why, and was noted
// before it was kept, as was the name of one a writer had kept already
// before its hidden name went. While a writer holds the folder, nothing is
// touched.
TEST(AtomicFileTest, SettlingLeftoversDoesWhatTheJudgeFindsAndNotesEveryKeepFirst)
{
    using Leftover = AtomicFile::Leftover;
    using Why = AtomicFile::KeptFile::Why;
    struct Row {
        const char* name;
        const char* atPath;
        std::vector<std::pair<const char*, Leftover>> leftovers; // bytes, and the verdict on them
        const char* atPathAfter;
        std::vector<std::pair<const char*, Why>> kept; // bytes, and why
    };
    const Row rows[] = {
        {"a save in place",
         "current",
         {{"older, own", Leftover::Redundant},
          {"another's", Leftover::Unproven},
          {"current", Leftover::Unproven},
          {"newest", Leftover::WritersNewest}},
         "current",
         {{"another's", Why::LeftByACrash}, {"newest", Why::WritersNewest}}},
        {"no save in place",
         "unreadable",
         {{"newest", Leftover::PutBack}, {"another's", Leftover::Unproven}},
         "newest",
         {{"another's", Why::LeftByACrash}, {"unreadable", Why::NotPutBack}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("save.plist");
        TempDir::writeText(path, row.atPath);
        std::vector<std::string> leftovers;
        for (size_t i = 0; i < row.leftovers.size(); ++i) {
            leftovers.push_back(dir.file(".save.plist.out-Left0" + std::to_string(i)));
            TempDir::writeText(leftovers.back(), row.leftovers[i].first);
        }
        TempDir::writeText(dir.file("save.plist.unread-20000101T000000Z"), "kept before");
        ASSERT_EQ(::link(dir.file("save.plist.unread-20000101T000000Z").c_str(),
                         dir.file(".save.plist.out-Kept00").c_str()),
                  0);
        std::vector<std::string> asked;
        const AtomicFile::JudgeLeftovers judge
            = [&](const std::string& at, const std::vector<std::string>& all) {
                  EXPECT_EQ(at, path);
                  std::vector<Leftover> verdicts;
                  for (const std::string& leftover : all) {
                      asked.push_back(leftover.substr(dir.path().size() + 1));
                      const auto found = std::find(leftovers.begin(), leftovers.end(), leftover);
                      verdicts.push_back(found == leftovers.end()
                                             ? Leftover::Unproven
                                             : row.leftovers[size_t(found - leftovers.begin())].second);
                  }
                  return verdicts;
              };
        std::vector<AtomicFile::KeptFile> noted;
        const AtomicFile::NoteKeep note = [&](const AtomicFile::KeptFile& kept) {
            noted.push_back(kept);
            // Noted before the keep: only the file kept already stands under its name.
            if (kept.name != dir.file("save.plist.unread-20000101T000000Z")) {
                EXPECT_FALSE(std::filesystem::exists(kept.name))
                    << kept.name << " was kept before it was noted";
            }
        };

        const int writer = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::flock(writer, LOCK_SH), 0);
        EXPECT_TRUE(AtomicFile::settleTakenOut(path, judge, note).empty());
        EXPECT_TRUE(asked.empty()) << "judged while a writer holds the folder";
        EXPECT_EQ(dir.entries().size(), row.leftovers.size() + 3);
        ::close(writer);

        const std::vector<AtomicFile::KeptFile> kept = AtomicFile::settleTakenOut(path, judge, note);
        std::sort(asked.begin(), asked.end());
        std::vector<std::string> leftoverNames = {".save.plist.out-Kept00"};
        for (const std::string& leftover : leftovers)
            leftoverNames.push_back(leftover.substr(dir.path().size() + 1));
        std::sort(leftoverNames.begin(), leftoverNames.end());
        EXPECT_EQ(asked, leftoverNames);
        EXPECT_EQ(TempDir::readText(path), row.atPathAfter);
        // What is kept, by its bytes: the file kept before, and the row's.
        std::vector<std::pair<std::string, Why>> told;
        for (const AtomicFile::KeptFile& file : kept) {
            EXPECT_EQ(file.name.rfind(path + ".unread-", 0), 0u) << file.name;
            if (TempDir::readText(file.name) == "kept before") continue;
            told.emplace_back(TempDir::readText(file.name), file.why);
            EXPECT_NE(std::find(noted.begin(), noted.end(), file), noted.end())
                << file.name << " was not noted";
        }
        std::vector<std::pair<std::string, Why>> expected;
        for (const auto& [bytes, why] : row.kept) expected.emplace_back(bytes, why);
        std::sort(told.begin(), told.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(told, expected);
        EXPECT_EQ(kept.size(), row.kept.size() + 1) << "the file kept before is not told";
        const std::vector<std::string> names = dir.entries();
        EXPECT_EQ(names.size(), row.kept.size() + 2) << ::testing::PrintToString(names);
        for (const std::string& name : names) EXPECT_NE(name[0], '.') << name;
    }
}

} // namespace
} // namespace mw
