// The replay recorder in process: the bytes it writes for each event, game-screen coordinates both
// ways, playback timing, live input while playing, the speed keys and Shift+Esc, and files that
// end early or hold what the format does not have.
#include "tests/game/support/GameTestSupport.h"
#include "ReplayScript.h"

#include "engine/platform/SystemText.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/ReplayRecorder.h"

#include <fstream>
#include <sstream>

namespace
{
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool deliver(CEventListener* listener, CEvent* event)
{
    const bool handled = listener->onEvent(event);
    event->drop();
    return handled;
}

// Notes every event it sees, ahead of the game.
class Probe : public CEventListener
{
public:
    Probe() { eventMask = 15; }
    bool onEvent(CEvent* event) override
    {
        seen.push_back(event->getTypeId());
        if (const CMouseLeftDownEvent* click = eventCast<CMouseLeftDownEvent>(event))
            clicks.push_back({click->x, click->y});
        if (const CKeyDownEvent* key = eventCast<CKeyDownEvent>(event))
            keys.push_back(key->character);
        return false;
    }
    std::vector<s32> seen;
    std::vector<std::pair<s32, s32>> clicks;
    std::vector<u16> keys;
};

// A started game with a probe listening right after the recorder.
class PlaybackStage
{
public:
    PlaybackStage()
    {
        EXPECT_TRUE(stage.start());
        stage.application->addListener(&probe, -500);
    }
    ~PlaybackStage() { stage.application->removeListener(&probe); }

    void play(const ReplayScript& replay)
    {
        const std::string path = stage.folder.path + "/play.rec";
        ASSERT_TRUE(replay.save(path));
        recorder()->startPlayback(StringW(path.c_str()), stage.application);
    }
    void update(s32 steps = 1)
    {
        for (s32 i = 0; i < steps; ++i)
        {
            CUpdateEvent* step = new CUpdateEvent(20);
            stage.application->postEvent(DELIVER_HANDLE_THEN_DOWN, step);
            step->drop();
        }
    }
    // A live event from the window, as the application offers it.
    bool live(CEvent* event)
    {
        const bool handled = stage.application->postEvent(DELIVER_HANDLE_THEN_DOWN, event);
        event->drop();
        return handled;
    }
    static GReplayRecorder* recorder() { return GReplayRecorder::getInstance(); }
    // A script starting at the recorder's clock, which runs on for the whole process.
    static ReplayScript script() { return ReplayScript().wait(recorder()->getClock() / ReplayScript::kStepMs); }

    GameStage stage;
    Probe probe;
};
} // namespace

TEST(ReplayRecorderTest, WritesEachRecordableEventWithTheClockOfItsArrival)
{
    TempFolder folder;
    const std::string path = folder.path + "/run.rec";
    GReplayRecorder* recorder = new GReplayRecorder();
    recorder->startRecording(StringW(path.c_str()));
    EXPECT_FALSE(deliver(recorder, new CUpdateEvent(20)));
    EXPECT_FALSE(deliver(recorder, new CWindowActivateEvent(true)));
    EXPECT_FALSE(deliver(recorder, new CUpdateEvent(15)));
    EXPECT_FALSE(deliver(recorder, new CKeyDownEvent(u'a', 65, true, false, 0, true)));
    EXPECT_FALSE(deliver(recorder, new CKeyUpEvent(0x416, 0x141, false, true, 0, false)));
    EXPECT_FALSE(deliver(recorder, new CMouseMoveEvent(3, -4, 0)));
    EXPECT_FALSE(deliver(recorder, new CMouseRightUpEvent(-40000, 40000, 0)));
    // Middle button and wheel are not part of the format.
    EXPECT_FALSE(deliver(recorder, new CMouseMiddleDownEvent(1, 1, 0)));
    EXPECT_FALSE(deliver(recorder, new CMouseWheelEvent(1, 1, 0, 1.0f)));
    EXPECT_FALSE(deliver(recorder, new CEventSystemFlowCloseRequest()));
    EXPECT_FALSE(deliver(recorder, new CUpdateEvent(1000000)));
    EXPECT_FALSE(deliver(recorder, new CApplicationQuitEvent()));

    const std::string expected = std::string("\x14\0\0\0\x16\0\x01", 7) +        // activation at 20
                                 std::string("\x23\0\0\0\x25\0\x61\0\x41\x05", 10) + // 'a', shift and alt
                                 std::string("\x23\0\0\0\x26\0\x16\x04\x41\x02", 10) + // low byte of the key
                                 std::string("\x23\0\0\0\x1a\0\x03\0\xfc\xff", 10) +   // (3, -4)
                                 std::string("\x23\0\0\0\x1f\0\x00\x80\xff\x7f", 10) + // clamped to 16 bits
                                 std::string("\x23\0\0\0\x18\0", 6) + std::string("\x63\x42\x0f\0\x19\0", 6);
    EXPECT_EQ(readFile(path), expected);
    recorder->drop();
}

TEST(ReplayRecorderTest, MousePointsAreGameScreenUnitsBothWays)
{
    // 1280 x 1024 stretches the 1024 x 768 game screen by 1.25 x 1.333.
    PlaybackStage stage;
    const std::string path = stage.stage.folder.path + "/clicks.rec";
    PlaybackStage::recorder()->startRecording(StringW(path.c_str()));
    stage.live(new CMouseLeftDownEvent(640, 512, 0));
    stage.live(new CMouseLeftDownEvent(1280, 1024, 0));
    const s32 now = PlaybackStage::recorder()->getClock();
    EXPECT_EQ(readFile(path), ReplayScript().raw(now, 27, std::string("\0\2\x80\1", 4))
                                  .raw(now, 27, std::string("\0\4\0\3", 4))
                                  .bytes());

    stage.play(ReplayScript().raw(0, 27, std::string("\0\2\x80\1", 4)));
    stage.update();
    ASSERT_EQ(stage.probe.clicks.size(), 3u);
    EXPECT_EQ(stage.probe.clicks.back(), (std::pair<s32, s32>(640, 512)));

    // The window changes size after the record was read: the click lands where the game screen
    // is when it is posted.
    stage.play(ReplayScript().raw(0, 27, std::string("\0\2\x80\1", 4)));
    stage.stage.game->getSceneManager()->setScale(Vector3(2.0f, 2.0f, 1.0f));
    stage.update();
    ASSERT_EQ(stage.probe.clicks.size(), 4u);
    EXPECT_EQ(stage.probe.clicks.back(), (std::pair<s32, s32>(1024, 768)));
}

TEST(ReplayRecorderTest, PlaybackPostsRecordsWhenTheClockReachesThemAndSwallowsLiveInput)
{
    PlaybackStage stage;
    stage.play(stage.script().keyDown('A', u'a').wait(3).keyDown('B', u'b').keyDown('C', u'c'));
    EXPECT_EQ(PlaybackStage::recorder()->getTotalRecords(), 3);
    EXPECT_TRUE(PlaybackStage::recorder()->isPlaying());

    stage.update(); // clock 20: the record at 0
    EXPECT_EQ(stage.probe.keys, (std::vector<u16>{u'a'}));
    // The player's own keys and clicks do not reach the game; the wheel does.
    EXPECT_TRUE(stage.live(new CKeyDownEvent(u'x', 'X', false, false, 0, false)));
    EXPECT_TRUE(stage.live(new CMouseLeftDownEvent(5, 5, 0)));
    EXPECT_FALSE(stage.live(new CMouseWheelEvent(5, 5, 0, 1.0f)));
    EXPECT_EQ(stage.probe.keys, (std::vector<u16>{u'a'}));
    EXPECT_TRUE(stage.probe.clicks.empty());

    stage.update(); // 40
    EXPECT_EQ(stage.probe.keys.size(), 1u);
    stage.update(); // 60: both records stamped 60 in the same update
    EXPECT_EQ(stage.probe.keys, (std::vector<u16>{u'a', u'b', u'c'}));
    // The file ended: input is the player's again.
    EXPECT_FALSE(PlaybackStage::recorder()->isPlaying());
    EXPECT_FALSE(stage.live(new CKeyDownEvent(u'x', 'X', false, false, 0, false)));
    EXPECT_EQ(stage.probe.keys.back(), u'x');
}

TEST(ReplayRecorderTest, FilesThatEndEarlyOrHoldUnknownRecordsGiveInputBack)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t keysPosted;
    };
    const std::string key = ReplayScript().keyDown('A', u'a').bytes();
    const Case cases[] = {
        {"empty", "", 0},
        {"header cut short", key + std::string("\0\0\0", 3), 1},
        {"payload cut short", key + ReplayScript().keyDown('B', u'b').bytes().substr(0, 8), 1},
        {"unknown type", key + ReplayScript().raw(0, 29, "").bytes() + key, 1},
    };
    for (const Case& test : cases)
    {
        PlaybackStage stage;
        const std::string path = stage.stage.folder.path + "/bad.rec";
        std::ofstream(path, std::ios::binary) << test.bytes;
        PlaybackStage::recorder()->startPlayback(StringW(path.c_str()), stage.stage.application);
        stage.update(3);
        EXPECT_EQ(stage.probe.keys.size(), test.keysPosted) << test.name;
        EXPECT_FALSE(PlaybackStage::recorder()->isPlaying()) << test.name;
        EXPECT_FALSE(stage.live(new CKeyDownEvent(u'x', 'X', false, false, 0, false))) << test.name;
    }
    // A file that cannot be opened: nothing is played.
    PlaybackStage stage;
    PlaybackStage::recorder()->startPlayback(StringW(u"/nonexistent/none.rec"), stage.stage.application);
    EXPECT_FALSE(PlaybackStage::recorder()->isPlaying());
    EXPECT_EQ(PlaybackStage::recorder()->getTotalRecords(), 0);
}

TEST(ReplayRecorderTest, ShiftDigitsSetTheSpeedAndShiftEscEndsTheRun)
{
    PlaybackStage stage;
    stage.play(stage.script().wait(100).keyDown('A', u'a'));
    for (s32 digit = 1; digit <= 5; ++digit)
    {
        EXPECT_TRUE(stage.live(new CKeyDownEvent(0, u32('0' + digit), true, false, 0, false)));
        EXPECT_EQ(stage.stage.application->getSpeed(), u32(digit));
    }
    EXPECT_TRUE(stage.live(new CKeyDownEvent(0, 27, true, false, 0, false)));
    EXPECT_FALSE(PlaybackStage::recorder()->isPlaying());
    EXPECT_TRUE(stage.stage.application->isClosed());
}

TEST(ReplayRecorderTest, ReplayedQuitOrUnansweredCloseRequestClosesTheApplication)
{
    for (s32 type : {24, 25})
    {
        PlaybackStage stage;
        ReplayScript replay = stage.script();
        (type == 24 ? replay.closeRequest() : replay.quit()).wait(1).keyDown('A', u'a');
        stage.play(replay);
        stage.update();
        EXPECT_TRUE(stage.stage.application->isClosed()) << type;
        EXPECT_FALSE(PlaybackStage::recorder()->isPlaying()) << type;
        EXPECT_TRUE(stage.probe.keys.empty()) << type;
    }
}
