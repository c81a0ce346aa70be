// The level's time bar: a progress bar whose knob grows with the elapsed time and which carries one
// numbered marker per stage, copied from its "Checkpoint" child and placed where the stage ends.
// Markers flash while their stage runs out (the "AlmostEnd" cue plays) and show passed or failed.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/nodes/ProgressBarNode.h"
#include "game/nodes/GameTypeIds.h"

#include <vector>

class GProgressBarWithCheckpointsNode : public ProgressBarNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_PROGRESS_BAR_WITH_CHECKPOINTS_NODE;

    enum CheckpointKind : s32
    {
        KindUnmarked = 0,
        KindNormal = 1,
        KindFlashing = 2,
        KindPassed = 3,
        KindFailed = 4,
    };

    struct Checkpoint
    {
        s32 kind = KindUnmarked;
        NameId state; // empty until a state is given
        NodeWeakPtr<BaseNode> node; // a child of the bar
        StringW timeText;
    };

    struct SavedCheckpoint
    {
        NameId state;
        StringW timeText;
    };
    using CheckpointStateMap = Map<u32, SavedCheckpoint>;

    GProgressBarWithCheckpointsNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GProgressBarWithCheckpointsNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void postLoad() override;
    void instantiateTemplate() override;
    // The knob's length follows the value (KnobType 1) once there are checkpoints.
    void updateVisual() override;

    // Empties the positions; the markers stay until the next rebuild.
    void clearCheckpoints();
    // Segment lengths as fractions of the bar, one per checkpoint; the owner fills them.
    std::vector<f32>& getCheckpointPositions() { return checkpointPositions; }
    // Makes one marker per position and places each at the end of its segment.
    void rebuildCheckpoints();

    bool isCheckpointDone(u32 index) const;
    void setCheckpointPassed(u32 index);
    void setCheckpointFailed(u32 index);
    void setCheckpointFlashing(u32 index);
    // Shows the number on the marker's "Time" text.
    void setCheckpointTime(u32 index, s32 number);
    CheckpointStateMap saveCheckpoints() const;
    void restoreCheckpoints(const CheckpointStateMap& saved);
    // "Normal" 1, "Flashed" 2, "PassedOk" 3, "PassedFail" 4, any other 0.
    static s32 checkpointKindFromState(NameId state);

    u32 getCheckpointCount() const { return u32(checkpoints.size()); }
    const Checkpoint* getCheckpoint(u32 index) const
    {
        return index < checkpoints.size() ? &checkpoints[index] : nullptr;
    }
    BaseNode* getCheckpointTemplate() const { return checkpointTemplate.get(); }

private:
    // Gives the checkpoint the state and kind unless it has that state already; false then.
    bool markCheckpoint(u32 index, NameId state, s32 kind);
    void bindTemplate(BaseNode* node);

    NodeWeakPtr<BaseNode> checkpointTemplate;
    std::vector<Checkpoint> checkpoints;
    std::vector<f32> checkpointPositions;
};
