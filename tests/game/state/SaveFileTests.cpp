#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "game/state/DataParser.h"
#include "game/state/LocalisationManager.h"
#include "game/state/Profile.h"
#include "game/state/SaveFile.h"
#include "game/state/SaveNotices.h"
#include "platform/AlertView.h"
#include "tests/game/state/GameStateTestSupport.h"
#include "game/state/KeptFileLedger.h"
#include "tests/support/InterruptedTrades.h"
#include "tests/support/NewFileMode.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPermissionChecks.h"
#include "tests/support/WithinDeadline.h"

namespace mw {
namespace {

using test::GameStateScope;

class SaveFileTest : public ::testing::Test {
protected:
    // The game's own string table: an alert is checked against its texts,
    // which with no table would all read "NO STRING", right key or wrong.
    SaveFileTest()
    {
        // What an earlier test's alerts name is none of this one's.
        SaveNotices::purgeSharedInstance();
        LocalisationManager::sharedInstance()->parseCSVData(
            test::TempDir::readText(test::sourceTreePath("resources/stringdb.csv")));
    }

    Profile& profile() { return *Profile::sharedInstance(); }

    void startNewGame()
    {
        DataParser parser;
        ASSERT_TRUE(parser.parseData(scope.bundledGameData()));
    }

    // What the profile would write now, as the dictionary of the file.
    Value savedNow()
    {
        std::string error;
        Value dictionary = profile().TakeSnapshot().toDictionary(&error);
        EXPECT_TRUE(dictionary.isDict()) << error;
        return dictionary;
    }

    std::vector<std::string> setAside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    // A first write held until released, so that what a test asks for
    // meanwhile meets a write that runs: a direct save on `held`, or a
    // background one. Waits until that write has begun.
    enum class First { direct, background };
    ::testing::AssertionResult holdFirstWrite(First first)
    {
        profile().saveFile().setWriteHookForTesting([this] {
            if (++writes == 1) released.wait();
        });
        if (first == First::direct)
            held = std::thread([this] { EXPECT_TRUE(profile().SaveData()); });
        else
            profile().SaveInBcg();
        return begun(writes, first == First::direct ? "the direct write" : "the background write");
    }

    // Whether `condition` came true, waiting five seconds at most.
    static bool cameTrue(const std::function<bool()>& condition)
    {
        for (int waited = 0; !condition() && waited < 5000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    // Whether `count` reached one write, waiting five seconds at most.
    static ::testing::AssertionResult begun(const std::atomic<int>& count, const char* write)
    {
        if (cameTrue([&] { return count.load() != 0; }) && count.load() == 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << write << " never started (" << count.load() << " begun)";
    }

    // Lets the held write end, and with it the direct save that made it.
    void releaseWrites()
    {
        if (!releasedYet) release.set_value();
        releasedYet = true;
        if (held.joinable()) held.join();
    }

    void TearDown() override { releaseWrites(); }

    // A fresh hold for the next write, once the last has ended.
    void holdAgain()
    {
        releaseWrites();
        release = std::promise<void>();
        released = release.get_future().share();
        releasedYet = false;
        writes = 0;
    }

    // Runs `call` on a thread while the held write runs; answers whether it
    // was still waiting a moment later, once the write is released and the
    // call has ended.
    bool waitsForTheHeldWrite(const std::function<void()>& call)
    {
        std::atomic<bool> asked{false};
        std::atomic<bool> returned{false};
        std::thread caller([&] {
            asked = true;
            call();
            returned = true;
        });
        while (!asked.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool waited = !returned.load();
        releaseWrites();
        caller.join();
        return waited;
    }

    // A new game named "Old" saved: the file's bytes (none when it was not saved).
    std::vector<uint8_t> saveOldGame()
    {
        startNewGame();
        profile().VillageName = "Old";
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(profile().SaveData() && AtomicFile::read(SaveFile::path(), bytes));
        return bytes;
    }

    // A new game saved with 1234 gold, then with 5678: the first of those
    // saves' bytes (none when it was not saved), a backup another program
    // may put back in the save's place.
    std::vector<uint8_t> saveBackupThenGame()
    {
        startNewGame();
        // A first save, so that both below name the save they replace, and
        // are of one size.
        if (!profile().SaveData()) return {};
        profile().GoldCount = 1234;
        std::vector<uint8_t> backup;
        if (!profile().SaveData() || !AtomicFile::read(SaveFile::path(), backup)) return {};
        profile().GoldCount = 5678;
        if (!profile().SaveData()) return {};
        return backup;
    }

    // Whether the file holds `gold`, loaded over a profile that holds none.
    ::testing::AssertionResult savedGold(int32_t gold)
    {
        profile().GoldCount = 0;
        if (!profile().Load()) return ::testing::AssertionFailure() << "the save does not load";
        if (profile().GoldCount == gold) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the save holds " << profile().GoldCount << " gold, not " << gold;
    }

    // A direct save of `gold`, then a background save of `gold + 1`: both
    // land, nothing is logged as not written and nothing told, and the next
    // launch loads the second.
    void expectTwoSavesLandQuietly(int32_t gold)
    {
        ScopedLogCapture lines;
        profile().GoldCount = gold;
        EXPECT_TRUE(profile().SaveData());
        profile().GoldCount = gold + 1;
        profile().SaveInBcg();
        profile().saveFile().waitUntilIdle();
        RunLoop::main().drain();
        EXPECT_FALSE(lines.contains("not written")) << ::testing::PrintToString(lines.lines());
        EXPECT_EQ(SaveNotices::sharedInstance()->notWrittenAlert(), nullptr);
        EXPECT_EQ(SaveNotices::sharedInstance()->changedAlert(), nullptr);
        Profile::purgeSharedInstance();
        ASSERT_TRUE(profile().Load());
        EXPECT_EQ(profile().GoldCount, gold + 1);
    }

    // Before the scope: what the writer's hook holds outlives the profile.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool releasedYet = false;
    std::atomic<int> writes{0};
    std::thread held;

    GameStateScope scope;
    ScopedLogCapture log;
};

// Every entry of `after` equals the one of `before`, named on failure; an
// archived table is compared as the archive it holds.
void expectSameSave(const Value& before, const Value& after)
{
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [key, value] : before.asDict()) {
        ASSERT_TRUE(after.contains(key)) << key;
        if (value.isData()) {
            auto archiveBefore = readPropertyList(value.asData().data(), value.asData().size());
            auto archiveAfter = readPropertyList(after[key].asData().data(), after[key].asData().size());
            ASSERT_TRUE(archiveBefore && archiveAfter) << key;
            EXPECT_EQ(*archiveBefore, *archiveAfter) << "table " << key;
        } else {
            EXPECT_EQ(value, after[key]) << key;
        }
    }
}

TEST_F(SaveFileTest, ANewGameComesBackFieldByFieldAndTableByTable)
{
    startNewGame();
    Profile& p = profile();
    p.GoldCount = 1234;
    p.TaxTimeH = 1;
    p.TaxTimeM = 30.5f;
    p.FieldSaved = true; // with no kept board: written NO
    p.VillageName = "Ölmühle";
    p.Experience = 12.3f;
    ASSERT_FALSE(p.TutorialDict.empty());
    p.TutorialDict.begin()->second->Done = true;
    p.TutorialDict.begin()->second->ArrowAfter = false;
    p.UpgradesDict.begin()->second->BonusReady = true;
    p.ToolsDict = {999, 998}; // a load rebuilds the offer lists from the records
    const Value before = savedNow();

    ASSERT_TRUE(p.SaveData());
    EXPECT_TRUE(p.Loaded);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("Loaded"));

    // How the entries stand in the file.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(AtomicFile::read(SaveFile::path(), bytes));
    std::optional<Value> file = SaveFile::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(file);
    EXPECT_TRUE((*file)["GoldCount"].isReal());
    EXPECT_EQ((*file)["GoldCount"].asDouble(), 1234.0);
    EXPECT_TRUE((*file)["TaxTimeM"].is32Bit());
    EXPECT_EQ((*file)["TaxTimeM"].asInt(), 30);
    EXPECT_EQ((*file)["FieldSaved"], Value(false));
    EXPECT_TRUE((*file)["Experience"].isFloat());
    EXPECT_TRUE((*file)["UpgradesSeenArray"][0].isBool());
    for (const char* table : {"collectibleDict", "TutorialDict", "resourceDict", "UpgradesDict", "MicroResDict"}) {
        EXPECT_TRUE((*file)[table].isData()) << table;
    }
    const auto& entries = file->asDict().entries();
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries.front().first, "Start_mineMoves");
    EXPECT_EQ(entries.back().first, "MicroResDict");

    Profile::purgeSharedInstance();
    ASSERT_TRUE(profile().Load());
    Profile& back = profile();
    EXPECT_EQ(back.GoldCount, 1234);
    EXPECT_EQ(back.TaxTimeM, 30.0f);
    EXPECT_FALSE(back.FieldSaved);
    EXPECT_EQ(back.VillageName, "Ölmühle");
    EXPECT_TRUE(back.TutorialDict.begin()->second->Done);
    EXPECT_FALSE(back.TutorialDict.begin()->second->ArrowAfter);
    EXPECT_TRUE(back.UpgradesDict.begin()->second->BonusReady);
    const std::vector<int32_t> loadedTools = back.ToolsDict;
    back.RegenerateBuyIndexes();
    EXPECT_EQ(back.ToolsDict, loadedTools);

    Value expected = before;
    expected.set("TaxTimeM", Value(int32_t(30)));
    expected.set("ToolsDict", savedNow()["ToolsDict"]);
    expectSameSave(expected, savedNow());
}

TEST_F(SaveFileTest, OnlyTheFirstSaveSetsTheLoadedDefault)
{
    ASSERT_TRUE(profile().SaveData());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("Loaded"));
    // A later save leaves the default alone, even one that someone cleared.
    UserDefaults::standardUserDefaults().setBool("Loaded", false);
    ASSERT_TRUE(profile().SaveData());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("Loaded"));
}

TEST_F(SaveFileTest, ABackgroundSaveAskedForWhileOneRunsFollowsItAndALoadWaitsForBoth)
{
    startNewGame();
    Profile& p = profile();
    p.saveFile().setWriteHookForTesting([&] {
        ++writes;
        released.wait();
    });

    p.GoldCount = 1;
    p.SaveInBcg(); // returns at once, with the state of this moment
    EXPECT_TRUE(p.SaveActive);
    // The next requests must come while this write runs (one still waiting to
    // start would simply take the newest state).
    ASSERT_TRUE(begun(writes, "the background write"));
    p.GoldCount = 2;
    p.SaveInBcg(); // waits for the running one, replaced by the next request
    p.GoldCount = 3;
    p.SaveInBcg();
    p.GoldCount = 4;

    EXPECT_TRUE(waitsForTheHeldWrite([&] { EXPECT_TRUE(p.Load()); })) << "the load ran beside the write";

    EXPECT_EQ(writes.load(), 2) << "the running write and the newest request";
    EXPECT_FALSE(p.SaveActive);
    EXPECT_EQ(p.GoldCount, 3);
    EXPECT_TRUE(p.Loaded);
}

// What is asked for while a write runs is written after it, and saves land
// in the order they were asked for: the file ends with the newest state.
TEST_F(SaveFileTest, SavesAskedForWhileAWriteRunsLandAfterItInTheOrderAsked)
{
    struct Row {
        const char* name;
        First first;                             // the write held
        std::function<void(Profile&)> meanwhile; // asked for while it runs, at 2 gold
        int writes;                              // the writes in all (0: not counted)
        int32_t gold;                            // what the file ends with
    };
    const Row rows[] = {
        {"a background save asked for during a direct save follows it", First::direct,
         [](Profile& p) { p.SaveInBcg(); }, 2, 2},
        // A commit right after a background save (a building placed, then its
        // pop-up's save) is written after that save, not skipped.
        {"a save asked for while a background save runs is written after it", First::background,
         [this](Profile& p) {
             // A Save that waits for the running write does not return before it ends.
             EXPECT_TRUE(waitsForTheHeldWrite([&] { p.Save(); }))
                 << "the commit returned while the background write ran";
         },
         2, 2},
        // A background save queued behind a running write, and then overtaken
        // by a direct save, is not written after that newer one (the game
        // would go back in time).
        {"an older queued save never lands after a newer one", First::direct,
         [this](Profile& p) {
             p.SaveInBcg(); // queued behind the running write
             p.GoldCount = 3;
             std::thread newest([&] { EXPECT_TRUE(p.SaveData()); });
             // The newest save waits for the writer before the first one ends
             // (else it would simply be written after the queued one).
             EXPECT_TRUE(cameTrue([&] { return p.saveFile().writesUnderway() == 2; }))
                 << "the newest save never asked for the writer";
             releaseWrites();
             newest.join();
         },
         0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        holdAgain();
        startNewGame();
        Profile& p = profile();
        p.GoldCount = 1;
        ASSERT_TRUE(holdFirstWrite(row.first));
        p.GoldCount = 2;
        row.meanwhile(p);
        releaseWrites();
        p.saveFile().waitUntilIdle();
        if (row.writes) {
            EXPECT_EQ(writes.load(), row.writes);
        }
        EXPECT_TRUE(savedGold(row.gold));
    }
}

TEST_F(SaveFileTest, ADirectSaveWaitsForTheBackgroundWriteAndLandsLast)
{
    Profile& p = profile();
    std::atomic<int> writers{0};
    std::atomic<int> mostAtOnce{0};
    p.saveFile().setWriteHookForTesting([&] {
        mostAtOnce = std::max(mostAtOnce.load(), ++writers);
        released.wait();
        --writers;
    });
    p.GoldCount = 1;
    p.SaveInBcg();
    // The background write must hold the writer before the direct save asks.
    ASSERT_TRUE(begun(writers, "the background write"));
    p.GoldCount = 2;
    EXPECT_TRUE(waitsForTheHeldWrite([&] {
        EXPECT_TRUE(p.SaveData()); // the state of this moment: 2
    })) << "the direct save ran beside the background write";
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_TRUE(savedGold(2));
}

TEST_F(SaveFileTest, ASaverKilledAtAnyPointLeavesTheOldOrTheNewGame)
{
    startNewGame();
    // Two games that differ in a scalar, a string and a table record.
    auto setGame = [](Profile& p, int32_t gold) {
        p.GoldCount = gold;
        p.VillageName = "village " + std::to_string(gold);
        p.UpgradesDict.begin()->second->Money = gold;
    };
    setGame(profile(), 100);
    ASSERT_TRUE(profile().SaveData());

    std::mt19937 random(19);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int32_t gold = 101;; gold = gold == 101 ? 100 : 101) {
                setGame(profile(), gold);
                (void)profile().SaveData();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        Profile::purgeSharedInstance();
        ASSERT_TRUE(profile().Load()) << "round " << round;
        const int32_t gold = profile().GoldCount;
        ASSERT_TRUE(gold == 100 || gold == 101) << gold;
        EXPECT_EQ(profile().VillageName, "village " + std::to_string(gold));
        EXPECT_EQ(profile().UpgradesDict.begin()->second->Money, gold);
    }
    EXPECT_TRUE(setAside().empty());
}

using test::FileSizeLimit;

TEST_F(SaveFileTest, AFullDiskKeepsTheOldSaveAndSaysSo)
{
    startNewGame();
    profile().GoldCount = 500;
    // A small tmpfs for the documents folder where the test may mount one.
    const std::string small = scope.home.file("small");
    std::filesystem::create_directories(small);
    const bool mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") == 0;
    struct Unmount {
        std::string path;
        bool mounted;
        ~Unmount()
        {
            if (mounted) umount2(path.c_str(), MNT_DETACH);
        }
    } unmount{small, mounted};
    std::optional<test::ScopedEnv> home;
    if (mounted) home.emplace("MOSSWICK_HOME", std::optional<std::string>(small));
    ASSERT_TRUE(profile().SaveData());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(AtomicFile::read(SaveFile::path(), bytes));
    ASSERT_GT(bytes.size(), 8192u);

    profile().GoldCount = 900;
    bool written = true;
    if (mounted) {
        // Fill the disk but for less than one save.
        const std::string filler = Paths::documentsPath("filler");
        std::vector<char> block(4096, 'x');
        FILE* out = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
        }
        std::fclose(out);
        written = profile().SaveData();
    } else {
        FileSizeLimit limit(bytes.size() / 2);
        written = profile().SaveData();
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("the previous save is kept"));

    Profile::purgeSharedInstance();
    ASSERT_TRUE(profile().Load());
    EXPECT_EQ(profile().GoldCount, 500);
}

TEST_F(SaveFileTest, ADamagedOrMissingSaveIsRefusedAndTheProfileIsLeftAlone)
{
    // No file at all.
    profile().GoldCount = 777;
    profile().Loaded = true;
    EXPECT_FALSE(profile().Load());
    EXPECT_FALSE(profile().Loaded);
    EXPECT_EQ(profile().GoldCount, 777);

    startNewGame();
    ASSERT_TRUE(profile().SaveData());
    std::vector<uint8_t> good;
    ASSERT_TRUE(AtomicFile::read(SaveFile::path(), good));

    struct Damage {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damages;
    for (size_t length : {size_t(0), size_t(1), good.size() / 2, good.size() - 60, good.size() - 1}) {
        damages.push_back({"cut to " + std::to_string(length),
                           std::vector<uint8_t>(good.begin(), good.begin() + length)});
    }
    std::mt19937 random(7);
    for (int i = 0; i < 150; ++i) {
        Damage flipped{"", good};
        const size_t at = i < 10 ? good.size() - 1 - i : random() % good.size();
        const int bit = static_cast<int>(random() % 8);
        flipped.bytes[at] ^= static_cast<uint8_t>(1u << bit);
        flipped.name = "bit " + std::to_string(bit) + " of byte " + std::to_string(at);
        damages.push_back(std::move(flipped));
    }

    for (const Damage& damage : damages) {
        ASSERT_TRUE(AtomicFile::write(SaveFile::path(), damage.bytes.data(), damage.bytes.size()));
        profile().GoldCount = 777;
        profile().Loaded = true;
        EXPECT_FALSE(profile().Load()) << damage.name;
        EXPECT_EQ(profile().GoldCount, 777) << damage.name;
        EXPECT_FALSE(profile().Loaded) << damage.name;
        // Kept aside, and the next save does not write over it.
        const std::vector<std::string> aside = setAside();
        ASSERT_EQ(aside.size(), 1u) << damage.name;
        std::vector<uint8_t> kept;
        ASSERT_TRUE(AtomicFile::read(Paths::documentsPath(aside.front()), kept));
        EXPECT_EQ(kept, damage.bytes) << damage.name;
        std::filesystem::remove(Paths::documentsPath(aside.front()));
    }
}

TEST_F(SaveFileTest, ASaveThatCannotBeReadIsNotWrittenOver)
{
    // A folder in the file's place reads with an I/O error, for root too.
    std::filesystem::create_directories(SaveFile::path());
    profile().GoldCount = 3;
    EXPECT_FALSE(profile().Load());
    EXPECT_EQ(profile().GoldCount, 3);
    EXPECT_FALSE(profile().SaveData());
    EXPECT_TRUE(std::filesystem::is_directory(SaveFile::path()));
    EXPECT_TRUE(setAside().empty());
    // Once the obstacle is gone, saving goes on.
    std::filesystem::remove(SaveFile::path());
    EXPECT_TRUE(profile().SaveData());
    EXPECT_TRUE(profile().Load());
}

// A save's place that cannot even be looked at (a loop of links, for root
// too) is no missing save: the player is told it could not be read, and
// nothing is written in its place.
TEST_F(SaveFileTest, ASavePlaceThatCannotBeLookedAtIsNoNewPlayer)
{
    SaveNotices::purgeSharedInstance();
    ASSERT_TRUE(Paths::createDirectories(Paths::documentsDirectory()));
    ASSERT_EQ(::symlink("supersave.plist", SaveFile::path().c_str()), 0);
    EXPECT_FALSE(SaveFile::isMissing());
    EXPECT_FALSE(profile().Load());
    ASSERT_NE(SaveNotices::sharedInstance()->notReadAlert(), nullptr);
    EXPECT_EQ(SaveNotices::sharedInstance()->notReadAlert()->message,
              LocalisationManager::sharedInstance()->getValue("SAVE_UNREADABLE_LEFT_TEXT"));
    EXPECT_FALSE(profile().SaveData());
    EXPECT_TRUE(std::filesystem::is_symlink(SaveFile::path()));
    SaveNotices::purgeSharedInstance();
}

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(AtomicFile::read(path, bytes)) << path;
    return bytes;
}

// The names of the copies of the save kept beside it, in order: all of them
// ("supersave.plist.*"), or those of one kind ("supersave.plist.<kind>-*").
std::vector<std::string> keptSaves(const std::string& kind = "")
{
    const std::string prefix = "supersave.plist." + (kind.empty() ? "" : kind + "-");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A save that cannot be written (a full disk, no permission to write the
// folder) is logged once, told to the player once a session, and tried again
// at every save point; the old save stays as it was, and the first save that
// works again says so in the log.
class FailedSaveTest : public SaveFileTest {
protected:
    // `start` makes saves fail while its answer lives.
    void check(const std::function<std::shared_ptr<void>()>& start)
    {
        GameStateScope fresh;
        SaveNotices::purgeSharedInstance();
        startNewGame();
        profile().GoldCount = 500;
        ASSERT_TRUE(profile().SaveData());
        std::vector<uint8_t> old = bytesOf(SaveFile::path());
        ScopedLogCapture failures;
        auto saveLines = [&] {
            int count = 0;
            for (const std::string& line : failures.lines())
                count += line.rfind("Save:", 0) == 0 || line.rfind("AtomicFile:", 0) == 0;
            return count;
        };

        for (int episode = 0; episode < 2; ++episode) {
            SCOPED_TRACE("episode " + std::to_string(episode));
            std::shared_ptr<void> lasting = start();
            profile().GoldCount = 900;
            EXPECT_FALSE(profile().SaveData());
            profile().Save();
            profile().SaveInBcg();
            profile().saveFile().waitUntilIdle();
            RunLoop::main().drain(); // the background save's notice
            lasting.reset();
            EXPECT_EQ(bytesOf(SaveFile::path()), old);
            EXPECT_EQ(saveLines(), episode == 0 ? 1 : 3) << ::testing::PrintToString(failures.lines());
            AlertView* told = SaveNotices::sharedInstance()->notWrittenAlert();
            ASSERT_NE(told, nullptr);
            EXPECT_EQ(told->title, LocalisationManager::sharedInstance()->getValue("SAVE_FAILED_HEAD"));
            EXPECT_EQ(told->message, LocalisationManager::sharedInstance()->getValue("SAVE_FAILED_TEXT"));
            int shown = 0;
            for (const Ref<AlertView>& alert : AlertViewPresenter::sharedPresenter().visibleAlerts())
                shown += alert->title == told->title;
            EXPECT_EQ(shown, 1) << "told once a session";

            // The next save point works again.
            EXPECT_TRUE(profile().SaveData());
            EXPECT_TRUE(failures.contains("Save: the game is saved again"));
            EXPECT_EQ(saveLines(), episode == 0 ? 2 : 4);
            Profile::purgeSharedInstance();
            ASSERT_TRUE(profile().Load());
            EXPECT_EQ(profile().GoldCount, 900);
            profile().GoldCount = 500;
            ASSERT_TRUE(profile().SaveData());
            // Of the same village, yet another save: it names the one it replaced.
            old = bytesOf(SaveFile::path());
            ASSERT_FALSE(old.empty());
        }
        SaveNotices::purgeSharedInstance();
    }
};

TEST_F(FailedSaveTest, AFullDiskIsLoggedOnceToldOnceAndTriedAgainAtTheNextSavePoint)
{
    check([] { return std::make_shared<FileSizeLimit>(4096); });
}

TEST_F(FailedSaveTest, AFolderItMayNotWriteIsLoggedOnceToldOnceAndTriedAgainAtTheNextSavePoint)
{
    if (!test::ScopedPermissionChecks().active()) {
        GTEST_SKIP() << "root is not held to the permission bits here (its capabilities cannot be lowered), "
                        "so it writes into a folder of mode 0555";
    }
    check([]() -> std::shared_ptr<void> {
        auto checks = std::make_shared<test::ScopedPermissionChecks>();
        ::chmod(Paths::documentsDirectory().c_str(), 0555);
        return std::shared_ptr<void>(checks.get(), [checks](void*) {
            ::chmod(Paths::documentsDirectory().c_str(), 0755);
        });
    });
}

// A save file far larger than any save (a huge file, or one without end)
// is not read into memory: it is unreadable, kept where it is, and never
// written over; the player is told.
TEST_F(SaveFileTest, ASaveFarLargerThanAnySaveIsRefusedKeptAndNotWrittenOver)
{
    Paths::createDirectories(Paths::documentsDirectory());
    const int fd = ::open(SaveFile::path().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(40) << 20), 0); // sparse: no disk used
    ::close(fd);
    profile().GoldCount = 3;
    EXPECT_FALSE(profile().Load());
    EXPECT_TRUE(log.contains("holds more than")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(profile().GoldCount, 3);
    EXPECT_FALSE(profile().SaveData());
    EXPECT_EQ(std::filesystem::file_size(SaveFile::path()), uintmax_t(40) << 20);
    EXPECT_TRUE(setAside().empty());
    ASSERT_NE(SaveNotices::sharedInstance()->notReadAlert(), nullptr);
    EXPECT_TRUE(SaveNotices::sharedInstance()->notReadAlert()->isVisible());
    SaveNotices::purgeSharedInstance();
}

TEST_F(SaveFileTest, ASaveNeverReadIsNotWrittenOverUntilANewGameKeepsItAside)
{
    const std::vector<uint8_t> old = saveOldGame();
    ASSERT_FALSE(old.empty());

    // A new process whose profile never read the file: its saves leave it be.
    Profile::purgeSharedInstance();
    startNewGame();
    profile().VillageName = "New";
    EXPECT_FALSE(profile().SaveData());
    profile().SaveInBcg();
    profile().saveFile().waitUntilIdle();
    EXPECT_EQ(bytesOf(SaveFile::path()), old);
    EXPECT_TRUE(log.contains("has not been read, and is not written over"));

    // A new game keeps it under a name that says so, then saves in its place.
    ASSERT_TRUE(profile().KeepUnloadedSaveAside());
    ASSERT_TRUE(profile().SaveData());
    std::vector<std::string> kept = keptSaves("unread");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(bytesOf(Paths::documentsPath(kept[0])), old);
    Profile::purgeSharedInstance();
    ASSERT_TRUE(profile().Load());
    EXPECT_EQ(profile().VillageName, "New");
    // The loaded save is the profile's own: nothing more is kept aside.
    ASSERT_TRUE(profile().KeepUnloadedSaveAside());
    EXPECT_EQ(keptSaves("unread").size(), 1u);

    // A second new game beside an unread save, within the same second, keeps
    // it under another name: the earlier copy stays as it was.
    const std::vector<uint8_t> second = bytesOf(SaveFile::path());
    Profile::purgeSharedInstance();
    startNewGame();
    ASSERT_TRUE(profile().KeepUnloadedSaveAside());
    ASSERT_TRUE(profile().SaveData());
    kept = keptSaves("unread");
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::vector<uint8_t>> keptBytes{bytesOf(Paths::documentsPath(kept[0])),
                                                bytesOf(Paths::documentsPath(kept[1]))};
    EXPECT_NE(std::find(keptBytes.begin(), keptBytes.end(), old), keptBytes.end());
    EXPECT_NE(std::find(keptBytes.begin(), keptBytes.end(), second), keptBytes.end());

    // One that cannot be read (a folder in its place, for root too) is kept
    // under a name that says that.
    std::filesystem::remove(SaveFile::path());
    std::filesystem::create_directories(SaveFile::path() + "/inside");
    Profile::purgeSharedInstance();
    EXPECT_FALSE(profile().Load());
    startNewGame();
    ASSERT_TRUE(profile().KeepUnloadedSaveAside());
    ASSERT_TRUE(profile().SaveData());
    kept = keptSaves("unreadable");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(Paths::documentsPath(kept[0]) + "/inside"));
    EXPECT_TRUE(setAside().empty()) << "nothing was damaged";
}

// A save that holds no game (damaged bytes; or whole, but with tables that
// cannot be taken: another build's, a table damaged before it was written)
// is refused and kept for rescue: moved aside where it can be, else left
// where it is. Either way no save writes over it, and the player and the
// log are told which it was.
TEST_F(SaveFileTest, ASaveThatHoldsNoGameIsKeptAndNeverWrittenOver)
{
    struct Row {
        const char* name;
        bool damagedBytes; // else whole, with a table that does not decode
        bool roomToMove;   // the folder has room for the moved-aside name
    };
    for (const Row& row : {Row{"table: moved aside", false, true}, Row{"table: cannot be moved", false, false},
                           Row{"bytes: moved aside", true, true}, Row{"bytes: cannot be moved", true, false}}) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        std::optional<test::ScopedEnv> cramped;
        if (!row.roomToMove) test::crampHome(cramped, fresh.home.path());
        SaveNotices::purgeSharedInstance();
        startNewGame();
        profile().GoldCount = 10;
        Value save = savedNow();
        const std::string notAnArchive = "not an archive";
        save.set("UpgradesDict", Value(Value::Bytes(notAnArchive.begin(), notAnArchive.end())));
        std::string encoded = SaveFile::encode(save);
        if (row.damagedBytes) encoded[encoded.size() / 2] ^= 0x10;
        const std::vector<uint8_t> unloadable(encoded.begin(), encoded.end());
        ASSERT_TRUE(AtomicFile::write(SaveFile::path(), encoded));

        ScopedLogCapture lines;
        profile().GoldCount = 777;
        profile().Loaded = true;
        EXPECT_FALSE(profile().Load());
        EXPECT_FALSE(profile().Loaded);
        EXPECT_EQ(profile().GoldCount, 777);
        AlertView* told = SaveNotices::sharedInstance()->notReadAlert();
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->message, LocalisationManager::sharedInstance()->getValue(
                                     row.roomToMove ? "SAVE_UNREADABLE_TEXT" : "SAVE_UNREADABLE_LEFT_TEXT"));
        const std::vector<std::string> aside = setAside();
        if (row.roomToMove) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(bytesOf(Paths::documentsPath(aside[0])), unloadable);
            EXPECT_TRUE(lines.contains("kept as " + Paths::documentsPath(aside[0])))
                << ::testing::PrintToString(lines.lines());
            EXPECT_TRUE(profile().SaveData()) << "the save's place is free";
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_FALSE(lines.contains("kept as")) << ::testing::PrintToString(lines.lines());
            EXPECT_TRUE(lines.contains("stays where it is")) << ::testing::PrintToString(lines.lines());
            profile().GoldCount = 5;
            EXPECT_FALSE(profile().SaveData());
            profile().SaveInBcg();
            profile().saveFile().waitUntilIdle();
            EXPECT_EQ(bytesOf(SaveFile::path()), unloadable) << "written over";
        }
        SaveNotices::purgeSharedInstance();
    }
}

// An owner of one entry beside the profile's, "Ledger" (a number), as the
// achievements and the map's slots are: damaged when it holds anything else.
class LedgerOwner : public SaveParticipant {
public:
    LedgerOwner() { Profile::addSaveParticipant(this); }
    ~LedgerOwner() override { Profile::removeSaveParticipant(this); }
    LedgerOwner(const LedgerOwner&) = delete;
    LedgerOwner& operator=(const LedgerOwner&) = delete;

    void SaveTo(SaveSnapshot& save) override { save.setValue("Ledger", Value(count)); }
    void LoadFrom(const Value* save) override
    {
        count = save && (*save)["Ledger"].isInteger() ? (*save)["Ledger"].asInt() : 0;
    }
    std::vector<std::string> DamagedEntries(const Value& save) const override
    {
        const Value& stored = save["Ledger"];
        if (stored.isNull() || stored.isInteger()) return {};
        return {"the table \"Ledger\" does not decode"};
    }

    int32_t count = 0;
};

// A save whose village loads without one of the other owners' tables is kept
// byte for byte before a save writes that table anew. While no copy can be
// made (no room on the disk for it, no name for it in the folder) no save
// writes over the file, though the new save would fit; once there is room,
// the next save makes the copy first.
TEST_F(SaveFileTest, ASaveTakenInPartIsKeptAsItWasBeforeASaveWritesOverIt)
{
    enum class Copy { Made, NoRoomOnTheDisk, NoNameInTheFolder };
    struct Row {
        const char* name;
        Copy copy;
    };
    for (const Row& row : {Row{"copy made", Copy::Made}, Row{"no room on the disk", Copy::NoRoomOnTheDisk},
                           Row{"no name in the folder", Copy::NoNameInTheFolder}}) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        std::optional<test::ScopedEnv> cramped;
        if (row.copy == Copy::NoNameInTheFolder) test::crampHome(cramped, fresh.home.path());
        SaveNotices::purgeSharedInstance();
        LedgerOwner ledger;
        startNewGame();
        profile().GoldCount = 10;
        Value save = savedNow();
        // A damaged table far larger than the game: the copy does not fit where the new save does.
        const size_t gameSize = SaveFile::encode(save).size();
        save.set("Ledger", Value(std::string(row.copy == Copy::NoRoomOnTheDisk ? 4 * gameSize : 16, 'x')));
        const std::string encoded = SaveFile::encode(save);
        ASSERT_TRUE(AtomicFile::write(SaveFile::path(), encoded));
        const std::vector<uint8_t> damaged(encoded.begin(), encoded.end());

        ScopedLogCapture lines;
        std::optional<FileSizeLimit> full;
        if (row.copy == Copy::NoRoomOnTheDisk) full.emplace(2 * gameSize);
        profile().GoldCount = 0;
        ledger.count = 7;
        ASSERT_TRUE(profile().Load());
        EXPECT_EQ(profile().GoldCount, 10);
        EXPECT_EQ(ledger.count, 0) << "the damaged table starts empty";
        AlertView* told = SaveNotices::sharedInstance()->partNotReadAlert();
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->title, LocalisationManager::sharedInstance()->getValue("SAVE_PART_UNREADABLE_HEAD"));
        // Kept aside, or not: the text says which.
        const char* text = row.copy == Copy::Made ? "SAVE_PART_UNREADABLE_TEXT" : "SAVE_PART_NO_COPY_TEXT";
        EXPECT_EQ(told->message, LocalisationManager::sharedInstance()->getValue(text));
        if (row.copy == Copy::Made) {
            const std::vector<std::string> aside = keptSaves("partial");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(bytesOf(Paths::documentsPath(aside[0])), damaged);
            bool logged = false;
            const std::string keptAs = "kept as " + Paths::documentsPath(aside[0]);
            for (const std::string& line : lines.lines())
                logged = logged || (line.find("\"Ledger\"") != std::string::npos &&
                                    line.find(keptAs) != std::string::npos);
            EXPECT_TRUE(logged) << ::testing::PrintToString(lines.lines());
        } else {
            EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
            ledger.count = 8;
            EXPECT_FALSE(profile().SaveData());
            profile().SaveInBcg();
            profile().saveFile().waitUntilIdle();
            EXPECT_EQ(bytesOf(SaveFile::path()), damaged) << "written over with no copy kept";
            EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
            if (row.copy == Copy::NoNameInTheFolder) {
                SaveNotices::purgeSharedInstance();
                continue;
            }
            full.reset();
        }

        // The next save keeps the file first (once), then writes the table anew beside the rest.
        ledger.count = 9;
        EXPECT_TRUE(profile().SaveData());
        EXPECT_TRUE(profile().SaveData());
        const std::vector<std::string> aside = keptSaves("partial");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(bytesOf(Paths::documentsPath(aside[0])), damaged);
        profile().GoldCount = 0;
        ledger.count = 0;
        ASSERT_TRUE(profile().Load());
        EXPECT_EQ(profile().GoldCount, 10);
        EXPECT_EQ(ledger.count, 9);
        EXPECT_EQ(keptSaves("partial").size(), 1u);
        SaveNotices::purgeSharedInstance();
    }
}

// Every new game that ends before its first save, beside the same save it
// did not load, keeps that save under the one name the first gave it.
TEST_F(SaveFileTest, NewGamesThatEndBeforeTheirFirstSaveKeepTheUnreadSaveUnderOneName)
{
    const std::vector<uint8_t> old = saveOldGame();
    ASSERT_FALSE(old.empty());
    for (int start = 0; start < 6; ++start) {
        // A new process, which never read the save, starts a new game and ends.
        Profile::purgeSharedInstance();
        startNewGame();
        ASSERT_TRUE(profile().KeepUnloadedSaveAside()) << "start " << start;
    }
    ASSERT_EQ(keptSaves().size(), 1u) << ::testing::PrintToString(keptSaves());
    EXPECT_EQ(keptSaves()[0].rfind("supersave.plist.unread-", 0), 0u);
    // The seventh gets as far as its first save: the old village stays kept.
    ASSERT_TRUE(profile().SaveData());
    ASSERT_EQ(keptSaves().size(), 1u);
    EXPECT_EQ(bytesOf(Paths::documentsPath(keptSaves()[0])), old);
    EXPECT_NE(bytesOf(SaveFile::path()), old);
}

// What a look at a file tells apart: a copy over it in place keeps the inode,
// a chmod or a touch keeps the bytes as well; the change time moves with each.
struct FileSeen {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    bool operator==(const FileSeen& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileSeen seen(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino, info.st_size, info.st_ctim};
}

void writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// Ways another program puts bytes at the save's place.
void copyOverInPlace(const std::vector<uint8_t>& bytes)
{
    writeAll(::open(SaveFile::path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC), bytes);
}

void renameIn(const std::vector<uint8_t>& bytes)
{
    const std::string save = SaveFile::path();
    const std::string incoming = Paths::documentsPath("incoming.plist");
    writeAll(::open(incoming.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), bytes);
    ASSERT_EQ(::rename(incoming.c_str(), save.c_str()), 0);
}

// Runs `change` until a look at the save tells it from `before`: a change
// within the clock's last tick keeps the change time, which it would not a
// moment later.
::testing::AssertionResult changeUntilSeen(const FileSeen& before, const std::function<void()>& change)
{
    const std::string save = SaveFile::path();
    change();
    for (int tries = 0; seen(save) == before && tries < 5000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        change();
    }
    if (seen(save) == before) return ::testing::AssertionFailure() << "the file never changed";
    return ::testing::AssertionSuccess();
}

// Whether `alert` is on screen with the game's texts of these keys, and the
// only one with that title.
::testing::AssertionResult toldOnce(const AlertView* alert, const char* head, const char* text)
{
    LocalisationManager* texts = LocalisationManager::sharedInstance();
    if (alert == nullptr) return ::testing::AssertionFailure() << "nothing told";
    if (!alert->isVisible()) return ::testing::AssertionFailure() << "not on screen";
    if (alert->title != texts->getValue(head) || alert->message != texts->getValue(text))
        return ::testing::AssertionFailure() << "told \"" << alert->title << "\": " << alert->message;
    int shown = 0;
    for (const Ref<AlertView>& other : AlertViewPresenter::sharedPresenter().visibleAlerts())
        shown += other->title == alert->title;
    if (shown != 1) return ::testing::AssertionFailure() << "told " << shown << " times";
    return ::testing::AssertionSuccess();
}

// Whether the player was told, once, that another program changed the save.
::testing::AssertionResult toldChangedOnce()
{
    return toldOnce(SaveNotices::sharedInstance()->changedAlert(), "SAVE_CHANGED_HEAD", "SAVE_CHANGED_TEXT");
}

enum class Then { save, reset };

// A change another program makes to the save that leaves its bytes as the
// game wrote them. `change` answers false, with the reason, where this file
// system cannot make it.
struct OwnBytesKept {
    const char* name;
    std::function<bool(std::string& why)> change;
};

void PrintTo(const OwnBytesKept& change, std::ostream* out)
{
    *out << change.name;
}

class SaveWithItsOwnBytesTest : public SaveFileTest, public ::testing::WithParamInterface<OwnBytesKept> {};

// A change to the save's metadata alone (a backup tool's chmod, its hard
// link beside the save, a touch, an extended attribute), or a copy of its
// own bytes over it, leaves it the file the game wrote: the next saves land
// and the next launch loads the newest village; a reset deletes it and keeps
// no copy. Nothing is told.
TEST_P(SaveWithItsOwnBytesTest, IsTheGamesOwn)
{
    const OwnBytesKept& change = GetParam();
    for (const Then then : {Then::save, Then::reset}) {
        SCOPED_TRACE(then == Then::save ? "then saved" : "then reset");
        GameStateScope fresh;
        RunLoop::main().drain(); // an earlier test's notices
        SaveNotices::purgeSharedInstance();
        startNewGame();
        profile().GoldCount = 5678;
        ASSERT_TRUE(profile().SaveData());
        const std::string save = SaveFile::path();
        const std::vector<uint8_t> own = bytesOf(save);
        std::string why;
        if (!change.change(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(changeUntilSeen(seen(save), [&] { ASSERT_TRUE(change.change(why)) << why; }));
        ASSERT_EQ(bytesOf(save), own);

        if (then == Then::save) {
            expectTwoSavesLandQuietly(42);
        } else {
            std::string error;
            EXPECT_TRUE(profile().saveFile().remove(&error)) << error;
            EXPECT_TRUE(SaveFile::isMissing());
        }
        EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
        SaveNotices::purgeSharedInstance();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SaveWithItsOwnBytesTest,
    ::testing::Values(
        OwnBytesKept{"chmod",
                     [](std::string& why) {
                         why = std::strerror(errno);
                         return ::chmod(SaveFile::path().c_str(), 0600) == 0;
                     }},
        // Under a name of its own, not one the game keeps its copies under.
        OwnBytesKept{"hard_link_beside",
                     [](std::string& why) {
                         const std::string link = Paths::documentsPath("backup-of-the-save");
                         ::unlink(link.c_str());
                         why = std::strerror(errno);
                         return ::link(SaveFile::path().c_str(), link.c_str()) == 0;
                     }},
        OwnBytesKept{"touch",
                     [](std::string& why) {
                         why = std::strerror(errno);
                         return ::utimensat(AT_FDCWD, SaveFile::path().c_str(), nullptr, 0) == 0;
                     }},
        OwnBytesKept{"extended_attribute",
                     [](std::string& why) {
                         // A new value each time: setting the same one again may change nothing.
                         static int backups = 0;
                         const std::string value = "backup " + std::to_string(++backups);
                         const std::string save = SaveFile::path();
                         const char* name = "user.backup.state";
                         if (::setxattr(save.c_str(), name, value.data(), value.size(), 0) == 0) return true;
                         why = std::string("this file system takes no user extended attributes: ") +
                               std::strerror(errno);
                         return false;
                     }},
        OwnBytesKept{"same_bytes_copied_over",
                     [](std::string& why) {
                         std::vector<uint8_t> bytes;
                         if (!AtomicFile::read(SaveFile::path(), bytes, &why)) return false;
                         copyOverInPlace(bytes);
                         return true;
                     }}),
    [](const ::testing::TestParamInfo<OwnBytesKept>& info) { return std::string(info.param.name); });

// A file of other bytes at the save's place (a backup copied back over it in
// place, of the same size or not; one deleted and made again; one renamed
// in) is another program's: no save writes over it and a reset keeps it
// aside before it deletes, with one log line, and the player is told once
// that it was changed and is kept. A file the game then loads is its own
// again.
TEST_F(SaveFileTest, ASaveChangedBySomeoneElseIsKeptAndThePlayerToldOnce)
{
    using Put = std::function<void(const std::vector<uint8_t>& backup)>;
    struct Way {
        const char* name;
        Put put;
        bool otherSize;  // the backup is of another size than the game's save
        bool thenLoaded; // the game reads the file before it saves or resets
    };
    const Way ways[] = {
        {"other bytes of the same size, in the same inode", copyOverInPlace, false, false},
        {"other bytes of another size, in the same inode", copyOverInPlace, true, false},
        // The inode may come back for the new file or not: either way it is another.
        {"deleted and created again",
         [](const std::vector<uint8_t>& backup) {
             const std::string save = SaveFile::path();
             ::unlink(save.c_str());
             writeAll(::open(save.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644), backup);
         },
         false, false},
        {"renamed in", renameIn, false, false},
        {"copied over in place, then loaded", copyOverInPlace, false, true},
    };
    // One row; a failed assertion ends that row alone.
    auto check = [&](const Way& way, Then then) {
        GameStateScope fresh;
        const std::string save = SaveFile::path();
        RunLoop::main().drain(); // an earlier test's notices
        SaveNotices::purgeSharedInstance();
        startNewGame();
        // A first save, so that each save below names the one it replaces,
        // and all are of one size but for the name.
        ASSERT_TRUE(profile().SaveData());
        // The backups: the same village at another moment, of the same size
        // (so that only a look at the bytes tells a copy over it apart) or
        // with a longer name.
        profile().GoldCount = 1234;
        ASSERT_TRUE(profile().SaveData());
        const std::vector<uint8_t> sameSize = bytesOf(save);
        const std::string name = profile().VillageName;
        profile().VillageName = name + ", long ago";
        ASSERT_TRUE(profile().SaveData());
        const std::vector<uint8_t> otherSize = bytesOf(save);
        profile().VillageName = name;
        profile().GoldCount = 5678;
        ASSERT_TRUE(profile().SaveData());
        const std::vector<uint8_t> own = bytesOf(save);
        ASSERT_EQ(own.size(), sameSize.size());
        ASSERT_NE(own.size(), otherSize.size());
        ASSERT_FALSE(own == sameSize);

        const std::vector<uint8_t>& there = way.otherSize ? otherSize : sameSize;
        ASSERT_TRUE(changeUntilSeen(seen(save), [&] { way.put(there); }));
        ASSERT_TRUE(bytesOf(save) == there);
        if (way.thenLoaded) {
            ASSERT_TRUE(profile().Load());
            ASSERT_EQ(profile().GoldCount, 1234);
        }
        const bool someoneElses = !way.thenLoaded;

        ScopedLogCapture lines;
        profile().GoldCount = 42;
        if (then == Then::save) {
            EXPECT_EQ(profile().SaveData(), !someoneElses);
            profile().SaveInBcg();
            profile().saveFile().waitUntilIdle();
            RunLoop::main().drain();
            EXPECT_EQ(profile().SaveData(), !someoneElses);
            if (someoneElses) {
                EXPECT_TRUE(bytesOf(save) == there) << "written over";
                ASSERT_EQ(lines.lines().size(), 1u) << ::testing::PrintToString(lines.lines());
                EXPECT_TRUE(lines.contains("not written over")) << lines.lines()[0];
                EXPECT_TRUE(toldChangedOnce());
                EXPECT_EQ(SaveNotices::sharedInstance()->notWrittenAlert(), nullptr)
                    << "told the disk may be full";
                // The next launch finds the file as it was put there.
                Profile::purgeSharedInstance();
                ASSERT_TRUE(profile().Load());
                EXPECT_EQ(profile().GoldCount, 1234);
            } else {
                EXPECT_TRUE(savedGold(42));
                EXPECT_EQ(SaveNotices::sharedInstance()->changedAlert(), nullptr);
                EXPECT_EQ(SaveNotices::sharedInstance()->notWrittenAlert(), nullptr);
            }
            EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
        } else {
            std::string error;
            EXPECT_TRUE(profile().saveFile().remove(&error)) << error;
            EXPECT_TRUE(SaveFile::isMissing());
            const std::vector<std::string> names = keptSaves();
            if (someoneElses) {
                ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
                EXPECT_EQ(names[0].rfind("supersave.plist.unread-", 0), 0u) << names[0];
                EXPECT_TRUE(bytesOf(Paths::documentsPath(names[0])) == there);
                EXPECT_TRUE(lines.contains("kept as " + Paths::documentsPath(names[0])))
                    << ::testing::PrintToString(lines.lines());
            } else {
                EXPECT_TRUE(names.empty()) << ::testing::PrintToString(names);
            }
        }
    };
    for (const Way& way : ways) {
        for (const Then then : {Then::save, Then::reset}) {
            SCOPED_TRACE(std::string(way.name) + (then == Then::save ? ", then saved" : ", then reset"));
            check(way, then);
            SaveNotices::purgeSharedInstance();
        }
    }
}

// A file another program puts in place while the game saves (after the
// save's look at the file, before the new one takes its place) is found as
// the two trade places: it is put back as it was, logged, and the player
// told once; later save points leave it too, and the next launch loads it.
// A copy of the game's own bytes put there meanwhile is still the game's:
// the save lands.
TEST_F(SaveFileTest, AFilePutInPlaceWhileTheGameSavesIsKept)
{
    struct Row {
        const char* name;
        bool ownBytes;
        std::function<void(const std::vector<uint8_t>&)> put;
    };
    const Row rows[] = {
        {"other bytes renamed in", false, renameIn},
        {"other bytes of the same size copied over in place", false, copyOverInPlace},
        {"its own bytes copied over in place", true, copyOverInPlace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        RunLoop::main().drain(); // an earlier test's notices
        SaveNotices::purgeSharedInstance();
        const std::vector<uint8_t> backup = saveBackupThenGame();
        ASSERT_FALSE(backup.empty());
        const std::vector<uint8_t> own = bytesOf(SaveFile::path());
        const std::vector<uint8_t>& put = row.ownBytes ? own : backup;

        const FileSeen written = seen(SaveFile::path());
        int hooked = 0;
        profile().saveFile().setWriteHookForTesting([&] {
            if (++hooked == 1) EXPECT_TRUE(changeUntilSeen(written, [&] { row.put(put); }));
        });
        ScopedLogCapture lines;
        profile().GoldCount = 42;
        EXPECT_EQ(profile().SaveData(), row.ownBytes);
        ASSERT_EQ(hooked, 1);
        profile().saveFile().setWriteHookForTesting(nullptr);

        // Neither a copy nor a temporary file is left.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
            const std::string name = entry.path().filename().string();
            if (name.find("supersave.plist") != std::string::npos) names.push_back(name);
        }
        EXPECT_EQ(names, std::vector<std::string>{"supersave.plist"});
        if (row.ownBytes) {
            EXPECT_TRUE(lines.lines().empty()) << ::testing::PrintToString(lines.lines());
            EXPECT_EQ(SaveNotices::sharedInstance()->changedAlert(), nullptr);
            Profile::purgeSharedInstance();
            ASSERT_TRUE(profile().Load());
            EXPECT_EQ(profile().GoldCount, 42);
            continue;
        }
        EXPECT_TRUE(bytesOf(SaveFile::path()) == backup) << "written over";
        ASSERT_EQ(lines.lines().size(), 1u) << ::testing::PrintToString(lines.lines());
        EXPECT_TRUE(lines.contains("by someone else while the game saved")) << lines.lines()[0];
        EXPECT_TRUE(toldChangedOnce());

        // Later save points find the same file: kept, not logged or told again.
        profile().GoldCount = 43;
        EXPECT_FALSE(profile().SaveData());
        profile().SaveInBcg();
        profile().saveFile().waitUntilIdle();
        RunLoop::main().drain();
        EXPECT_TRUE(bytesOf(SaveFile::path()) == backup) << "written over";
        EXPECT_EQ(lines.lines().size(), 1u) << ::testing::PrintToString(lines.lines());
        EXPECT_TRUE(toldChangedOnce());
        EXPECT_EQ(SaveNotices::sharedInstance()->notWrittenAlert(), nullptr) << "told the disk may be full";

        Profile::purgeSharedInstance();
        ASSERT_TRUE(profile().Load());
        EXPECT_EQ(profile().GoldCount, 1234);
        SaveNotices::purgeSharedInstance();
    }
}

// The hidden names beside the save: a write's temporary files and the files
// a trade took out of the save's place.
std::vector<std::string> hiddenBesideTheSave()
{
    // The ledger of tells owed stays until the player has dismissed the alert.
    const std::string ledger = std::filesystem::path(KeptFileLedger::path()).filename().string();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".supersave.plist", 0) == 0 && name != ledger) names.push_back(name);
    }
    return names;
}

// Whether `bytes` are a whole save holding `gold`.
::testing::AssertionResult isSaveOfGold(const std::vector<uint8_t>& bytes, int32_t gold)
{
    const std::optional<Value> save = SaveFile::decode(bytes.data(), bytes.size());
    if (!save) return ::testing::AssertionFailure() << "no whole save";
    if ((*save)["GoldCount"].asDouble() != gold)
        return ::testing::AssertionFailure() << "a save of " << (*save)["GoldCount"].asDouble() << " gold";
    return ::testing::AssertionSuccess();
}

// The text of the alert that tells of files kept beside the save, for the
// reason `text` (its key), naming `kept` (names beside the save).
std::string keptFilesText(const char* text, const std::vector<std::string>& kept)
{
    std::string message = LocalisationManager::sharedInstance()->getValue(text);
    for (const std::string& name : kept) message += "\n" + name;
    return message;
}

// A game killed in a save that found another program's file in its place
// leaves a file taken out of that place under a hidden name: the other
// file (moved in, or copied over the save in place), killed right after
// the trade; or the game's newest save, killed after it traded the other
// file back. The next start keeps it under a visible name before it loads
// the save, and tells the player that name; the file holds what it held.
// Later saves leave it, and nothing hidden is left.
TEST_F(SaveFileTest, AFileACrashLeftTakenOutIsKeptAtTheNextStartAndThePlayerTold)
{
    struct Row {
        const char* name;
        std::function<void(const std::vector<uint8_t>&)> put;
        bool afterTheTradeBack; // else right after the trade
    };
    const Row rows[] = {
        {"another's file moved in, killed right after the trade", renameIn, false},
        {"another's file copied over in place, killed right after the trade", copyOverInPlace, false},
        {"another's file moved in, killed after it was traded back", renameIn, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        const std::vector<uint8_t> theirs = saveBackupThenGame();
        ASSERT_FALSE(theirs.empty());
        const std::vector<uint8_t> ownBytes = bytesOf(SaveFile::path());
        const std::optional<SaveFile::Digest> ownDigest = SaveFile::digestOf(ownBytes.data(), ownBytes.size());
        profile().GoldCount = 9999;
        if (!row.afterTheTradeBack) {
            ASSERT_TRUE(changeUntilSeen(seen(SaveFile::path()), [&] { row.put(theirs); }));
            // The next save, as the game writes it, killed at its judgement of the file taken out.
            const std::string next = SaveFile::encode(savedNow(), nullptr, ownDigest);
            std::string why;
            ASSERT_TRUE(test::writeKilledAtItsJudgement(SaveFile::path(), next, why)) << why;
        } else {
            const test::ChildAnswer child = test::answerOfChild([&] {
                std::string why;
                const std::vector<test::CallRule> killAtUnlink = {
                    {__NR_unlink, -1, 0, true, SECCOMP_RET_KILL_PROCESS},
                    {__NR_unlinkat, -1, 0, true, SECCOMP_RET_KILL_PROCESS}};
                if (test::filterCalls(killAtUnlink, 0, why) < 0) return "skip: " + why;
                profile().saveFile().setWriteHookForTesting([&] { row.put(theirs); });
                (void)profile().SaveData();
                return std::string("the save ended unkilled");
            });
            if (child.skipped()) GTEST_SKIP() << child.said;
            ASSERT_TRUE(child.crashed()) << child.said;
        }
        ASSERT_EQ(hiddenBesideTheSave().size(), 1u) << "the trade did not take the file out";

        // A start.
        Profile::purgeSharedInstance();
        ASSERT_TRUE(profile().Load());
        EXPECT_EQ(profile().GoldCount, row.afterTheTradeBack ? 1234 : 9999);
        const std::vector<std::string> kept = keptSaves("unread");
        ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
        const std::vector<uint8_t> keptBytes = bytesOf(Paths::documentsPath(kept[0]));
        if (row.afterTheTradeBack) {
            EXPECT_TRUE(isSaveOfGold(keptBytes, 9999)) << "the game's newest save is not kept whole";
        } else {
            EXPECT_TRUE(keptBytes == theirs);
        }
        EXPECT_TRUE(log.contains("is kept as " + Paths::documentsPath(kept[0])));
        EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
        const AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
        ASSERT_NE(told, nullptr) << "the player was not told";
        // The game's newest save, beside the backup that loads, is told as the player's latest progress.
        EXPECT_EQ(
            told->message,
            keptFilesText(row.afterTheTradeBack ? "SAVE_NEWEST_KEPT_TEXT" : "SAVE_LEFTOVER_KEPT_TEXT", kept));

        // Two saves: the kept file stays as it is, and nothing more is told.
        SaveNotices::purgeSharedInstance();
        profile().GoldCount = 1;
        EXPECT_TRUE(profile().SaveData());
        profile().GoldCount = 2;
        EXPECT_TRUE(profile().SaveData());
        EXPECT_EQ(keptSaves(), kept);
        EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == keptBytes);
        EXPECT_EQ(SaveNotices::sharedInstance()->othersFileKeptAlert(), nullptr);
        EXPECT_TRUE(savedGold(2));
        SaveNotices::purgeSharedInstance();
    }
}

// A game killed in the middle of its own save leaves one of its saves taken
// out of the save's place: the new one when killed before the trade, the one
// it replaced when killed after it (the judgement begun, or about to delete
// it). Either names the other as the save it replaces, so the next start, or
// the next save, proves it the game's own and deletes it. After several such
// kills on one folder and a clean save, nothing of the game's own is left
// beside the save, nothing is told, and the save in place is whole.
TEST_F(SaveFileTest, SavesKilledInTheirTradeLeaveNothingOfTheGamesOwnBesideTheSave)
{
    const auto killedSave = [this](const std::vector<test::CallRule>& killAt) {
        return [this, killAt](int32_t gold) -> std::string {
            const test::ChildAnswer child = test::answerOfChild([&] {
                std::string why;
                if (test::filterCalls(killAt, 0, why) < 0) return "skip: " + why;
                profile().GoldCount = gold;
                (void)profile().SaveData();
                return std::string("the save ended unkilled");
            });
            return child.crashed() ? std::string() : child.said;
        };
    };
    const auto killedAtJudgement = [this](int32_t gold) -> std::string {
        std::vector<uint8_t> there = bytesOf(SaveFile::path());
        profile().GoldCount = gold;
        std::string trade;
        const std::string next
            = SaveFile::encodeForTrade(savedNow(), SaveFile::digestOf(there.data(), there.size()), trade);
        std::string why;
        return test::writeKilledAtItsJudgement(SaveFile::path(), next, why, trade) ? std::string() : why;
    };
    const uint32_t kill = SECCOMP_RET_KILL_PROCESS;
    struct Kill {
        const char* name;
        std::function<std::string(int32_t gold)> save; // "" when the save was killed
        bool landed;                                   // the killed save stands in place
    };
    const Kill kills[] = {
        {"before the trade", killedSave({{__NR_renameat2, 4, RENAME_EXCHANGE, true, kill}}), false},
        {"after the trade, as the judgement begins", killedAtJudgement, true},
        {"in the judgement, as it deletes the save taken out",
         killedSave({{__NR_unlink, -1, 0, true, kill}, {__NR_unlinkat, -1, 0, true, kill}}), true},
    };
    enum class Then { start, save };
    startNewGame();
    int32_t gold = 100;
    profile().GoldCount = gold;
    ASSERT_TRUE(profile().SaveData());
    ScopedLogCapture lines;
    int settled = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Kill& kill : kills) {
            // A game whose killed save landed restarts to load it: a running
            // game would find its save changed.
            for (const Then then : {Then::start, Then::save}) {
                if (kill.landed && then == Then::save) continue;
                SCOPED_TRACE(std::string(kill.name)
                             + (then == Then::start ? ", then a start" : ", then a save"));
                const int32_t before = gold;
                const std::string unkilled = kill.save(++gold);
                if (unkilled.rfind("skip: ", 0) == 0) GTEST_SKIP() << unkilled;
                ASSERT_EQ(unkilled, "");
                ASSERT_EQ(hiddenBesideTheSave().size(), 1u) << "the kill left nothing taken out";
                if (then == Then::start) {
                    Profile::purgeSharedInstance();
                    ASSERT_TRUE(profile().Load());
                    EXPECT_EQ(profile().GoldCount, kill.landed ? gold : before);
                    if (!kill.landed) gold = before;
                } else {
                    profile().GoldCount = ++gold;
                    ASSERT_TRUE(profile().SaveData());
                }
                ++settled;
                EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
                EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
                EXPECT_EQ(SaveNotices::sharedInstance()->othersFileKeptAlert(), nullptr);
            }
        }
    }
    profile().GoldCount = ++gold;
    ASSERT_TRUE(profile().SaveData());
    EXPECT_TRUE(savedGold(gold));
    EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
    int deleted = 0;
    for (const std::string& line : lines.lines())
        deleted += line.find("the file there supersedes it") != std::string::npos;
    EXPECT_EQ(deleted, settled) << ::testing::PrintToString(lines.lines());
}

// A save place holding what cannot be read (a pipe, a file far beyond any
// save, a file the game may not read) is kept aside by a second link when a
// new village starts, in this run or after a restart. The new village's
// saves then replace the name the game has kept already: they land, the
// next start loads them, the kept copy is untouched, and nothing is told.
TEST_F(SaveFileTest, ANewVillageSavesBesideAnUnreadableFileItKeptByALink)
{
    struct Row {
        const char* name;
        std::function<void(const std::string&)> make;
        bool needsPermissionChecks;
    };
    const Row rows[] = {
        {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, false},
        {"a huge sparse file",
         [](const std::string& at) {
             const int fd = ::open(at.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, off_t(40) << 20), 0);
             ::close(fd);
         },
         false},
        {"no read right",
         [](const std::string& at) {
             test::TempDir::writeText(at, "somebody's village");
             ASSERT_EQ(::chmod(at.c_str(), 0), 0);
         },
         true},
    };
    for (const Row& row : rows) {
        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (restarted ? ", saved after a restart" : ", saved at once"));
            GameStateScope fresh;
            RunLoop::main().drain();
            SaveNotices::purgeSharedInstance();
            std::optional<test::ScopedPermissionChecks> checks;
            if (row.needsPermissionChecks) {
                checks.emplace();
                if (!checks->active()) GTEST_SKIP() << "root is not held to the permission bits here";
            }
            ASSERT_TRUE(Paths::createDirectories(Paths::documentsDirectory()));
            row.make(SaveFile::path());
            struct stat before {};
            ASSERT_EQ(::lstat(SaveFile::path().c_str(), &before), 0);

            EXPECT_FALSE(profile().Load());
            startNewGame();
            ASSERT_TRUE(profile().KeepUnloadedSaveAside());
            if (restarted) {
                // The new game ends before its first save; the next start finds the file again.
                Profile::purgeSharedInstance();
                EXPECT_FALSE(profile().Load());
                startNewGame();
                ASSERT_TRUE(profile().KeepUnloadedSaveAside());
            }
            const std::vector<std::string> kept = keptSaves();
            ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(kept);

            expectTwoSavesLandQuietly(77);

            // Its mode is a new village's, not one lent by the file kept aside.
            struct stat saved {};
            ASSERT_EQ(::stat(SaveFile::path().c_str(), &saved), 0);
            EXPECT_EQ(saved.st_mode & 07777, test::newFileModeHere());
            EXPECT_EQ(keptSaves(), kept);
            struct stat after {};
            ASSERT_EQ(::lstat(Paths::documentsPath(kept[0]).c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_size, before.st_size);
            if (checks) ::chmod(Paths::documentsPath(kept[0]).c_str(), 0644);
            SaveNotices::purgeSharedInstance();
        }
    }
}

// A link in the save's place is replaced by the save as a file, with one
// log line that names where it led: one that leads nowhere (a save linked
// into a folder that is not mounted), and one that leads to the save the
// game read. What it led to is left as it is.
TEST_F(SaveFileTest, ALinkInTheSavesPlaceIsReplacedAndWhatItLedToLeftAsItIs)
{
    struct Row {
        const char* name;
        bool leadsToTheSave;
    };
    for (const Row& row : {Row{"leads nowhere", false}, Row{"leads to the save", true}}) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        const std::string save = SaveFile::path();
        ASSERT_TRUE(Paths::createDirectories(Paths::documentsDirectory()));
        const std::string target = row.leadsToTheSave ? Paths::documentsPath("elsewhere.plist")
                                                      : Paths::documentsPath("not-mounted/supersave.plist");
        std::vector<uint8_t> ledTo;
        if (row.leadsToTheSave) {
            startNewGame();
            profile().GoldCount = 1234;
            ASSERT_TRUE(profile().SaveData());
            ledTo = bytesOf(save);
            ASSERT_EQ(::rename(save.c_str(), target.c_str()), 0);
        }
        ASSERT_EQ(::symlink(target.c_str(), save.c_str()), 0);
        Profile::purgeSharedInstance();
        EXPECT_EQ(profile().Load(), row.leadsToTheSave);
        if (!row.leadsToTheSave) startNewGame();

        ScopedLogCapture lines;
        profile().GoldCount = 42;
        EXPECT_TRUE(profile().SaveData());
        profile().GoldCount = 43;
        EXPECT_TRUE(profile().SaveData());
        ASSERT_EQ(lines.lines().size(), 1u) << ::testing::PrintToString(lines.lines());
        EXPECT_NE(lines.lines()[0].find("which led to " + target), std::string::npos) << lines.lines()[0];
        EXPECT_FALSE(std::filesystem::is_symlink(save));
        EXPECT_TRUE(savedGold(43));
        if (row.leadsToTheSave) {
            EXPECT_TRUE(bytesOf(target) == ledTo);
        } else {
            EXPECT_FALSE(std::filesystem::exists(Paths::documentsPath("not-mounted")));
        }
        EXPECT_EQ(SaveNotices::sharedInstance()->changedAlert(), nullptr);
        EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
        SaveNotices::purgeSharedInstance();
    }
}

// When a file another program put in place while the game saved cannot be
// put back (the trade back fails: an I/O error), the save stays in its
// place: the game knows it as its own, so the next saves land, and the
// player is told the name the other file is kept under.
TEST_F(SaveFileTest, AFileThatCannotBePutBackIsKeptAsideAndTheSaveIsTheGamesOwn)
{
    const std::vector<uint8_t> theirs = saveBackupThenGame();
    ASSERT_FALSE(theirs.empty());
    const test::ChildAnswer child = test::answerOfChild([&] {
        std::string why;
        if (!test::FailingExchange().start(2, EIO, why)) return "skip: " + why;
        int hooked = 0;
        profile().saveFile().setWriteHookForTesting([&] {
            if (++hooked == 1) renameIn(theirs);
        });
        profile().GoldCount = 42;
        EXPECT_TRUE(profile().SaveData());
        profile().saveFile().setWriteHookForTesting(nullptr);
        const AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
        EXPECT_EQ(SaveNotices::sharedInstance()->changedAlert(), nullptr);
        profile().GoldCount = 43;
        EXPECT_TRUE(profile().SaveData()) << "the game's own save is refused";
        return told ? told->message : std::string("nothing told");
    });
    if (child.skipped()) GTEST_SKIP() << child.said;
    ASSERT_TRUE(child.endedClean());

    const std::vector<std::string> kept = keptSaves("unread");
    ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
    EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == theirs);
    EXPECT_EQ(child.said, keptFilesText("SAVE_OTHER_KEPT_TEXT", kept));
    EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    Profile::purgeSharedInstance();
    ASSERT_TRUE(profile().Load());
    EXPECT_EQ(profile().GoldCount, 43);
}

// Background saves whose file taken out could not be put back hand the
// names it is kept under to the main loop themselves: a reset that purges
// the profile before the loop runs leaves nothing to touch the purged
// profile (the sanitisers would say), and two such saves before the loop
// runs are both told.
TEST_F(SaveFileTest, FilesKeptByBackgroundSavesAreAllToldAfterAResetPurgedTheProfile)
{
    const std::vector<uint8_t> theirs = saveBackupThenGame();
    ASSERT_FALSE(theirs.empty());
    const test::ChildAnswer child = test::answerOfChild([&] {
        std::string why;
        // Each save's trade back (its second trade) fails.
        if (!test::FailingExchange().start(2, EIO, why, 2)) return "skip: " + why;
        profile().saveFile().setWriteHookForTesting([&] { renameIn(theirs); });
        for (const int32_t gold : {42, 43}) {
            profile().GoldCount = gold;
            profile().SaveInBcg();
            profile().saveFile().waitUntilIdle();
        }
        // The reset: the saver is idle, and the profile goes before the loop runs.
        Profile::purgeSharedInstance();
        RunLoop::main().drain();
        const AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
        return told ? told->message : std::string("nothing told");
    });
    if (child.skipped()) GTEST_SKIP() << child.said;
    ASSERT_TRUE(child.endedClean());
    const std::vector<std::string> kept = keptSaves("unread");
    ASSERT_EQ(kept.size(), 2u) << ::testing::PrintToString(keptSaves());
    for (const std::string& name : kept) EXPECT_TRUE(bytesOf(Paths::documentsPath(name)) == theirs) << name;
    EXPECT_EQ(child.said, keptFilesText("SAVE_OTHER_KEPT_TEXT", kept));
    EXPECT_TRUE(savedGold(43));
}

// A program that holds the data folder's lock (flock -x) while the game
// saves: the save does not trade places with the file there without it, nor
// holds up the frame waiting; it is not written, and told as a save that was
// not written, for a direct save and a background one alike. The save in
// place stays as it was, nothing is left beside it, and the next save point,
// with the folder free again, lands.
TEST_F(SaveFileTest, ASaveThatFindsTheDataFolderHeldIsNotWrittenAndTheNextOneLands)
{
    startNewGame();
    profile().GoldCount = 1;
    ASSERT_TRUE(profile().SaveData());
    const std::vector<uint8_t> old = bytesOf(SaveFile::path());
    const int holder = ::open(Paths::documentsDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    profile().GoldCount = 2;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(profile().SaveData());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000))
        << "the frame waited";
    profile().SaveInBcg();
    profile().saveFile().waitUntilIdle();
    RunLoop::main().drain();
    EXPECT_TRUE(bytesOf(SaveFile::path()) == old);
    EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
    // The alert gives the reason: the folder is in use, not a full disk.
    EXPECT_TRUE(toldOnce(SaveNotices::sharedInstance()->notWrittenAlert(), "SAVE_FAILED_HEAD",
                         "SAVE_FOLDER_HELD_TEXT"));
    EXPECT_EQ(SaveNotices::sharedInstance()->changedAlert(), nullptr);

    ::close(holder);
    profile().GoldCount = 3;
    EXPECT_TRUE(profile().SaveData());
    EXPECT_TRUE(savedGold(3));
    SaveNotices::purgeSharedInstance();
}

// A link in the save's place that leads to another program's file, put
// there before the save or while it is written, is another's: the save is
// not written and the player told, and the link and what it leads to are
// left as they are. A reset of a link to the save the game read deletes the
// link alone, and says where it led.
TEST_F(SaveFileTest, ALinkToAnothersFileIsRefusedAndAResetOfALinkSaysWhereItLed)
{
    // In the data folder of the scope at hand.
    const auto target = [] { return Paths::documentsPath("elsewhere.plist"); };
    const auto linkIn = [&] {
        const std::string incoming = Paths::documentsPath("incoming.plist");
        ASSERT_EQ(::symlink(target().c_str(), incoming.c_str()), 0);
        ASSERT_EQ(::rename(incoming.c_str(), SaveFile::path().c_str()), 0);
    };
    for (const bool whileSaving : {false, true}) {
        SCOPED_TRACE(whileSaving ? "put in place while the game saves" : "put in place before the save");
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        const std::string save = SaveFile::path();
        const std::vector<uint8_t> theirs = saveBackupThenGame();
        ASSERT_FALSE(theirs.empty());
        writeAll(::open(target().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), theirs);
        if (whileSaving)
            profile().saveFile().setWriteHookForTesting(linkIn);
        else
            linkIn();
        profile().GoldCount = 42;
        EXPECT_FALSE(profile().SaveData());
        profile().saveFile().setWriteHookForTesting(nullptr);
        ASSERT_TRUE(std::filesystem::is_symlink(save));
        EXPECT_EQ(std::filesystem::read_symlink(save).string(), target());
        EXPECT_TRUE(bytesOf(target()) == theirs);
        EXPECT_TRUE(toldChangedOnce());
        EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
        EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
        SaveNotices::purgeSharedInstance();
    }

    GameStateScope fresh;
    const std::string save = SaveFile::path();
    const std::string ledToName = target();
    startNewGame();
    profile().GoldCount = 1234;
    ASSERT_TRUE(profile().SaveData());
    const std::vector<uint8_t> ledTo = bytesOf(save);
    ASSERT_EQ(::rename(save.c_str(), ledToName.c_str()), 0);
    ASSERT_EQ(::symlink(ledToName.c_str(), save.c_str()), 0);
    Profile::purgeSharedInstance();
    ASSERT_TRUE(profile().Load());
    ScopedLogCapture lines;
    EXPECT_TRUE(profile().saveFile().remove());
    EXPECT_FALSE(std::filesystem::is_symlink(save) || std::filesystem::exists(save));
    EXPECT_TRUE(bytesOf(ledToName) == ledTo);
    ASSERT_EQ(lines.lines().size(), 1u) << ::testing::PrintToString(lines.lines());
    EXPECT_EQ(lines.lines()[0], "Save: the link at " + save + ", which led to " + ledToName
                                    + ", is deleted; what it led to is left as it is");
}

// A save's check line names the digest of the save it replaces, and its
// checksum covers that name too: saves with and without it read, and any
// single bit of damage to the line is refused.
TEST_F(SaveFileTest, TheCheckLineNamesTheSaveItReplacesAndRefusesAnyDamage)
{
    ValueDictionary entries;
    entries.set("GoldCount", Value(5));
    entries.set("VillageName", Value(std::string("Mosswick")));
    const Value dictionary(std::move(entries));
    const std::string previous = "the save before";
    const std::optional<SaveFile::Digest> digest =
        SaveFile::digestOf(reinterpret_cast<const uint8_t*>(previous.data()), previous.size());
    ASSERT_TRUE(digest.has_value());
    struct Row {
        const char* name;
        std::optional<SaveFile::Digest> replaces;
        bool forTrade;
    };
    const Row rows[] = {{"as earlier saves were", std::nullopt, false},
                        {"naming the save it replaces", digest, false},
                        {"naming the save it replaces and its trade", digest, true},
                        {"naming its trade alone (a first save)", std::nullopt, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<SaveFile::Digest>& replaces = row.replaces;
        std::string trade;
        const std::string bytes = row.forTrade ? SaveFile::encodeForTrade(dictionary, replaces, trade)
                                               : SaveFile::encode(dictionary, nullptr, replaces);
        const size_t line = bytes.rfind("<!--");
        ASSERT_NE(line, std::string::npos);
        EXPECT_EQ(bytes.find(" replaces=", line) != std::string::npos, replaces.has_value());
        EXPECT_EQ(AtomicFile::isTradeToken(trade), row.forTrade) << trade;
        EXPECT_EQ(bytes.find(" trade=" + trade + " -->", line) != std::string::npos, row.forTrade);
        const auto decoded = SaveFile::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, dictionary);
        int accepted = 0;
        for (size_t at = line; at < bytes.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string damaged = bytes;
                damaged[at] = char(damaged[at] ^ (1 << bit));
                accepted += SaveFile::decode(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())
                                .has_value();
            }
        }
        EXPECT_EQ(accepted, 0);
    }
    // A save's own letters: the same save is the same file every time (a
    // replay of the game ends in the same file), and another save, or the
    // same one replacing another, has others.
    std::string trade, again, other;
    const std::string bytes = SaveFile::encodeForTrade(dictionary, digest, trade);
    EXPECT_EQ(SaveFile::encodeForTrade(dictionary, digest, again), bytes);
    EXPECT_EQ(again, trade);
    EXPECT_NE(bytes.find(" trade=" + trade + " -->"), std::string::npos) << bytes;
    EXPECT_TRUE(SaveFile::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).has_value());
    (void)SaveFile::encodeForTrade(dictionary, std::nullopt, other);
    EXPECT_NE(other, trade);
}

// A file another program puts in the save's place while a reset runs (after
// its look at the file, before the delete) is never the one deleted: the
// reset takes the file out, finds it another's, puts it back and says it
// did not delete the save.
TEST_F(SaveFileTest, AResetNeverDeletesAFilePutInPlaceWhileItRuns)
{
    const std::vector<uint8_t> theirs = saveBackupThenGame();
    ASSERT_FALSE(theirs.empty());
    profile().saveFile().setWriteHookForTesting([&] { renameIn(theirs); });
    std::string error;
    EXPECT_FALSE(profile().saveFile().remove(&error));
    profile().saveFile().setWriteHookForTesting(nullptr);
    EXPECT_NE(error.find("not deleted"), std::string::npos) << error;
    EXPECT_TRUE(bytesOf(SaveFile::path()) == theirs);
    EXPECT_TRUE(keptSaves().empty()) << ::testing::PrintToString(keptSaves());
    EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    EXPECT_TRUE(log.contains("while the game reset")) << ::testing::PrintToString(log.lines());
}

// ---- what a crash leaves beside the save, settled on the word of the save that left it ----

std::vector<uint8_t> bytesOfText(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class CrashLeftoverTest : public SaveFileTest {
protected:
    // The game saves `gold` as it does at a save point: the file's bytes.
    std::vector<uint8_t> saved(int32_t gold)
    {
        profile().GoldCount = gold;
        EXPECT_TRUE(profile().SaveData());
        return bytesOf(SaveFile::path());
    }

    // The bytes of a save of `gold` as the game would write it, replacing
    // the save `replaces` (empty: none), for a trade whose letters come back
    // in `trade` (none: for no trade).
    std::string saveOf(int32_t gold, const std::vector<uint8_t>& replaces, std::string* trade = nullptr)
    {
        profile().GoldCount = gold;
        std::optional<SaveFile::Digest> digest;
        if (!replaces.empty()) digest = SaveFile::digestOf(replaces.data(), replaces.size());
        return trade ? SaveFile::encodeForTrade(savedNow(), digest, *trade)
                     : SaveFile::encode(savedNow(), nullptr, digest);
    }

    // A save of `gold` after the game's save `last`, killed as it begins to
    // judge the file it traded places with.
    ::testing::AssertionResult killedAtJudgement(int32_t gold, const std::vector<uint8_t>& last)
    {
        std::string trade;
        const std::string bytes = saveOf(gold, last, &trade);
        std::string why;
        if (test::writeKilledAtItsJudgement(SaveFile::path(), bytes, why, trade))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }

    // The text of the alert that tells of kept files, or "" when none is up.
    static std::string toldKept()
    {
        const AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
        return told && told->isVisible() ? told->message : std::string();
    }

    // A start, as a new process makes it: whether the save loaded.
    bool start()
    {
        Profile::purgeSharedInstance();
        SaveNotices::purgeSharedInstance();
        return profile().Load();
    }

    void sweepStartsKilledWhileTheyKeep(bool hugeLedger);
};

// A file the player (or another program) moves into the save's place after
// a crash vouches for no leftover: a save killed while it judged the copy
// of K the player had moved in leaves K taken out, and the player then
// moves in their copy of J (which K names as replaced), or a later save of
// the village that names K. The next start loads that file, keeps K whole
// under a visible name and tells the player; nothing hidden is left.
TEST_F(CrashLeftoverTest, AFilePutInPlaceAfterACrashVouchesForNoLeftover)
{
    for (const bool restoreJ : {true, false}) {
        SCOPED_TRACE(restoreJ ? "the copy of J moved in" : "a save naming K moved in");
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        startNewGame();
        const std::vector<uint8_t> j = saved(1);
        const std::vector<uint8_t> k = saved(2);
        const std::vector<uint8_t> last = saved(3);
        renameIn(k);
        ASSERT_TRUE(killedAtJudgement(4, last));
        ASSERT_EQ(hiddenBesideTheSave().size(), 1u) << "the trade did not take the copy of K out";
        const std::vector<uint8_t> later = bytesOfText(saveOf(5, k));
        renameIn(restoreJ ? j : later);

        ASSERT_TRUE(start());
        EXPECT_EQ(profile().GoldCount, restoreJ ? 1 : 5);
        const std::vector<std::string> kept = keptSaves("unread");
        ASSERT_EQ(kept.size(), 1u) << "the player's K is deleted: " << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == k);
        EXPECT_EQ(toldKept(), keptFilesText("SAVE_LEFTOVER_KEPT_TEXT", kept));
        EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    }
}

// Two copies of the game on one folder: the first is killed after its
// trade, the player puts a backup back, and the second is killed before it
// trades that backup back. No chain through the first copy's leftover
// reaches the backup: the next start loads the second copy's save, and
// keeps and tells every file taken out, the backup whole among them.
TEST_F(CrashLeftoverTest, TwoCopiesKilledInTheirTradesLeaveThePlayersBackupKept)
{
    startNewGame();
    (void)saved(1);
    // The backup is the save before the last, which the last names as replaced.
    const std::vector<uint8_t> backup = saved(2);
    const std::vector<uint8_t> last = saved(3);
    ASSERT_TRUE(killedAtJudgement(4, last));
    renameIn(backup);
    {
        // The first copy's trade was still under way as the second began,
        // so the second left its leftover unsettled.
        const int first = ::open(Paths::documentsDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(first, 0);
        ASSERT_EQ(::flock(first, LOCK_SH), 0);
        EXPECT_TRUE(killedAtJudgement(5, last));
        ::close(first);
    }
    ASSERT_EQ(hiddenBesideTheSave().size(), 2u) << ::testing::PrintToString(hiddenBesideTheSave());

    ASSERT_TRUE(start());
    EXPECT_EQ(profile().GoldCount, 5);
    const std::vector<std::string> kept = keptSaves("unread");
    EXPECT_EQ(
        std::count_if(kept.begin(), kept.end(),
                      [&](const std::string& name) { return bytesOf(Paths::documentsPath(name)) == backup; }),
        1)
        << "the backup is not kept: " << ::testing::PrintToString(log.lines());
    EXPECT_EQ(toldKept(), keptFilesText("SAVE_LEFTOVER_KEPT_TEXT", kept));
    EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
}

// A game killed in a save leaves its newest save beside the save's place:
// taken out (killed right before its trade, or after it traded another
// program's file back), or whole under its temporary name (killed before it
// left it). Whenever the path then holds no village that loads (nothing,
// the player having moved the save away; a file that is no save; a whole
// save the load refuses), the next start puts the newest save back in place
// and loads it, and keeps what stood there beside it and tells it; where a
// save that loads stands there (a backup the player put back), it stays and
// loads, and the newest save is kept and told as the player's latest
// progress. No alert speaks of a village loaded that is not, nothing hidden
// is left, and the saves after land.
TEST_F(CrashLeftoverTest, TheNewestSaveGoesBackInPlaceOfAnythingThatDoesNotLoad)
{
    enum class AtPath { NoSave, Backup, Refused, Nothing };
    enum class Kill { AfterTradeBack, BeforeTrade, BeforeLeavingItsTemporaryName };
    struct Row {
        const char* name;
        AtPath atPath;
        Kill kill;
    };
    const Row rows[] = {
        {"no save, killed after the trade back", AtPath::NoSave, Kill::AfterTradeBack},
        {"no save, killed right before the trade", AtPath::NoSave, Kill::BeforeTrade},
        {"a backup, killed after the trade back", AtPath::Backup, Kill::AfterTradeBack},
        {"a backup, killed right before the trade", AtPath::Backup, Kill::BeforeTrade},
        {"nothing, the save moved away after a kill right before the trade", AtPath::Nothing,
         Kill::BeforeTrade},
        {"a save the load refuses, killed right before the trade", AtPath::Refused, Kill::BeforeTrade},
        {"no save, killed before the save left its temporary name", AtPath::NoSave,
         Kill::BeforeLeavingItsTemporaryName},
    };
    const uint32_t kill = SECCOMP_RET_KILL_PROCESS;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        const std::vector<uint8_t> backup = saveBackupThenGame();
        ASSERT_FALSE(backup.empty());
        std::vector<uint8_t> theirs = bytesOfText("a note another program keeps here");
        if (row.atPath == AtPath::Backup) theirs = backup;
        if (row.atPath == AtPath::Refused) {
            Value refused = savedNow();
            const std::string notAnArchive = "not an archive";
            refused.set("UpgradesDict", Value(Value::Bytes(notAnArchive.begin(), notAnArchive.end())));
            theirs = bytesOfText(SaveFile::encode(refused));
        }
        const test::ChildAnswer child = test::answerOfChild([&] {
            std::string why;
            std::vector<test::CallRule> killAt;
            if (row.kill == Kill::AfterTradeBack)
                killAt = {{__NR_unlink, -1, 0, true, kill}, {__NR_unlinkat, -1, 0, true, kill}};
            else if (row.kill == Kill::BeforeTrade)
                killAt = {{__NR_renameat2, 4, RENAME_EXCHANGE, true, kill}};
            else
                killAt = {{__NR_renameat2, 4, RENAME_NOREPLACE, true, kill}};
            if (test::filterCalls(killAt, 0, why) < 0) return "skip: " + why;
            if (row.atPath != AtPath::Nothing)
                profile().saveFile().setWriteHookForTesting([&] { renameIn(theirs); });
            profile().GoldCount = 9999;
            (void)profile().SaveData();
            return std::string("the save ended unkilled");
        });
        if (child.skipped()) GTEST_SKIP() << child.said;
        ASSERT_TRUE(child.crashed()) << child.said;
        if (row.atPath == AtPath::Nothing)
            std::filesystem::rename(SaveFile::path(), Paths::documentsPath("moved-away.plist"));

        ASSERT_TRUE(start());
        EXPECT_EQ(profile().GoldCount, row.atPath == AtPath::Backup ? 1234 : 9999);
        const std::vector<std::string> kept = keptSaves("unread");
        ASSERT_EQ(kept.size(), row.atPath == AtPath::Nothing ? 0u : 1u)
            << ::testing::PrintToString(keptSaves());
        if (row.atPath == AtPath::Backup) {
            EXPECT_TRUE(isSaveOfGold(bytesOf(Paths::documentsPath(kept[0])), 9999))
                << "the newest save is not kept whole";
        } else if (!kept.empty()) {
            EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == theirs);
        }
        EXPECT_EQ(SaveNotices::sharedInstance()->notReadAlert(), nullptr);
        EXPECT_TRUE(setAside().empty()) << ::testing::PrintToString(setAside());
        EXPECT_EQ(toldKept(), row.atPath == AtPath::Nothing ? std::string()
                              : keptFilesText(row.atPath == AtPath::Backup ? "SAVE_NEWEST_KEPT_TEXT"
                                                                          : "SAVE_OTHER_KEPT_TEXT",
                                              kept));
        EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());

        profile().GoldCount = 1;
        EXPECT_TRUE(profile().SaveData());
        profile().GoldCount = 2;
        EXPECT_TRUE(profile().SaveData());
        EXPECT_TRUE(savedGold(2));
        EXPECT_EQ(keptSaves("unread"), kept);
    }
}

// What a start killed in a child process left beside the save. No alert of
// it was dismissed, so nothing it kept is crossed off its ledger: the next
// start tells all of it.
struct KilledStart {
    bool killed = false;     // else it ran to its end
    bool ledgerLeft = false; // the ledger of tells still owed is there
};

// Lays `folder` (names beside the save and their bytes) in place of every
// file of the save's, then runs a start in a child killed before its n-th
// step (each rename, link, unlink and flush: a kill before a flush falls
// right after the write it flushes), for n = 1, 2, ... until one runs to its
// end; after each, `check` makes the next start and judges it. The number
// of kills.
int sweepKilledStarts(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& folder,
                      const std::function<void(const KilledStart&)>& check)
{
    const std::vector<long> steps = {__NR_link,   __NR_linkat, __NR_rename, __NR_renameat, __NR_renameat2,
                                     __NR_unlink, __NR_unlinkat, __NR_fsync, __NR_fdatasync};
    for (int nth = 1; nth < 200; ++nth) {
        SCOPED_TRACE("killed before step " + std::to_string(nth));
        for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
            if (entry.path().filename().string().find("supersave.plist") != std::string::npos)
                std::filesystem::remove(entry.path());
        }
        for (const auto& [name, bytes] : folder)
            test::TempDir::writeText(Paths::documentsPath(name), std::string(bytes.begin(), bytes.end()));
        Profile::purgeSharedInstance();
        SaveNotices::purgeSharedInstance();
        const test::ChildAnswer child = test::answerOfChild([&] {
            std::string why;
            if (!test::killBeforeNthCall(steps, nth, why)) return "skip: " + why;
            return std::string(Profile::sharedInstance()->Load() ? "loaded" : "not loaded");
        });
        if (child.skipped()) {
            ADD_FAILURE() << child.said;
            return 0;
        }
        KilledStart left;
        left.killed = child.crashed();
        EXPECT_TRUE(left.killed || child.endedClean()) << child.said;
        left.ledgerLeft = std::filesystem::exists(KeptFileLedger::path());
        check(left);
        if (!left.killed || ::testing::Test::HasFatalFailure()) return nth - 1;
    }
    ADD_FAILURE() << "no start ran to its end";
    return 0;
}

// A start killed before any step of its settling tells, at the next start,
// every file it kept; among those kills, one right after the start dropped
// the hidden name of the file it kept, before its alert. The game's own
// superseded leftover is never kept, and nothing hidden is left. Beside a
// ledger too large to read, which the start keeps aside and tells as well,
// the same holds: the notes of the keeps go to a new ledger.
TEST_F(CrashLeftoverTest, AStartKilledAtAnyStepTellsWhatItKeptAtTheNextStart)
{
    for (const bool hugeLedger : {false, true}) {
        SCOPED_TRACE(hugeLedger ? "beside a ledger too large to read" : "beside no ledger");
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        sweepStartsKilledWhileTheyKeep(hugeLedger);
    }
}

void CrashLeftoverTest::sweepStartsKilledWhileTheyKeep(bool hugeLedger)
{
    startNewGame();
    const std::vector<uint8_t> last = saved(3);
    const std::vector<uint8_t> theirs = bytesOfText("another program's notes");
    renameIn(theirs);
    ASSERT_TRUE(killedAtJudgement(4, last));
    const std::vector<uint8_t> inPlace = bytesOf(SaveFile::path());
    std::string never;
    const std::string newer = saveOf(5, inPlace, &never);
    test::TempDir::writeText(Paths::documentsPath(".supersave.plist.out-" + never), newer);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> folder;
    std::string takenOut;
    for (const std::string& name : hiddenBesideTheSave()) {
        folder.emplace_back(name, bytesOf(Paths::documentsPath(name)));
        if (folder.back().second == theirs) takenOut = Paths::documentsPath(name);
    }
    folder.emplace_back("supersave.plist", inPlace);
    ASSERT_EQ(folder.size(), 3u);
    ASSERT_FALSE(takenOut.empty());
    const std::string huge = std::string(size_t(2) << 20, 'x') + "\n";
    if (hugeLedger) folder.emplace_back(".supersave.plist.untold", bytesOfText(huge));

    bool killedBetweenTheDropAndTheAlert = false;
    const int kills = sweepKilledStarts(folder, [&](const KilledStart& left) {
        const bool hiddenDropped = !std::filesystem::exists(takenOut);
        ASSERT_TRUE(start());
        EXPECT_EQ(profile().GoldCount, 4);
        const std::vector<std::string> kept = keptSaves("unread");
        ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
        EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == theirs);
        std::string told = keptFilesText("SAVE_LEFTOVER_KEPT_TEXT", kept);
        if (hugeLedger) {
            const std::vector<std::string> ledgers = keptSaves("untold");
            ASSERT_EQ(ledgers.size(), 1u) << ::testing::PrintToString(keptSaves());
            EXPECT_EQ(test::TempDir::readText(Paths::documentsPath(ledgers[0])), huge);
            told += "\n\n" + keptFilesText("SAVE_LEDGER_KEPT_TEXT", ledgers);
        }
        const bool toldNow = toldKept() == told;
        EXPECT_TRUE(toldNow) << "told: " << toldKept();
        EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
        killedBetweenTheDropAndTheAlert
            = killedBetweenTheDropAndTheAlert || (left.killed && hiddenDropped && left.ledgerLeft && toldNow);
    });
    EXPECT_TRUE(killedBetweenTheDropAndTheAlert)
        << "no kill fell between the drop of the hidden name and the alert";
    EXPECT_GT(kills, 4);
    std::printf("a start killed before each of its %d steps\n", kills);
}

// A start killed before any step of its load, which moves a damaged save
// aside or copies aside a save it takes in part, tells the player of that
// file, by the next clean start at the latest: in that alert of its own, or
// in the alert of kept files with the same words and the file's name. One
// file is kept, with the bytes it held, and nothing hidden is left once the
// village saves.
TEST_F(CrashLeftoverTest, AStartKilledAtAnyStepTellsWhatItSetAsideAtTheNextStart)
{
    LedgerOwner ledger;
    startNewGame();
    profile().GoldCount = 10;
    const std::string whole = SaveFile::encode(savedNow());
    Value inPart = savedNow();
    inPart.set("Ledger", Value(std::string(16, 'x')));
    struct Row {
        const char* name;
        std::vector<uint8_t> save;
        const char* kind; // the kept copy's name begins "supersave.plist.<kind>-"
        const char* text; // the words of its alert
        bool loads;
    };
    const Row rows[] = {
        {"a save cut short", bytesOfText(whole.substr(0, whole.size() / 2)), "corrupt", "SAVE_UNREADABLE_TEXT",
         false},
        {"a save taken in part", bytesOfText(SaveFile::encode(inPart)), "partial", "SAVE_PART_UNREADABLE_TEXT",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int kills = sweepKilledStarts({{"supersave.plist", row.save}}, [&](const KilledStart& left) {
            const std::vector<std::string> before = keptSaves(row.kind);
            EXPECT_EQ(start(), row.loads);
            const std::vector<std::string> kept = keptSaves(row.kind);
            ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
            EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == row.save);
            // Told by this start's own alert, which made the copy or the move.
            const AlertView* own = row.loads ? SaveNotices::sharedInstance()->partNotReadAlert()
                                             : SaveNotices::sharedInstance()->notReadAlert();
            const bool toldByItsAlert = before.empty() && own
                                        && own->message == LocalisationManager::sharedInstance()->getValue(row.text);
            const bool toldAsKept = toldKept() == keptFilesText(row.text, kept);
            EXPECT_TRUE(toldByItsAlert || toldAsKept)
                << "told: " << toldKept() << " / " << (own ? own->message : "nothing");
            // A temporary file a killed copy left goes with the next save.
            if (row.loads) EXPECT_TRUE(profile().SaveData());
            EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
        });
        EXPECT_GT(kills, 2);
        std::printf("%s: a start killed before each of its %d steps\n", row.name, kills);
    }
}

// An owner of no entry of its own whose load runs `plant` once: what a
// second copy of the game that dies while this one loads leaves behind.
class PlantsOnLoad : public SaveParticipant {
public:
    explicit PlantsOnLoad(std::function<void()> plant)
        : plant_(std::move(plant))
    {
        Profile::addSaveParticipant(this);
    }
    ~PlantsOnLoad() override { Profile::removeSaveParticipant(this); }
    PlantsOnLoad(const PlantsOnLoad&) = delete;
    PlantsOnLoad& operator=(const PlantsOnLoad&) = delete;

    void SaveTo(SaveSnapshot&) override {}
    void LoadFrom(const Value*) override
    {
        if (plant_) std::exchange(plant_, nullptr)();
    }

private:
    std::function<void()> plant_;
};

// A save that loads in part has a copy made before any save writes over it.
// A leftover of the game's own beside the save at that moment (a second
// copy died with its new save not yet in place) is left to the settle that
// has the game's judge: the copy keeps nothing else, the next save deletes
// that leftover as superseded, and nothing is kept or told.
TEST_F(CrashLeftoverTest, ACopyOfASaveTakenInPartLeavesTheGamesOwnLeftoverToTheJudge)
{
    LedgerOwner ledger;
    startNewGame();
    profile().GoldCount = 10;
    Value save = savedNow();
    save.set("Ledger", Value(std::string(16, 'x')));
    const std::string encoded = SaveFile::encode(save);
    ASSERT_TRUE(AtomicFile::write(SaveFile::path(), encoded));
    std::string never;
    const std::string newer = saveOf(11, bytesOfText(encoded), &never);
    const std::string leftover = Paths::documentsPath(".supersave.plist.out-" + never);
    PlantsOnLoad plant([&] { test::TempDir::writeText(leftover, newer); });

    ASSERT_TRUE(start());
    EXPECT_EQ(keptSaves("partial").size(), 1u) << ::testing::PrintToString(keptSaves());
    EXPECT_TRUE(keptSaves("unread").empty()) << ::testing::PrintToString(keptSaves());
    EXPECT_TRUE(std::filesystem::exists(leftover)) << "settled without the game's judge";

    EXPECT_TRUE(profile().SaveData());
    EXPECT_TRUE(keptSaves("unread").empty()) << ::testing::PrintToString(keptSaves());
    EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    EXPECT_EQ(SaveNotices::sharedInstance()->othersFileKeptAlert(), nullptr);
    EXPECT_TRUE(log.contains("the file there supersedes it")) << ::testing::PrintToString(log.lines());
}

// Two other programs put files in the save's place one after the other
// while a save, or a reset, runs: the one it took out cannot go back, and
// is kept aside. The player hears its name in the alert of kept files,
// with words that say the save was not made, as well as in the log.
TEST_F(CrashLeftoverTest, AFileKeptWhenThePathIsTakenTwiceIsTold)
{
    enum class While { save, reset };
    for (const While during : {While::save, While::reset}) {
        SCOPED_TRACE(during == While::save ? "while a save runs" : "while a reset runs");
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        startNewGame();
        (void)saved(1);
        const std::vector<uint8_t> first = bytesOfText("the first program's file");
        const std::vector<uint8_t> second = bytesOfText("the second program's file");
        const test::ChildAnswer child = test::answerOfChild([&] {
            std::string why;
            // The second comes just before the file taken out would go back:
            // a save trades it back, a reset moves it back.
            const uint32_t back = during == While::save ? RENAME_EXCHANGE : RENAME_NOREPLACE;
            if (!test::actBeforeNthRename(back, 2, [&] { renameIn(second); }, why)) return "skip: " + why;
            profile().saveFile().setWriteHookForTesting([&] { renameIn(first); });
            if (during == While::save) {
                profile().GoldCount = 2;
                EXPECT_FALSE(profile().SaveData());
            } else {
                EXPECT_FALSE(profile().DeleteSave());
            }
            const AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
            return told ? told->message : std::string("nothing told");
        });
        if (child.skipped()) GTEST_SKIP() << child.said;
        ASSERT_TRUE(child.endedClean());
        const std::vector<std::string> kept = keptSaves("unread");
        ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
        const std::vector<uint8_t> keptBytes = bytesOf(Paths::documentsPath(kept[0]));
        EXPECT_TRUE(keptBytes == first || keptBytes == second);
        EXPECT_FALSE(bytesOf(SaveFile::path()) == keptBytes);
        EXPECT_EQ(child.said, keptFilesText("SAVE_OTHERS_KEPT_TEXT", kept));
        EXPECT_TRUE(hiddenBesideTheSave().empty()) << ::testing::PrintToString(hiddenBesideTheSave());
    }
}

// A name kept beside the save is crossed off its ledger only once the player
// has dismissed the alert that names it: a game that ends before that (the
// alert put up and never seen) tells it again at the next start, and once
// dismissed it is told no more. So for a file a start keeps, one the save
// at the quit keeps (another program's file under the very letters of that
// save's trade), and a damaged save a start moves aside.
TEST_F(CrashLeftoverTest, AKeptNameIsCrossedOffOnlyOnceThePlayerDismissedItsAlert)
{
    enum class Kept { AtAStart, ByTheSaveAtTheQuit, DamagedAtAStart };
    struct Row {
        const char* name;
        Kept kept;
        const char* kind; // the kept name begins "supersave.plist.<kind>-"
        const char* text;
    };
    const Row rows[] = {
        {"another's leftover kept at a start", Kept::AtAStart, "unread", "SAVE_LEFTOVER_KEPT_TEXT"},
        {"another's file kept by the save at the quit", Kept::ByTheSaveAtTheQuit, "unread",
         "SAVE_LEFTOVER_KEPT_TEXT"},
        {"a damaged save moved aside at a start", Kept::DamagedAtAStart, "corrupt", "SAVE_UNREADABLE_TEXT"},
    };
    const std::vector<uint8_t> theirs = bytesOfText("another program's notes");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        startNewGame();
        const std::vector<uint8_t> last = saved(3);
        AlertView* alert = nullptr;
        if (row.kept == Kept::AtAStart) {
            test::TempDir::writeText(Paths::documentsPath(".supersave.plist.out-AbCd12"),
                                     "another program's notes");
            ASSERT_TRUE(start());
            alert = SaveNotices::sharedInstance()->othersFileKeptAlert();
        } else if (row.kept == Kept::ByTheSaveAtTheQuit) {
            std::string trade;
            (void)saveOf(4, last, &trade);
            test::TempDir::writeText(Paths::documentsPath(".supersave.plist.out-" + trade),
                                     "another program's notes");
            EXPECT_TRUE(profile().SaveData());
            alert = SaveNotices::sharedInstance()->othersFileKeptAlert();
        } else {
            test::TempDir::writeText(SaveFile::path(), "not a save");
            EXPECT_FALSE(start());
            alert = SaveNotices::sharedInstance()->notReadAlert();
        }
        ASSERT_NE(alert, nullptr);
        const std::vector<std::string> kept = keptSaves(row.kind);
        ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
        if (row.kept != Kept::DamagedAtAStart) EXPECT_EQ(alert->message, keptFilesText(row.text, kept));

        // The game ends with the alert up, unseen; the next start tells it again.
        (void)start();
        EXPECT_EQ(toldKept(), keptFilesText(row.text, kept));
        EXPECT_TRUE(std::filesystem::exists(KeptFileLedger::path()));
        // Seen and dismissed: told no more, and the ledger goes.
        AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
        ASSERT_NE(told, nullptr);
        told->dismissWithClickedButtonIndex(0);
        EXPECT_FALSE(std::filesystem::exists(KeptFileLedger::path()));
        (void)start();
        EXPECT_EQ(toldKept(), "");
        EXPECT_EQ(keptSaves(row.kind), kept);
    }
}

// A start while another process holds the ledger's lock (a second copy of
// the game stopped while it noted a file) loads the village without
// waiting for it: the file this start keeps is told in this run all the
// same, and what the ledger owed stays owed, told at a later start.
TEST_F(CrashLeftoverTest, AStartLoadsTheVillageWhileAnotherProcessHoldsTheLedger)
{
    startNewGame();
    (void)saved(3);
    const std::string earlier = "supersave.plist.unread-20261212T000000Z";
    test::TempDir::writeText(Paths::documentsPath(earlier), "kept by an earlier run");
    ASSERT_TRUE(KeptFileLedger::owe({Paths::documentsPath(earlier), AtomicFile::KeptFile::Why::NotPutBack}));
    test::TempDir::writeText(Paths::documentsPath(".supersave.plist.out-AbCd12"), "another program's notes");
    // A lock of its own open file, as another process's would be.
    int holder = ::open(KeptFileLedger::path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    auto release = [&] {
        if (holder >= 0) ::close(std::exchange(holder, -1));
    };
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(test::withinDeadline([&] { return start(); }, release));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
    EXPECT_EQ(profile().GoldCount, 3);
    std::vector<std::string> kept = keptSaves("unread");
    std::erase(kept, earlier);
    ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
    EXPECT_EQ(toldKept(), keptFilesText("SAVE_LEFTOVER_KEPT_TEXT", kept));
    release();

    ASSERT_TRUE(start());
    EXPECT_NE(toldKept().find(earlier), std::string::npos) << toldKept();
}

// A file another program put in the save's place while the game ran, kept
// aside by a reset, and an unreadable file a new village is made beside,
// kept aside for it: each is noted before it is kept and told by name, in
// that run and, while its alert goes unseen, at the next start.
TEST_F(CrashLeftoverTest, AFileKeptAsideForAResetOrANewVillageIsTold)
{
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "a reset" : "a new village beside an unreadable file");
        GameStateScope fresh;
        RunLoop::main().drain();
        SaveNotices::purgeSharedInstance();
        const std::vector<uint8_t> theirs = bytesOfText("another program's notes");
        if (reset) {
            startNewGame();
            (void)saved(3);
            renameIn(theirs);
            EXPECT_TRUE(profile().DeleteSave());
            EXPECT_TRUE(SaveFile::isMissing());
        } else {
            ASSERT_TRUE(Paths::createDirectories(Paths::documentsDirectory()));
            ASSERT_EQ(::mkfifo(SaveFile::path().c_str(), 0644), 0);
            EXPECT_FALSE(start());
            startNewGame();
            EXPECT_TRUE(profile().KeepUnloadedSaveAside());
            EXPECT_TRUE(profile().SaveData());
        }
        const std::vector<std::string> kept = keptSaves(reset ? "unread" : "unreadable");
        ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(keptSaves());
        if (reset) EXPECT_TRUE(bytesOf(Paths::documentsPath(kept[0])) == theirs);
        EXPECT_EQ(toldKept(), keptFilesText("SAVE_UNLOADED_KEPT_TEXT", kept));
        (void)start();
        EXPECT_EQ(toldKept(), keptFilesText("SAVE_UNLOADED_KEPT_TEXT", kept));
    }
}

// A new village's save, in an empty folder or beside a file it kept aside
// (one it could not read), gets the mode the player's umask gives any new
// file: private under 077, readable by all under 022.
TEST_F(SaveFileTest, ANewVillagesSaveTakesTheModeThePlayersUmaskGives)
{
    struct Row {
        const char* name;
        mode_t umask;
        bool besideAKeptFile;
        const char* mode;
    };
    const Row rows[] = {
        {"umask 077, an empty folder", 077, false, "600"},
        {"umask 022, an empty folder", 022, false, "644"},
        {"umask 077, beside a kept file", 077, true, "600"},
        {"umask 022, beside a kept file", 022, true, "644"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameStateScope fresh;
        ASSERT_TRUE(Paths::createDirectories(Paths::documentsDirectory()));
        if (row.besideAKeptFile) ASSERT_EQ(::mkfifo(SaveFile::path().c_str(), 0644), 0);
        const test::ChildAnswer child = test::answerOfChild([&] {
            ::umask(row.umask);
            EXPECT_FALSE(profile().Load());
            startNewGame();
            if (row.besideAKeptFile) EXPECT_TRUE(profile().KeepUnloadedSaveAside());
            if (!profile().SaveData()) return std::string("not saved");
            struct stat info {};
            if (::stat(SaveFile::path().c_str(), &info) != 0) return std::string("no save");
            char mode[8];
            std::snprintf(mode, sizeof mode, "%o", unsigned(info.st_mode & 07777));
            return std::string(mode);
        });
        ASSERT_TRUE(child.endedClean());
        EXPECT_EQ(child.said, row.mode);
    }
}

} // namespace
} // namespace mw
