// The kinds that count the level's buildings, or the building actions it recorded, against a
// target, selecting buildings by their description's name and by their place.
#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "game/objectives/Objective.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/ConfigReading.h"
#include "game/world/BuildingNode.h"

#include <cmath>

namespace
{

// An empty list accepts every name; otherwise the name must be in it.
bool matches(const Array<NameId>& list, NameId name)
{
    return list.isEmpty() || list.linearSearch(name) >= 0;
}

bool isApartment(const BuildingDescription* d)
{
    return d->kind == BuildingKind_Apartment;
}

// The description a building counts with: the one it is being built toward; none while it is
// being destroyed or for an empty place.
BuildingDescription* eligibleDescription(const GBuildingNode* building)
{
    const s32 state = building->getActionState();
    if (state == BuildingAction_Destroying)
        return nullptr;
    BuildingDescription* d = state == BuildingAction_Building ? building->getTargetDescription() : building->getDescription();
    return d && d->level != 0 ? d : nullptr;
}

// This base reads the building types, place names, info text and target count, which is 0 when
// Value is missing. The subclasses do their own counting and comparing.
class GBuildingCountObjective : public GObjective
{
public:
    explicit GBuildingCountObjective(const char* className) { nameId = NameId(className); }
    void readXML(IXMLReader* reader) override
    {
        GObjective::readXML(reader);
        if (!reader)
            return;
        buildingTypes = readNameListAttribute(*reader, StringW(u"BuildingTypes"));
        placeNames = readNameListAttribute(*reader, StringW(u"PlaceNames"));
        infoText = reader->getAttributeValue(StringW(u"InfoStr"));
        targetCount = reader->getAttributeValueAsInt(StringW(u"Value"), 0);
    }
    StringW descriptionText(bool) const override { return infoText; }

    Array<NameId> buildingTypes;
    Array<NameId> placeNames;
    StringW infoText;
    s32 targetCount = 0;

protected:
    const Array<GBuildingNode*>& activeBuildings() const
    {
        // This empty list is returned when the level scene is gone, so the counting loops find no
        // buildings.
        static const Array<GBuildingNode*> none;
        const GGameLevelScene* level = levelScene.get();
        return level ? level->getActiveBuildings() : none;
    }
};

class GHaveTypedBuildingsCountLevelObjective : public GBuildingCountObjective
{
public:
    GHaveTypedBuildingsCountLevelObjective() : GBuildingCountObjective("GHaveTypedBuildingsCountLevelObjective") {}
    void readXML(IXMLReader* reader) override
    {
        GBuildingCountObjective::readXML(reader);
        if (!reader)
            return;
        minIncomeBonus =
            readFiniteFloatAttribute(*reader, StringW(u"MinIncomeBonus"), -10000.0f, kObjectivesDocument);
        minServedGuests = reader->getAttributeValueAsInt(StringW(u"MinServedGuests"), 0);
    }
    // A Value of -1 makes the target the number of counted apartments. When forced with -1, the
    // comparison is against -1 and always holds, since counts are never negative.
    bool checkCompleted(bool force) override
    {
        if (targetCount == -1 && !force)
        {
            // Compared with the apartments: set directly, never reported.
            completed = enabled && count(false) >= count(true);
            return completed;
        }
        return applyCondition(force, enabled && count(false) >= targetCount);
    }
    StringW progressText() const override
    {
        // With Value -1, progress shows the apartment count as the target.
        return progressPair(decimalNumber(count(false)), decimalNumber(targetCount == -1 ? count(true) : targetCount));
    }

    f32 minIncomeBonus = -10000.0f;
    s32 minServedGuests = 0;

private:
    s32 count(bool apartments) const
    {
        // MinIncomeBonus left at its default of -10000, within 0.000001, means there is no bonus
        // test; the served-guests minimum applies instead.
        const bool bonusUnset = std::fabs(minIncomeBonus + 10000.0f) <= 0.000001f;
        s32 counted = 0;
        for (GBuildingNode* building : activeBuildings())
        {
            // Buildings that are hidden, disabled, unavailable, being serviced or have a problem
            // never count.
            if (!building->isVisible() || !building->isEnabled() || !building->isAvailable() ||
                building->getActionState() == BuildingAction_Servicing || building->getProblem() != 0)
                continue;
            BuildingDescription* d = building->getDescription();
            if (!d)
                continue;
            if (!bonusUnset)
            {
                // With a bonus set, apartments above level 0 and level-0 places that have less
                // income bonus are skipped. Other kinds are not tested.
                if (((d->level > 0 && isApartment(d)) || d->level == 0) && minIncomeBonus > f32(building->getIncomeBonus()))
                    continue;
            }
            else if (minServedGuests > 0 && building->getServedGuests(d) < minServedGuests)
                continue;
            // With a bonus set and no types given, the current description is kept, so a building
            // under construction or being destroyed counts as it is now. Otherwise
            // eligibleDescription applies and drops those being destroyed or at level 0.
            if (bonusUnset || !buildingTypes.isEmpty())
            {
                d = eligibleDescription(building);
                if (!d)
                    continue;
            }
            // For the apartment count the type list is ignored; only the place names still filter.
            const bool typeMatch = apartments ? isApartment(d) : matches(buildingTypes, d->name);
            if (typeMatch && matches(placeNames, building->getName()))
                ++counted;
        }
        return counted;
    }
};

class GUniqUpgradeObjective : public GBuildingCountObjective
{
public:
    GUniqUpgradeObjective() : GBuildingCountObjective("GUniqUpgradeObjective") {}
    void readXML(IXMLReader* reader) override
    {
        GBuildingCountObjective::readXML(reader);
        if (reader)
            uniqUpType = readNameAttribute(*reader, StringW(u"UniqUpType"));
    }
    bool checkCompleted(bool force) override { return applyCondition(force, enabled && count() >= targetCount); }
    StringW progressText() const override
    {
        const s32 counted = count();
        // With Value -1, progress shows the count over itself, and the completion test always
        // holds.
        return progressPair(decimalNumber(counted), decimalNumber(targetCount == -1 ? counted : targetCount));
    }

    NameId uniqUpType;

private:
    // Counts each building with the upgrade once per entry in buildingTypes equal to its
    // description's name. An empty list therefore counts nothing, and a repeated entry counts
    // twice. Place names are not checked.
    s32 count() const
    {
        s32 counted = 0;
        for (GBuildingNode* building : activeBuildings())
        {
            const BuildingDescription* d = building->getDescription();
            if (!d || !building->hasUniqUpgrade(uniqUpType))
                continue;
            for (const NameId& type : buildingTypes)
                if (type == d->name)
                    ++counted;
        }
        return counted;
    }
};

class GHaveEachTypeBuildingsCountLevelObjective : public GBuildingCountObjective
{
public:
    GHaveEachTypeBuildingsCountLevelObjective() : GBuildingCountObjective("GHaveEachTypeBuildingsCountLevelObjective") {}
    void readXML(IXMLReader* reader) override
    {
        GBuildingCountObjective::readXML(reader);
        if (reader)
            mustOwn = readFlagAttribute(*reader, StringW(u"MustOwn"));
    }
    bool checkCompleted(bool force) override { return applyCondition(force, enabled && count() >= goal()); }
    StringW progressText() const override { return progressPair(decimalNumber(count()), decimalNumber(goal())); }

    bool mustOwn = false;

private:
    // In 64 bits: a large target times the entries must not wrap.
    s64 goal() const { return s64(targetCount) * s64(buildingTypes.getSize()); }
    // Keeps one counter per listed type, each capped at targetCount, so extra buildings of one
    // type cannot make up for another. With a target of 2, five of A and none of B give 2 of 4.
    // With no types the goal is 0 and nothing is counted, so the condition holds.
    s64 count() const
    {
        Array<s32> counters;
        for (u32 i = 0; i < buildingTypes.getSize(); ++i)
            counters.append(0);
        for (GBuildingNode* building : activeBuildings())
        {
            // With MustOwn, buildings being serviced or with a problem are left out.
            if (mustOwn && (building->getActionState() == BuildingAction_Servicing || building->getProblem() != 0))
                continue;
            const BuildingDescription* d = building->getDescription();
            // With types listed, a building counts as what it is being built toward, and not at
            // all while being destroyed or at level 0.
            if (!buildingTypes.isEmpty())
                d = eligibleDescription(building);
            if (!d)
                continue;
            const s32 index = buildingTypes.linearSearch(d->name);
            if (index >= 0 && counters[u32(index)] < targetCount)
                ++counters[u32(index)];
        }
        s64 sum = 0;
        for (s32 counter : counters)
            sum += counter;
        return sum;
    }
};

class GTypedHistoryActionsCountLevelObjective : public GBuildingCountObjective
{
public:
    GTypedHistoryActionsCountLevelObjective() : GBuildingCountObjective("GTypedHistoryActionsCountLevelObjective") {}
    void readXML(IXMLReader* reader) override
    {
        GBuildingCountObjective::readXML(reader);
        if (!reader)
            return;
        targetAmount = reader->getAttributeValueAsInt(StringW(u"Amount"), 0);
        const StringW& action = reader->getAttributeValue(StringW(u"Action"));
        // Maps the Action attribute to a history code. An unknown or missing name leaves -1.
        static const struct
        {
            const char16_t* name;
            s32 code;
        } actions[] = {{u"Build", 0},      {u"Destroy", 1},     {u"Repair", 2},
                       {u"PutOutFire", 3}, {u"UniqUpgrade", 5}, {u"TakeOnRoadMaterials", 7}};
        actionCode = -1;
        for (const auto& entry : actions)
            if (action == entry.name)
                actionCode = entry.code;
    }
    bool checkCompleted(bool force) override
    {
        s64 sum = 0;
        const s32 counted = count(sum);
        // Both the number of matching entries and the sum of their amounts must reach their
        // targets. With Amount missing, the sum target is 0.
        return applyCondition(force, enabled && counted >= targetCount && sum >= targetAmount);
    }
    StringW progressText() const override
    {
        s64 sum = 0;
        const s32 counted = count(sum);
        // Without an amount target, progress shows the entry count; otherwise it shows the summed
        // amount.
        if (targetAmount <= 0)
            return progressPair(groupedNumber(counted), decimalNumber(targetCount));
        return progressPair(groupedNumber(sum), decimalNumber(targetAmount));
    }

    s32 targetAmount = 0;
    s32 actionCode = -1;

private:
    // Walks the level's history and counts entries of the chosen action whose type and name pass
    // the lists, adding their amounts into sum in 64 bits. With no level, both the count and the
    // sum are 0.
    s32 count(s64& sum) const
    {
        const GGameLevelScene* level = levelScene.get();
        s32 counted = 0;
        sum = 0;
        if (!level)
            return 0;
        for (const LevelHistoryEntry& entry : level->getHistory())
        {
            if (entry.kind != actionCode || !matches(buildingTypes, entry.type) || !matches(placeNames, entry.name))
                continue;
            ++counted;
            sum += entry.amount;
        }
        return counted;
    }
};

class GAllBuildingsHaveMinIncomeBonusObjective : public GBuildingCountObjective
{
public:
    GAllBuildingsHaveMinIncomeBonusObjective() : GBuildingCountObjective("GAllBuildingsHaveMinIncomeBonusObjective") {}
    void readXML(IXMLReader* reader) override
    {
        GBuildingCountObjective::readXML(reader);
        if (reader)
            minIncomeBonus =
                readFiniteFloatAttribute(*reader, StringW(u"MinIncomeBonus"), 0.0f, kObjectivesDocument);
    }
    // The objective is complete when every counted apartment passes the strict test. With none at
    // all, 0 >= 0 holds.
    bool checkCompleted(bool force) override { return applyCondition(force, enabled && count(true) >= count(false)); }
    StringW progressText() const override { return progressPair(decimalNumber(count(true)), decimalNumber(count(false))); }

    f32 minIncomeBonus = 0.0f;

private:
    // Counts visible, enabled apartments above level 0 that pass both lists, taking the target
    // description while a building is being built or destroyed. Strict counting also requires the
    // idle state, no problem and an income bonus of at least MinIncomeBonus.
    s32 count(bool strict) const
    {
        s32 counted = 0;
        for (GBuildingNode* building : activeBuildings())
        {
            if (!building->isVisible() || !building->isEnabled())
                continue;
            const s32 state = building->getActionState();
            const BuildingDescription* d = state == BuildingAction_Destroying || state == BuildingAction_Building
                                               ? building->getTargetDescription()
                                               : building->getDescription();
            if (!d || d->level == 0 || !isApartment(d))
                continue;
            if (strict && (state != BuildingAction_Idle || building->getProblem() != 0 ||
                           minIncomeBonus > f32(building->getIncomeBonus())))
                continue;
            if (matches(buildingTypes, d->name) && matches(placeNames, building->getName()))
                ++counted;
        }
        return counted;
    }
};
} // namespace

// Returns a new objective for one of five type names, or nullptr for any other.
GObjective* createBuildingCountObjective(const StringW& type)
{
    if (type == u"HaveTypedBuildingsCount")
        return new GHaveTypedBuildingsCountLevelObjective();
    if (type == u"UniqUpgradeCount")
        return new GUniqUpgradeObjective();
    if (type == u"HaveEachTypeBuildingsCount")
        return new GHaveEachTypeBuildingsCountLevelObjective();
    if (type == u"TypedHistoryActionsCount")
        return new GTypedHistoryActionsCountLevelObjective();
    if (type == u"AllBuildingsHaveMinIncomeBonus")
        return new GAllBuildingsHaveMinIncomeBonusObjective();
    return nullptr;
}
