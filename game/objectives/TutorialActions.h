// One wait condition (or side effect) of a tutorial step, made by the "Type" of its "Action"
// element. The controller starts, updates and finishes the actions of the shown step itself; four
// kinds post requests to the level instead of waiting for the player.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class BaseNode;
class GBuildingNode;
class IXMLReader;

class GTutorialAction : public CEventListener
{
public:
    // The target of the step (the level scene, or the map scene).
    virtual void start(CEventListener* target) { (void)target; }
    virtual void update(s32 elapsedMs) { (void)elapsedMs; }
    virtual bool isDone() const = 0;
    virtual void finish() {}
    // Reads the kind's attributes from the "Action" element the reader stands on.
    virtual void readXML(const IXMLReader& reader) = 0;
    // Not unique: two kinds answer 4 and two answer 0.
    virtual s32 kind() const { return 0; }
};

// A new action of the type with one reference; null for a type that names no kind (the names are
// compared exactly, case included).
GTutorialAction* createTutorialAction(const StringW& type);

// What the slot-press kind reads of a window slot: the slot of a slot-filled event (4121) and the
// building whose slot it is. The slot's folder installs it; until then no slot is found.
struct TutorialWindowSlotAccess
{
    BaseNode* (*filledSlot)(CEvent* event) = nullptr;
    GBuildingNode* (*owner)(BaseNode* slot) = nullptr;
};
void setTutorialWindowSlotAccess(const TutorialWindowSlotAccess& access);

// Every number starting at '-' or a digit, read as a decimal integer; other characters separate.
Array<s32> parseIntList(const StringW& text);

class GTutorialTimedAction : public GTutorialAction
{
public:
    explicit GTutorialTimedAction(s32 timeMs = 0) : remainingMs(timeMs) {}
    void update(s32 elapsedMs) override;
    bool isDone() const override { return remainingMs <= 0; }
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 1; }

    s32 remainingMs;
};

// The kinds that wait for something: done once it came, and done for good.
class GTutorialWaitingAction : public GTutorialAction
{
public:
    bool isDone() const override { return done; }

    bool done = false;
};

// Done by a press on the hint window or the advisor, or by two presses in quick succession. Every
// press and list press is swallowed.
class GTutorialMouseClickAction : public GTutorialWaitingAction
{
public:
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader&) override {}
    s32 kind() const override { return 2; }

    u32 lastPressMs = 0; // the application's clock, which a replay steps
};

// Kinds that match a building by its description's name and its place.
class GTutorialBuildingAction : public GTutorialWaitingAction
{
public:
    void readXML(const IXMLReader& reader) override;
    // Both lists match the building; one without a description never matches.
    bool matches(const GBuildingNode* building) const;
    // The building of one of the events the kind waits for; null for any other event.
    virtual GBuildingNode* buildingOf(CEvent* event) const { (void)event; return nullptr; }
    // Done by a matching building of its events; lets them go on.
    bool onEvent(CEvent* event) override;

    Array<NameId> buildings;
    Array<NameId> places;
};

// Waits for a press on a matching building; swallows every other press.
class GTutorialBuildingPressAction : public GTutorialBuildingAction
{
public:
    bool onEvent(CEvent* event) override;
    s32 kind() const override { return 3; }
};

// Waits for a press on a listed control; swallows every other press.
class GTutorialControlPressAction : public GTutorialWaitingAction
{
public:
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 4; }

    Array<NameId> controls;
};

// Waits for a slot of a listed building to be filled.
class GTutorialWindowSlotPressAction : public GTutorialControlPressAction
{
public:
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader& reader) override;

    // Whether presses on controls that are not listed are swallowed.
    bool waitAction = true;
};

// Waits for a press on a listed item of the list; swallows every other press.
class GTutorialListItemPressAction : public GTutorialWaitingAction
{
public:
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader& reader) override;
    // The list's name is List and the index one of Indices.
    bool matches(CEvent* event) const;
    s32 kind() const override { return 5; }

    NameId list;
    Array<s32> indices;
};

// Waits for the pointer over a listed item; swallows nothing.
class GTutorialListItemHoveredAction : public GTutorialListItemPressAction
{
public:
    bool onEvent(CEvent* event) override;
    s32 kind() const override { return 6; }
};

class GTutorialResourcesProducedAction : public GTutorialBuildingAction
{
public:
    GBuildingNode* buildingOf(CEvent* event) const override;
    s32 kind() const override { return 7; }
};

class GTutorialWorkerArrivedAction : public GTutorialBuildingAction
{
public:
    GBuildingNode* buildingOf(CEvent* event) const override;
    s32 kind() const override { return 9; }
};

class GTutorialWorkerLeavedAction : public GTutorialBuildingAction
{
public:
    GBuildingNode* buildingOf(CEvent* event) const override;
    s32 kind() const override { return 10; }
};

// Built, on-road location finished, repaired or fire put out.
class GTutorialBuildingCompletedAction : public GTutorialBuildingAction
{
public:
    GBuildingNode* buildingOf(CEvent* event) const override;
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 13; }

    // While set, control presses are swallowed.
    bool waitBuilt = false;
};

class GTutorialBuildingCompletedOrExistAction : public GTutorialBuildingAction
{
public:
    GBuildingNode* buildingOf(CEvent* event) const override;
    void start(CEventListener* target) override { this->target = target; }
    // Asks the target on every update whether such a building stands already.
    void update(s32 elapsedMs) override;
    s32 kind() const override { return 14; }

    CEventListener* target = nullptr; // the step's; it outlives the step
};

class GTutorialObjectivesGroupCompletedAction : public GTutorialWaitingAction
{
public:
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 22; }

    NameId name;
};

class GTutorialRandomResourceAppearAction : public GTutorialWaitingAction
{
public:
    bool onEvent(CEvent* event) override;
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 23; }

    Array<NameId> buildings;
    Array<NameId> resources;
};

// The kinds that post to the step's target rather than wait.
class GTutorialRequestAction : public GTutorialAction
{
public:
    void start(CEventListener* target) override { this->target = target; }

    CEventListener* target = nullptr; // the step's; it outlives the step
};

// One request to break (or set on fire) a matching building, sent on the step's first update.
class GTutorialBuildingRequestAction : public GTutorialRequestAction
{
public:
    explicit GTutorialBuildingRequestAction(bool fire) : fire(fire) {}
    void update(s32 elapsedMs) override;
    bool isDone() const override { return true; }
    void readXML(const IXMLReader& reader) override;

    bool fire;
    Array<NameId> buildingTypes;
    Array<NameId> placeNames;
};

class GTutorialGeneratePauseRequestAction : public GTutorialRequestAction
{
public:
    // Pauses (or, with a value other than "true", resumes) as the step is shown.
    void start(CEventListener* target) override;
    // Without a value the pause lasts as long as the step.
    void finish() override;
    bool isDone() const override { return false; }
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 20; }

    bool pause = false;
    bool hasValue = false;
};

class GTutorialLevelModifierRequestAction : public GTutorialRequestAction
{
public:
    // The modifier is applied as the step ends.
    void finish() override;
    bool isDone() const override { return false; }
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 21; }

    f32 value = 1.0f;
    NameId modifier;
};
