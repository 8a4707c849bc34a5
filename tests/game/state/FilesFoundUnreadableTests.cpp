// The stores that are used again and again in a run (the settings, the
// pasteboard, the keychain, the analytics client's waiting sessions, ad-state
// callbacks and current session, the offline achievements) over a file they
// cannot take: each tells of it in one line however often it is used, says
// nothing more at later uses, does not read it again, and leaves it as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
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
#include "foundation/UserDefaults.h"
#include "game/state/GameCenterManager.h"
#include "platform/GKAchievement.h"
#include "platform/Keychain.h"
#include "platform/Pasteboard.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPermissionChecks.h"
#include "tests/support/ScriptedDeviceServices.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

using Bytes = TallySessionStore::Bytes;

// Counts how often one file (or folder) is opened while it lives; a folder's
// count leaves out the files opened inside it. Closes are watched too: the
// kernel merges an event into an identical one not yet read, so only
// open-close-open tells two opens apart.
class OpenCount {
public:
    explicit OpenCount(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenCount()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    bool watching() const { return fd_ >= 0; }
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len == 0) ++opens_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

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

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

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
        return {
            {"the settings", [] { return Paths::documentsPath("UserDefaults.plist"); },
             [] { UserDefaults::resetStandardUserDefaults(); },
             [](int use) {
                 UserDefaults& defaults = UserDefaults::standardUserDefaults();
                 (void)defaults.boolForKey("isSoundEnable");
                 defaults.setInteger("launches", use);
                 EXPECT_FALSE(defaults.synchronize());
             },
             [] { UserDefaults::resetStandardUserDefaults(); }},
            {"the pasteboard", [this] { return board_->pathFor("board"); }, [] {},
             [this](int use) {
                 EXPECT_FALSE(board_->dataForType("board", "kind"));
                 EXPECT_FALSE(board_->setDataForType("board", "kind", {uint8_t(use)}));
             },
             [] {}},
            {"the keychain", [] { return Paths::documentsPath("Keychain/keychain.plist"); },
             [this] { keychain_ = std::make_shared<FileKeychain>(Paths::documentsPath("Keychain")); },
             [this](int use) {
                 const KeychainQuery query {"player", "gameconfig", std::nullopt};
                 Keychain::Bytes value;
                 EXPECT_EQ(keychain_->search(query, value), KeychainStatus::kNoKeychain);
                 EXPECT_EQ(keychain_->add(query, {uint8_t(use)}), KeychainStatus::kNoKeychain);
             },
             [this] { keychain_.reset(); }, true},
            {"the analytics sessions", [] { return TallySessionStore::sessionsFilePath(); },
             [] {
                 TallySessionStore::resetForTesting();
                 TallySessionStore::setApplicationKey(kKey);
             },
             [](int use) {
                 TallySessionStore::addToSavedSessions(Bytes {uint8_t(use)});
                 EXPECT_FALSE(TallySessionStore::savedSessions());
             },
             [] { TallySessionStore::resetForTesting(); }},
            {"the analytics ad-state callbacks", [] { return TallySessionStore::adStateCallbacksFilePath(); },
             [] {
                 TallyAdStateCallbacks::resetForTesting();
                 TallySessionStore::resetForTesting();
                 TallySessionStore::setApplicationKey(kKey);
             },
             [](int use) {
                 TallyAdStateCallbacks::setSavedAdStateCallbacks({{"https://ads.example/" + std::to_string(use), 1}});
             },
             [] {
                 TallyAdStateCallbacks::resetForTesting();
                 TallySessionStore::resetForTesting();
             }},
            // Read at each start of a session (a resume after a long pause
            // starts one), written at each pause, deleted at each end.
            {"the analytics current session", [] { return TallySessionStore::currentSessionFilePath(); },
             [this] {
                 TallySessionStore::resetForTesting();
                 TallySessionStore::setApplicationKey(kKey);
                 EXPECT_FALSE(TallySessionStore::readCurrentSession());
                 session_ = TallySession::sessionWithAPIKey(kKey, "1.2");
             },
             [this](int) {
                 EXPECT_FALSE(TallySessionStore::writeCurrentSession(*session_));
                 TallySessionStore::deleteCurrentSession();
                 EXPECT_FALSE(TallySessionStore::readCurrentSession());
             },
             [this] {
                 session_ = nullptr;
                 TallySessionStore::resetForTesting();
             },
             false, true},
            // The main menu makes a new manager each time it shows.
            {"the offline achievements", [] { return GameCenterManager::offlineFilePath(); }, [] {},
             [](int use) {
                 auto manager = makeRef<GameCenterManager>();
                 auto achievement = makeRef<GKAchievement>("a" + std::to_string(use), 100);
                 manager->saveAchievementToDevice(*achievement);
                 manager->stop();
             },
             [] {}},
        };
    }

    // Runs every store the damage applies to over it; `needsChecks` when the
    // permission bits must hold (for root too). False when they cannot be made to.
    bool checkEachStore(const Damage& damage, bool needsChecks)
    {
        for (const Store& store : stores()) {
            if (!damage.appliesTo(store)) continue;
            SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
            test::TempDir home;
            test::ScopedEnv pointed("MOSSWICK_HOME", home.path());
            TallySessionStore::setApplicationKey(kKey);
            board_ = std::make_unique<FilePasteboard>(home.file("Pasteboards"));
            const std::string path = store.path();
            EXPECT_TRUE(Paths::createDirectories(folderOf(path)));
            damage.make(path);
            const std::string before = whatIsAt(path);
            OpenCount reads(path);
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
        }
        return true;
    }

    test::ScopedDeviceServices services_;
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

} // namespace
} // namespace mw
