// The hint panels on the fixture level: the building hint's cost slots, states, placement and yield
// row; the production hint's cells by group, their widening and the row's four placements.
#include "game/objectives/HintsNode.h"

#include "tests/engine/nodes/NodeWorld.h"
#include "tests/game/world/LevelTestSupport.h"

#include "engine/io/FileSystem.h"
#include "engine/io/MemoryFile.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives the node one empty state for each name, in order. The tests switch to these states and
// read them back by name through stateOf.
void addStates(BaseNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        RefPtr<CNodeState> state(new CNodeState(NameId(name)));
        node->addState(state.get());
    }
}

std::string stateOf(const BaseNode* node)
{
    // Returns "" both for a missing node and for a node that has never changed state, so the two
    // cases compare the same.
    return node && node->getCurrentState() ? node->getCurrentState()->getName().getName().c_str() : "";
}

std::string textOf(const BaseNode* node)
{
    const TextNode* text = nodeCast<TextNode>(node);
    if (!text)
        return "<none>";
    std::string out;
    const StringW& value = text->getText();
    for (u32 i = 0; i < value.length(); ++i)
        out += char(value[i]);
    return out;
}

// Costs named in the order of the map: these names are new, so they sort as they are made here.
const NameId& costA()
{
    static const NameId name("HintTestCostA");
    return name;
}
const NameId& costB()
{
    static const NameId name("HintTestCostB");
    return name;
}
const NameId& costC()
{
    static const NameId name("HintTestCostC");
    return name;
}

struct HintsFixture : public ::testing::Test
{
    // Calling the three name functions first creates their ids in A, B, C order, before any other
    // code can make them.
    void SetUp() override
    {
        (void)costA(), (void)costB(), (void)costC();
        // Every test needs the fixture level. Binding and showing it give the hints a level with
        // resources and buildings.
        ASSERT_TRUE(placed.level);
        placed.bind();
        placed.show();
        level = placed.level.get();
        // The production hint builds its cells from templates in this collection, so the
        // collection is attached here and detached in TearDown.
        manager->setTemplateCollection(collection.get());
        // The 800 x 600 root is the frame inside which the placements below are checked.
        root->setBounds(Vector3(800, 600, 0));
    }
    void TearDown() override { manager->setTemplateCollection(nullptr); }

    // A building hint with two cost slots, a 120 x 50 background and the yield row's parts.
    GBaseHintsNode* makeBuildingHint(bool withItems = true)
    {
        // A 200-wide panel. Its Items hold two slots, and each slot's Picture has one state per
        // cost name, so a cost is shown by switching Picture to the state with that cost's name.
        auto* hint = addNode<GBaseHintsNode>(root.get(), "BuildingHint", Vector3(), Vector3(200, 80, 0));
        if (withItems)
        {
            BaseNode* slots = addNode<BaseNode>(hint, "Items");
            for (int i = 0; i < 2; ++i)
            {
                BaseNode* slot = addNode<BaseNode>(slots, "Slot");
                addStates(slot, {"OneIcon", "Normal"});
                BaseNode* icon = addNode<BaseNode>(slot, "Icon");
                addStates(icon, {"Enabled", "Disabled", "Highlight"});
                BaseNode* picture = addNode<BaseNode>(icon, "Picture");
                addStates(picture, {"HintTestCostA", "HintTestCostB", "HintTestCostC"});
                addNode<TextNode>(slot, "Text");
            }
        }
        // The 120 x 50 background sets placement. Against a 60 x 30 anchor at (300, 400) the panel
        // lands at (300 + 30 − 60, 400 − 50) = (270, 350).
        addNode<BaseNode>(hint, "Bg", Vector3(), Vector3(120, 50, 0));
        addNode<BaseNode>(hint, "BuildingIcons");
        // A hidden text template, 300 wide, with the test font, for the yield row's texts.
        TextNode* iconText = addNode<TextNode>(hint, "IconTextTemplate", Vector3(), Vector3(300, 20, 0));
        iconText->setFont(font.get());
        iconText->setVisible(false);
        addNode<TextNode>(hint, "Title");
        // Linking the level gives the hint the stock it checks costs against.
        hint->setLinks(level, nullptr);
        return hint;
    }

    BaseNode* slot(GBaseHintsNode* hint, u32 i) const
    {
        // Slots come back in creation order. This expects the hint to have its Items part.
        return hint->findChild(NameId("Items"), 1)->getChildren()[i];
    }
    static BaseNode* part(BaseNode* node, const char* name) { return node->findChild(NameId(name), 1); }

    PlacedLevel placed;
    GGameLevelScene* level = nullptr;
    RefPtr<TestFont> font{new TestFont()};
    RefPtr<SceneManager> manager{new SceneManager(ContentRef(), nullptr, nullptr)};
    RefPtr<TemplateCollectionNode> collection{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    RefPtr<BaseNode> root{new BaseNode(ContentRef(), nullptr, manager.get())};
};
} // namespace

TEST_F(HintsFixture, BuildingHintFillsSlotsInOrderWithGroupedAmountsAndCostStates)
{
    GBaseHintsNode* hint = makeBuildingHint();
    // A new panel starts hidden, before any showItems.
    EXPECT_TRUE(hint->isHidden());
    // The level holds 2000 of A and none of B.
    level->addResource(costA(), 2000);
    BaseNode* anchor = addNode<BaseNode>(root.get(), "Button", Vector3(300, 400, 0), Vector3(60, 30, 0));

    // The zero cost uses up the first slot and leaves it as it was; the third cost has no slot.
    hint->showItems(anchor, nameCounts({{"HintTestCostA", 0}, {"HintTestCostB", 1234}, {"HintTestCostC", 5}}),
                    Map<NameId, s32>());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(stateOf(slot(hint, 0)), "Normal");
    // Only filled slots show.
    EXPECT_FALSE(slot(hint, 0)->isVisible());
    EXPECT_TRUE(slot(hint, 1)->isVisible());
    EXPECT_EQ(textOf(part(slot(hint, 0), "Text")), "");
    EXPECT_EQ(stateOf(part(slot(hint, 0), "Icon")), "");
    // Amounts are written with a comma between thousands.
    EXPECT_EQ(textOf(part(slot(hint, 1), "Text")), "1,234");
    EXPECT_EQ(stateOf(part(part(slot(hint, 1), "Icon"), "Picture")), "HintTestCostB");
    // Nothing of B in stock.
    EXPECT_EQ(stateOf(part(slot(hint, 1), "Icon")), "Disabled");
    // Only B counts as an item. A at zero used up a slot without becoming one, and C found no slot
    // left.
    EXPECT_EQ(hint->getItemNodeCount(), 1u);
    // The background is centred over the anchor, its bottom on the anchor's top.
    EXPECT_EQ(hint->getPosition(), Vector3(300 - 30, 400 - 50, 0));

    // Refreshing turns B's icon, which had been disabled for lack of stock, to "Highlight".
    hint->refreshCostStates();
    EXPECT_EQ(stateOf(part(slot(hint, 1), "Icon")), "Highlight");

    // One cost: "OneIcon"; paid from stock: "Enabled", and nothing to highlight.
    hint->showItems(anchor, nameCounts({{"HintTestCostA", 999}}), Map<NameId, s32>());
    EXPECT_EQ(stateOf(slot(hint, 0)), "OneIcon");
    EXPECT_EQ(textOf(part(slot(hint, 0), "Text")), "999");
    EXPECT_EQ(stateOf(part(slot(hint, 0), "Icon")), "Enabled");
    EXPECT_TRUE(slot(hint, 0)->isVisible());
    EXPECT_FALSE(slot(hint, 1)->isVisible()) << "the longer list's amount no longer shows";
    // The shorter list forgets the second slot: its state stays as the longer list left it.
    hint->refreshCostStates();
    hint->applyCostStates();
    EXPECT_EQ(stateOf(part(slot(hint, 0), "Icon")), "Enabled");
    EXPECT_EQ(stateOf(part(slot(hint, 1), "Icon")), "Highlight");
    // B is no longer looked up by name once the shorter list replaces it.
    EXPECT_EQ(hint->getItemNode(costB()), nullptr);

    // Hidden, the states are left alone.
    hint->hide();
    EXPECT_FALSE(hint->isVisible());
    // Stock of A drops to zero, but a hidden hint's applyCostStates still leaves the icon as
    // "Enabled".
    level->addResource(costA(), -2000);
    hint->applyCostStates();
    EXPECT_EQ(stateOf(part(slot(hint, 0), "Icon")), "Enabled");
}

TEST_F(HintsFixture, PanelWithoutItemsOrLevelChangesNothing)
{
    // With no Items part, showItems neither shows the panel nor clears its hidden flag.
    GBaseHintsNode* bare = makeBuildingHint(false);
    bare->setVisible(false);
    bare->showItems(root.get(), nameCounts({{"HintTestCostA", 5}}), Map<NameId, s32>());
    EXPECT_FALSE(bare->isVisible());
    EXPECT_TRUE(bare->isHidden());

    GBaseHintsNode* unlinked = makeBuildingHint();
    unlinked->setLinks(nullptr, nullptr);
    // Without a level there is no stock to compare against, so the cost state is empty and
    // showItems sets no icon state.
    EXPECT_TRUE(unlinked->costStateFor(costA(), 1).isEmpty());
    unlinked->showItems(root.get(), nameCounts({{"HintTestCostA", 5}}), Map<NameId, s32>());
    EXPECT_EQ(stateOf(part(slot(unlinked, 0), "Icon")), "");
}

TEST_F(HintsFixture, YieldRowByKindAndTypeWithTitle)
{
    GBuildingNode* house = nullptr;
    // Picks the building named Place2 out of the fixture level, to act as the house whose
    // description the tests pass.
    for (GBuildingNode* building : level->getAllBuildings())
        if (building->getName() == NameId("Place2"))
            house = building;
    ASSERT_NE(house, nullptr);
    BuildingDescription* apartment = house->getDescription();
    ASSERT_NE(apartment, nullptr);
    ASSERT_EQ(apartment->kind, BuildingKind_Apartment);

    // The descriptions as the game reads them: "Name" tells the buildings apart, "Type" is the kind.
    RefPtr<GObjectsConfig> objects(new GObjectsConfig());
    objects->read(readerOver(R"(<ObjectsConfiguration>
  <Building><Name Value="Doctor1"/><Type Value="Service"/><DisplayName Value="Doctor1"/></Building>
  <Building><Name Value="Farm1"/><Type Value="Produce"/><DisplayName Value="Farm1"/></Building>
  <Building><Name Value="LumberMill2"/><Type Value="Produce"/><DisplayName Value="LumberMill2"/></Building>
  <Building><Name Value="Smithy1"/><Type Value="Produce"/><DisplayName Value="Smithy1"/></Building>
  <Building><Name Value="Market1"/><Type Value="Produce"/><DisplayName Value="Market1"/></Building>
  <Building><Name Value="FastFood1"/><Type Value="Commercial"/><GuestsBonus Value="0.5"/>
    <DisplayName Value="FastFood1"/></Building>
  <Building><Name Value="TentMiracles1"/><Type Value="Commercial"/><GuestsBonus Value="2"/>
    <DisplayName Value="TentMiracles1"/></Building>
  <Building><Name Value="Treasury1"/><Type Value="Commercial"/><DisplayName Value="Treasury1"/></Building>
  <Building><Name Value="Empty1"/><Type Value="Apartment"/><DisplayName Value="Empty1"/></Building>
  <Building><Name Value="Unknown1"/><Type Value="Commercial"/><DisplayName Value="Unknown1"/></Building>
</ObjectsConfiguration>)")
                      .get());
    struct Case
    {
        const char* name;
        std::vector<std::string> texts;
    };
    // Each case lists the text of every element in the yield row, in order. Empty1 and Unknown1
    // produce no elements at all.
    const Case cases[] = {
        {"Doctor1", {"x 5"}},
        {"Farm1", {"+"}},
        {"LumberMill2", {"+"}},
        {"Smithy1", {"+"}},
        {"Market1", {"+", " +", " +", " +"}},
        {"FastFood1", {" +0.5 \\ ", " 1"}},
        {"TentMiracles1", {" +2 \\ ", " 1"}},
        {"Treasury1", {" +10%"}},
        {"Empty1", {}},
        {"Unknown1", {}},
    };
    GBaseHintsNode* hint = makeBuildingHint();
    BaseNode* icons = part(hint, "BuildingIcons");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuildingDescription* description = objects->findBuilding(NameId(c.name));
        ASSERT_NE(description, nullptr);
        // Each fill rebuilds the row, since every case expects exactly its own texts and none left
        // over from the case before.
        hint->fillForBuilding(house, description);
        std::vector<std::string> texts;
        for (BaseNode* element : icons->getChildren())
            texts.push_back(textOf(element));
        EXPECT_EQ(texts, c.texts);
        // The title is the display name between percent signs, not expanded here.
        EXPECT_EQ(textOf(part(hint, "Title")), std::string("%") + c.name + "%");
    }

    // The apartment's income is what the building earns now: a fifth, as nobody serves it.
    hint->fillForBuilding(house, apartment);
    std::vector<std::string> texts;
    // Only text elements are collected, because the apartment's row also holds other elements.
    for (BaseNode* element : icons->getChildren())
        if (nodeCast<TextNode>(element))
            texts.push_back(textOf(element));
    EXPECT_EQ(texts, (std::vector<std::string>{"+1 ", "+5"}));

    // Elements follow one another; the row is centred in the 200-wide panel.
    hint->clearIcons();
    // Elements follow one another left to right, and each raises z by 0.01.
    hint->addIconText(StringW(u"ab"));
    hint->addIconText(StringW(u"abcd"));
    ASSERT_EQ(icons->getChildCount(), 2u);
    EXPECT_EQ(icons->getChildren()[0]->getPosition(), Vector3(0, 0, 0.01f));
    EXPECT_EQ(icons->getChildren()[1]->getPosition(), Vector3(16, 0, 0.02f));
    hint->centerIcons();
    // The two elements start at 0 and 16, and the row measures 48, so centring puts it at (200 −
    // 48) / 2 = 76.
    EXPECT_EQ(icons->getChildren()[0]->getPosition().x, (200 - 48) / 2.0f);
    EXPECT_TRUE(icons->getChildren()[1]->isVisible());

    // Nothing without a building or a description.
    hint->fillForBuilding(nullptr, apartment);
    EXPECT_EQ(icons->getChildCount(), 2u);
}

namespace
{
// The production hint over a 800 x 600 frame: cells 30 x 20 (a 20-wide text in the middle, an
// icon 10 wide), a main arrow 20 x 10. Each state group has its own part of the cell, so every
// state a cell was given stays readable.
struct RowFixture : public HintsFixture
{
    void SetUp() override
    {
        HintsFixture::SetUp();
        // The cell template is made inside the template collection and found there by its name,
        // GameHint1.
        BaseNode* cell = new BaseNode(ContentRef(), collection.get(), nullptr);
        cell->drop();
        cell->setName(NameId("GameHint1"));
        cell->setBounds(Vector3(30, 20, 0));
        addStates(addNode<BaseNode>(cell, "Bg", Vector3(), Vector3(30, 20, 0)), {"Enabled", "Disabled", "Produce"});
        // Splits stands at the cell's right edge, x 30. It follows that edge when the cell widens.
        addStates(addNode<BaseNode>(cell, "Splits", Vector3(30, 0, 0), Vector3(1, 20, 0)),
                  {"LeftCell", "CenterCell", "RightCell"});
        addStates(addNode<BaseNode>(cell, "Sign"), {"PlusEnable", "ArrowEnable"});
        // A 20-wide text at x 5 is centred in the 30-wide cell: (30 − 20) / 2.
        TextNode* text = addNode<TextNode>(cell, "Text", Vector3(5, 0, 0), Vector3(20, 10, 0));
        text->setFont(font.get());
        ControlNode* icon = addNode<ControlNode>(cell, "Icon", Vector3(), Vector3(10, 10, 0));
        addStates(addNode<BaseNode>(icon, "Picture"), {"QuestHammer", "HintTestCostA", "HintTestCostB", "HintTestCostC"});
        // The main arrow template is hidden in the collection. The test expects it to appear as
        // the row's last cell.
        BaseNode* arrow = new BaseNode(ContentRef(), collection.get(), nullptr);
        arrow->drop();
        arrow->setName(NameId("GameHintMainArrow"));
        arrow->setBounds(Vector3(20, 10, 0));
        arrow->setVisible(false);
        // Called once both templates exist, before the hint is made.
        collection->postLoad();

        frame = addNode<BaseNode>(root.get(), "HintHolder", Vector3(), Vector3(800, 600, 0));
        hints = addNode<GHintsNode>(root.get(), "Hints", Vector3(), Vector3());
        hints->setLinks(level, nullptr);
        // The holder of cells is a child of the hint, while the 800 x 600 frame set here bounds
        // where the row may go.
        hints->setHintsHolder(frame);
    }

    // Cells are the holder's children in row order, with the arrow last.
    BaseNode* cell(u32 i) const { return hints->getHolder()->getChildren()[i]; }
    std::string cellPart(u32 i, const char* name) const { return stateOf(part(cell(i), name)); }

    BaseNode* frame = nullptr;
    GHintsNode* hints = nullptr;
};
} // namespace

TEST_F(RowFixture, CellsGoByGroupWithSignsAndEdgeStates)
{
    level->addResource(costA(), 5);
    BaseNode* anchor = addNode<BaseNode>(root.get(), "Button", Vector3(300, 300, 0), Vector3(60, 30, 0));
    ASSERT_NE(hints->getHolder(), nullptr);
    EXPECT_EQ(hints->getHolder()->getParent(), hints);
    EXPECT_EQ(hints->getHolder()->getHintFrame(), frame);

    // A quest tool at 0 gets its cell; other costs at 0 and products at 0 none.
    hints->showItems(anchor,
                     nameCounts({{"QuestHammer", 0}, {"HintTestCostA", 5}, {"HintTestCostB", 1234}, {"Gold", 0}}),
                     nameCounts({{"HintTestCostC", 2}, {"Stone", 0}}));
    ASSERT_EQ(hints->getHolder()->getChildCount(), 5u);
    EXPECT_TRUE(hints->isVisible());
    EXPECT_EQ(hints->getPosition().z, 2900.0f);
    EXPECT_EQ(textOf(part(cell(0), "Text")), "0");
    EXPECT_EQ(stateOf(part(part(cell(0), "Icon"), "Picture")), "QuestHammer");
    EXPECT_EQ(cellPart(0, "Splits"), ""); // a group of one
    EXPECT_EQ(cellPart(0, "Sign"), "PlusEnable");
    // A's 5 are covered by the stock of 5, so "Enabled". B has no stock, so its cell is
    // "Disabled".
    EXPECT_EQ(cellPart(1, "Bg"), "Enabled");
    // A and B form one two-cell group, so it has a left cell and a right cell. QuestHammer alone
    // gets no edge state.
    EXPECT_EQ(cellPart(1, "Splits"), "LeftCell");
    EXPECT_EQ(cellPart(2, "Bg"), "Disabled");
    EXPECT_EQ(textOf(part(cell(2), "Text")), "1,234");
    EXPECT_EQ(cellPart(2, "Splits"), "RightCell");
    // The last cost cell, just before the products, carries the arrow sign.
    EXPECT_EQ(cellPart(2, "Sign"), "ArrowEnable");
    EXPECT_EQ(cellPart(3, "Bg"), "Produce");
    EXPECT_EQ(textOf(part(cell(3), "Text")), "+2");
    EXPECT_EQ(cellPart(3, "Splits"), "");
    EXPECT_TRUE(cell(4)->isVisible()); // the main arrow, last
    EXPECT_EQ(part(cell(4), "Text"), nullptr);
    EXPECT_EQ(hints->getItemNode(costC()), cell(3));
    // The icon is centred in its cell.
    EXPECT_EQ(part(cell(1), "Icon")->getPosition().x, 10.0f);
    // The cells overlap by one; the arrow stands under the middle of the whole width.
    EXPECT_EQ(cell(1)->getPosition(), Vector3(29, 0, 0));
    EXPECT_EQ(cell(3)->getPosition(), Vector3(87, 0, 0));
    // The width 120 is four full 30-wide cells and the height 30 is the cells plus the arrow. The
    // arrow sits at (120 − 20) / 2 = 50, y 20.
    EXPECT_EQ(hints->getHolder()->getBounds(), Vector3(120, 30, 0));
    EXPECT_EQ(cell(4)->getPosition(), Vector3(50, 20, 0));

    // Only products: no sign at all; a middle cell.
    hints->showItems(anchor, Map<NameId, s32>(), nameCounts({{"HintTestCostA", 1}, {"HintTestCostB", 1}, {"HintTestCostC", 1}}));
    // Three product cells and the arrow. Only the three products count as items.
    ASSERT_EQ(hints->getHolder()->getChildCount(), 4u);
    EXPECT_EQ(hints->getItemNodeCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(cellPart(i, "Sign"), "");
    EXPECT_EQ(cellPart(1, "Splits"), "CenterCell");

    // Nothing to show: the arrow alone, the hint stays hidden from view.
    hints->showItems(anchor, Map<NameId, s32>(), Map<NameId, s32>());
    // Only the arrow is left and the hint is not visible.
    EXPECT_EQ(hints->getHolder()->getChildCount(), 1u);
    EXPECT_FALSE(hints->isVisible());
    EXPECT_EQ(hints->getItemNodeCount(), 0u);

    // No anchor: nothing changes.
    hints->showItems(nullptr, nameCounts({{"HintTestCostA", 1}}), Map<NameId, s32>());
    // A call with no anchor leaves the row as the previous call left it.
    EXPECT_EQ(hints->getHolder()->getChildCount(), 1u);
}

TEST_F(RowFixture, TheRowsHolderIsNeitherSavedNorCopied)
{
    BaseNode* anchor = addNode<BaseNode>(root.get(), "Button", Vector3(300, 300, 0), Vector3(60, 30, 0));
    hints->showItems(anchor, nameCounts({{"HintTestCostA", 5}}), Map<NameId, s32>());
    ASSERT_NE(hints->getHolder(), nullptr);
    ASSERT_EQ(hints->getHolder()->getChildCount(), 2u);
    // Counts the direct children that are holder nodes.
    const auto holders = [](const BaseNode* node) {
        u32 count = 0;
        for (const BaseNode* child : node->getChildren())
            count += nodeCast<GHintsHolderNode>(child) ? 1 : 0;
        return count;
    };
    // The hint keeps its row among its children, as it draws it.
    EXPECT_EQ(holders(hints), 1u);

    // The clone is still a hints node, but it has no holder among its children and none linked.
    RefPtr<BaseNode> copy(hints->clone(nullptr, manager.get()));
    ASSERT_TRUE(nodeCast<GHintsNode>(copy.get()));
    EXPECT_EQ(holders(copy.get()), 0u);
    EXPECT_EQ(nodeCast<GHintsNode>(copy.get())->getHolder(), nullptr);

    RefPtr<CFileSystem> files(new CFileSystem());
    RefPtr<CMemoryFile> file(new CMemoryFile(StringW(u"saved.qscn"), 1024));
    // Saving the hint writes its own class name but neither the holder's class nor the names of
    // the GameHint templates its cells came from.
    ASSERT_TRUE(CSceneFile::saveDocument(nullptr, files.get(), hints, file.get()));
    std::string bytes(size_t(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), s32(bytes.size()));
    std::string text; // wide text, its ASCII kept
    for (char c : bytes)
        if (c != 0)
            text.push_back(c);
    EXPECT_NE(text.find("GHintsNode"), std::string::npos) << text;
    EXPECT_EQ(text.find("GHintsHolderNode"), std::string::npos) << text;
    EXPECT_EQ(text.find("GameHint"), std::string::npos) << text;
}

TEST_F(RowFixture, WideTextWidensItsCellOnly)
{
    BaseNode* anchor = addNode<BaseNode>(root.get(), "Button", Vector3(300, 300, 0), Vector3(60, 30, 0));
    // The two texts are "1" and "+12,345,678", each character 4 wide in the test font.
    hints->showItems(anchor, nameCounts({{"HintTestCostA", 1}}), nameCounts({{"HintTestCostC", 12345678}}));
    // "1": 4 wide, 4.8 with its margin: the template's 30 stays.
    EXPECT_EQ(cell(0)->getBounds().x, 30.0f);
    EXPECT_EQ(part(cell(0), "Text")->getPosition().x, 5.0f);
    // "+12,345,678": 11 characters of 4.
    const f32 wide = 44.0f + 44.0f * 0.2f;
    EXPECT_FLOAT_EQ(cell(1)->getBounds().x, wide);
    EXPECT_FLOAT_EQ(part(cell(1), "Bg")->getBounds().x, wide);
    EXPECT_FLOAT_EQ(part(cell(1), "Splits")->getPosition().x, wide);
    // The text and the icon are recentred in the wider cell: (52.8 − 20) / 2 = 16.4 and (52.8 −
    // 10) / 2 = 21.4.
    EXPECT_FLOAT_EQ(part(cell(1), "Text")->getPosition().x, (wide - 20.0f) / 2.0f);
    EXPECT_FLOAT_EQ(part(cell(1), "Icon")->getPosition().x, (wide - 10.0f) / 2.0f);
}

TEST_F(RowFixture, RowStaysInsideTheFrame)
{
    // One 30-wide cell over a 10 x 30 anchor: the holder is 30 x 30 with the arrow.
    struct Case
    {
        const char* where;
        Vector3 anchorAt;
        Vector3 holderAt;
        Vector3 arrowAt;
        f32 arrowTurn;
    };
    // Centred: holder x = 300 + 5 − 15 = 290, y = 300 − 30 = 270, arrow at (30 − 20) / 2 = 5. On
    // the right the holder's right edge is kept at 795, and on the left its x at 5. The arrow's x
    // stays within 0 to 10. Near the top the row drops to y 50 and the arrow, at the row's top,
    // turns 180.
    const Case cases[] = {
        {"centred", Vector3(300, 300, 0), Vector3(290, 270, 1), Vector3(5, 20, 0), 0},
        {"top", Vector3(300, 10, 0), Vector3(290, 50, 1), Vector3(25, 0, 0), 180},
        {"left", Vector3(5, 300, 0), Vector3(5, 270, 1), Vector3(0, 20, 0), 0},
        {"right", Vector3(785, 300, 0), Vector3(765, 270, 1), Vector3(10, 20, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        BaseNode* anchor = addNode<BaseNode>(root.get(), "Button", c.anchorAt, Vector3(10, 30, 0));
        hints->showItems(anchor, nameCounts({{"HintTestCostA", 1}}), Map<NameId, s32>());
        ASSERT_EQ(hints->getHolder()->getChildCount(), 2u);
        EXPECT_EQ(hints->getHolder()->getPosition(), c.holderAt);
        EXPECT_EQ(cell(1)->getPosition(), c.arrowAt);
        EXPECT_EQ(cell(1)->getRotation().z, c.arrowTurn);
        // Each case's anchor is removed so the next case starts with only its own.
        root->removeChild(anchor);
    }

    // Without a frame the row is only sized.
    hints->setHintsHolder(nullptr);
    BaseNode* anchor = addNode<BaseNode>(root.get(), "Button", Vector3(100, 100, 0), Vector3(10, 30, 0));
    hints->showItems(anchor, nameCounts({{"HintTestCostA", 1}}), Map<NameId, s32>());
    EXPECT_EQ(hints->getHolder()->getBounds(), Vector3(30, 30, 0));
    EXPECT_EQ(hints->getHolder()->getPosition(), Vector3(765, 270, 1));
}
