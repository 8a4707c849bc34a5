// The stores that are used again and again in a run (the settings, the
// pasteboard, the keychain, the analytics client's waiting sessions, ad-state
// callbacks and current session, the offline achievements) over a file they
// cannot take: each tells of it in one line however often it is used, says
// nothing more at later uses, does not read it again while it stays as it
// was, and leaves it so. Once it is mended each takes it: its values stay,
// and what the run kept meanwhile is laid over them and written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/TallyAdStateCallbacks.h"
#include "analytics/TallySession.h"
#include "analytics/TallySessionStore.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "game/state/GameCenterManager.h"
#include "platform/GKAchievement.h"
#include "platform/Keychain.h"
#include "platform/Pasteboard.h"
#include "tests/support/OpenCount.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPermissionChecks.h"
#include "tests/support/ScriptedDeviceServices.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

using Bytes = TallySessionStore::Bytes;

constexpr char kKey[] = "QX3TR7WMB2KJ9PLD4HSZ";
const std::string kNotOurs = "\x01\x02 not what this file holds";

// One store as a run uses it: made once, then used `kUses` times.
struct Store {
    const char* name;
    std::function<std::string()> path;
    std::function<void()> start;
    std::function<void(int)> use;
    std::function<void()> stop;
    // It gives its own file and folder the rights it wants, so it takes back
    // what the permission bits would keep from it (the keychain).
    bool setsItsRights = false;
    // It moves aside any file it cannot read where the folder lets it (the
    // current session, whose place the new session takes at once).
    bool clearsItsPlace = false;
    // Writes values of its own into the file, as an earlier run left them.
    std::function<void()> seed = [] {};
    // What the run does once the file is mended: a use, or the program's end.
    std::function<void()> useMended = [] {};
    // Checks that the file holds the seeded values and the run's changes.
    std::function<void()> checkTaken = [] {};
    // Drops what the store keeps for the run beyond its instance.
    std::function<void()> forget = [] {};
};
constexpr int kUses = 4;

// What stands where the file should be.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<void(const std::string& path)> restrict = [](const std::string&) {};
    std::function<void(const std::string& path)> lift = [](const std::string&) {};
    bool byRights = false; // only the permission bits stand in the store's way
    bool folderTakesNewNames = true;

    bool appliesTo(const Store& store) const
    {
        return !(store.setsItsRights && byRights) && !(store.clearsItsPlace && folderTakesNewNames);
    }
};

// What makes a file the store had written unreadable for a while, and mends it.
struct Breakage {
    const char* name;
    std::function<void(const std::string& path)> breakIt, mend;
    bool needsChecks = false;    // only the permission bits stand in the store's way
    bool folderRights = false;   // its folder's bits among them
    bool folderTakesNewNames = true;

    bool appliesTo(const Store& store) const
    {
        return !(store.setsItsRights && folderRights) && !(store.clearsItsPlace && folderTakesNewNames);
    }
};

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }
std::string awayOf(const std::string& path) { return path + ".away"; }

// What is at `path`, for telling that nothing touched it.
std::string whatIsAt(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    if (S_ISDIR(info.st_mode)) {
        const auto entries = std::distance(std::filesystem::directory_iterator(path), {});
        return "a folder of " + std::to_string(entries) + " entries";
    }
    if (S_ISFIFO(info.st_mode)) return "a pipe";
    return "a file holding \"" + test::TempDir::readText(path) + "\"";
}

class FilesFoundUnreadableTest : public ::testing::Test {
protected:
    void SetUp() override { TallySessionStore::resetForTesting(); }
    void TearDown() override
    {
        TallySessionStore::resetForTesting();
        UserDefaults::resetStandardUserDefaults();
    }

    std::vector<Store> stores()
    {
        const KeychainQuery seeded {"player", "seeded", std::nullopt};
        const KeychainQuery query {"player", "gameconfig", std::nullopt};
        using Callback = TallySessionStore::AdStateCallback;
        return {
            {.name = "the settings",
             .path = [] { return Paths::documentsPath("UserDefaults.plist"); },
             .start = [] { UserDefaults::resetStandardUserDefaults(); },
             .use =
                 [](int use) {
                     UserDefaults& defaults = UserDefaults::standardUserDefaults();
                     (void)defaults.boolForKey("isSoundEnable");
                     defaults.setInteger("launches", use);
                     EXPECT_FALSE(defaults.synchronize());
                 },
             .stop = [] { UserDefaults::resetStandardUserDefaults(); },
             .seed =
                 [] {
                     ASSERT_TRUE(writePropertyListFile(Paths::documentsPath("UserDefaults.plist"),
                                                       Value::dictionary({{"lang_key", "pl"}})));
                 },
             // As at the program's end, after the village's last save.
             .useMended = [] { EXPECT_TRUE(UserDefaults::standardUserDefaults().synchronize()); },
             .checkTaken =
                 [] {
                     const std::optional<Value> file =
                         readPropertyListFile(Paths::documentsPath("UserDefaults.plist"));
                     ASSERT_TRUE(file);
                     EXPECT_EQ((*file)["lang_key"].asString(), "pl");
                     EXPECT_EQ((*file)["launches"].asInt64(), kUses - 1);
                 }},
            // Each value refused while the file could not be read was
            // answered so; the next is kept beside the file's.
            {.name = "the pasteboard",
             .path = [this] { return board_->pathFor("board"); },
             .start = [] {},
             .use =
                 [this](int use) {
                     EXPECT_FALSE(board_->dataForType("board", "kind"));
                     EXPECT_FALSE(board_->setDataForType("board", "kind", {uint8_t(use)}));
                 },
             .stop = [] {},
             .seed = [this] { ASSERT_TRUE(board_->setDataForType("board", "seeded", {7})); },
             .useMended = [this] { EXPECT_TRUE(board_->setDataForType("board", "kind", {9})); },
             .checkTaken =
                 [this] {
                     FilePasteboard next(folderOf(board_->pathFor("board")));
                     EXPECT_EQ(next.dataForType("board", "seeded"), std::vector<uint8_t> {7});
                     EXPECT_EQ(next.dataForType("board", "kind"), std::vector<uint8_t> {9});
                 }},
            // So is each keychain call.
            {.name = "the keychain",
             .path = [] { return Paths::documentsPath("Keychain/keychain.plist"); },
             .start =
                 [this] { keychain_ = std::make_shared<FileKeychain>(Paths::documentsPath("Keychain")); },
             .use =
                 [this, query](int use) {
                     Keychain::Bytes value;
                     EXPECT_EQ(keychain_->search(query, value), KeychainStatus::kNoKeychain);
                     EXPECT_EQ(keychain_->add(query, {uint8_t(use)}), KeychainStatus::kNoKeychain);
                 },
             .stop = [this] { keychain_.reset(); },
             .setsItsRights = true,
             .seed =
                 [seeded] {
                     EXPECT_EQ(FileKeychain(Paths::documentsPath("Keychain")).add(seeded, {7}),
                               KeychainStatus::kSuccess);
                 },
             .useMended = [this, query] { EXPECT_EQ(keychain_->add(query, {9}), KeychainStatus::kSuccess); },
             .checkTaken =
                 [seeded, query] {
                     FileKeychain next(Paths::documentsPath("Keychain"));
                     Keychain::Bytes value;
                     EXPECT_EQ(next.search(seeded, value), KeychainStatus::kSuccess);
                     EXPECT_EQ(value, Keychain::Bytes {7});
                     EXPECT_EQ(next.search(query, value), KeychainStatus::kSuccess);
                     EXPECT_EQ(value, Keychain::Bytes {9});
                 }},
            {.name = "the analytics sessions",
             .path = [] { return TallySessionStore::sessionsFilePath(); },
             .start =
                 [] {
                     TallySessionStore::resetForTesting();
                     TallySessionStore::setApplicationKey(kKey);
                 },
             .use =
                 [](int use) {
                     TallySessionStore::addToSavedSessions(Bytes {uint8_t(use)});
                     EXPECT_FALSE(TallySessionStore::savedSessions());
                 },
             .stop = [] { TallySessionStore::resetForTesting(); },
             .seed = [] { ASSERT_TRUE(TallySessionStore::setSavedSessions({Bytes {0xA}})); },
             // The sender reads them for the next report.
             .useMended =
                 [] {
                     EXPECT_EQ(TallySessionStore::savedSessions(),
                               (std::vector<Bytes> {{0xA}, {0}, {1}, {2}, {3}}));
                 },
             .checkTaken =
                 [] {
                     const std::string bytes = test::TempDir::readText(TallySessionStore::sessionsFilePath());
                     const std::vector<uint8_t> file(bytes.begin(), bytes.end());
                     EXPECT_EQ(TallySessionStore::parseSavedSessions(file),
                               (std::vector<Bytes> {{0xA}, {0}, {1}, {2}, {3}}));
                 }},
            // Each use replaces the run's list.
            {.name = "the analytics ad-state callbacks",
             .path = [] { return TallySessionStore::adStateCallbacksFilePath(); },
             .start =
                 [] {
                     TallyAdStateCallbacks::resetForTesting();
                     TallySessionStore::resetForTesting();
                     TallySessionStore::setApplicationKey(kKey);
                 },
             .use =
                 [](int use) {
                     TallyAdStateCallbacks::setSavedAdStateCallbacks(
                         {{"https://ads.example/" + std::to_string(use), 1}});
                 },
             .stop =
                 [] {
                     TallyAdStateCallbacks::resetForTesting();
                     TallySessionStore::resetForTesting();
                 },
             .seed =
                 [] {
                     ASSERT_TRUE(
                         TallySessionStore::setSavedAdStateCallbacks({{"https://ads.example/seeded", 2}}));
                 },
             .useMended =
                 [] { TallyAdStateCallbacks::addToSavedAdStateCallbacks({"https://ads.example/9", 1}); },
             .checkTaken =
                 [] {
                     const auto inMemory = TallyAdStateCallbacks::savedAdStateCallbacks();
                     TallyAdStateCallbacks::setSavedAdStateCallbacks(inMemory);
                     EXPECT_EQ(TallySessionStore::savedAdStateCallbacks(),
                               (std::vector<Callback> {{"https://ads.example/seeded", 2},
                                                       {"https://ads.example/3", 1},
                                                       {"https://ads.example/9", 1}}));
                 }},
            // Read at each start of a session (a resume after a long pause
            // starts one), written at each pause, deleted at each end. A
            // session found in it once mended is an earlier run's.
            {.name = "the analytics current session",
             .path = [] { return TallySessionStore::currentSessionFilePath(); },
             .start =
                 [this] {
                     TallySessionStore::resetForTesting();
                     TallySessionStore::setApplicationKey(kKey);
                     EXPECT_FALSE(TallySessionStore::readCurrentSession());
                     session_ = TallySession::sessionWithAPIKey(kKey, "1.2");
                     session_->setUserID("this run");
                 },
             .use =
                 [this](int) {
                     EXPECT_FALSE(TallySessionStore::writeCurrentSession(*session_));
                     TallySessionStore::deleteCurrentSession();
                     EXPECT_FALSE(TallySessionStore::readCurrentSession());
                 },
             .stop =
                 [this] {
                     session_ = nullptr;
                     TallySessionStore::resetForTesting();
                 },
             .clearsItsPlace = true,
             .seed =
                 [] {
                     const Ref<TallySession> former = TallySession::sessionWithAPIKey(kKey, "1.1");
                     former->setUserID("an earlier run");
                     ASSERT_TRUE(TallySessionStore::writeCurrentSession(*former));
                 },
             .useMended = [this] { EXPECT_TRUE(TallySessionStore::writeCurrentSession(*session_)); },
             .checkTaken =
                 [] {
                     const Ref<TallySession> current = TallySessionStore::readCurrentSession();
                     ASSERT_TRUE(current);
                     EXPECT_EQ(current->userID(), "this run");
                     const std::optional<std::vector<Bytes>> stored = TallySessionStore::savedSessions();
                     ASSERT_TRUE(stored);
                     EXPECT_EQ(stored->size(), 1u) << "the earlier run's session, kept as crashed";
                 }},
            // The main menu makes a new manager each time it shows.
            {.name = "the offline achievements",
             .path = [] { return GameCenterManager::offlineFilePath(); },
             .start = [] {},
             .use =
                 [](int use) {
                     auto manager = makeRef<GameCenterManager>();
                     auto achievement = makeRef<GKAchievement>("a" + std::to_string(use), 100);
                     manager->saveAchievementToDevice(*achievement);
                     manager->stop();
                 },
             .stop = [] {},
             .seed =
                 [] {
                     const Ref<GKAchievement> seeded = makeRef<GKAchievement>("seeded", 100);
                     const Value::Bytes archive = GameCenterManager::encodeOfflineAchievements({seeded});
                     ASSERT_TRUE(writePropertyListFile(
                         GameCenterManager::offlineFilePath(),
                         Value::dictionary({{"Other", "kept"}, {"Achievements", Value(archive)}})));
                 },
             .useMended = [] { GameCenterManager::purgeOfflineAchievements(); }, // the program's end
             .checkTaken =
                 [] {
                     const std::optional<Value> file =
                         readPropertyListFile(GameCenterManager::offlineFilePath());
                     ASSERT_TRUE(file);
                     EXPECT_EQ((*file)["Other"].asString(), "kept");
                     std::vector<std::string> kept;
                     for (const auto& achievement :
                          GameCenterManager::decodeOfflineAchievements((*file)["Achievements"].asData())
                              .value_or(std::vector<Ref<GKAchievement>> {})) {
                         kept.push_back(achievement->identifier);
                     }
                     EXPECT_EQ(kept, (std::vector<std::string> {"seeded", "a0", "a1", "a2", "a3"}));
                 },
             .forget =
                 [] {
                     ScopedLogCapture quiet; // what waited for a file that stays unreadable is not kept
                     GameCenterManager::purgeOfflineAchievements();
                 }},
        };
    }

    // Runs every store the damage applies to over it; `needsChecks` when the
    // permission bits must hold (for root too). False when they cannot be made to.
    bool checkEachStore(const Damage& damage, bool needsChecks)
    {
        for (const Store& store : stores()) {
            if (!damage.appliesTo(store)) continue;
            SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
            const StoreHome home(*this);
            const std::string path = store.path();
            EXPECT_TRUE(Paths::createDirectories(folderOf(path)));
            damage.make(path);
            const std::string before = whatIsAt(path);
            test::OpenCount reads(path);
            std::optional<test::ScopedPermissionChecks> checks;
            if (needsChecks && !checks.emplace().active()) return false;
            damage.restrict(path);
            ScopedLogCapture log;
            store.start();
            store.use(0);
            const size_t toldAtFirst = log.lines().size();
            for (int use = 1; use < kUses; ++use) store.use(use);
            std::vector<std::string> later = log.lines();
            later.erase(later.begin(), later.begin() + long(toldAtFirst));
            store.stop();
            checks.reset();
            damage.lift(path);

            const std::vector<std::string> lines = log.lines();
            const auto namesTheFile = [&](const std::string& line) {
                return line.find(path) != std::string::npos;
            };
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), namesTheFile), 1)
                << ::testing::PrintToString(lines);
            EXPECT_TRUE(later.empty()) << "told of again at later uses: " << ::testing::PrintToString(later);
            if (reads.watching()) EXPECT_LE(reads.opens(), 1) << "read again at a later use";
            EXPECT_EQ(whatIsAt(path), before);
            for (const auto& entry : std::filesystem::directory_iterator(folderOf(path))) {
                EXPECT_EQ(entry.path().string().rfind(path + ".", 0), std::string::npos) << entry.path();
            }
            store.forget();
        }
        return true;
    }

    // Runs every store the breakage applies to: it seeds the file, uses the
    // store while the file is broken, mends it, and checks that the store took
    // it. False when the permission bits cannot be made to hold.
    bool checkEachStoreTakesItMended(const Breakage& breakage)
    {
        for (const Store& store : stores()) {
            if (!breakage.appliesTo(store)) continue;
            SCOPED_TRACE(std::string(store.name) + ", " + breakage.name);
            const StoreHome home(*this);
            const std::string path = store.path();
            EXPECT_TRUE(Paths::createDirectories(folderOf(path)));
            store.seed();
            const std::string seeded = test::TempDir::readText(path);
            std::optional<test::ScopedPermissionChecks> checks;
            if (breakage.needsChecks && !checks.emplace().active()) return false;
            breakage.breakIt(path);
            test::OpenCount reads(path);
            ScopedLogCapture log;
            store.start();
            for (int use = 0; use < kUses; ++use) store.use(use);
            if (reads.watching()) EXPECT_LE(reads.opens(), 1) << "read again while unchanged";
            const std::vector<std::string> lines = log.lines();
            const auto namesTheFile = [&](const std::string& line) {
                return line.find(path) != std::string::npos;
            };
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), namesTheFile), 1)
                << ::testing::PrintToString(lines);

            breakage.mend(path);
            EXPECT_EQ(test::TempDir::readText(path), seeded) << "written over before it was read";
            store.useMended();
            checks.reset();
            store.checkTaken();
            store.stop();
            store.forget();
        }
        return true;
    }

    test::ScopedDeviceServices services_;
    // A home folder of its own for one store's run, the pasteboard in it.
    struct StoreHome {
        explicit StoreHome(FilesFoundUnreadableTest& owner)
        {
            TallySessionStore::setApplicationKey(kKey);
            owner.board_ = std::make_unique<FilePasteboard>(home.file("Pasteboards"));
        }
        test::TempDir home;
        test::ScopedEnv pointed{"MOSSWICK_HOME", home.path()};
    };

    std::unique_ptr<FilePasteboard> board_;
    std::shared_ptr<FileKeychain> keychain_;
    Ref<TallySession> session_;
};

TEST_F(FilesFoundUnreadableTest, SomethingElseInTheFilesPlaceIsToldOfOnce)
{
    const Damage damages[] = {
        {"a folder in its place", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a pipe in its place", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    };
    for (const Damage& damage : damages) ASSERT_TRUE(checkEachStore(damage, false));
}

TEST_F(FilesFoundUnreadableTest, AFileItMayNotReadOrMoveAsideIsToldOfOnce)
{
    const Damage damages[] = {
        {"a file it may not read", [](const std::string& path) { test::TempDir::writeText(path, kNotOurs); },
         [](const std::string& path) { ::chmod(path.c_str(), 0); },
         [](const std::string& path) { ::chmod(path.c_str(), 0644); }, true},
        // Moving it aside needs a new name in the folder.
        {"a file it cannot take, in a folder that takes no new name",
         [](const std::string& path) { test::TempDir::writeText(path, kNotOurs); },
         [](const std::string& path) { ::chmod(folderOf(path).c_str(), 0555); },
         [](const std::string& path) { ::chmod(folderOf(path).c_str(), 0755); }, true, false},
    };
    for (const Damage& damage : damages) {
        if (!checkEachStore(damage, true)) {
            GTEST_SKIP() << "root is not held to the permission bits here: its capabilities "
                            "cannot be lowered";
        }
    }
}

// Something else in the file's place, or no right to read it, for a while:
// once mended, every store takes the file, keeps its values and writes the
// run's changes over them.
TEST_F(FilesFoundUnreadableTest, AMendedFileIsTakenWithTheRunsChangesOverIt)
{
    const Breakage breakages[] = {
        {"a folder in its place",
         [](const std::string& path) {
             std::filesystem::rename(path, awayOf(path));
             std::filesystem::create_directory(path);
         },
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::rename(awayOf(path), path);
         }},
        {"a pipe in its place",
         [](const std::string& path) {
             std::filesystem::rename(path, awayOf(path));
             ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
         },
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::rename(awayOf(path), path);
         }},
        {"no right to read it", [](const std::string& path) { ::chmod(path.c_str(), 0); },
         [](const std::string& path) { ::chmod(path.c_str(), 0600); }, true},
        // Nor to move it aside: what kept the current session's file in place.
        {"no right to read it, in a folder that takes no new name",
         [](const std::string& path) {
             ::chmod(path.c_str(), 0);
             ::chmod(folderOf(path).c_str(), 0555);
         },
         [](const std::string& path) {
             ::chmod(folderOf(path).c_str(), 0755);
             ::chmod(path.c_str(), 0600);
         },
         true, true, false},
    };
    for (const Breakage& breakage : breakages) {
        if (!checkEachStoreTakesItMended(breakage)) {
            GTEST_SKIP() << "root is not held to the permission bits here: its capabilities cannot be "
                            "lowered";
        }
    }
}

} // namespace
} // namespace mw
