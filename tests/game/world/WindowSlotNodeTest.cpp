// Window slots of on-road locations: counts, put-ins, the state filter and the hit area.
#include "engine/nodes/TextNode.h"
#include "engine/property/PropertySet.h"
#include "game/world/WindowSlotNode.h"
#include "tests/game/world/QuestItemTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds the name once on first call and hands back the same object afterwards. It serves both as
// the item the slot wants and as the level resource the tests add and count.
const NameId& slotGem()
{
    static const NameId name("SlotTestGem");
    return name;
}

// Builds a fresh slot for each test. The slot has a witness as parent, an on-road location as
// owner, a Bg child, a 40 by 50 HitArea, and an Item child that uses the SlotItem template.
struct SlotStage : QuestItemLevel
{
    SlotStage()
    {
        // The AmountText child is added to the SlotItem template before useTemplates() runs, so
        // that amountText() can find it under the item node's template root.
        namedChild<TextNode>(namedChild<ControlNode>(templates.get(), "SlotItem"), "AmountText");
        useTemplates();
        witness = RefPtr<StateWitness>(new StateWitness(manager()));
        ownerWitness = RefPtr<StateWitness>(new StateWitness(manager()));
        // The location has no parent and is kept alive only by this RefPtr. It starts reachable,
        // and the refusal and Think tests switch it off before setSlot().
        location = RefPtr<GOnRoadLocationNode>(new GOnRoadLocationNode(ContentRef(), nullptr, manager()));
        location->setReachable(true);
        locationChild = namedChild(location.get(), "Window");
        // The slot is created under the witness, which is how the tests observe its states through
        // witness->saw(). drop() gives up the reference taken by new, leaving the parent to hold
        // the node.
        slot = new GWindowSlotNode(ContentRef(), witness.get(), manager());
        slot->drop();
        bg = namedChild(slot, "Bg");
        area = namedChild(slot, "HitArea");
        // The select and drop tests check against these bounds: the height grows from 50 to 60
        // while an item is selected, and the width stays at 40.
        area->setBounds(Vector3(40.0f, 50.0f, 0.0f));
        // This child is what getItemNode() returns once the slot is built; the first test asserts
        // it is not null.
        auto* item = new ControlNode(ContentRef(), slot, manager());
        item->drop();
        item->setName(NameId("Item"));
        item->setTemplateName(NameId("SlotItem"));
        // Linking the level scene lets putObjectsIn() draw from placed.level's resources. The
        // tests read those resources back with getResourceAmount().
        slot->setLevelScene(placed.level.get());
    }
    // Walks from the item node to its template root, then searches one level down for AmountText.
    // It returns null if any link along the way is missing.
    TextNode* amountText() const
    {
        ControlNode* content = slot->getItemNode() ? slot->getItemNode()->getTemplateRoot() : nullptr;
        return content ? nodeCast<TextNode>(content->findChild(NameId("AmountText"), 1)) : nullptr;
    }
    // Gives "-" when the text is missing or hidden, otherwise the text narrowed one character at a
    // time. For example, a shown count of 3 yields "3".
    std::string shownAmount() const
    {
        TextNode* text = amountText();
        if (!text || !text->isVisible())
            return "-";
        std::string out;
        for (u32 i = 0; i < text->getText().length(); ++i)
            out.push_back(char(text->getText()[i]));
        return out;
    }
    // Holding the event in a RefPtr keeps it alive through onEvent() and releases it afterwards,
    // so callers can pass a bare new.
    void post(CEvent* event)
    {
        RefPtr<CEvent> held(event);
        slot->onEvent(event);
    }

    RefPtr<StateWitness> witness;
    RefPtr<StateWitness> ownerWitness;
    RefPtr<GOnRoadLocationNode> location;
    BaseNode* locationChild = nullptr;
    // Raw pointers into the scene tree; the tree owns these nodes.
    GWindowSlotNode* slot = nullptr;
    BaseNode* bg = nullptr;
    BaseNode* area = nullptr;
};
} // namespace

TEST(WindowSlotNodeTest, CountsDownSinglePutInsAndFillsOnTheLast)
{
    SlotStage stage;
    ASSERT_NE(nullptr, stage.slot->getItemNode());
    ASSERT_NE(nullptr, stage.amountText());
    // Setting a need of three on a reachable owner puts the slot in SlotNormal, shows "3" and
    // leaves the background visible.
    stage.slot->setSlot(stage.location.get(), slotGem(), 3);
    EXPECT_TRUE(stage.witness->saw("SlotNormal"));
    EXPECT_EQ("3", stage.shownAmount());
    EXPECT_TRUE(stage.bg->isVisible());

    std::vector<std::string> shown;
    // Each pass stocks one gem and puts it in, so the need falls from 3 to 2 to 1. The third
    // put-in fills the slot, and the text keeps its last "1" instead of showing 0.
    for (s32 i = 0; i < 3; ++i)
    {
        stage.placed.level->addResource(slotGem(), 1);
        EXPECT_TRUE(stage.slot->putObjectsIn(slotGem()));
        shown.push_back(stage.shownAmount());
        if (i < 2)
        {
            EXPECT_FALSE(stage.witness->saw("End"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"2", "1", "1"}), shown);
    EXPECT_EQ(0, stage.placed.level->getResourceAmount(slotGem()));
    EXPECT_EQ("ObjectPutIn;ObjectPutIn;ObjectPutIn;", playedNames());
    EXPECT_TRUE(stage.witness->saw("End"));
    // Once filled, the slot is disabled, cannot be hit and forgets its item name. The drop tests
    // rely on that empty name.
    EXPECT_FALSE(stage.slot->isEnabled());
    EXPECT_FALSE(stage.slot->getCanBeHit());
    EXPECT_TRUE(stage.slot->getItemName().isEmpty());

    // 4121 waits for the queue's flush and starts at the slot's parent.
    EXPECT_TRUE(stage.witness->gameEvents.empty());
    stage.placed.flush();
    EXPECT_EQ(std::vector<s32>{4121}, stage.witness->gameEvents);

    // A slot of one item never shows a count.
    SlotStage single;
    // A need of 1 hides the amount text from the start, so shownAmount() gives "-".
    single.slot->setSlot(single.location.get(), slotGem(), 1);
    EXPECT_EQ("-", single.shownAmount());
}

TEST(WindowSlotNodeTest, PutInTakesAtMostTheNeedAndAtMostTheStock)
{
    struct Case
    {
        s32 needed, stock, neededAfter, stockAfter;
        bool filled;
    };
    // Traces: need 3 with stock 5 takes 3, leaving 2 and filling the slot. Need 3 with stock 2
    // takes 2 and leaves a need of 1. Need 2 with stock 0 takes nothing, yet the put-in still
    // reports true.
    for (const Case& c : {Case{3, 5, 0, 2, true}, Case{3, 2, 1, 0, false}, Case{2, 0, 2, 0, false}})
    {
        // Labels each case as needed times ten plus stock, which gives 35, 32 and 20.
        SCOPED_TRACE(c.needed * 10 + c.stock);
        SlotStage stage;
        stage.slot->setSlot(stage.location.get(), slotGem(), c.needed);
        stage.placed.level->addResource(slotGem(), c.stock);
        EXPECT_TRUE(stage.slot->putObjectsIn(slotGem()));
        EXPECT_EQ(c.neededAfter, stage.slot->getNeededAmount());
        EXPECT_EQ(c.stockAfter, stage.placed.level->getResourceAmount(slotGem()));
        EXPECT_EQ(c.filled, stage.witness->saw("End"));
    }
}

TEST(WindowSlotNodeTest, RefusedPutInsChangeNothing)
{
    struct Case
    {
        const char* what;
        bool reachable;
        NameId item;
    };
    // Each case breaks one condition: the owner is unreachable, the item name is empty, or the
    // item is a different one. In every case the call returns false and neither the need nor the
    // stock moves.
    for (const Case& c : {Case{"unreachable", false, slotGem()}, Case{"no item", true, NameId()},
                          Case{"other item", true, NameId("SlotTestRing")}})
    {
        SCOPED_TRACE(c.what);
        SlotStage stage;
        stage.location->setReachable(c.reachable);
        stage.slot->setSlot(stage.location.get(), slotGem(), 2);
        stage.placed.level->addResource(slotGem(), 2);
        EXPECT_FALSE(stage.slot->putObjectsIn(c.item));
        EXPECT_EQ(2, stage.slot->getNeededAmount());
        EXPECT_EQ(2, stage.placed.level->getResourceAmount(slotGem()));
    }
    // No owner at all.
    SlotStage stage;
    // setSlot() is never called here, so the slot has no owner. The put-in is refused even with
    // stock available.
    stage.placed.level->addResource(slotGem(), 2);
    EXPECT_FALSE(stage.slot->putObjectsIn(slotGem()));
}

TEST(WindowSlotNodeTest, FillingTheLastOpenEntryMarksTheLocationDone)
{
    // A location with no open entry left once the slot is filled.
    SlotStage stage;
    // The recorder logs every state the location is put into. drop() leaves the location as its
    // owner.
    auto* log = new StateRecorder<>(stage.location.get());
    log->drop();
    stage.slot->setSlot(stage.location.get(), slotGem(), 1);
    stage.placed.level->addResource(slotGem(), 1);
    EXPECT_TRUE(stage.slot->putObjectsIn(slotGem()));
    // The location first takes a state named after the gem plus "Slot". Because no open entry
    // remains after the fill, it then takes SlotsDone.
    EXPECT_EQ((std::vector<std::string>{"SlotTestGemSlot", "SlotsDone"}), log->states);
}

TEST(WindowSlotNodeTest, UnreachableOwnerThinksAndHidesTheBackground)
{
    SlotStage stage;
    stage.location->setReachable(false);
    stage.slot->setSlot(stage.location.get(), slotGem(), 2);
    // With an unreachable owner, setSlot() shows Think instead of SlotNormal. It hides Bg, and it
    // hides the count even though two are needed.
    EXPECT_TRUE(stage.witness->saw("Think"));
    EXPECT_FALSE(stage.witness->saw("SlotNormal"));
    EXPECT_FALSE(stage.bg->isVisible());
    EXPECT_EQ("-", stage.shownAmount());
}

TEST(WindowSlotNodeTest, NoWorkStatesRefuseTheListedStatesOnly)
{
    SlotStage stage;
    // The list holds Hover, an entry that is only a space, and KillHover, separated by semicolons.
    // Only the named states are refused; SlotNormal and Highlight still reach the witness.
    stage.slot->setNoWorkStates(StringW(u"Hover; ;KillHover;"));
    stage.slot->setSlot(stage.location.get(), slotGem(), 2);
    stage.post(new CHoveredEvent(nullptr, stage.slot));
    stage.slot->updateHoverVisual();
    stage.post(new GQuestItemHoveredEvent(slotGem()));
    stage.post(new GQuestItemSelectedEvent(slotGem()));
    EXPECT_FALSE(stage.witness->saw("Hover"));
    EXPECT_FALSE(stage.witness->saw("KillHover"));
    EXPECT_TRUE(stage.witness->saw("SlotNormal"));
    EXPECT_TRUE(stage.witness->saw("Highlight"));

    // Saved even when empty; read back when present.
    RefPtr<CPropertySet> saved(new CPropertySet());
    stage.slot->saveProperties(saved.get());
    // A slot with no parent and no manager serves only as a target for loading the saved
    // properties back.
    RefPtr<GWindowSlotNode> copy(new GWindowSlotNode(ContentRef(), nullptr, nullptr));
    copy->loadProperties(saved.get());
    EXPECT_TRUE(copy->getNoWorkStates() == stage.slot->getNoWorkStates());
    RefPtr<CPropertySet> empty(new CPropertySet());
    RefPtr<GWindowSlotNode> plain(new GWindowSlotNode(ContentRef(), nullptr, nullptr));
    // A slot that never set NoWorkStates still writes the key, so a later load always finds it.
    plain->saveProperties(empty.get());
    EXPECT_TRUE(empty->get("NoWorkStates"));
}

TEST(WindowSlotNodeTest, SelectAndDropCyclesKeepTheHitAreaHeight)
{
    SlotStage stage;
    stage.slot->setSlot(stage.location.get(), slotGem(), 2);
    // Ten select and drop rounds each grow the height to 60 and restore it afterwards, so the
    // growth never accumulates.
    for (s32 i = 0; i < 10; ++i)
    {
        stage.post(new GQuestItemSelectedEvent(slotGem()));
        EXPECT_FLOAT_EQ(60.0f, stage.area->getBounds().y);
        stage.post(new GQuestItemDroppedEvent(slotGem()));
    }
    EXPECT_EQ(50.0f, stage.area->getBounds().y);
    EXPECT_EQ(40.0f, stage.area->getBounds().x);
    // A drop of nothing, or a drop without a select, leaves the height alone.
    stage.post(new GQuestItemDroppedEvent(NameId()));
    stage.post(new GQuestItemDroppedEvent(slotGem()));
    EXPECT_EQ(50.0f, stage.area->getBounds().y);

    // A filled slot (item none) ignores the inventory's drop of nothing.
    SlotStage filled;
    filled.slot->setSlot(filled.location.get(), slotGem(), 1);
    filled.placed.level->addResource(slotGem(), 1);
    ASSERT_TRUE(filled.slot->putObjectsIn(slotGem()));
    // The filled slot's item name is empty, so this select and drop of an empty name must not grow
    // the hit area.
    filled.post(new GQuestItemSelectedEvent(NameId()));
    filled.post(new GQuestItemDroppedEvent(NameId()));
    EXPECT_EQ(50.0f, filled.area->getBounds().y);
}

TEST(WindowSlotNodeTest, SelectionWithAnUnreachableOwnerGrowsTheHitAreaWithoutHighlight)
{
    SlotStage stage;
    stage.location->setReachable(false);
    // The owner is unreachable yet the selection still grows the hit area to 60. Only the
    // Highlight state is withheld.
    stage.slot->setSlot(stage.location.get(), slotGem(), 1);
    stage.post(new GQuestItemSelectedEvent(slotGem()));
    EXPECT_FLOAT_EQ(60.0f, stage.area->getBounds().y);
    EXPECT_FALSE(stage.witness->saw("Highlight"));
}

TEST(WindowSlotNodeTest, BuiltOwnerHidesAndDisablesTheSlot)
{
    SlotStage stage;
    stage.slot->setSlot(stage.location.get(), slotGem(), 1);
    // A built event naming no location leaves the slot alone. Only the event naming its own owner
    // hides and disables it.
    stage.post(new GOnRoadLocationBuiltEvent(nullptr, nullptr, Map<NameId, s32>()));
    EXPECT_TRUE(stage.slot->isVisible());
    stage.post(new GOnRoadLocationBuiltEvent(stage.location.get(), nullptr, Map<NameId, s32>()));
    EXPECT_FALSE(stage.slot->isVisible());
    EXPECT_FALSE(stage.slot->isEnabled());
}
