// SetProps and SetStates: values and states applied at once, their XML forms and clones.
#include "engine/scene/SetProps.h"
#include "NodeTestSupport.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SetStates.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Positions a reader on the first element and lets a fresh item read itself from it. A failed
// positioning is reported with EXPECT, not ASSERT, so an item is still returned.
template <class T> RefPtr<T> readItem(const std::string& xml)
{
    RefPtr<IXMLReader> reader = readerOver(xml);
    EXPECT_TRUE(readToFirstElement(reader.get()));
    RefPtr<T> item(new T());
    // Every string passed in has StartAnimator as its root element, which matches the name given
    // here.
    item->readXml(reader.get(), nullptr, nullptr, StringW(u"StartAnimator"));
    return item;
}

BaseNode* child(BaseNode* parent, const char* name)
{
    BaseNode* node = new BaseNode(ContentRef(), parent, nullptr);
    node->setName(NameId(name));
    // The creation reference is dropped after attaching; callers use the returned pointer only
    // while the root is alive.
    node->drop();
    return node;
}

// A one-item state named name on node, whose KeyFrame-less SetProps sets Visible false.
void addHidingState(BaseNode* node, const char* name)
{
    RefPtr<SetProps> hide = readItem<SetProps>(
        "<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></StartAnimator>");
    RefPtr<CNodeState> state(new CNodeState(NameId(name)));
    state->addStartAnimator(hide.get());
    // The local references end here, leaving the node's state to hold the item.
    node->addState(state.get());
}
} // namespace

TEST(SetPropsTest, SetsKnownPropertiesAndSkipsOthers)
{
    RefPtr<SetProps> item =
        readItem<SetProps>("<StartAnimator Type=\"SetProps\"><vector3d Name=\"Position\" Value=\"5;6;7\"/>"
                           "<int Name=\"NoSuchRow\" Value=\"3\"/><color Name=\"TintColor\" "
                           "Value=\"80ff0000\"/></StartAnimator>");
    // All three values are kept, including the one for a property the node lacks.
    ASSERT_EQ(item->getValues()->getCount(), 3u);
    EXPECT_EQ(item->getInterval(), 1u);
    RefPtr<BaseNode> node(new BaseNode(ContentRef(), nullptr, nullptr));
    item->setTarget(node.get());
    // setTarget looks each value's name up in the target's property table; NoSuchRow, at index 1,
    // finds no row and gets -1.
    EXPECT_EQ(item->getPropertyIndices()[1], -1);
    // Seeking with false changes nothing (x stays 0, not 5); the seek with true applies the
    // values.
    item->seek(0.0f, false);
    EXPECT_FLOAT_EQ(node->getPosition().x, 0.0f);
    item->seek(123.0f, true);
    EXPECT_FLOAT_EQ(node->getPosition().y, 6.0f);
    EXPECT_EQ(node->getTintColor().color, 0x80FF0000u);
    EXPECT_EQ(item->getDuration(), 0u);

    // Started on a scheduler the item is dropped at the first update and reports nothing.
    CScheduler scheduler;
    // The item has no duration, so the first update removes it from the scheduler.
    item->start(&scheduler);
    scheduler.update(5);
    EXPECT_EQ(item->getScheduler(), nullptr);
}

TEST(SetPropsTest, WritesItsValuesDirectlyAndClonesDeeply)
{
    RefPtr<SetProps> item = readItem<SetProps>(
        "<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></StartAnimator>");
    item->setName(NameId("hide"));
    XmlOutput out;
    item->writeXml(out.writer.get(), nullptr, StringW(u"StartAnimator"));
    // The name is written as an attribute and each value as a direct child element, with no
    // Properties wrapper.
    EXPECT_NE(out.text().find("<StartAnimator Type=\"SetProps\" Name=\"hide\">"), std::string::npos);
    EXPECT_NE(out.text().find("<bool Name=\"Visible\" Value=\"false\" />"), std::string::npos);
    EXPECT_EQ(out.text().find("Properties"), std::string::npos);

    // The clone writes the same text but owns a separate set of values.
    RefPtr<Base> copy(item->clone(nullptr, nullptr));
    XmlOutput again;
    copy->writeXml(again.writer.get(), nullptr, StringW(u"StartAnimator"));
    EXPECT_EQ(again.text(), out.text());
    EXPECT_NE(static_cast<SetProps*>(copy.get())->getValues(), item->getValues());
}

TEST(SetPropsTest, RowsAreFoundAgainForEachTargetAndEachReading)
{
    // More values than the item keeps rows for in itself, then fewer.
    RefPtr<SetProps> item =
        readItem<SetProps>("<StartAnimator><int Name=\"NoSuchRow\" Value=\"1\"/><bool Name=\"Visible\" "
                           "Value=\"false\"/><vector3d Name=\"Position\" Value=\"1;2;3\"/><vector3d "
                           "Name=\"Scale\" Value=\"2;2;1\"/><float Name=\"Rotation\" Value=\"0.5\"/><color "
                           "Name=\"TintColor\" Value=\"ff00ff00\"/></StartAnimator>");
    RefPtr<BaseNode> first(new BaseNode(ContentRef(), nullptr, nullptr));
    // The probe has its own property table, so each node's rows are checked against that node's
    // own table.
    RefPtr<ProbeNode> second(new ProbeNode("second"));
    const PropertyTable& table = first->getPropertyTable();
    for (BaseNode* node : {first.get(), static_cast<BaseNode*>(second.get())})
    {
        item->setTarget(node);
        const auto& rows = item->getPropertyIndices();
        ASSERT_EQ(rows.getSize(), 6u);
        EXPECT_EQ(rows[0], -1);
        for (u32 j = 1; j < 6; ++j)
            EXPECT_EQ(rows[j], findPropertyIndex(node->getPropertyTable(), item->getValues()->getNameAt(j)));
        item->apply(true);
        EXPECT_FALSE(node->isVisible());
        EXPECT_FLOAT_EQ(node->getPosition().z, 3.0f);
        EXPECT_FLOAT_EQ(node->getScale().x, 2.0f);
        EXPECT_EQ(node->getTintColor().color, 0xFF00FF00u);
    }
    // After the loop the target is the probe, yet Position's row matches the plain node's table,
    // so both tables put Position at the same index.
    EXPECT_EQ(item->getPropertyIndices()[2], findPropertyIndex(table, "Position"));

    RefPtr<IXMLReader> reader = readerOver("<StartAnimator><bool Name=\"Visible\" Value=\"true\"/>"
                                           "<vector3d Name=\"Position\" Value=\"7;8;9\"/></StartAnimator>");
    ASSERT_TRUE(readToFirstElement(reader.get()));
    // Reading again replaces the values, and the rows are found anew against the current target,
    // the probe.
    item->readXml(reader.get(), nullptr, nullptr, StringW(u"StartAnimator"));
    ASSERT_EQ(item->getPropertyIndices().getSize(), 2u);
    EXPECT_EQ(item->getPropertyIndices()[1], findPropertyIndex(second->getPropertyTable(), "Position"));
    item->apply(true);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FLOAT_EQ(second->getPosition().x, 7.0f);
    // The target is cleared before both nodes go out of scope.
    item->setTarget(nullptr);
}

TEST(SetStatesTest, NamedChildrenAreTrimmedAndEmptyNamesDropped)
{
    RefPtr<SetStates> item = readItem<SetStates>(
        "<StartAnimator Type=\"SetStates\"><State Name=\"Hide\" Children=\"a; b;\"/><State Name=\"\"/>"
        "</StartAnimator>");
    // "a; b;" is trimmed to a and b with the empty tail dropped, and the state with an empty name
    // is dropped entirely.
    ASSERT_EQ(item->getEntries().getSize(), 1u);
    ASSERT_EQ(item->getEntries()[0].children.getSize(), 2u);

    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    BaseNode* holder = child(root.get(), "holder");
    BaseNode* a = child(holder, "a");
    BaseNode* b = child(root.get(), "b");
    BaseNode* c = child(root.get(), "c");
    // All three nodes have Hide, but only the named ones enter it; a is found under holder, one
    // level down.
    for (BaseNode* node : {a, b, c})
        addHidingState(node, "Hide");
    item->setTarget(root.get());
    item->seek(0.0f, true);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(c->isVisible());

    XmlOutput out;
    item->writeXml(out.writer.get(), nullptr, StringW(u"StartAnimator"));
    // The trimmed names are written back joined as "a;b".
    EXPECT_NE(out.text().find("<State Name=\"Hide\" Children=\"a;b\" />"), std::string::npos) << out.text();
}

TEST(SetStatesTest, WithoutNamesTheDirectChildrenEnterTheState)
{
    RefPtr<SetStates> item =
        readItem<SetStates>("<StartAnimator Type=\"SetStates\"><State Name=\"Hide\"/></StartAnimator>");
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    BaseNode* first = child(root.get(), "first");
    BaseNode* deep = child(first, "deep");
    // Without Children only direct children enter the state, so first is hidden and deep is not.
    addHidingState(first, "Hide");
    addHidingState(deep, "Hide");
    item->setTarget(root.get());
    item->seek(0.0f, true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(deep->isVisible());

    RefPtr<Base> copy(item->clone(nullptr, nullptr));
    EXPECT_EQ(static_cast<SetStates*>(copy.get())->getEntries().getSize(), 1u);
    EXPECT_TRUE(copy->isKindOf(SetStates::TypeId) && copy->isKindOf(0) && !copy->isKindOf(SetProps::TypeId));
}

// A child's handler of "state entered" clears the states of the node whose state runs the item:
// the item loses its target (and with the state, its last holder) in the middle of its entries.
TEST(SetStatesTest, AHandlerThatClearsTheTargetsStatesEndsTheRestSafely)
{
    RefPtr<ProbeNode> parent(new ProbeNode("p"));
    // a and b are children of parent; each creation reference is dropped once its state is added.
    ProbeNode* a = new ProbeNode("a", parent.get());
    ProbeNode* b = new ProbeNode("b", parent.get());
    for (ProbeNode* node : {a, b})
    {
        addHidingState(node, "Hide");
        node->drop();
    }
    {
        RefPtr<SetStates> item = readItem<SetStates>("<StartAnimator Type=\"SetStates\">"
                                                     "<State Name=\"Hide\" Children=\"a;b\"/>"
                                                     "<State Name=\"Hide\"/></StartAnimator>");
        RefPtr<CNodeState> open(new CNodeState(NameId("Open")));
        open->addStartAnimator(item.get());
        parent->addState(open.get());
    }
    BaseNode* owner = parent.get();
    a->hook = [owner](CEvent* event)
    {
        if (event->getTypeId() == CStateEnteredEvent::TypeId)
            owner->clearStates();
    };
    // Entering Open runs the item. a enters Hide and is hidden, and its hook then clears parent's
    // states, so b and the second entry are never applied and b stays visible.
    parent->setState(NameId("Open"), nullptr, NameId());
    EXPECT_TRUE(parent->getStates().isEmpty());
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
}
