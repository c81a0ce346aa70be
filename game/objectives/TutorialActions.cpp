/*
 * Implements the tutorial step actions: a lookup table turns an action element's type name into a
 * new action, each action's readXML reads its element's attributes, and the step controller then
 * calls start, update, onEvent, isDone and finish on it. Waiting kinds set their done flag from
 * events the controller passes them, and their onEvent result tells the controller whether to
 * swallow the event. Request kinds post events to the step's target instead. A file-scope
 * window-slot accessor, empty until setTutorialWindowSlotAccess installs it, is shared by every
 * slot-press action.
 */
#include "game/objectives/TutorialActions.h"

#include "engine/core/Event.h"
#include "engine/scene/SceneHost.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Timer.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/ListNode.h"
#include "engine/scene/ControlEvents.h"
#include "game/nodes/GameTypeIds.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/ObjectiveEvents.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestEvents.h"

#include <climits>

namespace
{
// The document name that the finite-float reader receives along with the attribute.
const char* const kDocument = "tutorial script";

// The target handles the event, or else hands it up its ancestors.
void deliver(CEventListener* target, CEvent* event)
{
    // Holds a reference for the whole delivery, so a handler that releases the event cannot free
    // it before forwardEventUp is done with it.
    RefPtr<CEvent> held(event);
    if (!target->onEvent(event))
        target->forwardEventUp(DELIVER_HANDLE_THEN_UP, event);
}

// Shared by every slot-press action; both function pointers stay null until
// setTutorialWindowSlotAccess runs.
TutorialWindowSlotAccess windowSlotAccess;

// An empty list matches every name.
bool listMatches(const Array<NameId>& list, NameId name)
{
    // For example, an empty Places list with Buildings "Farm" matches a farm in any place.
    return list.isEmpty() || list.linearSearch(name) >= 0;
}

BaseNode* pressedControl(CEvent* event)
{
    CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    return pressed ? pressed->control : nullptr;
}

NameId nodeName(const BaseNode* node)
{
    return node ? node->getName() : NameId();
}

// The application's clock: a replay steps it, so presses keep their spacing on every run.
u32 applicationTime()
{
    // The running application's, without making one.
    ISceneHost* host = getSceneHost();
    // Returns 0 when there is no scene host or timer, so every press then reads the same time.
    CTimer* timer = host ? host->getTimer() : nullptr;
    return timer ? timer->getRealTime() : 0;
}

u32 tutorialSkipDelay()
{
    GGameApplication* game = GGameApplication::getInstance();
    const GGlobalConfig* config = game ? game->getGlobalConfig() : nullptr;
    // Falls back to 1000 ms when no game or configuration exists yet.
    return u32(config ? config->timeTutorialSkipDelay : 1000);
}

// Lets the table hold one plain factory per class; the captureless lambdas below convert to the
// same function-pointer type.
template <typename Action> GTutorialAction* make()
{
    return new Action();
}

struct ActionType
{
    const char16_t* name;
    GTutorialAction* (*create)();
};

// Searched from the top by createTutorialAction, so the first entry with the exact name wins. The
// two Generate...BuildingRequest entries build the same class and differ only in the fire flag.
const ActionType kActionTypes[] = {
    {u"Timed", make<GTutorialTimedAction>},
    {u"MouseClick", make<GTutorialMouseClickAction>},
    {u"BuildingPress", make<GTutorialBuildingPressAction>},
    {u"ControlPress", make<GTutorialControlPressAction>},
    {u"WindowSlotPress", make<GTutorialWindowSlotPressAction>},
    {u"ListItemPress", make<GTutorialListItemPressAction>},
    {u"ListItemHovered", make<GTutorialListItemHoveredAction>},
    {u"ResourcesProduced", make<GTutorialResourcesProducedAction>},
    {u"WorkerArrived", make<GTutorialWorkerArrivedAction>},
    {u"WorkerLeaved", make<GTutorialWorkerLeavedAction>},
    {u"BuildingCompleted", make<GTutorialBuildingCompletedAction>},
    {u"BuildingCompletedOrExist", make<GTutorialBuildingCompletedOrExistAction>},
    {u"GenerateBrokenBuildingRequest", [] { return static_cast<GTutorialAction*>(new GTutorialBuildingRequestAction(false)); }},
    {u"GenerateFireBuildingRequest", [] { return static_cast<GTutorialAction*>(new GTutorialBuildingRequestAction(true)); }},
    {u"GeneratePauseRequest", make<GTutorialGeneratePauseRequestAction>},
    {u"LevelModifierRequest", make<GTutorialLevelModifierRequestAction>},
    {u"ObjectivesGroupCompleted", make<GTutorialObjectivesGroupCompletedAction>},
    {u"RandomResourceAppear", make<GTutorialRandomResourceAppearAction>},
};
} // namespace

void setTutorialWindowSlotAccess(const TutorialWindowSlotAccess& access)
{
    windowSlotAccess = access;
}

GTutorialAction* createTutorialAction(const StringW& type)
{
    // A linear scan over the table's entries, comparing case-sensitively.
    for (const ActionType& entry : kActionTypes)
        if (type == entry.name)
            return entry.create();
    // An unknown type yields null; the caller decides what to do with it.
    return nullptr;
}

// Example: "3, -12 x7" gives [3, -12, 7]; "--5" skips the first '-' because a digit does not
// follow it, then reads -5.
Array<s32> parseIntList(const StringW& text)
{
    Array<s32> numbers;
    const wchar* p = text.c_str();
    while (*p)
    {
        // A '-' counts as a sign only when a digit follows it; otherwise it is skipped like any
        // other separator.
        const bool negative = *p == u'-';
        const wchar* digits = negative ? p + 1 : p;
        if (!(*digits >= u'0' && *digits <= u'9'))
        {
            ++p;
            continue;
        }
        // Huge numbers saturate rather than overflow.
        s64 value = 0;
        while (*digits >= u'0' && *digits <= u'9')
        {
            value = value * 10 + (*digits - u'0');
            // The cap is INT_MAX + 1, so "-2147483648" still negates to INT_MIN exactly.
            if (value > s64(INT_MAX) + 1)
                value = s64(INT_MAX) + 1;
            ++digits;
        }
        value = negative ? -value : value;
        // The positive side is clamped here: "99999999999" becomes INT_MAX and "-99999999999"
        // becomes INT_MIN.
        numbers.append(s32(value > INT_MAX ? INT_MAX : value));
        // Resumes right after the digits, so "12" yields one number and not also 2.
        p = digits;
    }
    return numbers;
}

void GTutorialTimedAction::update(s32 elapsedMs)
{
    // Stops counting once the time has run out, so remainingMs never sinks far below zero; isDone
    // treats anything at or below 0 as finished.
    if (remainingMs > 0)
        remainingMs -= elapsedMs;
}

void GTutorialTimedAction::readXML(const IXMLReader& reader)
{
    // A missing Time gives 0, which makes the action done at once.
    remainingMs = reader.getAttributeValueAsInt(StringW(u"Time"), 0);
}

bool GTutorialMouseClickAction::onEvent(CEvent* event)
{
    // A list press ends the wait at once, without checking its timing.
    if (eventCast<CListItemPressedEvent>(event))
    {
        done = true;
        return true;
    }
    if (!eventCast<CControlPressedEvent>(event))
        return false;
    const NameId name = nodeName(pressedControl(event));
    // The spacing is measured on the application clock, so it does not depend on how often update
    // runs.
    const u32 now = applicationTime();
    // Unsigned: a clock that went back counts as a long pause.
    if (name == NameId("HintWindow") || name == NameId("Character") || now - lastPressMs < tutorialSkipDelay())
        done = true;
    // Recorded even when the press finished the action. Example: presses at 4000 and 4600 with a
    // 1000 ms delay give 600 < 1000, so the action is done.
    lastPressMs = now;
    return true;
}

bool GTutorialBuildingAction::matches(const GBuildingNode* building) const
{
    // A building whose description is missing is never matched, even when both lists are empty.
    if (!building || !building->getDescription())
        return false;
    return listMatches(buildings, building->getDescription()->name) && listMatches(places, building->getName());
}

bool GTutorialBuildingAction::onEvent(CEvent* event)
{
    if (matches(buildingOf(event)))
        done = true;
    // Never swallows, so other listeners still see the building event.
    return false;
}

bool GTutorialBuildingPressAction::onEvent(CEvent* event)
{
    // List presses are swallowed so the player cannot act on lists while a building press is
    // awaited.
    if (eventCast<CListItemPressedEvent>(event))
        return true;
    if (!eventCast<CControlPressedEvent>(event))
        return false;
    GBuildingNode* building = nodeCast<GBuildingNode>(pressedControl(event));
    // A press on anything other than a building, or on a building in another place, is swallowed.
    if (!building || !listMatches(places, building->getName()))
        return true;
    // The description counts only when buildings are listed.
    if (!buildings.isEmpty() &&
        (!building->getDescription() || buildings.linearSearch(building->getDescription()->name) < 0))
        return true;
    done = true;
    // The matching press is let through so the building still reacts to it.
    return false;
}

bool GTutorialControlPressAction::onEvent(CEvent* event)
{
    if (CListItemPressedEvent* item = eventCast<CListItemPressedEvent>(event))
        return nodeCast<ListNode>(item->list) != nullptr;
    if (!eventCast<CControlPressedEvent>(event))
        return false;
    BaseNode* control = pressedControl(event);
    // Matching is on the control's node name only; a null control is swallowed.
    if (control && controls.linearSearch(control->getName()) >= 0)
    {
        done = true;
        // The awaited press passes through so the control still acts; every other press returns
        // true below.
        return false;
    }
    return true;
}

bool GTutorialWindowSlotPressAction::onEvent(CEvent* event)
{
    // The slot-filled event path: the slot's owning building decides the match, through the
    // installed accessors.
    if (event && event->isKindOf(4121))
    {
        BaseNode* slot = windowSlotAccess.filledSlot ? windowSlotAccess.filledSlot(event) : nullptr;
        // Without an installed accessor no slot is found, and the event is let through.
        if (!slot)
            return false;
        GBuildingNode* owner = windowSlotAccess.owner ? windowSlotAccess.owner(slot) : nullptr;
        if (owner && controls.linearSearch(owner->getName()) >= 0)
        {
            done = true;
            return false;
        }
        return true;
    }
    if (!eventCast<CControlPressedEvent>(event))
        return false;
    BaseNode* control = pressedControl(event);
    if (!control)
        return true;
    // On a slot node the owner's name counts, not the slot's own name; a listed owner lets the
    // press through without finishing the action.
    if (control->isKindOf(GAME_TYPE_WINDOW_SLOT_NODE))
    {
        GBuildingNode* owner = windowSlotAccess.owner ? windowSlotAccess.owner(control) : nullptr;
        if (owner && controls.linearSearch(owner->getName()) >= 0)
            return false;
    }
    else if (controls.linearSearch(control->getName()) >= 0)
        return false;
    // Unlisted presses are swallowed only while WaitAction was not "false".
    return waitAction;
}

bool GTutorialListItemPressAction::matches(CEvent* event) const
{
    const CListItemPressedEvent* pressed = eventCast<CListItemPressedEvent>(event);
    const CListItemHoverEvent* hovered = eventCast<CListItemHoverEvent>(event);
    // Both pressed and hover events carry a list and an item, so the hover kind reuses this test.
    BaseNode* listNode = pressed ? pressed->list : hovered ? hovered->list : nullptr;
    const s32 index = pressed ? pressed->item : hovered ? hovered->item : -1;
    if (!pressed && !hovered)
        return false;
    // Example: List "Shop" with Indices [0, 2] matches item 2 of Shop, but not item 1.
    return nodeName(listNode) == list && indices.linearSearch(index) >= 0;
}

bool GTutorialListItemPressAction::onEvent(CEvent* event)
{
    // Control presses are swallowed while a list item is awaited.
    if (eventCast<CControlPressedEvent>(event))
        return true;
    if (!eventCast<CListItemPressedEvent>(event))
        return false;
    if (matches(event))
    {
        done = true;
        return false;
    }
    // A press on a different list or item is swallowed.
    return true;
}

bool GTutorialListItemHoveredAction::onEvent(CEvent* event)
{
    if (eventCast<CListItemHoverEvent>(event) && matches(event))
        done = true;
    // Hovering only records completion and never blocks the pointer.
    return false;
}

// Each of these overrides picks the building out of the one event class it waits for and gives
// null for anything else, which makes matches false.
GBuildingNode* GTutorialResourcesProducedAction::buildingOf(CEvent* event) const
{
    const GResourcesEarnedEvent* produced = eventCast<GResourcesEarnedEvent>(event);
    return produced ? produced->building : nullptr;
}

GBuildingNode* GTutorialWorkerArrivedAction::buildingOf(CEvent* event) const
{
    const GWorkerEnteredEvent* arrived = eventCast<GWorkerEnteredEvent>(event);
    return arrived ? arrived->building : nullptr;
}

GBuildingNode* GTutorialWorkerLeavedAction::buildingOf(CEvent* event) const
{
    const GWorkerLeftEvent* left = eventCast<GWorkerLeftEvent>(event);
    return left ? left->building : nullptr;
}

// Four completion events count; an on-road location counts as the building.
GBuildingNode* GTutorialBuildingCompletedAction::buildingOf(CEvent* event) const
{
    if (const GBuildingBuiltEvent* built = eventCast<GBuildingBuiltEvent>(event))
        return built->building;
    if (const GOnRoadLocationBuiltEvent* location = eventCast<GOnRoadLocationBuiltEvent>(event))
        return location->location;
    if (const GBuildingRepairedEvent* repaired = eventCast<GBuildingRepairedEvent>(event))
        return repaired->building;
    if (const GFireExtinguishedEvent* extinguished = eventCast<GFireExtinguishedEvent>(event))
        return extinguished->building;
    return nullptr;
}

bool GTutorialBuildingCompletedAction::onEvent(CEvent* event)
{
    // While WaitBuilt is set, control presses are swallowed until a matching completion clears it.
    if (eventCast<CControlPressedEvent>(event))
        return waitBuilt;
    if (matches(buildingOf(event)))
    {
        done = true;
        // Once cleared, later presses pass even though the step may still be shown.
        waitBuilt = false;
    }
    return false;
}

// Only a built event counts by event here; an already standing building is found through update's
// query.
GBuildingNode* GTutorialBuildingCompletedOrExistAction::buildingOf(CEvent* event) const
{
    const GBuildingBuiltEvent* built = eventCast<GBuildingBuiltEvent>(event);
    return built ? built->building : nullptr;
}

bool GTutorialObjectivesGroupCompletedAction::onEvent(CEvent* event)
{
    const GGroupCompletedEvent* completed = eventCast<GGroupCompletedEvent>(event);
    // A group name must match exactly; an unset Name matches only a group whose name is also
    // unset.
    if (completed && completed->groupName == name)
        done = true;
    return false;
}

bool GTutorialRandomResourceAppearAction::onEvent(CEvent* event)
{
    const GRoadResourceDroppedEvent* dropped = eventCast<GRoadResourceDroppedEvent>(event);
    if (!dropped || !dropped->building)
        return false;
    const BuildingDescription* description = dropped->building->getDescription();
    // A building without a description is tested with an empty name, which only an empty Buildings
    // list accepts.
    if (listMatches(buildings, description ? description->name : NameId()) && listMatches(resources, dropped->resourceName))
        done = true;
    return false;
}

void GTutorialBuildingAction::readXML(const IXMLReader& reader)
{
    buildings = readNameListAttribute(reader, StringW(u"Buildings"));
    places = readNameListAttribute(reader, StringW(u"Places"));
}

void GTutorialControlPressAction::readXML(const IXMLReader& reader)
{
    controls = readNameListAttribute(reader, StringW(u"Controls"));
}

void GTutorialWindowSlotPressAction::readXML(const IXMLReader& reader)
{
    GTutorialControlPressAction::readXML(reader);
    // Any value other than the exact text "false", including a missing attribute, keeps waitAction
    // on.
    waitAction = reader.getAttributeValue(StringW(u"WaitAction")) != u"false";
}

void GTutorialListItemPressAction::readXML(const IXMLReader& reader)
{
    list = readNameAttribute(reader, StringW(u"List"));
    // Indices is parsed leniently, so "1;3" and "1 3" both give [1, 3].
    indices = parseIntList(reader.getAttributeValue(StringW(u"Indices")));
}

void GTutorialBuildingCompletedAction::readXML(const IXMLReader& reader)
{
    GTutorialBuildingAction::readXML(reader);
    // A missing WaitBuilt is read with readFlagAttribute's own default.
    waitBuilt = readFlagAttribute(reader, StringW(u"WaitBuilt"));
}

void GTutorialBuildingCompletedOrExistAction::update(s32)
{
    // Does nothing until start has supplied a target.
    if (!target)
        return;
    // A new query is built on every update; the target answers in place by setting its answer
    // field.
    RefPtr<GBuildingExistsQueryEvent> query(new GBuildingExistsQueryEvent(buildings, places));
    target->onEvent(query.get());
    // Once done, the action stays done, even if the building is removed later.
    if (query->answer)
        done = true;
}

void GTutorialObjectivesGroupCompletedAction::readXML(const IXMLReader& reader)
{
    name = readNameAttribute(reader, StringW(u"Name"));
}

void GTutorialRandomResourceAppearAction::readXML(const IXMLReader& reader)
{
    buildings = readNameListAttribute(reader, StringW(u"Buildings"));
    resources = readNameListAttribute(reader, StringW(u"Resources"));
}

void GTutorialBuildingRequestAction::update(s32)
{
    // Does nothing until start has supplied a target.
    if (!target)
        return;
    // Each update builds and delivers a fresh request carrying the read type and place lists.
    GRequestEvent* request = fire ? static_cast<GRequestEvent*>(new GFireBuildingRequestEvent())
                                  : static_cast<GRequestEvent*>(new GBrokenBuildingRequestEvent());
    request->buildingTypes = buildingTypes;
    request->placeNames = placeNames;
    deliver(target, request);
}

void GTutorialBuildingRequestAction::readXML(const IXMLReader& reader)
{
    buildingTypes = readNameListAttribute(reader, StringW(u"BuildingTypes"));
    placeNames = readNameListAttribute(reader, StringW(u"PlaceNames"));
}

void GTutorialGeneratePauseRequestAction::start(CEventListener* stepTarget)
{
    target = stepTarget;
    if (target)
        deliver(target, new GPauseRequestEvent(hasValue ? pause : true));
}

void GTutorialGeneratePauseRequestAction::finish()
{
    // Example: Value="false" resumes at start and posts nothing here; a missing Value pauses at
    // start and resumes here.
    if (target && !hasValue)
        deliver(target, new GPauseRequestEvent(false));
}

void GTutorialGeneratePauseRequestAction::readXML(const IXMLReader& reader)
{
    const StringW& text = reader.getAttributeValue(StringW(u"Value"));
    pause = text == u"true";
    // Only an empty or missing attribute leaves hasValue false.
    hasValue = !text.empty();
}

void GTutorialLevelModifierRequestAction::finish()
{
    // Posted when the step finishes, not when it starts; isDone is always false, so other actions
    // decide when the step ends.
    if (target)
        deliver(target, new GLevelModifierEvent(value, modifier));
}

void GTutorialLevelModifierRequestAction::readXML(const IXMLReader& reader)
{
    // An endless factor would spoil every amount it touches.
    value = readFiniteFloatAttribute(reader, StringW(u"Value"), 1.0f, kDocument);
    // An unset Modifier is still posted with the read value.
    modifier = readNameAttribute(reader, StringW(u"Modifier"));
}
