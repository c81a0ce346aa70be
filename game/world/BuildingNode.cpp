// GBuildingNode: set-up, binding of the template's children, descriptions, input, action state,
// problems and icons, income, guests and service.
#include "game/world/BuildingNode.h"

#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/core/Event.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/property/PropertyObject.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/PolygonNode.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/SplineNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "game/world/BuildingEvents.h"
#include "game/world/GameLevelScene.h"
#include "game/world/GameTask.h"
#include "game/world/LevelEvents.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

#include <cmath>
#include <string>

namespace
{
// Every NameId the building looks up by name, built together so each string is turned into an id
// only on the first call to names().
struct Names
{
    NameId selector{"Selector"};
    NameId repairIcon{"RepairIcon"};
    NameId fireIcon{"FireIcon"};
    NameId needLoadIcon{"NeedLoadIcon"};
    NameId needGuestIcon{"NeedGuestIcon"};
    NameId starIcons{"StarIcons"};
    NameId workersText{"WorkersText"};
    NameId spawnSpline{"SpawnSpline"};
    NameId done{"Done"};
    NameId disappear{"Disappear"};
    NameId show{"Show"};
    NameId hide{"Hide"};
    NameId unreachableMarker{"UnreachableMarker"};
    NameId serveAreaMarker{"ServeAreaMarker"};
    NameId workerArrivalPosition{"WorkerArrivalPosition"};
    NameId workerLookPosition{"WorkerLookPosition"};
    NameId resourceAppearPosition{"ResourceAppearPosition"};
    NameId resourceWorkerArrivalPosition{"ResourceWorkerArrivalPosition"};
    NameId tower{"Tower"};
    NameId startProduce{"StartProduce"};
    NameId stopProduce{"StopProduce"};
    NameId firstOnRoad{"FirstOnRoad"};
    NameId appear{"Appear"};
    NameId focus{"Focus"};
    NameId killFocus{"KillFocus"};
    NameId press{"Press"};
    NameId normal{"Normal"};
    NameId normalHover{"NormalHover"};
    NameId normalKillHover{"NormalKillHover"};
    NameId focusHover{"FocusHover"};
    NameId focusKillHover{"FocusKillHover"};
    NameId goldBurst{"GoldBurst"};
    NameId progressBar{"ProgressBar"};
    NameId dirigible{"Dirigible"};
    NameId license{"License"};
    NameId text{"Text"};
    NameId marketIcon{"MarketIcon"};
    NameId serveAreaPolygon{"ServeAreaPolygon"};
    NameId hitArea{"HitArea"};
    NameId buildingPlace{"BuildingPlace"};
    NameId buildWorkerName{"BuildWorkerName"};
};

const Names& names()
{
    // A function-local static, so the table is built on first use and shared by all buildings
    // afterwards.
    static const Names table;
    return table;
}

// Binds a member handler of T to an event type id through callEventMethod, for the tables given to
// buildEventMap.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

TemplateCollectionNode* templateCollectionOf(const BaseNode* node)
{
    // The template collection comes from the scene manager; when the manager is not a SceneManager
    // this yields null, and every caller then skips cloning.
    SceneManager* manager = nodeCast<SceneManager>(node->getSceneManager());
    return manager ? manager->getTemplateCollection() : nullptr;
}

NameId numbered(const char* prefix, s32 number)
{
    // Appends the decimal number to the prefix, so numbered("Star", 3) is the name Star3.
    return NameId((std::string(prefix) + std::to_string(number)).c_str());
}

void setRecursive(BaseNode* node, NameId state)
{
    // Null nodes are ignored, so callers may pass bound parts that were never found.
    if (node)
        node->setStateRecursive(state, &ControlNode::fallbackState, 1);
}

// A state on the node itself: the markers whose own current state decides what they play next, and
// the childless selector ring.
void setOwnState(BaseNode* node, NameId state)
{
    // No null check: each caller has already made sure the node exists.
    node->setState(state, &ControlNode::fallbackState, state);
}

NameId currentStateName(const BaseNode* node)
{
    const CNodeState* state = node ? node->getCurrentState() : nullptr;
    // Empty when the node or its current state is missing; setServeAreaMarkerVisible treats that
    // as nothing to drive.
    return state ? state->getName() : NameId();
}

s32 roundedNonNegative(f32 value)
{
    // Rounds half up, then clamps at zero: 2.5 gives floor(3.0) = 3, while -3.7 gives floor(-3.2)
    // = -4 and then 0.
    s32 result = static_cast<s32>(std::floor(value + 0.5f));
    return result > 0 ? result : 0;
}
} // namespace

// The building starts with a fresh description of its own, which the destructor drops.
GBuildingNode::GBuildingNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager), description(new BuildingDescription())
{
    setInterval(50);
}

GBuildingNode::~GBuildingNode()
{
    // References are released one by one; the task is detached before its reference goes so it no
    // longer points at this building, and the description is dropped last.
    holdReference(previousDescription, nullptr);
    holdReference(previewDescription, nullptr);
    if (task)
        task->detachBuilding();
    holdReference(task, nullptr);
    holdReference(stateCue, nullptr);
    description->drop();
}

const PropertyTable& GBuildingNode::getPropertyTable() const
{
    // Built once, chaining ControlNode's rows and adding BuildWorkerName, which reads the raw text
    // and parses it into buildWorkers when set.
    static const PropertyTable table = buildPropertyTable(
        ControlNode::getPropertyTable(),
        {makeAccessorRow<&GBuildingNode::getBuildWorkerText, &GBuildingNode::setBuildWorkerName>(
            "BuildWorkerName")});
    return table;
}

const EventMap& GBuildingNode::getEventMap()
{
    using B = GBuildingNode;
    // Only the built event gets a handler here; the ControlNode map is passed in as the base for
    // every other event.
    static const EventMap map = buildEventMap(&ControlNode::getEventMap(),
                                              {entry<B, &B::onBuildingBuilt>(GBuildingBuiltEvent::TypeId)});
    return map;
}

bool GBuildingNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GBuildingNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GBuildingNode>(this, parentNode, manager);
}

const StringW& GBuildingNode::getTypeName() const
{
    static const StringW name(u"GBuildingNode");
    return name;
}

const StringW& GBuildingNode::getClassName() const
{
    return getTypeName();
}

s32 GBuildingNode::getTypeId() const
{
    return TypeId;
}

bool GBuildingNode::isKindOf(s32 id) const
{
    return id == TypeId || GObjectNode::isKindOf(id);
}

void GBuildingNode::collectRenderables(Array<RenderEntry>& list)
{
    // A hidden building adds nothing to the render list, its children included, since the base
    // collection is skipped entirely.
    if (Visible)
        ControlNode::collectRenderables(list);
}

void GBuildingNode::postLoad()
{
    GObjectNode::postLoad();
    // Cached after loading, when Bounds holds its loaded value; halfSize is half of each extent,
    // so Bounds (120, 80, 0) gives (60, 40, 0).
    size = Bounds;
    halfSize = Vector3(Bounds.x * 0.5f, Bounds.y * 0.5f, Bounds.z * 0.5f);
    // Null when no such child exists or it is not a spline node.
    spawnSpline = nodeCast<GSplineNode>(findChild(names().spawnSpline, 1));
}

void GBuildingNode::copyFrom(const BaseNode* other)
{
    GObjectNode::copyFrom(other);
    // Only another building contributes debris and description; copying from any other node type
    // copies just the base part.
    if (const GBuildingNode* building = nodeCast<GBuildingNode>(other))
    {
        debris = building->debris;
        // The description object is shared with the source building, not duplicated.
        holdReference(description, building->description);
    }
}

void GBuildingNode::setBuildWorkerName(const StringW& text)
{
    buildWorkerText = text;
    std::u16string all(text.c_str());
    size_t start = 0;
    // The list is split on ';' and each item trimmed; the loop runs while start <= size so an item
    // after the last separator is read. For "A; B" (size 4): item "A", then start 2 finds no ';'
    // and reads " B", trimmed to B, then start 5 ends the loop.
    while (start <= all.size())
    {
        size_t end = all.find(u';', start);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string item = all.substr(start, end - start);
        size_t first = item.find_first_not_of(u" \t\r\n");
        size_t last = item.find_last_not_of(u" \t\r\n");
        // Items that are only whitespace are skipped; a name met twice keeps a single entry,
        // marked with 1.
        if (first != std::u16string::npos)
            buildWorkers[NameId(String(item.substr(first, last - first + 1).c_str()))] = 1;
        start = end + 1;
    }
}

// Binding.

BaseNode* GBuildingNode::findBound(NameId name) const
{
    // The building's own children win over same-named parts of the template root.
    if (BaseNode* own = findChild(name, 1))
        return own;
    return templateRoot ? templateRoot->findChild(name, 1) : nullptr;
}

BaseNode* GBuildingNode::findTemplate(NameId name) const
{
    TemplateCollectionNode* collection = templateCollectionOf(this);
    return collection ? collection->getTemplate(name) : nullptr;
}

BaseNode* GBuildingNode::cloneTemplate(NameId name, BaseNode* parentNode) const
{
    TemplateCollectionNode* collection = templateCollectionOf(this);
    BaseNode* source = collection ? collection->getTemplate(name) : nullptr;
    // Null when there is no collection, no template of that name, or no parent to attach the clone
    // to.
    if (!source || !parentNode)
        return nullptr;
    return source->clone(parentNode, sceneManager);
}

void GBuildingNode::instantiateTemplate()
{
    const Names& n = names();
    // Bound parts are cleared first, so a building that skips instantiation below keeps no
    // pointers into its old template.
    selector = nullptr;
    starIcons = nullptr;
    workersText = nullptr;
    unreachableMarker = nullptr;
    serveAreaMarker = nullptr;
    progressBar.reset();
    // Buildings not in a scene, hidden or disabled get no template.
    if (!scene || !Visible || !Enabled)
        return;
    ControlNode::instantiateTemplate();
    // Without a template collection no part can be cloned, so set-up stops after the base template
    // is made.
    if (!templateCollectionOf(this))
        return;
    // Holds a reference on the building until set-up returns.
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    if (templateRoot)
    {
        // The template's parts start in the Done state.
        setRecursive(this, n.done);
        progressBar.assign(templateRoot->findChild(n.progressBar, 1));
        if (progressBar)
            progressBar->setVisible(false);
        if (isMarket(this))
        {
            // A market's dirigible is looked for among the building's own children first, then in
            // the template root; either is kept only if it is a dirigible node.
            BaseNode* found = findChild(n.dirigible, 1);
            if (!found || !found->isKindOf(GAME_TYPE_DIRIGIBLE_NODE))
                found = templateRoot->findChild(n.dirigible, 1);
            dirigible.assign(found && found->isKindOf(GAME_TYPE_DIRIGIBLE_NODE) ? found : nullptr);
        }
    }
    selector = findBound(n.selector);
    // Focus is re-applied after a rebuild, since the new selector starts without it.
    if (selector && focused)
    {
        setOwnState(selector, n.focus);
        if (templateRoot)
            templateRoot->setTintColor(Color(0xffffffffu));
    }
    if (templateRoot && (starIcons = templateRoot->findChild(n.starIcons, 1)))
    {
        // Clearing the cached name makes updateIcons apply the state even if it matches the one
        // the old template had.
        starIconsState = NameId();
        updateIcons(description->level, false);
    }
    workersText = findBound(n.workersText);
    // When the building has no workers text of its own, one is cloned from the template collection
    // under the template root.
    if (!workersText && (workersText = cloneTemplate(n.workersText, templateRoot)))
        halfSize = workersText->getPosition();
    if (workersText)
        workersText->setVisible(false);
    // goldBurst is not cleared at the top, so it is cloned once, under the building itself, and
    // kept across later rebuilds.
    if (!goldBurst && (goldBurst = cloneTemplate(n.goldBurst, this)))
        goldBurst->setVisible(false);
    unreachableMarker = findBound(n.unreachableMarker);
    if (!unreachableMarker)
        unreachableMarker = cloneTemplate(n.unreachableMarker, templateRoot);
    // Each license marker slot is filled once and kept; a new marker starts hidden, not hittable
    // and in Disappear.
    for (BaseNode*& marker : licenseMarkers)
    {
        if (marker || !(marker = cloneTemplate(n.license, this)))
            continue;
        marker->setVisible(false);
        marker->setCanBeHit(false);
        setOwnState(marker, n.disappear);
    }
    serveAreaMarker = templateRoot ? templateRoot->findChild(n.serveAreaMarker, 1) : nullptr;
    bindArrivalPositions();
    // Workers look at a bound WorkerLookPosition, placed relative to the building's top-left
    // (Position minus PivotPoint); without one, at the centre of the template's bounds.
    if (BaseNode* look = findBound(n.workerLookPosition))
        lookPoint = Vector2(Position.x - PivotPoint.x + look->getPosition().x,
                            Position.y - PivotPoint.y + look->getPosition().y);
    else if (templateRoot)
        lookPoint = Vector2(Position.x - PivotPoint.x + templateRoot->getBounds().x * 0.5f,
                            Position.y - PivotPoint.y + templateRoot->getBounds().y * 0.5f);
    refreshReachability();
    if (unreachableMarker)
    {
        unreachableMarker->setVisible(!reachable);
        // The marker's visibility follows reachability, while its state is Show only for an idle
        // building that is neither broken nor burning.
        setRecursive(unreachableMarker, actionState == 0 && problem != 1 && problem != 2 ? n.show : n.hide);
    }
    if (BaseNode* point = findBound(n.resourceAppearPosition))
        resourceAppearPoint = point->getPosition() + Position;
    if (BaseNode* point = findBound(n.resourceWorkerArrivalPosition))
        resourceWorkerPoint = point->getPosition() + Position;
    highlighted = false;
    if (levelScene)
    {
        const GGlobalConfig* config = globalConfig();
        // The level's setting name is applied to the whole building; the name is empty when no
        // global config exists.
        NameId setting = config ? config->getLevelSettingNameId(levelScene->getLevelNumber()) : NameId();
        setRecursive(this, setting);
    }
    if (BaseProgressBarNode* bar = progressBar.get())
    {
        if (isMarket(this))
            setRecursive(bar, n.marketIcon);
        // The bar runs from 0 to 1 and starts empty; markets show it with MarketIcon.
        bar->setMinValue(0.0f);
        bar->setMaxValue(1.0f);
        bar->setValue(0.0f);
        setRecursive(bar, focused ? n.focus : hovered ? n.normalHover : n.normal);
    }
    servePolygon.assign(templateRoot ? templateRoot->findChild(n.serveAreaPolygon, 1) : nullptr);
    updateIcons(-1, false);
    // Forced, so the problem icon is recreated from the new template even though the problem value
    // is unchanged.
    setProblem(problem, true);
    CScheduler* own = scene ? scene->getSceneScheduler() : nullptr;
    IScheduler* current = getScheduler();
    // Moves the building to its scene's scheduler when it ticks on another, removing it from the
    // old one first.
    if (own && own != current)
    {
        if (current)
            current->remove(this);
        own->add(this);
    }
}

void GBuildingNode::bindArrivalPositions()
{
    const Names& n = names();
    // Refreshed first so the children's absolute transforms used below are current.
    refreshIfDirty();
    Matrix4 inverse;
    for (f32& cell : inverse.m)
        cell = 0.0f;
    // The inverse of the parent's transform maps absolute points back into the parent's space, the
    // space Position lives in; with no parent it stays all-zero.
    if (parent)
        parent->getAbsoluteTransform().getInverse2D(inverse);
    arrivalPositions.clear();
    auto collect = [&](const BaseNode* holder)
    {
        if (!holder)
            return;
        for (BaseNode* child : holder->getChildren())
        {
            if (child->getName() != n.workerArrivalPosition)
                continue;
            Vector2 point(child->getAbsoluteTransform().getTranslation().x,
                          child->getAbsoluteTransform().getTranslation().y);
            // Each point is taken back into parent space and then shifted by the marker's pivot.
            inverse.transformVect2D(point);
            arrivalPositions.append(
                Vector2(point.x + child->getPivotPoint().x, point.y + child->getPivotPoint().y));
        }
    };
    collect(this);
    collect(templateRoot);
    // Points closer than 3 units to an earlier one are dropped, keeping the first found: (10, 0)
    // and (12, 2) are about 2.83 apart, so the second goes. j only advances when nothing was
    // erased.
    for (u32 i = 0; i < arrivalPositions.getSize(); ++i)
    {
        for (u32 j = i + 1; j < arrivalPositions.getSize();)
        {
            f32 dx = arrivalPositions[j].x - arrivalPositions[i].x;
            f32 dy = arrivalPositions[j].y - arrivalPositions[i].y;
            if (std::sqrt(dx * dx + dy * dy) < 3.0f)
                arrivalPositions.erase(j);
            else
                ++j;
        }
    }
    // Without markers, workers arrive at the bottom centre of the bounds, x rounded half up:
    // Position.x 100, PivotPoint.x 20 and Bounds.x 41 give floor(101.0) = 101.
    if (arrivalPositions.isEmpty())
        arrivalPositions.append(Vector2(std::floor(Position.x - PivotPoint.x + Bounds.x * 0.5f + 0.5f),
                                        Position.y - PivotPoint.y + Bounds.y));
}

// Descriptions.

void GBuildingNode::setLevelDescription(BuildingDescription* newDescription, bool restoreSaved,
                                        bool claimServed)
{
    if (!newDescription)
        return;
    // The new description is grabbed before anything is released; the old previous one is
    // released, and the current one moves into previousDescription with its reference, for the
    // star comparison in updateIcons.
    newDescription->grab();
    holdReference(previousDescription, nullptr);
    previousDescription = description;
    description = newDescription;
    debris = description->isDebris;
    // The dirigible is removed once the new type is neither a market nor a building place.
    if (dirigible && !isMarketType(description->name) && description->name != names().buildingPlace)
    {
        // Held while it is detached, so removeChild cannot free it before the pointer is reset.
        RefPtr<BaseNode> gone = RefPtr<BaseNode>::shared(dirigible.get());
        if (BaseNode* holder = gone->getParent())
            holder->removeChild(gone.get());
        dirigible.reset();
    }
    dropTimer = 5000;
    if (restoreSaved)
    {
        // Both bonuses come back, zeros included: a stale one must not outlive its upgrade.
        upgradeIncomeBonus = savedUpgradeIncomeBonus;
        upgradeGuestsBonus = savedUpgradeGuestsBonus;
        appliedUpgradeNames = savedUpgradeNames;
        appliedUpgradeTypes = savedUpgradeTypes;
        problem = savedProblem;
    }
    updateIcons(-1, false);
    // Only when asked does the building take the still-free serve slots of the buildings it
    // serves.
    if (claimServed)
        claimServedBuildings();
}

void GBuildingNode::releasePreviousDescription()
{
    holdReference(previousDescription, nullptr);
}

void GBuildingNode::saveUpgradeState()
{
    // Paired with setLevelDescription's restoreSaved, which copies these back.
    savedUpgradeIncomeBonus = upgradeIncomeBonus;
    savedUpgradeGuestsBonus = upgradeGuestsBonus;
    savedUpgradeNames = appliedUpgradeNames;
    savedUpgradeTypes = appliedUpgradeTypes;
    savedProblem = problem;
}

void GBuildingNode::clearUpgradesAndProblem()
{
    upgradeIncomeBonus = 0;
    upgradeGuestsBonus = 0;
    appliedUpgradeNames.clear();
    appliedUpgradeTypes.clear();
    // The icon is set to Disappear and the pointer forgotten; the node itself stays under the
    // building.
    if (problemIcon)
    {
        setRecursive(problemIcon, names().disappear);
        problemIcon = nullptr;
    }
    problem = 0;
    if (templateCollectionOf(this) && unreachableMarker)
        setRecursive(unreachableMarker, actionState == 0 ? names().show : names().hide);
    if (focused)
    {
        // A focused building re-announces itself upward as the selection, with its upgrades and
        // problem now cleared.
        RefPtr<CEvent> changed(new GSelectionChangedEvent(this, this));
        forwardEventUp(DELIVER_HANDLE_THEN_UP, changed.get());
    }
}

void GBuildingNode::resetToType(NameId type)
{
    // An empty type or no objects configuration leaves the building untouched.
    if (type.isEmpty() || !objectsConfig)
        return;
    stageFlag = true;
    setEnabled(true);
    setFocused(false);
    // Description and template change only with the type; the previous description is released at
    // once, so no star-offer comparison survives the reset.
    if (description->name != type)
    {
        setLevelDescription(objectsConfig->findBuilding(type), false, true);
        releasePreviousDescription();
        setTemplateName(type);
    }
    clearRoadResources();
    clearDroppedResources();
    resetState();
    clearUpgradesAndProblem();
    // The dirigible is removed even when the type was unchanged.
    if (dirigible)
    {
        RefPtr<BaseNode> gone = RefPtr<BaseNode>::shared(dirigible.get());
        if (BaseNode* holder = gone->getParent())
            holder->removeChild(gone.get());
        dirigible.reset();
    }
}

void GBuildingNode::showLevelPreview(BuildingDescription* preview)
{
    if (!preview)
    {
        // Ending a preview restores the template saved as ownLook and re-applies focus.
        if (!previewShown)
            return;
        previewShown = false;
        ControlNode::setTemplateName(ownLook);
        if (templateRoot)
            templateRoot->setTintColor(Color(0xffffffffu));
        if (focused)
            setRecursive(this, names().focus);
        return;
    }
    // Showing the template already in use changes nothing.
    if (TemplateName == preview->name)
        return;
    // ownLook is saved only on the first preview, so previews in a row still restore the
    // building's own look.
    if (!previewShown)
        ownLook = TemplateName;
    previewShown = true;
    ControlNode::setTemplateName(preview->name);
    if (templateRoot)
        templateRoot->setTintColor(Color(0xccffffffu));
}

void GBuildingNode::setTemplateName(NameId name)
{
    // A real template change ends any preview without restoring ownLook.
    if (previewShown)
    {
        // The template root, and its tint, outlive the template.
        previewShown = false;
        if (templateRoot)
            templateRoot->setTintColor(Color(0xffffffffu));
    }
    ControlNode::setTemplateName(name);
}

bool GBuildingNode::onBuildingBuilt(CEvent*)
{
    previewShown = false;
    // Returns false so the built event is not consumed here.
    return false;
}

// Markers and displays.

void GBuildingNode::setServeAreaMarkerVisible(bool show)
{
    const Names& n = names();
    NameId current = currentStateName(serveAreaMarker);
    // Nothing happens without a marker or when it has no current state.
    if (!serveAreaMarker || current.isEmpty())
        return;
    if (!show)
    {
        // Disappear starts only if the marker is not already disappearing or hidden, so repeated
        // hide calls do not restart it.
        if (current != n.disappear && current != n.hide)
            setOwnState(serveAreaMarker, n.disappear);
        return;
    }
    if (current == n.appear)
        return;
    // Appear plays only when the building has no serve polygon or it is the level's selected
    // building.
    if (!servePolygon || (levelScene && levelScene->getSelectedBuilding() == this))
        setOwnState(serveAreaMarker, n.appear);
}

void GBuildingNode::showWorkersCount(s32 count)
{
    if (!workersText)
        return;
    // A count of zero hides the text instead of showing 0.
    if (count == 0)
    {
        workersText->setVisible(false);
        return;
    }
    workersText->setVisible(true);
    if (TextNode* text = nodeCast<TextNode>(workersText->findChild(names().text, 1)))
        text->setText(StringW(std::to_string(count).c_str()));
}

void GBuildingNode::setProducing(bool on)
{
    // State names are sent only on a change, so repeated calls do not resend the same state.
    if (on == producing)
        return;
    producing = on;
    setRecursive(this, on ? names().startProduce : names().stopProduce);
}

void GBuildingNode::takeItems(const Map<NameId, s32>& items)
{
    // operator[] creates an entry for a name not yet stocked, and counts may go below zero.
    for (const auto& item : items)
        stock[item.key] = stock[item.key] - item.value;
}

void GBuildingNode::takeItem(NameId name, s32 amount)
{
    // Unlike takeItems, names not in stock are ignored.
    auto found = stock.find(name);
    if (found != stock.end())
        found->value -= amount;
}

Map<NameId, s32> GBuildingNode::getBuildCost(BuildingDescription* d) const
{
    // A null argument means the building's own description; the costs are returned as a copy.
    const BuildingDescription* source = d ? d : description;
    return source ? source->build.costs : Map<NameId, s32>();
}

// Input and visual states.

void GBuildingNode::enterPressState()
{
    setRecursive(this, names().press);
}

bool GBuildingNode::onMouseLeftDown(CEvent* event)
{
    auto* mouse = eventCast<CMouseLeftDownEvent>(event);
    // The press is claimed only for an enabled building hit at the pointer, and returning true
    // consumes the event.
    if (!mouse || !Enabled || !findHitNode(Vector2(f32(mouse->x), f32(mouse->y))))
        return false;
    // No new press while an earlier click is still pending.
    if (!clickPending)
        setPressed(true);
    return true;
}

bool GBuildingNode::onMouseLeftUp(CEvent* event)
{
    auto* mouse = eventCast<CMouseLeftUpEvent>(event);
    if (!mouse)
        return false;
    // Holds the building alive across click and setPressed.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    if (Enabled && findHitNode(Vector2(f32(mouse->x), f32(mouse->y))))
    {
        // A click needs the press to have begun on this building; a release elsewhere just clears
        // the press.
        if (pressed)
            click();
    }
    else
        setPressed(false);
    // Always false, so other handlers still see the release.
    return false;
}

void GBuildingNode::updateHoverVisual()
{
    // Hover visuals freeze while the level is paused.
    if (levelScene && levelScene->isPaused())
        return;
    const Names& n = names();
    if (hovered)
        setRecursive(this, focused ? n.focusHover : n.normalHover);
    else
        setRecursive(this, focused ? n.focusKillHover : n.normalKillHover);
}

void GBuildingNode::applyFocusState()
{
    // Skipped while paused or while a press or click is under way, so focus does not override the
    // press visuals.
    if ((levelScene && levelScene->isPaused()) || pressed || clickPending)
        return;
    const Names& n = names();
    // The template's parts, the "Selector" ring among them, show the focus.
    if (!focused)
        setRecursive(this, n.killFocus);
    else if (actionState == BuildingAction_Servicing)
    {
        // While servicing, only the selector ring shows focus, leaving the rest of the template in
        // its current state.
        if (selector)
            setOwnState(selector, n.focus);
    }
    else
        setRecursive(this, n.focus);
}

bool GBuildingNode::onStateFinished(CEvent* event)
{
    auto* finished = eventCast<CAnimStateFinishedEvent>(event);
    GOnRoadLocationNode* location = finished ? nodeCast<GOnRoadLocationNode>(finished->node) : nullptr;
    // Handles only the Appear ending of an on-road location in location state 1.
    if (location && finished->stateName == names().appear && location->getLocationState() == 1)
    {
        ControlNode* content = location->getTemplateRoot();
        // Every node from the HitArea part up to, but not including, the location is made
        // hittable, then the location itself.
        for (BaseNode* node = content ? content->findChild(names().hitArea) : nullptr;
             node && node != location; node = node->getParent())
            node->setCanBeHit(true);
        location->setCanBeHit(true);
        setRecursive(location, names().normal);
        // FirstOnRoad follows Normal only for a reachable location.
        if (location->isReachable())
            setRecursive(location, names().firstOnRoad);
        return true;
    }
    return ControlNode::onStateFinished(event);
}

// Action state, problems and icons.

void GBuildingNode::setActionState(s32 state, GGameTask* newTask)
{
    actionState = state;
    holdReference(task, newTask);
    updateIcons(-1, false);
}

BuildingDescription* GBuildingNode::getTargetDescription() const
{
    // Only building and destroying have a target description; otherwise null, even with a task.
    if (task && (actionState == BuildingAction_Building || actionState == BuildingAction_Destroying))
        return task->getDescription();
    return nullptr;
}

void GBuildingNode::setProblem(s32 newProblem, bool force)
{
    const Names& n = names();
    // Breaking (1) and fire (2) apply only when the building can break, can burn and can be hit;
    // an Up1 upgrade clears both flags.
    if ((newProblem == 1 || newProblem == 2) && !(canBreakFlag && canBurnFlag && CanBeHit))
        return;
    // Unforced changes are ignored while the building is unreachable or the problem is unchanged.
    if (!force && (!reachable || newProblem == problem))
        return;
    if (problemIcon)
    {
        setRecursive(problemIcon, n.disappear);
        problemIcon = nullptr;
    }
    problem = newProblem;
    // Without a template collection the problem is still recorded but shows no icon.
    if (!templateCollectionOf(this))
        return;
    NameId icon;
    switch (problem)
    {
    case 1:
        // Repair and fire reset the template to Done before their icons appear.
        setRecursive(this, n.done);
        icon = n.repairIcon;
        break;
    case 2:
        setRecursive(this, n.done);
        icon = n.fireIcon;
        break;
    case 3:
        icon = n.needLoadIcon;
        break;
    case 4:
        icon = n.needGuestIcon;
        break;
    default:
        break;
    }
    if (!icon.isEmpty())
        updateIcons(description->level, false);
    if (unreachableMarker)
        setRecursive(unreachableMarker, actionState == 0 && (problem < 1 || problem > 4) ? n.show : n.hide);
    if (icon.isEmpty())
        return;
    // The icon is cloned under the building and placed where the unreachable marker sits.
    if ((problemIcon = cloneTemplate(icon, this)))
    {
        problemIcon->setVisible(true);
        setRecursive(problemIcon, n.appear);
        if (unreachableMarker)
            problemIcon->setPosition(unreachableMarker->getPosition());
    }
}

bool GBuildingNode::canTakeOrder() const
{
    // Needs a visible building above level 0 without a problem, in action state 0, 2, 3 or 8.
    return Visible && description->level > 0 && problem == 0 &&
           (actionState == 0 || actionState == 2 || actionState == 3 || actionState == 8);
}

bool GBuildingNode::isReadyForTask() const
{
    // A building also needs to be reachable and to have no road resources left before it is given
    // a task.
    return canTakeOrder() && reachable && roadResources.isEmpty();
}

f32 GBuildingNode::getTaskProgress() const
{
    // An idle building counts as complete; a busy one without a task reports 0.
    if (actionState == 0)
        return 1.0f;
    return task ? task->getProgress() : 0.0f;
}

void GBuildingNode::setTaskValue(s32 value)
{
    if (task)
        task->setValue(value);
}

void GBuildingNode::finishTask()
{
    // The task's finish sets the building idle, which drops the building's reference.
    if (RefPtr<GGameTask> running = RefPtr<GGameTask>::shared(task))
        running->finish();
    // Done is set whether or not a task was running.
    setRecursive(this, names().done);
}

void GBuildingNode::resetState()
{
    actionState = 0;
    holdReference(task, nullptr);
    updateIcons(-1, false);
    if (workersText)
        workersText->setVisible(false);
    if (!presentWorkers.isEmpty())
        dismissWorkers(true, false);
    departureTimer = 10000;
    departureSpeed = 300;
    stopStateSound();
}

void GBuildingNode::updateIcons(s32 level, bool offer)
{
    // Nothing to do before the template provides StarIcons.
    if (!starIcons)
        return;
    s32 current = level == -1 ? description->level : level;
    // Without a previous description the two levels match, so no star purchase is offered.
    s32 before = previousDescription ? previousDescription->level : current;
    starIcons->setVisible(true);
    bool up1 = appliedUpgradeTypes.linearSearch(GameNames::Up1) >= 0;
    bool up2 = appliedUpgradeTypes.linearSearch(GameNames::Up2) >= 0;
    // The name is the icon family plus the level, with Up1 taking precedence over Up2. For level 2
    // with only Up2 applied the base name is UniqUp2, and an offer coming from level 1 makes it
    // BuyStarUniqUp2.
    NameId name = numbered(up1 ? "UniqUpShield" : up2 ? "UniqUp" : "Star", current);
    if (offer)
    {
        if (before != current)
            name = numbered(up1 ? "BuyStarUniqUpShield" : up2 ? "BuyStarUniqUp" : "BuyStar", current);
        else if (up1 || up2)
            name = numbered(up1 ? "BuyUniqUpShield" : "BuyUniqUp", current);
    }
    // A flashing offered upgrade overrides the names above, and an offered level overrides
    // everything, using offeredLevel instead of the current level.
    if (offeredUpgrade == GameNames::Up1)
        name = numbered("FlashingUniqUpShield", current);
    else if (offeredUpgrade == GameNames::Up2)
        name = numbered("FlashingUniqUp", current);
    if (offeredLevel > 0)
        name = numbered(up1   ? "FlashingStarUniqShield"
                        : up2 ? "FlashingStarUniq"
                              : "FlashingStar",
                        offeredLevel);
    // The state is applied only when the name changes from the last one applied.
    if (name == starIconsState)
        return;
    starIconsState = name;
    setRecursive(starIcons, name);
}

void GBuildingNode::setOfferedLevel(s32 level)
{
    offeredLevel = level;
    // 0, as set by clearOfferedLevel, turns the flashing star off.
    updateIcons(description->level, false);
}

void GBuildingNode::clearOfferedLevel()
{
    setOfferedLevel(0);
}

NameId GBuildingNode::getStateSoundCue() const
{
    // Broken and fire override the action state's cue.
    if (problem == 1)
        return GameNames::Broken;
    if (problem == 2)
        return GameNames::Fire;
    switch (actionState)
    {
    case 0:
        return description->selectedSoundCue;
    case 1:
    case 6:
    case 7:
        return GameNames::Building;
    case 4:
        return GameNames::ButtonClick;
    case 2:
    case 8:
        // Production falls back to the selected cue when no producing cue is set.
        return description->producingSoundCue.isEmpty() ? description->selectedSoundCue
                                                        : description->producingSoundCue;
    default:
        return NameId();
    }
}

void GBuildingNode::playStateSound(NameId cue)
{
    if (cue.isEmpty())
        cue = getStateSoundCue();
    // The same cue is not restarted while it is still in a non-zero state.
    if (stateCue && stateCue->getName() == cue && stateCue->getState() != 0)
        return;
    stopStateSound();
    CSoundManager* manager = soundManager();
    if (!manager || cue.isEmpty())
        return;
    holdReference(stateCue, manager->play(cue, actionState == 0, 0));
}

void GBuildingNode::stopStateSound()
{
    if (!stateCue)
        return;
    stateCue->stop(1000);
    // The reference is released right after stop is asked for.
    holdReference(stateCue, nullptr);
}

// Income, guests and service.

s32 GBuildingNode::computeIncome(BuildingDescription* d)
{
    if (!d)
        d = description;
    f32 income = 0.0f;
    if (d->level > 0)
    {
        Map<NameId, s32> serve = computeServeIncome(d);
        // Income is the description's gold plus the gold part of serve income; money from serving
        // is not counted here, and level 0 earns nothing.
        income = f32(d->incomeGold) + f32(serve.findValue(GameNames::Gold));
    }
    // Outside a serve area only a fifth counts: 37 gold gives 7.4, rounded to 7.
    f32 factor = isInServeArea(levelScene, this) ? 1.0f : 0.2f;
    return roundedNonNegative(income * factor);
}

Map<NameId, s32> GBuildingNode::computeServeIncome(BuildingDescription* d)
{
    Map<NameId, s32> result;
    if (!d)
        return result;
    f32 money = 0.0f;
    f32 gold = 0.0f;
    if (levelScene && !d->serveAreas.isEmpty())
    {
        for (GBuildingNode* other : levelScene->getActiveBuildings())
        {
            // Only other reachable, idle buildings without a problem are counted.
            if (!other || other == this || !other->reachable || other->actionState != 0 ||
                other->problem != 0)
                continue;
            for (const ServeAreaDescription& area : d->serveAreas)
            {
                GBuildingNode* server = other->findServer(0, d->serveName);
                // A building counts unless another building holds its slot 0 server for this serve
                // name, and only while it lies in a serve area.
                if ((server && server != this) || !isInServeArea(levelScene, other))
                    continue;
                f32 guests = f32(other->getGuestsCount(nullptr));
                // Each of d's areas adds once per counted building: two areas with serveIncome 1.5
                // and a building of 4 guests give 12 money.
                money += guests * area.serveIncome;
                gold += guests * area.serveIncomeGold;
            }
        }
    }
    // Both totals are rounded half up; when d is set the result holds both keys, zero included.
    result[GameNames::Money] = s32(std::floor(money + 0.5f));
    result[GameNames::Gold] = s32(std::floor(gold + 0.5f));
    return result;
}

s32 GBuildingNode::getGuestsCount(BuildingDescription* d) const
{
    if (!d)
        d = description;
    // Base guests, upgrade bonus and service bonus add up before the factor: 10 + 2 + 3 = 15,
    // times an apartment factor of 1.2 gives 18.
    f32 base = f32(d->guestsCount) + f32(upgradeGuestsBonus) + f32(guestsBonus);
    f32 factor =
        levelConfig && d->kind == BuildingKind_Apartment ? levelConfig->settings.guestsCountFactor : 1.0f;
    return roundedNonNegative(base * factor);
}

s32 GBuildingNode::getServedGuests(BuildingDescription* serving)
{
    if (!serving)
        return 0;
    s32 total = 0;
    for (GBuildingNode* served : getServedBuildings(levelScene, this))
    {
        // Only reachable, visible and enabled buildings without a problem, idle or in action state
        // 8, are counted.
        if (!served->reachable || !served->isVisibleAndEnabled() || served->problem != 0 ||
            (served->actionState != 0 && served->actionState != 8))
            continue;
        GBuildingNode* server = served->findServer(0, serving->serveName);
        // A building is counted when its slot 0 server is free or is this building.
        if (!server || server == this)
            total += served->getGuestsCount(nullptr);
    }
    return total;
}

GBuildingNode* GBuildingNode::findServer(s32 slot, NameId serveName) const
{
    // Plain lookups, so a missing slot or name creates no entry.
    auto bySlot = servers.find(slot);
    if (bySlot == servers.end())
        return nullptr;
    auto found = bySlot->value.find(serveName);
    return found != bySlot->value.end() ? found->value : nullptr;
}

void GBuildingNode::claimServedBuildings()
{
    if (!isVisibleAndEnabled())
        return;
    for (GBuildingNode* served : getServedBuildings(levelScene, this))
    {
        for (s32 slot = 0; slot < 3; ++slot)
        {
            // operator[] creates the slot and name entries as needed; the first building to claim
            // a slot keeps it.
            GBuildingNode*& entry = served->servers[slot][description->serveName];
            if (!entry)
                entry = this;
        }
    }
}

void GBuildingNode::releaseServedBuildings()
{
    if (!isVisibleAndEnabled())
        return;
    for (GBuildingNode* served : getServedBuildings(levelScene, this))
    {
        for (s32 slot = 0; slot < 3; ++slot)
        {
            auto bySlot = served->servers.find(slot);
            if (bySlot == served->servers.end())
                continue;
            auto found = bySlot->value.find(description->serveName);
            // Only entries naming this building are cleared, and their keys are kept with a null
            // value.
            if (found != bySlot->value.end() && found->value == this)
                found->value = nullptr;
        }
    }
}

void GBuildingNode::recomputeBonuses()
{
    // Only apartments and level 0 buildings take bonuses.
    if (!isVisibleAndEnabled() || (description->kind != BuildingKind_Apartment && description->level != 0))
        return;
    incomeBonus = 0;
    guestsBonus = 0;
    // Each serve area object yields its bonus once, whichever serving building met it first.
    Map<const ServeAreaDescription*, GBuildingNode*> incomeUsed;
    Map<const ServeAreaDescription*, GBuildingNode*> guestsUsed;
    if (levelScene)
    {
        for (GBuildingNode* other : levelScene->getActiveBuildings())
        {
            if (!other || other == this || !other->isVisibleAndEnabled() || !other->canTakeOrder())
                continue;
            const BuildingDescription* serving = other->description;
            for (const ServeAreaDescription& area : serving->serveAreas)
            {
                if (!isInServeArea(levelScene, other))
                    continue;
                GBuildingNode* server = findServer(1, serving->serveName);
                // Slot 1 controls income: the bonus comes when no server is set, or when the
                // serving building is that server.
                if (!server || (server == other && incomeUsed.find(&area) == incomeUsed.end()))
                {
                    s32 bonus = serveAreaIncomeBonus(this, area);
                    if (bonus != 0)
                    {
                        incomeBonus += bonus;
                        incomeUsed[&area] = other;
                    }
                }
                // A level 0 building stops here and collects income bonuses only.
                if (description->level == 0)
                    continue;
                server = findServer(2, serving->serveName);
                if ((!server || server == other) && guestsUsed.find(&area) == guestsUsed.end())
                {
                    s32 bonus = serveAreaGuestsBonus(this, area);
                    if (bonus != 0 && description->level > 0)
                    {
                        guestsBonus += bonus;
                        guestsUsed[&area] = other;
                    }
                }
            }
        }
    }
    // Upgrades add on top of the serve bonuses, and counting starts from zero on each call.
    incomeBonus += upgradeIncomeBonus;
    updateServiceBonuses();
}

void GBuildingNode::updateServiceBonuses()
{
    if (!isVisibleAndEnabled() || (description->kind != BuildingKind_Apartment && description->level != 0))
        return;
    s32 total = 0;
    Map<const ServeAreaDescription*, GBuildingNode*> incomeUsed;
    if (levelScene)
    {
        for (GBuildingNode* other : levelScene->getActiveBuildings())
        {
            if (!other || other == this)
                continue;
            // A serving building's preview description is used when set, so a planned level shows
            // its effect on the license marker before it is built.
            const BuildingDescription* serving =
                other->previewDescription ? other->previewDescription : other->description;
            for (const ServeAreaDescription& area : serving->serveAreas)
            {
                if (!isInServeArea(levelScene, other))
                    continue;
                GBuildingNode* server = findServer(1, serving->serveName);
                if (!server || (server == other && incomeUsed.find(&area) == incomeUsed.end()))
                {
                    s32 bonus = serveAreaIncomeBonus(this, area);
                    if (bonus != 0)
                    {
                        total += bonus;
                        incomeUsed[&area] = other;
                    }
                }
            }
        }
    }
    updateLicenseMarker(total);
    updateIcons(description->level, false);
}

void GBuildingNode::updateLicenseMarker(s32 total)
{
    // Only the second license slot is driven here; -1 as a total leaves it unchanged.
    BaseNode* marker = licenseMarkers[1];
    if (!marker || total == -1)
        return;
    const Names& n = names();
    // The marker applies to an idle building place or to an apartment that can take an order; any
    // other building hides it.
    bool place = actionState == 0 && description->kind == BuildingKind_BuildingPlace;
    bool apartment = description->kind == BuildingKind_Apartment && canTakeOrder();
    if (!place && !apartment)
    {
        marker->setVisible(false);
        return;
    }
    NameId current = currentStateName(marker);
    // A tower holding slot 1 makes the marker disappear.
    if (findServer(1, n.tower))
    {
        if (current != n.disappear)
            setOwnState(marker, n.disappear);
        return;
    }
    marker->setVisible(true);
    if (current != n.appear)
        setOwnState(marker, n.appear);
}

void GBuildingNode::applyUniqUpgrade(UniqUpgradeDescription* upgrade)
{
    // An upgrade name already applied is ignored, so its bonuses are never added twice.
    if (!upgrade || hasUniqUpgrade(upgrade->name))
        return;
    upgradeIncomeBonus += upgrade->incomeBonus;
    upgradeGuestsBonus += upgrade->guestsBonus;
    if (upgrade->type == GameNames::Up1)
    {
        // Up1 makes the building immune to breaking and fire, which setProblem then refuses.
        canBreakFlag = false;
        canBurnFlag = false;
    }
    appliedUpgradeNames.append(upgrade->name);
    appliedUpgradeTypes.append(upgrade->type);
}

bool GBuildingNode::hasUniqUpgrade(NameId name) const
{
    // An empty name asks whether any upgrade is applied at all.
    return name.isEmpty() ? !appliedUpgradeNames.isEmpty() : appliedUpgradeNames.linearSearch(name) >= 0;
}

bool GBuildingNode::hasUniqUpgradeType(NameId type) const
{
    return type.isEmpty() ? !appliedUpgradeTypes.isEmpty() : appliedUpgradeTypes.linearSearch(type) >= 0;
}

void GBuildingNode::setPreviewDescription(BuildingDescription* preview)
{
    holdReference(previewDescription, preview);
    // The level recalculates so the preview is reflected at once.
    if (levelScene)
        levelScene->recalculate();
}

void GBuildingNode::setPreviewGuestsBonus(s32 bonus)
{
    previewGuestsBonus = bonus;
    if (levelScene)
        levelScene->recalculate();
}

void GBuildingNode::clearPreviewGuestsBonus()
{
    setPreviewGuestsBonus(-1);
}

void GBuildingNode::setOfferedUniqUpgrade(NameId type)
{
    offeredUpgrade = type;
    if (levelScene)
        levelScene->recalculate();
}

void GBuildingNode::clearOfferedUniqUpgrade()
{
    setOfferedUniqUpgrade(NameId());
}

bool GBuildingNode::adjustHighlightCount(bool up)
{
    // Counts nested highlight requests: the building stays highlighted while the count is
    // positive, and a surplus release resets it to 0, so up, down, down leaves 0, not -1. Always
    // returns true.
    highlightCounter += up ? 1 : -1;
    if (highlightCounter > 0)
        highlighted = true;
    else
    {
        highlightCounter = 0;
        highlighted = false;
    }
    return true;
}
