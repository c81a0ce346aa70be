// The progress bar with checkpoints: markers copied from the template, placed and numbered, rebuilt
// to fewer, marked with the "AlmostEnd" cue, timed, saved and restored; the knob's length.
#include "game/nodes/ProgressBarWithCheckpointsNode.h"

#include "engine/nodes/TextNode.h"
#include "game/nodes/NodeSounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Kept at file scope so the hook lambdas, which capture nothing, can append to it; CueRecorder
// clears it at the start of each test.
std::vector<std::string> cueCalls;

// Installs cue hooks that record "play X" and "stop X".
struct CueRecorder
{
    CueRecorder()
    {
        cueCalls.clear();
        GNodeSoundHooks hooks;
        hooks.play = [](NameId cue) { cueCalls.push_back(std::string("play ") + cue.getName().c_str()); };
        hooks.stop = [](NameId cue) { cueCalls.push_back(std::string("stop ") + cue.getName().c_str()); };
        setNodeSoundHooks(hooks);
    }
    // Putting back default hooks stops later tests from appending to the list.
    ~CueRecorder() { setNodeSoundHooks(GNodeSoundHooks()); }
};

// drop gives up the creation reference, leaving the node to its parent. The returned pointer lives
// only as long as the parent keeps the child.
BaseNode* child(BaseNode* parent, const char* name, const Vector3& position, const Vector3& size)
{
    BaseNode* node = new BaseNode(ContentRef(), parent, nullptr);
    node->setName(NameId(name));
    node->setPosition(position);
    node->setBounds(size);
    node->drop();
    return node;
}

TextNode* textChild(BaseNode* parent, const char* name)
{
    TextNode* node = new TextNode(ContentRef(), parent, nullptr);
    node->setName(NameId(name));
    node->drop();
    return node;
}

// A bar whose sliding area starts at x 10 and is 200 wide, with a marker template at y 5.
RefPtr<GProgressBarWithCheckpointsNode> bar()
{
    // Markers are placed from SlidingArea, which starts at x 10 and is 200 wide.
    RefPtr<GProgressBarWithCheckpointsNode> node(new GProgressBarWithCheckpointsNode(ContentRef(), nullptr, nullptr));
    child(node.get(), "SlidingArea", Vector3(10.0f, 2.0f, 0.0f), Vector3(200.0f, 20.0f, 0.0f));
    child(node.get(), "Knob", Vector3(0.0f, 2.0f, 0.0f), Vector3(30.0f, 20.0f, 0.0f));
    // Checkpoint is the marker template. Its Text and Time children are found by name in each
    // copy, with Time starting hidden.
    BaseNode* pattern = child(node.get(), "Checkpoint", Vector3(0.0f, 5.0f, 0.0f), Vector3(16.0f, 16.0f, 0.0f));
    textChild(pattern, "Text");
    TextNode* time = textChild(pattern, "Time");
    time->setVisible(false);
    // postLoad runs after every part exists, so the bar can find them by name.
    node->postLoad();
    return node;
}

// Positions are segment lengths, as fractions of the sliding area, read in order. Clearing first
// drops markers from any previous call before the rebuild.
void setPositions(GProgressBarWithCheckpointsNode& node, std::initializer_list<f32> positions)
{
    node.clearCheckpoints();
    for (f32 position : positions)
        node.getCheckpointPositions().push_back(position);
    node.rebuildCheckpoints();
}

TextNode* markerText(const GProgressBarWithCheckpointsNode& node, u32 index, const char* name)
{
    // Depth 1 limits the search to the marker's direct children.
    return nodeCast<TextNode>(node.getCheckpoint(index)->node->findChild(NameId(name), 1));
}
} // namespace

TEST(ProgressBarWithCheckpointsNodeTest, MarkersStandAtTheEndsOfTheirSegmentsNumberedFromOne)
{
    RefPtr<GProgressBarWithCheckpointsNode> node = bar();
    // Once the bar has loaded, the template itself is hidden; only its copies show.
    EXPECT_FALSE(node->getCheckpointTemplate()->isVisible());
    // Segments 0.25, 0.25 and 0.5 end at 0.25, 0.5 and 1.0, so the markers stand at 10 + 200 x
    // 0.25 = 60, then 110 and 210.
    setPositions(*node, {0.25f, 0.25f, 0.5f});
    ASSERT_EQ(node->getCheckpointCount(), 3u);
    const f32 xs[] = {60.0f, 110.0f, 210.0f};
    for (u32 i = 0; i < 3; ++i)
    {
        BaseNode* marker = node->getCheckpoint(i)->node.get();
        ASSERT_NE(marker, nullptr);
        EXPECT_TRUE(marker->isVisible());
        EXPECT_TRUE(marker->isGhost()); // never saved or copied with the bar
        EXPECT_EQ(marker->getParent(), node.get());
        EXPECT_FLOAT_EQ(marker->getPosition().x, xs[i]);
        EXPECT_FLOAT_EQ(marker->getPosition().y, 5.0f);
        EXPECT_FLOAT_EQ(marker->getPosition().z, 0.01f);
        EXPECT_EQ(markerText(*node, i, "Text")->getText(), StringW(int(i + 1)));
    }

    // Five markers rebuilt to three: three remain, numbered 1 to 3 again, the others destroyed.
    setPositions(*node, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f});
    // The fifth checkpoint is marked before the rebuild, to show that a marker holding a state is
    // still destroyed when the count drops.
    node->setCheckpointPassed(4);
    const u32 childrenWithFive = node->getChildCount();
    setPositions(*node, {0.5f, 0.25f, 0.25f});
    EXPECT_EQ(node->getCheckpointCount(), 3u);
    // Two fewer children: the two surplus markers are removed from the bar.
    EXPECT_EQ(node->getChildCount(), childrenWithFive - 2);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(markerText(*node, i, "Text")->getText(), StringW(int(i + 1)));
    // The copy starts with no checkpoints of its own.
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    EXPECT_EQ(static_cast<GProgressBarWithCheckpointsNode*>(copy.get())->getCheckpointCount(), 0u);
    // Three children remain: SlidingArea, Knob and the Checkpoint template, with no marker copies.
    EXPECT_EQ(copy->getChildCount(), 3u);
}

TEST(ProgressBarWithCheckpointsNodeTest, MarksGuardAgainstRepeatsAndStartAndStopTheCue)
{
    CueRecorder cues;
    RefPtr<GProgressBarWithCheckpointsNode> node = bar();
    setPositions(*node, {0.5f, 0.5f});
    // Flashing plays the AlmostEnd cue, and passing or failing stops it. The second pass of index
    // 0 records nothing because its state does not change.
    node->setCheckpointFlashing(0);
    EXPECT_EQ(node->getCheckpoint(0)->kind, GProgressBarWithCheckpointsNode::KindFlashing);
    EXPECT_FALSE(node->isCheckpointDone(0));
    node->setCheckpointPassed(0);
    node->setCheckpointPassed(0); // no change, no second stop
    EXPECT_TRUE(node->isCheckpointDone(0));
    // Index 1 was never flashing, yet failing it records a second stop.
    node->setCheckpointFailed(1);
    // Index 7 is beyond the two markers and changes nothing.
    node->setCheckpointFlashing(7); // no such checkpoint
    EXPECT_TRUE(node->isCheckpointDone(1));
    EXPECT_FALSE(node->isCheckpointDone(7));
    EXPECT_EQ(cueCalls, (std::vector<std::string>{"play AlmostEnd", "stop AlmostEnd", "stop AlmostEnd"}));
    EXPECT_EQ(node->getCheckpoint(0)->state, NameId("PassedOk"));
    EXPECT_EQ(node->getCheckpoint(1)->state, NameId("PassedFail"));
}

TEST(ProgressBarWithCheckpointsNodeTest, TimesAndSnapshotsComeBackAsTheyWere)
{
    RefPtr<GProgressBarWithCheckpointsNode> node = bar();
    setPositions(*node, {0.5f, 0.5f});
    node->setCheckpointTime(0, -5);
    // Index 9 does not exist and is ignored.
    node->setCheckpointTime(9, 3);
    EXPECT_EQ(node->getCheckpoint(0)->timeText, StringW(u"-5"));
    // Setting a time shows the hidden Time child with the same text.
    TextNode* time = markerText(*node, 0, "Time");
    EXPECT_TRUE(time->isVisible());
    EXPECT_EQ(time->getText(), StringW(u"-5"));

    // Right after a rebuild: "Normal" and no time; restored, "Normal" is kind 1, not done.
    RefPtr<GProgressBarWithCheckpointsNode> fresh = bar();
    setPositions(*fresh, {1.0f});
    // The snapshot is keyed by checkpoint index.
    GProgressBarWithCheckpointsNode::CheckpointStateMap first = fresh->saveCheckpoints();
    ASSERT_TRUE(first.contains(0));
    EXPECT_EQ(first.findValue(0).state, NameId("Normal"));
    EXPECT_TRUE(first.findValue(0).timeText.empty());
    fresh->restoreCheckpoints(first);
    EXPECT_EQ(fresh->getCheckpoint(0)->kind, GProgressBarWithCheckpointsNode::KindNormal);
    EXPECT_FALSE(fresh->isCheckpointDone(0));

    node->setCheckpointFailed(1);
    GProgressBarWithCheckpointsNode::CheckpointStateMap saved = node->saveCheckpoints();
    RefPtr<GProgressBarWithCheckpointsNode> other = bar();
    setPositions(*other, {0.3f, 0.3f, 0.4f});
    // With index 0 erased, the three-marker bar gets a state only for index 1, so indices 0 and 2
    // come out unmarked.
    saved.erase(0);
    other->restoreCheckpoints(saved);
    EXPECT_EQ(other->getCheckpoint(0)->kind, GProgressBarWithCheckpointsNode::KindUnmarked);
    EXPECT_TRUE(other->isCheckpointDone(1));
    EXPECT_EQ(other->getCheckpoint(2)->kind, GProgressBarWithCheckpointsNode::KindUnmarked);
    // A state name that matches no kind maps to 0.
    EXPECT_EQ(GProgressBarWithCheckpointsNode::checkpointKindFromState(NameId("Elsewhere")), 0);
}

TEST(ProgressBarWithCheckpointsNodeTest, TheKnobGrowsWithTheValueOnceThereAreCheckpoints)
{
    RefPtr<GProgressBarWithCheckpointsNode> node = bar();
    // Knob type 1 ties the knob width to the value across the sliding area.
    node->setKnobType(1);
    node->setMaxValue(1000.0f);
    node->setValue(500.0f);
    BaseNode* knob = node->getKnob();
    // No checkpoints: the knob stays as it was.
    EXPECT_FLOAT_EQ(knob->getBounds().x, 30.0f);
    // With one checkpoint, the width is 200 x Value / 1000: 250 gives 50 and 1000 gives 200. The
    // knob stays at the area's x 10.
    setPositions(*node, {1.0f});
    struct Case
    {
        f32 value;
        f32 width;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{250.0f, 50.0f}, Case{1000.0f, 200.0f}})
    {
        node->setValue(c.value);
        EXPECT_FLOAT_EQ(knob->getBounds().x, c.width) << c.value;
        EXPECT_FLOAT_EQ(knob->getPosition().x, 10.0f);
    }
    // Another knob type leaves the knob alone.
    node->setKnobType(0);
    node->setValue(500.0f);
    // 200 is the width left from the last case.
    EXPECT_FLOAT_EQ(knob->getBounds().x, 200.0f);
}
