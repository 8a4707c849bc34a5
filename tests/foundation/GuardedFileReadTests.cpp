#include "foundation/GuardedFileRead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "tests/support/OpenCount.h"
#include "tests/support/ScopedPermissionChecks.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnmovableFile.h"

namespace mw {
namespace {

// Takes the bytes when they are "good", and gives a reason otherwise.
bool decodeGood(const std::vector<uint8_t>& bytes, std::string* error)
{
    if (std::string(bytes.begin(), bytes.end()) == "good") return true;
    *error = "not good";
    return false;
}

// Each outcome, the file left where the outcome says, and a reason for each
// file not taken. A path that cannot even be looked at is no missing file: a
// caller starting empty would write over it later.
TEST(GuardedFileRead, EachOutcomeLeavesTheFileWhereItSays)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<std::string()> make; // the path read
        GuardedRead outcome;
        const char* reason; // in the reason given, "" when none is
        bool fileStays;     // still at its path afterwards
        bool needsChecks = false;
    };
    const std::vector<Case> cases = {
        {"no file", [&] { return dir.file("none"); }, GuardedRead::NoFile, "", false},
        {"no folder either", [&] { return dir.file("none/none"); }, GuardedRead::NoFile, "", false},
        {"a file that decodes", [&] { return dir.write("good", "good"); }, GuardedRead::Read, "", true},
        {"a file that does not decode", [&] { return dir.write("bad", "bad"); }, GuardedRead::MovedAside, "not good",
         false},
        {"a folder in its place",
         [&] {
             Paths::createDirectories(dir.file("folder"));
             return dir.file("folder");
         },
         GuardedRead::Unreadable, "is a folder", true},
        {"more than the bound", [&] { return dir.write("large", std::string(65, 'g')); }, GuardedRead::Unreadable,
         "more than 64 bytes", true},
        {"a folder that cannot be searched",
         [&] {
             const std::string path = dir.write("shut/good", "good");
             ::chmod(dir.file("shut").c_str(), 0);
             return path;
         },
         GuardedRead::Unreadable, "Permission denied", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::ScopedPermissionChecks> checks;
        if (c.needsChecks) {
            checks = std::make_unique<test::ScopedPermissionChecks>();
            if (!checks->active()) continue;
        }
        const std::string path = c.make();
        ScopedLogCapture log;
        const GuardedReadResult result = readGuardedFileQuietly(path, 64, decodeGood);
        checks.reset();
        ::chmod(dir.file("shut").c_str(), 0755);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_EQ(result.reason.empty(), *c.reason == '\0') << result.reason;
        EXPECT_EQ(Paths::fileExists(path), c.fileStays);
        if (c.outcome == GuardedRead::MovedAside) {
            EXPECT_EQ(test::TempDir::readText(result.movedTo), "bad");
        } else {
            EXPECT_TRUE(result.movedTo.empty());
        }
        EXPECT_TRUE(log.lines().empty()) << "the quiet read logs nothing of its own";
    }
}

TEST(GuardedFileRead, AFileThatCannotBeMovedAsideIsLeftUntilItCanBe)
{
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults;
    GuardedRead outcome = GuardedRead::NoFile;
    const test::GuardedFileKind kinds[] = {
        {"the guarded read itself",
         [&] { return dir.file("plain/file"); },
         [&] {
             outcome = readGuardedFile(dir.file("plain/file"), "Test: file", 1024, decodeGood);
             EXPECT_EQ(outcome, GuardedRead::Unreadable);
         },
         [] {}},
        // Read again once its folder takes the new name: moved aside, and the
        // change made meanwhile written anew.
        {"the user defaults",
         [&] { return dir.file("settings/UserDefaults.plist"); },
         [&] {
             defaults = std::make_unique<UserDefaults>(dir.file("settings/UserDefaults.plist"));
             defaults->setObject("kept", Value("1"));
         },
         [&] {
             EXPECT_TRUE(defaults->synchronize());
             UserDefaults next(dir.file("settings/UserDefaults.plist"));
             EXPECT_EQ(next.objectForKey("kept"), Value("1"));
         },
         true,
         [&] { defaults.reset(); }},
    };
    for (const test::GuardedFileKind& kind : kinds) {
        if (const auto notHere = test::checkFailedMoveAside(kind)) GTEST_SKIP() << *notHere;
    }
}

// Counts the reads that got as far as the decoder.
struct CountingDecode {
    int calls = 0;
    GuardedDecode decode()
    {
        return [this](const std::vector<uint8_t>& bytes, std::string* error) {
            ++calls;
            return decodeGood(bytes, error);
        };
    }
};

size_t linesNaming(const std::vector<std::string>& lines, const std::string& path)
{
    const auto naming = [&](const std::string& line) { return line.find(path) != std::string::npos; };
    return size_t(std::count_if(lines.begin(), lines.end(), naming));
}

// A file its owner could not take is told of once and not read again however
// often the owner asks, while neither it nor its folder changes; once mended
// it is read again and taken (or moved aside, when what kept it in place was
// its folder).
TEST(GuardedFileRead, AnUnreadableFileIsReadAgainOnlyOnceItHasChanged)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make, mend;
        const char* reason;
        GuardedRead mended = GuardedRead::Read; // the read after the mend
        bool opened = true; // the failed read opens it (its opens can be counted)
        bool needsChecks = false;
    };
    const auto folderOf = [](const std::string& path) {
        return std::filesystem::path(path).parent_path().string();
    };
    const std::vector<Case> cases = {
        {"a folder in its place", [](const std::string& path) { std::filesystem::create_directory(path); },
         [](const std::string& path) {
             std::filesystem::remove(path);
             test::TempDir::writeText(path, "good");
         },
         "is a folder"},
        {"a pipe in its place", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         [](const std::string& path) {
             std::filesystem::remove(path);
             test::TempDir::writeText(path, "good");
         },
         "is not a regular file"},
        {"more than the bound",
         [](const std::string& path) { test::TempDir::writeText(path, std::string(65, 'g')); },
         [](const std::string& path) { test::TempDir::writeText(path, "good"); }, "more than 64 bytes"},
        {"no right to read it",
         [](const std::string& path) {
             test::TempDir::writeText(path, "good");
             ::chmod(path.c_str(), 0);
         },
         [](const std::string& path) { ::chmod(path.c_str(), 0644); }, "Permission denied", GuardedRead::Read,
         false, true},
        // Nothing in it can even be looked at: only the error of the look changes.
        {"a folder that cannot be searched",
         [&](const std::string& path) {
             test::TempDir::writeText(path, "good");
             ::chmod(folderOf(path).c_str(), 0);
         },
         [&](const std::string& path) { ::chmod(folderOf(path).c_str(), 0755); }, "Permission denied",
         GuardedRead::Read, false, true},
        // The file stays as it was: only its folder is mended.
        {"bytes that do not decode, in a folder that takes no new name",
         [&](const std::string& path) {
             test::TempDir::writeText(path, "bad");
             ::chmod(folderOf(path).c_str(), 0555);
         },
         [&](const std::string& path) { ::chmod(folderOf(path).c_str(), 0755); }, "cannot move it aside",
         GuardedRead::MovedAside, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.file("held/file");
        Paths::createDirectories(folderOf(path));
        std::optional<test::ScopedPermissionChecks> checks;
        if (c.needsChecks && !checks.emplace().active()) {
            GTEST_SKIP() << "root is not held to the permission bits here: its capabilities cannot be "
                            "lowered";
        }
        c.make(path);
        test::OpenCount opens(path);
        UnreadableFiles unreadable;
        CountingDecode counted;
        ScopedLogCapture log;
        for (int use = 0; use < 4; ++use) {
            EXPECT_EQ(unreadable.read(path, "Test: " + path, 64, counted.decode()), GuardedRead::Unreadable);
        }
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(linesNaming(lines, path), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines.empty() ? std::string::npos : lines[0].find(c.reason), std::string::npos)
            << ::testing::PrintToString(lines);
        if (c.opened && opens.watching()) EXPECT_EQ(opens.opens(), 1) << "read again while unchanged";
        EXPECT_LE(counted.calls, 1) << "decoded again while unchanged";

        c.mend(path);
        EXPECT_EQ(unreadable.read(path, "Test: " + path, 64, counted.decode()), c.mended);
        checks.reset();
        ::chmod(folderOf(path).c_str(), 0755);
    }
}

// Each reason a file cannot be taken for is told once, however the file
// changes meanwhile; it is still read again at each change.
TEST(GuardedFileRead, EachReasonAFileCannotBeTakenForIsToldOnce)
{
    test::TempDir dir;
    const std::string path = dir.file("file");
    UnreadableFiles unreadable;
    ScopedLogCapture log;
    const auto readTwice = [&] {
        for (int use = 0; use < 2; ++use) {
            EXPECT_EQ(unreadable.read(path, "Test: " + path, 64, decodeGood), GuardedRead::Unreadable);
        }
    };
    std::filesystem::create_directory(path);
    readTwice();
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    readTwice();
    std::filesystem::remove(path);
    std::filesystem::create_directory(path); // a folder again, but another
    test::OpenCount opens(path);
    readTwice();
    if (opens.watching()) EXPECT_EQ(opens.opens(), 1) << "the new folder was not looked at";
    std::filesystem::remove(path);
    test::TempDir::writeText(path, "good");
    EXPECT_EQ(unreadable.read(path, "Test: " + path, 64, decodeGood), GuardedRead::Read);

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("is a folder"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("is not a regular file"), std::string::npos) << lines[1];
}

} // namespace
} // namespace mw
