// GProgressBarWithCheckpointsNode: the checkpoint markers, their states and snapshots, and the knob.
#include "game/nodes/ProgressBarWithCheckpointsNode.h"

#include "engine/nodes/TextNode.h"
#include "game/nodes/NodeSounds.h"

namespace
{
// Function-local statics build each name once, on first use.
const NameId& checkpointName()
{
    static const NameId name("Checkpoint");
    return name;
}

const NameId& almostEndCue()
{
    static const NameId name("AlmostEnd");
    return name;
}

// The four marker state names; checkpointKindFromState maps each to its own kind.
struct StateNames
{
    NameId normal{"Normal"};
    NameId flashed{"Flashed"};
    NameId passedOk{"PassedOk"};
    NameId passedFail{"PassedFail"};
};

const StateNames& stateNames()
{
    static const StateNames names;
    return names;
}

// Null when marker is null or findChild gives no text node of that name.
TextNode* textChild(BaseNode* marker, const char* name)
{
    return marker ? nodeCast<TextNode>(marker->findChild(NameId(name), 1)) : nullptr;
}

// Makes the marker's Time text visible before setting it; a marker without one is left unchanged.
void showTime(BaseNode* marker, const StringW& text)
{
    if (TextNode* time = textChild(marker, "Time"))
    {
        time->setVisible(true);
        time->setText(text);
    }
}
} // namespace

GProgressBarWithCheckpointsNode::GProgressBarWithCheckpointsNode(const ContentRef& ref, BaseNode* parentNode,
                                                                 BaseNode* manager)
    : ProgressBarNode(ref, parentNode, manager)
{
}

GProgressBarWithCheckpointsNode::~GProgressBarWithCheckpointsNode() = default;

BaseNode* GProgressBarWithCheckpointsNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GProgressBarWithCheckpointsNode>(this, parentNode, manager);
}

const StringW& GProgressBarWithCheckpointsNode::getTypeName() const
{
    static const StringW name(u"GProgressBarWithCheckpointsNode");
    return name;
}

const StringW& GProgressBarWithCheckpointsNode::getClassName() const
{
    return getTypeName();
}

s32 GProgressBarWithCheckpointsNode::getTypeId() const
{
    return TypeId;
}

bool GProgressBarWithCheckpointsNode::isKindOf(s32 id) const
{
    return id == TypeId || ProgressBarNode::isKindOf(id);
}

// The template is hidden so that only its copies, made in rebuildCheckpoints, show on the bar.
void GProgressBarWithCheckpointsNode::bindTemplate(BaseNode* node)
{
    checkpointTemplate.assign(node);
    if (node)
        node->setVisible(false);
}

void GProgressBarWithCheckpointsNode::postLoad()
{
    ProgressBarNode::postLoad();
    bindTemplate(findChild(checkpointName(), 1));
}

// Without a scene manager nothing is built. The template is looked up among the bar's own children
// first, then under templateRoot, and the knob is resized afterwards.
void GProgressBarWithCheckpointsNode::instantiateTemplate()
{
    if (!sceneManager)
        return;
    ProgressBarNode::instantiateTemplate();
    BaseNode* found = findChild(checkpointName(), 1);
    if (!found && templateRoot)
        found = templateRoot->findChild(checkpointName(), 1);
    bindTemplate(found);
    updateVisual();
}

void GProgressBarWithCheckpointsNode::updateVisual()
{
    BaseNode* knob = Knob.get();
    BaseNode* area = SlidingArea.get();
    // Skips a range whose Max is not above Min, which would divide by zero or invert, and any bar
    // without checkpoints.
    if (!knob || !area || range.MaxValue <= range.MinValue || checkpointPositions.empty())
        return;
    // Min 0, Max 60 and Value 15 give 0.25.
    const f32 fraction = (range.Value - range.MinValue) / (range.MaxValue - range.MinValue);
    if (KnobType == 1)
    {
        const Vector3 areaSize = area->getBounds();
        Vector3 size = knob->getBounds();
        Vector3 position = knob->getPosition();
        // An area taller than wide grows the knob along y from the area's y; otherwise along x: an
        // area 400 by 20 at fraction 0.25 gives a knob 100 wide at the area's x.
        if (areaSize.y > areaSize.x)
        {
            size.y = areaSize.y * fraction;
            position.y = area->getPosition().y;
        }
        else
        {
            size.x = areaSize.x * fraction;
            position.x = area->getPosition().x;
        }
        knob->setBounds(size);
        knob->setPosition(position);
    }
    // Marked for every knob type, not only the resized one.
    knob->markTransformDirty();
}

void GProgressBarWithCheckpointsNode::clearCheckpoints()
{
    checkpointPositions.clear();
    // shrink_to_fit releases the memory too.
    checkpointPositions.shrink_to_fit();
}

void GProgressBarWithCheckpointsNode::rebuildCheckpoints()
{
    BaseNode* pattern = checkpointTemplate.get();
    const size_t count = checkpointPositions.size();
    // With no template or no positions nothing changes, existing markers included.
    if (!pattern || count == 0)
        return;
    while (checkpoints.size() < count)
    {
        // A clone failure stops the rebuild, leaving fewer markers than positions and none placed.
        BaseNode* copy = pattern->clone(this, nullptr);
        if (!copy)
            return;
        // Never written to a scene file, never copied with the bar's children.
        copy->setGhost(true);
        Checkpoint record;
        record.node.assign(copy);
        checkpoints.push_back(record);
    }
    while (checkpoints.size() > count)
    {
        // Removal always takes the front record; grab and drop bracket removeChild so the marker
        // stays referenced while its parent lets it go.
        if (BaseNode* marker = checkpoints.front().node.get())
        {
            marker->grab();
            if (BaseNode* holder = marker->getParent())
                holder->removeChild(marker);
            marker->drop();
        }
        // The last record takes the erased slot; the placement below orders the markers anew.
        checkpoints.front() = checkpoints.back();
        checkpoints.pop_back();
    }

    BaseNode* area = SlidingArea.get();
    const f32 width = area ? area->getBounds().x : 0.0f;
    const f32 start = area ? area->getPosition().x : 0.0f;
    const f32 y = pattern->getPosition().y;
    // Positions are segment lengths, so each marker sits at their running sum: 0.25, 0.5 and 0.25
    // on an area 400 wide at x 10 give x 110, 310 and 410.
    f32 sum = 0.0f;
    for (size_t i = 0; i < checkpoints.size(); ++i)
    {
        sum += checkpointPositions[i];
        BaseNode* marker = checkpoints[i].node.get();
        if (!marker)
            continue;
        marker->setVisible(true);
        // Depth 0.01 is fixed; y comes from the hidden template.
        marker->setPosition(Vector3(sum * width + start, y, 0.01f));
        // Markers are numbered from 1 in bar order.
        if (TextNode* number = textChild(marker, "Text"))
            number->setText(StringW(int(i + 1)));
    }
}

bool GProgressBarWithCheckpointsNode::isCheckpointDone(u32 index) const
{
    // Only passed or failed count as done; an index past the end is never done.
    return index < checkpoints.size() &&
           (checkpoints[index].kind == KindPassed || checkpoints[index].kind == KindFailed);
}

bool GProgressBarWithCheckpointsNode::markCheckpoint(u32 index, NameId state, s32 kind)
{
    // Compared by state, not kind, so repeating a state does nothing, and its cue is neither
    // played nor stopped again.
    if (index >= checkpoints.size() || checkpoints[index].state == state)
        return false;
    Checkpoint& checkpoint = checkpoints[index];
    checkpoint.kind = kind;
    checkpoint.state = state;
    if (BaseNode* marker = checkpoint.node.get())
        marker->setStateRecursive(state, nullptr, 1);
    return true;
}

void GProgressBarWithCheckpointsNode::setCheckpointPassed(u32 index)
{
    // A change to passed or failed stops one AlmostEnd instance, while the flashing state starts
    // one.
    if (markCheckpoint(index, stateNames().passedOk, KindPassed))
        stopNodeSoundCue(almostEndCue());
}

void GProgressBarWithCheckpointsNode::setCheckpointFailed(u32 index)
{
    if (markCheckpoint(index, stateNames().passedFail, KindFailed))
        stopNodeSoundCue(almostEndCue());
}

void GProgressBarWithCheckpointsNode::setCheckpointFlashing(u32 index)
{
    if (markCheckpoint(index, stateNames().flashed, KindFlashing))
        playNodeSoundCue(almostEndCue());
}

void GProgressBarWithCheckpointsNode::setCheckpointTime(u32 index, s32 number)
{
    if (index >= checkpoints.size())
        return;
    Checkpoint& checkpoint = checkpoints[index];
    // The number is kept as text so that saveCheckpoints can carry it.
    checkpoint.timeText = StringW(int(number));
    showTime(checkpoint.node.get(), checkpoint.timeText);
}

GProgressBarWithCheckpointsNode::CheckpointStateMap GProgressBarWithCheckpointsNode::saveCheckpoints() const
{
    CheckpointStateMap saved;
    for (size_t i = 0; i < checkpoints.size(); ++i)
    {
        const Checkpoint& checkpoint = checkpoints[i];
        // A checkpoint never given a state is saved as Normal, which restores as KindNormal rather
        // than KindUnmarked.
        saved[u32(i)] = SavedCheckpoint{checkpoint.state.isEmpty() ? stateNames().normal : checkpoint.state,
                                        checkpoint.timeText};
    }
    return saved;
}

void GProgressBarWithCheckpointsNode::restoreCheckpoints(const CheckpointStateMap& saved)
{
    for (size_t i = 0; i < checkpoints.size(); ++i)
    {
        Checkpoint& checkpoint = checkpoints[i];
        BaseNode* marker = checkpoint.node.get();
        auto entry = saved.find(u32(i));
        // Indices missing from the map, or whose marker is gone, keep their current state; map
        // keys past the marker count are ignored.
        if (entry == saved.end() || !marker)
            continue;
        // The kind is derived from the saved state name, so an unknown name restores as
        // KindUnmarked.
        checkpoint.kind = checkpointKindFromState(entry->value.state);
        checkpoint.state = entry->value.state;
        // Unlike markCheckpoint, restoring applies the state even when it is unchanged, and it
        // plays or stops no cue.
        marker->setStateRecursive(checkpoint.state, nullptr, 1);
        checkpoint.timeText = entry->value.timeText;
        showTime(marker, checkpoint.timeText);
    }
}

s32 GProgressBarWithCheckpointsNode::checkpointKindFromState(NameId state)
{
    if (state == stateNames().normal)
        return KindNormal;
    if (state == stateNames().flashed)
        return KindFlashing;
    if (state == stateNames().passedOk)
        return KindPassed;
    if (state == stateNames().passedFail)
        return KindFailed;
    return KindUnmarked;
}
