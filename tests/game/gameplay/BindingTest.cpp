// The play screen's binding: every node of the kit's file found in its place, and variants of the
// file that lack a node, hold one of the wrong class or put two check boxes on one goals line.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/objectives/GoalsController.h"

#include <gtest/gtest.h>

namespace
{
// Every table entry goes through this implicit upcast so the Bound struct receives a plain
// BaseNode* whatever the getter's own node class is. A null pointer passes through unchanged,
// which the checks below rely on to spot an unbound field.
BaseNode* asNode(BaseNode* node)
{
    return node;
}

// The nodes a bound field points at, by name, so that a field bound to the wrong node shows.
struct Bound
{
    // The member name as text. It only labels failure messages and is matched against the unbound
    // lists of the variant test, so renaming an entry here means renaming it there too.
    const char* field;
    // Whatever the scene's getter returned when the table was built; null when the binding found
    // no node.
    BaseNode* node;
    // The node name the field must resolve to. Several fields share a name ("Tab1", "ProgressBar",
    // "IncomeText"), so a match here alone does not prove the right node was chosen.
    const char* name;
};

// Calls every getter once, at the moment of the call. The table therefore shows the scene's
// binding as it stands after loading or parsing, and a fresh call is needed for each scene.
std::vector<Bound> boundFields(const GGamePlayScene& s)
{
    return {
        {"gameMenu", s.getGameMenu(), "GameMenu"},
        {"upperPanel", s.getUpperPanel(), "UpperPanel"},
        {"startLevelButton", s.getStartLevelButton(), "StartLevelButton"},
        {"hintHolder", s.getHintHolder(), "HintHolder"},
        {"goldNode", s.getGoldNode(), "GoldNode"},
        {"goldIncomeText", asNode(s.getGoldIncomeText()), "IncomeText"},
        {"goldProgressBar", asNode(s.getGoldProgressBar()), "ProgressBar"},
        {"incomeTableText", asNode(s.getIncomeTableText()), "IncomeText"},
        {"attackProgressBar", asNode(s.getAttackProgressBar()), "AttackProgressBar"},
        {"timeNode", s.getTimeNode(), "TimeNode"},
        {"timeProgressBar", asNode(s.getTimeProgressBar()), "TimeProgressBar"},
        {"nextStageButton", asNode(s.getNextStageButton()), "NextStageButton"},
        {"actionsTabScene", asNode(s.getActionsTabScene()), "ActionsTabScene"},
        {"actionsPage1", s.getActionsPage1(), "Tab1"},
        {"selectBuildingGroupTabScene", asNode(s.getSelectBuildingGroupTabScene()), "SelectBuildingGroupTabScene"},
        {"buildGroupPages[0]", s.getBuildGroupPage(0), "Tab1"},
        {"buildGroupPages[3]", s.getBuildGroupPage(3), "Tab4"},
        {"buildLists[0]", asNode(s.getBuildList(0)), "ApartmentBuildList"},
        {"buildLists[1]", asNode(s.getBuildList(1)), "CommercialBuildList"},
        {"buildLists[2]", asNode(s.getBuildList(2)), "ServiceBuildList"},
        {"buildLists[3]", asNode(s.getBuildList(3)), "MunicipalBuildList"},
        {"actionsPage2", s.getActionsPage2(), "Tab2"},
        {"resourcesTabScene", asNode(s.getResourcesTabScene()), "ResourcesTabScene"},
        {"resourcesPage1", s.getResourcesPage1(), "Tab1"},
        {"materialsList", asNode(s.getMaterialsList()), "MaterialsList"},
        {"resourcesPage2", s.getResourcesPage2(), "Tab2"},
        {"workersList", asNode(s.getWorkersList()), "WorkersList"},
        {"workersProgressBar", asNode(s.getWorkersProgressBar()), "ProgressBar"},
        {"tab3", s.getTab(3), "Tab3"},
        {"progressNode", asNode(s.getProgressNode()), "ProgressNode"},
        {"progressHintText", asNode(s.getProgressHintText()), "HintText"},
        {"tab4", s.getTab(4), "Tab4"},
        {"tab5", s.getTab(5), "Tab5"},
        {"tab6", s.getTab(6), "Tab6"},
        {"buyList", asNode(s.getBuyList()), "BuyList"},
        {"sellList", asNode(s.getSellList()), "SellList"},
        {"materialsAmountText", asNode(s.getAmountText(0)), "MaterialsAmountText"},
        {"goldAmountText", asNode(s.getAmountText(1)), "GoldAmountText"},
        {"guestsText", asNode(s.getAmountText(2)), "GuestsText"},
        {"stoneAmountText", asNode(s.getAmountText(3)), "StoneAmountText"},
        {"crystalAmountText", asNode(s.getAmountText(4)), "CrystalAmountText"},
        {"foodAmountText", asNode(s.getAmountText(5)), "FoodAmountText"},
        // The goals controller exists with the tab scene and binds its list there.
        {"goalsList", asNode(s.getGoalsController() ? s.getGoalsController()->getGoalsList() : nullptr), "List"},
    };
}

// Looks only at the direct children of node, never at node itself or deeper descendants. A child
// with no current state is skipped, and a node with no children gives false.
bool inState(const BaseNode* node, const char* state)
{
    for (const BaseNode* part : node->getChildren())
        if (part->getCurrentState() && part->getCurrentState()->getName() == NameId(state))
            return true;
    return false;
}

// Three goal lines go into the goals node. Line1 has a label and two boxes, Line2 only a label,
// and Line3 one box. The variant test expects First and Third to be collected, not Second.
const char* kTwoCheckBoxes = R"(
<SceneNode Type="ControlNode"><Properties><string Name="Name" Value="Line1"/></Properties>
  <SceneNode Type="TextNode"><Properties><string Name="Name" Value="Label"/></Properties></SceneNode>
  <SceneNode Type="CheckBoxNode"><Properties><string Name="Name" Value="First"/></Properties></SceneNode>
  <SceneNode Type="CheckBoxNode"><Properties><string Name="Name" Value="Second"/></Properties></SceneNode>
</SceneNode>
<SceneNode Type="ControlNode"><Properties><string Name="Name" Value="Line2"/></Properties>
  <SceneNode Type="TextNode"><Properties><string Name="Name" Value="Label"/></Properties></SceneNode>
</SceneNode>
<SceneNode Type="ControlNode"><Properties><string Name="Name" Value="Line3"/></Properties>
  <SceneNode Type="CheckBoxNode"><Properties><string Name="Name" Value="Third"/></Properties></SceneNode>
</SceneNode>)";
} // namespace

TEST(GamePlayBindingTest, EveryFieldOfTheKitFileIsBoundToItsNode)
{
    PlayStage play;
    ASSERT_TRUE(play.level);
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getName(), NameId("GamePlayScene"));
    // A fresh table from this scene; each entry must be bound and must carry its expected name.
    for (const Bound& bound : boundFields(*scene))
    {
        // The ASSERT stops the test at the first null field, so the name check on the next line
        // never dereferences null.
        ASSERT_TRUE(bound.node) << bound.field;
        EXPECT_EQ(bound.node->getName(), NameId(bound.name)) << bound.field;
    }
    // Bound under their own parents, not any node of that name.
    EXPECT_EQ(scene->getIncomeTableText()->getParent()->getName(), NameId("Clipper"));
    // A pointer comparison: the bar must sit directly on the bound second resources page, not
    // under another node of the same name.
    EXPECT_EQ(scene->getWorkersProgressBar()->getParent(), scene->getResourcesPage2());
    // Whatever the file says: the workers list shows, its progress bar does not.
    EXPECT_TRUE(scene->getWorkersList()->isVisible());
    EXPECT_FALSE(scene->getWorkersProgressBar()->isVisible());
    // The player is not heroic.
    EXPECT_TRUE(inState(scene->getTimeProgressBar(), "WithoutTime"));
    // The building hint is the kit's hint panel; the goals list fills at run time.
    ASSERT_NE(scene->getBuildingHint(), nullptr);
    // The hint must be a direct child of the bound game menu, again compared by pointer.
    EXPECT_EQ(scene->getBuildingHint()->getParent(), scene->getGameMenu());
    ASSERT_NE(scene->getInventory(), nullptr);
    // An exact match on the reported type id, not an isKindOf check.
    EXPECT_EQ(scene->getInventory()->getTypeId(), 2033);
    // The kit's goals node holds no check boxes until lines are added, so none are collected at
    // load.
    EXPECT_TRUE(scene->getGoalCheckBoxes().isEmpty());
}

TEST(GamePlayBindingTest, VariantsOfTheFileLoseOnlyWhatTheyLack)
{
    PlayStage play;
    const std::string kit = kitText("scenes/GamePlayScene.qscn");
    const std::string goalsNode = R"(Value="GoalsNode"/>)";
    // The goals node is found by its Value attribute. The ASSERT keeps the insertion below from
    // computing a position from npos.
    const size_t goals = kit.find(goalsNode);
    ASSERT_NE(goals, std::string::npos);
    std::string twoBoxes = kit;
    // Inserts right after the first "</Properties>" that follows the goals name, so the lines land
    // inside the goals node as its children. The offset is the found position plus 13, the length
    // of "</Properties>".
    twoBoxes.insert(kit.find("</Properties>", goals) + std::string("</Properties>").size(), kTwoCheckBoxes);
    // One variant of the kit file per case. Renaming GameMenu or Scene is expected to leave every
    // field unbound. Renaming ActionsTabScene unbinds everything under it. Turning the time bar
    // into a plain progress bar unbinds just that field.
    struct Case
    {
        const char* name;
        std::string text;
        // A single "*" stands for every field of the table.
        std::vector<const char*> unbound; // every other field is bound
        // The number of goal check boxes the parsed scene must collect.
        u32 checkBoxes;
    } cases[] = {
        {"kit", kit, {}, 0},
        {"no GameMenu", replaced(kit, R"(Value="GameMenu")", R"(Value="Menu")"), {"*"}, 0},
        {"no Scene", replaced(kit, R"(Value="Scene")", R"(Value="Stage")"), {"*"}, 0},
        {"no ActionsTabScene",
         replaced(kit, R"(Value="ActionsTabScene")", R"(Value="Tabs")"),
         {"actionsTabScene", "actionsPage1", "selectBuildingGroupTabScene", "buildGroupPages[0]", "buildGroupPages[3]",
          "buildLists[0]", "buildLists[1]", "buildLists[2]", "buildLists[3]", "actionsPage2", "resourcesTabScene",
          "resourcesPage1", "materialsList", "resourcesPage2", "workersList", "workersProgressBar", "tab3",
          "progressNode", "progressHintText", "tab4", "tab5", "tab6", "buyList", "sellList", "goalsList"},
         0},
        {"time bar of the wrong class",
         replaced(replaced(kit, R"(Type="GProgressBarWithCheckpointsNode")", R"(Type="ProgressBarNode")"),
                  R"(Name="KnobType" Value="1")", R"(Name="KnobType" Value="0")"),
         {"timeProgressBar"},
         0},
        {"no GoldBurstController", replaced(kit, R"(Value="GoldBurstController")", R"(Value="Burst")"),
         {"incomeTableText"}, 0},
        {"goals line with two check boxes", twoBoxes, {}, 2},
    };
    for (const Case& c : cases)
    {
        RefPtr<GGamePlayScene> scene = play.parse(c.text);
        ASSERT_TRUE(scene) << c.name;
        // The star is honoured only as the first entry; an empty list means every field must be
        // bound.
        const bool none = !c.unbound.empty() && std::string(c.unbound[0]) == "*";
        for (const Bound& bound : boundFields(*scene))
        {
            bool expectUnbound = none;
            // Once a field is found in the list, the || keeps the flag set for the rest of the
            // loop.
            for (const char* field : c.unbound)
                expectUnbound = expectUnbound || std::string(field) == bound.field;
            // Compares in both directions: a listed field that is bound fails, and so does an
            // unlisted field that is null.
            EXPECT_EQ(bound.node == nullptr, expectUnbound) << c.name << ": " << bound.field;
        }
        const Array<CheckBoxNode*>& boxes = scene->getGoalCheckBoxes();
        // An ASSERT, so the index reads below cannot run past a shorter array.
        ASSERT_EQ(boxes.getSize(), c.checkBoxes) << c.name;
        if (c.checkBoxes == 2)
        {
            // One box per line that has one, in line order: First from Line1 and Third from Line3.
            // Second, the extra box on Line1, is left out.
            EXPECT_EQ(boxes[0]->getName(), NameId("First"));
            EXPECT_EQ(boxes[1]->getName(), NameId("Third"));
            // The collected First is hidden, while Second, which is not collected, stays visible.
            EXPECT_FALSE(boxes[0]->isVisible());
            EXPECT_TRUE(scene->findChild(NameId("Second"))->isVisible());
        }
    }
}

TEST(GamePlayBindingTest, AWideScreenPlayerGetsTheWideHintHolder)
{
    PlayStage play;
    // Each setting is changed before a scene is loaded. The heroic check below loads a second
    // scene instead of inspecting the first.
    play.player()->setBool(SettingKey::AutoWideMode, true);
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene && scene->getHintHolder());
    EXPECT_EQ(scene->getHintHolder()->getName(), NameId("HintHolderWide"));
    // A heroic player sees the time bar with the clock.
    play.player()->setBool(SettingKey::HeroicMode, true);
    RefPtr<GGamePlayScene> heroic = play.loadKitScene();
    EXPECT_TRUE(inState(heroic->getTimeProgressBar(), "WithTime"));
}

TEST(GamePlayBindingTest, TheClassAnswersItsIdentity)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getTypeId(), 2015);
    // Every id in this chain must be reported by isKindOf, down to 0, while 2056 below must not.
    for (s32 kind : {2015, 2000, 7, 6, 0})
        EXPECT_TRUE(scene->isKindOf(kind)) << kind;
    EXPECT_FALSE(scene->isKindOf(2056));
    // The scene's update object must run at an interval of 20.
    EXPECT_EQ(scene->getUpdateObject()->getInterval(), 20u);
    // Only the game category bit of the event mask is tested; other bits may be set or clear.
    EXPECT_TRUE(scene->getEventMask() & EVENT_CATEGORY_GAME);
    // A copy binds its own nodes.
    RefPtr<BaseNode> copy(scene->clone(nullptr, nullptr));
    // nodeCast yields null if the clone is not of the play-screen class, and the ASSERT below
    // catches that.
    GGamePlayScene* cloned = nodeCast<GGamePlayScene>(copy.get());
    ASSERT_TRUE(cloned && cloned->getTimeProgressBar());
    // Different pointers show the copy's field was bound to the copy's own child, not carried over
    // from the original.
    EXPECT_NE(cloned->getTimeProgressBar(), scene->getTimeProgressBar());
}
