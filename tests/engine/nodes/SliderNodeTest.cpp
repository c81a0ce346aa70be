// The slider in a scene: knob placement for the three knob types, values from the pointer (press
// and drag), the keys and the step buttons, which of these post the value-changed event, and the
// unchecked values of a scene file.
#include "engine/nodes/SliderNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "NodeWorld.h"

#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
class SliderNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        BaseNode* step = addTemplate("Step");
        step->setBounds(Vector3(10.0f, 10.0f, 0.0f));
        add<NineGridSpriteNode>(step, "Frame", Vector3(), Vector3(10.0f, 10.0f, 0.0f));
        // An area of 100 x 10 at (0, 0) of the slider, a 10 x 10 knob and a step button either side.
        BaseNode* look = addTemplate("Slider");
        add<NineGridSpriteNode>(look, "SlidingArea", Vector3(), Vector3(100.0f, 10.0f, 0.0f));
        add<NineGridSpriteNode>(look, "Knob", Vector3(), Vector3(10.0f, 10.0f, 0.0f));
        add<ButtonNode>(look, "PrevButton", Vector3(-20.0f, 0.0f, 0.0f), Vector3(10.0f, 10.0f, 0.0f))
            ->setTemplateName(NameId("Step"));
        add<ButtonNode>(look, "NextButton", Vector3(110.0f, 0.0f, 0.0f), Vector3(10.0f, 10.0f, 0.0f))
            ->setTemplateName(NameId("Step"));
        slider = add<SliderNode>(scene, "slider", Vector3(100.0f, 100.0f, 0.0f), Vector3(100.0f, 10.0f, 0.0f));
        slider->setTemplateName(NameId("Slider"));
    }

    f32 knobX() const { return slider->getKnob()->getPosition().x; }
    f32 knobLength() const { return slider->getKnob()->getBounds().x; }

    SliderNode* slider = nullptr;
};

const std::vector<std::string> kSliderChanged{"68:slider"};
} // namespace

TEST_F(SliderNodeTest, PlacesTheKnobForEachKnobType)
{
    show();
    ASSERT_NE(slider->getKnob(), nullptr);
    ASSERT_NE(slider->getNextButton(), nullptr);
    EXPECT_FLOAT_EQ(knobX(), 45.0f); // (100 - 10) x 0.5
    slider->setValue(100.0f / 3.0f);
    EXPECT_FLOAT_EQ(knobX(), 30.0f); // rounded to a whole pixel

    slider->setKnobType(1);
    slider->setValue(25.0f);
    EXPECT_FLOAT_EQ(knobX(), 0.0f);
    EXPECT_FLOAT_EQ(knobLength(), 25.0f);

    // A thumb never shorter than 25, starting at the value's fraction of the area.
    slider->setKnobType(2);
    slider->setPageSize(10.0f);
    slider->setValue(40.0f);
    EXPECT_FLOAT_EQ(knobX(), 40.0f);
    EXPECT_FLOAT_EQ(knobLength(), 25.0f);
    slider->setPageSize(50.0f);
    EXPECT_FLOAT_EQ(knobLength(), 50.0f);

    // An empty range: the knob sits at the start, 0 long or 25 long.
    slider->setKnobType(0);
    slider->setPageSize(0.0f);
    slider->setMaxValue(0.0f); // not above the minimum: ignored
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 100.0f);
    slider->loadProperties([] {
        RefPtr<CPropertySet> set(new CPropertySet());
        set->setFloat("MinValue", 10.0f);
        set->setFloat("MaxValue", 10.0f);
        set->setFloat("Value", 99.0f);
        return set;
    }().get());
    EXPECT_FLOAT_EQ(slider->getValue(), 99.0f); // stored unchecked
    slider->updateKnob();
    EXPECT_FLOAT_EQ(knobX(), 0.0f);
    slider->setKnobType(1);
    slider->updateKnob();
    EXPECT_FLOAT_EQ(knobLength(), 0.0f);
    slider->setKnobType(2);
    slider->updateKnob();
    EXPECT_FLOAT_EQ(knobLength(), 25.0f);
    clickAt(150, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 10.0f);
}

TEST_F(SliderNodeTest, ThePointerSetsAndDragsTheValue)
{
    show();
    // Pressing at 75 on the area: (75 - 5) / 90 of the range.
    mouse(27, 175, 105);
    EXPECT_NEAR(slider->getValue(), 70.0f / 0.9f, 1e-3f);
    EXPECT_EQ(take(), kSliderChanged);
    mouse(26, 105, 105); // dragged to the start
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(take(), kSliderChanged);
    mouse(26, 105, 300); // off the slider: nothing
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    mouse(26, 199, 109); // back on the slider, past the knob's last place
    EXPECT_FLOAT_EQ(slider->getValue(), 100.0f);
    take();
    mouse(30, 199, 109);
    mouse(26, 150, 105); // released: no more dragging
    EXPECT_FLOAT_EQ(slider->getValue(), 100.0f);
    for (const std::string& line : take())
        EXPECT_NE(line, "68:slider");

    // A value that does not move posts nothing; neither does setting it from code.
    mouse(27, 199, 105);
    slider->setValue(20.0f);
    flush();
    for (const std::string& line : take())
        EXPECT_NE(line, "68:slider");
}

TEST_F(SliderNodeTest, KeysStepAlongTheAxisOnly)
{
    show();
    ASSERT_TRUE(slider->isFocused());
    EXPECT_TRUE(key(39));
    EXPECT_FLOAT_EQ(slider->getValue(), 55.0f);
    EXPECT_EQ(take(), kSliderChanged);
    EXPECT_TRUE(key(35));
    EXPECT_FLOAT_EQ(slider->getValue(), 100.0f);
    take();
    EXPECT_TRUE(key(35)); // handled, nothing changed, nothing posted
    EXPECT_FALSE(key(39)); // at the end: left to focus navigation
    EXPECT_FALSE(key(38)); // across the axis
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(key(36));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);

    // A vertical slider: Up raises the value.
    BaseNode* area = slider->getSlidingArea();
    area->setBounds(Vector3(10.0f, 100.0f, 0.0f));
    EXPECT_FALSE(slider->isHorizontal());
    EXPECT_TRUE(key(38));
    EXPECT_FLOAT_EQ(slider->getValue(), 5.0f);
    EXPECT_FALSE(key(39));
    area->setBounds(Vector3(10.0f, 10.0f, 0.0f));
    EXPECT_TRUE(slider->isHorizontal()); // square: horizontal
}

TEST_F(SliderNodeTest, StepButtonsMoveByTheDeltaUnlessDisabled)
{
    show();
    clickAt(215, 105); // the next button at 110 of the slider
    EXPECT_FLOAT_EQ(slider->getValue(), 55.0f);
    EXPECT_EQ(take(), (std::vector<std::string>{"65:NextButton", "67:NextButton", "68:slider"}));
    slider->setDeltaValue(20.0f);
    clickAt(85, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 35.0f);

    slider->setEnabled(false);
    clickAt(85, 105);
    EXPECT_FLOAT_EQ(slider->getValue(), 35.0f);
}

TEST_F(SliderNodeTest, PropertiesSaveNonDefaultsAndCopy)
{
    slider->setMinValue(-10.0f);
    slider->setValue(7.0f);
    slider->setKnobType(2);
    RefPtr<CPropertySet> saved(new CPropertySet());
    slider->saveProperties(saved.get());
    EXPECT_TRUE(saved->hasValue("MinValue"));
    EXPECT_FALSE(saved->hasValue("MaxValue"));
    EXPECT_TRUE(saved->hasValue("KnobType"));
    saved->setBool("Value", true); // another type reads as 0
    RefPtr<SliderNode> loaded(new SliderNode(ContentRef(), nullptr, nullptr));
    loaded->loadProperties(saved.get());
    EXPECT_FLOAT_EQ(loaded->getMinValue(), -10.0f);
    EXPECT_FLOAT_EQ(loaded->getValue(), 0.0f);
    EXPECT_EQ(loaded->getKnobType(), 2);

    RefPtr<BaseNode> copy(slider->clone(nullptr, nullptr));
    SliderNode* clone = nodeCast<SliderNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->getValue(), 7.0f);
    EXPECT_EQ(clone->getKnob(), nullptr); // parts are bound in a scene only
}
