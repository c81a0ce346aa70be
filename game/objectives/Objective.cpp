/*
 * Implements a tree of level objectives. A GLevelObjective root reads Stage elements into
 * GStageObjective children, always followed by one GFinalStageObjective. It runs those stages one
 * at a time, activating the next whenever checkCompleted finds the current one done. Objectives
 * report activation and completion as events delivered through the level scene, which is held
 * weakly. The group-time table is shared by all roots, and only the root that last filled it may
 * clear it.
 */
#include "game/objectives/Objective.h"

#include "engine/content/SoundManager.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scheduler.h"
#include "engine/io/XMLReader.h"
#include "game/objectives/StageObjective.h"
#include "game/shell/ConfigReading.h"
#include "game/world/ObjectiveEvents.h"
#include "game/world/WorldServices.h"

GObjective::GObjective() = default;

GObjective::~GObjective()
{
    releaseChildren();
}

bool GObjective::update(s32)
{
    return false;
}

void GObjective::setLevelScene(GGameLevelScene* level)
{
    levelScene.assign(level);
}

// An objective activates only once, and never while disabled. The flag is set even without a
// level, so the activation event is then never posted.
void GObjective::activate()
{
    if (activated || !enabled)
        return;
    activated = true;
    if (!levelScene)
        return;
    RefPtr<GObjectiveActivatedEvent> event(new GObjectiveActivatedEvent(this, nameId));
    postUp(event.get());
    postDown(levelScene.get(), event.get());
}

// Posts only upward, carrying the objects to hide and the on-road group. The stage is no longer
// active after this.
void GObjective::onCompleted()
{
    activated = false;
    if (!levelScene)
        return;
    RefPtr<GObjectiveCompletedEvent> event(new GObjectiveCompletedEvent(this, nameId));
    event->objectsToHide = objectsToHide;
    event->onRoadGroup = onRoadGroup;
    postUp(event.get());
}

StringW GObjective::descriptionText(bool) const
{
    return StringW();
}

StringW GObjective::progressText() const
{
    return StringW();
}

// Gives the own group, even if it is empty, followed by the first child's chain. Example: A with
// first child B, whose first child is C, gives [A, B, C].
Array<NameId> GObjective::leadingOnRoadGroups() const
{
    Array<NameId> groups;
    groups.append(onRoadGroup);
    if (!children.isEmpty())
        for (const NameId& group : children[0]->leadingOnRoadGroups())
            groups.append(group);
    return groups;
}

void GObjective::releaseChildren()
{
    // The list is copied and emptied before any child is dropped, so the loop walks a copy that
    // the drops cannot change. Grandchildren are released before their parent leaves the tree.
    const Array<GObjective*> released = children;
    children.clear();
    for (GObjective* child : released)
    {
        child->releaseChildren();
        child->leaveTree();
        child->drop();
    }
}

void GObjective::setScheduler(IScheduler* scheduler)
{
    objectiveScheduler = scheduler;
    for (GObjective* child : children)
        child->setScheduler(scheduler);
}

s32 GObjective::countPlainChildren() const
{
    s32 count = 0;
    for (const GObjective* child : children)
        if (!child->hidden && !child->holdsUserObjective)
            ++count;
    return count;
}

void GObjective::readXML(IXMLReader* reader)
{
    if (!reader)
        return;
    const NameId name = readNameAttribute(*reader, StringW(u"Name"));
    if (!name.isEmpty())
        nameId = name;
    // Hidden is set only by exactly "true", and Enabled is cleared only by exactly "false". The
    // lists and the hint are overwritten even when their attributes are absent.
    hidden = reader->getAttributeValue(StringW(u"Hidden")) == u"true";
    enabled = !(reader->getAttributeValue(StringW(u"Enabled")) == u"false");
    showList = readNameListAttribute(*reader, StringW(u"Show"));
    activateList = readNameListAttribute(*reader, StringW(u"Activate"));
    objectsToHide = readNameListAttribute(*reader, StringW(u"ObjectsToHide"));
    onRoadGroup = readNameAttribute(*reader, StringW(u"OnRoadGroup"));
    hint = reader->getAttributeValue(StringW(u"Hint"));
}

void GObjective::resetAll()
{
    // Children are reset before their parent, each through its own reset.
    for (GObjective* child : children)
        child->resetAll();
    reset();
}

void GObjective::reset()
{
    activated = false;
    completed = false;
}

void GObjective::setCompleted(bool flag)
{
    // Only a change acts, and onCompleted runs only on a change from false to true.
    if (flag == completed)
        return;
    completed = flag;
    if (flag)
        onCompleted();
}

bool GObjective::isOneChildLeft() const
{
    if (children.isEmpty())
        return false;
    u32 done = 0;
    for (const GObjective* child : children)
        if (child->completed)
            ++done;
    // Example: with 3 children of which 2 are completed, this gives true. With no children it
    // gives false.
    return done + 1 == children.getSize();
}

// Collects groups in post-order, children first, and skips an empty own group. This differs from
// leadingOnRoadGroups, which keeps an empty group.
Array<NameId> GObjective::collectOnRoadGroups() const
{
    Array<NameId> groups;
    for (const GObjective* child : children)
        for (const NameId& group : child->collectOnRoadGroups())
            groups.append(group);
    if (!onRoadGroup.isEmpty())
        groups.append(onRoadGroup);
    return groups;
}

void GObjective::readResources(IXMLReader& reader, const StringW& element)
{
    // An empty element has no end tag to wait for. Otherwise every nested element maps its name to
    // its Value (0 if missing), and a repeated name overwrites the earlier one.
    if (reader.isEmptyElement())
        return;
    while (reader.read())
    {
        if (reader.getNodeType() == XmlNodeType::ElementEnd && reader.getNodeName() == element)
            return;
        if (reader.getNodeType() == XmlNodeType::Element)
            resources[NameId(String(reader.getNodeName().c_str()))] =
                reader.getAttributeValueAsInt(StringW(u"Value"), 0);
    }
}

// Forcing can only complete an objective, never undo completion. Without force, the condition sets
// the state either way.
bool GObjective::applyCondition(bool force, bool condition)
{
    if (force)
    {
        if (!completed)
            setCompleted(true);
        return completed;
    }
    setCompleted(condition);
    return completed;
}

void GObjective::postUp(CEvent* event) const
{
    if (GGameLevelScene* level = levelScene.get())
        level->deliverEvent(DELIVER_HANDLE_THEN_UP, event);
}

void GObjective::postDown(BaseNode* from, CEvent* event) const
{
    if (from && levelScene)
        from->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event);
}

void GObjective::playCue(const char* cue) const
{
    if (CSoundManager* sounds = soundManager())
        sounds->play(NameId(cue), false, 0);
}

// Moves the listener, as a pre-handler, to the level's scene node and detaches it from the old
// node. If there is no level, it only detaches.
void GObjective::listenAtSceneNode(CEventListener* listener, NodeWeakPtr<BaseNode>& node) const
{
    const GGameLevelScene* level = levelScene.get();
    BaseNode* target = level ? level->getSceneNode() : nullptr;
    if (target == node.get())
        return;
    if (BaseNode* old = node.get())
        old->removePreHandler(listener);
    node.assign(target);
    if (target)
        target->addPreHandler(listener);
}

void GObjective::stopListening(CEventListener* listener, NodeWeakPtr<BaseNode>& node)
{
    if (BaseNode* old = node.get())
        old->removePreHandler(listener);
    node.assign(nullptr);
}

// Example: a Stage element named Build gives Stage "Build".
StringW GObjective::describeElement(const IXMLReader& reader)
{
    StringW element = reader.getNodeName();
    const StringW& name = reader.getAttributeValue(StringW(u"Name"));
    if (!name.empty())
    {
        element.append(u" \"");
        element.append(name);
        element.append(u"\"");
    }
    return element;
}

// The root.

namespace
{
// The root whose reading filled the group-time table: only its going empties the table, so a level
// read before the previous one is released keeps its times.
const GLevelObjective* timeTableOwner = nullptr;
} // namespace

GLevelObjective::GLevelObjective()
{
    nameId = NameId("GLevelObjective");
}

GLevelObjective::~GLevelObjective()
{
    releaseChildren();
    // The table is cleared when no owner is recorded or this root is the owner, so destroying an
    // older root leaves a newer reading's times in place.
    if (!timeTableOwner || timeTableOwner == this)
    {
        getObjectiveGroupTimes().clear();
        timeTableOwner = nullptr;
    }
}

GObjective* GLevelObjective::current() const
{
    return currentStage >= 0 && u32(currentStage) < children.getSize() ? children[u32(currentStage)] : nullptr;
}

void GLevelObjective::readXML(IXMLReader* reader)
{
    // Old stages go first, so a second reading replaces the tree rather than adding to it.
    releaseChildren();
    stagesRead = 0;
    if (!reader)
        return;
    // The table holds the times of one reading: a second reading replaces them.
    getObjectiveGroupTimes().clear();
    timeTableOwner = this;
    while (reader->read())
    {
        // Elements other than Stage are skipped, and reading ends at the Objectives end tag or at
        // the end of input.
        if (isElementEnd(*reader, u"Objectives"))
            break;
        if (!isElementStart(*reader, u"Stage"))
            continue;
        auto* stage = new GStageObjective();
        stage->setLevelScene(levelScene.get());
        stage->readXML(reader);
        stage->stageIndex = s32(children.getSize());
        children.append(stage);
        ++stagesRead;
    }
    // The final stage is appended even when no Stage was read, so hasStages counts only real
    // stages. Example: two Stage elements give children [S0, S1, Final].
    auto* last = new GFinalStageObjective();
    last->setLevelScene(levelScene.get());
    children.append(last);
}

bool GLevelObjective::hasStages() const
{
    return stagesRead > 0;
}

void GLevelObjective::activate()
{
    if (activated || children.isEmpty())
        return;
    currentStage = 0;
    children[0]->activate();
    activated = true;
}

bool GLevelObjective::checkCompleted(bool force)
{
    GObjective* stage = current();
    if (!activated || !stage)
        return false;
    const s32 checked = currentStage;
    // Whenever a current stage exists on an activated root, this returns true, whether or not the
    // stage advanced.
    stage->checkCompleted(force);
    // A check made inside that one may have moved on already.
    if (!stage->completed || currentStage != checked)
        return true;
    ++currentStage;
    if (GObjective* next = current())
        next->activate();
    else
        setCompleted(true);
    return true;
}

void GLevelObjective::onCompleted()
{
    // The done event is posted down into the level first, then up. The base completion event is
    // not posted.
    if (GGameLevelScene* level = levelScene.get())
    {
        RefPtr<GObjectivesDoneEvent> done(new GObjectivesDoneEvent());
        postDown(level, done.get());
        postUp(done.get());
    }
    activated = false;
}

void GLevelObjective::reset()
{
    // When the final pseudo-stage is current, this steps back to the last real stage. Example:
    // with 3 children and currentStage 2, stage 1 is reset.
    if (!children.isEmpty() && currentStage == s32(children.getSize()) - 1)
        --currentStage;
    if (GObjective* stage = current())
        stage->resetAll();
}

s32 GLevelObjective::countPlainGroupsInStage() const
{
    const GObjective* stage = current();
    return stage ? stage->countPlainChildren() : 0;
}

Array<NameId> GLevelObjective::stageBuildingGroups() const
{
    Array<NameId> groups;
    // The final stage's group is included too, one entry per child.
    for (const GObjective* stage : children)
        groups.append(stage->buildingsGroup);
    return groups;
}

Array<NameId> GLevelObjective::stageOnRoadGroups() const
{
    const GObjective* stage = current();
    return stage ? stage->collectOnRoadGroups() : Array<NameId>();
}

// The final pseudo-stage.

GFinalStageObjective::GFinalStageObjective() = default;

void GFinalStageObjective::activate()
{
    GGameLevelScene* level = levelScene.get();
    if (!level)
        return;
    // The final stage is hidden before activating, so it is not counted as a plain child.
    hidden = true;
    GObjective::activate();
    level->setEndLevelHappy(true);
    RefPtr<GAllStagesCompletedEvent> event(new GAllStagesCompletedEvent());
    postDown(level, event.get());
    // The all-stages event also goes up from the level's parent, above the level itself.
    if (BaseNode* parent = level->getParent())
        parent->deliverEvent(DELIVER_HANDLE_THEN_UP, event.get());
    playCue("Salute");
}

bool GFinalStageObjective::checkCompleted(bool force)
{
    const GGameLevelScene* level = levelScene.get();
    // Once activate has set the level's happy end, the condition is false, so only force completes
    // this stage.
    return applyCondition(force, enabled && !(level && level->isEndLevelHappy()));
}
