// The tutorial script reader over small documents: flags, children, arrows, actions, elements in
// the empty form, documents that end early; and the actions as each Type reads them, with the
// requests they post.
#include "engine/core/Logger.h"
#include "game/objectives/TutorialScript.h"
#include "engine/scene/SceneManager.h"
#include "game/world/GameLevelScene.h"
#include "tests/support/XmlTestSupport.h"
#include "tests/game/objectives/ObjectiveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Makes a new list and reads the whole document into it through readerOver. The list comes back
// even when readXML returns false, so tests can inspect the steps read before a failure. readXML's
// result goes to *complete only when a pointer is given.
RefPtr<GTutorialHintList> readScript(const std::string& xml, bool* complete = nullptr)
{
    RefPtr<GTutorialHintList> list(new GTutorialHintList());
    const bool ok = list->readXML(*readerOver(xml));
    if (complete)
        *complete = ok;
    return list;
}

// The only step of a script of one hint.
RefPtr<GTutorialHint> readHint(const std::string& hint)
{
    // Wraps the hint in a Tutorial root. A count other than one records a failure, but the test
    // still goes on with hint 0.
    RefPtr<GTutorialHintList> list = readScript("<Tutorial>" + hint + "</Tutorial>");
    EXPECT_EQ(list->getCount(), 1u) << hint;
    // Returns the list's first hint through a RefPtr of its own, since the local list goes out of
    // scope here.
    return RefPtr<GTutorialHint>::shared(list->getHint(0));
}

// Turns wide strings into narrow ones, so whole lists of texts can be compared with EXPECT_EQ and
// printed on failure.
std::vector<std::string> texts(const Array<StringW>& values)
{
    std::vector<std::string> out;
    for (const StringW& value : values)
        out.push_back(text(value));
    return out;
}

// Gathers the kind of each action in order. In these tests a MouseClick action reads 2 and the
// message's timed action reads 1.
std::vector<s32> kinds(const GTutorialHint& hint)
{
    std::vector<s32> out;
    for (const RefPtr<GTutorialAction>& action : hint.actions)
        out.push_back(action->kind());
    return out;
}
} // namespace

// A hint with no attributes or children: every flag is false except GroundVisible. With no actions
// it waits for no press, yet isDone(nullptr) is still false.
TEST(TutorialScriptTest, FlagsAreTrueOnlyForTrueAndABareHintHasItsDefaults)
{
    RefPtr<GTutorialHint> bare = readHint("<Hint></Hint>");
    EXPECT_FALSE(bare->Tip || bare->MessageBox || bare->Brunhale || bare->Quest || bare->Darkening ||
                 bare->SmallWindow || bare->ObjectiveComplete);
    EXPECT_TRUE(bare->GroundVisible);
    EXPECT_FALSE(bare->IsTutorial);
    EXPECT_TRUE(bare->Text.isEmpty() && bare->actions.isEmpty() && bare->arrows.isEmpty());
    EXPECT_TRUE(bare->waitsForNoPress());
    EXPECT_FALSE(bare->isDone(nullptr));

    RefPtr<GTutorialHint> set = readHint(
        "<Hint Tip='true' MessageBox='true' Brunhale='true' Quest='true' Darkening='true' SmallWindow='true'"
        " ObjectiveComplete='true' ObjectiveName='Build'/>");
    EXPECT_TRUE(set->Tip && set->MessageBox && set->Brunhale && set->Quest && set->Darkening && set->SmallWindow &&
                set->ObjectiveComplete);
    EXPECT_EQ(text(set->ObjectiveName), "Build");

    // Only the exact lowercase "true" sets a flag. "True", "1", "TRUE", " true" and an empty value
    // all leave Tip false.
    for (const char* value : {"True", "1", "TRUE", " true", ""})
        EXPECT_FALSE(readHint(std::string("<Hint Tip='") + value + "'/>")->Tip) << value;
}

TEST(TutorialScriptTest, ChildrenFillTheirFields)
{
    // Vector values take their numbers in order, whatever the separators: "10;-20;30" and "x5y6z7"
    // both give three numbers. Missing numbers read 0, so "1 2" gives (1, 2, 0) and "" gives the
    // zero vector. The unknown child is skipped without breaking the run of Text children, which
    // are appended in document order.
    RefPtr<GTutorialHint> hint = readHint(R"(<Hint>
        <Position Value="10;-20;30"/><PositionQuest Value="1 2"/><TextPosition Value="x5y6z7"/>
        <TextPositionQuest Value=""/><Hole Position="400;300"/>
        <Text Value="%First%"/><Unknown Value="skipped"/><Text Value="%Second%"/><TextQuest Value="%Q%"/>
        <GroundVisible Value="True"/><ImageFilename Value="a/b.png"/><IsTutorial/>
        <BrunhaleState Value="Happy"/><BrunhaleAlign Value="Left"/><WindowAlign Value="Top"/>
        <CharacterLeft Value="L"/><CharacterRight Value="R"/>
    </Hint>)");
    EXPECT_EQ(hint->Position, Vector3(10, -20, 30));
    EXPECT_EQ(hint->PositionQuest, Vector3(1, 2, 0));
    EXPECT_EQ(hint->TextPosition, Vector3(5, 6, 7));
    EXPECT_EQ(hint->TextPositionQuest, Vector3(0, 0, 0));
    EXPECT_EQ(hint->holeCenter, Vector2(400, 300));
    EXPECT_EQ(hint->holeSize, Vector2(0, 0)); // no "Size"
    EXPECT_EQ(texts(hint->Text), (std::vector<std::string>{"%First%", "%Second%"}));
    EXPECT_EQ(texts(hint->TextQuest), (std::vector<std::string>{"%Q%"}));
    // GroundVisible is true by default, but Value="True" is not the exact "true", so it reads
    // false here.
    EXPECT_FALSE(hint->GroundVisible);
    EXPECT_STREQ(hint->ImageFilename.c_str(), "a/b.png");
    // IsTutorial has no Value; the element being there is enough to set it.
    EXPECT_TRUE(hint->IsTutorial);
    EXPECT_EQ(text(hint->BrunhaleState) + text(hint->BrunhaleAlign) + text(hint->WindowAlign) +
                  text(hint->CharacterLeft) + text(hint->CharacterRight),
              "HappyLeftTopLR");
}

TEST(TutorialScriptTest, ArrowAnglesComeIntoRangeAndEndlessOnesReadZero)
{
    struct Case
    {
        const char* rotation; // null: no attribute
        f32 angle;
    };
    // Angles come into the range 0 to 360. For example, -90 + 360 = 270 and 450 - 360 = 90. A
    // positive multiple of 360 such as 720 ends at 360, not 0, while -360 ends at 0. An infinite
    // or NaN angle and a missing Rotation all read 0.
    const Case cases[] = {{"-90", 270}, {"450", 90}, {"720", 360}, {"360", 360}, {"0", 0},  {"-360", 0},
                          {nullptr, 0}, {"1e999", 0}, {"-1e999", 0}, {"nan", 0},  {"45.5", 45.5f}};
    for (const Case& c : cases)
    {
        const std::string rotation = c.rotation ? std::string(" Rotation='") + c.rotation + "'" : "";
        RefPtr<GTutorialHint> hint =
            readHint("<Hint><Arrows><Arrow Position='5;6'" + rotation + "/></Arrows></Hint>");
        ASSERT_EQ(hint->arrows.getSize(), 1u);
        // The arrow's two-number Position gets z 0, and its angle is kept as the z of the rotation
        // vector.
        EXPECT_EQ(hint->arrows[0].position, Vector3(5, 6, 0));
        EXPECT_EQ(hint->arrows[0].rotation, Vector3(0, 0, c.angle)) << (c.rotation ? c.rotation : "none");
    }
    // Huge angles end in range at once rather than stepping by 360 forever.
    for (f32 huge : {1e30f, -1e30f, 3.4e38f})
    {
        // Calls the angle function directly with finite but huge values; each result must still
        // lie in [0, 360].
        const f32 angle = normalizeArrowAngle(huge);
        EXPECT_TRUE(angle >= 0.0f && angle <= 360.0f) << huge;
    }
}

TEST(TutorialScriptTest, OnlyKnownTypesMakeActionsAndTextsInsideActionsAreNotTexts)
{
    // The capture lasts for the whole test, so the log line about an unknown Type can be checked
    // at the end.
    CLogCapture capture;
    // Type is matched exactly: "timed" in lower case and "ControlPress " with a trailing space are
    // unknown, like a missing Type. A Text inside Actions is not added to the hint's own texts.
    RefPtr<GTutorialHint> hint = readHint(R"(<Hint>
        <Actions>
            <Action Type="timed" Time="5"/><Action Type="ControlPress " Controls="A"/><Action/>
            <Text Value="%NotAText%"/>
        </Actions>
        <Text Value="%Real%"/>
    </Hint>)");
    EXPECT_TRUE(hint->actions.isEmpty());
    EXPECT_TRUE(hint->waitsForNoPress());
    EXPECT_FALSE(hint->isDone(nullptr));
    EXPECT_EQ(texts(hint->Text), (std::vector<std::string>{"%Real%"}));
    EXPECT_TRUE(capture.contains("unknown Type"));
}

// Each hint in the empty form, and each Actions or Arrows in the empty form, must end at its own
// tag. Otherwise the elements after it would go to the wrong step.
TEST(TutorialScriptTest, ElementsInTheEmptyFormEndTheirReader)
{
    // Each step's own actions, arrows and texts stay with it.
    RefPtr<GTutorialHintList> list = readScript(R"(<Tutorial>
        <Hint Tip="true"/>
        <Hint><Actions/><Arrows/><Text Value="%Two%"/></Hint>
        <Hint><Actions><Action Type="MouseClick"/></Actions><Arrows><Arrow Rotation="10"/></Arrows></Hint>
        <Hint><Actions></Actions><Text Value="%Four%"/></Hint>
    </Tutorial>)");
    ASSERT_EQ(list->getCount(), 4u);
    EXPECT_TRUE(list->getHint(0)->Tip);
    EXPECT_TRUE(list->getHint(1)->actions.isEmpty() && list->getHint(1)->arrows.isEmpty());
    EXPECT_EQ(texts(list->getHint(1)->Text), (std::vector<std::string>{"%Two%"}));
    // Hint 2 gets only its own MouseClick action (kind 2), not one from a neighbouring hint.
    EXPECT_EQ(kinds(*list->getHint(2)), (std::vector<s32>{2}));
    EXPECT_EQ(list->getHint(2)->arrows.getSize(), 1u);
    EXPECT_EQ(texts(list->getHint(3)->Text), (std::vector<std::string>{"%Four%"}));
    // An index past the last hint gives nullptr rather than a hint.
    EXPECT_EQ(list->getHint(4), nullptr);
}

TEST(TutorialScriptTest, ADocumentThatEndsEarlyKeepsTheStepsReadWithALogLine)
{
    // Each document stops inside the second hint: right after a Text, after an Action, or after an
    // Arrow with an infinite angle.
    const char* cut[] = {
        "<Tutorial><Hint Tip='true'><Text Value='a'/></Hint><Hint><Text Value='b'/>",
        "<Tutorial><Hint Tip='true'><Text Value='a'/></Hint><Hint><Actions><Action Type='Timed' Time='3'/>",
        "<Tutorial><Hint Tip='true'><Text Value='a'/></Hint><Hint><Arrows><Arrow Rotation='1e999'/>",
    };
    for (const char* xml : cut)
    {
        CLogCapture capture;
        bool complete = true;
        RefPtr<GTutorialHintList> list = readScript(xml, &complete);
        // complete starts true, so this shows that readXML returned false for the cut document.
        EXPECT_FALSE(complete) << xml;
        // Both hints stay in the list: the first one whole and the second one as far as it was
        // read.
        ASSERT_EQ(list->getCount(), 2u) << xml;
        EXPECT_TRUE(list->getHint(0)->Tip);
        EXPECT_TRUE(capture.contains("the document ends inside the element")) << capture.getText();
    }
    // Reading again replaces the steps; a script without an end tag after its last step is whole.
    RefPtr<GTutorialHintList> list = readScript("<Tutorial><Hint/><Hint/>");
    // complete starts false, so the later check shows readXML itself set it to true.
    bool complete = false;
    EXPECT_EQ(list->getCount(), 2u);
    list->readXML(*readerOver("<Tutorial><Hint/></Tutorial>"));
    EXPECT_EQ(list->getCount(), 1u);
    // A root in the empty form ends the reading with success, even with a Hint after it.
    readScript("<Tutorial/><Hint/>", &complete);
    EXPECT_TRUE(complete);
}

// makeMessage appends one step after the two steps read from the document. The step shows its text
// in TextQuest, uses Position z 1400, and holds one timed action.
TEST(TutorialScriptTest, AMessageIsOneTimedTipAppendedToTheList)
{
    RefPtr<GTutorialHintList> list = readScript("<Tutorial><Hint/><Hint/></Tutorial>");
    list->makeMessage(StringW(u"%Note%"));
    ASSERT_EQ(list->getCount(), 3u);
    GTutorialHint* message = list->getHint(2);
    EXPECT_TRUE(message->Tip && message->SmallWindow && message->Brunhale && message->GroundVisible);
    EXPECT_EQ(message->Position, Vector3(0, 0, 1400));
    EXPECT_EQ(texts(message->TextQuest), (std::vector<std::string>{"%Note%"}));
    EXPECT_TRUE(message->Text.isEmpty());
    ASSERT_EQ(kinds(*message), (std::vector<s32>{1}));
    EXPECT_FALSE(message->waitsForNoPress());
    // Time adds up across updates: 6999 ms is not enough, and one more millisecond makes 7000 ms,
    // which ends the step.
    message->updateActions(6999);
    EXPECT_FALSE(message->isDone(nullptr));
    message->updateActions(1);
    EXPECT_TRUE(message->isDone(nullptr));
}

// isDone becomes true from the objective only when all three hold: the step is given a
// GGameLevelScene, ObjectiveComplete is true, and ObjectiveName is set.
TEST(TutorialScriptTest, ACompletedObjectiveEndsTheStepOnlyOnALevelAndWithAName)
{
    // The level scene is built with a scene manager as its owner, without content.
    RefPtr<SceneManager> manager(new SceneManager(ContentRef(), nullptr, nullptr));
    RefPtr<GGameLevelScene> level(new GGameLevelScene(ContentRef(), nullptr, manager.get()));
    struct Case
    {
        const char* hint;
        bool onLevel;
        bool done;
    };
    const Case cases[] = {
        {"<Hint ObjectiveComplete='true' ObjectiveName='Any'/>", true, true},
        {"<Hint ObjectiveComplete='true' ObjectiveName='Any'/>", false, false}, // the level map
        {"<Hint ObjectiveComplete='true'/>", true, false},
        {"<Hint ObjectiveName='Any'/>", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readHint(c.hint)->isDone(c.onLevel ? level.get() : nullptr), c.done) << c.hint << c.onLevel;
}
