// GWorkerNode: orders, the walk between buildings and the office, the worker's states and events.
#include "game/world/WorkerNode.h"

#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/scene/SceneHost.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

namespace
{
// State, child and sound names shared by all workers, built on the first call to names().
struct Names
{
    NameId stand{"Stand"};
    NameId hold{"Hold"};
    NameId happy{"Happy"};
    NameId magic{"Magic"};
    NameId magicWork{"MagicWork"};
    NameId endMagic{"EndMagic"};
    NameId carryIcon{"CarryIcon"};
    NameId antimagicUsed{"AntimagicUsed"};
    NameId player{"Player1"};
};

const Names& names()
{
    static const Names table;
    return table;
}

template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

constexpr u32 kFinalStageEvent = 4106;
constexpr u32 kStageStartEvent = 4099;
// happyPending holds this value while a celebration waits. happy and clearHappyPending reset it to
// 0.
constexpr s32 kHappyPending = WorkerState_Celebrating;
} // namespace

// The worker holds one reference to its description from the start. setDescription swaps it
// through holdReference, and the destructor drops it.
GWorkerNode::GWorkerNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GCharacterNode(ref, parentNode, manager), description(new WorkerDescription())
{
}

GWorkerNode::~GWorkerNode()
{
    description->drop();
    if (runCue)
        runCue->drop();
}

const EventMap& GWorkerNode::getEventMap()
{
    using W = GWorkerNode;
    static const EventMap map = buildEventMap(
        &ControlNode::getEventMap(),
        {entry<W, &W::setHappyPending>(GStageEndedEvent::TypeId), entry<W, &W::onFinalStage>(kFinalStageEvent),
         entry<W, &W::clearHappyPending>(kStageStartEvent),
         entry<W, &W::onLevelRestarted>(GLevelRestartedEvent::TypeId)});
    return map;
}

bool GWorkerNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GWorkerNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GWorkerNode>(this, parentNode, manager);
}

const StringW& GWorkerNode::getTypeName() const
{
    static const StringW name(u"GWorkerNode");
    return name;
}

const StringW& GWorkerNode::getClassName() const
{
    return getTypeName();
}

s32 GWorkerNode::getTypeId() const
{
    return TypeId;
}

bool GWorkerNode::isKindOf(s32 id) const
{
    return id == TypeId || GCharacterNode::isKindOf(id);
}

void GWorkerNode::copyFrom(const BaseNode* other)
{
    GCharacterNode::copyFrom(other);
    if (const GWorkerNode* worker = nodeCast<GWorkerNode>(other))
    {
        // Targets are copied as plain pointers. The description is shared by reference, and
        // setting it also resets speed to its velocity.
        previousBuilding = worker->previousBuilding;
        target = worker->target;
        kind = worker->kind;
        state = worker->state;
        setDescription(worker->description);
    }
}

void GWorkerNode::instantiateTemplate()
{
    // Cleared first so that a worker without a scene manager keeps no icon from an earlier
    // template.
    carryIcon = nullptr;
    if (!getSceneManager())
        return;
    GCharacterNode::instantiateTemplate();
    BaseNode* root = getTemplateRoot();
    carryIcon = root ? root->findChild(names().carryIcon, 1) : nullptr;
    if (carryIcon)
    {
        carryIcon->setVisible(false);
        carryIcon->setScale(Vector3(0.7f, 0.7f, 1.0f));
        carryIcon->markTransformDirty();
    }
}

void GWorkerNode::setLevelScene(GGameLevelScene* level)
{
    GCharacterNode::setLevelScene(level);
    if (!levelScene)
        return;
    // home is the level's major office; returnHome, stand, hold, happy and startMagic all point
    // the worker back to it.
    home = levelScene->getMajorOffice();
    if (const GGlobalConfig* config = globalConfig())
        magicWorkTimer = config->workerMagicWorkTime;
}

void GWorkerNode::setDescription(WorkerDescription* value)
{
    if (!value)
        return;
    holdReference(description, value);
    setSpeed(description->velocity);
}

void GWorkerNode::setSpeed(s32 value)
{
    // The reader keeps the minimum below the maximum; max then min keeps the maximum's word.
    s32 clamped = value < description->minimumVelocity ? description->minimumVelocity : value;
    if (clamped > description->maximumVelocity)
        clamped = description->maximumVelocity;
    speed = clamped;
}

const Array<NameId>& GWorkerNode::getWorkStates(GBuildingNode* building) const
{
    static const Array<NameId> none;
    // A null building, or one without a description, gets the shared empty list.
    BuildingDescription* d = building ? building->getDescription() : nullptr;
    return d ? d->workerWorkStates : none;
}

// Orders.

void GWorkerNode::goTo(GBuildingNode* building, bool fromHere)
{
    if (!building)
        return;
    // The walk does not start here: update starts it once SettingOff allows. The start is the
    // current position when fromHere is set, else the old target's arrival point, kept as
    // previousBuilding.
    clearPath();
    if (target)
        target->removeWorkerFromKindList(this);
    setSpeed(description->velocity);
    walkFromHere = fromHere;
    previousBuilding = fromHere ? nullptr : target;
    target = building;
    enterState(WorkerState_SettingOff);
    target->addIncomingWorker(this);
}

void GWorkerNode::redirectTo(GBuildingNode* building, bool fromHere)
{
    if (!building)
        return;
    // A standing worker is switched to SettingOff and walks from previousBuilding, not from where
    // it stands. Only a worker in SettingOff is redirected in place, keeping previousBuilding; any
    // other state gets a full goTo.
    const bool wasStanding = state == WorkerState_Standing;
    if (wasStanding)
        enterState(WorkerState_SettingOff);
    if (state != WorkerState_SettingOff)
    {
        goTo(building, fromHere);
        return;
    }
    if (target)
        target->removeWorkerFromKindList(this);
    setSpeed(description->velocity);
    target = building;
    walkFromHere = wasStanding ? false : fromHere;
    target->addIncomingWorker(this);
}

void GWorkerNode::returnHome(bool fromHere)
{
    // The Player1 template heading to a quest element does magic instead. Otherwise a pending
    // celebration comes before the walk home.
    if (getTemplateName() == names().player && isQuestElement(target))
    {
        startMagic();
        return;
    }
    if (happyPending == kHappyPending)
    {
        happy();
        return;
    }
    goTo(static_cast<GBuildingNode*>(home), fromHere);
    enterState(WorkerState_SettingOff);
    // update(1) runs the SettingOff step at once, so the walk can start this frame if the previous
    // building is already far enough behind.
    update(1);
}

void GWorkerNode::leaveForHome()
{
    // Points the worker at home without choosing a state; the caller does that. previousBuilding
    // becomes the old target, so a later walk starts from there.
    clearPath();
    if (target)
        target->removeWorkerFromKindList(this);
    setSpeed(description->velocity);
    previousBuilding = target;
    walkFromHere = false;
    target = static_cast<GBuildingNode*>(home);
    if (target)
        target->addIncomingWorker(this);
}

void GWorkerNode::stand()
{
    if (happyPending == kHappyPending)
    {
        happy();
        return;
    }
    leaveForHome();
    enterState(WorkerState_Standing);
    setVisible(true);
    setStateRecursive(names().stand, nullptr, 1);
    const GGlobalConfig* config = globalConfig();
    // Falls back to 3000 ms without a global config.
    standTimer = config ? config->workerStandTime : 3000;
    update(1);
}

void GWorkerNode::hold()
{
    leaveForHome();
    enterState(WorkerState_Holding);
    setVisible(true);
    setStateRecursive(names().hold, nullptr, 1);
    update(1);
}

void GWorkerNode::happy()
{
    leaveForHome();
    enterState(WorkerState_Celebrating);
    happyPending = 0;
    setVisible(true);
    setStateRecursive(names().happy, nullptr, 1);
    update(1);
}

void GWorkerNode::startMagic()
{
    leaveForHome();
    enterState(WorkerState_AwaitingMagicTarget);
    setVisible(true);
    setStateRecursive(names().magic, nullptr, 1);
    update(1);
    if (!levelScene)
        return;
    // Posted after the Magic state is set, carrying the building the worker was last sent to.
    postToLevel(levelScene, new GMagicEvent(previousBuilding, this));
}

void GWorkerNode::startMagicWork(bool handBack)
{
    GGameApplication* game = GGameApplication::getInstance();
    if (game && game->getCursor())
        game->getCursor()->setDefaultCursor();
    // With handBack, the location the worker came from is enabled again and gets the carried stock
    // back.
    if (handBack)
    {
        if (GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(previousBuilding))
        {
            location->enable();
            location->addItems(stock);
        }
    }
    enterState(WorkerState_WorkingMagic);
    setVisible(true);
    setStateRecursive(names().magicWork, nullptr, 1);
    update(1);
}

void GWorkerNode::applyMagicTo(GOnRoadLocationNode* location)
{
    if (!location)
    {
        startMagicWork(true);
        return;
    }
    const Map<NameId, s32> cost = location->getBuildCost();
    // The stock matches when each carried item with a positive count is in the cost with exactly
    // that count. Cost items the stock lacks do not break the match. Example: stock {A:2} against
    // cost {A:2, B:1} matches; stock {A:1} against cost {A:2} does not.
    bool matches = true;
    for (const auto& item : stock)
    {
        if (item.value <= 0)
            continue;
        if (!cost.contains(item.key) || cost.findValue(item.key) != item.value)
        {
            matches = false;
            break;
        }
    }
    // A match on a reachable location builds it. Otherwise the stock goes back to the previous
    // location, and a match on an unreachable location also shows the path to it.
    if (matches && location->isReachable())
    {
        location->finishBuilt();
        if (previousBuilding)
            previousBuilding->setStateRecursive(names().endMagic, nullptr, 1);
        if (CSoundManager* sound = soundManager())
            sound->play(names().antimagicUsed, false, 0);
    }
    else
    {
        if (levelScene && matches && !location->isReachable() && !location->getArrivalPositions().isEmpty())
            levelScene->showImpendingPath(location->getArrivalPositions()[0]);
        if (GOnRoadLocationNode* previous = nodeCast<GOnRoadLocationNode>(previousBuilding))
        {
            previous->enable();
            previous->addItems(stock);
        }
    }
    if (levelScene)
        levelScene->clearImpendingLocations();
    // Both branches end in magic work without handing back, since any return of stock has already
    // happened.
    startMagicWork(false);
}

// Walking.

void GWorkerNode::setWalkState(s32 walkState)
{
    if (runCue)
    {
        // Any running cue stops first, so entering a walk state replaces the old loop and every
        // other state is silent.
        runCue->stop(0);
        holdReference(runCue, nullptr);
    }
    if (walkState != WorkerState_WalkingToWork && walkState != WorkerState_WalkingHome)
        return;
    CSoundManager* sound = soundManager();
    const NameId cue = getRunSound();
    if (sound && !cue.isEmpty())
        holdReference(runCue, sound->play(cue, false, 0));
}

void GWorkerNode::enterState(s32 value)
{
    previousState = state;
    state = value;
    // Passing -1 only stops the run cue: enterState never starts one, while changeState starts it
    // for the walk states.
    setWalkState(-1);
}

void GWorkerNode::changeState(s32 newState)
{
    previousState = state;
    state = newState;
    setWalkState(newState);
}

NameId GWorkerNode::getRunSound() const
{
    static const Map<NameId, NameId> table = [] {
        Map<NameId, NameId> cues;
        cues[NameId("Worker1")] = NameId("RunWorker");
        cues[NameId("CharacterKnight1")] = NameId("RunTobin");
        cues[NameId("CharacterMagician1")] = NameId("RunCat");
        cues[NameId("Player1")] = NameId("RunMirela");
        return cues;
    }();
    const NameId name = getTemplateName();
    if (name.isEmpty())
        return NameId();
    return table.contains(name) ? table.findValue(name) : NameId();
}

void GWorkerNode::startWalk()
{
    // With no target the walk ends at once. With neither fromHere nor a previous building there is
    // no start point, so the walk finishes without moving.
    if (!target)
    {
        onWalkFinished();
        return;
    }
    updateCarryIcon();
    setVisible(true);
    if (walkFromHere)
    {
        const Vector3& position = getPosition();
        walkTo(Vector2(position.x, position.y), target->getArrivalPoint());
    }
    else if (previousBuilding)
        walkTo(previousBuilding->getArrivalPoint(), target->getArrivalPoint());
    else
        onWalkFinished();
}

void GWorkerNode::updateCarryIcon()
{
    if (!carryIcon)
        return;
    carryIcon->setVisible(false);
    // The icon shows only when walking home without supplyFlag. It shows the first carried item
    // with a count of at least 1 that is not a character name.
    if (state != WorkerState_WalkingHome || supplyFlag)
        return;
    for (const auto& item : stock)
    {
        if (item.value < 1 || (levelScene && levelScene->isCharacterName(item.key)))
            continue;
        carryIcon->setVisible(true);
        carryIcon->setStateRecursive(item.key, nullptr, 2);
        return;
    }
}

void GWorkerNode::onWalkStarted()
{
    if (previousBuilding)
        previousBuilding->onWorkerLeft(this);
}

void GWorkerNode::onWalkFinished()
{
    // onLevelRestarted enters SettingOff just before calling this, so on that path the worker
    // lands at home at once.
    if (state == WorkerState_SettingOff || state == WorkerState_WalkingHome)
        enterState(WorkerState_AtHome);
    else if (state == WorkerState_WalkingToWork)
    {
        if (target && target->isKindOf(GAME_TYPE_ON_ROAD_LOCATION_NODE))
        {
            // The work pose is chosen by the direction sector from the arrival point to the look
            // point, as an index into the building's work states. A missing or empty entry keeps
            // the current pose.
            const s32 sector = directionSector(target->getLookPoint() - target->getArrivalPoint());
            const Array<NameId>& states = getWorkStates(target);
            if (sector >= 0 && u32(sector) < states.getSize() && !states[u32(sector)].isEmpty())
                setStateRecursive(states[u32(sector)], nullptr, 1);
        }
        enterState(WorkerState_Working);
    }
    if (target)
        target->onWorkerEntered(this);
    walkFromHere = false;
}

bool GWorkerNode::update(u32 elapsedMs)
{
    // Clamped so that the conversion to s32 never turns negative.
    const s32 ms = elapsedMs > 0x7fffffffu ? 0x7fffffff : s32(elapsedMs);
    switch (state)
    {
    case WorkerState_SettingOff:
    {
        const f32 width = body ? body->getBounds().x : getBounds().x;
        // Waits until the previous building reports more than 1.5 widths covered; example: width
        // 40 needs more than 60. Without a previous building the worker leaves at once.
        if (previousBuilding && !(f32(previousBuilding->distanceCovered()) > 1.5f * width))
            break;
        previousState = state;
        state = target == static_cast<GBuildingNode*>(home) ? WorkerState_WalkingHome
                                                                  : WorkerState_WalkingToWork;
        setWalkState(state);
        startWalk();
        break;
    }
    case WorkerState_Standing:
        if (happyPending == kHappyPending)
        {
            enterState(WorkerState_Celebrating);
            setStateRecursive(names().happy, nullptr, 1);
        }
        if (levelConfig && levelConfig->settings.workerSpeedFactor != 1.0f)
            standTimer = 0;
        // Only a worker still standing runs its stand time down: one that has just turned Happy
        // celebrates its whole happy time, rather than setting off at once when its stand time
        // (or a speed factor) has used that up.
        if (state == WorkerState_Standing)
        {
            standTimer -= ms;
            if (standTimer <= 0)
                enterState(WorkerState_SettingOff);
        }
        break;
    case WorkerState_Celebrating:
        happyTimer -= ms;
        if (happyTimer <= 0)
            changeState(getPathCount() > 0 ? WorkerState_WalkingHome : WorkerState_SettingOff);
        break;
    case WorkerState_WorkingMagic:
        magicWorkTimer -= ms;
        if (magicWorkTimer <= 0)
        {
            // Two changeState calls leave previousState as the state held before the magic work.
            // The timer is then reloaded, with a 5000 ms fallback.
            changeState(previousState);
            stock.clear();
            changeState(WorkerState_WalkingHome);
            startWalk();
            const GGlobalConfig* config = globalConfig();
            magicWorkTimer = config ? config->workerMagicWorkTime : 5000;
        }
        break;
    case WorkerState_WalkingToWork:
    case WorkerState_WalkingHome:
        GCharacterNode::update(elapsedMs);
        break;
    default:
        break;
    }
    return true;
}

// Events.

void GWorkerNode::makeHappyPending(s32 timer)
{
    happyPending = kHappyPending;
    happyTimer = timer;
    // A worker walking home celebrates at once. Others celebrate when they next stand or return
    // home, or in the Standing step of update.
    if (state != WorkerState_WalkingHome)
        return;
    setStateRecursive(names().happy, nullptr, 1);
    enterState(WorkerState_Celebrating);
}

bool GWorkerNode::setHappyPending(CEvent* event)
{
    // The selection change shares the id but never travels down to the workers.
    if (!dynamic_cast<GStageEndedEvent*>(event))
        return false;
    const GGlobalConfig* config = globalConfig();
    makeHappyPending(config ? config->workerHappyTime : 3000);
    return false;
}

bool GWorkerNode::onFinalStage(CEvent*)
{
    const GGlobalConfig* config = globalConfig();
    makeHappyPending(config ? config->endLevelHappyTime : 3000);
    return false;
}

bool GWorkerNode::clearHappyPending(CEvent*)
{
    happyPending = 0;
    return false;
}

bool GWorkerNode::onLevelRestarted(CEvent*)
{
    // A worker at home stays. Any other drops its stock, is pointed home and lands there at once
    // through onWalkFinished, without walking.
    if (state == WorkerState_AtHome)
        return false;
    stock.clear();
    goTo(static_cast<GBuildingNode*>(home), false);
    enterState(WorkerState_SettingOff);
    onWalkFinished();
    return false;
}
