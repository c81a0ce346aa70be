// The developer overlay: its lines for recording, playback and an ended replay, its text node on
// arrival, and no refresh without a video driver.
#include "GameTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/DebugStatsScene.h"

namespace
{
std::string narrow(const StringW& text)
{
    return String(text.c_str()).c_str();
}
} // namespace

TEST(DebugStatsSceneTest, LinesFollowTheReplayState)
{
    const std::string build = narrow(GDebugStatsScene::buildLine());
    EXPECT_EQ(build.rfind("Build: ", 0), 0u);
    EXPECT_NE(build.find(" Date: "), std::string::npos);

    struct Case
    {
        GReplayStatus replay;
        const char* rest; // after the build line
    };
    GReplayStatus recording;
    GReplayStatus playing;
    playing.recording = false;
    playing.active = true;
    playing.replayedRecords = 12;
    playing.totalRecords = 40;
    playing.clock = 5999;
    playing.nextRecordTime = 7000;
    GReplayStatus ended = playing;
    ended.active = false;
    ended.replayedRecords = 40;
    const Case cases[] = {
        {recording, "\nfps: 60"},
        {playing, "\nfps: 60\nreplay: 12\\ 40\nreplay working: 5\\ 7"},
        {ended, "\nfps: 60\nreplay: 40\\ 40\nreplay: Stop work!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(GDebugStatsScene::composeText(60, c.replay)), build + c.rest);
}

TEST(DebugStatsSceneTest, ArrivingMakesTheTextWhichRefreshesOnlyWithADriver)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    RefPtr<GDebugStatsScene> overlay(
        new GDebugStatsScene(ContentRef(stage.game->getContentManager(), StringW()), nullptr, nullptr));
    EXPECT_EQ(overlay->getUpdateObject()->getInterval(), 1000u);
    RefPtr<CEvent> elsewhere(new CSceneChangedEvent(nullptr, nullptr, true));
    EXPECT_FALSE(overlay->onEvent(elsewhere.get()));
    EXPECT_EQ(overlay->getTextNode(), nullptr);

    RefPtr<CEvent> arrived(new CSceneChangedEvent(nullptr, overlay.get(), true));
    EXPECT_TRUE(overlay->onEvent(arrived.get()));
    TextNode* text = overlay->getTextNode();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getParent(), overlay.get());
    EXPECT_FALSE(overlay->onEvent(arrived.get())); // one text node only
    EXPECT_EQ(overlay->getChildCount(), 1u);

    overlay->update(1000);
    EXPECT_EQ(narrow(text->getText()).rfind("Build: ", 0), 0u);
    text->setText(StringW(u"stale"));
    // A failed reset leaves the application without a driver.
    stage.application->failNext = 1;
    EXPECT_FALSE(stage.application->resetVideo(stage.application->getParams()));
    ASSERT_EQ(stage.application->getVideoDriver(), nullptr);
    overlay->update(1000);
    EXPECT_EQ(text->getText(), StringW(u"stale"));
}
