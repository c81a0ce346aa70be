// The developer overlay: a scene with one text at its origin that shows the build, the frame rate
// and the state of the input replay, refreshed once a second. Game scenes put it on top in
// developer mode.
#pragma once

#include "engine/core/String.h"
#include "game/shell/BaseSceneNode.h"

class TextNode;

// What the overlay shows of the input replay.
struct GReplayStatus
{
    u32 replayedRecords = 0; // records played back so far; 0 while recording
    u32 totalRecords = 0;    // records in the replay file
    bool recording = true;
    bool active = false;     // playback still running
    u32 clock = 0;           // ms
    u32 nextRecordTime = 0;  // ms
};

class GDebugStatsScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_DEBUG_STATS_SCENE;

    // Fills the status; installed by the replay recorder. Without one the overlay reports a
    // recording run.
    using ReplayStatusSource = void (*)(GReplayStatus& status);
    static void setReplayStatusSource(ReplayStatusSource source);

    GDebugStatsScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GDebugStatsScene() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Arriving, the overlay makes its text node.
    bool onSceneChanged(CEvent* event) override;
    bool update(u32 elapsedMs) override;

    TextNode* getTextNode() const { return textNode; }

    // "Build: <number> Date: <date>": this build's stamp.
    static const StringW& buildLine();
    // The overlay text's scale of the caption font.
    static f32 getTextScale();
    // The overlay's text for a frame rate and a replay status.
    static StringW composeText(s32 fps, const GReplayStatus& replay);

private:
    TextNode* textNode = nullptr; // a child; no reference of its own
};
