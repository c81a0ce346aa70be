// BaseNode: driving the node's states, applying a state to the children as a group, the state
// reports up the tree, NextState chaining and the default state.
#include "engine/scene/BaseNode.h"

#include "engine/core/Logger.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"

namespace
{
// The children as they are when a group starts, each held while the walk runs.
class HeldChildren
{
public:
    // Copies the child array and grabs each child, so a child removed from the node while a group
    // is starting stays alive until the walk ends.
    explicit HeldChildren(const Array<BaseNode*>& children) : nodes(children)
    {
        for (BaseNode* node : nodes)
            node->grab();
    }
    // Drops exactly the children grabbed by the constructor; children added during the walk are
    // neither grabbed nor dropped.
    ~HeldChildren()
    {
        for (BaseNode* node : nodes)
            node->drop();
    }
    // Copying is deleted so that every grab has exactly one matching drop.
    HeldChildren(const HeldChildren&) = delete;
    HeldChildren& operator=(const HeldChildren&) = delete;

    const Array<BaseNode*>& get() const { return nodes; }

private:
    Array<BaseNode*> nodes;
};

// Both report paths use this helper, so BubbleAnimStateEvents decides in one place whether state
// reports go past the parent.
s32 reportMode(bool bubble)
{
    return bubble ? DELIVER_HANDLE_THEN_UP : DELIVER_HANDLE;
}
} // namespace

// Starts the named state on this node. If the node has no such state, the fallback maps the name
// to a substitute, which is tried in turn. reportedName keeps the requested name through every
// substitution. For example, with ControlNode::fallbackState, "FocusDisable" falls back to
// "NormalDisable" and then "Normal"; "Normal" starts, but its end is reported as "FocusDisable".
// When the substitutes run out, a started and finished pair is still reported upward, so a parent
// counting a group is not left waiting.
void BaseNode::setState(NameId name, StateFallback fallback, NameId reportedName)
{
    // An empty name starts nothing and reports nothing.
    if (name.isEmpty())
        return;
    if (reportedName.isEmpty())
        reportedName = name;
    auto found = states.find(name);
    if (found != states.end())
    {
        // Held: a handler of the events below may clear the node's states.
        RefPtr<CNodeState> state = RefPtr<CNodeState>::shared(found->value);
        if (currentState)
        {
            // Stopped while still current, so that the parent hears of its end.
            currentState->stop(false);
            currentState = nullptr;
        }
        // Checked again after the stop. If the entry was removed or replaced meanwhile, nothing
        // starts and nothing is reported.
        if (!states.contains(name) || states.findValue(name) != state.get())
            return;
        // Made current before start, so a state that ends inside its own start is still recognised
        // as current by onStateEnded.
        currentState = state.get();
        // A node outside a scene starts its state with no scheduler.
        state->start(scene ? scene->getSceneScheduler() : nullptr, reportedName);
        return;
    }
    if (fallback)
    {
        NameId substitute = fallback(name);
        if (!substitute.isEmpty())
        {
            setState(substitute, fallback, reportedName);
            return;
        }
    }
    // This is also reached when fallback is null. The reports go to the parent as child events,
    // where onChildStateFinished counts them.
    reportStateFinished(reportedName, false);
}

// immediate raises the node's own started and finished events on itself. Otherwise the child forms
// of both events go to the parent. Finished always follows started.
void BaseNode::reportStateFinished(NameId name, bool immediate)
{
    if (immediate)
    {
        RefPtr<CEvent> started(new CAnimStateStartedEvent(this, name));
        onEvent(started.get());
        RefPtr<CEvent> finished(new CAnimStateFinishedEvent(this, name));
        onEvent(finished.get());
        return;
    }
    s32 mode = reportMode(BubbleAnimStateEvents);
    RefPtr<CEvent> started(new CChildAnimStateStartedEvent(this, name));
    forwardEventUp(mode, started.get());
    RefPtr<CEvent> finished(new CChildAnimStateFinishedEvent(this, name));
    forwardEventUp(mode, finished.get());
}

// Applies a state to the direct children as one group. The node first gets a started event. Each
// child's finish, real or reported through setState's fallback path, lowers the counter in
// onChildStateFinished, and the group's finished event is raised at zero. Then the walk repeats on
// each child with the depth lowered. Depth -1 or 0 reaches every level. Depth 2 gives lowered 1,
// so the children also apply the state to their own children and stop there.
void BaseNode::setStateRecursive(NameId name, StateFallback fallback, s32 depth)
{
    // With no children there is nothing to wait for, so the node reports its own started and
    // finished events at once.
    if (children.isEmpty())
    {
        reportStateFinished(name, true);
        return;
    }
    RefPtr<CEvent> started(new CAnimStateStartedEvent(this, name));
    onEvent(started.get());

    {
        HeldChildren group(children);
        // Set before any child starts, because a child state that finishes inside setState already
        // lowers the counter. Setting it after the loop would lose those decrements. It replaces
        // any count left over from an earlier group with the same name.
        groupStateCounters[name] = group.get().getSize();
        for (BaseNode* child : group.get())
            child->setState(name, fallback, NameId());
    }

    s32 lowered = -1;
    if (depth != -1)
    {
        lowered = depth - 1;
        // Depth 0 means every level; depth 1 only the direct children.
        if (lowered <= 0 && lowered != -1)
            return;
    }
    // A fresh snapshot, because the first pass may have changed the child list.
    HeldChildren group(children);
    for (BaseNode* child : group.get())
        child->setStateRecursive(name, fallback, lowered);
}

// Handles a state leaving the node. Events for a state that is no longer current are ignored, so a
// state stopped after being replaced neither reports nor chains. Its end is reported with the name
// the caller asked for. The next state is chained only if the parent did not handle the report and
// the state was not interrupted.
bool BaseNode::onStateEnded(CEvent* event)
{
    CStateLeftEvent* left = eventCast<CStateLeftEvent>(event);
    if (!left || !left->state || left->state != currentState)
        return false;
    NameId next = left->state->getNextState();
    bool interrupted = left->interrupted;

    // Keeps this node alive while the parent's handlers run. A count above one afterwards means
    // some other holder still keeps the node, and chaining is skipped otherwise.
    grab();
    RefPtr<CEvent> finished(new CChildAnimStateFinishedEvent(this, left->reportedName));
    // DELIVER_HANDLE lets the parent count this finish in its group counter. The extra bubble pass
    // starts at the parent.
    bool handled = forwardEventUp(DELIVER_HANDLE, finished.get());
    if (BubbleAnimStateEvents && parent)
        parent->forwardEventUp(DELIVER_HANDLE_THEN_UP, finished.get());

    if (getRefCount() > 1 && !handled && !interrupted && !next.isEmpty())
    {
        CNodeState* nextState = getState(next);
        // isStarting means the next state is still inside its own start call.
        if (nextState && nextState->isStarting())
        {
            // Every state of the chain ended inside its own start: following it again would
            // recurse without end.
            CLogger::getInstance()->log(String("State chain of node \"") + Name.getName() +
                                            "\" returns to state \"" + next.getName() +
                                            "\" before any time passes; the chain stops",
                                        3);
        }
        else
        {
            // No fallback is used here, so a missing next state only produces a finished report
            // through setState.
            setState(next, nullptr, NameId());
        }
    }
    drop();
    return false;
}

// Counts finishes of direct children only. A missing counter, or one already at zero, means no
// group is pending. With three children the counter goes 3, 2, 1, 0, and the third finish raises
// the group's finished event, first on this node and then upward if no handler here took it.
bool BaseNode::onChildStateFinished(CEvent* event)
{
    CChildAnimStateFinishedEvent* finished = eventCast<CChildAnimStateFinishedEvent>(event);
    if (!finished || !finished->node || finished->node->parent != this)
        return false;
    auto counter = groupStateCounters.find(finished->stateName);
    if (counter == groupStateCounters.end() || counter->value == 0)
        return false;
    if (--counter->value > 0)
        return false;
    RefPtr<CEvent> groupFinished(new CAnimStateFinishedEvent(this, finished->stateName));
    if (!onEvent(groupFinished.get()))
        forwardEventUp(reportMode(BubbleAnimStateEvents), groupFinished.get());
    return false;
}

// Without a default state, this leaves the current state running.
void BaseNode::enterDefaultState()
{
    if (DefaultState.isEmpty())
        return;
    if (currentState)
    {
        // Held, because stopping may run handlers that release the state.
        RefPtr<CNodeState> left = RefPtr<CNodeState>::shared(currentState);
        left->stop(false);
        currentState = nullptr;
    }
    setState(DefaultState, nullptr, NameId());
}

// Stops the current state of each direct child; this node's own state is left running. The loop
// reads the size on every pass, because stop handlers may change the child list.
void BaseNode::stopChildrenStates(bool finish)
{
    for (u32 i = 0; i < children.getSize(); ++i)
    {
        BaseNode* child = children[i];
        if (!child->currentState)
            continue;
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(child);
        CNodeState* state = child->currentState;
        state->stop(finish);
        // Cleared after the stop, so the parent still hears of the state's end while it is
        // current.
        child->currentState = nullptr;
    }
}

CNodeState* BaseNode::getState(NameId name) const
{
    auto found = states.find(name);
    return found != states.end() ? found->value : nullptr;
}

// Unlike the methods above, this leaves currentState unchanged.
void BaseNode::stopState(NameId name, bool finish)
{
    if (CNodeState* state = getState(name))
    {
        RefPtr<CNodeState> hold = RefPtr<CNodeState>::shared(state);
        state->stop(finish);
    }
}

// Works on a grabbed snapshot, because stop handlers may change the map or drop states.
// currentState is not cleared here.
void BaseNode::stopAllStates(bool finish)
{
    Array<CNodeState*> held;
    for (auto it = states.begin(); it != states.end(); ++it)
    {
        it->value->grab();
        held.append(it->value);
    }
    for (CNodeState* state : held)
    {
        state->stop(finish);
        state->drop();
    }
}

void BaseNode::clearStates()
{
    // Moved out first, so handlers that run while the states are released see an empty map, and
    // setState's check after a stop fails.
    Map<NameId, CNodeState*> released(std::move(states));
    currentState = nullptr;
    for (auto it = released.begin(); it != released.end(); ++it)
    {
        // A state kept alive elsewhere must not point at a node that may be gone.
        it->value->setNode(nullptr);
        it->value->drop();
    }
}

// Rejects null and duplicate names and returns false for them. The node keeps one reference to
// each state it accepts, which clearStates releases.
bool BaseNode::addState(CNodeState* state)
{
    if (!state || states.contains(state->getName()))
        return false;
    state->grab();
    states.insert(state->getName(), state);
    state->setNode(this);
    return true;
}

// The count of group members still to finish for a group started by setStateRecursive.
u32 BaseNode::getGroupStateCounter(NameId name) const
{
    return groupStateCounters.findValue(name);
}
