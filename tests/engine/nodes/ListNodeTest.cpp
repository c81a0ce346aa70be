// The list in a scene: the item-node pool and its layout, the wrap and clamp arithmetic, the slider
// and step buttons, keyboard and pointer selection with the events they post, the item records'
// references, and the scene-file keys (including counts a hostile file could give).
#include "engine/nodes/ListNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/SliderNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "NodeWorld.h"

#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
// Logs the list events as "<id>:<item>" (70 with the pressed control's name, 71 with the flag).
class ListScene : public LoggingScene
{
public:
    using LoggingScene::LoggingScene;

    bool onEvent(CEvent* event) override
    {
        if (auto* e = eventCast<CListSelectionEvent>(event))
            log->push_back("69:" + std::to_string(e->item));
        else if (auto* e = eventCast<CListItemPressedEvent>(event))
            log->push_back("70:" + std::to_string(e->item) + ":" + e->control.getName().c_str());
        else if (auto* e = eventCast<CListItemCheckEvent>(event))
            log->push_back("71:" + std::to_string(e->item) + (e->checked ? ":on" : ":off"));
        else if (auto* e = eventCast<CListItemHoverEvent>(event))
            log->push_back("72:" + std::to_string(e->item));
        else if (auto* e = eventCast<CListItemUnhoverEvent>(event))
            log->push_back("73:" + std::to_string(e->item));
        return LoggingScene::onEvent(event);
    }
};

// Counts its releases.
class Counted : public CRefCounted
{
public:
    explicit Counted(s32* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    s32* destroyed;
};

class ListNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        scene->drop();
        scene = new ListScene("scene", &log);
        BaseNode* check = addTemplate("Check");
        add<NineGridSpriteNode>(check, "Frame", Vector3(), Vector3(20.0f, 20.0f, 0.0f));
        BaseNode* step = addTemplate("Step");
        add<NineGridSpriteNode>(step, "Frame", Vector3(), Vector3(100.0f, 20.0f, 0.0f));
        BaseNode* bar = addTemplate("Bar");
        add<NineGridSpriteNode>(bar, "SlidingArea", Vector3(), Vector3(10.0f, 200.0f, 0.0f));
        add<NineGridSpriteNode>(bar, "Knob", Vector3(), Vector3(10.0f, 20.0f, 0.0f));

        // Item nodes 100 x 50: a frame taking the hits, a caption, an image, the item's check box
        // and a check box of another name.
        BaseNode* look = addTemplate("List");
        BaseNode* element = add<ControlNode>(look, "Element", Vector3(), Vector3(100.0f, 50.0f, 0.0f));
        add<NineGridSpriteNode>(element, "Frame", Vector3(), Vector3(100.0f, 50.0f, 0.0f));
        add<TextNode>(element, "Text", Vector3(), Vector3(30.0f, 20.0f, 0.0f));
        add<SpriteNode>(element, "Image", Vector3(), Vector3(20.0f, 20.0f, 0.0f));
        add<CheckBoxNode>(element, "CheckBox", Vector3(70.0f, 10.0f, 0.0f), Vector3(20.0f, 20.0f, 0.0f))
            ->setTemplateName(NameId("Check"));
        add<CheckBoxNode>(element, "Toggle", Vector3(40.0f, 10.0f, 0.0f), Vector3(20.0f, 20.0f, 0.0f))
            ->setTemplateName(NameId("Check"));
        add<ButtonNode>(look, "PrevButton", Vector3(0.0f, -20.0f, 0.0f), Vector3(100.0f, 20.0f, 0.0f))
            ->setTemplateName(NameId("Step"));
        add<ButtonNode>(look, "NextButton", Vector3(0.0f, 200.0f, 0.0f), Vector3(100.0f, 20.0f, 0.0f))
            ->setTemplateName(NameId("Step"));
        add<SliderNode>(look, "Slider", Vector3(100.0f, 0.0f, 0.0f), Vector3(10.0f, 200.0f, 0.0f))
            ->setTemplateName(NameId("Bar"));

        // A column of four item nodes at (0, 20) of the scene.
        list = add<ListNode>(scene, "list", Vector3(0.0f, 20.0f, 0.0f), Vector3(100.0f, 200.0f, 0.0f));
        list->setTemplateName(NameId("List"));
    }

    // A list of the given orientation and bounds whose Element has the given size, shown at once.
    ListNode* makeList(s32 orientation, Vector3 bounds, Vector3 element, s32 count = 0)
    {
        static s32 serial = 0;
        const std::string name = "Grid" + std::to_string(serial++);
        BaseNode* look = addTemplate(name.c_str());
        add<ControlNode>(look, "Element", Vector3(), element);
        collection->postLoad();
        ListNode* grid = add<ListNode>(scene, name.c_str(), Vector3(), bounds);
        grid->setOrientation(orientation);
        grid->setItemsCount(count);
        grid->setTemplateName(NameId(name.c_str()));
        return grid;
    }

    void fill(s32 count, bool circular)
    {
        list->setCircular(circular);
        Array<StringW> strings;
        for (s32 i = 0; i < count; ++i)
            strings.append(StringW((String("item") + String(i)).c_str()));
        list->setStrings(strings);
        flush();
        log.clear();
    }

    // The captions of the shown item nodes, "-" for a hidden one.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (s32 i = 0; i < list->getItemNodeCount(); ++i)
        {
            BaseNode* node = list->getItemNode(i);
            auto* text = nodeCast<TextNode>(node->findChild(NameId("Text"), 1));
            out.push_back(!node->isVisible() ? "-" : String(text->getText().c_str()).c_str());
        }
        return out;
    }

    // Input after a frame's collection, which brings moved item nodes' transforms up to date.
    bool mouse(s32 id, s32 x, s32 y)
    {
        Array<RenderEntry> entries;
        manager->collectRenderables(entries);
        return ControlWorld::mouse(id, x, y);
    }

    void clickAt(s32 x, s32 y)
    {
        mouse(27, x, y);
        mouse(30, x, y);
    }

    ListNode* list = nullptr;
};
} // namespace

TEST_F(ListNodeTest, FillsAPoolOfItemNodesAsManyAsFitTheBounds)
{
    show();
    ASSERT_NE(list->getElement(), nullptr);
    EXPECT_FALSE(list->getElement()->isVisible());
    EXPECT_FALSE(list->getElement()->getCanBeHit());
    ASSERT_NE(list->getSlider(), nullptr);
    ASSERT_EQ(list->getItemNodeCount(), 4);
    for (s32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list->getItemNode(i)->getName(), NameId(String("Element") + String(i)));
        EXPECT_FLOAT_EQ(list->getItemNode(i)->getPosition().y, 50.0f * f32(i));
    }
    // A gap of half an element after slot 1.
    list->setSeparationItemIndex(1);
    list->setSeparatorWidth(0.5f);
    list->layoutItems();
    const f32 expected[] = {0.0f, 50.0f, 125.0f, 175.0f};
    for (s32 i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(list->getItemNode(i)->getPosition().y, expected[i]);

    struct Case
    {
        s32 orientation;
        Vector3 bounds, element;
        s32 columns, rows;
        s32 slot;       // a slot whose place is checked
        Vector2 placed; // its position
    } cases[] = {
        {1, {200, 30, 0}, {40, 30, 0}, 5, 1, 4, {160, 0}},
        {2, {100, 100, 0}, {50, 25, 0}, 2, 4, 5, {50, 25}}, // column by column
        {3, {100, 100, 0}, {50, 25, 0}, 2, 4, 5, {50, 50}}, // row by row
        {0, {100, 100, 0}, {100, 0, 0}, 1, 0, 0, {0, 0}},   // a zero height fits nothing
        {2, {100, 100, 0}, {-5, 10, 0}, 0, 10, 0, {0, 0}},  // a negative width neither
        {3, {1e9f, 1e9f, 0}, {0.001f, 0.001f, 0}, 1024, 1, 1023, {1023 * 0.001f, 0}}, // capped pool
        {0, {100, 1e9f, 0}, {100, 1e-20f, 0}, 1, 1024, 1, {0, 1e-20f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        ListNode* grid = makeList(c.orientation, c.bounds, c.element);
        EXPECT_EQ(grid->getColumns(), c.columns);
        EXPECT_EQ(grid->getRows(), c.rows);
        ASSERT_EQ(grid->getItemNodeCount(), c.columns * c.rows);
        if (BaseNode* node = grid->getItemNode(c.slot))
        {
            EXPECT_FLOAT_EQ(node->getPosition().x, c.placed.x);
            EXPECT_FLOAT_EQ(node->getPosition().y, c.placed.y);
        }
        grid->setParent(nullptr);
    }
}

TEST_F(ListNodeTest, WrapsAndClampsIndexes)
{
    show();
    struct Case
    {
        bool circular;
        s32 index;
        s32 wrapped, top;
    } cases[] = {
        {true, 3, 3, 3},   {true, 10, 0, 0},   {true, 23, 3, 3},   {true, -1, 9, 9},
        {true, -10, 0, 0}, {true, -11, 9, 9},  {false, 3, 3, 3},   {false, 7, 7, 6},
        {false, 12, 9, 6}, {false, -1, 0, 0},  {false, -30, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        fill(10, c.circular);
        EXPECT_EQ(list->wrapIndex(c.index), c.wrapped);
        EXPECT_EQ(list->clampTopItem(c.index), c.top);
    }

    // A circular window that runs past the end shows 8, 9, 0, 1.
    fill(10, true);
    list->setTopItem(8);
    EXPECT_EQ(shown(), (std::vector<std::string>{"item8", "item9", "item0", "item1"}));
    EXPECT_EQ(list->getItemSlot(0), 2);
    EXPECT_EQ(list->getItemSlot(9), 1);
    EXPECT_EQ(list->getItemSlot(5), -1);

    // No more items than nodes: always from the first, the spare node hidden, circular or not.
    for (bool circular : {true, false})
    {
        fill(3, circular);
        list->setTopItem(2);
        EXPECT_EQ(list->getTopItem(), 0);
        EXPECT_EQ(shown(), (std::vector<std::string>{"item0", "item1", "item2", "-"}));
    }
    fill(0, false);
    EXPECT_EQ(list->wrapIndex(5), 0);
    EXPECT_EQ(list->getItemSlot(0), -1);
}

TEST_F(ListNodeTest, StepButtonsAndSliderFollowTheFirstVisibleItem)
{
    show();
    fill(10, false);
    auto* prev = nodeCast<ControlNode>(list->getPrevButton());
    auto* next = nodeCast<ControlNode>(list->getNextButton());
    SliderNode* slider = list->getSlider();
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FLOAT_EQ(slider->getMinValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 10.0f);
    EXPECT_FLOAT_EQ(slider->getPageSize(), 4.0f);

    // Next scrolls by one line; the list reports the change as its value.
    clickAt(50, 230);
    EXPECT_EQ(list->getTopItem(), 1);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    // The buttons' clicks go on up; their presses stop at the list.
    EXPECT_EQ(take(), (std::vector<std::string>{"65:NextButton", "68:list"}));
    EXPECT_TRUE(prev->isEnabled());
    list->setTopItem(6);
    EXPECT_FALSE(next->isEnabled());
    take();
    clickAt(50, 230); // disabled at the end: the press is the list's own, nothing moves
    EXPECT_EQ(list->getTopItem(), 6);
    EXPECT_EQ(take(), (std::vector<std::string>{"65:list", "67:list"}));
    clickAt(50, 10);
    EXPECT_EQ(list->getTopItem(), 5);
    EXPECT_EQ(list->getSelectedIndex(), 0); // listing does not select...
    take();

    list->setSelectWhileListingOn(true); // ...unless asked to
    clickAt(50, 10);
    EXPECT_EQ(list->getTopItem(), 4);
    EXPECT_EQ(list->getSelectedIndex(), 4);
    EXPECT_EQ(take(), (std::vector<std::string>{"65:PrevButton", "68:list", "69:4"}));

    // Dragging the slider to its far end clamps the first visible item to its last place.
    mouse(27, 105, 215);
    EXPECT_EQ(list->getTopItem(), 6);
    EXPECT_FLOAT_EQ(slider->getValue(), 6.0f); // the slider follows the clamped list
    EXPECT_EQ(shown(), (std::vector<std::string>{"item6", "item7", "item8", "item9"}));
    mouse(30, 105, 215);
}

TEST_F(ListNodeTest, ArrowKeysMoveTheSelectionByOrientation)
{
    show();
    struct Case
    {
        s32 orientation;
        bool circular;
        s32 start;
        u32 key;
        s32 selected;
        bool handled;
    } cases[] = {
        {0, false, 2, 40, 3, true},  {0, false, 2, 38, 1, true},  {0, false, 2, 39, 2, false},
        {0, false, 9, 40, 9, false}, {0, true, 9, 40, 0, true},   {0, true, 0, 38, 9, true},
        {1, false, 2, 39, 3, true},  {1, false, 2, 40, 2, false}, {3, false, 4, 39, 5, true},
        {3, false, 4, 40, 7, true},  {3, false, 4, 38, 1, true},  {2, false, 4, 37, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.start << " " << c.key);
        // 3 columns and 4 rows: in grid 2 Left and Right step by the rows, in grid 3 Up and Down by the columns.
        ListNode* grid = makeList(c.orientation, Vector3(150, 200, 0), Vector3(50, 50, 0), 10);
        grid->setCircular(c.circular);
        grid->selectIndex(c.start);
        grid->setFocused(true);
        flush();
        take();
        RefPtr<CEvent> key(new CKeyDownEvent(0, c.key, false, false, 0, false));
        EXPECT_EQ(grid->onEvent(key.get()), c.handled);
        EXPECT_EQ(grid->getSelectedIndex(), c.selected);
        flush();
        const std::vector<std::string> expected =
            c.selected != c.start ? std::vector<std::string>{"69:" + std::to_string(c.selected)}
                                  : std::vector<std::string>{};
        EXPECT_EQ(take(), expected);
        // The selected item is in view and its node holds the focus.
        const s32 slot = grid->getItemSlot(c.selected);
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, grid->getItemNodeCount());
        EXPECT_TRUE(nodeCast<ControlNode>(grid->getItemNode(slot))->isFocused());
        grid->setParent(nullptr);
    }
}

TEST_F(ListNodeTest, PressingAnItemSelectsItAndReportsWhatWasPressed)
{
    show();
    fill(10, false);
    // The pointer over the list gives it the focus, which brings the selection into view once.
    mouse(26, 10, 130);
    EXPECT_TRUE(list->isFocused());
    list->setTopItem(2);
    take();
    clickAt(10, 130); // slot 2: item 4, on its frame
    EXPECT_EQ(list->getSelectedIndex(), 4);
    // Queued in a flush, the later event is delivered first.
    EXPECT_EQ(take(), (std::vector<std::string>{"68:list", "70:4:Element2"}));
    clickAt(10, 130); // the same again: no value change
    EXPECT_EQ(take(), (std::vector<std::string>{"70:4:Element2"}));

    // The item's own check box flips the item's flag and leaves the selection.
    clickAt(80, 40); // slot 0's check box: item 2
    EXPECT_TRUE(list->getItemChecked(2));
    EXPECT_EQ(list->getSelectedIndex(), 4);
    std::vector<std::string> events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "71:2:on"), events.end());
    // A check box of another name is an ordinary child: it selects and reports its name.
    clickAt(50, 40);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "70:2:Toggle"), events.end());

    // The layout mirrors the flag into the check box.
    list->setTopItem(0);
    auto* box = nodeCast<CheckBoxNode>(list->getItemNode(2)->findChild(NameId("CheckBox"), 1));
    EXPECT_TRUE(box->isChecked());

    // Hovering reports the item under the pointer, and leaving it.
    take();
    mouse(26, 10, 80);
    mouse(26, 10, 130);
    events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "72:1"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "73:1"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "72:2"), events.end());
}

TEST_F(ListNodeTest, ItemRecordsHoldTheirReferences)
{
    show();
    list->setItemsCount(3);
    // Items never changed read as defaults.
    EXPECT_TRUE(list->getItemEnabled(1));
    EXPECT_FALSE(list->getItemChecked(1));
    EXPECT_EQ(list->getItemUserData(1), nullptr);
    list->setItemText(2, 3, StringW(u"d"));
    EXPECT_EQ(list->getItemText(2, 3), StringW(u"d"));
    EXPECT_TRUE(list->getItemText(2, 1).empty());
    EXPECT_TRUE(list->getItemText(7, 0).empty());
    list->setItemText(9, 0, StringW(u"x")); // out of range: nothing

    s32 destroyed = 0;
    RefPtr<Counted> data(new Counted(&destroyed));
    RefPtr<Counted> object(new Counted(&destroyed));
    list->setItemUserData(0, data.get());
    list->setItemObject(1, object.get());
    list->setItemObject(1, object.get()); // the same again takes nothing more
    // A clone shares them.
    RefPtr<BaseNode> copy(list->clone(nullptr, nullptr));
    auto* cloned = nodeCast<ListNode>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getItemsCount(), 3);
    EXPECT_EQ(cloned->getItemUserData(0), data.get());
    EXPECT_EQ(cloned->getItemText(2, 3), StringW(u"d"));
    EXPECT_TRUE(cloned->getItemText(0, 0).empty());
    EXPECT_TRUE(cloned->getItemEnabled(2));
    list->setItemsCount(0);
    copy = nullptr;
    data = nullptr;
    object = nullptr;
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ListNodeTest, SceneFileKeysRoundTripAndRefuseAbsurdCounts)
{
    show();
    RefPtr<CPropertySet> in(new CPropertySet());
    in->setInt("ItemsCount", 5);
    in->setInt("SelectedItem", 3);
    in->setInt("TopItem", 0);
    in->setBool("Circular", false);
    in->setInt("SeparationItemIndex", 2);
    list->loadProperties(in.get());
    EXPECT_EQ(list->getSelectedIndex(), 3);
    RefPtr<CPropertySet> out(new CPropertySet());
    list->saveProperties(out.get());
    EXPECT_EQ(out->getInt("SelectedItem"), 3);
    EXPECT_EQ(out->getInt("ItemsCount"), 5);
    EXPECT_FALSE(out->getBool("Circular"));
    EXPECT_EQ(out->getInt("SeparationItemIndex"), 2);
    EXPECT_LT(out->indexOf("SeparatorWidth"), 0);
    EXPECT_LT(out->indexOf("Orientation"), 0);
    RefPtr<ListNode> again(new ListNode(ContentRef(), nullptr, nullptr));
    again->loadProperties(out.get());
    EXPECT_EQ(again->getSelectedIndex(), 3);
    EXPECT_EQ(again->getItemsCount(), 5);

    // Negative counts are none; absurd ones are refused and leave the list as it was.
    for (s32 count : {-7, ListNode::kMaxItems + 1, 2147483647})
    {
        RefPtr<CPropertySet> hostile(new CPropertySet());
        hostile->setInt("ItemsCount", count);
        again->setItemsCount(5);
        again->loadProperties(hostile.get());
        EXPECT_EQ(again->getItemsCount(), count < 0 ? 0 : 5);
    }
    // The largest count allowed is taken, and its last item reads as a default one.
    again->setItemsCount(ListNode::kMaxItems);
    EXPECT_EQ(again->getItemsCount(), ListNode::kMaxItems);
    EXPECT_TRUE(again->getItemEnabled(ListNode::kMaxItems - 1));
    again->setItemChecked(ListNode::kMaxItems - 1, true);
    EXPECT_TRUE(again->getItemChecked(ListNode::kMaxItems - 1));
    // Orientations outside 0 to 3 give 0.
    again->setOrientation(9);
    EXPECT_EQ(again->getOrientation(), 0);
}
