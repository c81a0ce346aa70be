// The play screen's quest-item inventory follows the level it plays.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/SceneEvents.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/InventoryNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/WindowSlotNode.h"
#include "tests/engine/scene/StateRecorder.h"
#include "tests/support/FakeAudio.h"

#include <functional>

#include <gtest/gtest.h>

TEST(GamePlayInventoryTest, TheLevelStartHandsTheInventoryItsLevelAndTheUpdateTakesTheChangedStock)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->startLevel(StringW(u"levels/test/"), play.level.get()));
    runGameFor(play.stage, 40);
    GInventoryNode* inventory = nodeCast<GInventoryNode>(scene->getInventory());
    ASSERT_TRUE(inventory);
    EXPECT_EQ(play.level.get(), inventory->getLevelScene());
    for (const BaseNode* slot : inventory->getChildren())
        EXPECT_FALSE(slot->isVisible());

    play.level->addResource(NameId("PlayInventoryTestGem"), 2);
    ASSERT_TRUE(play.level->isStockChanged());
    scene->update(30);
    EXPECT_FALSE(play.level->isStockChanged());
    // What the stock change queued is delivered before the stage goes.
    runGameFor(play.stage, 40);
}

namespace
{
// A started level whose stock holds quest items, the inventory showing them, and the cues the
// screen plays for the window slots.
struct CarriedItems
{
    // Order matters here: the cues, the menu scene and the "QuestItem" template are in place
    // before the level starts, and the gem is added only after the inventory has its level.
    CarriedItems()
    {
        play.registerCues("SlotCues", {"ButtonMissed", "ObjectTakeOut"});
        copyKitFiles(play.stage, {"scenes/InGameMenuScene.qscn"});
        // The inventory's item slots take their content from "QuestItem".
        auto* item = new ControlNode(ContentRef(), templates.get(), nullptr);
        // drop() gives up the reference that new returned, leaving the node to its parent, the
        // collection that the templates member holds; the children below are handed over the same
        // way.
        item->drop();
        item->setName(NameId("QuestItem"));
        for (const char* name : {"Bg", "AmountText"})
        {
            // The ternary picks the node kind by name: "Bg" becomes a ControlNode and "AmountText"
            // a TextNode.
            BaseNode* child = std::string(name) == "Bg" ? static_cast<BaseNode*>(new ControlNode(ContentRef(), item, nullptr))
                                                       : new TextNode(ContentRef(), item, nullptr);
            child->drop();
            child->setName(NameId(name));
        }
        templates->postLoad();
        play.stage.game->getSceneManager()->setTemplateCollection(templates.get());
        // startKitLevel returns null when the level does not start. Then items stays null, the
        // constructor stops here, and ready() fails the test instead of a later step crashing.
        scene = play.startKitLevel();
        items = scene ? nodeCast<GInventoryNode>(scene->getInventory()) : nullptr;
        if (!items)
            return;
        // Three gems go into the stock, and 40 ms of play lets the inventory refresh. The loop
        // keeps the slot whose item is the gem; if there is none, gemSlot stays null and ready()
        // reports it.
        play.level->addResource(gem, 3);
        runGameFor(play.stage, 40);
        for (BaseNode* child : items->getChildren())
            if (items->itemOfSlot(child) == gem)
                gemSlot = child;
        if (gemSlot)
        {
            gemSlotLog = new StateRecorder<>(gemSlot);
            gemSlotLog->drop();
        }
        // The window slot asks for 2 gems for a reachable location, so a carried gem can be put
        // in, and making the location unreachable makes it refuse.
        location = RefPtr<GOnRoadLocationNode>(new GOnRoadLocationNode(ContentRef(), nullptr, play.level->getSceneManager()));
        location->setReachable(true);
        slot = RefPtr<GWindowSlotNode>(new GWindowSlotNode(ContentRef(), nullptr, play.level->getSceneManager()));
        slot->setLevelScene(play.level.get());
        slot->setSlot(location.get(), gem, 2);
    }
    // The body runs before any member is destroyed. The manager drops the templates before the
    // collection goes, and the queued overlay events are delivered while the scene and the slot
    // still exist.
    ~CarriedItems()
    {
        if (play.stage.game)
            play.stage.game->getSceneManager()->setTemplateCollection(nullptr);
        if (play.stage.game && play.stage.game->getOverlaySceneManager())
            play.stage.game->getOverlaySceneManager()->flushEvents();
    }
    // Each EXPECT names the missing piece; the last check makes sure setSlot took the gem.
    bool ready() const
    {
        EXPECT_TRUE(items);
        EXPECT_TRUE(gemSlot);
        return items && gemSlot && slot->getItemName() == gem;
    }
    // A press on the inventory's slot of the gem, as the inventory and then the screen see it.
    void selectGem()
    {
        // The same event reaches the inventory first, which selects the gem, and then the screen.
        RefPtr<CControlPressedEvent> pressed(new CControlPressedEvent(gemSlot));
        items->onEvent(pressed.get());
        scene->onEvent(pressed.get());
        // Only the cues of the step under test stay in the log.
        FakeSound::playLog().clear();
    }
    bool press(BaseNode* control) { return pressControl(scene.get(), control); }
    // An empty string stands for a recorder that saw no state.
    std::string lastGemSlotState() const { return gemSlotLog->states.empty() ? "" : gemSlotLog->states.back(); }

    // It is declared before play so that the constructor can use it.
    const NameId gem{"PlayInventoryTestGem"};
    PlayStage play;
    RefPtr<TemplateCollectionNode> templates{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    RefPtr<GGamePlayScene> scene;
    GInventoryNode* items = nullptr;
    BaseNode* gemSlot = nullptr;
    StateRecorder<>* gemSlotLog = nullptr; // a child of the slot
    RefPtr<GOnRoadLocationNode> location;
    RefPtr<GWindowSlotNode> slot;
};
} // namespace

TEST(GamePlayInventoryTest, TheCarriedItemIsDroppedByOtherPressesSelectionChangesResetsAndLeaving)
{
    const struct
    {
        const char* cause;
        std::function<void(CarriedItems&)> act;
    } cases[] = {
        {"another control", [](CarriedItems& c) {
             // The node has no parent; its name is all that makes it another control.
             RefPtr<BaseNode> other(new BaseNode(ContentRef(), nullptr, nullptr));
             other->setName(NameId("GoalsButton"));
             // The press only lets the item go.
             EXPECT_TRUE(c.press(other.get()));
         }},
        {"selection change", [](CarriedItems& c) {
             // "Place2" is a building in the fixture level. Selecting it is the change that drops
             // the item.
             GBuildingNode* house = nodeCast<GBuildingNode>(c.play.level->findChild(NameId("Place2")));
             ASSERT_TRUE(house);
             RefPtr<GSelectionChangedEvent> changed(new GSelectionChangedEvent(house, nullptr));
             EXPECT_TRUE(c.scene->onEvent(changed.get()));
         }},
        {"stage reset", [](CarriedItems& c) { c.scene->resetStage(); }},
        {"leaving the screen", [](CarriedItems& c) {
             RefPtr<CSceneChangedEvent> left(new CSceneChangedEvent(c.scene.get(), nullptr, true));
             c.scene->onEvent(left.get());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cause);
        // Each cause gets a fresh fixture, because each case drops the selection it starts from.
        CarriedItems carried;
        ASSERT_TRUE(carried.ready());
        carried.selectGem();
        ASSERT_TRUE(carried.items->hasSelection());
        c.act(carried);
        EXPECT_FALSE(carried.items->hasSelection());
    }
}

TEST(GamePlayInventoryTest, APressOnTheInventoryKeepsTheItemAndAWorkerArrivingAtTheOfficeRefreshesIt)
{
    CarriedItems carried;
    ASSERT_TRUE(carried.ready());
    carried.selectGem();
    // A press on the inventory itself is not handled and keeps the item; dropSelection clears it
    // by hand for what follows.
    EXPECT_FALSE(carried.press(carried.items));
    EXPECT_TRUE(carried.items->hasSelection());
    carried.items->dropSelection();

    // A second kind of item shows as soon as a worker reaches the office, before any update.
    const NameId ring("PlayInventoryTestRing");
    carried.play.level->addResource(ring, 1);
    // The flag is lowered by hand, so no stock update can show the ring: only the worker event
    // can.
    carried.play.level->setStockChanged(false);
    RefPtr<GWorkerEnteredEvent> entered(new GWorkerEnteredEvent(carried.play.level->getMajorOffice(), nullptr));
    EXPECT_TRUE(carried.scene->onEvent(entered.get()));
    bool shown = false;
    for (BaseNode* child : carried.items->getChildren())
        shown = shown || carried.items->itemOfSlot(child) == ring;
    EXPECT_TRUE(shown);
}

TEST(GamePlayInventoryTest, AWindowSlotTakesTheCarriedItemOrMarksWhatItNeeds)
{
    {
        SCOPED_TRACE("carried item put in");
        CarriedItems carried;
        ASSERT_TRUE(carried.ready());
        carried.selectGem();
        // The slot needs 2 of the 3 gems. Taking them leaves 1 in the stock, a needed amount of 0,
        // and no miss cue.
        EXPECT_FALSE(carried.press(carried.slot.get()));
        EXPECT_EQ(0, carried.slot->getNeededAmount());
        EXPECT_EQ(1, carried.play.level->getResourceAmount(carried.gem));
        EXPECT_FALSE(carried.items->hasSelection());
        EXPECT_EQ(playedNames().find("ButtonMissed"), std::string::npos) << playedNames();
    }
    {
        SCOPED_TRACE("refused item");
        CarriedItems carried;
        ASSERT_TRUE(carried.ready());
        // With the location unreachable the press is refused: the slot still needs 2, the item is
        // let go, and ButtonMissed is the only cue.
        carried.location->setReachable(false);
        carried.selectGem();
        EXPECT_FALSE(carried.press(carried.slot.get()));
        EXPECT_EQ(2, carried.slot->getNeededAmount());
        EXPECT_FALSE(carried.items->hasSelection());
        EXPECT_EQ(playedNames(), "ButtonMissed;");
    }
    {
        SCOPED_TRACE("nothing carried");
        CarriedItems carried;
        ASSERT_TRUE(carried.ready());
        // With nothing carried, the press marks the inventory's slot of the needed gem instead,
        // and the hover after it does the same; the screen does not handle the hover.
        FakeSound::playLog().clear();
        carried.press(carried.slot.get());
        EXPECT_EQ("QuestItemPress", carried.lastGemSlotState());
        EXPECT_EQ(playedNames(), "ObjectTakeOut;");
        RefPtr<CHoveredEvent> hovered(new CHoveredEvent(carried.slot.get(), carried.slot.get()));
        EXPECT_FALSE(carried.scene->onEvent(hovered.get()));
        EXPECT_EQ("QuestItemHover", carried.lastGemSlotState());

        carried.location->setReachable(false);
        FakeSound::playLog().clear();
        carried.press(carried.slot.get());
        EXPECT_EQ(playedNames(), "ButtonMissed;");
        EXPECT_EQ(2, carried.slot->getNeededAmount());
    }
}
