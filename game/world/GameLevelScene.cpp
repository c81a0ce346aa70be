// GGameLevelScene: construction, the after-load set-up, the binding of the configurations, the
// objective, the 20 ms hook and the scene change that places it.
#include "game/world/GameLevelScene.h"

#include "engine/content/Profile.h"
#include "engine/content/SoundManager.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneHost.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameHooks.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/RequestList.h"
#include "game/world/BuildingNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelObjective.h"
#include "game/world/LevelWeather.h"
#include "game/world/StockAmounts.h"
#include "game/world/WalkGridNode.h"
#include "game/world/WalkPaths.h"
#include "game/world/WorldServices.h"

namespace
{
// Adapts a member handler of T into an event map entry keyed by the event type id, so the map
// below can list handlers without writing a wrapper for each.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

// A layer the set-up makes for the level's run-time nodes.
BaseNode* makeLayer(BaseNode* parent)
{
    // The layer is unnamed and shares the parent's content owner. The drop releases the creating
    // reference, so the returned pointer stays valid only while the parent holds its child.
    BaseNode* layer =
        new BaseNode(ContentRef(parent->getSource().owner, StringW()), parent, parent->getSceneManager());
    layer->drop();
    return layer;
}

// Disabled, invisible and not hittable: the node stays in the tree but takes no part in play or
// clicks.
void hideFromPlay(GBuildingNode* node)
{
    node->setEnabled(false);
    node->setVisible(false);
    node->setCanBeHit(false);
}
} // namespace

GLevelHook::GLevelHook(GGameLevelScene* level) : owner(level)
{
    // The scheduler calls the hook every kHookInterval (20) ms once the hook has been given a
    // scheduler.
    setInterval(GGameLevelScene::kHookInterval);
}

bool GLevelHook::onTimer(u32 elapsedMs)
{
    // After detach() the owner is null, so a tick that arrives after the level is gone returns
    // false instead of calling into a destroyed level.
    return owner ? owner->update(elapsedMs) : false;
}

// Adventure mode is simply the opposite of heroic mode. The hook is created here with the one
// reference the level holds until the destructor drops it.
GGameLevelScene::GGameLevelScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SceneNode(ref, parentNode, manager), adventureMode(!isHeroicMode()), hook(new GLevelHook(this))
{
    // A level is played once: the content manager never caches it.
    flags = ContentSharing::Uncached;
}

GGameLevelScene::~GGameLevelScene()
{
    // Removes the hook from its scheduler and clears its owner before the drop. If anything still
    // holds the hook, its onTimer then returns false instead of reaching this level.
    hook->setScheduler(nullptr);
    hook->detach();
    hook->drop();
    if (levelConfig)
    {
        // Timed requests of the random events are stopped, so none of them fires after the level
        // is gone.
        for (GRequest* request : levelConfig->getRandomEvents().getRequests())
            request->stop();
    }
    // Each spawned resource holds one reference, which is released here before the list is
    // emptied.
    for (BaseNode* node : spawnedResources)
        node->drop();
    spawnedResources.clear();
    // holdReference with null releases the held configuration, objective or weather node and
    // leaves the field null.
    holdReference(levelConfig, nullptr);
    holdReference(objectsConfig, nullptr);
    holdReference(weatherNode, nullptr);
    holdReference(levelObjective, nullptr);
    if (ISceneHost* host = getSceneHost())
    {
        if (CSoundManager* sounds = host->getSoundManager())
            sounds->stopGroup(2);
    }
    clearModifiers();
    pathFinder.free();
}

BaseNode* GGameLevelScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GGameLevelScene>(this, parentNode, manager);
}

const StringW& GGameLevelScene::getTypeName() const
{
    static const StringW name(u"GGameLevelScene");
    return name;
}

const StringW& GGameLevelScene::getClassName() const
{
    return getTypeName();
}

s32 GGameLevelScene::getTypeId() const
{
    return TypeId;
}

bool GGameLevelScene::isKindOf(s32 id) const
{
    // Falls back to SceneNode's chain, so a level scene also counts as every kind a scene node is.
    return id == TypeId || SceneNode::isKindOf(id);
}

const EventMap& GGameLevelScene::getEventMap()
{
    using S = GGameLevelScene;
    // The map is built once, on the first call, with ControlNode's map as its base. Each entry
    // routes one event type id to one handler of this class.
    static const EventMap map =
        buildEventMap(&ControlNode::getEventMap(), {
                                                       entry<S, &S::onSceneChanged>(47),
                                                       entry<S, &S::onControlPressed>(65),
                                                       entry<S, &S::onObjectClicked>(67),
                                                       entry<S, &S::onMagic>(4117),
                                                       entry<S, &S::onHovered>(57),
                                                       entry<S, &S::onUnhovered>(59),
                                                       entry<S, &S::onFocused>(61),
                                                       entry<S, &S::onUnfocused>(63),
                                                       entry<S, &S::onStagePreStart>(4098),
                                                       entry<S, &S::onStageStart>(4099),
                                                       entry<S, &S::onStageChanged>(4101),
                                                       entry<S, &S::onGroupActivated>(4102),
                                                       entry<S, &S::onGroupCompleted>(4103),
                                                       entry<S, &S::onObjectiveActivated>(4104),
                                                       entry<S, &S::onObjectiveCompleted>(4105),
                                                       entry<S, &S::onResourcesEarned>(4112),
                                                       entry<S, &S::onMajorOfficeEvent>(4113),
                                                       entry<S, &S::onBuildingBuilt>(4119),
                                                       entry<S, &S::onOnRoadLocationBuilt>(4120),
                                                       entry<S, &S::onBuildingRepaired>(4131),
                                                       entry<S, &S::onFireExtinguished>(4132),
                                                       entry<S, &S::onBuildingLoaded>(4133),
                                                       entry<S, &S::onBuildingCleaned>(4134),
                                                       entry<S, &S::onBuildingDestroyed>(4137),
                                                       entry<S, &S::onBrokenBuildingRequest>(4140),
                                                       entry<S, &S::onResourcesRequest>(4141),
                                                       entry<S, &S::onPauseRequest>(4142),
                                                       entry<S, &S::onLevelModifier>(4143),
                                                       entry<S, &S::onBuildingExistsQuery>(4144),
                                                       entry<S, &S::onWeatherEvent>(4145),
                                                       entry<S, &S::onFireBuildingRequest>(4147),
                                                   });
    return map;
}

bool GGameLevelScene::onEvent(CEvent* event)
{
    // Looks up the handler registered for the event's type and dispatches the event to it.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

NameId GGameLevelScene::nameAppear()
{
    // Each name is a function-local static, created on the first call and shared by every level
    // after that.
    static const NameId name("Appear");
    return name;
}

NameId GGameLevelScene::nameBuildingPlace()
{
    static const NameId name("BuildingPlace");
    return name;
}

NameId GGameLevelScene::nameSmoke()
{
    static const NameId name("Smoke");
    return name;
}

NameId GGameLevelScene::nameUserStageCompleteObjective()
{
    static const NameId name("UserStageCompleteObjective");
    return name;
}

// Set-up.

void GGameLevelScene::postLoad()
{
    // The base loads the children first, so the set-up below can find and bind them.
    SceneNode::postLoad();
    setupScene();
}

void GGameLevelScene::setupScene()
{
    static const NameId sceneName("Scene");
    static const NameId gridName("WGrid");
    static const NameId cargosName("Cargos");
    static const NameId effectsName("Effects");
    // A child named "Scene" holds the content when there is one; otherwise the level itself serves
    // as the scene node.
    sceneNode = findChild(sceneName, 1);
    if (!sceneNode)
        sceneNode = this;
    // The point layer is created before the characters layer, so both are children of the scene
    // node in that order.
    pointLayer = makeLayer(sceneNode);
    charactersLayer = makeLayer(sceneNode);

    walkGrid = nodeCast<GWGridNode>(sceneNode->findChild(gridName, 1));
    if (walkGrid)
    {
        // Roads are rasterised before the path finder is sized to the grid's columns and rows, and
        // before road costs are written into it.
        walkGrid->rasteriseRoads();
        pathFinder.allocate(walkGrid->getColumns(), walkGrid->getRows());
        // Until walkability is kept by the level, paths follow the roads alone.
        writeRoadCosts(*walkGrid, pathFinder);
    }
    // Buildings are bound before on-road locations, so allBuildings lists the main and grouped
    // buildings first and the locations after them.
    bindBuildings();
    bindOnRoadLocations();
    cargosNode = sceneNode->findChild(cargosName, 1);
    effectsNode = sceneNode->findChild(effectsName, 1);
    // Without an "Effects" child, effects go to the cargos node, which may itself be null.
    if (!effectsNode)
        effectsNode = cargosNode;

    if (CProfile* player = getSelectedPlayer())
        levelNumber = addSaturated(player->getInt(SettingKey::LevelIndex), 1);
    GGameApplication* game = GGameApplication::getInstance();
    if (game && game->getCursor())
        game->getCursor()->setDefaultCursor();
    // The player's flag, not this scene's own accessor of the same name.
    tutorialSkipped = ::isTutorialSkipped();
}

void GGameLevelScene::bindBuildings()
{
    static const NameId buildingsName("Buildings");
    buildingsNode = nodeCast<ControlNode>(sceneNode->findChild(buildingsName, 1));
    if (!buildingsNode)
        return;
    // Direct building children are the main buildings; any other child counts as a group named
    // after itself. Example: Buildings/{Office, Shop, G1/{A, B}} gives main [Office, Shop], groups
    // {G1: [A, B]} and all [Office, Shop, A, B].
    for (BaseNode* child : buildingsNode->getChildren())
    {
        // The major office is the first direct child that casts to one. Members inside groups are
        // never checked for it.
        if (!majorOffice)
            majorOffice = nodeCast<GMajorOfficeNode>(child);
        if (GBuildingNode* building = nodeCast<GBuildingNode>(child))
        {
            mainBuildings.append(building);
            allBuildings.append(building);
            // A child that is a building is not searched for members.
            continue;
        }
        for (BaseNode* member : child->getChildren())
        {
            if (GBuildingNode* building = nodeCast<GBuildingNode>(member))
            {
                buildingGroups[child->getName()].append(building);
                allBuildings.append(building);
            }
        }
    }
}

void GGameLevelScene::bindOnRoadLocations()
{
    static const NameId locationsName("OnRoadLocations");
    onRoadLocationsNode = nodeCast<ControlNode>(sceneNode->findChild(locationsName, 1));
    if (!onRoadLocationsNode)
        return;
    for (BaseNode* group : onRoadLocationsNode->getChildren())
    {
        // Every group node is made visible here. Its members are hidden one by one later, when the
        // level configuration is set.
        group->setVisible(true);
        for (BaseNode* member : group->getChildren())
        {
            if (GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(member))
            {
                onRoadGroups[group->getName()].append(location);
                allBuildings.append(location);
            }
            else
                onRoadGroupObjects[group->getName()].append(member);
        }
    }
}

void GGameLevelScene::setObjectsConfig(GObjectsConfig* config)
{
    holdReference(objectsConfig, config);
}

void GGameLevelScene::setLevelConfig(GLevelConfig* config)
{
    holdReference(levelConfig, config);
    if (!config)
        return;
    // Building places are validated and bound only when an objects configuration is already set,
    // so setObjectsConfig must come first.
    if (objectsConfig)
    {
        validateBuildingPlaces(mainBuildings);
        for (const auto& group : buildingGroups)
            validateBuildingPlaces(group.value);
        for (GOnRoadLocationNode* place : buildingPlaces)
            bindPlace(place, true);
    }
    for (const auto& group : onRoadGroups)
    {
        // On-road locations get their descriptions but are always hidden from play at this point.
        for (GOnRoadLocationNode* location : group.value)
            bindPlace(location, false);
    }
    for (const auto& group : onRoadGroupObjects)
    {
        for (BaseNode* node : group.value)
        {
            node->setVisible(false);
            node->setCanBeHit(false);
        }
    }
    // The initial resources go both to the level stock and to the major office's items.
    addResources(config->initialResources);
    if (majorOffice)
    {
        // Default workers are spawned before the start workers, and reachability is refreshed
        // last, once the office holds its workers and items.
        majorOffice->spawnDefaultWorkers(config->startingWorkers);
        majorOffice->spawnStartWorkers();
        majorOffice->addItems(config->initialResources);
        majorOffice->refreshReachability();
    }
}

// A place in play keeps its look when its template names a description; every on-road location
// waits hidden until its group is shown.
void GGameLevelScene::bindPlace(GBuildingNode* building, bool keepInPlay)
{
    building->setLevelScene(this);
    BuildingDescription* description = nullptr;
    if (objectsConfig && !building->getTemplateName().isEmpty())
        description = objectsConfig->findBuilding(building->getTemplateName());
    if (description)
        building->setLevelDescription(description, false, false);
    if (!description || !keepInPlay)
        hideFromPlay(building);
}

void GGameLevelScene::validateBuildingPlaces(const Array<GBuildingNode*>& places)
{
    for (GBuildingNode* building : places)
    {
        building->setLevelScene(this);
        NameId name = building->getTemplateName();
        // Three cases. An empty template becomes a hidden, disabled "BuildingPlace". A hidden
        // building is disabled and also takes "BuildingPlace". A visible but disabled building is
        // enabled again.
        if (name.isEmpty())
        {
            name = nameBuildingPlace();
            building->setVisible(false);
            building->setEnabled(false);
        }
        else if (!building->isVisible())
        {
            name = nameBuildingPlace();
            building->setEnabled(false);
        }
        else if (!building->isEnabled())
            building->setEnabled(true);
        BuildingDescription* description = objectsConfig ? objectsConfig->findBuilding(name) : nullptr;
        // An unknown template falls back to "BuildingPlace" and hides the building. The
        // description passed on may still be null when there is no objects configuration.
        if (!description)
        {
            description = objectsConfig ? objectsConfig->findBuilding(nameBuildingPlace()) : nullptr;
            building->setEnabled(false);
            building->setVisible(false);
        }
        building->setLevelDescription(description, false, false);
        if (building->isDebris())
        {
            building->setCanBreak(false);
            building->setCanBurn(false);
        }
        building->setStageFlag(true);
        building->bindRenderRect();
    }
    // Separate passes ensure every building in the list has its description before any claims
    // served buildings, and every claim is done before any bonus is recomputed.
    for (GBuildingNode* building : places)
        building->claimServedBuildings();
    for (GBuildingNode* building : places)
        building->recomputeBonuses();
}

void GGameLevelScene::setLevelObjective(ILevelObjective* objective)
{
    holdReference(levelObjective, objective);
    // The stage offices are rebuilt from scratch on each call; a null objective leaves the list
    // empty.
    stageOffices.clear();
    if (!objective)
        return;
    for (const NameId& group : objective->stageBuildingGroups())
    {
        auto found = buildingGroups.find(group);
        // Group names that are not binding groups add nothing to the list.
        if (found == buildingGroups.end())
            continue;
        bool added = false;
        for (GBuildingNode* building : found->value)
        {
            if (GMajorOfficeNode* office = nodeCast<GMajorOfficeNode>(building))
            {
                stageOffices.append(office);
                added = true;
            }
        }
        // A group without an office still adds one null entry, while a group with several offices
        // adds each of them.
        if (!added)
            stageOffices.append(nullptr);
    }
    static const NameId teleportIn("TeleportInFirst");
    // Index 0 is never set. For [A, A, B, null, B], B at index 2 enters "TeleportInFirst", and so
    // does B at index 4, because the entry before it is null.
    for (u32 i = 1; i < stageOffices.getSize(); ++i)
    {
        if (stageOffices[i] && stageOffices[i] != stageOffices[i - 1])
            stageOffices[i]->setStateRecursive(teleportIn, nullptr, 1);
    }
}

bool GGameLevelScene::checkObjective(bool force)
{
    return levelObjective && levelObjective->checkCompleted(force);
}

void GGameLevelScene::activateObjective()
{
    if (levelObjective)
        levelObjective->activate();
}

bool GGameLevelScene::isOnLastObjective() const
{
    return levelObjective && levelObjective->isOneChildLeft();
}

const Array<GBuildingNode*>& GGameLevelScene::getActiveBuildings() const
{
    static const Array<GBuildingNode*> none;
    if (!currentBuildingsGroup.isEmpty() && !buildingGroups.isEmpty())
    {
        auto found = buildingGroups.find(currentBuildingsGroup);
        // A set group that is not found gives an empty list, not the main buildings.
        return found != buildingGroups.end() ? found->value : none;
    }
    return mainBuildings;
}

// Flags.

void GGameLevelScene::setUpdatesEnabled(bool enable)
{
    // Enabling is refused while the pause lock is set, but disabling always goes through. Both
    // need the level's own scheduler.
    if (enable && pauseLock)
        return;
    if (CScheduler* own = getScheduler())
        own->setEnabled(enable);
}

void GGameLevelScene::setWaitingForStart(bool value)
{
    // The flag is stored even without a level configuration. Only the suspending of requests needs
    // one.
    waitingForStart = value;
    if (!levelConfig)
        return;
    for (GRequest* request : levelConfig->getRandomEvents().getRequests())
        request->setSuspended(value);
}

void GGameLevelScene::setEndLevelHappy(bool on)
{
    endLevelHappy = on;
    const GGlobalConfig* config = globalConfig();
    // Turning the flag off, or having no global configuration, zeroes the timer.
    endLevelHappyTimer = on && config ? config->endLevelHappyTime : 0;
}

void GGameLevelScene::updateEndLevelLock()
{
    const GGlobalConfig* config = globalConfig();
    if (!config || !endLevelHappy)
        return;
    // The sum is widened to 64 bits so it cannot wrap. With a happy time of 3000 and a lock click
    // time of 1000, the lock ends once the timer is at 2000 or lower, which is 1000 ms after it
    // was set.
    if (s64(endLevelHappyTimer) <= s64(config->endLevelHappyTime) - s64(config->endLevelLockClickTime))
    {
        endLevelHappy = false;
        checkObjective(false);
    }
}

void GGameLevelScene::addExtraGuests(s32 count)
{
    extraGuests = addSaturated(extraGuests, count);
}

// Totals and the drawn route.

void GGameLevelScene::clearNextPathPoint()
{
    const GGlobalConfig* config = globalConfig();
    // The count is the one left by the previous hiding, and the timer restarts only while it is
    // above zero. With three points visible, each expiry of the timer hides the next one.
    if (visiblePathPoints > 0 && config)
        impendingTimer = config->timeClearImpendingPoinPath;
    hideFirstPathPoint();
}

void GGameLevelScene::hideFirstPathPoint()
{
    if (!pointLayer)
        return;
    bool hidden = false;
    s32 visible = 0;
    // Children are visited in order: the first visible point is hidden, and the visible ones after
    // it are counted as the new total.
    for (BaseNode* point : pointLayer->getChildren())
    {
        if (!point->isVisible())
            continue;
        if (!hidden)
        {
            point->setVisible(false);
            hidden = true;
            continue;
        }
        ++visible;
    }
    visiblePathPoints = visible;
}

bool GGameLevelScene::findPath(const Vector2& a, const Vector2& b, Array<Vector2>& out)
{
    return findPointPath(walkGrid, pathFinder, a, b, out);
}

s32 GGameLevelScene::getPathLength(const Vector2& a, const Vector2& b)
{
    return getPathCellCount(walkGrid, pathFinder, a, b);
}

void GGameLevelScene::queueToParent(CEvent* event)
{
    queueEventToParent(DELIVER_HANDLE_THEN_UP, event);
    // The caller's reference to the event is consumed here.
    event->drop();
}

// The hook and its place.

bool GGameLevelScene::update(u32 elapsed)
{
    const s32 ms = s32(elapsed);
    // While paused, no timer of the level advances.
    if (paused)
        return true;
    if (endLevelHappy)
    {
        endLevelHappyTimer -= ms;
        if (endLevelHappyTimer <= 0)
        {
            endLevelHappy = false;
            checkObjective(false);
        }
    }
    // While a stage has ended, the objective is checked on every tick.
    if (stageEnded && levelObjective)
        checkObjective(false);
    if (impendingTimer > 0)
    {
        impendingTimer -= ms;
        if (impendingTimer <= 0)
            clearNextPathPoint();
    }
    if (!highlightQueue.isEmpty())
    {
        highlightElapsed = addSaturated(highlightElapsed, ms);
        const GGlobalConfig* config = globalConfig();
        // One queue entry, the one with the smallest key, fires per highlight interval.
        // setHighlightNow fires the next entry on the following tick, whatever time has passed.
        if ((config && highlightElapsed >= config->highlightNextOnroadTime) || highlightNow)
        {
            auto first = highlightQueue.begin();
            for (GBuildingNode* building : first->value)
                building->setStateRecursive(GameNames::Highlight, nullptr, 1);
            highlightElapsed = 0;
            highlightNow = false;
            highlightQueue.erase(first);
        }
    }
    // The timers above keep running while the start is awaited, the group is untimed or a tutorial
    // window is open. Only group time, level time and weather stop.
    if (waitingForStart || currentGroup.untimed || tutorialWindowOpen)
        return true;
    if (!adventureMode)
    {
        currentGroup.elapsed = addSaturated(currentGroup.elapsed, ms);
        // The elapsed time is advanced before the comparison, so the tick that crosses the limit
        // adds no bonus. With a limit of 60000, going from 59990 to 60010 adds nothing.
        if (currentGroup.elapsed < currentGroup.timeLimit && !currentGroup.timeLimited)
            currentGroup.bonusTime = addSaturated(currentGroup.bonusTime, ms);
    }
    levelTime = addSaturated(levelTime, ms);
    if (weatherNode && weatherTimer > 0)
    {
        weatherTimer -= ms;
        // When the weather timer runs out, the weather effect is switched off but the node is
        // kept.
        if (weatherTimer <= 0)
            setLevelWeatherEnabled(weatherNode, false);
    }
    return true;
}

SceneNode* GGameLevelScene::findOwnerScene() const
{
    // The search starts at the parent, so the level never finds itself.
    for (BaseNode* node = getParent(); node; node = node->getParent())
    {
        if (SceneNode* scene = nodeCast<SceneNode>(node))
            return scene;
    }
    return nullptr;
}

void GGameLevelScene::attachHookToOwner()
{
    SceneNode* owner = findOwnerScene();
    IScheduler* target = owner ? owner->getScheduler() : nullptr;
    // The hook is moved only when the target differs, and a null target removes it from any
    // scheduler.
    if (hook->getScheduler() != target)
        hook->setScheduler(target);
}

bool GGameLevelScene::onSceneChanged(CEvent* event)
{
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    if (changed->newScene == this)
    {
        // The hook is moved first, so the level's timers run under the scheduler of the scene that
        // now shows it.
        attachHookToOwner();
        recalculate();
        // Weather is created only once per level, from the effect path chosen by the level number,
        // and is kept if the scene is shown again.
        if (!weatherNode)
        {
            const GGlobalConfig* config = globalConfig();
            const StringW path = config ? config->getLevelEffectPath(levelNumber) : StringW();
            holdReference(weatherNode, createLevelWeather(this, path));
        }
        return true;
    }
    // Leaving the scene only stops the hook. It returns false, so the event is reported as not
    // handled.
    if (changed->oldScene == this)
        hook->setScheduler(nullptr);
    return false;
}

bool GGameLevelScene::onControlPressed(CEvent*)
{
    // Each of these handlers reports the event as not handled.
    return false;
}

bool GGameLevelScene::onHovered(CEvent*)
{
    return false;
}

bool GGameLevelScene::onUnhovered(CEvent*)
{
    return false;
}

bool GGameLevelScene::onFocused(CEvent*)
{
    return false;
}

bool GGameLevelScene::onUnfocused(CEvent*)
{
    return false;
}

bool readLevelSceneOutcome(BaseNode* node, GLevelOutcome& outcome)
{
    const GGameLevelScene* level = nodeCast<GGameLevelScene>(node);
    if (!level)
        return false;
    outcome.levelNumber = level->getLevelNumber();
    // The group results are copied into the outcome.
    outcome.groupResults = level->getGroupResults();
    return true;
}
