// The level map on the kit's scene file and on small hand-built maps: the buttons from the player's
// progress, turning and centring the circle (zero distance, zero radius and a stored rotation that
// is not a number included), the developer unlock key at the last level, keys, presses, the hint,
// the arrow keys over the shown levels and the pause request.
#include "tests/game/support/SceneTestSupport.h"

#include "engine/content/Profile.h"
#include "engine/content/ProfileStore.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/VideoDriver.h"
#include "game/nodes/CircleScrollNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameSettings.h"
#include "game/shell/MapLocationButton.h"
#include "game/shell/MapScene.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/SelectModeScene.h"
#include "tests/engine/scene/FocusWalk.h"

#include <cmath>
#include <limits>

namespace
{
struct MapStage
{
    // The game screen fills a desktop of the map's own size, so that screen and map coordinates agree.
    // levelsInContent: the levels (from level 1) whose scene file the content holds.
    explicit MapStage(s32 levelsInContent = 45)
    {
        for (s32 n = 1; n <= levelsInContent; ++n)
            stage.folder.write("assets/levels/level" + std::to_string(n) + "/Level.qscn", sceneFile("SceneNode", "Level"));
        stage.application->setDesktop(1024, 768);
        registerClass<GMapScene>(u"GMapScene");
        registerClass<GMapLocationButton>(u"GMapLocationButton");
        registerClass<GCircleScrollNode>(u"GCircleScrollNode");
        registerClass<GSelectModeScene>(u"GSelectModeScene");
        registerClass<KindOfScene<GAME_TYPE_INTRO_SCENE>>(u"TestIntroScene");
        copyKitFiles(stage, {"scenes/MapNewScene.qscn", "scenes/TemplateCollection_map.qscn", "scenes/MapMenu/MapPage.png",
                             "scenes/SelectModeScene.qscn", "strings/Dictionary.xml"});
        stage.folder.write("assets/scenes/IntroScene.qscn", sceneFile("TestIntroScene", "Loading"));
        started = stage.start();
        setupTitleAndDictionary();
        CProfileStore* store = stage.application->getProfileStore();
        store->addProfile(StringW(u"Ann"));
        store->selectProfile(0);
        player = getSelectedPlayer();
        RefPtr<BaseNode> templates(loadSceneNode(stage.game->getContentManager(),
                                                 StringW(u"scenes/TemplateCollection_map.qscn"), true));
        if (auto* collection = nodeCast<TemplateCollectionNode>(templates.get()))
            stage.game->getSceneManager()->setTemplateCollection(collection);
    }

    GMapScene* show()
    {
        RefPtr<BaseNode> root(loadSceneNode(stage.game->getContentManager(), StringW(u"scenes/MapNewScene.qscn"),
                                            false));
        map = RefPtr<GMapScene>::shared(nodeCast<GMapScene>(root.get()));
        if (!map)
            return nullptr;
        stage.game->getSceneManager()->replaceScenes(map.get());
        runGameFor(stage, 600);
        return map.get();
    }
    s32 width() { return stage.application->getVideoDriver()->getScreenSize().width; }
    f32 buttonX(s32 index)
    {
        map->updateAbsoluteTransform();
        return map->getLocationButtons()[u32(index)]->getAbsoluteTransform()[12];
    }

    GameStage stage;
    bool started = false;
    CProfile* player = nullptr;
    RefPtr<GMapScene> map;
};

// A map of three pages of two buttons whose pages have no pivot point: the circle's radius is 0.
RefPtr<GMapScene> flatMap()
{
    RefPtr<GMapScene> map(new GMapScene(ContentRef(), nullptr, nullptr));
    auto* stage = new SceneNode(ContentRef(), map.get(), nullptr);
    stage->setName(NameId("Scene"));
    stage->drop();
    auto* scroller = new GCircleScrollNode(ContentRef(), stage, nullptr);
    scroller->setName(NameId("SettingsScroller"));
    scroller->drop();
    for (int page = 0; page < 3; ++page)
    {
        auto* p = new BaseNode(ContentRef(), scroller, nullptr);
        p->drop();
        auto* buttons = new BaseNode(ContentRef(), p, nullptr);
        buttons->setName(NameId("LocationButtons"));
        buttons->drop();
        for (int i = 0; i < 2; ++i)
        {
            auto* button = new GMapLocationButton(ContentRef(), buttons, nullptr);
            button->setPosition(Vector3(f32(100 * i), 0.0f, 0.0f));
            button->drop();
        }
    }
    scroller->postLoad();
    map->postLoad();
    return map;
}
} // namespace

// A point of the screen in the coordinates of a picture, and whether the picture's box holds it.
Vector3 inPicture(const BaseNode* picture, f32 x, f32 y)
{
    Matrix4 inverse;
    picture->getAbsoluteTransform().getInverse(inverse);
    Vector3 local(x, y, 0.0f);
    inverse.transformVector(local);
    return local;
}

bool holds(const BaseNode* picture, const Vector3& local)
{
    const Vector3 size = picture->getBounds();
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= size.x && local.y <= size.y;
}

// The map picture a marker stands on: its page's piece ("Picture"), or the map's fixed background
// when its page carries none.
const BaseNode* pictureUnder(GMapScene* map, const BaseNode* button)
{
    const BaseNode* page = button->getParent() ? button->getParent()->getParent() : nullptr;
    if (const BaseNode* picture = page ? page->findChild(NameId("Picture"), 1) : nullptr)
        return picture;
    return map->findChild(NameId("Background"));
}

TEST(MapSceneTest, StoredRotationAndCentringTurnStayFinite)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Stored
    {
        f32 stored, read;
    } stored[] = {{nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}, {1.0e7f, 0.0f}, {90.0f, 90.0f}, {-30.5f, -30.5f}};
    for (const Stored& s : stored)
        EXPECT_EQ(GMapScene::readStoredRotation(s.stored), s.read) << s.stored;

    struct Turn
    {
        f32 radius, dx, dy, turn;
    } turns[] = {
        {1000.0f, 0.0f, 0.0f, 0.0f},       // the button at the top point: zero distance
        {0.0f, 120.0f, -40.0f, 0.0f},      // a page without a pivot point: zero radius
        {1000.0f, 0.0f, -600.0f, 0.0f},    // straight above the centre already
        {1000.0f, 100.0f, -100.0f, -45.0f}, // right of the top: turn back
        {1000.0f, -100.0f, -100.0f, 45.0f},
        {1000.0f, 1.0e-30f, -3.0f, 0.0f},  // rounding to the edge of acos's range
        {1000.0f, 100.0f, 100.0f, -135.0f},
    };
    for (const Turn& t : turns)
    {
        const f32 turn = GMapScene::centringTurn(t.radius, t.dx, t.dy);
        EXPECT_TRUE(std::isfinite(turn));
        EXPECT_NEAR(turn, t.turn, 1e-3f) << t.radius << " " << t.dx << " " << t.dy;
    }
}

TEST(MapSceneTest, NewPlayerSeesTheFirstLevelOnly)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    const auto& buttons = map->getLocationButtons();
    ASSERT_EQ(buttons.getSize(), 45u);
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_TRUE(buttons[0]->isAvailable());
    EXPECT_TRUE(buttons[0]->isSelected());
    for (u32 i = 1; i < buttons.getSize(); ++i)
        EXPECT_FALSE(buttons[i]->isVisible()) << i;
    // The number of each level, also on its marker.
    EXPECT_EQ(buttons[4]->getText(), StringW(u"5"));
    ASSERT_NE(buttons[0]->getMarkerText(), nullptr);
    EXPECT_EQ(buttons[0]->getMarkerText()->getText(), StringW(u"1"));
    ASSERT_NE(buttons[0]->getHintTarget(), nullptr);
    // The first pass has been shown: the mark that nothing waits.
    EXPECT_EQ(m.player->getInt(SettingKey::FirstPassedLevelNum), GMapScene::NoFirstPass);
    EXPECT_FALSE(m.player->getBool(SettingKey::PlayFirstLevel));
    EXPECT_TRUE(map->isButtonOnScreen(0));
}

TEST(MapSceneTest, ScrollingBringsEachLevelOntoTheScreen)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    m.player->setInt(SettingKey::MaxUnlockedLevelIndex, 44);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    const f32 width = f32(m.width());
    for (s32 index : {0, 7, 22, 44, 3})
    {
        SCOPED_TRACE(index);
        map->scrollToButton(index);
        const f32 x = m.buttonX(index);
        EXPECT_GT(x, 0.0f);
        EXPECT_LT(x, width);
        EXPECT_NEAR(x, width * 0.5f, 8.0f);
        EXPECT_TRUE(std::isfinite(map->getScroller()->getTotalRotation()));
    }
    // Out-of-range indexes change nothing.
    const f32 before = map->getScroller()->getTotalRotation();
    map->scrollToButton(-1);
    map->scrollToButton(45);
    EXPECT_EQ(map->getScroller()->getTotalRotation(), before);
    EXPECT_FALSE(map->isButtonOnScreen(45));
}

TEST(MapSceneTest, ZeroRadiusAndANonFiniteStoredRotationNeverReachTheProfile)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    m.player->setFloat(SettingKey::CurrentMapRotation, std::numeric_limits<f32>::quiet_NaN());
    RefPtr<GMapScene> map = flatMap();
    ASSERT_EQ(map->getLocationButtons().getSize(), 6u);
    EXPECT_EQ(map->getScroller()->getRadius(), 0.0f);
    EXPECT_TRUE(std::isfinite(map->getScroller()->getTotalRotation()));
    for (s32 i = 0; i < 6; ++i)
        map->scrollToButton(i);
    EXPECT_TRUE(std::isfinite(map->getScroller()->getTotalRotation()));
    auto* menu = new ButtonNode(ContentRef(), map.get(), nullptr);
    menu->setName(NameId("MenuButton"));
    menu->drop();
    EXPECT_TRUE(pressControl(map.get(), menu));
    EXPECT_TRUE(std::isfinite(getFloatSetting(m.player, SettingKey::CurrentMapRotation)));
}

TEST(MapSceneTest, UnlockKeyAtTheLastLevelStaysInsideTheButtons)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    m.player->setInt(SettingKey::MaxUnlockedLevelIndex, 43);
    m.player->setInt(SettingKey::LevelIndex, 44);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    // Outside developer mode the key does nothing.
    EXPECT_FALSE(keyUp(map, 'U'));
    EXPECT_EQ(m.player->getInt(SettingKey::MaxUnlockedLevelIndex), 43);
    setDeveloperMode(true);
    EXPECT_TRUE(keyUp(map, 'U'));
    EXPECT_EQ(m.player->getInt(SettingKey::MaxUnlockedLevelIndex), 44);
    EXPECT_TRUE(keyUp(map, 'U'));
    EXPECT_EQ(m.player->getInt(SettingKey::MaxUnlockedLevelIndex), 44);
    EXPECT_EQ(m.player->getInt(SettingKey::LevelIndex), 44);
    setDeveloperMode(false);
    EXPECT_TRUE(map->getLocationButtons()[44]->isVisible());
}

TEST(MapSceneTest, PressesKeysHintsAndPauses)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    m.player->setInt(SettingKey::MaxUnlockedLevelIndex, 5);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    GMapLocationButton* third = map->getLocationButtons()[2];

    // A level button selects its level.
    EXPECT_TRUE(pressControl(map, third));
    EXPECT_EQ(m.player->getInt(SettingKey::LevelIndex), 2);
    EXPECT_TRUE(third->isSelected());
    EXPECT_FALSE(map->getLocationButtons()[0]->isSelected());

    // The hint shows half a second after the pointer came; leaving before that cancels it.
    RefPtr<CHoveredEvent> hovered(new CHoveredEvent(third, third));
    RefPtr<CUnhoveredEvent> left(new CUnhoveredEvent(third, third));
    ASSERT_NE(map->getHint1(), nullptr);
    EXPECT_TRUE(map->onEvent(hovered.get()));
    map->update(300);
    map->onEvent(left.get());
    map->update(300);
    EXPECT_FALSE(map->getHint1()->isVisible());
    map->onEvent(hovered.get());
    map->update(499);
    EXPECT_FALSE(map->getHint1()->isVisible());
    map->update(1);
    EXPECT_TRUE(map->getHint1()->isVisible());
    auto* text = nodeCast<TextNode>(map->getHint1()->findChild(NameId("LevelText")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), StringW(u"Level 3"));

    // A pause request freezes what lies under "Scene".
    RefPtr<GPauseRequestEvent> pause(new GPauseRequestEvent(true));
    RefPtr<GPauseRequestEvent> resume(new GPauseRequestEvent(false));
    EXPECT_TRUE(map->onEvent(pause.get()));
    EXPECT_FALSE(map->getMapScheduler()->isEnabled());
    EXPECT_TRUE(map->onEvent(resume.get()));
    EXPECT_TRUE(map->getMapScheduler()->isEnabled());

    // The mode selection comes above the map; Esc leaves for the main menu.
    BaseNode* mode = map->findChild(NameId("SelectModeButton"));
    ASSERT_NE(mode, nullptr);
    EXPECT_FALSE(pressControl(map, mode));
    runGameFor(m.stage, 400);
    SceneNode* active = m.stage.game->getSceneManager()->getActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->isKindOf(GAME_TYPE_SELECT_MODE_SCENE));
    EXPECT_EQ(active->getSceneBelow(), map);

    static std::vector<s32> modes;
    GBaseSceneNode::setLoadingSceneSetup([](SceneNode*, s32 navigation, const StringW&, bool) {
        modes.push_back(navigation);
    });
    EXPECT_TRUE(keyUp(map, 27));
    BaseNode* play = map->findChild(NameId("PlayButton"));
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(pressControl(map, play));
    GBaseSceneNode::setLoadingSceneSetup(nullptr);
    EXPECT_EQ(modes, (std::vector<s32>{0, 2}));
    EXPECT_TRUE(std::isfinite(getFloatSetting(m.player, SettingKey::CurrentMapRotation)));
}

TEST(MapSceneTest, TheArrowKeysWalkTheShownLevelsOnly)
{
    // The map starts on Play; Up reaches the first level, Right walks the shown levels (across pages)
    // and then passes the hidden ones and their pages for the scroll button on the right.
    for (const s32 maxUnlocked : {-1, 5})
    {
        SCOPED_TRACE(maxUnlocked);
        MapStage m;
        ASSERT_TRUE(m.started);
        m.player->setInt(SettingKey::MaxUnlockedLevelIndex, maxUnlocked);
        GMapScene* map = m.show();
        ASSERT_NE(map, nullptr);
        const auto key = [&m](u32 virtualKey) {
            RefPtr<CEvent> event(new CKeyDownEvent(0, virtualKey, false, false, 0, false));
            return m.stage.application->postEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
        };
        EXPECT_EQ(focusedControlName(map), "PlayButton");
        EXPECT_TRUE(key(38));
        EXPECT_EQ(focusedControlName(map), "Level1");
        const s32 lastShown = maxUnlocked + 2;
        for (s32 level = 2; level <= lastShown; ++level)
        {
            EXPECT_TRUE(key(39));
            EXPECT_EQ(focusedControlName(map), "Level" + std::to_string(level));
            // Right on the screen too, from one page to the next as well.
            EXPECT_GT(m.buttonX(level - 1), m.buttonX(level - 2));
        }
        EXPECT_TRUE(key(39));
        EXPECT_EQ(focusedControlName(map), "RightScrollButton");
        EXPECT_TRUE(key(37));
        EXPECT_EQ(focusedControlName(map), "Level" + std::to_string(lastShown));
        EXPECT_TRUE(key(40));
        EXPECT_EQ(focusedControlName(map), "PlayButton");
    }
}

TEST(MapSceneTest, PagingBothWaysKeepsEveryMarkerOnItsPlaceOfTheMapPicture)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    m.player->setInt(SettingKey::MaxUnlockedLevelIndex, 44);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    GCircleScrollNode* scroller = map->getScroller();
    const auto& buttons = map->getLocationButtons();
    // The middle of a marker, turned with its page.
    const auto markerAt = [&](u32 i) {
        const Matrix4& at = buttons[i]->getAbsoluteTransform();
        return Vector3(at[12] + 32.0f * at[0] + 36.0f * at[4], at[13] + 32.0f * at[1] + 36.0f * at[5], 0.0f);
    };
    const auto onScreen = [&](const Vector3& at) {
        return at.x > 0.0f && at.x < 1024.0f && at.y > 0.0f && at.y < 660.0f;
    };
    struct Seen
    {
        Vector3 screen;
        Vector3 onPicture;
    };
    std::vector<Seen> before(buttons.getSize());
    map->updateAbsoluteTransform();
    for (u32 i = 0; i < buttons.getSize(); ++i)
        before[i] = {markerAt(i), inPicture(pictureUnder(map, buttons[i]), markerAt(i).x, markerAt(i).y)};

    // The pages' pieces of the picture cover the screen above the buttons at every step, whichever
    // way the map turns.
    const auto uncovered = [&]() -> std::string {
        map->updateAbsoluteTransform();
        for (f32 y = 16.0f; y < 660.0f; y += 64.0f)
            for (f32 x = 16.0f; x < 1010.0f; x += 64.0f)
            {
                bool covered = false;
                for (const BaseNode* page : map->getScroller()->getChildren())
                    if (const BaseNode* picture = page->findChild(NameId("Picture"), 1))
                        covered = covered || holds(picture, inPicture(picture, x, y));
                if (!covered)
                    return std::to_string(int(x)) + ";" + std::to_string(int(y));
            }
        return "";
    };
    for (const bool forward : {true, false, false, true})
    {
        SCOPED_TRACE(forward ? "forward" : "backward");
        if (forward)
            scroller->rotateForward();
        else
            scroller->rotateBackward();
        std::string gap;
        for (int step = 0; step < 140 && gap.empty(); ++step)
        {
            if (step == 100)
                scroller->stopRotation();
            runGameFor(m.stage, 50);
            gap = uncovered();
        }
        ASSERT_EQ(gap, "") << "the map picture leaves this point bare";
        scroller->stopRotation();
        runGameFor(m.stage, 2000);
        map->updateAbsoluteTransform();
        // Every marker stays where it stood on the picture under it.
        for (u32 i = 0; i < buttons.getSize(); ++i)
        {
            if (!onScreen(markerAt(i)))
                continue;
            const Vector3 now = inPicture(pictureUnder(map, buttons[i]), markerAt(i).x, markerAt(i).y);
            EXPECT_NEAR(now.x, before[i].onPicture.x, 0.5f) << i;
            EXPECT_NEAR(now.y, before[i].onPicture.y, 0.5f) << i;
        }
    }
    // Paged back to the start: every marker on the screen stands where it stood.
    for (u32 i = 0; i < buttons.getSize(); ++i)
    {
        if (!onScreen(before[i].screen) && !onScreen(markerAt(i)))
            continue;
        EXPECT_NEAR(markerAt(i).x, before[i].screen.x, 0.5f) << i;
        EXPECT_NEAR(markerAt(i).y, before[i].screen.y, 0.5f) << i;
    }
}

TEST(MapSceneTest, ALevelTheContentLacksIsShownLockedAndNeverChosen)
{
    // Level 1 passed and level 2 opened by it, but only level 1 is in the content.
    MapStage m(1);
    ASSERT_TRUE(m.started);
    m.player->setInt(SettingKey::MaxUnlockedLevelIndex, 0);
    m.player->setInt(SettingKey::LevelIndex, 1);
    m.player->setInt(SettingKey::FirstPassedLevelNum, 0);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    const auto& buttons = map->getLocationButtons();
    EXPECT_TRUE(buttons[0]->isAvailable());
    EXPECT_TRUE(buttons[0]->isSelected());
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_FALSE(buttons[1]->isAvailable());
    EXPECT_FALSE(buttons[1]->isSelected());
    EXPECT_FALSE(buttons[2]->isVisible());
    // Play would replay level 1, the last level there is.
    EXPECT_EQ(m.player->getInt(SettingKey::LevelIndex), 0);
    // Pressing the locked marker chooses nothing.
    EXPECT_TRUE(pressControl(map, buttons[1]));
    EXPECT_EQ(m.player->getInt(SettingKey::LevelIndex), 0);
    EXPECT_TRUE(buttons[0]->isSelected());
    EXPECT_FALSE(buttons[1]->isSelected());
}

TEST(MapSceneTest, AnArrowTurnsTheMapWhileThePointerRestsOnItAndBrakesWhenItLeaves)
{
    MapStage m;
    ASSERT_TRUE(m.started);
    GMapScene* map = m.show();
    ASSERT_NE(map, nullptr);
    GCircleScrollNode* scroller = map->getScroller();
    for (const char* arrow : {"LeftScrollButton", "RightScrollButton"})
    {
        SCOPED_TRACE(arrow);
        BaseNode* button = map->findChild(NameId(arrow));
        ASSERT_NE(button, nullptr);
        // The notices as a control sends them: the hovered one names it as the target, the one of
        // the pointer's leaving as the sender.
        RefPtr<CHoveredEvent> entered(new CHoveredEvent(nullptr, button));
        RefPtr<CUnhoveredEvent> left(new CUnhoveredEvent(button, nullptr));
        map->onEvent(entered.get());
        runGameFor(m.stage, 1000);
        EXPECT_TRUE(scroller->isRotating());
        map->onEvent(left.get());
        runGameFor(m.stage, 2000);
        EXPECT_EQ(scroller->getRotationState(), 0);
        const f32 stopped = scroller->getTotalRotation();
        runGameFor(m.stage, 1000);
        EXPECT_EQ(scroller->getTotalRotation(), stopped);
    }
}

TEST(MapSceneTest, TheArrowsAndDragsTurnTheMapNoFurtherThanKeepsTheShownLevelsInReach)
{
    struct Progress
    {
        const char* name;
        s32 levelsInContent;
        s32 maxUnlocked;
        s32 firstPassed;
    };
    // A new player, the sample after level 1 was won (level 2 shown locked), three pages opened, and
    // every level: a ring of shown levels all round turns freely.
    for (const Progress& p : {Progress{"new player", 45, -1, -1}, Progress{"level 1 won", 1, 0, 0},
                              Progress{"three pages", 45, 12, -10}, Progress{"all levels", 45, 44, -10}})
    {
        SCOPED_TRACE(p.name);
        MapStage m(p.levelsInContent);
        ASSERT_TRUE(m.started);
        m.player->setInt(SettingKey::MaxUnlockedLevelIndex, p.maxUnlocked);
        m.player->setInt(SettingKey::LevelIndex, p.maxUnlocked + 1);
        m.player->setInt(SettingKey::FirstPassedLevelNum, p.firstPassed);
        GMapScene* map = m.show();
        ASSERT_NE(map, nullptr);
        const auto& buttons = map->getLocationButtons();
        const u32 lastShown = u32(std::min(p.maxUnlocked + 1, 44));
        for (u32 i = 0; i < buttons.getSize(); ++i)
            ASSERT_EQ(buttons[i]->isVisible(), i <= lastShown) << i;
        const bool free = p.maxUnlocked == 44;
        EXPECT_EQ(map->getScroller()->hasRotationLimits(), !free);

        // The notices of an arrow as the control sends them: the pointer came, and later left.
        const auto rest = [&](const char* arrowName, u32 ms) {
            BaseNode* arrow = map->findChild(NameId(arrowName));
            ASSERT_NE(arrow, nullptr);
            RefPtr<CEvent> entered(new CHoveredEvent(nullptr, arrow));
            RefPtr<CEvent> left(new CUnhoveredEvent(arrow, nullptr));
            map->onEvent(entered.get());
            runGameFor(m.stage, ms);
            map->onEvent(left.get());
            runGameFor(m.stage, 2000);
        };
        // The pointer on the map as the window posts it: moves, and the left button down and up.
        const auto post = [&m](CEvent* event) {
            RefPtr<CEvent> held(event);
            m.stage.application->onEvent(event) || m.stage.application->postEvent(DELIVER_HANDLE_THEN_DOWN, event);
        };
        const auto drag = [&](s32 from, s32 to) {
            post(new CMouseMoveEvent(from, 200, 0));
            post(new CMouseLeftDownEvent(from, 200, 0));
            for (s32 x = from; x != to;)
            {
                x += to > from ? 20 : -20;
                post(new CMouseMoveEvent(x, 200, 0));
            }
            post(new CMouseLeftUpEvent(to, 200, 0));
            runGameFor(m.stage, 100);
        };
        // The middle of a marker on the screen; the shown marker nearest the middle of the view.
        const auto middleOf = [&](u32 i) {
            map->updateAbsoluteTransform();
            const Matrix4& at = buttons[i]->getAbsoluteTransform();
            return Vector2(at[12] + 32.0f * at[0] + 36.0f * at[4], at[13] + 32.0f * at[1] + 36.0f * at[5]);
        };
        const auto x = [&](u32 i) { return middleOf(i).x; };
        const auto nearestShown = [&] {
            u32 best = 0;
            for (u32 i = 1; i <= lastShown; ++i)
                if (std::fabs(x(i) - 512.0f) < std::fabs(x(best) - 512.0f))
                    best = i;
            return best;
        };
        // Inside the frame and clear of the arrows.
        const auto inView = [&](u32 i) { return x(i) > 44.0f && x(i) < 972.0f; };

        // Half a minute on the left arrow turns the map right until the first level stands at the
        // right side; a minute on the right arrow turns it back until the last stands at the left.
        rest("LeftScrollButton", 30000);
        EXPECT_TRUE(inView(nearestShown())) << x(nearestShown());
        if (!free)
        {
            EXPECT_TRUE(inView(0)) << x(0);
            EXPECT_GT(x(0), 800.0f);
        }
        rest("RightScrollButton", 60000);
        EXPECT_TRUE(inView(nearestShown())) << x(nearestShown());
        if (!free)
        {
            EXPECT_TRUE(inView(lastShown)) << x(lastShown);
            EXPECT_LT(x(lastShown), 224.0f);
        }
        // Dragging the map further left stops there as well; dragging right turns it back by 0.03
        // degrees a pixel: 12 degrees for 400 pixels, some 200 units on a circle this size.
        const u32 watched = nearestShown();
        const f32 before = x(watched);
        drag(900, 100);
        const f32 dragged = x(watched);
        if (!free)
        {
            EXPECT_NEAR(dragged, before, 0.5f);
        }
        drag(100, 500);
        EXPECT_NEAR(x(watched) - dragged, 215.0f, 25.0f);
        EXPECT_TRUE(inView(nearestShown())) << x(nearestShown());
        // The pointer finds a marker where it is drawn.
        const u32 target = nearestShown();
        EXPECT_EQ(map->findHitNode(middleOf(target)), buttons[target]);
    }
}
