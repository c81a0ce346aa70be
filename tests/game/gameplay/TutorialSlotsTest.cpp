// The play screen's three tutorial slots on the fixture level: which script takes the place of
// which, the listeners each controller sits in front of and leaves, the level's resume when a
// script that paused it ends, the group slot's answer to the objectives, the hint holder.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/objectives/HintsNode.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/objectives/TutorialController.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/InGameMenuScene.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/ObjectiveEvents.h"

#include <gtest/gtest.h>

namespace
{
const char* const kScript = "<Tutorial><Hint Dialog=\"TutorialWindow\"><Actions><MouseClick/></Actions></Hint></Tutorial>";

struct SlotStage
{
    explicit SlotStage(bool tutorialOn = true)
    {
        for (const char* file : {"Tutorial.xml", "Group.xml", "Place.xml"})
            play.stage.folder.write(std::string("assets/levels/test/") + file, kScript);
        CProfile* player = play.player();
        player->setBool(SettingKey::ShowTutorialOn, tutorialOn);
        player->setInt(SettingKey::ShowTutorialLevel, 0);
        player->setBool(SettingKey::ShowTipsOn, tutorialOn);
        scene = play.loadKitScene();
        if (scene)
            started = scene->startLevel(StringW(u"levels/test/"), play.level.get());
    }

    // The events the level queued on its manager hold it: delivered, they let go, as the main loop
    // would.
    ~SlotStage()
    {
        scene = nullptr;
        if (SceneManager* overlay = play.stage.game ? play.stage.game->getOverlaySceneManager() : nullptr)
            overlay->flushEvents();
    }

    // How often the slot's controller stands among the node's pre-handlers.
    static u32 countOn(const BaseNode* node, const GTutorialController* controller)
    {
        u32 count = 0;
        for (CEventListener* listener : node->getPreHandlers())
            if (listener == static_cast<const CEventListener*>(controller))
                ++count;
        return count;
    }
    // Every node the scripts may sit in front of, with no controller on any.
    u32 controllersAnywhere() const
    {
        u32 total = 0;
        const auto all = [&](const BaseNode* node) {
            for (GGamePlayScene::TutorialSlot slot :
                 {GGamePlayScene::LevelTutorialSlot, GGamePlayScene::GroupTutorialSlot, GGamePlayScene::HintSlot})
                if (GTutorialController* controller = scene->getTutorialController(slot))
                    total += countOn(node, controller);
        };
        all(scene.get());
        all(play.level.get());
        if (scene->getActionsTabScene())
            all(scene->getActionsTabScene());
        for (GBuildingNode* building : play.level->getAllBuildings())
            all(building);
        return total;
    }
    bool groupActivated(const char16_t* tutorialFile)
    {
        RefPtr<GGroupActivatedEvent> event(new GGroupActivatedEvent());
        event->tutorialFile = StringW(tutorialFile);
        return scene->onGroupActivated(event.get());
    }
    GTutorialController* slot(GGamePlayScene::TutorialSlot which) const { return scene->getTutorialController(which); }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    bool started = false;
};

using Slot = GGamePlayScene::TutorialSlot;
} // namespace

TEST(TutorialSlotsTest, EachScriptTakesThePlaceOfTheOthersAndLeavesEveryListener)
{
    SlotStage s;
    ASSERT_TRUE(s.started);
    GGamePlayScene& scene = *s.scene;

    // The level's own script, in front of the scene, the level, the order panel and the buildings.
    GTutorialController* levelScript = s.slot(Slot::LevelTutorialSlot);
    ASSERT_NE(levelScript, nullptr);
    EXPECT_EQ(SlotStage::countOn(&scene, levelScript), 1u);
    EXPECT_EQ(SlotStage::countOn(s.play.level.get(), levelScript), 1u);
    // ... and the building places, each once.
    for (GOnRoadLocationNode* place : s.play.level->getBuildingPlaces())
        EXPECT_EQ(SlotStage::countOn(place, levelScript), 1u);
    EXPECT_FALSE(scene.hasGroupTutorial());

    // A group without a script ends the group's and the location's, not the level's.
    EXPECT_TRUE(s.groupActivated(u""));
    EXPECT_EQ(s.slot(Slot::LevelTutorialSlot), levelScript);

    // A group's script replaces the level's; the objectives now see a group tutorial.
    EXPECT_FALSE(s.groupActivated(u"Group.xml"));
    EXPECT_EQ(s.slot(Slot::LevelTutorialSlot), nullptr);
    ASSERT_NE(s.slot(Slot::GroupTutorialSlot), nullptr);
    EXPECT_TRUE(scene.hasGroupTutorial());
    EXPECT_TRUE(hasGroupTutorial(&scene));
    EXPECT_EQ(s.controllersAnywhere(), 2u + s.play.level->getAllBuildings().getSize());

    // A file that does not open, an empty name or no entry: nothing changes.
    GTutorialController* groupScript = s.slot(Slot::GroupTutorialSlot);
    scene.startTutorial(StringW(u"Missing.xml"), NameId("Place"));
    scene.startTutorial(StringW(u""), NameId("Place"));
    scene.startTutorial(StringW(u"Place.xml"), NameId());
    EXPECT_EQ(s.slot(Slot::GroupTutorialSlot), groupScript);
    EXPECT_EQ(s.slot(Slot::HintSlot), nullptr);

    // A location's script ends the group's; it also sits in front of the order panel.
    scene.startTutorial(StringW(u"Place.xml"), NameId("Place"));
    GTutorialController* placeScript = s.slot(Slot::HintSlot);
    ASSERT_NE(placeScript, nullptr);
    EXPECT_EQ(s.slot(Slot::GroupTutorialSlot), nullptr);
    EXPECT_EQ(placeScript->questCharacterState, NameId("Place"));
    ASSERT_NE(scene.getActionsTabScene(), nullptr);
    EXPECT_EQ(SlotStage::countOn(scene.getActionsTabScene(), placeScript), 1u);
    EXPECT_FALSE(hasGroupTutorial(&scene));

    // No message while a script runs; after the stop there is one, in the group slot.
    scene.startMessageTutorial(StringW(u"%Hint%"));
    EXPECT_EQ(s.slot(Slot::GroupTutorialSlot), nullptr);
    scene.stopTutorialController(Slot::HintSlot, false);
    EXPECT_EQ(s.controllersAnywhere(), 0u);
    EXPECT_EQ(SlotStage::countOn(scene.getActionsTabScene(), placeScript), 0u);
    scene.startMessageTutorial(StringW(u"%Hint%"));
    ASSERT_NE(s.slot(Slot::GroupTutorialSlot), nullptr);
    EXPECT_EQ(SlotStage::countOn(scene.getActionsTabScene(), s.slot(Slot::GroupTutorialSlot)), 0u);

    // A built location leaves every script it had in front of it.
    GBuildingNode* place = s.play.level->getAllBuildings()[0];
    RefPtr<GOnRoadLocationBuiltEvent> built(new GOnRoadLocationBuiltEvent(place, nullptr, Map<NameId, s32>()));
    EXPECT_FALSE(scene.onOnRoadLocationBuilt(built.get()));
    EXPECT_EQ(SlotStage::countOn(place, s.slot(Slot::GroupTutorialSlot)), 0u);
    scene.stopTutorialController(Slot::GroupTutorialSlot, false);
    EXPECT_EQ(place->getPreHandlers().getSize(), 0u);
}

TEST(TutorialSlotsTest, AStopResumesThePausedLevelUnlessThePauseIsKept)
{
    SlotStage s;
    ASSERT_TRUE(s.started);
    for (bool keepPause : {true, false})
    {
        SCOPED_TRACE(keepPause);
        s.scene->startTutorial(StringW(u"Place.xml"), NameId("Place"));
        ASSERT_NE(s.slot(Slot::HintSlot), nullptr);
        RefPtr<GPauseRequestEvent> pause(new GPauseRequestEvent(true));
        s.play.level->onEvent(pause.get());
        ASSERT_TRUE(s.play.level->isPaused());
        s.scene->stopTutorialController(Slot::HintSlot, keepPause);
        EXPECT_EQ(s.play.level->isPaused(), keepPause);
        EXPECT_EQ(s.slot(Slot::HintSlot), nullptr);
    }
    // An empty slot stops nothing and resumes nothing.
    RefPtr<GPauseRequestEvent> pause(new GPauseRequestEvent(true));
    s.play.level->onEvent(pause.get());
    s.scene->stopTutorialController(Slot::HintSlot, false);
    EXPECT_TRUE(s.play.level->isPaused());
}

TEST(TutorialSlotsTest, TheLevelsEndAndTheGoalsKeyCloseEveryScriptAndResume)
{
    const struct
    {
        const char* name;
        bool locationScript; // else the level's own
        void (*act)(GGamePlayScene&);
    } cases[] = {
        {"level end", false, [](GGamePlayScene& scene) { scene.finishLevel(); }},
        {"level end, a location's script", true, [](GGamePlayScene& scene) { scene.finishLevel(); }},
        {"goals key", false, [](GGamePlayScene& scene) { EXPECT_TRUE(keyUp(&scene, 'O')); }},
        {"goals key, a location's script", true, [](GGamePlayScene& scene) { EXPECT_TRUE(keyUp(&scene, 'O')); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SlotStage s;
        ASSERT_TRUE(s.started);
        if (c.locationScript)
            s.scene->startTutorial(StringW(u"Place.xml"), NameId("Place"));
        ASSERT_NE(s.slot(c.locationScript ? Slot::HintSlot : Slot::LevelTutorialSlot), nullptr);
        const u32 levelListeners = s.play.level->getPreHandlers().getSize();
        // A step of the script paused the level.
        RefPtr<GPauseRequestEvent> pause(new GPauseRequestEvent(true));
        s.play.level->onEvent(pause.get());
        ASSERT_TRUE(s.play.level->isPaused());

        setDeveloperMode(true);
        c.act(*s.scene);
        setDeveloperMode(false);
        for (Slot slot : {Slot::LevelTutorialSlot, Slot::GroupTutorialSlot, Slot::HintSlot})
            EXPECT_EQ(s.slot(slot), nullptr) << slot;
        EXPECT_EQ(s.play.level->getPreHandlers().getSize(), levelListeners - 1);
        EXPECT_FALSE(s.play.level->isPaused());
    }
}

TEST(TutorialSlotsTest, NoScriptWithoutTutorialOrTipsAndTheHintsFollowTheHolder)
{
    SlotStage s(false);
    ASSERT_TRUE(s.started);
    EXPECT_EQ(s.slot(Slot::LevelTutorialSlot), nullptr);

    // The hint row keeps to the holder that "AutoWideMode" picks.
    GHintsNode* hints = s.scene->getHintsNode();
    ASSERT_NE(hints, nullptr);
    ASSERT_NE(hints->getHolder(), nullptr);
    EXPECT_EQ(hints->getLevel(), s.play.level.get());
    BaseNode* menu = s.scene->getGameMenu();
    ASSERT_NE(menu, nullptr);
    BaseNode* narrow = menu->findChild(NameId("HintHolder"), 1);
    BaseNode* wide = menu->findChild(NameId("HintHolderWide"), 1);
    ASSERT_TRUE(narrow && wide);
    for (bool wideMode : {true, false})
    {
        s.play.player()->setBool(SettingKey::AutoWideMode, wideMode);
        s.scene->bindInterfaceNodes();
        EXPECT_EQ(s.scene->getHintHolder(), wideMode ? wide : narrow);
        EXPECT_EQ(hints->getHolder()->getHintFrame(), s.scene->getHintHolder());
    }
    // Without the holder it names, the row has no frame.
    s.play.player()->setBool(SettingKey::AutoWideMode, false);
    menu->removeChild(narrow);
    s.scene->bindInterfaceNodes();
    EXPECT_EQ(s.scene->getHintHolder(), nullptr);
    EXPECT_EQ(hints->getHolder()->getHintFrame(), nullptr);
}

// The skip button asks first; until the answer nothing changes. Its declining button and Esc answer
// no: the script goes on, the player's switch stays on and Esc opens no menu. A second question
// confirmed switches the tutorial off for the player, resumes the level and drops the modifiers.
TEST(TutorialSlotsTest, SkipButtonAsksAndOnlyItsConfirmationSwitchesTheTutorialOff)
{
    SlotStage s;
    ASSERT_TRUE(s.started);
    copyKitFiles(s.play.stage, {"scenes/InGameMenuScene.qscn"});
    ASSERT_TRUE(s.play.stage.game->getSceneManager()->replaceScenes(s.scene.get()));
    GTutorialController* controller = s.slot(Slot::LevelTutorialSlot);
    ASSERT_NE(controller, nullptr);
    RefPtr<GPauseRequestEvent> pause(new GPauseRequestEvent(true));
    s.play.level->onEvent(pause.get());
    RefPtr<GLevelModifierEvent> modifier(new GLevelModifierEvent(0.5f, NameId("WorkerSpeedM")));
    s.play.level->onEvent(modifier.get());
    ASSERT_FALSE(s.play.level->getLevelModifiers().isEmpty());

    const struct
    {
        const char* name;
        bool (*decline)(GGamePlayScene&);
    } declines[] = {
        {"its button", [](GGamePlayScene& scene) {
             RefPtr<ButtonNode> button(new ButtonNode(ContentRef(), nullptr, nullptr));
             button->setName(NameId("ResumeTutorialButton"));
             return !pressControl(&scene, button.get());
         }},
        {"Esc", [](GGamePlayScene& scene) { return keyUp(&scene, 27); }},
    };
    for (const auto& d : declines)
    {
        SCOPED_TRACE(d.name);
        s.scene->pressSkipTutorial();
        EXPECT_TRUE(controller->isSkipMessageShown());
        EXPECT_TRUE(s.play.player()->getBool(SettingKey::ShowTutorialOn));
        EXPECT_TRUE(s.play.level->isPaused());
        EXPECT_FALSE(s.play.level->getLevelModifiers().isEmpty());
        EXPECT_TRUE(d.decline(*s.scene));
        EXPECT_EQ(s.slot(Slot::LevelTutorialSlot), controller);
        EXPECT_FALSE(controller->isSkipMessageShown());
        EXPECT_TRUE(s.play.player()->getBool(SettingKey::ShowTutorialOn));
    }
    const auto menuShown = [&] {
        runGameFor(s.play.stage, 400);
        return nodeCast<GInGameMenuScene>(s.play.stage.game->getSceneManager()->getActiveScene()) != nullptr;
    };
    EXPECT_FALSE(menuShown());

    s.scene->pressSkipTutorial();
    s.scene->pressSkipTutorial();
    EXPECT_FALSE(s.play.player()->getBool(SettingKey::ShowTutorialOn));
    EXPECT_TRUE(s.play.player()->getBool(SettingKey::ShowTipsOn));
    EXPECT_FALSE(s.play.level->isPaused());
    EXPECT_TRUE(s.play.level->getLevelModifiers().isEmpty());
    EXPECT_FALSE(s.scene->declineSkipTutorial());
    EXPECT_TRUE(keyUp(s.scene.get(), 27));
    EXPECT_TRUE(menuShown()) << "without a question Esc opens the menu";

    // Without the level's script only the modifiers go.
    s.scene->stopTutorialController(Slot::LevelTutorialSlot, true);
    s.play.player()->setBool(SettingKey::ShowTutorialOn, true);
    s.scene->pressSkipTutorial();
    EXPECT_TRUE(s.play.player()->getBool(SettingKey::ShowTutorialOn));
}

namespace
{
// A location with both scripts pending, as the on-road locations' scene files give them.
class TutorialPlace : public GOnRoadLocationNode
{
public:
    TutorialPlace() : GOnRoadLocationNode(ContentRef(), nullptr, nullptr)
    {
        setTutorialFileNames(StringW(u"Place.xml"), StringW(u"Group.xml"));
    }
    bool hasTutorial() const override { return true; }
    bool isFirstTutorialShown() const override { return firstShown; }
    bool isTutorialShown() const override { return false; }

    bool firstShown = false;
};
} // namespace

TEST(TutorialSlotsTest, ALocationsScriptStartsForThePlayerCharacterOnly)
{
    SlotStage s(false);
    ASSERT_TRUE(s.started);
    ASSERT_NE(s.play.level->getLevelConfig(), nullptr);
    RefPtr<TutorialPlace> place(new TutorialPlace());
    RefPtr<BuildingDescription> description(new BuildingDescription());
    description->name = NameId("Well1");
    place->setLevelDescription(description.get(), false, false);
    RefPtr<GObjectNode> hero(new GObjectNode(ContentRef(), nullptr, nullptr));
    hero->setTemplateName(s.play.level->getLevelConfig()->playerCharacter);
    RefPtr<GObjectNode> worker(new GObjectNode(ContentRef(), nullptr, nullptr));
    worker->setTemplateName(NameId("Worker1"));

    const auto arrive = [&](GObjectNode* who) {
        RefPtr<GWorkerEnteredEvent> entered(new GWorkerEnteredEvent(place.get(), who));
        EXPECT_TRUE(s.scene->onWorkerEntered(entered.get()));
    };
    arrive(worker.get());
    EXPECT_EQ(s.slot(Slot::HintSlot), nullptr);
    arrive(hero.get());
    ASSERT_NE(s.slot(Slot::HintSlot), nullptr);
    EXPECT_EQ(s.slot(Slot::HintSlot)->questCharacterState, NameId("Well1"));
    s.scene->stopTutorialController(Slot::HintSlot, true);

    // Once the first script is shown, the regular one; the request asks for the first one only.
    place->firstShown = true;
    RefPtr<GLocationTutorialRequestEvent> request(new GLocationTutorialRequestEvent(place.get()));
    EXPECT_TRUE(s.scene->onLocationTutorialRequest(request.get()));
    EXPECT_EQ(s.slot(Slot::HintSlot), nullptr);
    arrive(hero.get());
    EXPECT_NE(s.slot(Slot::HintSlot), nullptr);
    s.scene->stopTutorialController(Slot::HintSlot, true);
    place->firstShown = false;
    EXPECT_TRUE(s.scene->onLocationTutorialRequest(request.get()));
    EXPECT_NE(s.slot(Slot::HintSlot), nullptr);
    s.scene->stopTutorialController(Slot::HintSlot, true);
}

namespace
{
// An idle location that costs nothing, whose build order and worker needs the test sets.
class OrderedPlace : public GOnRoadLocationNode
{
public:
    OrderedPlace() : GOnRoadLocationNode(ContentRef(), nullptr, nullptr) {}
    s32 getLocationState() const override { return 1; }
    bool orderBuild(bool) override
    {
        ++builds;
        return accepted;
    }
    void setLockState() override { ++locks; }
    Map<NameId, s32> getBuildCost(BuildingDescription*) const override { return Map<NameId, s32>(); }
    Map<NameId, s32> getBuildWorkerRequirement(BuildingDescription*) const override { return workers; }

    bool accepted = true;
    Map<NameId, s32> workers;
    s32 builds = 0;
    s32 locks = 0;
};
} // namespace

TEST(TutorialSlotsTest, AnAcceptedBuildHidesTheHintsOverThatLocationOnly)
{
    // The running kit level, with the kit's templates for the hint row's cells.
    PlayStage play;
    copyKitFiles(play.stage, {"scenes/TemplateCollection.qscn"});
    SceneManager* manager = play.stage.game->getSceneManager();
    RefPtr<BaseNode> templates(
        loadSceneNode(play.stage.game->getContentManager(), StringW(u"scenes/TemplateCollection.qscn"), true));
    ASSERT_TRUE(nodeCast<TemplateCollectionNode>(templates.get()));
    manager->setTemplateCollection(nodeCast<TemplateCollectionNode>(templates.get()));
    struct Cleanup
    {
        PlayStage& play;
        ~Cleanup()
        {
            play.stage.game->getSceneManager()->setTemplateCollection(nullptr);
            play.stage.game->getOverlaySceneManager()->flushEvents();
        }
    } cleanup{play};
    RefPtr<GGamePlayScene> scene = play.startKitLevel();
    ASSERT_TRUE(scene);
    GHintsNode* hints = scene->getHintsNode();
    GBaseHintsNode* orderHint = nodeCast<GBaseHintsNode>(scene->getBuildingHint());
    ASSERT_TRUE(hints && orderHint);
    enum Anchor
    {
        AtPlace,
        UnderPlace,
        Elsewhere
    };
    const struct
    {
        const char* name;
        Anchor anchor;
        bool accepted, workersLacking;
        bool hidden, locked;
    } cases[] = {
        {"accepted, over the place", AtPlace, true, false, true, false},
        {"accepted, over a node of the place", UnderPlace, true, false, true, false},
        {"accepted, over another node", Elsewhere, true, false, false, false},
        {"refused", AtPlace, false, false, false, false},
        {"workers lacking", AtPlace, true, true, false, true},
    };
    const NameId crystal("Crystal");
    // The level holds no crystal: a cost state refresh lights that cell.
    Map<NameId, s32> cost;
    cost[crystal] = 5;
    for (const auto& c : cases)
    {
        RefPtr<OrderedPlace> place(new OrderedPlace());
        place->accepted = c.accepted;
        if (c.workersLacking)
            place->workers[NameId("Worker")] = 1000;
        BaseNode* origin = new BaseNode(ContentRef(), place.get(), nullptr);
        origin->drop();
        RefPtr<BaseNode> other(new BaseNode(ContentRef(), nullptr, nullptr));
        BaseNode* anchor = c.anchor == AtPlace ? place.get() : c.anchor == UnderPlace ? origin : other.get();
        hints->showItems(anchor, cost, Map<NameId, s32>());
        orderHint->showItems(anchor, cost, Map<NameId, s32>());
        ASSERT_FALSE(hints->isHidden());
        // The cell's amount shows the cost states.
        BaseNode* cell = hints->getItemNode(crystal);
        BaseNode* amount = cell ? cell->findChild(NameId("Text"), 1) : nullptr;
        ASSERT_NE(amount, nullptr) << c.name;
        amount->setState(NameId("Disabled"), nullptr, NameId());

        EXPECT_FALSE(pressControl(scene.get(), place.get())) << c.name;
        EXPECT_EQ(place->builds, c.workersLacking ? 0 : 1) << c.name;
        EXPECT_EQ(hints->isHidden(), c.hidden) << c.name;
        EXPECT_EQ(hints->isVisible(), !c.hidden) << c.name;
        EXPECT_EQ(orderHint->isHidden(), c.hidden) << c.name;
        EXPECT_EQ(orderHint->isVisible(), !c.hidden) << c.name;
        if (c.locked)
        {
            EXPECT_GT(place->locks, 0) << c.name;
        }
        ASSERT_NE(amount->getCurrentState(), nullptr) << c.name;
        EXPECT_EQ(amount->getCurrentState()->getName(), NameId(c.workersLacking ? "Highlight" : "Disabled")) << c.name;
    }

    // Without a building every panel goes.
    RefPtr<BaseNode> other(new BaseNode(ContentRef(), nullptr, nullptr));
    hints->showItems(other.get(), cost, Map<NameId, s32>());
    orderHint->showItems(other.get(), cost, Map<NameId, s32>());
    scene->hideHintsFor(nullptr);
    EXPECT_TRUE(hints->isHidden() && orderHint->isHidden());
}
