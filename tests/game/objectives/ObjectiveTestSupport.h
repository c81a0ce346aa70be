// The objectives on the fixture level: a tree read from a document string, checked by the level and
// ticked on a scheduler of the test's own; taps that log the game events each node is offered, with
// the cues played in between. Every test leaves the group-time table empty.
#pragma once

#include "engine/core/Logger.h"
#include "engine/core/Scheduler.h"
#include "game/objectives/GroupObjective.h"
#include "game/objectives/Objective.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/objectives/StageObjective.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/game/world/LevelTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Wide text as UTF-8, for messages and comparisons.
inline std::string text(const StringW& value)
{
    return String(value.c_str()).c_str();
}

// Logs "who:id" for every game event offered to the node it sits on as a pre-handler, and the cues
// played since the previous entry.
class EventTap : public CEventListener
{
public:
    EventTap(std::vector<std::string>& sharedLog, const char* name) : log(sharedLog), label(name)
    {
        setEventMask(EVENT_CATEGORY_GAME);
    }
    bool onEvent(CEvent* event) override
    {
        if (event && (event->getCategoryMask() & EVENT_CATEGORY_GAME))
        {
            takeCues(log);
            log.push_back(label + ":" + std::to_string(event->getTypeId()));
        }
        return false;
    }
    // The cues played since the last call, as "cue:NAME" entries.
    static void takeCues(std::vector<std::string>& into)
    {
        std::vector<std::string>& played = FakeSound::playLog();
        for (const std::string& file : played)
        {
            size_t start = file.find_last_of('/') + 1;
            into.push_back("cue:" + file.substr(start, file.find_last_of('.') - start));
        }
        played.clear();
    }

private:
    std::vector<std::string>& log;
    std::string label;
};

class ObjectivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(placed.level);
        placed.bind();
        placed.show();
        level = placed.level.get();
        FakeSound::playLog().clear();
    }
    void TearDown() override
    {
        for (auto& tap : taps)
            tap.first->removePreHandler(tap.second.get());
        if (level)
            level->setLevelObjective(nullptr);
        root = RefPtr<GLevelObjective>();
        EXPECT_TRUE(getObjectiveGroupTimes().isEmpty());
        setObjectiveLevelReads(ObjectiveLevelReads());
        setGroupTutorialQuery(nullptr);
    }

    // The level start's steps: read, scheduled, handed to the level.
    GLevelObjective* load(const std::string& objectives)
    {
        if (level)
            level->setLevelObjective(nullptr);
        root = RefPtr<GLevelObjective>(new GLevelObjective());
        root->setLevelScene(level);
        root->readXML(readerOver(objectives).get());
        root->setScheduler(scheduler.get());
        level->setLevelObjective(root.get());
        return root.get();
    }
    void tap(BaseNode* node, const char* name)
    {
        RefPtr<EventTap> listener(new EventTap(log, name));
        node->addPreHandler(listener.get());
        node->setEventMask(node->getEventMask() | EVENT_CATEGORY_GAME);
        taps.push_back({node, listener});
    }
    std::vector<std::string> takeLog()
    {
        EventTap::takeCues(log);
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    void tick(u32 ms) { advance(*scheduler, ms, 10, placed.overlay()); }
    GStageObjective* stage(u32 i) const { return static_cast<GStageObjective*>(root->children[i]); }
    GGroupObjective* group(u32 s, u32 g) const { return static_cast<GGroupObjective*>(stage(s)->children[g]); }
    GObjective* objective(u32 s, u32 g, u32 o) const { return group(s, g)->children[o]; }

    PlacedLevel placed;
    GGameLevelScene* level = nullptr;
    RefPtr<CScheduler> scheduler{new CScheduler()};
    RefPtr<GLevelObjective> root;
    std::vector<std::string> log;
    std::vector<std::pair<BaseNode*, RefPtr<EventTap>>> taps;
};
