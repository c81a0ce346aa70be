// The fixture level placed as the program places it: the level the only scene of the game object's
// overlay manager, that manager put under the "Scene" child of a game scene on the main manager,
// whose scheduler then runs the level's hook. The owner records the game events that reach it.
#pragma once

#include "engine/core/Scheduler.h"
#include "game/world/LevelObjective.h"
#include "tests/game/support/LevelHarness.h"

#include <vector>

// A game scene with a "Scene" child that takes every game event reaching it and keeps it.
class RecordingOwner : public GBaseSceneNode
{
public:
    RecordingOwner(const ContentRef& ref, BaseNode* parent, BaseNode* manager)
        : GBaseSceneNode(ref, parent, manager)
    {
        sceneChild = new BaseNode(ContentRef(), this, manager);
        sceneChild->setName(NameId("Scene"));
        sceneChild->drop();
    }
    bool onEvent(CEvent* event) override
    {
        if (event && (event->getCategoryMask() & EVENT_CATEGORY_GAME))
        {
            events.push_back(RefPtr<CEvent>::shared(event));
            return true;
        }
        return GBaseSceneNode::onEvent(event);
    }
    std::vector<s32> typeIds() const
    {
        std::vector<s32> ids;
        for (const RefPtr<CEvent>& event : events)
            ids.push_back(event->getTypeId());
        return ids;
    }
    template <typename T> std::vector<T*> all() const
    {
        std::vector<T*> found;
        for (const RefPtr<CEvent>& event : events)
            if (T* cast = dynamic_cast<T*>(event.get()))
                found.push_back(cast);
        return found;
    }

    BaseNode* sceneChild;
    std::vector<RefPtr<CEvent>> events;
};

// An objective that counts what the level asks of it.
class FakeObjective : public ILevelObjective
{
public:
    bool checkCompleted(bool force) override
    {
        ++checks;
        lastForce = force;
        return answer;
    }
    void activate() override { ++activations; }
    void reset() override {}
    s32 countPlainGroupsInStage() const override { return 0; }
    Array<NameId> stageBuildingGroups() const override { return groups; }
    Array<NameId> stageOnRoadGroups() const override { return Array<NameId>(); }
    Array<NameId> leadingOnRoadGroups() const override { return Array<NameId>(); }
    bool isOneChildLeft() const override { return false; }

    s32 checks = 0;
    s32 activations = 0;
    bool lastForce = false;
    bool answer = false;
    Array<NameId> groups;
};

// An on-road location whose covered points, state and hide flag the test sets: an unbuilt one
// standing on the road by default.
class RoadBlockLocation : public GOnRoadLocationNode
{
public:
    using GOnRoadLocationNode::GOnRoadLocationNode;
    s32 getLocationState() const override { return state; }
    bool getHideAfterBuild() const override { return hide; }
    const Array<Vector2>& getUnwalkablePoints() const override { return points; }

    s32 state = OnRoadLocation_Idle;
    bool hide = false;
    Array<Vector2> points;
};

struct PlacedLevel
{
    explicit PlacedLevel(const LevelPlayer& player = LevelPlayer(), const char* file = "Level.qscn")
    {
        level = loadFixtureLevel(stage, player, file);
        objects = readFixtureObjects();
        config = readFixtureLevelConfig();
    }
    ~PlacedLevel()
    {
        // An event queued to the overlay manager itself holds the manager: delivered, it lets go.
        if (overlay())
            overlay()->flushEvents();
        if (owner && overlay() && overlay()->getParent() == owner->sceneChild)
            owner->sceneChild->removeChild(overlay());
    }
    SceneManager* overlay() const { return stage.game ? stage.game->getOverlaySceneManager() : nullptr; }

    // The configurations as the level start binds them.
    void bind()
    {
        level->setObjectsConfig(objects.get());
        level->setLevelConfig(config.get());
    }
    // The level start's step: the level becomes the overlay manager's only scene.
    void show() { overlay()->replaceScenes(level.get()); }
    // The first show: a game scene on the main manager takes the overlay manager under "Scene".
    void placeUnderOwner()
    {
        owner = new RecordingOwner(ContentRef(), nullptr, nullptr);
        stage.game->getSceneManager()->replaceScenes(owner);
        owner->drop();
        owner->sceneChild->insertChildAfter(overlay(), nullptr);
        level->setSceneLinks(overlay(), level.get());
        level->attachHookToOwner();
    }
    void flush() { overlay()->flushEvents(); }

    GameStage stage;
    RefPtr<GGameLevelScene> level;
    RefPtr<GObjectsConfig> objects;
    RefPtr<GLevelConfig> config;
    RecordingOwner* owner = nullptr; // the main manager holds it
};
