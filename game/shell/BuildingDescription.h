// One level of one building: its kind, costs of each order, income, guests, serve areas, produce
// items and level modifiers, read from a "Building" element of the objects configuration. A
// building holds its current description by reference; descriptions never change once read.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"
#include "game/shell/GameUtilities.h"

class GLevelModifierList;
class IXMLReader;

enum BuildingKind : s32
{
    BuildingKind_BuildingPlace = 0,
    BuildingKind_Apartment = 1,
    BuildingKind_Commercial = 2,
    BuildingKind_Service = 3,
    BuildingKind_Produce = 4,
    BuildingKind_OnRoad = 5,
    BuildingKind_MajorOffice = 6,
    BuildingKind_Uniq = 7,
};

// The first kind, in value order, whose name begins the text ("Apartment2" is an Apartment);
// BuildingPlace for any other text.
BuildingKind buildingKindFromName(const StringW& text);
// "BuildingPlace" .. "Uniq"; the empty text for a value outside the table.
const StringW& buildingKindName(s32 kind);

// The most nodes one count of a document may create (workers, characters): a bigger count
// is cut to it.
constexpr s32 kMaxCreatedCount = 1000;

// A produce item of a building, and an offer of the market: what the player gives and gets.
class ProduceItemData : public CBaseUserData
{
public:
    static constexpr s32 TypeId = 3076;

    s32 getTypeId() const override { return TypeId; }
    bool isKindOf(s32 id) const override { return id == TypeId || CBaseUserData::isKindOf(id); }
    const StringW& getClassName() const override;

    s32 workers = 0;
    s32 time = 0; // milliseconds
    NameId buttonTemplate; // empty: the item has no button and runs by itself
    bool available = true;
    Map<NameId, s32> required;
    Map<NameId, s32> produced;
};

// One order kind of a building: build, repair, load, destroy or put out fire.
struct BuildingActionDescription
{
    static constexpr s32 kMinimumTime = 100;

    // Up to the end tag of the element the reader stands on.
    void read(IXMLReader& reader);

    s32 time = 5000; // milliseconds, at least kMinimumTime
    s32 workers = 1; // at least 1
    Map<NameId, s32> costs;
    NameId workersTemplate;
    StringW description;
};

// What a building drops on the road now and then.
struct RandomResourceDescription
{
    IntPair timeRange;
    NameId templateName;
    IntPair materials;
    IntPair gold;
    IntPair stone;
    IntPair money;
    IntPair food;
    IntPair crystal;
};

struct ServeAreaDescription
{
    void read(IXMLReader& reader);

    NameId name;
    NameId color;
    Array<IntPair> points;
    f32 serveIncome = 0.0f;
    f32 serveIncomeGold = 0.0f;
    s32 incomeBonus = 0;
    s32 brokenIncomeBonus = 0;
    s32 guestsAddBonus = 0;
    s32 brokenGuestsAddBonus = 0;
};

class BuildingDescription : public CRefCounted
{
public:
    BuildingDescription() = default;
    ~BuildingDescription() override;
    BuildingDescription(const BuildingDescription&) = delete;
    BuildingDescription& operator=(const BuildingDescription&) = delete;

    // Called right after the start tag "Building"; reads up to its end tag.
    void read(IXMLReader& reader);
    // Every child of "Building" of no known name; nothing here.
    virtual void readUnknownElement(IXMLReader& reader);

    GLevelModifierList* getLevelModifiers() const { return levelModifiers; }
    const Array<ProduceItemData*>& getProduceItems() const { return produceItems; }

    BuildingKind kind = BuildingKind_BuildingPlace;
    NameId typeName;
    s32 level = 0;
    s32 allowedFromLevel = 1;
    NameId name;
    Array<NameId> upgrades;
    String displayName; // a dictionary key
    StringW description;
    StringW fullDescription;
    NameId buttonTemplate;
    NameId builtSoundCue;
    NameId selectedSoundCue;
    NameId producingSoundCue;
    NameId serveName;
    bool isDebris = false;
    s32 loadAfterStep = 0;
    s32 loadAddPercent = 0;
    BuildingActionDescription build;
    BuildingActionDescription repair;
    BuildingActionDescription load;
    BuildingActionDescription destroy;
    BuildingActionDescription putOutFire;
    RandomResourceDescription randomResource;
    bool canBeDestroyed = true;
    s32 providedService = 0;
    // Nine direction states (or eight of one state), at least eight entries once read.
    Array<NameId> workerWorkStates;
    Array<ServeAreaDescription> serveAreas;
    Array<NameId> requiredServeAreas;
    f32 income = 0.0f;
    s32 incomeGold = 0;
    s32 guestsCount = 0;
    f32 guestsBonus = 1.0f;
    s32 workers = 0; // at most kMaxCreatedCount
    NameId buildWorkerName;

private:
    void readWorkStates(IXMLReader& reader);
    void readRandomResource(IXMLReader& reader);
    void readProduceItems(IXMLReader& reader);
    void readProduceItem(IXMLReader& reader, ProduceItemData& item);
    void releaseProduceItems();

    GLevelModifierList* levelModifiers = nullptr; // one reference
    Array<ProduceItemData*> produceItems; // one reference each
};
