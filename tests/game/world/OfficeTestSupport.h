// The fixture level with its own configurations and templates for the office's orders: a road at
// y 48 from the office (x 16) past an empty place (x 128) to a house (x 240), three workers at
// home, a "Construction" template whose children end their states at once (or one without
// children, or none), and the level's scheduler stepped by the test.
#pragma once

#include "engine/core/Scheduler.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/GameNames.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/IncomeTask.h"
#include "game/world/WorkerNode.h"
#include "tests/game/support/ConfigTestSupport.h"
#include "tests/game/world/LevelTestSupport.h"

#include <string>

// Objects for the fixture. House1 takes 1000 ms, 3 workers and 10 gold to build and upgrades to
// House2. BuildingPlace upgrades to House1. Fountain is a unique upgrade for House1 that needs no
// workers.
inline const char* officeObjectsXml()
{
    return R"(<ObjectsConfiguration>
  <Worker><Name Value="Worker1"/></Worker>
  <Building><Name Value="BuildingPlace"/><Type Value="BuildingPlace"/>
    <Upgrades><NextLevelName Value="House1"/></Upgrades></Building>
  <Building><Name Value="Office"/><Type Value="MajorOffice"/><Level Value="1"/></Building>
  <Building><Name Value="House1"/><Type Value="Apartment"/><Level Value="1"/><IncomeGold Value="10"/>
    <Build><Time Value="1000"/><Workers Value="3"/><Gold Value="10"/></Build>
    <Repair><Time Value="500"/><Workers Value="2"/><Materials Value="4"/></Repair>
    <PutOutFire><Time Value="500"/><Workers Value="1"/><Materials Value="2"/></PutOutFire>
    <Load><Time Value="500"/><Workers Value="1"/><Gold Value="1"/></Load>
    <Upgrades><NextLevelName Value="House2"/></Upgrades></Building>
  <Building><Name Value="House2"/><Type Value="Apartment"/><Level Value="2"/><IncomeGold Value="20"/>
    <Build><Time Value="1000"/><Workers Value="2"/><Gold Value="20"/></Build></Building>
  <UniqUpgrade><Name Value="Fountain"/><Type Value="Up1"/><BuildingTypes Value="House1"/>
    <Build><Time Value="600"/><Workers Value="0"/><Gold Value="7"/></Build></UniqUpgrade>
</ObjectsConfiguration>)";
}

// The level's start spawns its workers.
inline std::string officeLevelXml(s32 workers)
{
    // Start stock is 150 gold and 40 materials; the worker count is spliced in as decimal text, so
    // officeLevelXml(3) yields Value="3".
    return R"(<Level>
  <InitResources><Gold Value="150"/><Materials Value="40"/></InitResources>
  <Workers Name="Worker1" Value=")" + std::to_string(workers) + R"("/>
</Level>)";
}

// Chooses the Construction template the constructor adds: Usable gives it Scaffold and ProgressBar
// children, Childless adds it bare, and Missing leaves it out.
enum class ConstructionKind
{
    Usable,
    Childless,
    Missing,
};

// The worker kind of the office tests' levels.
inline const NameId kWorker("Worker1");

struct OfficeLevel
{
    PlacedLevel placed;
    RefPtr<CScheduler> scheduler{new CScheduler()};
    RefPtr<TemplateCollectionNode> collection{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    // Found after bind: the office through getMajorOffice, and place and house as the level's
    // children Place1 and Place2; any of them may stay null, which ready() reports.
    GMajorOfficeNode* office = nullptr;
    GBuildingNode* place = nullptr;
    GBuildingNode* house = nullptr;

    explicit OfficeLevel(ConstructionKind construction = ConstructionKind::Usable, s32 workers = 3)
    {
        // Without a level every pointer stays null and ready() is false, so tests stop at their
        // ASSERT_TRUE(ready()) instead of failing here.
        if (!placed.level)
            return;
        installIncomeTask();
        placed.objects = RefPtr<GObjectsConfig>(new GObjectsConfig());
        placed.objects->read(readerOver(officeObjectsXml()).get());
        placed.config = RefPtr<GLevelConfig>(new GLevelConfig());
        ReadLevelConfig(*placed.config, *readerOver(officeLevelXml(workers)));
        // One template per object name; these and Construction below all have to be in the
        // collection before postLoad runs.
        for (const char* name : {"House1", "House2", "Office", "BuildingPlace", "Worker1"})
            addNode(collection.get(), name);
        if (construction != ConstructionKind::Missing)
        {
            BaseNode* root = addNode(collection.get(), "Construction");
            if (construction == ConstructionKind::Usable)
            {
                addNode(root, "Scaffold");
                addNode(root, "ProgressBar");
            }
        }
        collection->postLoad();
        placed.show();
        placed.overlay()->setTemplateCollection(collection.get());
        // Workers join the level's scheduler as the level start makes them.
        placed.level->setScheduler(scheduler.get());
        placed.bind();
        GGameLevelScene* level = placed.level.get();
        office = level->getMajorOffice();
        place = nodeCast<GBuildingNode>(level->findChild(NameId("Place1")));
        house = nodeCast<GBuildingNode>(level->findChild(NameId("Place2")));
        // Returns before the loop below, which dereferences all three buildings.
        if (!ready())
            return;
        // Each building gets a WorkerArrivalPosition child on the road line y 48, and its
        // transform is updated before its template is instantiated.
        const std::pair<GBuildingNode*, f32> arrivals[] = {{office, 16.0f}, {place, 128.0f}, {house, 240.0f}};
        for (const auto& [building, x] : arrivals)
        {
            addNode(building, "WorkerArrivalPosition")->setPosition(Vector3(x, 48, 0));
            building->updateAbsoluteTransform();
            building->instantiateTemplate();
        }
        // Walkability is refreshed once, after all three arrival points exist, and only then does
        // each building recompute its reachability.
        level->refreshWalkability();
        for (const auto& [building, x] : arrivals)
            building->refreshReachability();
    }
    // Tears down in reverse order: the children go while the scheduler is still set, then the
    // scheduler and the overlay's collection are cleared before the members holding them are
    // released.
    ~OfficeLevel()
    {
        if (!placed.level)
            return;
        placed.level->removeAllChildren();
        placed.level->setScheduler(nullptr);
        placed.overlay()->setTemplateCollection(nullptr);
    }
    bool ready() const { return placed.level && office && place && house; }

    // Every helper node is a ControlNode with 40 x 30 bounds, added under the given parent; the
    // caller gets a plain pointer and releases nothing.
    static BaseNode* addNode(BaseNode* parent, const char* name)
    {
        BaseNode* node = new ControlNode(ContentRef(), parent, nullptr);
        node->drop();
        node->setName(NameId(name));
        node->setBounds(Vector3(40, 30, 0));
        return node;
    }
    BuildingDescription* find(const char* name) const { return placed.objects->findBuilding(NameId(name)); }
    s32 stock(NameId name) const { return placed.level->getResourceAmount(name); }
    // Counts the Worker1s present at the office: 3 right after construction with the default
    // worker count.
    s32 atHome() const { return office->getWorkersPresent(NameId("Worker1")); }
    // Level time in 10 ms steps.
    void run(u32 ms)
    {
        for (u32 done = 0; done < ms; done += 10)
            scheduler->update(10);
    }
    // Checks done before each 10 ms step, so a condition that is already true costs no time; the
    // default limit allows 2000 steps, and the result is done() after the last step.
    template <typename Done> bool runUntil(Done done, u32 limitMs = 20000)
    {
        for (u32 t = 0; t < limitMs && !done(); t += 10)
            run(10);
        return done();
    }
    // A level modifier as the tutorial sets it: the recomputations keep it.
    void setModifier(const char* name, f32 value)
    {
        // The event goes straight to the level's onEvent, carrying the given value under the given
        // modifier name.
        RefPtr<CEvent> modifier(new GLevelModifierEvent(value, NameId(name)));
        placed.level->onEvent(modifier.get());
    }
};
