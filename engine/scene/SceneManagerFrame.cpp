// SceneManager frame services: the event queue and its flush, deferred deletion, the scenes' own
// schedulers, and collecting, sorting and drawing the render list.
#include "engine/core/Scheduler.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

void SceneManager::setScheduler(CScheduler* scheduler)
{
    CScheduledObject::setScheduler(scheduler);
}

void SceneManager::queueEvent(CEventListener* listener, s32 mode, CEvent* event)
{
    if (!listener || !event)
        return;
    listener->grab();
    event->grab();
    QueuedEvent entry{listener, mode, event};
    // Delivered from the back: between flushes in queuing order, during a flush right next.
    if (flushing)
        eventQueue.pushBack(entry);
    else
        eventQueue.pushFront(entry);
}

void SceneManager::enqueueEvent(CEventListener* listener, s32 mode, CEvent* event)
{
    queueEvent(listener, mode, event);
}

void SceneManager::deleteLater(BaseNode* node)
{
    if (node)
        deletionList.append(node);
}

bool SceneManager::onTimer(u32)
{
    flushEvents();
    return true;
}

void SceneManager::flushEvents()
{
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    bool outer = !flushing;
    flushing = true;
    while (!eventQueue.isEmpty())
    {
        QueuedEvent entry = eventQueue.getLast()->element;
        eventQueue.popBack();
        entry.listener->deliverEvent(entry.mode, entry.event);
        entry.listener->drop();
        entry.event->drop();
    }
    // A flush started from a handler of the outer flush leaves the deletions to that one.
    if (!outer)
        return;
    flushing = false;
    processDeletions();
}

void SceneManager::processDeletions()
{
    for (u32 i = 0; i < deletionList.getSize(); ++i)
    {
        // A node listed twice may be gone after its first removal: both steps look it up by
        // address before touching it.
        BaseNode* node = deletionList[i];
        detachScheduler(node);
        removeChild(node);
    }
    deletionList.clear();
}

void SceneManager::attachScheduler(SceneNode* scene)
{
    if (!scene)
        return;
    ISceneHost* host = getSceneHost();
    CScheduler* scheduler = host ? host->createScheduler() : new CScheduler();
    if (!scheduler)
        return;
    // A scene attached again keeps one scheduler, not one per attach.
    detachScheduler(scene);
    if (host)
        host->addListener(scheduler, 1000);
    sceneSchedulers.insert(scene, scheduler);
    scene->setScheduler(scheduler);
}

void SceneManager::detachScheduler(BaseNode* scene)
{
    auto found = sceneSchedulers.find(scene);
    if (found == sceneSchedulers.end())
        return;
    CScheduler* scheduler = found->value;
    sceneSchedulers.erase(scene);
    if (ISceneHost* host = getSceneHost())
        host->removeListener(scheduler);
    if (SceneNode* sceneNode = nodeCast<SceneNode>(scene))
    {
        if (sceneNode->getScheduler() == scheduler)
            sceneNode->setScheduler(nullptr);
    }
    scheduler->drop();
}

CScheduler* SceneManager::getSceneScheduler(const BaseNode* scene) const
{
    auto found = sceneSchedulers.find(const_cast<BaseNode*>(scene));
    return found != sceneSchedulers.end() ? found->value : nullptr;
}

void SceneManager::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    refreshIfDirty();
    list.append(RenderEntry{this, 0, absoluteTransform[14]});
}

void SceneManager::render(IVideoDriver* driver, u32)
{
    renderScenes(driver);
}

void SceneManager::renderScenes(IVideoDriver* driver)
{
    if (!driver)
        return;
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    refreshIfDirty();
    for (u32 i = 0; i < children.getSize(); ++i)
        children[i]->collectRenderables(renderList);
    // The array's own sorted mark: set by the sort, cleared by every append.
    if (sortByDepth)
        renderSorter.sort(renderList);
    QuadBatch* batch = driver->get2DRenderer();
    if (batch)
    {
        batch->flush();
        batch->begin();
    }
    // A sorted list visits the nodes out of their order in memory: the nodes a few entries ahead
    // (their first lines, where a node keeps what drawing reads) are fetched while one draws.
    constexpr u32 kAhead = 6;
    constexpr u32 kLines = 10;
    const u32 count = renderList.getSize();
    for (u32 i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
        {
            const char* ahead = reinterpret_cast<const char*>(renderList[i + kAhead].node);
            for (u32 line = 0; line < kLines; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        renderList[i].node->render(driver, 0);
    }
    if (batch)
        batch->end();
    // Emptied from the back, keeping the storage for the next frame.
    for (u32 i = renderList.getSize(); i > 0; --i)
        renderList.eraseUnordered(i - 1);
}
