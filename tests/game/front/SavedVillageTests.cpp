// The player's saved village across launches: a damaged settings file beside
// a good save (the village's buildings included), a damaged table beside the
// village in the save, and kills at random points of the first save of a new
// player and of a new game's save beside a save that was not loaded.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/labels/CCLabelTTF.h"
#include "foundation/AtomicFile.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "game/defs/XMLManager.h"
#include "game/front/LoadingScene.h"
#include "game/front/MainMenuScene.h"
#include "game/state/DataParser.h"
#include "game/state/GlobalObject.h"
#include "game/state/KeptFileLedger.h"
#include "game/state/Profile.h"
#include "game/state/SaveFile.h"
#include "game/state/SaveNotices.h"
#include "game/state/TutorialFrameDef.h"
#include "game/state/UpgradeItem.h"
#include "game/village/MapScene.h"
#include "game/village/VillageScene.h"
#include "platform/AlertView.h"
#include "tests/game/front/WholeGameSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedPermissionChecks.h"
#include "tests/support/SharedInstances.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

using test::GameRun;
using test::nodesOf;

// 2026-06-15 12:00:00 UTC.
constexpr double kLaunchWall = 1781524800.0;
constexpr uint32_t kSeed = 20260615;

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::vector<uint8_t> bytes;
    (void)AtomicFile::read(path, bytes);
    return bytes;
}

std::vector<std::string> documentsNamed(const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A new village of this name in the profile, from the bundle's game data.
void newVillage(const std::string& name)
{
    DataParser parser;
    ASSERT_TRUE(parser.parseData(DataParser::bundledGameDataPath()));
    Profile::sharedInstance()->VillageName = name;
}

// The village name the save on disk holds, or "" when there is none whole.
std::string savedVillage(const std::string& path = SaveFile::path())
{
    const std::vector<uint8_t> bytes = bytesOf(path);
    std::optional<Value> save = SaveFile::decode(bytes.data(), bytes.size());
    return save ? (*save)["VillageName"].asString() : std::string();
}

// ---------------------------------------------------------------- settings

// How a damaged settings file stands beside the good save.
struct Damage {
    const char* name;
    std::function<void(const std::string& file)> apply;
    bool needsPermissionChecks = false;
};

const Damage kDamages[] = {
    {"empty", [](const std::string& file) { test::TempDir::writeText(file, ""); }},
    {"cut in half",
     [](const std::string& file) {
         const std::string text = test::TempDir::readText(file);
         test::TempDir::writeText(file, text.substr(0, text.size() / 2));
     }},
    {"a folder in its place",
     [](const std::string& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directories(file + "/inside");
     }},
    {"no permission to read it", [](const std::string& file) { ::chmod(file.c_str(), 0); }, true},
    {"a list, not a dictionary",
     [](const std::string& file) {
         test::TempDir::writeText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                        "<array><string>Loaded</string><true/></array></plist>\n");
     }},
};

class DamagedSettingsTest : public ::testing::TestWithParam<Damage> {};

// Whatever became of the settings, the good save beside them is what the
// menu continues, and a save made then is that village's.
TEST_P(DamagedSettingsTest, TheGoodSaveBesideThemLoadsAndIsNotReplaced)
{
    const Damage& damage = GetParam();
    GameRun game("phone", kLaunchWall, kSeed);
    test::resetSharedInstances();
    newVillage("Mossbury");
    Profile::sharedInstance()->GoldCount = 4321;
    ASSERT_TRUE(Profile::sharedInstance()->SaveData());
    const std::string settings = UserDefaults::standardUserDefaults().path();
    ASSERT_TRUE(UserDefaults::standardUserDefaults().boolForKey("Loaded"));
    ASSERT_TRUE(std::filesystem::is_regular_file(settings));
    const std::vector<uint8_t> saved = bytesOf(SaveFile::path());
    test::resetSharedInstances();
    damage.apply(settings);

    std::optional<test::ScopedPermissionChecks> checks;
    if (damage.needsPermissionChecks) {
        checks.emplace();
        if (!checks->active())
            GTEST_SKIP() << "root reads any file and its capabilities cannot be lowered here";
        // Not access(), which takes root's whole permitted set.
        const int fd = ::open(settings.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        ASSERT_LT(fd, 0) << "the settings file is still readable";
    }
    ASSERT_TRUE(game.launch()) << "no headless GL context";
    ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<MainMenuScene>() != nullptr; }, 15));
    game.run(1.5);
    checks.reset();

    MainMenuScene* menu = game.sceneAs<MainMenuScene>();
    EXPECT_TRUE(game.profile().Loaded);
    EXPECT_EQ(game.profile().GoldCount, 4321);
    ASSERT_NE(menu->btMain, nullptr) << "the village's name on the first plate";
    EXPECT_EQ(static_cast<CCLabelTTF*>(menu->btMain->label())->string(), "Mossbury");
    ASSERT_NE(menu->menu2m, nullptr);
    bool continueShown = false;
    for (CCLabelTTF* label : nodesOf<CCLabelTTF>(menu->menu2m.get()))
        continueShown = continueShown || label->string() == GameRun::text("MM_CONTINUE");
    EXPECT_TRUE(continueShown);
    EXPECT_EQ(AlertViewPresenter::sharedPresenter().frontAlert(), nullptr) << "nothing to tell";
    EXPECT_EQ(bytesOf(SaveFile::path()), saved);

    // The village is the profile's own now: saving it replaces the file.
    game.profile().GoldCount = 5000;
    EXPECT_TRUE(game.profile().SaveData());
    EXPECT_EQ(savedVillage(), "Mossbury");
    EXPECT_TRUE(documentsNamed("supersave.plist.").empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSettingsTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char* at = info.param.name; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                             return name;
                         });

// ---------------------------------------------------------------- buildings

// The fields, the bakery and the market.
constexpr int32_t kVillageBuildings[] = {91, 28, 18};

// Slot key to the building standing there, for every built slot of a table.
std::map<int32_t, int32_t> builtSlots(const std::map<int32_t, Ref<MAP_OBJECT>>& slots)
{
    std::map<int32_t, int32_t> built;
    for (const auto& [key, slot] : slots)
        if (slot->IDBuild > 0) built[key] = slot->IDBuild;
    return built;
}

// The same for the slots in the save on disk.
std::map<int32_t, int32_t> builtSlotsSaved()
{
    const std::vector<uint8_t> bytes = bytesOf(SaveFile::path());
    std::optional<Value> save = SaveFile::decode(bytes.data(), bytes.size());
    if (!save || !(*save)["MapObjects"].isData()) return {};
    const Value::Bytes& archive = (*save)["MapObjects"].asData();
    KeyedUnarchiver coder(archive.data(), archive.size());
    const ArchiveItem table = coder.decodeItem("MapObjects");
    std::map<int32_t, Ref<MAP_OBJECT>> slots;
    for (const auto& [key, slot] : table.entries())
        if (Ref<MAP_OBJECT> typed = slot.objectAs<MAP_OBJECT>()) slots[key.value().asInt()] = typed;
    return builtSlots(slots);
}

// How the settings file is lost beside the village's save.
struct LostSettings {
    const char* name;
    std::function<void(const std::string& file)> apply;
};

const LostSettings kLostSettings[] = {
    {"garbage",
     [](const std::string& file) {
         test::TempDir::writeText(file, std::string("\x89PNG\r\n\x1a\n\0\xff<plist><dict><key>", 24));
     }},
    {"empty", [](const std::string& file) { test::TempDir::writeText(file, ""); }},
    {"missing", [](const std::string& file) { std::filesystem::remove(file); }},
    {"cut in half",
     [](const std::string& file) {
         const std::string text = test::TempDir::readText(file);
         test::TempDir::writeText(file, text.substr(0, text.size() / 2));
     }},
};

// A new village "Mossbury", past its tutorial, with the buildings of
// kVillageBuildings each on a free slot of its group; `built` gets the built
// slots, the settlement's (there from the start) among them.
void buildVillage(std::map<int32_t, int32_t>& built)
{
    newVillage("Mossbury");
    Profile& player = *Profile::sharedInstance();
    for (auto& [id, frame] : player.TutorialDict) {
        frame->Done = true;
        frame->ArrowAfterDone = true;
    }
    XMLManager* manager = XMLManager::sharedInstance();
    manager->LoadFrom(nullptr);
    for (int32_t building : kVillageBuildings) {
        UpgradeItem* upgrade = player.GetUpgrade(building);
        ASSERT_NE(upgrade, nullptr) << building;
        bool placed = false;
        for (auto& [key, slot] : manager->MapObjects) {
            const bool free = slot->isTree == 0 && slot->IDBuild == -1;
            if (placed || !free || slot->GroupID != upgrade->Group) continue;
            slot->IDBuild = building;
            placed = true;
        }
        ASSERT_TRUE(placed) << "no free slot for " << building;
        player.increaseUpgradeCount(building, 1);
    }
    built = builtSlots(manager->MapObjects);
    ASSERT_EQ(built.size(), std::size(kVillageBuildings) + 1) << "and the settlement, there from the start";
}

class LostSettingsTest : public ::testing::TestWithParam<LostSettings> {};

// The save alone says where the village's buildings stand: with the
// settings lost, the next start puts every building back on its slot, the
// village shows them, and the next save keeps them.
TEST_P(LostSettingsTest, EveryBuildingStaysOnItsSlotAndInTheNextSave)
{
    GameRun game("phone", kLaunchWall, kSeed);
    ASSERT_TRUE(game.launch()) << "no headless GL context";
    ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<MainMenuScene>() != nullptr; }, 15));
    std::map<int32_t, int32_t> built;
    ASSERT_NO_FATAL_FAILURE(buildVillage(built));
    Profile& player = game.profile();
    ASSERT_TRUE(player.SaveData());
    ASSERT_EQ(builtSlotsSaved(), built);
    const std::string settings = UserDefaults::standardUserDefaults().path();
    game.stop();

    GetParam().apply(settings);
    ASSERT_TRUE(game.launch());
    ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<MainMenuScene>() != nullptr; }, 15));
    game.run(1.5);
    ASSERT_TRUE(game.profile().Loaded);
    EXPECT_EQ(builtSlots(XMLManager::sharedInstance()->MapObjects), built) << "as loaded";
    for (int32_t building : kVillageBuildings) EXPECT_EQ(game.profile().GetUpgradeCount(building), 1);

    // Continue: the map shows each building on its slot.
    MainMenuScene* menu = game.sceneAs<MainMenuScene>();
    ASSERT_NE(menu->menu2m, nullptr);
    game.tap(static_cast<CCNode*>(menu->menu2m->children()->objectAtIndex(0)));
    ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<VillageScene>() != nullptr; }, 8))
        << "into the village";
    game.run(1.0);
    auto* map = dynamic_cast<MapScene*>(game.sceneAs<VillageScene>()->GetLayer());
    ASSERT_NE(map, nullptr);
    for (const auto& [key, building] : built) {
        const MAP_OBJECT& slot = *XMLManager::sharedInstance()->MapObjects.at(key);
        bool standing = false;
        for (Object* child : *map->pageParent()->children()) {
            auto* node = static_cast<CCNode*>(child);
            const bool onSlot = node->position() == CGPoint{float(slot.x), float(slot.y)};
            standing = standing || (node->tag() == building && onSlot);
        }
        EXPECT_TRUE(standing) << "building " << building << " on slot " << key;
    }

    // The next save keeps them.
    EXPECT_TRUE(game.profile().SaveData());
    EXPECT_EQ(builtSlotsSaved(), built);
}

INSTANTIATE_TEST_SUITE_P(Damages, LostSettingsTest, ::testing::ValuesIn(kLostSettings),
                         [](const ::testing::TestParamInfo<LostSettings>& info) {
                             std::string name;
                             for (const char* at = info.param.name; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                             return name;
                         });

// ---------------------------------------------------------------- damaged tables

constexpr const char* kMoo = "com.zandovar.mw.moo";
constexpr const char* kHoarder = "com.zandovar.mw.hoarder";
constexpr int32_t kTaxes = 145;

// The entries of the table archived under `key` in a save, or none when it
// does not decode.
std::optional<ArchiveItem::Entries> savedTable(const Value& save, const char* key)
{
    if (!save[key].isData()) return std::nullopt;
    const Value::Bytes& archive = save[key].asData();
    KeyedUnarchiver coder(archive.data(), archive.size());
    const ArchiveItem table = coder.decodeItem(key);
    if (!coder.ok()) return std::nullopt;
    return table.entries();
}

// The archived entry of `table` under `key`, or null.
const ArchiveItem* entryOf(const std::optional<ArchiveItem::Entries>& table, const Value& key)
{
    if (!table) return nullptr;
    for (const auto& [entryKey, entry] : *table)
        if (entryKey.value() == key) return &entry;
    return nullptr;
}

// A village saved by an earlier run with achievements, a counter, the taxes'
// timer and buildings on the map; then one of the tables beside the
// profile's is damaged in the file, and the game is launched again.
class DamagedTableRun : public ::testing::Test {
protected:
    bool damaged(const char* key) const { return table == key; }

    // Saves the village, then puts `garbage` in the place of the table.
    void saveTheVillageWithItsTableDamaged(const std::string& garbage)
    {
        ASSERT_TRUE(game.launch()) << "no headless GL context";
        ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<MainMenuScene>() != nullptr; }, 15));
        XMLManager::sharedInstance()->LoadFrom(nullptr);
        mapFileSlots = builtSlots(XMLManager::sharedInstance()->MapObjects);
        ASSERT_NO_FATAL_FAILURE(buildVillage(built));
        Profile& player = game.profile();
        player.GoldCount = 4321;
        while (player.PlayerLevel < 3) player.AddExp(player.ExperienceStep - player.Experience, false);
        GlobalObject* global = GlobalObject::sharedInstance();
        global->AchievementsState[kMoo] = true;
        global->SetAchievementHelperState(kHoarder, 12);
        global->GenerateNotification(1, 0, 0, kTaxes);
        ASSERT_TRUE(player.SaveData());
        game.stop();

        const std::vector<uint8_t> whole = bytesOf(SaveFile::path());
        wholeSize = whole.size();
        std::optional<Value> save = SaveFile::decode(whole.data(), whole.size());
        ASSERT_TRUE(save);
        ASSERT_TRUE(savedTable(*save, table.c_str())) << "the table is in the save, whole";
        save->set(table, Value(Value::Bytes(garbage.begin(), garbage.end())));
        const std::string encoded = SaveFile::encode(*save);
        ASSERT_TRUE(AtomicFile::write(SaveFile::path(), encoded));
        damagedFile.assign(encoded.begin(), encoded.end());
    }

    void launchToTheMenu()
    {
        ASSERT_TRUE(game.launch());
        ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<MainMenuScene>() != nullptr; }, 15));
        game.run(1.5);
    }

    // The village as loaded: all of it, but the damaged table, which starts
    // empty (the map's slots: from the map file).
    void expectTheVillage()
    {
        Profile& player = game.profile();
        EXPECT_TRUE(player.Loaded);
        EXPECT_EQ(player.VillageName, "Mossbury");
        EXPECT_EQ(player.GoldCount, 4321);
        EXPECT_EQ(player.PlayerLevel, 3);
        for (int32_t building : kVillageBuildings) EXPECT_EQ(player.GetUpgradeCount(building), 1) << building;
        GlobalObject* global = GlobalObject::sharedInstance();
        EXPECT_EQ(global->IsAchievementDone(kMoo), !damaged("AchievementsState"));
        EXPECT_EQ(global->GetAchievementHelperState(kHoarder), damaged("AchievementsHelpers") ? 0 : 12);
        EXPECT_EQ(global->GetTimeTillNotification(kTaxes) > 0, !damaged("NotificationsQue"));
        EXPECT_EQ(builtSlots(XMLManager::sharedInstance()->MapObjects),
                  damaged("MapObjects") ? mapFileSlots : built);
    }

    // The player is told, once, on the menu, whether a copy was kept.
    void expectToldOnce(bool copyKept = true)
    {
        AlertView* alert = AlertViewPresenter::sharedPresenter().frontAlert();
        ASSERT_NE(alert, nullptr) << "the player is not told";
        EXPECT_EQ(alert->title, GameRun::text("SAVE_PART_UNREADABLE_HEAD"));
        const char* text = copyKept ? "SAVE_PART_UNREADABLE_TEXT" : "SAVE_PART_NO_COPY_TEXT";
        EXPECT_EQ(alert->message, GameRun::text(text));
        EXPECT_EQ(AlertViewPresenter::sharedPresenter().visibleAlerts().size(), 1u);
        game.picture((copyKept ? "save-part-unreadable-" : "save-part-no-copy-") + table);
        ASSERT_TRUE(game.driver().pressAlertButton(0));
    }

    // The one copy kept beside the save: the damaged file, byte for byte.
    void expectOneCopy()
    {
        const std::vector<std::string> copies = documentsNamed("supersave.plist.partial-");
        ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(documentsNamed("supersave.plist."));
        copy = Paths::documentsPath(copies[0]);
        EXPECT_EQ(bytesOf(copy), damagedFile);
    }

    void continueIntoTheVillage()
    {
        MainMenuScene* menu = game.sceneAs<MainMenuScene>();
        ASSERT_NE(menu->menu2m, nullptr);
        game.tap(static_cast<CCNode*>(menu->menu2m->children()->objectAtIndex(0)));
        ASSERT_TRUE(game.runUntil([&] { return game.sceneAs<VillageScene>() != nullptr; }, 8));
        game.run(1.0);
    }

    // Quits in the village (the game saves) and looks at the save: the rest
    // of the game, with the damaged table written anew.
    void quitAndLookAtTheSave()
    {
        game.driver().lifeCycle().quit();
        game.profile().saveFile().waitUntilIdle();
        game.stop();
        const std::vector<uint8_t> written = bytesOf(SaveFile::path());
        ASSERT_NE(written, damagedFile) << "not saved";
        std::optional<Value> save = SaveFile::decode(written.data(), written.size());
        ASSERT_TRUE(save);
        EXPECT_EQ((*save)["VillageName"].asString(), "Mossbury");
        EXPECT_EQ((*save)["GoldCount"].asInt(), 4321);
        EXPECT_EQ((*save)["PlayerLevel"].asInt(), 3);
        for (int32_t building : kVillageBuildings)
            EXPECT_EQ((*save)["UpgradesCountArray"][size_t(building)].asInt(), 1) << building;
        for (const char* key : {"NotificationsQue", "AchievementsState", "AchievementsHelpers", "MapObjects"})
            EXPECT_TRUE(savedTable(*save, key)) << key << " does not decode";
        const auto states = savedTable(*save, "AchievementsState");
        const ArchiveItem* moo = entryOf(states, Value(std::string(kMoo)));
        EXPECT_EQ(moo && moo->value().asBool(), !damaged("AchievementsState"));
        const auto counters = savedTable(*save, "AchievementsHelpers");
        const ArchiveItem* hoarder = entryOf(counters, Value(std::string(kHoarder)));
        EXPECT_EQ(hoarder ? hoarder->value().asInt() : 0, damaged("AchievementsHelpers") ? 0 : 12);
        EXPECT_EQ(entryOf(savedTable(*save, "NotificationsQue"), Value(kTaxes)) != nullptr,
                  !damaged("NotificationsQue"));
        EXPECT_EQ(builtSlotsSaved(), damaged("MapObjects") ? mapFileSlots : built);
    }

    std::string table = "AchievementsState";
    GameRun game{"phone", kLaunchWall, kSeed};
    std::map<int32_t, int32_t> built;        // slot key to building, as saved
    std::map<int32_t, int32_t> mapFileSlots; // the same as the map file has them
    size_t wholeSize = 0;                    // of the save before the damage
    std::vector<uint8_t> damagedFile;
    std::string copy;
};

// Whether the game is relaunched after a save that writes the damaged table
// anew, or before any save (as after a kill on the menu).
enum class Relaunch { AfterAQuitInTheVillage, BeforeAnySave };

class DamagedTableTest : public DamagedTableRun,
                         public ::testing::WithParamInterface<std::tuple<const char*, Relaunch>> {
protected:
    void SetUp() override
    {
        table = std::get<0>(GetParam());
        ASSERT_NO_FATAL_FAILURE(saveTheVillageWithItsTableDamaged("\x89 no archive <plist><dict><key>"));
    }
};

// The village loads whatever became of a table beside it; the file is kept
// aside as it was before any save writes the table anew, and the player is
// told once. A relaunch, after the next save or before any, finds the
// village again, makes no second copy and tells nothing more.
TEST_P(DamagedTableTest, TheVillageLoadsTheFileIsKeptAsItWasAndTheNextSaveHoldsTheRest)
{
    const Relaunch relaunch = std::get<1>(GetParam());
    {
        ScopedLogCapture log;
        ASSERT_NO_FATAL_FAILURE(launchToTheMenu());
        expectTheVillage();
        ASSERT_NO_FATAL_FAILURE(expectOneCopy());
        EXPECT_EQ(bytesOf(SaveFile::path()), damagedFile) << "nothing saved yet";
        bool logged = false;
        for (const std::string& line : log.lines())
            logged = logged || (line.find("\"" + table + "\"") != std::string::npos &&
                                line.find("kept as " + copy) != std::string::npos);
        EXPECT_TRUE(logged) << "the log names the table and the copy: "
                            << ::testing::PrintToString(log.lines());
    }
    ASSERT_NO_FATAL_FAILURE(expectToldOnce());

    if (relaunch == Relaunch::AfterAQuitInTheVillage) {
        ASSERT_NO_FATAL_FAILURE(continueIntoTheVillage());
        ASSERT_NO_FATAL_FAILURE(quitAndLookAtTheSave());
    } else {
        game.stop();
        EXPECT_EQ(bytesOf(SaveFile::path()), damagedFile);
    }

    ASSERT_NO_FATAL_FAILURE(launchToTheMenu());
    expectTheVillage();
    EXPECT_EQ(AlertViewPresenter::sharedPresenter().frontAlert(), nullptr) << "told again";
    ASSERT_NO_FATAL_FAILURE(expectOneCopy());
    if (relaunch == Relaunch::BeforeAnySave) {
        ASSERT_NO_FATAL_FAILURE(continueIntoTheVillage());
        ASSERT_NO_FATAL_FAILURE(quitAndLookAtTheSave());
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedTableTest,
                         ::testing::Combine(::testing::Values("AchievementsState", "AchievementsHelpers",
                                                              "NotificationsQue", "MapObjects"),
                                            ::testing::Values(Relaunch::AfterAQuitInTheVillage,
                                                              Relaunch::BeforeAnySave)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, Relaunch>>& info) {
                             const bool beforeAnySave = std::get<1>(info.param) == Relaunch::BeforeAnySave;
                             return std::string(std::get<0>(info.param)) +
                                    (beforeAnySave ? "BeforeAnySave" : "AfterAQuit");
                         });

// A copy that cannot be made (here no room for it on the disk, though the
// new save, without the damaged table's bulk, would fit) keeps every save
// from writing over the file, and the player reads that no copy is kept;
// once there is room, the next save keeps the copy first.
TEST_F(DamagedTableRun, NoRoomForTheCopyKeepsTheFileUntilACopyIsKept)
{
    ASSERT_NO_FATAL_FAILURE(saveTheVillageWithItsTableDamaged(std::string(1 << 20, 'x')));
    ASSERT_GT(damagedFile.size(), 2 * wholeSize) << "the copy would fit";
    {
        test::FileSizeLimit noRoomForTheCopy(2 * wholeSize);
        ASSERT_NO_FATAL_FAILURE(launchToTheMenu());
        expectTheVillage();
        ASSERT_NO_FATAL_FAILURE(expectToldOnce(false));
        EXPECT_TRUE(documentsNamed("supersave.plist.").empty());
        ASSERT_NO_FATAL_FAILURE(continueIntoTheVillage());
        EXPECT_FALSE(game.profile().SaveData());
        EXPECT_EQ(bytesOf(SaveFile::path()), damagedFile) << "written over with no copy kept";
        EXPECT_TRUE(documentsNamed("supersave.plist.").empty());
    }
    ASSERT_NO_FATAL_FAILURE(quitAndLookAtTheSave());
    ASSERT_NO_FATAL_FAILURE(expectOneCopy());
}

// ---------------------------------------------------------------- unreadable

// A save the launch could not read: damaged (cut short), or unreadable (a
// folder in its place, for root too).
struct NotRead {
    const char* language; // the picture's name
    int64_t languageKey;  // the user default "lang_key"
    bool damaged;
    const char* device = "phone";
};

// A village saved in the row's language by an earlier run, and the game
// launched again onto its menu; the alert the player then sees.
class SaveAlertTest : public ::testing::TestWithParam<NotRead> {
protected:
    // The save's bytes.
    std::vector<uint8_t> saveVillageInTheRowsLanguage()
    {
        test::resetSharedInstances();
        newVillage("Mossbury");
        EXPECT_TRUE(Profile::sharedInstance()->SaveData());
        UserDefaults::standardUserDefaults().setInteger("lang_key", GetParam().languageKey);
        EXPECT_TRUE(UserDefaults::standardUserDefaults().synchronize());
        return bytesOf(SaveFile::path());
    }
    // Launches and waits on the menu until its alerts are up.
    bool launchToTheMenu()
    {
        test::resetSharedInstances();
        if (!game.launch()) return false;
        if (!game.runUntil([&] { return game.sceneAs<MainMenuScene>() != nullptr; }, 15)) return false;
        game.run(1.5);
        return true;
    }
    // A save point just failed: the player is told once, under "Village not
    // saved", with `text` (pictured as `picture`); the save on disk stays
    // `good`, and the next save point writes.
    void expectNotSavedToldOnce(const char* text, const std::string& picture,
                                const std::vector<uint8_t>& good)
    {
        game.run(0.5);
        expectAlert(AlertViewPresenter::sharedPresenter().frontAlert(), "SAVE_FAILED_HEAD", text);
        EXPECT_EQ(AlertViewPresenter::sharedPresenter().visibleAlerts().size(), 1u) << "told once";
        game.picture(picture + "-" + GetParam().language);
        EXPECT_EQ(bytesOf(SaveFile::path()), good);
        ASSERT_TRUE(game.driver().pressAlertButton(0));
        EXPECT_TRUE(game.profile().SaveData()) << "the next save point writes";
    }
    static void expectAlert(AlertView* alert, const char* head, const char* text)
    {
        ASSERT_NE(alert, nullptr) << "the player is not told";
        EXPECT_EQ(alert->title, GameRun::text(head));
        EXPECT_EQ(alert->message, GameRun::text(text));
        EXPECT_NE(alert->title, "NO STRING");
    }

    GameRun game{GetParam().device, kLaunchWall, kSeed};
};

class SaveNotReadTest : public SaveAlertTest {};

// The player is told on the menu, in the game's language, that the saved
// village could not be read and was moved aside or stays where it is, before
// a new game starts; the new game then saves beside the kept file, never over
// it.
TEST_P(SaveNotReadTest, ThePlayerIsToldOnTheMenuAndANewGameKeepsTheOldFile)
{
    const NotRead& row = GetParam();
    const std::vector<uint8_t> good = saveVillageInTheRowsLanguage();
    const std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    if (row.damaged) {
        ASSERT_TRUE(AtomicFile::write(SaveFile::path(), cut.data(), cut.size()));
    } else {
        std::filesystem::remove(SaveFile::path());
        std::filesystem::create_directories(SaveFile::path() + "/inside");
    }

    ASSERT_TRUE(launchToTheMenu()) << "no headless GL context, or no menu";
    EXPECT_FALSE(game.profile().Loaded);
    AlertView* alert = AlertViewPresenter::sharedPresenter().frontAlert();
    // Moved aside, or (a folder) left where it is: the text says which.
    expectAlert(alert, "SAVE_UNREADABLE_HEAD",
                row.damaged ? "SAVE_UNREADABLE_TEXT" : "SAVE_UNREADABLE_LEFT_TEXT");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{GameRun::text("BUTTON_OK")});
    game.picture(std::string("save-unreadable-") + row.language);
    ASSERT_TRUE(game.driver().pressAlertButton(0));

    // A new game from the menu: the old file stays, under a name that says why.
    MainMenuScene* menu = game.sceneAs<MainMenuScene>();
    ASSERT_NE(menu->menu2m, nullptr);
    game.tap(static_cast<CCNode*>(menu->menu2m->children()->objectAtIndex(0)));
    ASSERT_NE(AlertViewPresenter::sharedPresenter().frontAlert(), nullptr) << "the name alert";
    ASSERT_TRUE(game.driver().typeText("Neuhof"));
    ASSERT_TRUE(game.driver().pressAlertButton(1));
    ASSERT_TRUE(game.runUntil([&] { return savedVillage() == "Neuhof"; }, 5)) << "the new game's save";
    if (row.damaged) {
        const std::vector<std::string> kept = documentsNamed("supersave.plist.corrupt-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(bytesOf(Paths::documentsPath(kept[0])), cut);
    } else {
        const std::vector<std::string> kept = documentsNamed("supersave.plist.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_directory(Paths::documentsPath(kept[0]) + "/inside"));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveNotReadTest,
                         ::testing::Values(NotRead{"en", 2, true}, NotRead{"de", 3, false},
                                           NotRead{"pl", 4, true}),
                         [](const ::testing::TestParamInfo<NotRead>& info) {
                             return std::string(info.param.language);
                         });

// ---------------------------------------------------------------- not saved

class SaveFailedTest : public SaveAlertTest {};

// A save that cannot be written (here a full disk) is told once, in the
// game's language; the save on disk stays the last good one.
TEST_P(SaveFailedTest, ThePlayerIsToldOnceInTheirLanguage)
{
    const std::vector<uint8_t> good = saveVillageInTheRowsLanguage();

    ASSERT_TRUE(launchToTheMenu()) << "no headless GL context, or no menu";
    ASSERT_TRUE(game.profile().Loaded);
    {
        test::FileSizeLimit full(4096);
        game.profile().GoldCount += 10;
        game.profile().Save();
        game.profile().Save();
    }
    expectNotSavedToldOnce("SAVE_FAILED_TEXT", "save-failed", good);
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveFailedTest,
                         ::testing::Values(NotRead{"en", 2, false}, NotRead{"de", 3, false},
                                           NotRead{"pl", 4, false}),
                         [](const ::testing::TestParamInfo<NotRead>& info) {
                             return std::string(info.param.language);
                         });

class SaveFolderHeldTest : public SaveAlertTest {};

// A save while another program (or a second copy of the game) holds the
// save's folder is told once, in the game's language, with that reason; the
// save on disk stays the last good one, and the next save point, with the
// folder free, writes.
TEST_P(SaveFolderHeldTest, ThePlayerIsToldAnotherProgramUsesTheFolder)
{
    const std::vector<uint8_t> good = saveVillageInTheRowsLanguage();

    ASSERT_TRUE(launchToTheMenu()) << "no headless GL context, or no menu";
    ASSERT_TRUE(game.profile().Loaded);
    {
        const int holder = ::open(Paths::documentsDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        game.profile().GoldCount += 10;
        game.profile().Save();
        ::close(holder);
    }
    expectNotSavedToldOnce("SAVE_FOLDER_HELD_TEXT", "save-folder-held", good);
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveFolderHeldTest,
                         ::testing::Values(NotRead{"en", 2, false, "phone"}, NotRead{"de", 3, false, "tablet"},
                                           NotRead{"pl", 4, false, "phone"}),
                         [](const ::testing::TestParamInfo<NotRead>& info) {
                             return std::string(info.param.language) + "_" + info.param.device;
                         });

class NewestSaveKeptTest : public SaveAlertTest {};

// A game killed after it traded another program's file back leaves its
// newest save taken out. On the next launch the player is told, in the
// game's language, that the saved village in place (a backup put back)
// loaded and that the latest progress is kept beside it, by name.
TEST_P(NewestSaveKeptTest, ThePlayerIsToldWhereTheLatestProgressIsKept)
{
    const NotRead& row = GetParam();
    const std::vector<uint8_t> backup = saveVillageInTheRowsLanguage();
    Profile::sharedInstance()->GoldCount += 500;
    ASSERT_TRUE(Profile::sharedInstance()->SaveData());
    const std::vector<uint8_t> newest = bytesOf(SaveFile::path());
    // What the killed save left: the backup back in place, its newest save
    // under the hidden name its check line's letters make.
    const std::optional<Value> decoded = SaveFile::decode(newest.data(), newest.size());
    ASSERT_TRUE(decoded.has_value());
    std::string trade;
    const std::string left
        = SaveFile::encodeForTrade(*decoded, SaveFile::digestOf(newest.data(), newest.size()), trade);
    ASSERT_TRUE(AtomicFile::write(SaveFile::path(), backup.data(), backup.size()));
    test::TempDir::writeText(Paths::documentsPath(".supersave.plist.out-" + trade), left);

    ASSERT_TRUE(launchToTheMenu()) << "no headless GL context, or no menu";
    ASSERT_TRUE(game.profile().Loaded);
    AlertView* alert = AlertViewPresenter::sharedPresenter().frontAlert();
    ASSERT_NE(alert, nullptr) << "the player is not told";
    EXPECT_EQ(alert->title, GameRun::text("SAVE_OTHER_KEPT_HEAD"));
    const std::vector<std::string> kept = documentsNamed("supersave.plist.unread-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(alert->message, GameRun::text("SAVE_NEWEST_KEPT_TEXT") + "\n" + kept[0]);
    EXPECT_EQ(bytesOf(Paths::documentsPath(kept[0])), std::vector<uint8_t>(left.begin(), left.end()));
    game.picture(std::string("save-newest-kept-") + row.language);
    ASSERT_TRUE(game.driver().pressAlertButton(0));
}

INSTANTIATE_TEST_SUITE_P(Languages, NewestSaveKeptTest,
                         ::testing::Values(NotRead{"en", 2, false, "tablet"}, NotRead{"de", 3, false, "phone"},
                                           NotRead{"pl", 4, false, "tablet"}),
                         [](const ::testing::TestParamInfo<NotRead>& info) {
                             return std::string(info.param.language) + "_" + info.param.device;
                         });

// ---------------------------------------------------------------- kills

// Kills children at random points of a save. The save's write of the file
// (and what follows it: the settings' note of a first save) is short beside
// the encoding before it, so most kills fall there: the profile's saver
// tells through a pipe when a child starts writing, and three kills in four
// wait for that, then come within the rest of the save (a little more, so
// that some children end first); the others come at any point before it.
class KillRounds {
public:
    explicit KillRounds(uint32_t seed) : random_(seed)
    {
        EXPECT_EQ(::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK), 0);
        const int writeEnd = pipe_[1];
        Profile::sharedInstance()->saveFile().setWriteHookForTesting([writeEnd] {
            if (::write(writeEnd, "w", 1) != 1) _exit(3);
        });
    }
    ~KillRounds()
    {
        Profile::sharedInstance()->saveFile().setWriteHookForTesting(nullptr);
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

    // Runs `work` once to its end in a child, to learn how long the parts
    // before and after the write take in a child (slower than this process
    // while it copies the pages it writes).
    void measure(const std::function<void()>& work)
    {
        const auto forked = std::chrono::steady_clock::now();
        const pid_t child = start(work);
        ASSERT_TRUE(waitForWrite(10));
        const auto writing = std::chrono::steady_clock::now();
        waitpid(child, nullptr, 0);
        head_ = std::chrono::duration<double>(writing - forked).count();
        tail_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - writing).count();
    }

    // At most `rounds` rounds and about `budget` seconds (but at least a
    // few rounds); `prepare` sets the scene before each round and `check`
    // looks at what the kill left.
    void run(int rounds, double budget, const std::function<void()>& prepare,
             const std::function<void()>& work, const std::function<void(int round)>& check)
    {
        const auto begun = std::chrono::steady_clock::now();
        auto spent = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        };
        for (ran = 0; ran < rounds && (ran < kFewest || spent() < budget); ++ran) {
            if (::testing::Test::HasFatalFailure()) return;
            prepare();
            const pid_t child = start(work);
            if (random_() % 4 == 0) {
                sleepFor(head_);
            } else if (waitForWrite(10)) {
                sleepFor(tail_ * 1.3);
            }
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            if (WIFEXITED(status)) ++finished;
            check(ran);
        }
    }

    double head() const { return head_; }
    double tail() const { return tail_; }

    static constexpr int kFewest = 8;
    int ran = 0;
    int finished = 0; // rounds whose child ended before the kill

private:
    pid_t start(const std::function<void()>& work)
    {
        char stale[64];
        while (::read(pipe_[0], stale, sizeof stale) > 0) {
        }
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            work();
            _exit(0);
        }
        return child;
    }
    bool waitForWrite(double seconds)
    {
        pollfd ready{pipe_[0], POLLIN, 0};
        char byte;
        return ::poll(&ready, 1, int(seconds * 1000)) == 1 && ::read(pipe_[0], &byte, 1) == 1;
    }
    void sleepFor(double most)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(random_() % (1 + uint32_t(most * 1e6))));
    }

    std::mt19937 random_;
    int pipe_[2] = {-1, -1};
    double head_ = 0;
    double tail_ = 0;
};

class SaveKillTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSharedInstances(); }
    void TearDown() override { test::resetSharedInstances(); }

    // The next launch, beside the profile the children save from (kept for
    // the next round): fresh settings and profile, then the loading scene's
    // load. Answers whether it loaded, and the village it loaded.
    static bool relaunchLoads(std::string& village)
    {
        Ref<Profile> prepared = Shared<Profile>::replace(nullptr);
        UserDefaults::resetStandardUserDefaults();
        const bool loaded = LoadingScene::loadSavedGame();
        village = Profile::sharedInstance()->VillageName;
        (void)Shared<Profile>::replace(prepared);
        UserDefaults::resetStandardUserDefaults();
        return loaded;
    }
    static void emptyDocuments()
    {
        for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory()))
            std::filesystem::remove_all(entry.path());
        UserDefaults::resetStandardUserDefaults();
    }

    test::TempDir home;
    test::ScopedEnv homeEnv{"MOSSWICK_HOME", home.path()};
};

// A launch with no save in its place and no note of one in the settings (a
// reset, then a game killed before the new village's first save left its
// temporary name) still reads: that whole save goes back in place and
// loads, and a file an earlier run kept, whose alert went unseen, is told.
TEST_F(SaveKillTest, ALaunchWithNoSaveInPlaceStillSettlesWhatACrashLeftAndTellsWhatWasKept)
{
    newVillage("First");
    Paths::createDirectories(Paths::documentsDirectory());
    std::string trade;
    const Value saved = Profile::sharedInstance()->TakeSnapshot().toDictionary();
    const std::string first = SaveFile::encodeForTrade(saved, std::nullopt, trade);
    test::TempDir::writeText(Paths::documentsPath(".supersave.plist.tmp-Ab12Cd"), first);
    const std::string earlier = Paths::documentsPath("supersave.plist.unread-20261212T000000Z");
    test::TempDir::writeText(earlier, "kept by the reset");
    ASSERT_TRUE(KeptFileLedger::owe({earlier, AtomicFile::KeptFile::Why::NotLoaded}));
    UserDefaults::resetStandardUserDefaults();
    ASSERT_FALSE(UserDefaults::standardUserDefaults().boolForKey("Loaded"));

    std::string village;
    EXPECT_TRUE(relaunchLoads(village));
    EXPECT_EQ(village, "First");
    EXPECT_EQ(savedVillage(), "First");
    const AlertView* told = SaveNotices::sharedInstance()->othersFileKeptAlert();
    ASSERT_NE(told, nullptr);
    EXPECT_NE(told->message.find("supersave.plist.unread-20261212T000000Z"), std::string::npos)
        << told->message;
}

// The first save of a new player writes the save, then notes it in the
// settings: killed anywhere, the next launch has no village or this one,
// which it loads whenever the save was written whole (in place, or still
// under its temporary name).
TEST_F(SaveKillTest, TheFirstSaveOfANewPlayerKilledAnywhereLeavesNoSaveOrOneThatLoads)
{
    newVillage("First");
    Paths::createDirectories(Paths::documentsDirectory());
    auto firstSave = [] { (void)Profile::sharedInstance()->SaveData(); };
    KillRounds kills(51);
    kills.measure(firstSave);
    int loaded = 0;
    kills.run(
        40, 20,
        [&] {
            emptyDocuments();
            Profile::sharedInstance()->Loaded = false;
        },
        firstSave,
        [&](int round) {
            SCOPED_TRACE("round " + std::to_string(round));
            bool wholeSave = std::filesystem::exists(SaveFile::path());
            for (const std::string& hidden : documentsNamed(".supersave.plist.tmp-")) {
                const std::vector<uint8_t> bytes = bytesOf(Paths::documentsPath(hidden));
                wholeSave = wholeSave || SaveFile::decode(bytes.data(), bytes.size()).has_value();
            }
            std::string village;
            const bool loads = relaunchLoads(village);
            EXPECT_EQ(loads, wholeSave) << "a save on disk that the next launch does not take up";
            if (loads) {
                EXPECT_EQ(village, "First");
            }
            EXPECT_TRUE(documentsNamed("supersave.plist.").empty());
            loaded += loads;
        });
    std::printf("[ NOTE     ] first save (%.0f ms, then %.0f ms of writing) killed %d times: %d left a save "
                "that loads, %d ended first\n",
                kills.head() * 1000, kills.tail() * 1000, kills.ran, loaded, kills.finished);
}

// A new game beside a save that was not loaded keeps that save, then writes
// its own: killed anywhere, the old village is still there (in place or kept
// aside) and the save in place is the old or the new one, whole.
TEST_F(SaveKillTest, ANewGameBesideAnUnreadSaveKilledAnywhereKeepsTheOldAndLoadsOldOrNew)
{
    newVillage("Old");
    Paths::createDirectories(Paths::documentsDirectory());
    ASSERT_TRUE(Profile::sharedInstance()->SaveData());
    const std::vector<uint8_t> old = bytesOf(SaveFile::path());
    // The children's profile never read the file.
    Profile::purgeSharedInstance();
    newVillage("New");
    auto prepare = [&] {
        emptyDocuments();
        ASSERT_TRUE(AtomicFile::write(SaveFile::path(), old.data(), old.size()));
    };
    auto newGame = [] {
        if (Profile::sharedInstance()->KeepUnloadedSaveAside()) (void)Profile::sharedInstance()->SaveData();
    };
    prepare();
    KillRounds kills(5151);
    kills.measure(newGame);
    int newOnes = 0;
    kills.run(40, 20, prepare, newGame, [&](int round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool oldKept = bytesOf(SaveFile::path()) == old;
        for (const std::string& name : documentsNamed("supersave.plist.unread-"))
            oldKept = oldKept || bytesOf(Paths::documentsPath(name)) == old;
        EXPECT_TRUE(oldKept) << "the old village is gone";
        const std::string inPlace = savedVillage();
        EXPECT_TRUE(inPlace == "Old" || inPlace == "New") << "in place: '" << inPlace << "'";
        std::string village;
        EXPECT_TRUE(relaunchLoads(village));
        EXPECT_EQ(village, inPlace);
        EXPECT_TRUE(documentsNamed("supersave.plist.corrupt-").empty());
        newOnes += inPlace == "New";
    });
    std::printf("[ NOTE     ] new game beside an unread save (%.0f ms, then %.0f ms of writing) killed %d "
                "times: %d left the new one, %d ended first\n",
                kills.head() * 1000, kills.tail() * 1000, kills.ran, newOnes, kills.finished);
}

} // namespace
} // namespace mw
