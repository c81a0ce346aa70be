// Small node classes and a timed animation item for the node, state and factory tests: nodes that
// record the events they see, a scene that hands out a scheduler, a scene manager that keeps the
// events queued to it, and an item that ends (or loops) after a set time.
#pragma once

#include "engine/core/Scheduler.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/StateAnimationItems.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

inline NameId nm(const char* text)
{
    return NameId(text);
}

inline std::string nameOf(const BaseNode* node)
{
    return node ? std::string(node->getName().getName().c_str()) : std::string("null");
}

// One line per event seen by any probe node: "<node>:<event id>[:<state name>]".
using EventLog = std::vector<std::string>;

class ProbeNode : public BaseNode
{
public:
    ProbeNode(const char* name, BaseNode* parentNode = nullptr, EventLog* eventLog = nullptr)
        : BaseNode(ContentRef(), parentNode, nullptr), log(eventLog)
    {
        setName(nm(name));
    }

    bool onEvent(CEvent* event) override
    {
        if (log && recorded.count(event->getTypeId()))
            log->push_back(describe(event));
        if (hook)
            hook(event);
        // Read first: the node may be gone once its own handling returns.
        bool forced = handled.count(event->getTypeId()) > 0;
        bool result = BaseNode::onEvent(event);
        return forced || result;
    }

    bool hitTest(const Vector2& point) override { return hittable && isPointInBounds(point); }

    std::string describe(CEvent* event) const
    {
        std::string line = nameOf(this) + ":" + std::to_string(event->getTypeId());
        if (auto* report = eventCast<CChildAnimStateFinishedEvent>(event))
            line += ":" + std::string(report->stateName.getName().c_str()) + "@" + nameOf(report->node);
        else if (auto* group = eventCast<CAnimStateFinishedEvent>(event))
            line += ":" + std::string(group->stateName.getName().c_str()) + "@" + nameOf(group->node);
        else if (auto* start = eventCast<CAnimStateStartedEvent>(event))
            line += ":" + std::string(start->stateName.getName().c_str());
        else if (auto* childStart = eventCast<CChildAnimStateStartedEvent>(event))
            line += ":" + std::string(childStart->stateName.getName().c_str());
        else if (auto* left = eventCast<CStateLeftEvent>(event))
            line += std::string(":") + left->reportedName.getName().c_str() + (left->interrupted ? ":i" : "");
        else if (auto* entered = eventCast<CStateEnteredEvent>(event))
            line += std::string(":") + entered->reportedName.getName().c_str();
        return line;
    }

    EventLog* log;
    std::set<s32> recorded{76, 77, 78, 80, 82, 84};
    std::set<s32> handled;
    // Runs before the node's own handling of every event.
    std::function<void(CEvent*)> hook;
    bool hittable = false;
};

// A scene root: the scheduler its nodes' states run on.
class TestScene : public ProbeNode
{
public:
    TestScene(const char* name, CScheduler* sceneScheduler, EventLog* eventLog = nullptr)
        : ProbeNode(name, nullptr, eventLog), scheduler(sceneScheduler)
    {
    }

    CScheduler* getSceneScheduler() const override { return scheduler; }

    CScheduler* scheduler;
};

// A scene manager that keeps what is queued to it, holding a reference to each listener and event.
class TestManager : public BaseNode
{
public:
    struct Queued
    {
        RefPtr<CEventListener> listener;
        s32 mode;
        RefPtr<CEvent> event;
    };

    TestManager() : BaseNode(ContentRef(), nullptr, nullptr) {}

    bool isDepthSorted() const override { return sortByDepth; }
    void enqueueEvent(CEventListener* listener, s32 mode, CEvent* event) override
    {
        queue.push_back({RefPtr<CEventListener>::shared(listener), mode, RefPtr<CEvent>::shared(event)});
    }

    bool sortByDepth = false;
    std::vector<Queued> queue;
};

// Runs for `duration` scheduler milliseconds, then reports to its state; a looping item reports at
// its first loop and keeps running. Its seeks are written to a log as "<label>@<time>".
class TestItem : public Base
{
public:
    explicit TestItem(u32 itemDuration = 0, bool itemLoops = false,
                      std::vector<std::string>* seekLog = nullptr, const char* itemLabel = "")
        : duration(itemDuration), loops(itemLoops), log(seekLog), label(itemLabel)
    {
    }

    void seek(f32 time, bool apply) override
    {
        elapsed = u32(time);
        if (apply && log)
            log->push_back(label + "@" + std::to_string(elapsed));
    }
    f32 getCurrentTime() const override { return f32(elapsed); }
    u32 getDuration() const override { return duration; }

    bool stop(bool finish, bool report) override
    {
        if (finish && log)
            log->push_back(label + ":finish");
        return Base::stop(finish, report);
    }

    bool onTimer(u32 ms) override
    {
        elapsed += ms;
        if (elapsed < duration)
            return true;
        if (loops)
        {
            elapsed -= duration;
            if (running)
                postFinished(s32(elapsed), true);
            return getScheduler() != nullptr;
        }
        // As a KeyFrame at its last key: leave, report, and answer false even when the report
        // started the state again and the item joined anew.
        setScheduler(nullptr);
        if (running)
            postFinished(s32(elapsed), false);
        return false;
    }

    void readXml(IXMLReader* reader, BaseNode*, CContentManager*, const StringW& elementName) override
    {
        duration = u32(reader->getAttributeValueAsInt(StringW("Duration"), 0));
        if (reader->isEmptyElement())
            return;
        while (reader->read())
        {
            if (reader->getNodeType() == XmlNodeType::ElementEnd && reader->getNodeName() == elementName)
                return;
        }
    }

    void writeXml(IXMLWriter* writer, CContentManager*, const StringW& elementName) const override
    {
        StringW text{int(duration)};
        writer->writeElement(elementName.c_str(), true, u"Type", u"Test", u"Duration", text.c_str());
        writer->writeLineBreak();
    }

    Base* clone(BaseNode*, BaseNode*) const override
    {
        TestItem* copy = new TestItem(duration, loops, log, label.c_str());
        copy->setName(name);
        return copy;
    }

    u32 duration;
    bool loops;
    u32 elapsed = 0;
    std::vector<std::string>* log;
    std::string label;
};

// A KeyFrame read from its animator element.
inline RefPtr<KeyFrame> readKeyFrame(const std::string& xml)
{
    RefPtr<IXMLReader> reader = readerOver(xml);
    EXPECT_TRUE(readToFirstElement(reader.get()));
    RefPtr<KeyFrame> item(new KeyFrame());
    item->readXml(reader.get(), nullptr, nullptr, StringW(u"Animator"));
    return item;
}

// A state with the given items: each duration makes one animator (0: none).
inline CNodeState* makeState(const char* name, std::initializer_list<u32> durations, const char* next = "")
{
    CNodeState* state = new CNodeState(nm(name));
    state->setNextState(nm(next));
    for (u32 duration : durations)
    {
        TestItem* item = new TestItem(duration);
        state->addAnimator(item);
        item->drop();
    }
    return state;
}

// Enters the state into the node, which keeps its own reference.
inline void giveState(BaseNode* node, CNodeState* state)
{
    node->addState(state);
    state->drop();
}
