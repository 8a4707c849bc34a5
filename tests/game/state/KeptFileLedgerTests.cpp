#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "game/state/KeptFileLedger.h"
#include "game/state/SaveFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithinDeadline.h"

namespace mw {
namespace {

using Kept = AtomicFile::KeptFile;
using Why = Kept::Why;
using test::TempDir;

class KeptFileLedgerTest : public ::testing::Test {
protected:
    KeptFileLedgerTest() { EXPECT_TRUE(Paths::createDirectories(Paths::documentsDirectory())); }

    // A file kept beside the save under `name`, holding its name.
    static Kept keep(const std::string& name, Why why)
    {
        const std::string path = Paths::documentsPath(name);
        TempDir::writeText(path, name);
        return Kept{path, why};
    }

    static bool ledgerThere() { return std::filesystem::exists(KeptFileLedger::path()); }

    TempDir home;
    test::ScopedEnv homeEnv{"MOSSWICK_HOME", home.path()};
};

// Files noted as owed a tell come back, with why, in the order noted and
// once each, while they are still there and not crossed off; the ledger
// goes once nothing is owed, and a note after that starts a new one.
TEST_F(KeptFileLedgerTest, OwedFilesComeBackUntilTheyAreToldOrGone)
{
    EXPECT_TRUE(KeptFileLedger::owed().empty());
    EXPECT_FALSE(ledgerThere());
    const Kept crash = keep("supersave.plist.unread-20261212T000000Z", Why::LeftByACrash);
    const Kept newest = keep("supersave.plist.unread-20261212T000000Z-1", Why::WritersNewest);
    const Kept gone = keep("supersave.plist.unread-20261212T000000Z-2", Why::NotPutBack);
    for (const Kept& kept : {crash, newest, gone, crash}) ASSERT_TRUE(KeptFileLedger::owe(kept));
    ASSERT_TRUE(std::filesystem::remove(gone.name));
    EXPECT_EQ(KeptFileLedger::owed(), (std::vector<Kept>{newest, crash}));

    KeptFileLedger::told({crash});
    EXPECT_EQ(KeptFileLedger::owed(), (std::vector<Kept>{newest}));
    EXPECT_TRUE(ledgerThere());
    KeptFileLedger::told({newest});
    EXPECT_FALSE(ledgerThere()) << "the ledger stays with nothing owed";
    EXPECT_TRUE(KeptFileLedger::owed().empty());

    const Kept again = keep("supersave.plist.unread-20261212T000001Z", Why::PathTakenAgain);
    ASSERT_TRUE(KeptFileLedger::owe(again));
    EXPECT_EQ(KeptFileLedger::owed(), (std::vector<Kept>{again}));
}

// A ledger of lines the game never wrote (damage, a line a crash cut short,
// names that lead out of the folder, names of files the game keeps no file
// under: the save, the settings, a hidden leftover) is read for what it
// holds that makes sense, and never crashes the game; a line cut short
// spoils no note written after it.
TEST_F(KeptFileLedgerTest, LinesItCannotMakeOutArePassedOver)
{
    const Kept kept = keep("supersave.plist.unread-20261212T000000Z", Why::LeftByACrash);
    for (const char* live : {"supersave.plist", "UserDefaults.plist", ".supersave.plist.out-AbCd12",
                             "supersave.plist.unread-2026121T000000Z",
                             "supersave.plist.unread-20261212T000000Z-x"})
        (void)keep(live, Why::LeftByACrash);
    struct Row {
        const char* name;
        std::string text;
        bool owed; // `kept` comes back
    };
    const std::string line = "owed\tleft-by-a-crash\tsupersave.plist.unread-20261212T000000Z\n";
    const Row rows[] = {
        {"a plain note", line, true},
        {"a note cut short", line.substr(0, line.size() - 3), false},
        {"after a line cut short", "owed\tleft-by", true},
        {"an unknown reason", "owed\tno-such-reason\tsupersave.plist.unread-20261212T000000Z\n", false},
        {"a name out of the folder", "owed\tleft-by-a-crash\t../supersave.plist.unread-20261212T000000Z\n",
         false},
        {"an unknown verb and bytes", std::string("forget\tall\n\xff\xfe\x00\x01\n", 16) + line, true},
        {"crossed off", line + "told\tsupersave.plist.unread-20261212T000000Z\n", false},
        {"the save itself", "owed\tleft-by-a-crash\tsupersave.plist\n", false},
        {"the settings", "owed\tnot-loaded\tUserDefaults.plist\n", false},
        {"a hidden leftover", "owed\twriters-newest\t.supersave.plist.out-AbCd12\n", false},
        {"a time cut short", "owed\tdamaged\tsupersave.plist.unread-2026121T000000Z\n", false},
        {"a counter that is none", "owed\tdamaged\tsupersave.plist.unread-20261212T000000Z-x\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir::writeText(KeptFileLedger::path(), row.text);
        if (std::string(row.name) == "after a line cut short") ASSERT_TRUE(KeptFileLedger::owe(kept));
        ScopedLogCapture log;
        const std::vector<Kept> owed = KeptFileLedger::owed();
        EXPECT_EQ(owed, row.owed ? std::vector<Kept>{kept} : std::vector<Kept>{});
        std::filesystem::remove(KeptFileLedger::path());
    }
}

// A folder or a link in the ledger's place is neither followed nor
// replaced: a note cannot be made, and nothing is owed.
TEST_F(KeptFileLedgerTest, SomethingElseInItsPlaceIsLeftAlone)
{
    const Kept kept = keep("supersave.plist.unread-20261212T000000Z", Why::LeftByACrash);
    const std::string elsewhere = Paths::documentsPath("elsewhere");
    TempDir::writeText(elsewhere, "not the game's");
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a link");
        if (folder) {
            ASSERT_TRUE(std::filesystem::create_directory(KeptFileLedger::path()));
        } else {
            ASSERT_EQ(::symlink(elsewhere.c_str(), KeptFileLedger::path().c_str()), 0);
        }
        EXPECT_FALSE(KeptFileLedger::owe(kept));
        EXPECT_TRUE(KeptFileLedger::owed().empty());
        KeptFileLedger::told({kept});
        EXPECT_EQ(TempDir::readText(elsewhere), "not the game's");
        std::filesystem::remove(KeptFileLedger::path());
    }
}

// A ledger far larger than any the game writes cannot be read: it is kept
// beside the save under a visible name, owed a tell as such, and a new
// ledger begun, so that later notes outlast a kill again. A start killed
// after it kept the old one, before it began the new one, keeps the same
// name at the next.
TEST_F(KeptFileLedgerTest, ALedgerTooLargeIsKeptAsideToldAndANewOneBegun)
{
    const std::string huge = std::string(size_t(2) << 20, 'x') + "\n";
    for (const bool keptAlready : {false, true}) {
        SCOPED_TRACE(keptAlready ? "kept already by a start killed before the new ledger" : "first found");
        TempDir::writeText(KeptFileLedger::path(), huge);
        const std::string earlier = Paths::documentsPath("supersave.plist.untold-20261212T000000Z");
        if (keptAlready) ASSERT_EQ(::link(KeptFileLedger::path().c_str(), earlier.c_str()), 0);
        ScopedLogCapture log;
        const std::vector<Kept> owed = KeptFileLedger::owed();
        ASSERT_EQ(owed.size(), 1u);
        EXPECT_EQ(owed[0].why, Why::OwnUnreadable);
        if (keptAlready) EXPECT_EQ(owed[0].name, earlier);
        EXPECT_EQ(TempDir::readText(owed[0].name), huge);
        EXPECT_TRUE(ledgerThere());
        EXPECT_LT(std::filesystem::file_size(KeptFileLedger::path()), 200u) << "no new ledger was begun";

        const Kept later = keep("supersave.plist.unread-20261212T000001Z", Why::LeftByACrash);
        ASSERT_TRUE(KeptFileLedger::owe(later));
        EXPECT_EQ(KeptFileLedger::owed(), (std::vector<Kept>{owed[0], later}));
        KeptFileLedger::told({owed[0], later});
        EXPECT_FALSE(ledgerThere());
        std::filesystem::remove(owed[0].name);
        std::filesystem::remove(later.name);
    }
}

// Reading the ledger costs time in proportion to its length: one of the
// largest the game reads, each line a note of a name of its own, takes not
// much longer than one as long whose notes all name one file.
TEST_F(KeptFileLedgerTest, ALedgerOfManyNamesIsReadInTimeOfItsLength)
{
    auto ledgerOf = [](bool distinct) {
        std::string text;
        for (int i = 0; text.size() < (size_t(1) << 20) - 128; ++i) {
            char name[64];
            const int n = distinct ? i : 0;
            std::snprintf(name, sizeof name, "supersave.plist.unread-2026%02d%02dT%06dZ", 1 + n / 28 % 12,
                          1 + n % 28, n / 336);
            text += std::string("owed\tleft-by-a-crash\t") + name + "\n";
        }
        return text;
    };
    auto fastest = [&](bool distinct) {
        const std::string text = ledgerOf(distinct);
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            TempDir::writeText(KeptFileLedger::path(), text);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(KeptFileLedger::owed().empty());
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return std::chrono::duration<double>(best).count();
    };
    const double oneName = fastest(false);
    const double manyNames = fastest(true);
    std::printf("a ledger of 1 MiB: %.1f ms with one name, %.1f ms with a name a line\n", 1e3 * oneName,
                1e3 * manyNames);
    // A note compared with every note before it took thirty times as long and more.
    EXPECT_LT(manyNames, 20 * oneName + 0.5);
}

// A note made while another is crossed off is not dropped before its file
// lands: the tell of A, from inside the keep of B, between B's note and its
// link (as the alert on the main thread may come while a save keeps a file),
// finds B's file not there yet, and leaves B owed.
TEST_F(KeptFileLedgerTest, ANoteIsNotDroppedBeforeItsFileLands)
{
    const Kept a = keep("supersave.plist.unread-20261212T000000Z", Why::LeftByACrash);
    ASSERT_TRUE(KeptFileLedger::owe(a));
    TempDir::writeText(SaveFile::path(), "another program's file");
    std::string b;
    const std::string kept
        = AtomicFile::keepAside(SaveFile::path(), "unread", nullptr, AtomicFile::FailureLog::Line,
                                [&](const std::string& name) {
                                    b = name;
                                    EXPECT_TRUE(KeptFileLedger::owe(Kept{name, Why::NotLoaded}));
                                    KeptFileLedger::told({a});
                                });
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept, b);
    EXPECT_EQ(KeptFileLedger::owed(), (std::vector<Kept>{Kept{kept, Why::NotLoaded}}));
}

// Another process that holds the ledger's lock (a second copy of the game
// stopped while it notes) stalls no call for more than a frame or two: a
// note is not made (its keep is told in the run), nothing is read, and
// nothing crossed off; once the lock is free, what was owed is still owed.
TEST_F(KeptFileLedgerTest, ALedgerAnotherProcessHoldsStallsNoCall)
{
    const Kept owed = keep("supersave.plist.unread-20261212T000000Z", Why::LeftByACrash);
    ASSERT_TRUE(KeptFileLedger::owe(owed));
    // A lock of its own open file, as another process's would be.
    int holder = ::open(KeptFileLedger::path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    auto release = [&] {
        if (holder >= 0) ::close(std::exchange(holder, -1));
    };
    const Kept other = keep("supersave.plist.unread-20261212T000001Z", Why::NotPutBack);
    const auto start = std::chrono::steady_clock::now();
    test::withinDeadline(
        [&] {
            EXPECT_FALSE(KeptFileLedger::owe(other));
            EXPECT_TRUE(KeptFileLedger::owed().empty());
            KeptFileLedger::told({owed});
        },
        release);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    release();
    EXPECT_EQ(KeptFileLedger::owed(), (std::vector<Kept>{owed}));
}

// Two processes noting at once (two copies of the game on one folder) lose
// neither's notes.
TEST_F(KeptFileLedgerTest, TwoProcessesNotingAtOnceLoseNoNote)
{
    constexpr int kEach = 40;
    std::vector<Kept> all;
    for (int i = 0; i < 2 * kEach; ++i)
        all.push_back(keep("supersave.plist.unread-20261212T000000Z-" + std::to_string(i), Why::LeftByACrash));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool noted = true;
        for (int i = 0; i < kEach; ++i) noted = KeptFileLedger::owe(all[size_t(2 * i)]) && noted;
        ::_exit(noted ? 0 : 1);
    }
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(KeptFileLedger::owe(all[size_t(2 * i + 1)]));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<Kept> owed = KeptFileLedger::owed();
    auto byName = [](const Kept& one, const Kept& other) { return one.name < other.name; };
    std::sort(owed.begin(), owed.end(), byName);
    std::sort(all.begin(), all.end(), byName);
    EXPECT_EQ(owed, all);
}

} // namespace
} // namespace mw
