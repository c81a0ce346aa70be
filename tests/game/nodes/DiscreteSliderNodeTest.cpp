// The discrete slider in a scene: the knob's run, the six levels from clicks and drags, the level
// states of its template and the knob hidden at the lowest level.
#include "game/nodes/DiscreteSliderNode.h"

#include "tests/engine/nodes/NodeWorld.h"

#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/scene/NodeState.h"

#include <gtest/gtest.h>

namespace
{
class DiscreteSliderNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        // An area of 200 x 10 at x 10 of the slider, a knob 20 wide, a look with the level states.
        BaseNode* look = addTemplate("Slider");
        // A frame wider than the track takes the pointer while it is dragged past the ends.
        add<NineGridSpriteNode>(look, "Frame", Vector3(-60, 0, 0), Vector3(340, 10, 0));
        add<NineGridSpriteNode>(look, "SlidingArea", Vector3(10, 0, 0), Vector3(200, 10, 0));
        add<NineGridSpriteNode>(look, "Knob", Vector3(), Vector3(20, 10, 0));
        add<NineGridSpriteNode>(look, "PrevButton", Vector3(-20, 0, 0), Vector3(10, 10, 0));
        BaseNode* levels = add<BaseNode>(look, "Levels");
        for (const char* name : {"State0", "State1", "State2", "State3", "State4"})
        {
            RefPtr<CNodeState> state(new CNodeState(NameId(name)));
            levels->addState(state.get());
        }
        slider = add<GDiscreteSliderNode>(scene, "slider", Vector3(100, 100, 0), Vector3(220, 10, 0));
        slider->setTemplateName(NameId("Slider"));
    }

    f32 knobX() const { return slider->getKnob()->getPosition().x; }
    std::string level() const
    {
        const BaseNode* levels = slider->getTemplateRoot()->findChild(NameId("Levels"), 1);
        const CNodeState* state = levels ? levels->getCurrentState() : nullptr;
        return state ? state->getName().getName().c_str() : "";
    }

    GDiscreteSliderNode* slider = nullptr;
};
} // namespace

TEST_F(DiscreteSliderNodeTest, KnobRunsFromAFifthBeforeTheTrackToItsEnd)
{
    show();
    ASSERT_TRUE(slider->getKnob());
    const f32 fractions[6] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
    const f32 positions[6] = {-29, 15, 59, 103, 146, 190};
    const char* states[6] = {"State0", "State0", "State1", "State2", "State3", "State4"};
    for (u32 i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(fractions[i]);
        EXPECT_NEAR(slider->valueToKnobPosition(10, 200, 20, fractions[i], 0), positions[i], 1e-4f);
        slider->setValue(fractions[i] * 100.0f);
        EXPECT_FLOAT_EQ(knobX(), positions[i]);
        EXPECT_EQ(level(), states[i]);
        EXPECT_EQ(slider->getKnob()->isVisible(), i != 0);
    }
    // A value between levels: the knob at its fraction, the state by the thresholds.
    slider->setValue(45.0f);
    EXPECT_EQ(level(), "State1");
    EXPECT_FLOAT_EQ(knobX(), std::floor(220.0f * 0.45f - 30.0f + 1.0f + 0.5f));
}

TEST_F(DiscreteSliderNodeTest, LevelsOfThePointerAlongTheTrack)
{
    struct Case
    {
        f32 r, value;
    };
    const Case cases[] = {{-0.002f, 0}, {-0.0005f, 20}, {0, 20},    {0.19f, 20}, {0.2f, 40},
                          {0.39f, 40},  {0.5f, 60},     {0.7f, 80}, {0.79f, 80}, {0.8f, 100}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(slider->knobPositionToValue(0, 200, 20, c.r * 200.0f, 0), c.value) << c.r;
}

TEST_F(DiscreteSliderNodeTest, ClicksAndDrags)
{
    show();
    // The track starts at screen x 110 and runs 200 to the right, y 100 to 110.
    clickAt(110, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 20.0f);
    std::vector<std::string> log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "68:slider"), 1);
    clickAt(270, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 100.0f);

    // A press inside dragged past the start sets 0 and hides the knob; the step button is out of
    // reach meanwhile.
    mouse(27, 150, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 40.0f);
    EXPECT_TRUE(slider->isPressStartedInArea());
    EXPECT_FALSE(slider->getPrevButton()->getCanBeHit());
    mouse(26, 150, 120); // below the track: ignored
    EXPECT_FLOAT_EQ(slider->getValue(), 40.0f);
    mouse(26, 90, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_FALSE(slider->getKnob()->isVisible());
    mouse(30, 90, 105);
    EXPECT_FALSE(slider->isPressStartedInArea());
    EXPECT_TRUE(slider->getPrevButton()->getCanBeHit());

    // A press left of the track changes nothing.
    slider->setValue(60.0f);
    take();
    clickAt(105, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 60.0f);
    log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "68:slider"), 0);
}

TEST_F(DiscreteSliderNodeTest, ASingularAreaTakesEveryPointToItsOrigin)
{
    show();
    slider->getSlidingArea()->setScale(Vector3(0, 0, 1));
    slider->setValue(80.0f);
    slider->setValueFromPoint(Vector2(300, 105));
    EXPECT_FLOAT_EQ(slider->getValue(), 20.0f);
}
