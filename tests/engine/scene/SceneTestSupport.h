// A scene manager with one recording scene for the control, scene and manager tests: the scene logs
// the control notifications and scene events that reach it, a probe child makes a control hittable
// and records the visual states it plays.
#pragma once

#include "NodeTestSupport.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The control an event of the control families names (target, else sender, else the control).
// A mouse move (26), left press (27) or left release (28) at a point.
inline RefPtr<CEvent> makeMouseEvent(s32 id, s32 x, s32 y)
{
    if (id == 26)
        return RefPtr<CEvent>(new CMouseMoveEvent(x, y, 0));
    if (id == 27)
        return RefPtr<CEvent>(new CMouseLeftDownEvent(x, y, 0));
    return RefPtr<CEvent>(new CMouseLeftUpEvent(x, y, 0));
}

inline const BaseNode* controlOf(CEvent* event)
{
    if (auto* e = eventCast<CPressedEvent>(event))
        return e->target;
    if (auto* e = eventCast<CReleasedEvent>(event))
        return e->sender;
    if (auto* e = eventCast<CHoveredEvent>(event))
        return e->target;
    if (auto* e = eventCast<CUnhoveredEvent>(event))
        return e->sender;
    if (auto* e = eventCast<CFocusedEvent>(event))
        return e->target;
    if (auto* e = eventCast<CUnfocusedEvent>(event))
        return e->sender;
    if (auto* e = eventCast<CClickedEvent>(event))
        return e->control;
    if (auto* e = eventCast<CControlPressedEvent>(event))
        return e->control;
    return nullptr;
}

// Logs "<event id>:<control name>" for the notifications 53 to 67 and "<scene>:<id>" for 45 to 48
// (48 with the box's result).
class RecordingScene : public SceneNode
{
public:
    RecordingScene(const char* name, std::vector<std::string>* eventLog)
        : SceneNode(ContentRef(), nullptr, nullptr), log(eventLog)
    {
        setName(NameId(name));
    }

    bool onEvent(CEvent* event) override
    {
        s32 id = event->getTypeId();
        if (log && id >= 53 && id <= 67 && id != 54 && id != 56 && id != 58 && id != 60 && id != 62 &&
            id != 64 && id != 66)
        {
            log->push_back(std::to_string(id) + ":" + nameOf(controlOf(event)));
            return true;
        }
        if (log && id >= 45 && id <= 47)
            log->push_back(nameOf(this) + ":" + std::to_string(id));
        if (log && id == 48)
            log->push_back(nameOf(this) +
                           ":48:" + std::to_string(eventCast<CMessageBoxClosedEvent>(event)->result));
        return SceneNode::onEvent(event);
    }

    std::vector<std::string>* log;
};

// A node hit inside its bounds that clones as itself (template content).
class HitNode : public BaseNode
{
public:
    explicit HitNode(BaseNode* parentNode, BaseNode* manager = nullptr)
        : BaseNode(ContentRef(), parentNode, manager)
    {
    }
    HitNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
        : BaseNode(ref, parentNode, manager)
    {
    }
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<HitNode>(this, parentNode, manager);
    }
    bool hitTest(const Vector2& point) override { return isPointInBounds(point); }
};

// A control at (x, y) of 10 x 10 with a hittable probe child that covers it.
inline ControlNode* makeControl(BaseNode* parent, const char* name, f32 x, f32 y,
                                ProbeNode** probeOut = nullptr)
{
    auto* control = new ControlNode(ContentRef(), parent, nullptr);
    control->drop();
    control->setName(NameId(name));
    control->setPosition(Vector3(x, y, 0.0f));
    control->setBounds(Vector3(10.0f, 10.0f, 0.0f));
    auto* probe = new ProbeNode((std::string(name) + ".skin").c_str(), control);
    probe->drop();
    probe->hittable = true;
    probe->setBounds(Vector3(10.0f, 10.0f, 0.0f));
    if (probeOut)
        *probeOut = probe;
    return control;
}

class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = new SceneManager(ContentRef(), nullptr, nullptr);
        flushScheduler = new CScheduler();
        manager->setScheduler(flushScheduler);
        scene = new RecordingScene("scene", &log);
        scene->setBounds(Vector3(800.0f, 600.0f, 0.0f));
    }

    void TearDown() override
    {
        scene->drop();
        manager->setScheduler(nullptr);
        manager->drop();
        flushScheduler->drop();
    }

    // Puts the scene on screen; its children lack "NavTo", so it arrives at once.
    void show()
    {
        ASSERT_TRUE(manager->replaceScenes(scene));
        flush();
    }

    // Hit tests read the absolute transforms, which a render would refresh.
    void refresh()
    {
        scene->refreshIfDirty();
        for (BaseNode* child : manager->getChildren())
            child->refreshIfDirty();
    }

    void flush()
    {
        refresh();
        manager->flushEvents();
    }

    bool mouse(s32 id, s32 x, s32 y)
    {
        refresh();
        RefPtr<CEvent> event = makeMouseEvent(id, x, y);
        return manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
    }

    bool key(u32 virtualKey)
    {
        RefPtr<CEvent> event(new CKeyDownEvent(0, virtualKey, false, false, 0, false));
        return manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
    }

    // The log lines with the given prefix, then the log is emptied.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    SceneManager* manager = nullptr;
    CScheduler* flushScheduler = nullptr;
    RecordingScene* scene = nullptr;
    std::vector<std::string> log;
};
