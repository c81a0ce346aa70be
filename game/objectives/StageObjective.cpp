/*
 * Runs one stage of the level's objectives. Reading replaces the stage's groups with one
 * GGroupObjective per ObjectivesGroup or ObjectivesGroupBonus element. activate posts a pre-start
 * event, then either starts at once or, for a named stage, waits until onEvent sees that state end
 * at the level's scene node. start posts the stage-start event up the level and down the worker
 * layer, then activates the current group. checkCompleted checks only the current group and, when
 * it completes, advances currentGroup and activates the next one, completing after the last.
 * currentGroup, activated and waitingForState are shared by these paths, and resetAll restarts
 * them from the first group.
 */
#include "game/objectives/StageObjective.h"

#include "engine/io/XMLReader.h"
#include "engine/scene/NodeState.h"
#include "game/objectives/GroupObjective.h"
#include "game/shell/ConfigReading.h"
#include "game/world/ObjectiveEvents.h"

namespace
{
constexpr u32 kStateLeftEvent = 77;
constexpr u32 kNodeEvents = 32;
} // namespace

GStageObjective::GStageObjective()
{
    nameId = NameId("GStageObjective");
    setEventMask(kNodeEvents);
}

GStageObjective::~GStageObjective()
{
    // Leaves the scene node's pre-handlers, so the node no longer calls into a destroyed stage.
    stopListening(this, handlerNode);
}

void GStageObjective::setLevelScene(GGameLevelScene* level)
{
    GObjective::setLevelScene(level);
    // Each new level scene moves the listener to that level's scene node, leaving the previous
    // one.
    listenAtSceneNode(this, handlerNode);
}

void GStageObjective::leaveTree()
{
    stopListening(this, handlerNode);
}

void GStageObjective::readXML(IXMLReader* reader)
{
    // The old groups are released first, even for a null reader, so reading again replaces them
    // rather than appending.
    releaseChildren();
    if (!reader)
        return;
    GObjective::readXML(reader);
    if (!isElementStart(*reader, u"Stage"))
        return;
    nameId = readNameAttribute(*reader, StringW(u"Name"));
    buildingsGroup = readNameAttribute(*reader, StringW(u"BuildngsGroup"));
    disableBuildingsAfterStage = readFlagAttribute(*reader, StringW(u"DisableBuildngsAfterStage"));
    onRoadGroup = readNameAttribute(*reader, StringW(u"OnRoadGroup"));
    disableOnRoadAfterStage = readFlagAttribute(*reader, StringW(u"DisableOnRoadAftrerStage"));
    // Only the exact text "false" forbids destroying buildings; a missing or different value keeps
    // it allowed.
    canDestroyBuilding = !(reader->getAttributeValue(StringW(u"CanDestroyBuilding")) == u"false");
    // Taken before the children are read, because the reader has moved past the element by the
    // time the log line is written.
    const StringW element = describeElement(*reader);
    readChildElements(*reader, [&] {
        if (isElementStart(*reader, u"InitResources"))
            readResources(*reader, reader->getNodeName());
        else if (isElementStart(*reader, u"ObjectivesGroup") || isElementStart(*reader, u"ObjectivesGroupBonus"))
        {
            auto* group = new GGroupObjective();
            // The group gets the level scene before its own read, as the children list expects
            // objectives that already have one.
            group->setLevelScene(levelScene.get());
            group->readXML(reader);
            children.append(group);
        }
        else
            skipElement(*reader);
    });
    // With nothing to run the stage would hold the level for good: it completes on its first check.
    if (children.isEmpty())
        logConfigProblem(kObjectivesDocument, element,
                         "a stage without objectives groups completes on its first check");
}

void GStageObjective::activate()
{
    // Runs once until onCompleted or a reset clears activated; each run starts from group 0.
    if (activated)
        return;
    currentGroup = 0;
    activated = true;
    preStart();
}

void GStageObjective::preStart()
{
    GGameLevelScene* level = levelScene.get();
    if (!level)
        return;
    static const NameId sceneName("Scene");
    if (const BaseNode* scene = level->findChild(sceneName, 1))
    {
        // If the scene is already in the stage's state, the name is cleared so nothing waits. This
        // also leaves the stage name empty in the start and completion events.
        if (const CNodeState* state = scene->getCurrentState(); state && !nameId.isEmpty() && state->getName() == nameId)
            nameId = NameId();
    }
    RefPtr<GStagePreStartEvent> event(new GStagePreStartEvent());
    event->sceneState = nameId;
    event->buildingsGroup = buildingsGroup;
    event->onRoadGroup = onRoadGroup;
    // Only stageIndex 0 counts as first; the default of -1 never does.
    event->firstStage = stageIndex == 0;
    postUp(event.get());
    waitingForState = !nameId.isEmpty();
    if (!waitingForState)
        start();
}

bool GStageObjective::onEvent(CEvent* event)
{
    if (!event || event->getTypeId() != kStateLeftEvent || !activated || !waitingForState)
        return false;
    // Only the end of the state of the stage's own name starts it, once per announcement.
    const auto* left = static_cast<const CStateLeftEvent*>(event);
    // The reported name takes precedence; the state's own name is used only when none was
    // reported.
    const NameId ended = !left->reportedName.isEmpty() ? left->reportedName : left->state ? left->state->getName() : NameId();
    if (ended != nameId)
        return false;
    waitingForState = false;
    start();
    return false;
}

void GStageObjective::start()
{
    // With no group at currentGroup, nothing is posted or activated.
    if (currentGroup < 0 || u32(currentGroup) >= children.getSize())
        return;
    GObjective* group = children[u32(currentGroup)];
    RefPtr<GStageStartEvent> event(new GStageStartEvent());
    event->stageName = nameId;
    event->resources = &resources;
    event->hint = group->hint;
    event->stageIndex = stageIndex;
    event->canDestroyBuilding = canDestroyBuilding;
    postUp(event.get());
    if (GGameLevelScene* level = levelScene.get())
        postDown(level->getWorkerLayer(), event.get());
    group->activate();
}

bool GStageObjective::checkCompleted(bool force)
{
    if (!activated)
        return false;
    if (children.isEmpty())
    {
        setCompleted(true);
        return true;
    }
    if (currentGroup < 0 || u32(currentGroup) >= children.getSize())
        return false;
    const s32 checked = currentGroup;
    GObjective* group = children[u32(checked)];
    // The group's return value is ignored; only its completed flag and currentGroup decide what
    // happens next.
    group->checkCompleted(force);
    // A check made inside that one (the bonus recalculates the level) may have moved on already.
    if (!group->completed || currentGroup != checked)
        return true;
    // For example, with 3 groups, completing group 2 moves currentGroup to 3, which equals the
    // size, so the stage completes.
    ++currentGroup;
    if (u32(currentGroup) < children.getSize())
        children[u32(currentGroup)]->activate();
    else
        setCompleted(true);
    return true;
}

void GStageObjective::onCompleted()
{
    postCompleted();
    // Cleared after posting, so a later activate can run the stage again.
    activated = false;
}

void GStageObjective::postCompleted()
{
    RefPtr<GStageCompletedEvent> event(new GStageCompletedEvent());
    event->stageName = nameId;
    event->buildingsGroup = buildingsGroup;
    event->onRoadGroup = onRoadGroup;
    event->objectsToHide = objectsToHide;
    event->disableBuildingsAfterStage = disableBuildingsAfterStage;
    event->disableOnRoadAfterStage = disableOnRoadAfterStage;
    postUp(event.get());
}

void GStageObjective::resetAll()
{
    GObjective::resetAll();
    waitingForState = false;
    // Clearing the index and waiting flag lets the following activate run preStart anew from the
    // first group.
    currentGroup = -1;
    activate();
}
