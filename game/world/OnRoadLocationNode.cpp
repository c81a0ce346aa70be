// GOnRoadLocationNode: fields, property table and scene-file keys, visual states, costs and
// cues, hover, and the item slots that take quest items.
#include "game/world/OnRoadLocationNode.h"

#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/TextConversions.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/GameLevelScene.h"
#include "game/world/QuestItemEvents.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

namespace
{
// Names of the child nodes and visual states that the location looks up; locationNames builds them
// once, so each NameId is constructed a single time and then shared.
struct LocationNames
{
    NameId appear{"Appear"};
    NameId lock{"Lock"};
    NameId normal{"Normal"};
    NameId selected{"Selected"};
    NameId impending{"Impending"};
    NameId impendingOff{"ImpendingOff"};
    NameId firstOnRoad{"FirstOnRoad"};
    NameId firstOnRoadOff{"FirstOnRoadOff"};
    NameId hitArea{"HitArea"};
    NameId progressBar{"ProgressBar"};
    NameId unwalkableRect{"UnwalkableRect"};
    NameId crowdPosition{"WorkersCrowdPosition"};
    NameId disableHover{"DisableHover"};
    NameId normalHover{"NormalHover"};
    NameId normalKillHover{"NormalKillHover"};
    NameId slotHint{"SlotHint"};
    NameId buttonClick{"ButtonClick"};
    NameId buttonMissed{"ButtonMissed"};
    NameId t{"t"};
};

// Returns a function-local static, so the table is built on first use and shared by every location
// node.
const LocationNames& locationNames()
{
    static const LocationNames table;
    return table;
}

// Wraps a member handler so the event map can route an event type id to it through
// callEventMethod.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry locationEntry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

// Splits a wide list string into names with splitNameList, passing true as its second argument.
// Worker kinds, quest items, build quest items and objects to hide all go through here, so they
// share one list syntax.
Array<NameId> namesOf(const StringW& text)
{
    return splitNameList(String(text.c_str()), true);
}

// Reads one property and converts it to wide text; every caller checks hasValue for the key first.
StringW wideText(const CPropertySet* properties, const char* key)
{
    return propertyToWideText(properties->get(key).get());
}

// The six cost fields in resource order.
struct CostField
{
    const NameId* resource;
    s32 GOnRoadLocationNode::*field;
};
} // namespace

// The base constructor runs first, so setting actionState to -1 here overrides whatever value the
// base gave it.
GOnRoadLocationNode::GOnRoadLocationNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBuildingNode(ref, parentNode, manager)
{
    actionState = -1;
}

// Releases the hold on playingCue without stopping it, unlike stopStateSound, which fades the cue
// out over 600 ms.
GOnRoadLocationNode::~GOnRoadLocationNode()
{
    // The cue plays out on its own.
    holdReference(playingCue, nullptr);
}

// Extends the base table. Field rows bind members directly; accessor rows go through getters and
// setters, so stock values pass the clamp in setStockEntry, quest text is parsed again and slot
// visibility is applied to existing slots. The table is built once as a static.
const PropertyTable& GOnRoadLocationNode::getPropertyTable() const
{
    using L = GOnRoadLocationNode;
    static const PropertyTable table = buildPropertyTable(
        GBuildingNode::getPropertyTable(),
        {makeFieldRow<&L::buildMaterials>("BuildMaterials"), makeFieldRow<&L::buildGold>("BuildGold"),
         makeFieldRow<&L::buildStone>("BuildStone"), makeFieldRow<&L::buildCrystal>("BuildCrystal"),
         makeFieldRow<&L::buildFood>("BuildFood"), makeFieldRow<&L::buildMoney>("BuildMoney"),
         makeFieldRow<&L::buildWorkersCount>("BuildWorkers"),
         makeAccessorRow<&L::getBuildQuest, &L::setBuildQuest>("BuildQuest"),
         makeAccessorRow<&L::getMaterials, &L::setMaterials>("Materials"),
         makeAccessorRow<&L::getGold, &L::setGold>("Gold"),
         makeAccessorRow<&L::getCrystal, &L::setCrystal>("Crystal"),
         makeAccessorRow<&L::getFood, &L::setFood>("Food"), makeFieldRow<&L::workersText>("Workers"),
         makeAccessorRow<&L::getQuest, &L::setQuest>("Quest"),
         makeFieldRow<&L::questCharacterTime>("QuestCharacterTime"),
         makeFieldRow<&L::buildingStateName>("BuildingStateName"),
         makeFieldRow<&L::builtStateName>("BuiltStateName"),
         makeFieldRow<&L::lockTimeOnAppear>("LockTimeOnAppear"),
         makeFieldRow<&L::firstTutorialFileName>("FirstTutorialFileName"),
         makeFieldRow<&L::tutorialFileName>("TutorialFileName"),
         makeFieldRow<&L::commonTutorialFileName>("CommonTutorialFileName"),
         makeFieldRow<&L::appearGroupName>("AppearGroupName"),
         makeFieldRow<&L::objectsToHideText>("ObjectsToHide"),
         makeFieldRow<&L::hideAfterBuild>("HideAfterBuild"), makeFieldRow<&L::spawnResource>("SpawnResource"),
         makeFieldRow<&L::isPickUp>("IsPickUp"), makeFieldRow<&L::isWorkersReturn>("IsWorkersReturn"),
         makeFieldRow<&L::cueOnAppear>("AppearSound"),
         makeAccessorRow<&L::getVisibleSlot, &L::setVisibleSlot>("IsVisibleSlot"),
         // Saved with the others, so a reload and a restart keep them too.
         makeAccessorRow<&L::getStone, &L::setStone>("Stone"),
         makeAccessorRow<&L::getMoney, &L::setMoney>("Money")});
    return table;
}

// Adds five handlers for hover, press and quest-item drag events on top of the map returned by
// GBuildingNode::getEventMap.
const EventMap& GOnRoadLocationNode::getEventMap()
{
    using L = GOnRoadLocationNode;
    static const EventMap map =
        buildEventMap(&GBuildingNode::getEventMap(),
                      {locationEntry<L, &L::onHoverEntered>(CHoveredEvent::TypeId),
                       locationEntry<L, &L::onHoverLeft>(CUnhoveredEvent::TypeId),
                       locationEntry<L, &L::onControlPressed>(CControlPressedEvent::TypeId),
                       locationEntry<L, &L::onItemDragStarted>(GQuestItemSelectedEvent::TypeId),
                       locationEntry<L, &L::onItemDragEnded>(GQuestItemDroppedEvent::TypeId)});
    return map;
}

bool GOnRoadLocationNode::onEvent(CEvent* event)
{
    // Looks the event up in this class's map and dispatches to the handler that is found.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GOnRoadLocationNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GOnRoadLocationNode>(this, parentNode, manager);
}

const StringW& GOnRoadLocationNode::getTypeName() const
{
    static const StringW name(u"GOnRoadLocationNode");
    return name;
}

const StringW& GOnRoadLocationNode::getClassName() const
{
    return getTypeName();
}

s32 GOnRoadLocationNode::getTypeId() const
{
    return TypeId;
}

bool GOnRoadLocationNode::isKindOf(s32 id) const
{
    // Checks this class's id first and then the base chain, so a test for any base type id still
    // succeeds.
    return id == TypeId || GBuildingNode::isKindOf(id);
}

void GOnRoadLocationNode::copyFrom(const BaseNode* other)
{
    // Base fields are copied first. If the source is not a location node, only the base fields are
    // copied.
    GBuildingNode::copyFrom(other);
    const GOnRoadLocationNode* source = nodeCast<GOnRoadLocationNode>(other);
    if (!source)
        return;
    workerKinds = source->workerKinds;
    workersText = source->workersText;
    buildMaterials = source->buildMaterials;
    buildGold = source->buildGold;
    buildStone = source->buildStone;
    buildCrystal = source->buildCrystal;
    buildFood = source->buildFood;
    buildMoney = source->buildMoney;
    buildWorkersCount = source->buildWorkersCount;
    // The build worker name goes through its setter rather than a field copy, so whatever the
    // setter derives from the text is rebuilt on this node.
    setBuildWorkerName(source->getBuildWorkerText());
    // Quest item lists and quest text are copied as plain fields: no slots are rebuilt and no
    // stock is added or taken, unlike setBuildQuest and setQuest.
    buildQuestItems = source->buildQuestItems;
    buildQuestText = source->buildQuestText;
    questText = source->questText;
    questCharacterTime = source->questCharacterTime;
    buildingStateName = source->buildingStateName;
    builtStateName = source->builtStateName;
    lockTimeOnAppear = source->lockTimeOnAppear;
    firstTutorialFileName = source->firstTutorialFileName;
    tutorialFileName = source->tutorialFileName;
    appearGroupName = source->appearGroupName;
    objectsToHideText = source->objectsToHideText;
    objectsToHide = source->objectsToHide;
    hideAfterBuild = source->hideAfterBuild;
    spawnResource = source->spawnResource;
    isPickUp = source->isPickUp;
    isWorkersReturn = source->isWorkersReturn;
    commonTutorialFileName = source->commonTutorialFileName;
    cueOnAppear = source->cueOnAppear;
    isVisibleSlot = source->isVisibleSlot;
}

// Scene-file keys.

void GOnRoadLocationNode::loadProperties(const CPropertySet* properties)
{
    // With a null set, even the base properties are left untouched.
    if (!properties)
        return;
    GBuildingNode::loadProperties(properties);
    using namespace GameNames;
    // Reward keys go to the stock through setStockEntry, which clamps them; for example "Gold" =
    // -5 stores 0. A key that is absent leaves its stock entry unchanged.
    const std::pair<const char*, NameId> rewards[] = {{"Materials", Materials}, {"Gold", Gold},
                                                      {"Stone", Stone},         {"Crystal", Crystal},
                                                      {"Food", Food},           {"Money", Money}};
    for (const auto& [key, resource] : rewards)
    {
        if (properties->hasValue(key))
            setStockEntry(resource, properties->getInt(key));
    }
    if (properties->hasValue("Workers"))
    {
        // The raw text is kept so that saveProperties can write it back exactly as it was read.
        workersText = wideText(properties, "Workers");
        workerKinds = namesOf(workersText);
        // Each listed kind becomes a worker when the location is built: a file cannot ask for more
        // than any other creation makes at once.
        if (workerKinds.getSize() > u32(kMaxCreatedCount))
        {
            // The message is logged at level 2; the list is then trimmed to kMaxCreatedCount
            // entries.
            CLogger::getInstance()->log("on-road location: \"Workers\" lists too many workers, cut to 1000",
                                        2);
            // Entries are erased from the end, so the first kMaxCreatedCount kinds are the ones
            // that stay.
            while (workerKinds.getSize() > u32(kMaxCreatedCount))
                workerKinds.erase(workerKinds.getSize() - 1);
        }
        // Each listed kind adds one unit to the stock, so a kind named twice counts 2.
        for (const NameId& kind : workerKinds)
            addItem(kind, 1);
    }
    if (properties->hasValue("Quest"))
        setQuest(wideText(properties, "Quest"));
    // Each cost is overwritten only when its key is present; otherwise the value already in the
    // field stays.
    const std::pair<const char*, s32 GOnRoadLocationNode::*> ints[] = {
        {"BuildMaterials", &GOnRoadLocationNode::buildMaterials},
        {"BuildGold", &GOnRoadLocationNode::buildGold},
        {"BuildStone", &GOnRoadLocationNode::buildStone},
        {"BuildCrystal", &GOnRoadLocationNode::buildCrystal},
        {"BuildFood", &GOnRoadLocationNode::buildFood},
        {"BuildMoney", &GOnRoadLocationNode::buildMoney},
        {"BuildWorkers", &GOnRoadLocationNode::buildWorkersCount}};
    for (const auto& [key, field] : ints)
    {
        if (properties->hasValue(key))
            this->*field = properties->getInt(key);
    }
    if (properties->hasValue("BuildQuest"))
        setBuildQuest(wideText(properties, "BuildQuest"));
    if (properties->hasValue("QuestCharacterTime"))
        questCharacterTime = properties->getInt("QuestCharacterTime");
    if (properties->hasValue("BuildingStateName"))
        buildingStateName = properties->getText("BuildingStateName");
    // A missing or empty name falls back to "Building". saveProperties leaves out that default, so
    // a round trip keeps the same result.
    if (buildingStateName.empty())
        buildingStateName = "Building";
    if (properties->hasValue("BuiltStateName"))
        builtStateName = properties->getText("BuiltStateName");
    // Same fallback for the built state name, with "Built" as the default.
    if (builtStateName.empty())
        builtStateName = "Built";
    if (properties->hasValue("LockTimeOnAppear"))
        lockTimeOnAppear = properties->getInt("LockTimeOnAppear");
    const std::pair<const char*, StringW GOnRoadLocationNode::*> texts[] = {
        {"FirstTutorialFileName", &GOnRoadLocationNode::firstTutorialFileName},
        {"TutorialFileName", &GOnRoadLocationNode::tutorialFileName},
        {"CommonTutorialFileName", &GOnRoadLocationNode::commonTutorialFileName},
        {"AppearGroupName", &GOnRoadLocationNode::appearGroupName},
        {"ObjectsToHideString", &GOnRoadLocationNode::objectsToHideText}};
    for (const auto& [key, field] : texts)
    {
        if (properties->hasValue(key))
            this->*field = wideText(properties, key);
    }
    // Re-split on every load, even without the key, so objectsToHide always matches
    // objectsToHideText.
    objectsToHide = namesOf(objectsToHideText);
    const std::pair<const char*, bool GOnRoadLocationNode::*> flags[] = {
        {"HideAfterBuild", &GOnRoadLocationNode::hideAfterBuild},
        {"SpawnResource", &GOnRoadLocationNode::spawnResource},
        {"IsPickUp", &GOnRoadLocationNode::isPickUp},
        {"IsWorkersReturn", &GOnRoadLocationNode::isWorkersReturn}};
    for (const auto& [key, field] : flags)
    {
        // Flags are set only when their key is present; a missing key keeps the current value.
        if (properties->hasValue(key))
            this->*field = properties->getBool(key);
    }
    if (properties->hasValue("AppearSound"))
        cueOnAppear = wideText(properties, "AppearSound");
    if (properties->hasValue("IsVisibleSlot"))
        setVisibleSlot(properties->getBool("IsVisibleSlot"));
}

void GOnRoadLocationNode::saveProperties(CPropertySet* properties) const
{
    // Writes only values that differ from what a load would produce without the key, which keeps
    // scene files short.
    if (!properties)
        return;
    GBuildingNode::saveProperties(properties);
    using namespace GameNames;
    const std::pair<const char*, NameId> rewards[] = {{"Materials", Materials}, {"Gold", Gold},
                                                      {"Stone", Stone},         {"Crystal", Crystal},
                                                      {"Food", Food},           {"Money", Money}};
    for (const auto& [key, resource] : rewards)
    {
        // A stock amount of zero is skipped; on load, an absent key leaves the stock as it is.
        const s32 amount = getItemCount(resource);
        if (amount > 0)
            properties->setInt(key, amount);
    }
    if (!workersText.empty())
        properties->setStringW("Workers", workersText);
    if (!questText.empty())
        properties->setStringW("Quest", questText);
    const std::pair<const char*, s32> costs[] = {
        {"BuildMaterials", buildMaterials}, {"BuildGold", buildGold}, {"BuildStone", buildStone},
        {"BuildCrystal", buildCrystal},     {"BuildFood", buildFood}, {"BuildMoney", buildMoney}};
    for (const auto& [key, value] : costs)
    {
        // Costs of zero are written; negative costs are left out, and getBuildCost treats them as
        // no override of the base cost.
        if (value >= 0)
            properties->setInt(key, value);
    }
    // Written only when positive, which matches getBuildWorkers: it uses the base count for zero
    // or less.
    if (buildWorkersCount > 0)
        properties->setInt("BuildWorkers", buildWorkersCount);
    if (!buildQuestText.empty())
        properties->setStringW("BuildQuest", buildQuestText);
    // 3000 is treated as the default here, like 500 for the lock time below; a field equal to its
    // default is not written.
    if (questCharacterTime > 0 && questCharacterTime != 3000)
        properties->setInt("QuestCharacterTime", questCharacterTime);
    if (!buildingStateName.empty() && buildingStateName != String("Building"))
        properties->setString("BuildingStateName", buildingStateName);
    if (!builtStateName.empty() && builtStateName != String("Built"))
        properties->setString("BuiltStateName", builtStateName);
    if (lockTimeOnAppear >= 0 && lockTimeOnAppear != 500)
        properties->setInt("LockTimeOnAppear", lockTimeOnAppear);
    const std::pair<const char*, const StringW*> texts[] = {
        {"FirstTutorialFileName", &firstTutorialFileName},   {"TutorialFileName", &tutorialFileName},
        {"CommonTutorialFileName", &commonTutorialFileName}, {"AppearGroupName", &appearGroupName},
        {"ObjectsToHideString", &objectsToHideText},         {"AppearSound", &cueOnAppear}};
    for (const auto& [key, text] : texts)
    {
        if (!text->empty())
            properties->setStringW(key, *text);
    }
    // HideAfterBuild, IsWorkersReturn and IsVisibleSlot are written only when false, SpawnResource
    // and IsPickUp only when true; each pair of write and skip assumes the other value is the one
    // the node already has.
    if (!hideAfterBuild)
        properties->setBool("HideAfterBuild", false);
    if (spawnResource)
        properties->setBool("SpawnResource", true);
    if (isPickUp)
        properties->setBool("IsPickUp", true);
    if (!isWorkersReturn)
        properties->setBool("IsWorkersReturn", false);
    if (!isVisibleSlot)
        properties->setBool("IsVisibleSlot", false);
}

// The stock rows.

void GOnRoadLocationNode::setStockEntry(NameId name, s32 value)
{
    // Negative values and zero both store 0, so the stock never holds a negative amount.
    stock[name] = value > 0 ? value : 0;
}

s32 GOnRoadLocationNode::getMaterials() const
{
    // Each getter reads through getItemCount, so it reports the live stock, including items added
    // or taken by workers and quests.
    return getItemCount(GameNames::Materials);
}
s32 GOnRoadLocationNode::getGold() const
{
    return getItemCount(GameNames::Gold);
}
s32 GOnRoadLocationNode::getStone() const
{
    return getItemCount(GameNames::Stone);
}
s32 GOnRoadLocationNode::getCrystal() const
{
    return getItemCount(GameNames::Crystal);
}
s32 GOnRoadLocationNode::getFood() const
{
    return getItemCount(GameNames::Food);
}
s32 GOnRoadLocationNode::getMoney() const
{
    return getItemCount(GameNames::Money);
}
void GOnRoadLocationNode::setMaterials(s32 value)
{
    setStockEntry(GameNames::Materials, value);
}
void GOnRoadLocationNode::setGold(s32 value)
{
    setStockEntry(GameNames::Gold, value);
}
void GOnRoadLocationNode::setStone(s32 value)
{
    setStockEntry(GameNames::Stone, value);
}
void GOnRoadLocationNode::setCrystal(s32 value)
{
    setStockEntry(GameNames::Crystal, value);
}
void GOnRoadLocationNode::setFood(s32 value)
{
    setStockEntry(GameNames::Food, value);
}
void GOnRoadLocationNode::setMoney(s32 value)
{
    setStockEntry(GameNames::Money, value);
}

// Visual states.

void GOnRoadLocationNode::setStateRecursive(NameId name, StateFallback fallback, s32 depth)
{
    // Each time the Appear state is set, cueOnAppear is played as a one-shot. The returned cue is
    // not held, so it is separate from playingCue and stopStateSound does not stop it.
    if (!cueOnAppear.empty() && name == locationNames().appear)
    {
        if (CSoundManager* manager = soundManager())
            manager->play(NameId(String(cueOnAppear.c_str())), false, 0);
    }
    GBuildingNode::setStateRecursive(name, fallback, depth);
    // Recorded after the base switch; setStateIfChanged compares against this name.
    currentStateName = name;
}

void GOnRoadLocationNode::setVisual(NameId name)
{
    // Applies the state with depth 1 and the ControlNode fallback, even if it is already the
    // current state.
    setStateRecursive(name, &ControlNode::fallbackState, 1);
}

void GOnRoadLocationNode::setStateIfChanged(NameId name)
{
    // Skips a state that is already current, so repeated hover updates do not restart its
    // animation.
    if (name != currentStateName)
        setVisual(name);
}

void GOnRoadLocationNode::setLockState()
{
    // Lock is always applied again, even when it is already current.
    setVisual(locationNames().lock);
}

void GOnRoadLocationNode::setNormalState()
{
    setStateIfChanged(locationNames().normal);
}

void GOnRoadLocationNode::setSelectedState()
{
    setStateIfChanged(locationNames().selected);
}

void GOnRoadLocationNode::setImpending(bool flag)
{
    // A built location ignores the impending state. Otherwise it uses setVisual, so the state is
    // applied again even when the flag did not change.
    if (state == OnRoadLocation_Built)
        return;
    impendingShown = flag;
    setVisual(flag ? locationNames().impending : locationNames().impendingOff);
}

void GOnRoadLocationNode::setFirstOnRoad(bool flag)
{
    // Returns early when the flag is unchanged, so the on and off states are applied only when the
    // flag flips.
    if (flag == firstOnRoadShown || state == OnRoadLocation_Built)
        return;
    firstOnRoadShown = flag;
    setStateIfChanged(flag ? locationNames().firstOnRoad : locationNames().firstOnRoadOff);
}

NameId GOnRoadLocationNode::getBuiltStateId() const
{
    return NameId(builtStateName);
}

void GOnRoadLocationNode::enableHitArea()
{
    if (templateRoot)
    {
        // Walks from the HitArea child up through its parents until it reaches a location node,
        // and marks each node hittable so hits reach the area through its whole container chain.
        // Without a HitArea child, only this node is marked.
        for (BaseNode* node = templateRoot->findChild(locationNames().hitArea);
             node && !nodeCast<GOnRoadLocationNode>(node); node = node->getParent())
            node->setCanBeHit(true);
    }
    CanBeHit = true;
}

void GOnRoadLocationNode::setBuildAnimationDuration(s32 ms)
{
    // Only direct children of templateRoot are searched, and only within the state named by
    // buildingStateName.
    if (!templateRoot)
        return;
    const NameId stateName(buildingStateName);
    for (BaseNode* child : templateRoot->getChildren())
    {
        CNodeState* building = child->getState(stateName);
        if (!building)
            continue;
        for (const StateItemList& items :
             {building->getAnimators(), building->getStartAnimators(), building->getEndAnimators()})
        {
            for (Base* item : items)
            {
                KeyFrame* frames =
                    item && item->isKindOf(KeyFrame::TypeId) ? static_cast<KeyFrame*>(item) : nullptr;
                // Only keyframe animators with exactly two keys are changed: the end key is moved
                // to ms, so the animation spans the build time. A negative ms becomes 0, so a
                // value of -200 sets the end key time to 0.
                if (frames && frames->getKeys().getSize() == 2)
                    frames->setKeyTime(1, ms > 0 ? u32(ms) : 0u);
            }
        }
    }
}

void GOnRoadLocationNode::instantiateTemplate()
{
    const LocationNames& n = locationNames();
    // The bar reference is cleared first, so a built location, or one with no scene, keeps no bar.
    locationBar.reset();
    if (!scene || state == OnRoadLocation_Built)
        return;
    GBuildingNode::instantiateTemplate();
    BaseNode* bar = findChild(n.progressBar, 1);
    // Looks among this node's own children first, then under the template root, or under this node
    // again when there is no template root.
    if (!nodeCast<GProgressBarWithSignNode>(bar))
        bar = (templateRoot ? static_cast<BaseNode*>(templateRoot) : this)->findChild(n.progressBar, 1);
    locationBar.assign(bar);
    if (GProgressBarWithSignNode* sign = locationBar.get())
    {
        // The bar works in the range 0 to 1 and stays hidden here.
        sign->setMinValue(0.0f);
        sign->setMaxValue(1.0f);
        sign->setVisible(false);
    }
    // Transforms are brought up to date before the absolute positions below are read.
    refreshIfDirty();
    updateAbsoluteTransform();
    Matrix4 inverse;
    // The matrix starts at zero and is filled with the parent's inverse only when there is a
    // parent.
    for (f32& cell : inverse.m)
        cell = 0.0f;
    if (parent)
        parent->getAbsoluteTransform().getInverse2D(inverse);
    unwalkablePoints.clear();
    // Each UnwalkableRect child is mapped into the parent's space and offset by its pivot. For
    // example, a child at absolute (120, 80) under a parent translated by (100, 50) with no
    // rotation gives (20, 30); a pivot of (5, 5) then gives (25, 35).
    for (BaseNode* child : children)
    {
        if (child->getName() != n.unwalkableRect)
            continue;
        Vector2 point(child->getAbsoluteTransform().getTranslation().x,
                      child->getAbsoluteTransform().getTranslation().y);
        inverse.transformVect2D(point);
        unwalkablePoints.append(
            Vector2(point.x + child->getPivotPoint().x, point.y + child->getPivotPoint().y));
    }
    BaseNode* crowdAt = findChild(n.crowdPosition, 1);
    if (!crowdAt && templateRoot)
        crowdAt = templateRoot->findChild(n.crowdPosition, 1);
    // The crowd stands at the WorkersCrowdPosition child when there is one. Otherwise it stands at
    // the arrival point relative to this node: arrival (300, 200) with Position (280, 150) gives
    // (20, 50, kCrowdDepth).
    if (crowdAt)
        crowdPosition = Vector3(crowdAt->getPosition().x, crowdAt->getPosition().y, kCrowdDepth);
    else
    {
        const Vector2 arrival = getArrivalPoint();
        crowdPosition = Vector3(arrival.x - Position.x, arrival.y - Position.y, kCrowdDepth);
    }
    // Both flags are reset before the off states are applied, so the next setFirstOnRoad(true) or
    // setImpending call is not skipped as unchanged.
    firstOnRoadShown = false;
    impendingShown = false;
    setStateIfChanged(n.firstOnRoadOff);
    setStateIfChanged(n.impendingOff);
}

bool GOnRoadLocationNode::officeCanAfford() const
{
    // Returns false when there is no level scene or no major office. const_cast is used because
    // canAffordBuild takes a non-const node.
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    return office && office->canAffordBuild(const_cast<GOnRoadLocationNode*>(this), description);
}

void GOnRoadLocationNode::updateHoverVisual()
{
    // While the level is paused, neither the refresh event nor a visual change happens.
    if (levelScene && levelScene->isPaused())
        return;
    const LocationNames& n = locationNames();
    // The refresh event is posted on every unpaused call, even in states whose visual is left
    // alone below.
    postOnRoadLocationRefresh(new GOnRoadLocationRefreshEvent(this));
    // The hover visual is changed only while Idle, or while Built when hideAfterBuild is false.
    if (state != OnRoadLocation_Idle && !(state == OnRoadLocation_Built && !hideAfterBuild))
        return;
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    // A hovered location shows DisableHover when it cannot be reached, or when an office exists
    // and cannot afford the build; with no office, only reachability counts. An unhovered location
    // shows NormalKillHover.
    if (hovered && (!reachable || (office && !officeCanAfford())))
        setStateIfChanged(n.disableHover);
    else
        setStateIfChanged(hovered ? n.normalHover : n.normalKillHover);
}

void GOnRoadLocationNode::setLevelScene(GGameLevelScene* level)
{
    GBuildingNode::setLevelScene(level);
    // Slots are rebuilt here because rebuildItemSlots returns early until a level scene is set.
    rebuildItemSlots();
}

void GOnRoadLocationNode::refreshReachability()
{
    GBuildingNode::refreshReachability();
    // Each slot view is refreshed after the base has updated reachability.
    for (const RefPtr<BaseNode>& slot : itemSlots)
    {
        if (IOnRoadItemSlot* view = dynamic_cast<IOnRoadItemSlot*>(slot.get()))
            view->refresh();
    }
}

// Costs, workers and cues.

Map<NameId, s32> GOnRoadLocationNode::getBuildCost(BuildingDescription* d) const
{
    // Costs of zero or more replace the base entry. For example, with a base gold cost of 50, a
    // buildGold of -1 keeps 50, while 0 sets it to 0.
    Map<NameId, s32> cost = GBuildingNode::getBuildCost(d);
    using namespace GameNames;
    const std::pair<NameId, s32> own[] = {{Materials, buildMaterials}, {Gold, buildGold},
                                          {Stone, buildStone},         {Crystal, buildCrystal},
                                          {Food, buildFood},           {Money, buildMoney}};
    for (const auto& [resource, value] : own)
    {
        if (value >= 0)
            cost[resource] = value;
    }
    // Build quest items are counted by name and replace any base entry with the same name:
    // "Key,Key,Gem" adds Key 2 and Gem 1.
    Map<NameId, s32> items;
    for (const NameId& item : buildQuestItems)
        items[item] += 1;
    for (const auto& item : items)
        cost[item.key] = item.value;
    return cost;
}

bool GOnRoadLocationNode::hasBuildCost() const
{
    // Uses the full cost, including quest items; it is true if any entry is above zero.
    for (const auto& entry : getBuildCost())
    {
        if (entry.value > 0)
            return true;
    }
    return false;
}

s32 GOnRoadLocationNode::getBuildWorkers(BuildingDescription* d) const
{
    // A positive own count wins; zero or a negative count uses the base value.
    return buildWorkersCount > 0 ? buildWorkersCount : GBuildingNode::getBuildWorkers(d);
}

Map<NameId, s32> GOnRoadLocationNode::getBuildWorkerRequirement(BuildingDescription* d) const
{
    Map<NameId, s32> requirement = GBuildingNode::getBuildWorkerRequirement(d);
    // Without a level config, the base requirement is returned unchanged.
    if (!levelConfig)
        return requirement;
    if (buildWorkersCount > 0)
        requirement[levelConfig->workerCharacter] = buildWorkersCount;
    // A description passed in takes precedence over the node's own. A non-empty workersTemplate
    // replaces the worker-character entry with a single unit of that template.
    const BuildingDescription* source = d ? d : description;
    if (source && !source->build.workersTemplate.isEmpty())
    {
        requirement.erase(levelConfig->workerCharacter);
        requirement[source->build.workersTemplate] = 1;
    }
    return requirement;
}

NameId GOnRoadLocationNode::getStateSoundCue() const
{
    const LocationNames& n = locationNames();
    // No cue is chosen without a description or while the location waits for workers.
    if (!description || state == OnRoadLocation_WaitingForWorkers)
        return NameId();
    const NameId selectedCue = description->selectedSoundCue;
    // An idle location plays ButtonClick when the office can afford the build; otherwise it plays
    // the description's selected cue, or ButtonMissed when that is empty. Other states use the
    // selected cue, or the built cue when the selected one is empty.
    if (state == OnRoadLocation_Idle)
    {
        if (officeCanAfford())
            return n.buttonClick;
        return selectedCue.isEmpty() ? n.buttonMissed : selectedCue;
    }
    return selectedCue.isEmpty() ? description->builtSoundCue : selectedCue;
}

void GOnRoadLocationNode::playStateSound(NameId)
{
    // The argument is ignored; the cue comes from the current state alone.
    const NameId cue = getStateSoundCue();
    // If the same cue is still playing (a non-zero state), it is left running instead of being
    // restarted.
    if (playingCue && playingCue->getName() == cue && playingCue->getState() != 0)
        return;
    stopStateSound();
    CSoundManager* manager = soundManager();
    if (!manager || cue.isEmpty())
        return;
    holdReference(playingCue, manager->play(cue, false, 0));
}

void GOnRoadLocationNode::stopStateSound()
{
    if (!playingCue)
        return;
    // The cue fades over 600 ms before the hold is released.
    playingCue->stop(600);
    holdReference(playingCue, nullptr);
}

bool GOnRoadLocationNode::hasTutorial() const
{
    // The first and the regular tutorials count only until their flags are set; a common tutorial
    // counts whenever its file name is set.
    return (!firstTutorialFileName.empty() && !firstTutorialShown) ||
           (!tutorialFileName.empty() && !tutorialShown) || !commonTutorialFileName.empty();
}

// Item slots.

void GOnRoadLocationNode::fillSlot(NameId item)
{
    // Removes one occurrence of the item. An empty name, or an item that is not listed, changes
    // nothing; the slots are not rebuilt.
    if (item.isEmpty())
        return;
    const s32 index = buildQuestItems.linearSearch(item);
    if (index >= 0)
        buildQuestItems.erase(u32(index));
}

void GOnRoadLocationNode::setBuildQuest(const StringW& text)
{
    // The list is parsed again and the slots are rebuilt to match the new items.
    buildQuestText = text;
    buildQuestItems = namesOf(text);
    rebuildItemSlots();
}

void GOnRoadLocationNode::setQuest(const StringW& text)
{
    // questText must still hold the old text here, so that its items are taken back before the new
    // ones are added; changing "A" to "B" takes one A and adds one B.
    for (const NameId& name : namesOf(questText))
        takeItem(name, 1);
    questText = text;
    for (const NameId& name : namesOf(questText))
        addItem(name, 1);
}

void GOnRoadLocationNode::rebuildItemSlots()
{
    GGameApplication* game = GGameApplication::getInstance();
    SceneManager* overlay = game ? game->getOverlaySceneManager() : nullptr;
    TemplateCollectionNode* collection = overlay ? overlay->getTemplateCollection() : nullptr;
    // Needs a level scene, the overlay template collection and at least one build quest item;
    // otherwise the existing slots stay.
    if (!levelScene || !collection || buildQuestItems.isEmpty())
        return;
    // A single item of a quest element type gets no slot.
    if (buildQuestItems.getSize() == 1 && isQuestElementType(buildQuestItems[0]))
        return;
    Map<NameId, s32> counts;
    // Quest tool items get no slot. If only tools are listed, the method returns before the old
    // holder is removed.
    for (const NameId& item : buildQuestItems)
    {
        if (!isQuestToolItem(item))
            counts[item] += 1;
    }
    if (counts.isEmpty())
        return;
    if (GHolderNode* old = slotHolder.get())
    {
        // The RefPtr keeps the old holder alive while it is detached from its parent.
        RefPtr<BaseNode> gone = RefPtr<BaseNode>::shared(old);
        if (BaseNode* holder = gone->getParent())
            holder->removeChild(gone.get());
    }
    auto* holder = new GHolderNode(ContentRef(), this, overlay);
    holder->drop();
    slotHolder.assign(holder);
    // Slots are cleared before the template check, so a missing template leaves a new, empty
    // holder in place.
    itemSlots.clear();
    BaseNode* source = collection->getTemplate(locationNames().slotHint);
    if (source && source->isKindOf(GAME_TYPE_WINDOW_SLOT_NODE))
    {
        for (const auto& entry : counts)
        {
            // One slot is made per distinct item, and it is given the count of that item.
            BaseNode* slot = source->clone(holder, overlay);
            if (!slot)
                continue;
            itemSlots.append(RefPtr<BaseNode>::shared(slot));
            if (GObjectNode* object = nodeCast<GObjectNode>(slot))
                object->setLevelScene(levelScene);
            if (IOnRoadItemSlot* view = dynamic_cast<IOnRoadItemSlot*>(slot))
                view->setSlot(this, entry.key, entry.value);
            // Visibility follows isVisibleSlot, so a rebuild keeps the last setting.
            slot->setVisible(isVisibleSlot);
        }
    }
    else
        CLogger::getInstance()->log(
            "on-road location: the template \"SlotHint\" is missing or not a window slot", 2);
    // The holder is placed over the template root when there is one, otherwise over this node.
    holder->placeOver(templateRoot ? static_cast<BaseNode*>(templateRoot) : this, levelScene);
}

void GOnRoadLocationNode::setVisibleSlot(bool flag)
{
    // Existing slots change at once; the flag also decides the visibility of slots made by later
    // rebuilds.
    for (const RefPtr<BaseNode>& slot : itemSlots)
        slot->setVisible(flag);
    isVisibleSlot = flag;
}

bool GOnRoadLocationNode::payRequiredItems(NameId item)
{
    // Returns false without paying anything when there are no quest items or no level scene.
    if (buildQuestItems.isEmpty() || !levelScene)
        return false;
    for (u32 i = 0; i < buildQuestItems.getSize();)
    {
        // Each occurrence of the item is removed while the level still holds some of it. Ordinary
        // items cost one unit each, so [Key, Key] with one Key in stock removes one Key. Character
        // names are not deducted, so every occurrence goes while any are present.
        if (buildQuestItems[i] != item || levelScene->getResourceAmount(item) <= 0)
        {
            ++i;
            continue;
        }
        buildQuestItems.erase(i);
        if (!levelScene->isCharacterName(item))
            levelScene->addResource(item, -1);
        // The stock is marked as changed for each item removed.
        levelScene->setStockChanged(true);
    }
    using namespace GameNames;
    const std::pair<NameId, s32 GOnRoadLocationNode::*> costs[] = {
        {Materials, &GOnRoadLocationNode::buildMaterials}, {Gold, &GOnRoadLocationNode::buildGold},
        {Stone, &GOnRoadLocationNode::buildStone},         {Crystal, &GOnRoadLocationNode::buildCrystal},
        {Food, &GOnRoadLocationNode::buildFood},           {Money, &GOnRoadLocationNode::buildMoney}};
    for (const auto& [resource, field] : costs)
    {
        const s32 cost = this->*field;
        // Each positive resource cost is paid in full and then zeroed when the level holds more
        // than the cost: buildGold 30 with 40 gold pays 30 and sets it to 0.
        if (cost > 0 && levelScene->getResourceAmount(resource) > cost)
        {
            levelScene->addResource(resource, -cost);
            this->*field = 0;
        }
    }
    // The result depends only on quest items; unpaid resource costs do not change it.
    return buildQuestItems.isEmpty();
}

// Input.

bool GOnRoadLocationNode::hasOpenItemSlot() const
{
    // True when any slot view still reports an item, meaning a slot still waits for something.
    for (const RefPtr<BaseNode>& slot : itemSlots)
    {
        const IOnRoadItemSlot* view = dynamic_cast<const IOnRoadItemSlot*>(slot.get());
        if (view && !view->getSlotItem().isEmpty())
            return true;
    }
    return false;
}

// With items to put in, the location keeps its hover to itself.
bool GOnRoadLocationNode::onHoverEntered(CEvent* event)
{
    const CHoveredEvent* hover = eventCast<CHoveredEvent>(event);
    // The hover is consumed only when it targets this node and a slot is still open, so it does
    // not spread further.
    return hover && hover->target == this && hasOpenItemSlot();
}

bool GOnRoadLocationNode::onHoverLeft(CEvent* event)
{
    // The control that lost the hover sends the notice.
    const CUnhoveredEvent* hover = eventCast<CUnhoveredEvent>(event);
    // Same rule as for entering a hover, but keyed on the sender.
    return hover && hover->sender == this && hasOpenItemSlot();
}

bool GOnRoadLocationNode::onControlPressed(CEvent* event)
{
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    // Only presses on this node itself are handled.
    if (!pressed || pressed->control != this)
        return false;
    bool any = false;
    // The slots may go while their presses are queued: walk a copy.
    const Array<RefPtr<BaseNode>> slots = itemSlots;
    for (const RefPtr<BaseNode>& slot : slots)
    {
        const IOnRoadItemSlot* view = dynamic_cast<const IOnRoadItemSlot*>(slot.get());
        const NameId item = view ? view->getSlotItem() : NameId();
        if (item.isEmpty())
            continue;
        any = true;
        // A press is sent up for each slot with an item when nothing is being dragged, or when the
        // dragged item matches that slot. A press is always sent down, so every open slot sees it.
        if (draggedItem.isEmpty() || draggedItem == item)
        {
            RefPtr<CEvent> up(new CControlPressedEvent(slot.get()));
            queueEventToParent(DELIVER_HANDLE_THEN_UP, up.get());
        }
        RefPtr<CEvent> down(new CControlPressedEvent(slot.get()));
        queueEventToChildren(DELIVER_HANDLE_THEN_DOWN, down.get());
    }
    // Returns true when at least one slot was open, which marks the press as handled.
    return any;
}

bool GOnRoadLocationNode::onItemDragStarted(CEvent* event)
{
    // Records the item being dragged so that onControlPressed can match it to slots; returning
    // false lets other handlers see the event too.
    if (const GQuestItemSelectedEvent* selected = eventCast<GQuestItemSelectedEvent>(event))
        draggedItem = selected->item;
    return false;
}

bool GOnRoadLocationNode::onItemDragEnded(CEvent*)
{
    // The drop clears the dragged item; returning false lets other handlers see the drop.
    draggedItem = NameId();
    return false;
}
