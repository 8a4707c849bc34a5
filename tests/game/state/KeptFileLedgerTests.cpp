#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "game/state/KeptFileLedger.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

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
// names that lead out of the folder, a ledger far too large) is read for
// what it holds that makes sense, and never crashes the game; a line cut
// short spoils no note written after it.
TEST_F(KeptFileLedgerTest, LinesItCannotMakeOutArePassedOver)
{
    const Kept kept = keep("supersave.plist.unread-20261212T000000Z", Why::LeftByACrash);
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
        {"far too large", line + std::string(size_t(2) << 20, 'x') + "\n", false},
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
