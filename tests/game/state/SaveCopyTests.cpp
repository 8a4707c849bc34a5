// The copies kept beside the player's save: of a save taken in part, of one
// that did not load at all, and what a reset keeps; and what the player
// reads about them, in the game's real texts.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "game/state/DataParser.h"
#include "game/state/LocalisationManager.h"
#include "game/state/Profile.h"
#include "game/state/SaveFile.h"
#include "game/state/SaveNotices.h"
#include "platform/AlertView.h"
#include "tests/game/state/GameStateTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPermissionChecks.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

using test::GameStateScope;

// An owner of one entry beside the profile's, "Ledger" (a number), as the
// achievements and the map's slots are: damaged when it holds anything else.
class Ledger : public SaveParticipant {
public:
    Ledger() { Profile::addSaveParticipant(this); }
    ~Ledger() override { Profile::removeSaveParticipant(this); }
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    void SaveTo(SaveSnapshot& save) override { save.setValue("Ledger", Value(int32_t(0))); }
    void LoadFrom(const Value*) override {}
    std::vector<std::string> DamagedEntries(const Value& save) const override
    {
        const Value& stored = save["Ledger"];
        if (stored.isNull() || stored.isInteger()) return {};
        return {"the table \"Ledger\" does not decode"};
    }
};

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(AtomicFile::read(path, bytes)) << path;
    return bytes;
}

// The names beside the save that begin with "supersave.plist." and `kind`.
std::vector<std::string> keptSaves(const std::string& kind = "")
{
    const std::string prefix = "supersave.plist." + kind;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class SaveCopyTest : public ::testing::Test {
protected:
    void SetUp() override { readTheGamesTexts(); }
    void TearDown() override
    {
        SaveNotices::purgeSharedInstance();
        Shared<LocalisationManager>::purge();
    }

    // The string table the game ships, so that an alert of the wrong key
    // reads another text, not "NO STRING" on both sides.
    static void readTheGamesTexts()
    {
        Shared<LocalisationManager>::purge();
        const std::string table = test::TempDir::readText(test::sourceTreePath("resources/stringdb.csv"));
        ASSERT_FALSE(table.empty());
        LocalisationManager::sharedInstance()->parseCSVData(table);
    }

    static std::string text(const char* key)
    {
        const std::string value = LocalisationManager::sharedInstance()->getValue(key);
        EXPECT_NE(value, "NO STRING") << key;
        return value;
    }

    // Puts a new game's save in place with the ledger's entry damaged
    // (`ledgerBytes` of it) and answers the file's bytes; with `damageBytes`
    // the file is cut short instead, so that it does not load at all.
    static std::vector<uint8_t> placeDamagedSave(size_t ledgerBytes, bool damageBytes = false)
    {
        DataParser parser;
        EXPECT_TRUE(parser.parseData(test::gameDataFixturePath()));
        Profile::sharedInstance()->GoldCount = 10;
        std::string error;
        Value save = Profile::sharedInstance()->TakeSnapshot().toDictionary(&error);
        EXPECT_TRUE(save.isDict()) << error;
        save.set("Ledger", Value(std::string(ledgerBytes, 'x')));
        std::string encoded = SaveFile::encode(save);
        if (damageBytes) encoded.resize(encoded.size() / 2);
        EXPECT_TRUE(AtomicFile::write(SaveFile::path(), encoded));
        return std::vector<uint8_t>(encoded.begin(), encoded.end());
    }

    static size_t gameSize()
    {
        std::string error;
        return SaveFile::encode(Profile::sharedInstance()->TakeSnapshot().toDictionary(&error)).size();
    }

    // How many captured lines name `reason`.
    static int linesNaming(const ScopedLogCapture& log, const std::string& reason)
    {
        const std::vector<std::string> lines = log.lines();
        const auto names = [&](const std::string& line) { return line.find(reason) != std::string::npos; };
        return int(std::count_if(lines.begin(), lines.end(), names));
    }

    Profile& profile() { return *Profile::sharedInstance(); }
};

// A save taken in part whose copy cannot be made tells the player so, not
// that a copy is kept. A reset then keeps the file under the copy's name, as
// a second link that takes no room on the disk; where even that cannot be
// made, the reset does not delete the file, says why in one line, and the
// player is told.
TEST_F(SaveCopyTest, ASaveWhoseCopyCannotBeMadeIsSaidSoAndAResetKeepsItUnderTheCopysName)
{
    enum class Blocked { Disk, Name, Folder };
    struct Row {
        const char* name;
        Blocked blocked;
        bool resetDeletes; // the link is made, and the save's place is free
    };
    const Row rows[] = {
        {"no room on the disk for the copy", Blocked::Disk, true},
        {"no name for any copy in the folder", Blocked::Name, false},
        {"a folder it may not write", Blocked::Folder, false},
    };
    std::string skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        std::optional<test::ScopedEnv> cramped;
        if (row.blocked == Blocked::Name) test::crampHome(cramped, fresh.home.path());
        SaveNotices::purgeSharedInstance();
        Ledger ledger;
        const std::vector<uint8_t> damaged
            = placeDamagedSave(row.blocked == Blocked::Disk ? 4 * gameSize() : 16);
        const std::string save = SaveFile::path();

        std::shared_ptr<void> blocked;
        if (row.blocked == Blocked::Disk) blocked = std::make_shared<test::FileSizeLimit>(2 * gameSize());
        if (row.blocked == Blocked::Folder) {
            auto checks = std::make_shared<test::ScopedPermissionChecks>();
            if (!checks->active()) {
                skipped = "root is not held to the permission bits here (its capabilities cannot be lowered)";
                continue;
            }
            const std::string folder = Paths::documentsDirectory();
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
            blocked = std::shared_ptr<void>(checks.get(),
                                            [checks, folder](void*) { ::chmod(folder.c_str(), 0755); });
        }

        ASSERT_TRUE(profile().Load());
        AlertView* told = SaveNotices::sharedInstance()->partNotReadAlert();
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->title, text("SAVE_PART_UNREADABLE_HEAD"));
        EXPECT_EQ(told->message, text("SAVE_PART_NO_COPY_TEXT"));
        EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());

        ScopedLogCapture log;
        EXPECT_EQ(profile().DeleteSave(), row.resetDeletes);
        blocked.reset();
        if (row.resetDeletes) {
            EXPECT_TRUE(SaveFile::isMissing());
            const std::vector<std::string> kept = keptSaves("partial-");
            ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
            EXPECT_EQ(bytesOf(Paths::documentsPath(kept[0])), damaged);
            EXPECT_EQ(SaveNotices::sharedInstance()->notDeletedAlert(), nullptr);
        } else {
            EXPECT_EQ(bytesOf(save), damaged) << "deleted with no copy kept";
            EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
            EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
            EXPECT_EQ(linesNaming(log, "Unable to delete file:"), 1) << ::testing::PrintToString(log.lines());
            AlertView* notDeleted = SaveNotices::sharedInstance()->notDeletedAlert();
            ASSERT_NE(notDeleted, nullptr);
            EXPECT_TRUE(notDeleted->isVisible());
            EXPECT_EQ(notDeleted->title, text("SAVE_NOT_DELETED_HEAD"));
            EXPECT_EQ(notDeleted->message, text("SAVE_NOT_DELETED_TEXT"));
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "the row of a folder it may not write: " << skipped;
}

// The copy of a save taken in part is named apart from a save that did not
// load at all, and both keep the save's own mode: a private save gives
// private copies.
TEST_F(SaveCopyTest, CopiesSayWhetherTheSaveLoadedInPartOrNotAtAllAndKeepItsMode)
{
    struct Row {
        const char* name;
        bool loadsInPart; // else the file is cut short and does not load
        mode_t mode;
        const char* kept; // the kept copy's name begins so
    };
    const Row rows[] = {
        {"taken in part, private", true, 0600, "partial-"},
        {"taken in part, readable by all", true, 0644, "partial-"},
        {"not loaded, private", false, 0600, "corrupt-"},
        {"not loaded, readable by all", false, 0644, "corrupt-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        Ledger ledger;
        const std::vector<uint8_t> placed = placeDamagedSave(16, !row.loadsInPart);
        ASSERT_EQ(::chmod(SaveFile::path().c_str(), row.mode), 0);

        EXPECT_EQ(profile().Load(), row.loadsInPart);
        const std::vector<std::string> kept = keptSaves();
        ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(kept);
        EXPECT_EQ(kept[0].rfind(std::string("supersave.plist.") + row.kept, 0), 0u) << kept[0];
        const std::string copy = Paths::documentsPath(kept[0]);
        EXPECT_EQ(bytesOf(copy), placed);
        EXPECT_EQ(modeOf(copy), row.mode);
    }
}

// A launch that finds the copy of these very bytes kept already, by an
// earlier run under the name copies had then or under today's, makes no
// second copy and tells the player nothing more; a copy of other bytes is
// no copy of this save.
TEST_F(SaveCopyTest, ACopyOfTheSameBytesKeptByAnEarlierRunIsKnownUnderEitherName)
{
    struct Row {
        const char* name;
        const char* earlier; // the earlier run's copy, beside the save
        bool sameBytes;      // else one byte differs
    };
    const char* oldName = "supersave.plist.corrupt-20200101T000000Z";
    const Row rows[] = {
        {"the same bytes, under the name copies had", oldName, true},
        {"the same bytes, under today's name", "supersave.plist.partial-20200101T000000Z", true},
        {"other bytes of the same size, under the name copies had", oldName, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        SaveNotices::purgeSharedInstance();
        Ledger ledger;
        std::vector<uint8_t> earlier = placeDamagedSave(16);
        if (!row.sameBytes) earlier[earlier.size() / 2] ^= 0x01;
        const std::string earlierCopy = Paths::documentsPath(row.earlier);
        ASSERT_TRUE(AtomicFile::write(earlierCopy, earlier.data(), earlier.size()));

        ScopedLogCapture log;
        ASSERT_TRUE(profile().Load());
        const std::vector<std::string> kept = keptSaves();
        AlertView* told = SaveNotices::sharedInstance()->partNotReadAlert();
        if (row.sameBytes) {
            EXPECT_EQ(kept, std::vector<std::string>{row.earlier});
            EXPECT_EQ(linesNaming(log, "is kept as " + earlierCopy + " already"), 1)
                << ::testing::PrintToString(log.lines());
            EXPECT_EQ(told, nullptr) << "told again";
        } else {
            ASSERT_EQ(kept.size(), 2u) << ::testing::PrintToString(kept);
            EXPECT_EQ(keptSaves("partial-").size(), 1u) << ::testing::PrintToString(kept);
            ASSERT_NE(told, nullptr);
            EXPECT_EQ(told->message, text("SAVE_PART_UNREADABLE_TEXT"));
        }
    }
}

// A copy or a second name that cannot be made is one line in the log, with
// its reason, not one from the file layer and another from the saver.
TEST_F(SaveCopyTest, ACopyOrLinkThatCannotBeMadeIsLoggedOnce)
{
    const std::string reason = std::strerror(ENAMETOOLONG);
    struct Row {
        const char* name;
        std::function<void(Profile&)> act;
    };
    const Row rows[] = {
        {"a never-read save kept aside for a new game",
         [](Profile& profile) {
             ASSERT_TRUE(profile.SaveData());
             Profile::purgeSharedInstance();
             EXPECT_FALSE(Profile::sharedInstance()->KeepUnloadedSaveAside());
         }},
        {"the copy of a save taken in part",
         [](Profile& profile) {
             Ledger ledger;
             placeDamagedSave(16);
             ASSERT_TRUE(profile.Load());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        test::ScopedEnv cramped("MOSSWICK_HOME", test::homeWithNoRoomForKeptNames(fresh.home.path()));
        UserDefaults::resetStandardUserDefaults();
        SaveNotices::purgeSharedInstance();
        DataParser parser;
        ASSERT_TRUE(parser.parseData(test::gameDataFixturePath()));

        ScopedLogCapture log;
        row.act(profile());
        EXPECT_EQ(linesNaming(log, reason), 1) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(linesNaming(log, "AtomicFile:"), 0) << ::testing::PrintToString(log.lines());
    }
}

} // namespace
} // namespace mw
