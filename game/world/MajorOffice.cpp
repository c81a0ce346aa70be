// The major office: its workers, the worker requests of the tasks and the building orders.
#include "engine/core/Logger.h"
#include "engine/nodes/TextNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/BuildingTask.h"
#include "game/world/GameTask.h"
#include "game/world/GameLevelScene.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "game/world/ServeTask.h"
#include "game/world/LevelEvents.h"
#include "game/world/WalkerGroups.h"
#include "game/world/WorkerNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Work under way: a second order would pay again and call workers for nothing.
bool isBusy(const GBuildingNode* building)
{
    switch (building->getActionState())
    {
    case BuildingAction_Building:
    case BuildingAction_Destroying:
    case BuildingAction_Cleaning:
    case BuildingAction_Servicing:
    case BuildingAction_UniqUpgrading:
        return true;
    default:
        // Any other state, producing included, lets a new order through.
        return false;
    }
}

TextNode* textChild(const BaseNode* parent, const char* childName)
{
    // Returns null for a null parent and when the named child is not a text node.
    return parent ? nodeCast<TextNode>(parent->findChild(NameId(childName), 0)) : nullptr;
}

void logRefused(const GBuildingNode* building, const char* why)
{
    std::string line = std::string("Order on ") + building->getName().getName().c_str() + " refused: " + why;
    CLogger::getInstance()->log(line.c_str(), 2);
}
} // namespace

// The walker groups made here are dropped in the destructor.
GMajorOfficeNode::GMajorOfficeNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBuildingNode(ref, parentNode, manager), walkerGroups(new GWalkerGroups())
{
    // The office never breaks or burns.
    canBreakFlag = false;
    canBurnFlag = false;
}

GMajorOfficeNode::~GMajorOfficeNode()
{
    // Drops the office's references on its workers and on the walker groups.
    releaseWorkers();
    walkerGroups->drop();
    incomeQueue.clear();
    shownItems.clear();
    completedSets.clear();
}

void GMajorOfficeNode::releaseWorkers()
{
    // Each worker carries the creation reference that spawnWorkers kept; dropping it leaves the
    // worker layer's own reference.
    for (auto& kind : workersByKind)
        for (GWorkerNode* worker : kind.value)
            worker->drop();
    workersByKind.clear();
}

BaseNode* GMajorOfficeNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GMajorOfficeNode>(this, parentNode, manager);
}

const StringW& GMajorOfficeNode::getTypeName() const
{
    static const StringW name(u"GMajorOfficeNode");
    return name;
}

const StringW& GMajorOfficeNode::getClassName() const
{
    return getTypeName();
}

s32 GMajorOfficeNode::getTypeId() const
{
    return TypeId;
}

bool GMajorOfficeNode::isKindOf(s32 id) const
{
    return id == TypeId || GBuildingNode::isKindOf(id);
}

void GMajorOfficeNode::instantiateTemplate()
{
    // All widget pointers are cleared first, so a repeated or early-exiting instantiation never
    // leaves pointers into an old template; without scene links it stops here.
    officeWorkersText = nullptr;
    hiredText = nullptr;
    hiringBar = nullptr;
    secondWorkersText = nullptr;
    incomeText = nullptr;
    characterContainer = nullptr;
    if (!sceneManager || !scene)
        return;
    GBuildingNode::instantiateTemplate();
    BaseNode* root = getTemplateRoot() ? static_cast<BaseNode*>(getTemplateRoot()) : this;
    // Looks on the node first, then in the template root.
    auto child = [&](const char* name)
    {
        BaseNode* found = findChild(NameId(name), 0);
        return found ? found : root->findChild(NameId(name), 0);
    };
    BaseNode* amount = child("WorkersAmount");
    officeWorkersText = textChild(amount, "Text");
    hiredText = textChild(amount, "IncomeWorkersText");
    secondWorkersText = textChild(child("WorkersAmountAnimation"), "Text");
    BaseNode* bar = root->findChild(NameId("WorkersProgressBar"), 0);
    // The bar is kept only when it is an ellipse progress bar, then set to the range 0 to 1 and
    // shown full.
    if (bar && bar->isKindOf(GAME_TYPE_ELLIPSE_PROGRESS_BAR_NODE))
    {
        hiringBar = nodeCast<BaseProgressBarNode>(bar);
        if (hiringBar)
        {
            hiringBar->setMaxValue(1.0f);
            hiringBar->setMinValue(0.0f);
            hiringBar->setValue(1.0f);
        }
    }
    incomeText = textChild(child("ObjectsIncomeControl"), "Text");
    if (BaseNode* burst = child("GoldBurst"))
        if (BaseNode* holder = burst->getParent())
            holder->removeChild(burst);
    toolDisplays.clear();
    toolDisplays.bind(root->findChild(NameId("Tools"), 0));
    characterContainer = child("CharacterContainer");
    updateWorkersText();
}

void GMajorOfficeNode::onWorkerEntered(GWorkerNode* worker)
{
    if (worker && levelScene)
    {
        // Only a worker not on a supply run shows its load as income; any worker's items move into
        // the level stock, before the base handling and recalculate, so the totals see them.
        if (!worker->getSupplyFlag())
        {
            showIncome(worker->getStock());
            setShownItems(worker->getStock());
        }
        Map<NameId, s32> carried;
        if (worker->takeAllItems(carried))
            levelScene->addResources(carried);
    }
    GBuildingNode::onWorkerEntered(worker);
    if (levelScene)
        levelScene->recalculate();
    updateWorkersText();
}

void GMajorOfficeNode::onWorkerLeft(GWorkerNode* worker)
{
    GBuildingNode::onWorkerLeft(worker);
    if (levelScene)
        levelScene->recalculate();
    updateWorkersText();
}

void GMajorOfficeNode::refreshReachability()
{
    // The office is always reachable. Its arrival point is derived only while there are no arrival
    // positions and the point is still (0, 0): the rounded horizontal centre at the bottom edge.
    // Example: x 400, pivot 50, width 121 gives floor(350 + 60.5 + 0.5) = 411.
    reachable = true;
    if (!arrivalPositions.isEmpty() || arrivalPoint != Vector2())
        return;
    const Vector3 bounds = getBounds();
    arrivalPoint = Vector2(std::floor(Position.x - PivotPoint.x + bounds.x / 2.0f + 0.5f),
                           Position.y - PivotPoint.y + bounds.y);
}

// Workers.

void GMajorOfficeNode::spawnWorkers(NameId kind, s32 count)
{
    if (!levelScene || kind.isEmpty())
        return;
    GObjectsConfig* objects = levelScene->getObjectsConfig();
    WorkerDescription* description = objects ? objects->findWorker(kind) : nullptr;
    if (!description)
    {
        // A missing description is logged only when workers were actually asked for.
        if (count > 0)
        {
            std::string line = std::string("No worker description ") + kind.getName().c_str();
            CLogger::getInstance()->log(line.c_str(), 2);
        }
        return;
    }
    // At most kMaxCreatedCount workers per call; a count of 0 or less creates none.
    count = std::min(count, kMaxCreatedCount);
    for (s32 i = 0; i < count; ++i)
    {
        GWorkerNode* worker = new GWorkerNode(ContentRef(), levelScene->getWorkerLayer(), sceneManager);
        worker->setSceneLinks(sceneManager, scene);
        worker->setDescription(description);
        worker->setKind(kind);
        worker->setTemplateName(kind);
        worker->setCanBeHit(false);
        worker->setLevelScene(levelScene);
        worker->returnHome(false);
        walkerGroups->addWorker(worker);
        // The creation reference becomes the office's; the layer holds its own.
        workersByKind[kind].append(worker);
    }
}

void GMajorOfficeNode::spawnDefaultWorkers(s32 count)
{
    if (levelConfig)
        spawnWorkers(levelConfig->workerCharacter, count);
}

void GMajorOfficeNode::spawnStartWorkers()
{
    if (!levelConfig)
        return;
    // Initial personages first, then one worker for the player character when one is set.
    for (const PersonageCount& entry : levelConfig->initialPersonages)
        spawnWorkers(entry.personage, entry.count);
    if (!levelConfig->playerCharacter.isEmpty())
        spawnWorkers(levelConfig->playerCharacter, 1);
}

// Worker requests.

Map<NameId, s32> GMajorOfficeNode::requirementOf(const GBuildingNode* target, s32 count)
{
    Map<NameId, s32> requirement;
    // One entry, the target's worker kind with count; a null target gives an empty requirement.
    if (target)
        requirement[target->getWorkerKind()] = count;
    return requirement;
}

bool GMajorOfficeNode::canSupply(GBuildingNode* target, const Map<NameId, s32>& cost,
                                 const Map<NameId, s32>& requirement) const
{
    // The cost must be affordable in any case. An office target needs a positive count and that
    // many available workers of its own; any other target passes when no worker is needed, else it
    // must be reachable and the workers on hand.
    if (!target || !levelScene || !levelScene->hasResources(cost))
        return false;
    const s32 needed = sumPositiveCounts(requirement);
    if (GMajorOfficeNode* office = nodeCast<GMajorOfficeNode>(target))
        return needed > 0 && office->getAvailableWorkers(target->getWorkerKind()) >= needed;
    if (needed < 1)
        return true;
    return target->isReachable() && hasWorkers(requirement);
}

bool GMajorOfficeNode::payForOffice(GMajorOfficeNode* target, const Map<NameId, s32>& cost, s32 count)
{
    // No worker moves for an office target: the count is checked against this office's available
    // workers of the target's kind.
    if (!target || !levelScene || count <= 0 || getAvailableWorkers(target->getWorkerKind()) < count ||
        !target->isReachable() || !levelScene->hasResources(cost))
        return false;
    for (const auto& entry : cost)
        levelScene->addResource(entry.key, -entry.value);
    updateWorkersText();
    return true;
}

void GMajorOfficeNode::dispatch(GWorkerNode* worker, GBuildingNode* target, bool redirect,
                                Map<NameId, s32>& shares, Map<NameId, s32>& remainder)
{
    // The worker carries its share and the whole remainder, and the same amounts leave the stock.
    // Clearing the remainder means only the first dispatched worker carries it: 10 wood for 3
    // workers gives 4, 3 and 3.
    for (const auto& entry : shares)
    {
        worker->addItem(entry.key, entry.value);
        levelScene->addResource(entry.key, -entry.value);
    }
    for (const auto& entry : remainder)
    {
        worker->addItem(entry.key, entry.value);
        levelScene->addResource(entry.key, -entry.value);
    }
    remainder.clear();
    // The supply flag makes the office skip its income display when this worker comes home.
    worker->setSupplyFlag(true);
    // Workers already out are redirected; workers taken from home are sent with goTo.
    if (redirect)
        worker->redirectTo(target, true);
    else
        worker->goTo(target, false);
}

bool GMajorOfficeNode::requestWorkers(GBuildingNode* target, const Map<NameId, s32>& cost,
                                      const Map<NameId, s32>& requirement)
{
    if (!target || !levelScene)
        return false;
    if (GMajorOfficeNode* office = nodeCast<GMajorOfficeNode>(target))
        return payForOffice(office, cost, sumPositiveCounts(requirement));
    if (!canSupply(target, cost, requirement))
        return false;
    const s32 total = sumPositiveCounts(requirement);
    // No worker carries it: the cost is spent here.
    if (total < 1)
    {
        // No worker carries it: the cost is spent here.
        levelScene->spendResources(cost);
        updateWorkersText();
        return true;
    }
    Map<NameId, s32> shares;
    Map<NameId, s32> remainder;
    for (const auto& entry : cost)
    {
        // Negative cost entries are treated as 0, so no worker carries them.
        const s32 amount = entry.value > 0 ? entry.value : 0;
        shares[entry.key] = amount / total;
        remainder[entry.key] = amount - (amount / total) * total;
    }
    const s32 officeDistanceRaw = levelScene->getPathLength(getArrivalPoint(), target->getArrivalPoint());
    // An unknown office path counts as 100000, so in the first pass any incoming worker with an
    // unknown or shorter path qualifies.
    const s32 officeDistance = officeDistanceRaw < 1 ? 100000 : officeDistanceRaw;
    for (const auto& entry : requirement)
    {
        s32 needed = entry.value;
        if (needed < 1)
            continue;
        const NameId kind = entry.key;
        struct Candidate
        {
            GWorkerNode* worker;
            u32 distance;
        };
        std::vector<Candidate> candidates;
        for (GWorkerNode* worker : getWorkerList(incomingWorkers, kind))
        {
            // Only incoming workers with empty stock are candidates. Their distance is 1 when
            // already at the target's arrival point, the path length when known, and 100000
            // otherwise.
            if (!worker->isStockEmpty())
                continue;
            u32 distance = 100000;
            const Vector3 at = worker->getPosition();
            if (Vector2(at.x, at.y) == target->getArrivalPoint())
                distance = 1;
            else
            {
                const s32 length = levelScene->getPathLength(Vector2(at.x, at.y), target->getArrivalPoint());
                if (length > 0)
                    distance = u32(length);
            }
            candidates.push_back({worker, distance});
        }
        // The stable sort keeps the list order among equal distances.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        size_t next = 0;
        // Three passes: incoming workers no farther away than the office is, then workers at home,
        // then the remaining incoming workers however far.
        while (next < candidates.size() && needed > 0 && candidates[next].distance <= u32(officeDistance))
        {
            dispatch(candidates[next++].worker, target, true, shares, remainder);
            --needed;
        }
        while (needed > 0 && !getWorkerList(presentWorkers, kind).isEmpty())
        {
            // Off the list before it goes: the worker leaves no trace at home.
            Array<GWorkerNode*>& home = presentWorkers[kind];
            // Takes the last worker on the home list.
            GWorkerNode* worker = home[home.getSize() - 1];
            home.erase(home.getSize() - 1);
            dispatch(worker, target, false, shares, remainder);
            --needed;
        }
        while (next < candidates.size() && needed > 0)
        {
            dispatch(candidates[next++].worker, target, true, shares, remainder);
            --needed;
        }
    }
    updateWorkersText();
    return true;
}

// Orders.

bool GMajorOfficeNode::canAffordBuild(GBuildingNode* building, BuildingDescription* target) const
{
    if (!building || !target || !building->isReachable() || !levelScene)
        return false;
    return levelScene->hasResources(building->getBuildCost(target)) &&
           hasWorkers(building->getBuildWorkerRequirement(target));
}

namespace
{
// Gives the task to the building; a task the office could not supply is cancelled as its own
// finish cancels it, so that the building never waits for workers that will not come.
bool handOver(GBuildingNode* building, GGameTask* task, s32 state)
{
    // Keeps the task alive through finish even if the building releases its hold on it.
    RefPtr<GGameTask> held(task);
    building->setActionState(state, task);
    if (task->isSupplied())
        return true;
    task->finish();
    // The building is set back to idle only if it still holds this task.
    if (building->getTask() == task)
        building->setActionState(BuildingAction_Idle, nullptr);
    return false;
}
} // namespace

bool GMajorOfficeNode::startBuildTask(GBuildingNode* building, BuildingDescription* target,
                                      UniqUpgradeDescription* upgrade, s32 state)
{
    // Buildings without a usable construction template are refused and logged.
    if (!GGameTaskBuilding::hasUsableConstruction(building))
    {
        logRefused(building, "no \"Construction\" template with children");
        return false;
    }
    // A unique upgrade brings its own cost and worker count; a plain build uses the building's
    // cost and requirement for the target.
    const Map<NameId, s32> cost = upgrade ? upgrade->buildCosts : building->getBuildCost(target);
    const Map<NameId, s32> requirement = upgrade ? requirementOf(building, upgrade->buildWorkers)
                                                 : building->getBuildWorkerRequirement(target);
    if (!canSupply(building, cost, requirement))
        return false;
    return handOver(building, new GGameTaskBuilding(levelScene, building, target, upgrade), state);
}

bool GMajorOfficeNode::orderBuild(GBuildingNode* building, BuildingDescription* target)
{
    // Builds start only on places (level 0) that are idle enough and affordable.
    if (!building || building->getDescription()->level != 0 || !target || isBusy(building) ||
        !canAffordBuild(building, target))
        return false;
    if (!startBuildTask(building, target, nullptr, BuildingAction_Building))
        return false;
    // Releases this function's creation reference after queuing the event upward.
    CEvent* changed = new GLevelChangedEvent();
    queueEventToParent(DELIVER_HANDLE_THEN_UP, changed);
    changed->drop();
    return true;
}

bool GMajorOfficeNode::orderUpgrade(GBuildingNode* building, BuildingDescription* target)
{
    static const NameId normal("Normal");
    // The last check reads the office's own action state, not the building's.
    if (!building || building->getDescription()->level == 0 || !target || isBusy(building) ||
        !canAffordBuild(building, target) || !building->canTakeOrder() ||
        !(actionState == BuildingAction_Idle || actionState == BuildingAction_EarningIncome))
        return false;
    if (!startBuildTask(building, target, nullptr, BuildingAction_Building))
        return false;
    // The building's state is set back to Normal once its task is running.
    building->setStateRecursive(normal, &ControlNode::fallbackState, 1);
    if (levelScene)
        levelScene->recalculate();
    return true;
}

bool GMajorOfficeNode::canAffordUniqUpgrade(GBuildingNode* building, UniqUpgradeDescription* upgrade) const
{
    if (!building || !upgrade || !building->isReachable() || building->hasUniqUpgrade(NameId()) || !levelScene)
        return false;
    return levelScene->hasResources(upgrade->buildCosts) &&
           getAvailableWorkers(building->getWorkerKind()) >= upgrade->buildWorkers;
}

bool GMajorOfficeNode::canAffordRepair(GBuildingNode* building, BuildingDescription* target) const
{
    if (!building || !target || !building->isReachable() || !levelScene)
        return false;
    const s32 problem = building->getProblem();
    // A broken building uses its repair cost, a burning one its fire cost, and any other problem
    // costs nothing.
    const Map<NameId, s32> cost = problem == BuildingProblem_Broken   ? building->getRepairCost(target)
                                  : problem == BuildingProblem_OnFire ? building->getPutOutFireCost(target)
                                                                      : Map<NameId, s32>();
    const s32 needed = problem == BuildingProblem_Broken ? building->getRepairWorkers(target)
                                                         : building->getPutOutFireWorkers(target);
    return levelScene->hasResources(cost) && getAvailableWorkers(building->getWorkerKind()) >= needed;
}

bool GMajorOfficeNode::canAffordLoad(GBuildingNode* building, BuildingDescription* target) const
{
    if (!building || !target || !building->isReachable() || !levelScene)
        return false;
    return levelScene->hasResources(building->getLoadCost(target)) &&
           getAvailableWorkers(building->getWorkerKind()) >= building->getLoadWorkers(target);
}

bool GMajorOfficeNode::canAffordDestroy(GBuildingNode* building, BuildingDescription* target) const
{
    // Only the worker count is checked here; orderDestroy checks the cost through canSupply.
    return building && target && building->isReachable() &&
           getAvailableWorkers(building->getWorkerKind()) >= building->getDestroyWorkers(target);
}

bool GMajorOfficeNode::orderUniqUpgrade(GBuildingNode* building, NameId type)
{
    static const NameId normal("Normal");
    GObjectsConfig* objects = levelScene ? levelScene->getObjectsConfig() : nullptr;
    if (!objects || !building || !building->canTakeOrder() || isBusy(building) || !building->getDescription() ||
        building->getDescription()->level == 0)
        return false;
    // The current description is looked up again by name in the objects config, and the upgrade by
    // type for that name.
    const NameId name = building->getDescription()->name;
    BuildingDescription* current = objects->findBuilding(name);
    UniqUpgradeDescription* upgrade = objects->findUniqUpgrade(type, name);
    if (!current || !upgrade || !canAffordUniqUpgrade(building, upgrade))
        return false;
    if (!startBuildTask(building, current, upgrade, BuildingAction_UniqUpgrading))
        return false;
    building->setStateRecursive(normal, &ControlNode::fallbackState, 1);
    levelScene->recalculate();
    return true;
}

bool GMajorOfficeNode::orderRepair(GBuildingNode* building)
{
    if (!building || !building->getDescription() || building->getDescription()->level == 0 || isBusy(building) ||
        !canAffordRepair(building, building->getDescription()))
        return false;
    const s32 problem = building->getProblem();
    // Only broken or burning buildings can be repaired.
    if (problem != BuildingProblem_Broken && problem != BuildingProblem_OnFire)
        return false;
    if (!handOver(building, new GGameTaskRepair(levelScene, building, building->getDescription()),
                  BuildingAction_Servicing))
        return false;
    levelScene->recalculate();
    return true;
}

bool GMajorOfficeNode::orderLoad(GBuildingNode* building)
{
    if (!building || !building->getDescription() || building->getDescription()->level == 0 || isBusy(building) ||
        !canAffordLoad(building, building->getDescription()) || building->getProblem() != BuildingProblem_NeedsLoad)
        return false;
    if (!handOver(building, new GGameTaskLoad(levelScene, building, building->getDescription()),
                  BuildingAction_Servicing))
        return false;
    levelScene->recalculate();
    return true;
}

bool GMajorOfficeNode::canAffordProduce(GBuildingNode* building, const ProduceItemData* item) const
{
    if (!building || !item || !building->isReachable() || !levelScene)
        return false;
    return levelScene->hasResources(item->required) &&
           getAvailableWorkers(building->getWorkerKind()) >= item->workers;
}

bool GMajorOfficeNode::orderProduce(GBuildingNode* building, const ProduceItemData* item)
{
    OfficeTaskFactory factory = getOfficeTaskFactory();
    // Produce, destroy and clean orders all need the task factory.
    if (!factory || !building || !item || !building->getDescription() || isBusy(building) ||
        !canAffordProduce(building, item) ||
        !canSupply(building, item->required, requirementOf(building, item->workers)))
        return false;
    GGameTask* task = factory(OfficeTaskKind::Produce, levelScene, building, building->getDescription(), item);
    if (!task || !handOver(building, task, BuildingAction_Producing))
        return false;
    levelScene->recalculate();
    return true;
}

bool GMajorOfficeNode::orderDestroy(GBuildingNode* building)
{
    OfficeTaskFactory factory = getOfficeTaskFactory();
    GObjectsConfig* objects = levelScene ? levelScene->getObjectsConfig() : nullptr;
    BuildingDescription* current = building ? building->getDescription() : nullptr;
    // The task turns the building back into the place description.
    BuildingDescription* place = objects ? objects->findBuilding(NameId("BuildingPlace")) : nullptr;
    if (!factory || !place || !current || current->level == 0 || isBusy(building) ||
        !canAffordDestroy(building, current))
        return false;
    // The cost too, before anything is told: the task's constructor already clears the building.
    if (!canSupply(building, building->getDestroyCost(current),
                   requirementOf(building, building->getDestroyWorkers(current))))
        return false;
    // The destroy event is posted before the task is made, after every check has passed.
    postDestroyOrdered(new GDestroyOrderedEvent(building));
    GGameTask* task = factory(OfficeTaskKind::Destroy, levelScene, building, place, nullptr);
    if (!task || !handOver(building, task, BuildingAction_Destroying))
        return false;
    levelScene->recalculate();
    return true;
}

bool GMajorOfficeNode::orderClean(GBuildingNode* building)
{
    OfficeTaskFactory factory = getOfficeTaskFactory();
    GObjectsConfig* objects = levelScene ? levelScene->getObjectsConfig() : nullptr;
    BuildingDescription* current = building ? building->getDescription() : nullptr;
    BuildingDescription* place = objects ? objects->findBuilding(NameId("BuildingPlace")) : nullptr;
    // Unlike orderDestroy there is no level check, so a place can be cleaned; no destroy event is
    // posted, and the destroy cost and workers are used.
    if (!factory || !place || !current || isBusy(building) || !building->isReachable() ||
        !canSupply(building, building->getDestroyCost(current),
                   requirementOf(building, building->getDestroyWorkers(current))))
        return false;
    GGameTask* task = factory(OfficeTaskKind::Clean, levelScene, building, place, nullptr);
    if (!task || !handOver(building, task, BuildingAction_Cleaning))
        return false;
    levelScene->recalculate();
    return true;
}
