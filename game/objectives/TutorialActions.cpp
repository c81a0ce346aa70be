#include "game/objectives/TutorialActions.h"

#include "engine/core/Event.h"
#include "engine/core/RefCounted.h"
#include "engine/io/XMLReader.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestEvents.h"

#include <climits>

namespace
{
const char* const kDocument = "tutorial script";

// The target handles the event, or else hands it up its ancestors.
void deliver(CEventListener* target, CEvent* event)
{
    RefPtr<CEvent> held(event);
    if (!target->onEvent(event))
        target->forwardEventUp(DELIVER_HANDLE_THEN_UP, event);
}

template <typename Action> GTutorialAction* make()
{
    return new Action();
}

struct ActionType
{
    const char16_t* name;
    GTutorialAction* (*create)();
};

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

GTutorialAction* createTutorialAction(const StringW& type)
{
    for (const ActionType& entry : kActionTypes)
        if (type == entry.name)
            return entry.create();
    return nullptr;
}

Array<s32> parseIntList(const StringW& text)
{
    Array<s32> numbers;
    const wchar* p = text.c_str();
    while (*p)
    {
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
            if (value > s64(INT_MAX) + 1)
                value = s64(INT_MAX) + 1;
            ++digits;
        }
        value = negative ? -value : value;
        numbers.append(s32(value > INT_MAX ? INT_MAX : value));
        p = digits;
    }
    return numbers;
}

void GTutorialTimedAction::update(s32 elapsedMs)
{
    if (remainingMs > 0)
        remainingMs -= elapsedMs;
}

void GTutorialTimedAction::readXML(const IXMLReader& reader)
{
    remainingMs = reader.getAttributeValueAsInt(StringW(u"Time"), 0);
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
    waitAction = reader.getAttributeValue(StringW(u"WaitAction")) != u"false";
}

void GTutorialListItemPressAction::readXML(const IXMLReader& reader)
{
    list = readNameAttribute(reader, StringW(u"List"));
    indices = parseIntList(reader.getAttributeValue(StringW(u"Indices")));
}

void GTutorialBuildingCompletedAction::readXML(const IXMLReader& reader)
{
    GTutorialBuildingAction::readXML(reader);
    waitBuilt = readFlagAttribute(reader, StringW(u"WaitBuilt"));
}

void GTutorialBuildingCompletedOrExistAction::update(s32)
{
    if (!target)
        return;
    RefPtr<GBuildingExistsQueryEvent> query(new GBuildingExistsQueryEvent(buildings, places));
    target->onEvent(query.get());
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
    if (!target)
        return;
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
    if (target && !hasValue)
        deliver(target, new GPauseRequestEvent(false));
}

void GTutorialGeneratePauseRequestAction::readXML(const IXMLReader& reader)
{
    const StringW& text = reader.getAttributeValue(StringW(u"Value"));
    pause = text == u"true";
    hasValue = !text.empty();
}

void GTutorialLevelModifierRequestAction::finish()
{
    if (target)
        deliver(target, new GLevelModifierEvent(value, modifier));
}

void GTutorialLevelModifierRequestAction::readXML(const IXMLReader& reader)
{
    // An endless factor would spoil every amount it touches.
    value = readFiniteFloatAttribute(reader, StringW(u"Value"), 1.0f, kDocument);
    modifier = readNameAttribute(reader, StringW(u"Modifier"));
}
