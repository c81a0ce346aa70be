/*
 * Exercises events and event listeners. The first tests pin each event type's id, the set of ids
 * it counts as a kind of, its category mask and the check that eventCast makes. The listener tests
 * drive two helper listeners: CProbe, which logs every entry point called on it and returns preset
 * answers, and CMapped, which sends render events to a handler of its own through dispatchEvent.
 * Together they pin the delivery modes, the order in which pre-handlers, the map handler and
 * post-handlers run, duplicates and removal, and what happens when handlers are added or removed
 * during a dispatch.
 */
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
std::set<s32> kindsOf(const CEvent& event)
{
    // Collects every id from -5 to 4999 that isKindOf accepts, so any extra or missing kind shows
    // in the set.
    std::set<s32> kinds;
    for (s32 id = -5; id < 5000; ++id)
        if (event.isKindOf(id))
            kinds.insert(id);
    return kinds;
}

// Records the entry points it is called through and answers as told.
class CProbe : public CEventListener
{
public:
    // log is not owned and must outlive the probe, since every entry point writes to it.
    CProbe(std::string probeName, std::vector<std::string>* probeLog)
        : name(std::move(probeName)), log(probeLog)
    {
    }

    bool onEvent(CEvent*) override
    {
        // Logs before calling onHandle, so any change the hook makes shows after this probe's own
        // entry.
        log->push_back(name + ".handle");
        if (onHandle)
            onHandle();
        return handles;
    }
    // The entry carries the mode, as in up3, so the log shows which mode forwarded upward.
    bool forwardEventUp(s32 mode, CEvent*) override
    {
        log->push_back(name + ".up" + std::to_string(mode));
        return upHandles;
    }
    bool forwardEventDown(s32 mode, CEvent*) override
    {
        log->push_back(name + ".down" + std::to_string(mode));
        return downHandles;
    }

    std::string name;
    std::vector<std::string>* log;
    bool handles = false;
    bool upHandles = false;
    bool downHandles = false;
    // Optional hook run inside onEvent, used to change handler lists in the middle of a dispatch.
    std::function<void()> onHandle;
};

// A listener with an event map of one entry (render events), dispatching the standard way.
class CMapped : public CEventListener
{
public:
    explicit CMapped(std::vector<std::string>* mappedLog) : log(mappedLog) {}

    bool onEvent(CEvent* event) override
    {
        // Passes handleRender as the map handler only for render events; any other type gets none,
        // so only pre- and post-handlers can take it.
        return dispatchEvent(event, event->getTypeId() == CRenderEvent::TypeId ? &handleRender : nullptr);
    }

    // Logs map, runs the optional hook, then answers with mapHandles.
    bool onRender()
    {
        log->push_back("map");
        if (onMapHandler)
            onMapHandler();
        return mapHandles;
    }

    static bool handleRender(CEventListener* listener, CEvent*)
    {
        // The static_cast relies on dispatchEvent calling back with this CMapped as the listener.
        return static_cast<CMapped*>(listener)->onRender();
    }

    std::vector<std::string>* log;
    bool mapHandles = false;
    std::function<void()> onMapHandler;
};
} // namespace

TEST(EventTest, TypeIdsKindsAndCategories)
{
    RefPtr<CEvent> key(new CKeyDownEvent(u'a', 65, true, false, 0, false));
    RefPtr<CEvent> render(new CRenderEvent);
    RefPtr<CEvent> wheel(new CMouseWheelEvent(1, 2, 0, -1.0f));
    RefPtr<CEvent> driver(new CVideoDriverCreatedEvent(nullptr));
    RefPtr<CEvent> quit(new CApplicationQuitEvent);
    // Every event counts as kind 0 and as its own type id, plus the other ids listed; key down
    // gives 0, 3, 4 and 37.
    EXPECT_EQ(kindsOf(*key), (std::set<s32>{0, 3, 4, 37}));
    EXPECT_EQ(kindsOf(*render), (std::set<s32>{0, 2, 20}));
    EXPECT_EQ(kindsOf(*wheel), (std::set<s32>{0, 3, 5, 36}));
    EXPECT_EQ(kindsOf(*driver), (std::set<s32>{0, 1, 12}));
    EXPECT_EQ(kindsOf(*quit), (std::set<s32>{0, 2, 25}));

    struct Case
    {
        CEvent* event;
        s32 id;
        u32 category;
    };
    CWindowResizedEvent resized(640, 480);
    CKeyUpEvent keyUp(0, 16, true, false, 0, false);
    CMouseLeftUpEvent leftUp(3, 4, 0);
    CUpdateEvent update;
    CWindowActivateEvent activate(true);
    CAudioDriverReleasedEvent audioReleased;
    CEventSystemFlowCloseRequest close;
    const Case cases[] = {
        {key.get(), 37, 4}, {render.get(), 20, 2},   {wheel.get(), 36, 8}, {driver.get(), 12, 1},
        {&resized, 16, 1},  {&keyUp, 38, 4},         {&leftUp, 30, 8},     {&update, 19, 2},
        {&activate, 22, 2}, {&audioReleased, 13, 1}, {&close, 24, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.event->getTypeId(), c.id);
        EXPECT_EQ(c.event->getCategoryMask(), c.category) << c.id;
        EXPECT_TRUE(c.event->isKindOf(0));
        // Each event returns the same class-name object, compared by address.
        EXPECT_EQ(&c.event->getClassName(), &key->getClassName());
    }
    EXPECT_TRUE(key->getClassName() == StringW("#thisClassName"));
    // Values set at construction: an update event steps by 1, and the resize event keeps the width
    // it was given.
    EXPECT_EQ(update.step, 1u);
    EXPECT_EQ(resized.width, 640);
}

TEST(EventTest, EventCastChecksTheKind)
{
    RefPtr<CEvent> key(new CKeyDownEvent(u'x', 88, false, true, 0, true));
    // A null event casts to null.
    EXPECT_EQ(eventCast<CKeyDownEvent>(static_cast<CEvent*>(nullptr)), nullptr);
    // An event of any other type, even a related key event, casts to null.
    EXPECT_EQ(eventCast<CKeyUpEvent>(key.get()), nullptr);
    EXPECT_EQ(eventCast<CRenderEvent>(key.get()), nullptr);
    // The matching type gives back the same object, with the fields expected from the constructor:
    // control and alt set, shift clear.
    CKeyDownEvent* down = eventCast<CKeyDownEvent>(key.get());
    ASSERT_EQ(down, key.get());
    EXPECT_EQ(down->character, u'x');
    EXPECT_EQ(down->virtualKey, 88u);
    EXPECT_TRUE(down->control && down->alt && !down->shift);
}

TEST(EventListenerTest, DeliveryModes)
{
    struct Case
    {
        s32 mode;
        bool handles, upHandles, downHandles;
        std::vector<std::string> calls;
        bool result;
    };
    // Read from the table: mode 0 only handles; 1 handles, then forwards down if unhandled; 2
    // forwards down, then handles if the forward declined; 3 and 4 do the same upward; any other
    // mode calls nothing and returns false. The result is that of the last call made.
    const Case cases[] = {
        {0, false, true, true, {"p.handle"}, false},
        {0, true, false, false, {"p.handle"}, true},
        {1, true, false, true, {"p.handle"}, true},
        {1, false, false, true, {"p.handle", "p.down1"}, true},
        {1, false, false, false, {"p.handle", "p.down1"}, false},
        {2, true, false, true, {"p.down2"}, true},
        {2, true, false, false, {"p.down2", "p.handle"}, true},
        {2, false, false, false, {"p.down2", "p.handle"}, false},
        {3, true, true, false, {"p.handle"}, true},
        {3, false, true, false, {"p.handle", "p.up3"}, true},
        {4, true, true, false, {"p.up4"}, true},
        {4, true, false, false, {"p.up4", "p.handle"}, true},
        {5, true, true, true, {}, false},
        {-1, true, true, true, {}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        // A fresh log and probe for each case keep entries from earlier cases out.
        RefPtr<CProbe> probe(new CProbe("p", &log));
        probe->handles = c.handles;
        probe->upHandles = c.upHandles;
        probe->downHandles = c.downHandles;
        CRenderEvent event;
        EXPECT_EQ(probe->deliverEvent(c.mode, &event), c.result) << "mode " << c.mode;
        EXPECT_EQ(log, c.calls) << "mode " << c.mode;
    }
}

TEST(EventListenerTest, PreMapAndPostHandlerOrder)
{
    struct Case
    {
        bool preHandles, mapHandles, postHandles, withPost;
        std::vector<std::string> calls;
        bool result;
    };
    // Pre-handlers run first, then the map handler, then post-handlers, stopping at the first that
    // handles; if none handles, the result is false.
    const Case cases[] = {
        {true, true, true, true, {"pre.handle"}, true},
        {false, true, true, true, {"pre.handle", "map"}, true},
        {false, false, true, true, {"pre.handle", "map", "post.handle"}, true},
        {false, false, false, true, {"pre.handle", "map", "post.handle"}, false},
        {false, false, false, false, {"pre.handle", "map"}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        RefPtr<CMapped> listener(new CMapped(&log));
        RefPtr<CProbe> pre(new CProbe("pre", &log)), post(new CProbe("post", &log));
        pre->handles = c.preHandles;
        post->handles = c.postHandles;
        listener->mapHandles = c.mapHandles;
        listener->addPreHandler(pre.get());
        if (c.withPost)
            listener->addPostHandler(post.get());
        CRenderEvent event;
        // CMapped's onEvent goes through dispatchEvent, which runs the handler lists around the
        // map entry.
        EXPECT_EQ(listener->onEvent(&event), c.result);
        EXPECT_EQ(log, c.calls);
    }

    // An event the map does not know goes from the pre- to the post-handlers.
    std::vector<std::string> log;
    RefPtr<CMapped> listener(new CMapped(&log));
    RefPtr<CProbe> post(new CProbe("post", &log));
    listener->addPostHandler(post.get());
    CUpdateEvent update;
    // Update events have no map entry, so only the post-handler runs, and it declines.
    EXPECT_FALSE(listener->onEvent(&update));
    EXPECT_EQ(log, (std::vector<std::string>{"post.handle"}));
}

TEST(EventListenerTest, DuplicateHandlersAndRemoval)
{
    std::vector<std::string> log;
    RefPtr<CEventListener> host(new CEventListener);
    RefPtr<CProbe> a(new CProbe("a", &log)), b(new CProbe("b", &log));
    host->addPreHandler(a.get());
    host->addPreHandler(b.get());
    // Adding a again keeps a second entry rather than ignoring the duplicate.
    host->addPreHandler(a.get());
    CRenderEvent event;
    EXPECT_FALSE(host->callPreHandlers(&event));
    EXPECT_EQ(log, (std::vector<std::string>{"a.handle", "b.handle", "a.handle"}));

    log.clear();
    // Removes one occurrence of a, the first, leaving b and then a.
    host->removePreHandler(a.get());
    host->callPreHandlers(&event);
    EXPECT_EQ(log, (std::vector<std::string>{"b.handle", "a.handle"}));

    log.clear();
    host->removePreHandler(a.get());
    host->removePreHandler(a.get()); // absent: nothing
    b->handles = true;
    // With a gone and b handling, the call reports true.
    EXPECT_TRUE(host->callPreHandlers(&event));
    EXPECT_EQ(log, (std::vector<std::string>{"b.handle"}));
    // A listener with no post-handlers reports the event as not handled.
    EXPECT_FALSE(RefPtr<CEventListener>(new CEventListener)->callPostHandlers(&event));
}

TEST(EventListenerTest, HandlersChangedDuringDispatch)
{
    std::vector<std::string> log;
    RefPtr<CEventListener> host(new CEventListener);
    RefPtr<CProbe> a(new CProbe("a", &log)), b(new CProbe("b", &log)), c(new CProbe("c", &log));
    // a removes b and adds c: b is not offered this event, c first gets the next one.
    a->onHandle = [&]
    {
        host->removePreHandler(b.get());
        host->addPreHandler(c.get());
    };
    host->addPreHandler(a.get());
    host->addPreHandler(b.get());
    CRenderEvent event;
    host->callPreHandlers(&event);
    // b's removal takes effect at once, and c, added during the pass, is not reached in it.
    EXPECT_EQ(log, (std::vector<std::string>{"a.handle"}));

    log.clear();
    // a removes itself while being called, and the next handler, c, is still offered the event.
    a->onHandle = [&] { host->removePreHandler(a.get()); };
    host->callPreHandlers(&event);
    EXPECT_EQ(log, (std::vector<std::string>{"a.handle", "c.handle"}));

    // A post-handler that the map handler adds to an empty list waits for the next event.
    log.clear();
    RefPtr<CMapped> mapped(new CMapped(&log));
    RefPtr<CProbe> late(new CProbe("late", &log));
    mapped->onMapHandler = [&]
    {
        // late is added only while the post-handler list is empty, so the second event does not
        // add it again.
        if (mapped->getPostHandlers().isEmpty())
            mapped->addPostHandler(late.get());
    };
    // late joined during the map step and is not called for this event, so the result stays false.
    EXPECT_FALSE(mapped->onEvent(&event));
    EXPECT_EQ(log, (std::vector<std::string>{"map"}));
    log.clear();
    mapped->onEvent(&event);
    // On the next event late is in the list and runs after the map handler.
    EXPECT_EQ(log, (std::vector<std::string>{"map", "late.handle"}));
}
