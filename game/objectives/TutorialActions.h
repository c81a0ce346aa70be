// One wait condition (or side effect) of a tutorial step, made by the "Type" of its "Action"
// element. The controller starts, updates and finishes the actions of the shown step itself; four
// kinds post requests to the level instead of waiting for the player.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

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

class GTutorialMouseClickAction : public GTutorialWaitingAction
{
public:
    void readXML(const IXMLReader&) override {}
    s32 kind() const override { return 2; }

    u32 lastPressMs = 0;
};

// Kinds that match a building by its description's name and its place.
class GTutorialBuildingAction : public GTutorialWaitingAction
{
public:
    void readXML(const IXMLReader& reader) override;

    Array<NameId> buildings;
    Array<NameId> places;
};

class GTutorialBuildingPressAction : public GTutorialBuildingAction
{
public:
    s32 kind() const override { return 3; }
};

class GTutorialControlPressAction : public GTutorialWaitingAction
{
public:
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 4; }

    Array<NameId> controls;
};

class GTutorialWindowSlotPressAction : public GTutorialControlPressAction
{
public:
    void readXML(const IXMLReader& reader) override;

    // Whether presses on controls that are not listed are swallowed.
    bool waitAction = true;
};

class GTutorialListItemPressAction : public GTutorialWaitingAction
{
public:
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 5; }

    NameId list;
    Array<s32> indices;
};

class GTutorialListItemHoveredAction : public GTutorialListItemPressAction
{
public:
    s32 kind() const override { return 6; }
};

class GTutorialResourcesProducedAction : public GTutorialBuildingAction
{
public:
    s32 kind() const override { return 7; }
};

class GTutorialWorkerArrivedAction : public GTutorialBuildingAction
{
public:
    s32 kind() const override { return 9; }
};

class GTutorialWorkerLeavedAction : public GTutorialBuildingAction
{
public:
    s32 kind() const override { return 10; }
};

class GTutorialBuildingCompletedAction : public GTutorialBuildingAction
{
public:
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 13; }

    // While set, control presses are swallowed.
    bool waitBuilt = false;
};

class GTutorialBuildingCompletedOrExistAction : public GTutorialBuildingAction
{
public:
    void start(CEventListener* target) override { this->target = target; }
    // Asks the target on every update whether such a building stands already.
    void update(s32 elapsedMs) override;
    s32 kind() const override { return 14; }

    CEventListener* target = nullptr; // the step's; it outlives the step
};

class GTutorialObjectivesGroupCompletedAction : public GTutorialWaitingAction
{
public:
    void readXML(const IXMLReader& reader) override;
    s32 kind() const override { return 22; }

    NameId name;
};

class GTutorialRandomResourceAppearAction : public GTutorialWaitingAction
{
public:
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
