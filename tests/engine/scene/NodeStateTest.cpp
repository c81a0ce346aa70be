/*
 * Tests CNodeState. Starting a state applies its start items and then its animators, and ending
 * comes after the last animator report, a loop, interruption or stop. The tests also cover
 * cloning, the Name property row, reading and writing items as XML, and nameOfText. StateFixture
 * sends every event the node records (75, 76, 77) and every applied item seek to one log, so each
 * test checks the order of both together. A state is entered into the node through attach, which
 * hands over the fixture's reference.
 */
#include "engine/scene/NodeState.h"
#include "NodeTestSupport.h"
#include "engine/scene/NodeFactory.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A node with one state built from the given items; every event and every applied item goes to
// one log, so their order shows.
struct StateFixture
{
    EventLog log;
    CScheduler scheduler;
    // The probe writes to the same log as the items, so node events and item seeks interleave in
    // true order.
    RefPtr<ProbeNode> node{new ProbeNode("n", nullptr, &log)};
    // Holds one reference until attach hands it to the node; clone-only tests still call attach
    // for this reason.
    CNodeState* state = new CNodeState(nm("S"));

    // Only 75 (an item's report), 76 (sent at start) and 77 (sent when the state ends) are logged,
    // replacing the probe's default set.
    StateFixture() { node->recorded = {75, 76, 77}; }

    // list picks the kind: 0 for an animator, 1 for a start item, 2 for an end item.
    TestItem* add(const char* label, u32 duration, bool loops = false, int list = 0)
    {
        TestItem* item = new TestItem(duration, loops, &log, label);
        if (list == 0)
            state->addAnimator(item);
        else if (list == 1)
            state->addStartAnimator(item);
        else
            state->addEndAnimator(item);
        // The state keeps its own reference, so the returned pointer stays usable while the state
        // lives.
        item->drop();
        return item;
    }

    void attach() { giveState(node.get(), state); }
};
} // namespace

TEST(NodeStateTest, OnlyStartAnimatorsEndAtOnceAndApplyEndAnimatorsWhenLeft)
{
    StateFixture f;
    f.add("start", 0, false, 1);
    f.add("end", 0, false, 2);
    f.attach();
    f.state->start(&f.scheduler);
    // With only start items there is nothing to wait for, so 77 follows right after the start
    // values are applied.
    EXPECT_EQ(f.log, (EventLog{"n:76:S", "start@0", "n:77:S"}));
    // End items are not applied when the state ends by itself; they wait for stop.
    EXPECT_FALSE(f.state->isEndApplied());
    f.log.clear();
    f.state->stop(false);
    EXPECT_EQ(f.log, (EventLog{"end@0"}));
}

TEST(NodeStateTest, AnimatorsEndTheStateAfterTheLastReport)
{
    StateFixture f;
    f.add("short", 40);
    f.add("long", 100);
    f.add("end", 0, false, 2);
    f.attach();
    // The name given here replaces "S" in both 76 and 77.
    f.state->start(&f.scheduler, nm("Reported"));
    EXPECT_EQ(f.state->getRunningAnimators(), 2u);
    EXPECT_EQ(f.log, (EventLog{"n:76:Reported", "short@0", "long@0"}));
    f.log.clear();
    // 60 ms in all: "short" (40 ms) has reported, "long" (100 ms) has not.
    for (int i = 0; i < 3; ++i)
        f.scheduler.update(20);
    EXPECT_EQ(f.log, (EventLog{"n:75"})); // the node sees every item's report
    EXPECT_EQ(f.state->getRunningAnimators(), 1u);
    f.log.clear();
    // Reaching 120 ms passes 100, so "long" reports; the end items are then applied before 77 is
    // sent.
    for (int i = 0; i < 3; ++i)
        f.scheduler.update(20);
    EXPECT_EQ(f.log, (EventLog{"n:75", "end@0", "n:77:Reported"}));
    // Because the end values are already applied, the stop below has nothing left to do.
    EXPECT_TRUE(f.state->isEndApplied());

    // Leaving it now sends no second 77 and applies nothing again.
    f.log.clear();
    f.state->stop(false);
    EXPECT_TRUE(f.log.empty());
}

TEST(NodeStateTest, LoopingAnimatorEndsTheStateWithoutEndValues)
{
    StateFixture f;
    TestItem* looping = f.add("loop", 40, true);
    f.add("end", 0, false, 2);
    f.attach();
    f.state->start(&f.scheduler);
    f.log.clear();
    // 120 ms covers three 40 ms loops, yet the log holds a single report and a single 77.
    for (int i = 0; i < 6; ++i)
        f.scheduler.update(20);
    EXPECT_EQ(f.log, (EventLog{"n:75", "n:77:S"})); // once, at the first loop
    // The looping item stays on the scheduler after the state has ended, and leaves it only at
    // stop.
    EXPECT_EQ(looping->getScheduler(), &f.scheduler);
    f.log.clear();
    f.state->stop(false);
    EXPECT_EQ(f.log, (EventLog{"end@0"}));
    EXPECT_EQ(looping->getScheduler(), nullptr);
}

TEST(NodeStateTest, StoppingWhileRunningInterrupts)
{
    StateFixture f;
    f.add("a", 100);
    f.add("end", 0, false, 2);
    f.attach();
    f.state->start(&f.scheduler);
    // 20 of the animator's 100 ms have passed, so it is still running when stopped.
    f.scheduler.update(20);
    f.log.clear();
    f.state->stop(true);
    // An interrupt finishes the running animator first, then applies the end items, then sends 77
    // marked ":i".
    EXPECT_EQ(f.log, (EventLog{"a:finish", "end@0", "n:77:S:i"}));
    EXPECT_EQ(f.state->getRunningAnimators(), 0u);
    f.log.clear();
    // Nothing is left on the scheduler, so further time produces no events.
    f.scheduler.update(200);
    EXPECT_TRUE(f.log.empty());
}

TEST(NodeStateTest, StoppingAStateNeverStartedAppliesItsEndOnce)
{
    StateFixture f;
    f.add("end", 0, false, 2);
    f.attach();
    // A state that was never started still applies its end items on stop, and a second stop
    // applies them again only if not yet applied.
    f.state->stop(false);
    EXPECT_EQ(f.log, (EventLog{"end@0"}));
    f.state->stop(false);
    EXPECT_EQ(f.log, (EventLog{"end@0"}));
}

TEST(NodeStateTest, WithoutASchedulerValuesApplyAndNothingRuns)
{
    StateFixture f;
    f.add("a", 40);
    f.attach();
    // With a null scheduler the values are applied at time 0, but no animator is counted as
    // running.
    f.state->start(nullptr);
    EXPECT_EQ(f.log, (EventLog{"n:76:S", "a@0"}));
    EXPECT_EQ(f.state->getRunningAnimators(), 0u);
    f.state->stop(false);
    EXPECT_EQ(f.log.size(), 2u); // no 77, not even when left
}

TEST(NodeStateTest, ANodeClearingItsStatesWhileTheyReportStaysSound)
{
    StateFixture f;
    f.add("a", 20);
    f.attach();
    ProbeNode* node = f.node.get();
    // Clearing the states from inside the 77 the state itself sends; the test only needs the
    // state's report to return without trouble.
    node->hook = [node](CEvent* event)
    {
        if (event->getTypeId() == 77)
            node->clearStates();
    };
    f.state->start(&f.scheduler);
    // 20 ms is exactly the item's duration, so this tick ends the state.
    f.scheduler.update(20);
    EXPECT_TRUE(f.node->getStates().isEmpty());
    EXPECT_EQ(f.log.back(), "n:77:S");
}

TEST(NodeStateTest, CloneCopiesNameNextStateAndItems)
{
    StateFixture f;
    f.state->setNextState(nm("After"));
    f.add("a", 40);
    f.add("s", 0, false, 1);
    f.add("e1", 0, false, 2);
    f.add("e2", 0, false, 2);
    RefPtr<BaseNode> other(new ProbeNode("other"));
    // The copy is not attached to the node passed here; getNode stays null until setNode.
    RefPtr<CNodeState> copy(f.state->clone(other.get(), nullptr));
    EXPECT_EQ(copy->getName(), nm("S"));
    EXPECT_EQ(copy->getNextState(), nm("After"));
    EXPECT_EQ(copy->getAnimators().getSize(), 1u);
    EXPECT_EQ(copy->getStartAnimators().getSize(), 1u);
    ASSERT_EQ(copy->getEndAnimators().getSize(), 2u);
    EXPECT_EQ(static_cast<TestItem*>(copy->getEndAnimators()[1])->label, "e2");
    // Cloned items belong to the copy and are new objects, not shared with the source.
    EXPECT_EQ(copy->getAnimators()[0]->getOwner(), copy.get());
    EXPECT_NE(copy->getAnimators()[0], f.state->getAnimators()[0]);
    EXPECT_EQ(copy->getNode(), nullptr);
    copy->setNode(other.get());
    // setNode points the cloned items at the new node.
    EXPECT_EQ(copy->getEndAnimators()[0]->getTarget(), other.get());
    f.attach();
}

TEST(NodeStateTest, PropertyRowNamesTheState)
{
    RefPtr<CNodeState> state(new CNodeState(nm("First")));
    // The state shows a single property row, its name.
    ASSERT_EQ(state->getPropertyTable().getSize(), 1u);
    state->setPropertyByName("Name", makeStringValue("Second"));
    EXPECT_EQ(state->getName(), nm("Second"));
    EXPECT_EQ(propertyToText(state->getPropertyByName("Name").get()), String("Second"));
}

TEST(NodeStateTest, ReadsItsItemsAndWritesThemBackByKind)
{
    CNodeFactory factory;
    factory.registerAnimationItem(StringW("Test"), []() -> Base* { return new TestItem(); });
    RefPtr<IXMLReader> reader =
        readerOver("<States>"
                   "<State Name=\"S\">"
                   "<EndAnimator Type=\"Test\" Duration=\"5\"/>"
                   "<Animator Type=\"Test\" Name=\"walk\" Duration=\"30\"><Inner/></Animator>"
                   "<Animator Type=\"Unknown\" Duration=\"7\"><Animator Type=\"Test\" "
                   "Duration=\"9\"/></Animator>"
                   "<Other/>"
                   "<StartAnimator Type=\"Test\" Duration=\"1\"></StartAnimator>"
                   "</State>"
                   "<After/></States>");
    // The first read lands on States, the second on the State element readXml expects.
    ASSERT_TRUE(readToFirstElement(reader.get()));
    ASSERT_TRUE(readToFirstElement(reader.get()));
    RefPtr<CNodeState> state(new CNodeState(nm("S")));
    state->readXml(reader.get(), nullptr, nullptr, nullptr, &factory);

    // The unknown item's inner element is taken like one of the state's own.
    ASSERT_EQ(state->getAnimators().getSize(), 2u);
    // Animators keep the order they were read in; "walk" comes first.
    EXPECT_EQ(static_cast<TestItem*>(state->getAnimators()[0])->duration, 30u);
    EXPECT_EQ(state->getAnimators()[0]->getName(), nm("walk"));
    // The item nested inside the unknown item carries no Name attribute, so its name stays empty.
    EXPECT_TRUE(state->getAnimators()[1]->getName().isEmpty());
    EXPECT_EQ(static_cast<TestItem*>(state->getAnimators()[1])->duration, 9u);
    ASSERT_EQ(state->getStartAnimators().getSize(), 1u);
    ASSERT_EQ(state->getEndAnimators().getSize(), 1u);
    EXPECT_EQ(state->getEndAnimators()[0]->getOwner(), state.get());
    // Reading consumes up to and including </State>, including <Other/> and <Inner/>, so the next
    // element is After.
    ASSERT_TRUE(readToFirstElement(reader.get()));
    EXPECT_TRUE(reader->getNodeName() == StringW("After"));

    XmlOutput out;
    state->setNextState(nm("Then"));
    // Items are written grouped by kind (animators, start, end) whatever order they were read in,
    // and NextState is written when set.
    state->writeXml(out.writer.get(), nullptr, nullptr);
    EXPECT_EQ(out.text(), "<State Name=\"S\" NextState=\"Then\">\r\n"
                          "\t<Animator Type=\"Test\" Duration=\"30\" />\r\n"
                          "\t<Animator Type=\"Test\" Duration=\"9\" />\r\n"
                          "\t<StartAnimator Type=\"Test\" Duration=\"1\" />\r\n"
                          "\t<EndAnimator Type=\"Test\" Duration=\"5\" />\r\n"
                          "</State>\r\n");

    // Reading again replaces the items; an empty State element leaves the rest of the document.
    RefPtr<IXMLReader> empty = readerOver("<State Name=\"S\"/><Next/>");
    ASSERT_TRUE(readToFirstElement(empty.get()));
    // Reading an empty State element clears the lists read before.
    state->readXml(empty.get(), nullptr, nullptr, nullptr, &factory);
    EXPECT_TRUE(state->getAnimators().isEmpty());
    EXPECT_TRUE(state->getEndAnimators().isEmpty());
    ASSERT_TRUE(readToFirstElement(empty.get()));
    EXPECT_TRUE(empty->getNodeName() == StringW("Next"));

    // Without a factory no item is made, and reading still stops at the closing tag.
    RefPtr<IXMLReader> plain = readerOver("<State Name=\"S\"><Animator Type=\"Test\"/></State><Next/>");
    ASSERT_TRUE(readToFirstElement(plain.get()));
    // With no factory the Animator element is skipped, not turned into an item.
    state->readXml(plain.get(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(state->getAnimators().isEmpty());
    ASSERT_TRUE(readToFirstElement(plain.get()));
    EXPECT_TRUE(plain->getNodeName() == StringW("Next"));
}

TEST(NodeStateTest, ATruncatedStateEndsWithTheDocument)
{
    CNodeFactory factory;
    factory.registerAnimationItem(StringW("Test"), []() -> Base* { return new TestItem(); });
    RefPtr<IXMLReader> reader = readerOver("<State Name=\"S\"><Animator Type=\"Test\" Duration=\"3\"/>");
    ASSERT_TRUE(readToFirstElement(reader.get()));
    RefPtr<CNodeState> state(new CNodeState(nm("S")));
    state->readXml(reader.get(), nullptr, nullptr, nullptr, &factory);
    // The item read before the document ran out is kept.
    EXPECT_EQ(state->getAnimators().getSize(), 1u);
}

// Names read from files are remembered by their wide text; each must still be the name the
// registry gives for the narrowed text, however the texts share the remembered slots.
TEST(NodeStateTest, NamesOfTextAreTheRegistrysNamesOfTheNarrowedText)
{
    EXPECT_TRUE(nameOfText(StringW()).isEmpty());
    const char16_t withZero[] = {u'I', u'd', 0, u'x'};
    // Text beginning with a zero character gives the empty name.
    EXPECT_TRUE(nameOfText(StringW(withZero + 2, 2)).isEmpty());
    // The text ends at the first zero, so four characters give "Id".
    EXPECT_EQ(nameOfText(StringW(withZero, 4)), NameId("Id"));
    // Narrowing keeps the low byte of each character, so U+0141 becomes 0x41.
    EXPECT_EQ(nameOfText(StringW(u"\u0141ow")), NameId(String("\x41ow")));
    // Many more texts than slots, asked twice in turn, and one too long to be remembered.
    for (int round = 0; round < 2; ++round)
    {
        // 300 distinct texts in each of two rounds exceed the remembered slots, so later texts
        // must not be given names left from earlier ones.
        for (int i = 0; i < 300; ++i)
        {
            String text("State");
            text.append(i);
            ASSERT_EQ(nameOfText(StringW(text.c_str())), NameId(text)) << text.c_str();
        }
    }
    const String longText("AStateNameLongerThanThirtyTwoCharacters");
    EXPECT_EQ(nameOfText(StringW(longText.c_str())), NameId(longText));
}

TEST(NodeStateTest, ItemsAddedInAnyOrderStayInTheirOwnListsInOrder)
{
    StateFixture f;
    f.add("e1", 0, false, 2);
    f.add("a1", 40);
    f.add("s1", 0, false, 1);
    f.add("e2", 0, false, 2);
    f.add("a2", 40);
    f.add("s2", 0, false, 1);
    // Joins the labels of one list in order, each followed by a space.
    auto labels = [](StateItemList list)
    {
        std::string text;
        for (Base* item : list)
            text += static_cast<TestItem*>(item)->label + " ";
        return text;
    };
    EXPECT_EQ(labels(f.state->getAnimators()), "a1 a2 ");
    EXPECT_EQ(labels(f.state->getStartAnimators()), "s1 s2 ");
    EXPECT_EQ(labels(f.state->getEndAnimators()), "e1 e2 ");
    RefPtr<CNodeState> copy(f.state->clone(nullptr, nullptr));
    EXPECT_EQ(labels(copy->getAnimators()), "a1 a2 ");
    EXPECT_EQ(labels(copy->getStartAnimators()), "s1 s2 ");
    EXPECT_EQ(labels(copy->getEndAnimators()), "e1 e2 ");
    f.attach();
    f.state->start(&f.scheduler);
    // Start items come before animators, each group in the order it was added.
    EXPECT_EQ(f.log, (EventLog{"n:76:S", "s1@0", "s2@0", "a1@0", "a2@0"}));
    f.log.clear();
    f.state->stop(false);
    // The 40 ms animators are still running, so leaving counts as interrupted: end items in order,
    // then 77 with ":i".
    EXPECT_EQ(f.log, (EventLog{"e1@0", "e2@0", "n:77:S:i"}));
}
