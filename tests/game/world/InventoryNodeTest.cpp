// The quest-item inventory: which slot shows which item, and the selection's events.
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "game/world/InventoryNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/WorkerNode.h"
#include "tests/game/world/QuestItemTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Names first interned here, so that their key order is the order of this list.
const NameId& gem()
{
    static const NameId name("InvTestGem");
    return name;
}
const NameId& ring()
{
    static const NameId name("InvTestRing");
    return name;
}
const NameId& cup()
{
    static const NameId name("InvTestCup");
    return name;
}

// A level with a QuestItem template (optional Bg, AmountText) and an inventory of slotCount slots
// plus a plain Frame child. Each slot and each Bg found gets a StateRecorder, so the tests can
// count the states played.
struct InventoryStage : QuestItemLevel
{
    // The constructor calls gem(), ring() and cup() first, so the three names are interned, and
    // therefore ordered, before any other use.
    explicit InventoryStage(u32 slotCount, bool withBg = true)
    {
        (void)gem(), (void)ring(), (void)cup();
        BaseNode* item = namedChild<ControlNode>(templates.get(), "QuestItem");
        if (withBg)
            namedChild(item, "Bg");
        namedChild<TextNode>(item, "AmountText");
        useTemplates();
        inventory = RefPtr<GInventoryNode>(new GInventoryNode(ContentRef(), nullptr, manager()));
        for (u32 i = 0; i < slotCount; ++i)
        {
            auto* slot = new ControlNode(ContentRef(), inventory.get(), manager());
            slot->drop();
            slot->setTemplateName(NameId("QuestItem"));
            slots.push_back(slot);
            slotLogs.push_back(new StateRecorder<>(slot));
            slotLogs.back()->drop();
            // Depth 2 reaches the Bg under the slot's template root. Without a Bg a nullptr is
            // pushed, so bgLogs stays index-aligned with slots.
            BaseNode* bg = slot->getTemplateRoot()->findChild(NameId("Bg"), 2);
            bgLogs.push_back(bg ? new StateRecorder<>(bg) : nullptr);
            if (bg)
                bgLogs.back()->drop();
        }
        // A plain child that is no item slot.
        namedChild(inventory.get(), "Frame");
        // postLoad runs after every slot and the Frame exist. setLevelScene then connects the
        // inventory to the level whose stock it shows.
        inventory->postLoad();
        inventory->setLevelScene(placed.level.get());
    }
    // Returns whether the inventory took the press, and records the control the event carries
    // afterwards, which the handler may have changed.
    bool press(BaseNode* control)
    {
        RefPtr<CControlPressedEvent> pressed(new CControlPressedEvent(control));
        bool taken = inventory->onEvent(pressed.get());
        lastPressedControl = pressed->control;
        return taken;
    }
    // Gives an empty string when the slot's template root has no AmountText one level down.
    std::string amountOf(u32 slot) const
    {
        auto* text = nodeCast<TextNode>(slots[slot]->getTemplateRoot()->findChild(NameId("AmountText"), 1));
        return text ? std::string(narrowed(text->getText())) : "";
    }
    // Casts each wide character to char, which is enough for the ASCII digits and names compared
    // here.
    static std::string narrowed(const StringW& text)
    {
        std::string out;
        for (u32 i = 0; i < text.length(); ++i)
            out.push_back(char(text[i]));
        return out;
    }
    // Counts exact matches: for states {"Add", "Idle", "Add"} and "Add" it returns 2.
    static s32 count(const std::vector<std::string>& states, const char* name)
    {
        s32 n = 0;
        for (const std::string& state : states)
            n += state == name;
        return n;
    }

    RefPtr<GInventoryNode> inventory;
    std::vector<ControlNode*> slots;
    std::vector<StateRecorder<>*> slotLogs;
    std::vector<StateRecorder<>*> bgLogs;
    BaseNode* lastPressedControl = nullptr;
};
} // namespace

// The key order is gem, ring, cup, so the reverse puts cup, ring and gem in slots 0, 1 and 2 and
// hides slots 3 and 4. Only ring, listed in the office's shown items, plays Add, and that list is
// empty after the refresh.
TEST(InventoryNodeTest, FillsTheFirstSlotsInReverseKeyOrderAndPlaysAddOncePerDelivery)
{
    InventoryStage stage(5);
    ASSERT_TRUE(stage.placed.level && stage.placed.level->getMajorOffice());
    for (BaseNode* slot : stage.slots)
        EXPECT_FALSE(slot->isVisible());
    // No stock of quest items: every slot stays hidden.
    stage.inventory->refresh();
    for (BaseNode* slot : stage.slots)
        EXPECT_FALSE(slot->isVisible());

    stage.placed.level->addResource(gem(), 2);
    stage.placed.level->addResource(ring(), 1);
    stage.placed.level->addResource(cup(), 4);
    Map<NameId, s32> delivered;
    delivered[ring()] = 1;
    stage.placed.level->getMajorOffice()->setShownItems(delivered);
    stage.inventory->refresh();

    const NameId expected[] = {cup(), ring(), gem(), NameId(), NameId()};
    for (u32 i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(!expected[i].isEmpty(), stage.slots[i]->isVisible());
        EXPECT_EQ(expected[i], stage.inventory->itemOfSlot(stage.slots[i]));
    }
    // The amount texts follow the stock: slot 2 holds gem with 2, slot 0 holds cup with 4.
    EXPECT_EQ("2", stage.amountOf(2));
    EXPECT_EQ("4", stage.amountOf(0));
    EXPECT_EQ(1, InventoryStage::count(stage.bgLogs[2]->states, "InvTestGem"));
    EXPECT_EQ(1, InventoryStage::count(stage.bgLogs[2]->states, "NotCombining"));
    EXPECT_EQ(1, InventoryStage::count(stage.slotLogs[1]->states, "Add"));
    EXPECT_TRUE(stage.placed.level->getMajorOffice()->getShownItems().isEmpty());

    // A second refresh finds the shown items already cleared, so ring plays no second Add and cup
    // never plays one.
    stage.inventory->refresh();
    EXPECT_EQ(1, InventoryStage::count(stage.slotLogs[1]->states, "Add"));
    EXPECT_EQ(0, InventoryStage::count(stage.slotLogs[0]->states, "Add"));

    // More kinds than slots: the first slot takes the last kind that fits.
    InventoryStage small(2);
    small.placed.level->addResource(gem(), 1);
    small.placed.level->addResource(ring(), 1);
    small.placed.level->addResource(cup(), 1);
    small.inventory->refresh();
    EXPECT_EQ(ring(), small.inventory->itemOfSlot(small.slots[0]));
    EXPECT_EQ(gem(), small.inventory->itemOfSlot(small.slots[1]));
}

TEST(InventoryNodeTest, SlotWithoutBackgroundStillTakesItsOwnItem)
{
    InventoryStage stage(3, false);
    stage.placed.level->addResource(gem(), 1);
    stage.placed.level->addResource(ring(), 1);
    stage.placed.level->addResource(cup(), 1);
    stage.inventory->refresh();
    EXPECT_EQ(cup(), stage.inventory->itemOfSlot(stage.slots[0]));
    EXPECT_EQ(ring(), stage.inventory->itemOfSlot(stage.slots[1]));
    EXPECT_EQ(gem(), stage.inventory->itemOfSlot(stage.slots[2]));
}

TEST(InventoryNodeTest, PressesSelectDropAndReselectWithTheirEvents)
{
    InventoryStage stage(3);
    stage.placed.level->addResource(gem(), 1);
    stage.placed.level->addResource(ring(), 1);
    stage.inventory->refresh();
    BaseNode* gemSlot = stage.slots[1];
    BaseNode* ringSlot = stage.slots[0];
    ASSERT_EQ(gem(), stage.inventory->itemOfSlot(gemSlot));

    // The press is not reported as taken, and its control becomes the inventory. The gem slot
    // plays QuestItemDissable, one log entry names the gem, and ObjectTakeOut is the only name
    // played.
    EXPECT_FALSE(stage.press(gemSlot));
    EXPECT_EQ(stage.inventory.get(), stage.lastPressedControl);
    EXPECT_EQ(gem(), stage.inventory->selectedItem());
    EXPECT_EQ(1, InventoryStage::count(stage.slotLogs[1]->states, "QuestItemDissable"));
    EXPECT_EQ(std::vector<std::string>{"4123:InvTestGem"}, stage.log.entries);
    EXPECT_EQ("ObjectTakeOut;", playedNames());

    // Another item: the old one drops first; the same item again drops and selects anew.
    stage.log.entries.clear();
    // Pressing the ring while the gem is selected posts two entries, the first naming the gem, and
    // the gem slot plays QuestItemKillDissable. Pressing the ring again posts the same pair for
    // the ring.
    stage.press(ringSlot);
    EXPECT_EQ((std::vector<std::string>{"4122:InvTestGem", "4123:InvTestRing"}), stage.log.entries);
    EXPECT_EQ(1, InventoryStage::count(stage.slotLogs[1]->states, "QuestItemKillDissable"));
    stage.log.entries.clear();
    stage.press(ringSlot);
    EXPECT_EQ((std::vector<std::string>{"4122:InvTestRing", "4123:InvTestRing"}), stage.log.entries);

    // A part of the inventory that is no slot: a drop, nothing selected.
    stage.log.entries.clear();
    // Pressing the Frame posts only the entry naming the ring and leaves no selection.
    stage.press(stage.inventory->findChild(NameId("Frame"), 1));
    EXPECT_EQ(std::vector<std::string>{"4122:InvTestRing"}, stage.log.entries);
    EXPECT_FALSE(stage.inventory->hasSelection());

    // While a worker waits for its magic target, presses on the inventory change nothing.
    RefPtr<GWorkerNode> worker(new GWorkerNode(ContentRef(), nullptr, stage.manager()));
    RefPtr<CEvent> magic(new GMagicEvent(nullptr, worker.get()));
    stage.placed.level->onMagic(magic.get());
    ASSERT_EQ(worker.get(), stage.placed.level->getMagicWorker());
    stage.log.entries.clear();
    stage.press(gemSlot);
    EXPECT_EQ(gemSlot, stage.lastPressedControl);
    EXPECT_FALSE(stage.inventory->hasSelection());
    EXPECT_TRUE(stage.log.entries.empty());

    // setItemState reaches only the slot showing that item: the gem slot plays QuestItemHover
    // once, and the empty name puts no hover on the ring's slot.
    stage.inventory->setItemState(gem(), NameId("QuestItemHover"));
    stage.inventory->setItemState(NameId(), NameId("QuestItemHover"));
    EXPECT_EQ(1, InventoryStage::count(stage.slotLogs[1]->states, "QuestItemHover"));
    EXPECT_EQ(0, InventoryStage::count(stage.slotLogs[0]->states, "QuestItemHover"));
}

TEST(InventoryNodeTest, HoverOfAnItemSlotIsAnnouncedAndTaken)
{
    // Two slots and the frame: the frame takes a place of its own, so one item fills the first slot.
    InventoryStage stage(2);
    stage.placed.level->addResource(gem(), 1);
    stage.inventory->refresh();
    ASSERT_EQ(gem(), stage.inventory->itemOfSlot(stage.slots[0]));
    // Hovering over the gem slot and leaving it are both taken, and each posts one entry naming
    // the gem.
    RefPtr<CEvent> hovered(new CHoveredEvent(nullptr, stage.slots[0]));
    EXPECT_TRUE(stage.inventory->onEvent(hovered.get()));
    RefPtr<CEvent> unhovered(new CUnhoveredEvent(stage.slots[0], nullptr));
    EXPECT_TRUE(stage.inventory->onEvent(unhovered.get()));
    // An unfilled slot is still an item slot, but announces nothing; a plain child is no slot.
    RefPtr<CEvent> empty(new CHoveredEvent(nullptr, stage.slots[1]));
    // The unfilled second slot is taken but posts nothing; the Frame is not taken.
    EXPECT_TRUE(stage.inventory->onEvent(empty.get()));
    RefPtr<CEvent> other(new CHoveredEvent(nullptr, stage.inventory->findChild(NameId("Frame"), 1)));
    EXPECT_FALSE(stage.inventory->onEvent(other.get()));
    EXPECT_EQ((std::vector<std::string>{"4124:InvTestGem", "4125:InvTestGem"}), stage.log.entries);
    EXPECT_EQ(1, InventoryStage::count(stage.slotLogs[0]->states, "QuestItemHover"));
}

TEST(InventoryNodeTest, WithoutALevelNothingIsSelectedOrPosted)
{
    InventoryStage stage(2);
    stage.placed.level->addResource(gem(), 1);
    stage.inventory->refresh();
    // This inventory has no level scene set, so its slot stays hidden after refresh even though
    // the stage's level holds a gem.
    RefPtr<GInventoryNode> loose(new GInventoryNode(ContentRef(), nullptr, stage.manager()));
    auto* slot = new ControlNode(ContentRef(), loose.get(), stage.manager());
    slot->drop();
    slot->setTemplateName(NameId("QuestItem"));
    loose->refresh();
    EXPECT_FALSE(slot->isVisible());
    RefPtr<CControlPressedEvent> pressed(new CControlPressedEvent(slot));
    // The press still sets its control to the loose inventory but selects nothing. dropSelection
    // then posts nothing to the stage's log.
    loose->onEvent(pressed.get());
    EXPECT_EQ(loose.get(), pressed->control);
    EXPECT_FALSE(loose->hasSelection());
    loose->dropSelection();
    EXPECT_TRUE(stage.log.entries.empty());
}
