// KeyFrame: interpolation, holds, easing, loops, random starts, speed, timing-only items, the XML
// form and the loops that take no time.
#include "engine/scene/KeyFrame.h"
#include "engine/core/Easing.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"
#include "NodeTestSupport.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A state that keeps the reports its items send.
class ReportLog : public CNodeState
{
public:
    // Each finished-animation event adds one Report; the method returns true whatever the event's
    // type.
    ReportLog() : CNodeState(NameId("log")) {}
    bool onEvent(CEvent* event) override
    {
        if (auto* report = eventCast<CAnimationFinishedEvent>(event))
            reports.push_back({report->value, report->wrapped});
        return true;
    }
    // The event's value and wrapped flag, as the item sent them; these tests read only wrapped.
    struct Report
    {
        s32 value;
        bool wrapped;
    };
    // Reports in the order they arrived.
    std::vector<Report> reports;
};

// Keys at 0, 500 and 1000 ms moving Position.x from 0 to 100 to 300.
std::string positionKeys(const char* curve1, const char* curve2, const char* extra = "")
{
    // Each key's t is the span since the key before it, so 0, 500 and 500 give 0, 500 and 1000 ms
    // and a 1000 ms duration. curve1 and curve2 become the i of the second and third keys, and
    // extra goes straight into the Animator tag, so it has to begin with a space.
    return std::string("<Animator Type=\"KeyFrame\"") + extra +
           "><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"0;0;0\"/>"
           "<KeyFrame t=\"500\" i=\"" +
           curve1 + "\" Value0=\"100;0;0\"/><KeyFrame t=\"500\" i=\"" + curve2 +
           "\" Value0=\"300;0;0\"/></Animator>";
}

// A node for the item to move, a ReportLog as the owner that receives its reports, and the
// scheduler that drives it.
struct Rig
{
    RefPtr<BaseNode> node{new BaseNode(ContentRef(), nullptr, nullptr)};
    RefPtr<ReportLog> log{new ReportLog()};
    CScheduler scheduler;

    // Owner and target are set before the seek to 0 and the start. The loop test finds the
    // property indices empty before this call and filled after it.
    void attach(KeyFrame* item)
    {
        item->setOwner(log.get());
        item->setTarget(node.get());
        item->seek(0.0f, true);
        item->start(&scheduler);
    }
    // Updates in steps of step ms while t < ms, so the time is rounded up to whole steps: run(250,
    // 50) makes 5 updates (250 ms), while run(250) would make 13 updates (260 ms).
    void run(u32 ms, u32 step = 20)
    {
        for (u32 t = 0; t < ms; t += step)
            scheduler.update(step);
    }
    f32 x() const { return node->getPosition().x; }
};
} // namespace

// After 250 ms the item is halfway through the 0 to 100 span, so x is 50. At 750 ms it is halfway
// through the 100 to 300 span: 100 + 200 × 0.5 = 200. At 1010 ms it is past the end.
TEST(KeyFrameTest, LinearKeysReachTheirValuesAndReportTheEnd)
{
    RefPtr<KeyFrame> item = readKeyFrame(positionKeys("0", "0"));
    ASSERT_EQ(item->getKeys().getSize(), 3u);
    EXPECT_EQ(item->getDuration(), 1000u);
    Rig rig;
    rig.attach(item.get());
    rig.run(250, 50);
    EXPECT_FLOAT_EQ(rig.x(), 50.0f);
    rig.run(500, 50);
    EXPECT_FLOAT_EQ(rig.x(), 200.0f);
    EXPECT_TRUE(item->isRunning());
    rig.run(260);
    EXPECT_FLOAT_EQ(rig.x(), 300.0f);
    // Once it finishes, the item has left the scheduler.
    EXPECT_EQ(item->getScheduler(), nullptr);
    ASSERT_EQ(rig.log->reports.size(), 1u);
    EXPECT_FALSE(rig.log->reports[0].wrapped);
    EXPECT_FALSE(item->isRunning());
}

TEST(KeyFrameTest, HoldKeepsTheValueUntilTheKeyIsReached)
{
    // Curve -1 on the second key holds x at 0 until that key's 500 ms are reached.
    RefPtr<KeyFrame> item = readKeyFrame(positionKeys("-1", "0"));
    Rig rig;
    rig.attach(item.get());
    rig.run(480);
    EXPECT_FLOAT_EQ(rig.x(), 0.0f);
    rig.run(20);
    EXPECT_FLOAT_EQ(rig.x(), 100.0f);

    // Slowed so far that a step moves less than a whole millisecond: each step puts back the held
    // key's value over anything set from outside; once a millisecond has passed, the hold leaves it.
    RefPtr<KeyFrame> slow = readKeyFrame(positionKeys("-1", "0", " TimeSpeed=\"0.01\""));
    Rig slowed;
    slowed.attach(slow.get());
    slowed.node->setPosition(Vector3(42.0f, 0.0f, 0.0f));
    slowed.run(20);
    EXPECT_FLOAT_EQ(slowed.x(), 0.0f);
    // At TimeSpeed 0.01 the first 20 ms gave 0.2 ms. After these 100 ms the total is 120 ms, which
    // gives 1.2 ms.
    slowed.run(100);
    slowed.node->setPosition(Vector3(42.0f, 0.0f, 0.0f));
    slowed.run(20);
    EXPECT_FLOAT_EQ(slowed.x(), 42.0f);
}

TEST(KeyFrameTest, EasedKeyFollowsTheCurve)
{
    // Easing 2 on the second key.
    RefPtr<KeyFrame> item = readKeyFrame(positionKeys("2", "0"));
    Rig rig;
    rig.attach(item.get());
    rig.run(200);
    // 200 of the key's 500 ms is a fraction of 0.4 along the 0 to 100 span.
    EXPECT_NEAR(rig.x(), evaluateEasing(2, 200.0f / 500.0f, 0.0f, 100.0f), 0.01f);
}

TEST(KeyFrameTest, TimeSpeedRunsTheKeysFaster)
{
    // At speed 2, 260 ms of updates is 520 ms of key time: 20 ms into the 100 to 300 span, which
    // gives 108.
    RefPtr<KeyFrame> item = readKeyFrame(positionKeys("0", "0", " TimeSpeed=\"2\""));
    Rig rig;
    rig.attach(item.get());
    rig.run(260);
    EXPECT_FLOAT_EQ(rig.x(), 100.0f + 200.0f * 20.0f / 500.0f);
    // 1040 ms of key time is past the 1000 ms end, and the item reports exactly once.
    rig.run(260);
    EXPECT_EQ(rig.log->reports.size(), 1u);
}

TEST(KeyFrameTest, LoopJumpsBackAndReportsOnlyTheFirstWrap)
{
    // Value0 belongs to NodeLayout and Value1 to Position. The last key's g="1" sends time back to
    // key 1 when it reaches 300 ms.
    RefPtr<KeyFrame> item =
        readKeyFrame("<Animator Type=\"KeyFrame\"><Properties><int Name=\"NodeLayout\" "
                     "Value=\"0\"/><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
                     "<KeyFrame t=\"0\" Value0=\"0\" Value1=\"0;0;0\"/>"
                     "<KeyFrame t=\"100\" i=\"0\" Value0=\"0\" Value1=\"100;0;0\"/>"
                     "<KeyFrame t=\"100\" i=\"0\" Value0=\"0\" Value1=\"200;0;0\"/>"
                     "<KeyFrame t=\"100\" i=\"0\" g=\"1\" Value0=\"0\" Value1=\"300;0;0\"/>"
                     "</Animator>");
    // NodeLayout has no property row: that value is skipped, Position animates.
    ASSERT_EQ(item->getPropertyIndices().getSize(), 0u);
    Rig rig;
    rig.attach(item.get());
    // The first value's index is -1, the skipped NodeLayout.
    EXPECT_EQ(item->getPropertyIndices()[0], -1);
    rig.run(300);
    // At 300 ms the jump has just happened, so key 1 is current and the one report is marked
    // wrapped.
    EXPECT_EQ(item->getCurrentKey(), 1u);
    ASSERT_EQ(rig.log->reports.size(), 1u);
    EXPECT_TRUE(rig.log->reports[0].wrapped);
    rig.run(100);
    // 100 ms after the jump the key after key 1 has been reached again: x is 200.
    EXPECT_FLOAT_EQ(rig.x(), 200.0f);
    rig.run(1000);
    // Later wraps send no further reports, and the looping item stays on the scheduler.
    EXPECT_EQ(rig.log->reports.size(), 1u);
    EXPECT_NE(item->getScheduler(), nullptr);
}

TEST(KeyFrameTest, LoopsThatTakeNoTimeStillEnd)
{
    // Key 3 jumps back to key 1 and no key from 1 to 3 takes time; key 4 jumps to 2 after time passed.
    const char* cases[] = {
        "<Animator><KeyFrame t=\"0\"/><KeyFrame t=\"0\"/><KeyFrame t=\"0\"/><KeyFrame t=\"0\" "
        "g=\"1\"/></Animator>",
        "<Animator><KeyFrame t=\"0\"/><KeyFrame t=\"50\"/><KeyFrame t=\"0\"/><KeyFrame t=\"0\" g=\"2\"/>"
        "<KeyFrame t=\"9\"/></Animator>",
        "<Animator><KeyFrame t=\"0\"/><KeyFrame t=\"0\" g=\"0\"/></Animator>",
        // Two keys that jump to each other's start without time.
        "<Animator><KeyFrame t=\"0\"/><KeyFrame t=\"0\" g=\"2\"/><KeyFrame t=\"0\" g=\"1\"/><KeyFrame "
        "t=\"5\"/>"
        "</Animator>",
    };
    // Each case runs 200 ms and then seeks to 1000. The test asks only that these calls come back
    // with the current key still inside the key array. The third case is a key that jumps straight
    // back to the first, both taking no time.
    for (const char* xml : cases)
    {
        SCOPED_TRACE(xml);
        RefPtr<KeyFrame> item = readKeyFrame(xml);
        Rig rig;
        rig.attach(item.get());
        rig.run(200);
        item->seek(1000.0f, true);
        EXPECT_LT(item->getCurrentKey(), item->getKeys().getSize());
    }
}

TEST(KeyFrameTest, LongTimesInShortLoopsAreSkippedWhole)
{
    RefPtr<KeyFrame> item =
        readKeyFrame("<Animator><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
                     "<KeyFrame t=\"0\" Value0=\"0;0;0\"/><KeyFrame t=\"1\" i=\"0\" Value0=\"10;0;0\"/>"
                     "<KeyFrame t=\"2\" i=\"0\" g=\"0\" Value0=\"30;0;0\"/></Animator>");
    Rig rig;
    rig.attach(item.get());
    // The loop spans 3 ms (0 + 1 + 2), so after a seek of 3e9 ms the key time must still lie
    // within a single loop.
    item->seek(3.0e9f, true);
    EXPECT_LT(item->getKeyTime(), 3.0f);
}

TEST(KeyFrameTest, JumpToAKeyThatDoesNotExistIsIgnored)
{
    // Three keys, so neither g of 7 nor g of -5 names a key. Both jumps are ignored, and the 20 ms
    // of keys run to their end.
    RefPtr<KeyFrame> item = readKeyFrame("<Animator><KeyFrame t=\"0\"/><KeyFrame t=\"10\" g=\"7\"/>"
                                         "<KeyFrame t=\"10\" g=\"-5\"/></Animator>");
    Rig rig;
    rig.attach(item.get());
    rig.run(40);
    // 40 ms is past the 20 ms total: the item has finished and left the scheduler.
    EXPECT_EQ(item->getScheduler(), nullptr);
    EXPECT_EQ(rig.log->reports.size(), 1u);
}

TEST(KeyFrameTest, NegativeTimeShiftStartsAtASeededRandomTime)
{
    // A TimeShift of -1 makes each seek to 0 start at a random time.
    RefPtr<KeyFrame> item = readKeyFrame(positionKeys("0", "0", " TimeShift=\"-1\""));
    // Both generators get seed 77, so each start can be predicted from the second generator's next
    // draw in 1 to 1000, the same span as the keys' 1000 ms.
    CRandom random;
    random.seed(77);
    CRandom expected;
    expected.seed(77);
    item->setRandom(&random);
    BaseNode* node = new BaseNode(ContentRef(), nullptr, nullptr);
    item->setTarget(node);
    for (int run = 0; run < 20; ++run)
    {
        // Each seek takes one new draw, so the 20 starts follow the predicted sequence one by one.
        item->seek(0.0f, true);
        s32 start = expected.nextIntInRange(1, 1000);
        EXPECT_FLOAT_EQ(item->getCurrentTime(), static_cast<f32>(start));
        EXPECT_GE(start, 1);
        EXPECT_LE(start, 1000);
    }
    item->setTarget(nullptr);
    node->drop();
}

TEST(KeyFrameTest, DummyReadsNoValuesAndIgnoresJumps)
{
    RefPtr<KeyFrame> item = readKeyFrame("<Animator Type=\"KeyFrame\" Dummy=\"1\"><Properties><vector3d "
                                         "Name=\"Position\" Value=\"0;0;0\"/></Properties>"
                                         "<KeyFrame t=\"0\"/><KeyFrame t=\"300\" g=\"0\"/></Animator>");
    // A dummy item holds no value array even though a Properties block is present.
    EXPECT_TRUE(item->isDummy());
    EXPECT_EQ(item->getValues(), nullptr);
    Rig rig;
    rig.attach(item.get());
    // At 280 ms nothing is reported. By 320 ms the 300 ms key has been passed, its g="0" has not
    // looped the item, and the item ends with one unwrapped report.
    rig.run(280);
    EXPECT_TRUE(rig.log->reports.empty());
    rig.run(40);
    ASSERT_EQ(rig.log->reports.size(), 1u);
    EXPECT_FALSE(rig.log->reports[0].wrapped);

    XmlOutput out;
    item->writeXml(out.writer.get(), nullptr, StringW(u"Animator"));
    std::string text = out.text();
    // Writing keeps the Dummy flag and each key's g, but leaves out the Properties block.
    EXPECT_NE(text.find("Dummy=\"1\""), std::string::npos);
    EXPECT_EQ(text.find("Properties"), std::string::npos);
    EXPECT_NE(text.find("<KeyFrame t=\"300\" g=\"0\" />"), std::string::npos);
}

TEST(KeyFrameTest, StopWithFinishSetsTheLastKey)
{
    RefPtr<KeyFrame> item = readKeyFrame(positionKeys("0", "0"));
    Rig rig;
    rig.attach(item.get());
    rig.run(100);
    // Stopping at 100 ms with finish set moves x straight to the last key's 300 and takes the item
    // off the scheduler.
    item->stop(true, false);
    EXPECT_FLOAT_EQ(rig.x(), 300.0f);
    EXPECT_EQ(item->getScheduler(), nullptr);
}

TEST(KeyFrameTest, WriteReadsBackAndCloneIsDeep)
{
    RefPtr<KeyFrame> item = readKeyFrame(
        positionKeys("3", "0", " Name=\"slide\" Period=\"40\" TimeSpeed=\"1.5\" TimeShift=\"25\""));
    item->setName(NameId("slide"));
    XmlOutput out;
    item->writeXml(out.writer.get(), nullptr, StringW(u"Animator"));
    std::string text = out.text();
    EXPECT_NE(text.find("<Animator Type=\"KeyFrame\" Name=\"slide\" Period=\"40\" TimeSpeed=\"1.5\" "
                        "TimeShift=\"25\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<KeyFrame t=\"500\" i=\"3\" Value0=\"100;0;0\" />"), std::string::npos) << text;

    // The written text, read back and written again, must give the same string.
    RefPtr<KeyFrame> again = readKeyFrame(text);
    XmlOutput out2;
    again->setName(NameId("slide"));
    again->writeXml(out2.writer.get(), nullptr, StringW(u"Animator"));
    EXPECT_EQ(out2.text(), text);

    // The clone writes the same text as the item it was cloned from.
    RefPtr<Base> copy(item->clone(nullptr, nullptr));
    XmlOutput out3;
    copy->writeXml(out3.writer.get(), nullptr, StringW(u"Animator"));
    EXPECT_EQ(out3.text(), text);
    auto* keyCopy = static_cast<KeyFrame*>(copy.get());
    // The clone owns its own value objects and value array, not pointers shared with the original.
    EXPECT_NE(keyCopy->getKeys()[1].values[0].get(), item->getKeys()[1].values[0].get());
    EXPECT_NE(keyCopy->getValues(), item->getValues());
}

TEST(KeyFrameTest, KeyAttributesAreFoundByTheirExactNamesInAnyOrder)
{
    // One key's XML and the t, g, i and two value texts expected from it.
    struct Case
    {
        const char* key;
        u32 t;
        s32 g;
        s32 i;
        const char* value0;
        const char* value1;
    };
    // Attribute order does not matter. A missing t reads as 0, and a missing g or i reads as -1.
    const Case cases[] = {
        {"<KeyFrame Value1=\"7\" i=\"2\" t=\"40\" Value0=\"1;2;3\" g=\"0\"/>", 40, 0, 2, "1;2;3", "7"},
        // Names that only look like a value's attribute hold none: those values read as zero.
        {"<KeyFrame t=\"5\" Value01=\"4;4;4\" value0=\"5;5;5\" Value=\"6;6;6\" Value1x=\"3\"/>", 5, -1, -1, "0;0;0",
         "0"},
        {"<KeyFrame Value2=\"9;9;9\" Value00=\"8;8;8\" Value10=\"1\" Value4294967296=\"1\"/>", 0, -1, -1, "0;0;0",
         "0"},
        // An easing index out of range is no easing.
        {"<KeyFrame t=\"1\" i=\"31\" Value0=\"1;1;1\" Value1=\"-3\"/>", 1, -1, -1, "1;1;1", "-3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        RefPtr<KeyFrame> item = readKeyFrame(std::string("<Animator><Properties><vector3d Name=\"Position\" "
                                                         "Value=\"0;0;0\"/><int Name=\"NodeLayout\" "
                                                         "Value=\"0\"/></Properties>") +
                                             c.key + "</Animator>");
        // There are two property rows, so every key gets two values, including values the key does
        // not name.
        ASSERT_EQ(item->getKeys().getSize(), 1u);
        const KeyFrame::Key& key = item->getKeys()[0];
        EXPECT_EQ(key.t, c.t);
        EXPECT_EQ(key.g, c.g);
        EXPECT_EQ(key.i, c.i);
        ASSERT_EQ(key.values.getSize(), 2u);
        // A value the key does not name reads as zero, written as "0;0;0" for the vector and "0"
        // for the int.
        EXPECT_EQ(propertyToText(key.values[0].get()), String(c.value0));
        EXPECT_EQ(propertyToText(key.values[1].get()), String(c.value1));
    }
}

TEST(KeyFrameTest, ItemsReadBackWrittenAndClonedGiveTheSameText)
{
    // Twenty int rows V0 to V19, and a key that names its values from Value19 down to Value0,
    // where ValueN carries 100 + N.
    std::string manyValues = "<Animator><Properties>";
    std::string manyKey = "<KeyFrame t=\"10\"";
    for (int j = 0; j < 20; ++j)
    {
        manyValues += "<int Name=\"V" + std::to_string(j) + "\" Value=\"0\"/>";
        manyKey += " Value" + std::to_string(19 - j) + "=\"" + std::to_string(100 + 19 - j) + "\"";
    }
    manyValues += "</Properties><KeyFrame t=\"0\"/>" + manyKey + "/></Animator>";
    // Keys before the values, and a second set of values that the later keys follow: written
    // out, its keys all name the last set's values, so it reads back otherwise.
    const std::string twoSets =
        "<Animator><KeyFrame t=\"0\"/><Properties><int Name=\"A\" Value=\"1\"/></Properties>"
        "<KeyFrame t=\"5\" Value0=\"2\"/><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/><int Name=\"B\" "
        "Value=\"0\"/></Properties><KeyFrame t=\"7\" i=\"0\" Value0=\"1;2;3\" Value1=\"4\"/></Animator>";
    const std::string cases[] = {
        positionKeys("0", "3"),
        manyValues,
        twoSets,
        "<Animator Dummy=\"1\"><KeyFrame t=\"0\"/><KeyFrame t=\"20\" g=\"0\"/></Animator>",
        "<Animator Period=\"0\"/>",
    };
    for (const std::string& xml : cases)
    {
        SCOPED_TRACE(xml);
        RefPtr<KeyFrame> item = readKeyFrame(xml);
        XmlOutput out;
        item->writeXml(out.writer.get(), nullptr, StringW(u"Animator"));
        // twoSets is not compared after a read-back: the earlier comment explains that it reads
        // back differently.
        if (xml != twoSets)
        {
            RefPtr<KeyFrame> again = readKeyFrame(out.text());
            XmlOutput out2;
            again->writeXml(out2.writer.get(), nullptr, StringW(u"Animator"));
            EXPECT_EQ(out2.text(), out.text());
        }
        // A clone must write the same text as its source, whichever case it is.
        RefPtr<Base> copy(item->clone(nullptr, nullptr));
        XmlOutput out3;
        copy->writeXml(out3.writer.get(), nullptr, StringW(u"Animator"));
        EXPECT_EQ(out3.text(), out.text());
        const auto* keyCopy = static_cast<const KeyFrame*>(copy.get());
        ASSERT_EQ(keyCopy->getKeys().getSize(), item->getKeys().getSize());
        for (u32 k = 0; k < item->getKeys().getSize(); ++k)
        {
            const auto& original = item->getKeys()[k].values;
            const auto& copied = keyCopy->getKeys()[k].values;
            ASSERT_EQ(copied.getSize(), original.getSize());
            for (u32 j = 0; j < original.getSize(); ++j)
            {
                // Each cloned value is a separate object but equal to the original.
                EXPECT_NE(copied[j].get(), original[j].get());
                EXPECT_TRUE(copied[j]->equals(original[j].get()));
            }
        }
    }
    RefPtr<KeyFrame> many = readKeyFrame(manyValues);
    ASSERT_EQ(many->getKeys()[1].values.getSize(), 20u);
    // The reverse order in the key does not matter: value 0 is 100 and value 19 is 119.
    EXPECT_EQ(propertyToText(many->getKeys()[1].values[0].get()), String("100"));
    EXPECT_EQ(propertyToText(many->getKeys()[1].values[19].get()), String("119"));
    RefPtr<KeyFrame> later = readKeyFrame(twoSets);
    ASSERT_EQ(later->getKeys().getSize(), 3u);
    // The key before any Properties block gets no values. The key after the first block gets one,
    // and the key after the second block gets two, and its second value is B's 4.
    EXPECT_EQ(later->getKeys()[0].values.getSize(), 0u);
    EXPECT_EQ(later->getKeys()[1].values.getSize(), 1u);
    ASSERT_EQ(later->getKeys()[2].values.getSize(), 2u);
    EXPECT_EQ(propertyToText(later->getKeys()[2].values[1].get()), String("4"));
}
