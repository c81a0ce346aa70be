// Progress bars: the range and value contract, the knob sliding or growing along the area, parts
// bound from the bar's own children or its template, and the property form.
#include "engine/nodes/ProgressBarNode.h"
#include "NodeWorld.h"

#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
// A bar with a 100 x 10 area at (5, 0) and a 20 x 10 knob directly under it.
RefPtr<ProgressBarNode> makeBar()
{
    RefPtr<ProgressBarNode> bar(new ProgressBarNode(ContentRef(), nullptr, nullptr));
    addNode<BaseNode>(bar.get(), "SlidingArea", Vector3(5.0f, 0.0f, 0.0f), Vector3(100.0f, 10.0f, 0.0f));
    addNode<BaseNode>(bar.get(), "Knob", Vector3(), Vector3(20.0f, 10.0f, 0.0f));
    bar->postLoad();
    return bar;
}

class ProgressBarTemplateTest : public ControlWorld
{
};
} // namespace

TEST(ProgressBarNodeTest, KeepsTheValueInTheRange)
{
    RefPtr<ProgressBarNode> bar = makeBar();
    bar->setValue(150.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 100.0f);
    bar->setValue(-5.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.0f);
    bar->setValue(80.0f);
    bar->setMaxValue(60.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 60.0f);
    bar->setMaxValue(0.0f); // not above the minimum
    EXPECT_FLOAT_EQ(bar->getMaxValue(), 60.0f);
    bar->setMinValue(70.0f); // not below the maximum
    EXPECT_FLOAT_EQ(bar->getMinValue(), 0.0f);
    bar->setMinValue(30.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 60.0f);
    EXPECT_EQ(asProgressBarNode(bar.get()), bar.get());
    RefPtr<BaseNode> plain(new BaseNode(ContentRef(), nullptr, nullptr));
    EXPECT_EQ(asProgressBarNode(plain.get()), nullptr);
}

TEST(ProgressBarNodeTest, MovesOrGrowsTheKnobWithoutATemplate)
{
    RefPtr<ProgressBarNode> bar = makeBar();
    BaseNode* knob = bar->getKnob();
    ASSERT_NE(knob, nullptr);
    bar->setValue(25.0f);
    EXPECT_FLOAT_EQ(knob->getPosition().x, 5.0f + 80.0f * 0.25f); // not rounded
    bar->setValue(100.0f / 3.0f);
    EXPECT_FLOAT_EQ(knob->getPosition().x, 5.0f + 80.0f / 3.0f);

    // The knob type takes effect at the next change.
    bar->setPropertyByName("KnobType", makeIntValue(1));
    EXPECT_FLOAT_EQ(knob->getBounds().x, 20.0f);
    bar->setValue(100.0f);
    EXPECT_FLOAT_EQ(knob->getPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(knob->getBounds().x, 100.0f);

    // An empty range (only a file can make one) gives a knob of no length at the start.
    RefPtr<CPropertySet> range(new CPropertySet());
    range->setFloat("MinValue", 10.0f);
    range->setFloat("MaxValue", 10.0f);
    bar->loadProperties(range.get());
    bar->setValue(10.0f);
    EXPECT_FLOAT_EQ(knob->getBounds().x, 0.0f);

    // A square area is horizontal; a taller one moves the knob down.
    BaseNode* area = bar->getSlidingArea();
    area->setBounds(Vector3(10.0f, 100.0f, 0.0f));
    bar->loadProperties([] {
        RefPtr<CPropertySet> set(new CPropertySet());
        set->setFloat("MinValue", 0.0f);
        set->setFloat("MaxValue", 100.0f);
        return set;
    }().get());
    bar->setValue(50.0f);
    EXPECT_FLOAT_EQ(knob->getBounds().y, 50.0f);

    // A part that goes away is no longer touched.
    bar->removeChild(knob);
    bar->setValue(20.0f);
    EXPECT_EQ(bar->getKnob(), nullptr);
}

TEST_F(ProgressBarTemplateTest, BindsTheTemplatePartsWhenItHasNoneOfItsOwn)
{
    BaseNode* look = addTemplate("Bar");
    add<BaseNode>(look, "SlidingArea", Vector3(), Vector3(200.0f, 10.0f, 0.0f));
    add<BaseNode>(look, "Knob", Vector3(), Vector3(10.0f, 10.0f, 0.0f));
    ProgressBarNode* bar = add<ProgressBarNode>(scene, "bar");
    bar->setTemplateName(NameId("Bar"));
    show();
    ASSERT_NE(bar->getKnob(), nullptr);
    EXPECT_EQ(bar->getKnob()->getParent(), bar->getTemplateRoot());
    EXPECT_FLOAT_EQ(bar->getKnob()->getPosition().x, 95.0f); // drawn at once with the value 50
    flush();
    EXPECT_TRUE(take().empty()); // a bar posts nothing

    RefPtr<CPropertySet> saved(new CPropertySet());
    bar->setMinValue(-1.0f);
    bar->setKnobType(1);
    bar->saveProperties(saved.get());
    EXPECT_TRUE(saved->hasValue("MinValue"));
    EXPECT_FALSE(saved->hasValue("Value"));
    EXPECT_EQ(saved->getInt("KnobType"), 1);
    RefPtr<BaseNode> copy(bar->clone(nullptr, nullptr));
    ProgressBarNode* clone = nodeCast<ProgressBarNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getKnobType(), 1);
    EXPECT_FLOAT_EQ(clone->getMinValue(), -1.0f);

    RefPtr<BaseProgressBarNode> base(new BaseProgressBarNode(ContentRef(), nullptr, nullptr));
    EXPECT_EQ(base->clone(nullptr, nullptr), nullptr);
}
