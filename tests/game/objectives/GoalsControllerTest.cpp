// The goals panel over a code-built "Tab4" > "GoalsNode" > "List" whose item template holds a
// "GoalCheckBoxNode" with check states that end: lines for activated objectives, ticks, one
// rebuild after the last tick's animation, and what a missing box, a missing list or a repeated
// report change.
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeEvents.h"
#include "game/objectives/GoalsController.h"
#include "game/objectives/Objective.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/engine/nodes/NodeWorld.h"
#include "tests/engine/scene/NodeTestSupport.h"
#include "tests/game/objectives/ObjectiveTestSupport.h"

namespace
{
// An objective whose completion the test sets.
class PlainObjective : public GObjective
{
public:
    explicit PlainObjective(const char* text, bool isHidden = false) : description(text) { hidden = isHidden; }
    bool checkCompleted(bool) override { return completed; }
    StringW descriptionText(bool) const override { return StringW(description); }
    StringW progressText() const override { return progress; }
    const char* description;
    StringW progress;
};

class GoalsControllerTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        dictionary.set("Build", u"Build three");
        BaseNode* element = addTemplate("Goals");
        BaseNode* item = add<ControlNode>(element, "Element", Vector3(), Vector3(100.0f, 20.0f, 0.0f));
        auto* box = add<CheckBoxNode>(item, "GoalCheckBoxNode", Vector3(), Vector3(100.0f, 20.0f, 0.0f));
        box->setTemplateName(NameId("Box"));
        add<TextNode>(box, "Text");
        BaseNode* look = addTemplate("Box");
        // Check states that run until the test reports their end.
        BaseNode* mark = add<BaseNode>(look, "Mark");
        for (const char* state : {"NormalCheck", "FocusCheck", "NormalCheckHover", "FocusCheckHover"})
            giveState(mark, makeState(state, {100000}));
        tabs = add<ControlNode>(scene, "ActionsTabScene");
        BaseNode* goals = add<ControlNode>(add<ControlNode>(tabs, "Tab4"), "GoalsNode");
        list = add<ListNode>(goals, "List", Vector3(), Vector3(100.0f, 200.0f, 0.0f));
        list->setTemplateName(NameId("Goals"));
        show();
        controller = RefPtr<GGoalsController>(new GGoalsController(scene));
        controller->bindPanel(tabs);
    }
    void TearDown() override
    {
        controller = RefPtr<GGoalsController>();
        ControlWorld::TearDown();
    }

    void post(CEvent* event)
    {
        scene->callPostHandlers(event);
        event->drop();
    }
    void activate(GObjective* objective) { post(new GObjectiveActivatedEvent(objective, NameId())); }
    void complete(GObjective* objective)
    {
        objective->completed = true;
        post(new GObjectiveCompletedEvent(objective, NameId()));
    }
    CheckBoxNode* box(s32 slot) const
    {
        BaseNode* item = list->getItemNode(slot);
        return item ? nodeCast<CheckBoxNode>(item->findChild(NameId("GoalCheckBoxNode"), 1)) : nullptr;
    }
    // The check box reports the end of a state it played.
    void stateEnded(CheckBoxNode* node, const char* state)
    {
        RefPtr<CEvent> event(new CAnimStateFinishedEvent(node, NameId(state)));
        node->callPostHandlers(event.get());
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (s32 i = 0; i < list->getItemsCount(); ++i)
            out.push_back(box(i) ? text(box(i)->getText()) : "-");
        return out;
    }

    DictionaryScope dictionary;
    ControlNode* tabs = nullptr;
    ListNode* list = nullptr;
    RefPtr<GGoalsController> controller;
};
} // namespace

TEST_F(GoalsControllerTest, ListsTicksAndRebuildsOnce)
{
    ASSERT_EQ(list, controller->getGoalsList());
    RefPtr<PlainObjective> a(new PlainObjective("%Build%")), b(new PlainObjective("")), c(new PlainObjective("c"));
    RefPtr<PlainObjective> hidden(new PlainObjective("h", true));
    a->progress = StringW(u"1/3");
    activate(a.get());
    activate(hidden.get());
    activate(b.get());
    activate(nullptr);
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"Build three (1/3)", " ()"}), lines());
    complete(hidden.get()); // never listed: nothing changes
    EXPECT_EQ(0, controller->getPendingChecks());

    // Two completions before the first animation ends: both ticked, one rebuild after the second.
    a->progress = StringW(u"3/3");
    complete(a.get());
    complete(b.get());
    EXPECT_EQ(2, controller->getPendingChecks());
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_EQ("Build three (3/3)", text(box(0)->getText()));
    activate(c.get()); // recorded, shown at the rebuild
    EXPECT_EQ(2, list->getItemsCount());
    stateEnded(box(0), "NormalCheck");
    stateEnded(box(0), "NormalCheck"); // a second report of the same box counts once
    EXPECT_EQ(1, controller->getPendingChecks());
    EXPECT_EQ(2, list->getItemsCount());
    // A hovered box ends its hover form of the check: that releases the list too.
    stateEnded(box(1), "NormalCheckHover");
    EXPECT_EQ(0, controller->getPendingChecks());
    EXPECT_EQ((V{"c ()"}), lines());
    EXPECT_FALSE(box(0)->isChecked());
    EXPECT_EQ(1u, controller->getObjectives().getSize());

    // Another state's end, or a box the panel never ticked, changes nothing.
    stateEnded(box(0), "Normal");
    EXPECT_EQ(0, controller->getPendingChecks());

    // Destroyed, the controller leaves the scene's post-handlers and the shown lines' boxes.
    CheckBoxNode* line = box(0);
    EXPECT_EQ(1u, line->getPostHandlers().getSize());
    controller = RefPtr<GGoalsController>();
    EXPECT_TRUE(line->getPostHandlers().isEmpty());
    EXPECT_TRUE(scene->getPostHandlers().isEmpty());
}

TEST_F(GoalsControllerTest, MissingBoxMissingListAndCleanUp)
{
    // Completing the last objective leaves an empty list.
    RefPtr<PlainObjective> a(new PlainObjective("a")), b(new PlainObjective("b"));
    activate(a.get());
    complete(a.get());
    stateEnded(box(0), "FocusCheck");
    EXPECT_EQ(0, list->getItemsCount());
    EXPECT_TRUE(controller->getObjectives().isEmpty());

    // The line lost its box: ticking it changes nothing and never counts below zero.
    activate(b.get());
    ASSERT_EQ(1, list->getItemsCount());
    RefPtr<BaseNode> removed = RefPtr<BaseNode>::shared(box(0));
    removed->getParent()->removeChild(removed.get());
    removed->removePostHandler(controller.get());
    complete(b.get());
    EXPECT_EQ(0, controller->getPendingChecks());
    RefPtr<CEvent> checked(new GObjectivesCheckedEvent());
    scene->callPostHandlers(checked.get());
    EXPECT_EQ(0, list->getItemsCount());

    // Without a bound list every operation does nothing.
    RefPtr<GGoalsController> unbound(new GGoalsController(scene));
    unbound->bindPanel(nullptr);
    unbound->bindPanel(scene);
    EXPECT_EQ(nullptr, unbound->getGoalsList());
    RefPtr<PlainObjective> c(new PlainObjective("c"));
    activate(c.get());
    complete(c.get());
    EXPECT_TRUE(unbound->getObjectives().isEmpty());
    unbound = RefPtr<GGoalsController>();
    EXPECT_EQ(1u, scene->getPostHandlers().getSize());
}

// A line's box shows only what the objectives report: the player's pointer neither ticks nor
// clears it, and a box the pointer rests on still plays the plain check when its goal is met.
TEST_F(GoalsControllerTest, ThePointerLeavesTheBoxesAlone)
{
    RefPtr<PlainObjective> a(new PlainObjective("a")), b(new PlainObjective("b"));
    activate(a.get());
    activate(b.get());
    for (int i = 0; i < 2; ++i)
    {
        mouse(26, 50, 10);
        clickAt(50, 10);
        EXPECT_FALSE(box(0)->isChecked()) << "click " << i;
    }
    EXPECT_FALSE(box(0)->isFocused());
    EXPECT_FALSE(box(0)->isHovered());
    for (const std::string& line : take())
        EXPECT_EQ(std::string::npos, line.find("GoalCheckBoxNode")) << line;

    complete(a.get());
    BaseNode* mark = box(0)->getTemplateRoot()->findChild(NameId("Mark"), 1);
    ASSERT_NE(nullptr, mark->getCurrentState());
    EXPECT_EQ("NormalCheck", std::string(mark->getCurrentState()->getName().getName().c_str()));
    stateEnded(box(0), "NormalCheck");
    EXPECT_EQ((std::vector<std::string>{"b ()"}), lines());
}

// The box's own animation reports the end of its check state through its template root.
TEST_F(GoalsControllerTest, TheCheckAnimationReleasesTheList)
{
    BaseNode* quick = addTemplate("QuickBox");
    giveState(add<BaseNode>(quick, "Mark"), makeState("NormalCheck", {100}));
    collection->postLoad();
    RefPtr<PlainObjective> a(new PlainObjective("a")), b(new PlainObjective("b"));
    activate(a.get());
    activate(b.get());
    box(0)->setTemplateName(NameId("QuickBox"));
    complete(a.get());
    EXPECT_EQ(1, controller->getPendingChecks());
    for (int i = 0; i < 3; ++i)
    {
        scene->getScheduler()->update(50);
        flush();
    }
    EXPECT_EQ(0, controller->getPendingChecks());
    EXPECT_EQ(1, list->getItemsCount());
    EXPECT_EQ("b ()", text(box(0)->getText()));
}

// A description naming a long entry many times is expanded no further than a line can show.
TEST_F(GoalsControllerTest, ALineOfAHugeDescriptionStaysWithinWhatTextShows)
{
    const std::u16string big(1 << 18, u'x');
    dictionary.set("Big", big.c_str());
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += "%Big%";
    RefPtr<PlainObjective> huge(new PlainObjective(many.c_str()));
    activate(huge.get());
    ASSERT_NE(nullptr, box(0));
    const StringW line = box(0)->getText();
    EXPECT_LE(line.length(), TextNode::MaxShownLength + 1 + 3);
    EXPECT_EQ(u'x', line[0]);
}
