// GCursorNode: loading the cursor scene, following the mouse and choosing between the drawn cursor
// and the system arrow.
#include "game/shell/CursorNode.h"

#include "engine/app/Application.h"
#include "engine/content/ProfileStore.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/CursorControl.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/BaseSceneNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameSettings.h"

namespace
{
// The selected player's "WindowsCursor", false without a player.
bool playerWantsWindowsCursor()
{
    CProfile* player = getSelectedPlayer();
    return player && player->getBool(SettingKey::WindowsCursor);
}

ICursorControl* systemCursor()
{
    CApplication* application = CApplication::getInstance();
    return application ? application->getCursorControl() : nullptr;
}

NameId defaultCursorState()
{
    static const NameId name("DefaultCursor");
    return name;
}
} // namespace

GCursorNode::GCursorNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SceneNode(ref, parentNode, manager)
{
    CScheduledObject::setInterval(0);
    systemCursorStates.append(defaultCursorState());
}

GCursorNode::~GCursorNode()
{
    CScheduledObject::setScheduler(nullptr);
}

BaseNode* GCursorNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GCursorNode>(this, parentNode, manager);
}

const StringW& GCursorNode::getTypeName() const
{
    static const StringW name(u"GCursorNode");
    return name;
}

const StringW& GCursorNode::getClassName() const
{
    return getTypeName();
}

s32 GCursorNode::getTypeId() const
{
    return TypeId;
}

bool GCursorNode::isKindOf(s32 id) const
{
    return id == TypeId || SceneNode::isKindOf(id);
}

void GCursorNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!isVisible())
        return;
    SceneNode::collectRenderables(list);
    list.append(RenderEntry{this, 0, 10000.0f});
}

void GCursorNode::render(IVideoDriver* driver, u32)
{
    if (!driver || !isVisible())
        return;
    refreshIfDirty();
    Array<RenderEntry> entries;
    for (BaseNode* child : children)
        child->collectRenderables(entries);
    QuadBatch* batch = driver->get2DRenderer();
    if (batch)
    {
        batch->flush();
        batch->begin();
    }
    for (const RenderEntry& entry : entries)
        entry.node->render(driver, 0);
    if (batch)
        batch->end();
}

void GCursorNode::attachToScheduler(CScheduler* scheduler)
{
    if (scheduler != SceneNode::getScheduler())
    {
        CScheduledObject::setScheduler(scheduler);
        SceneNode::setScheduler(scheduler);
        setSceneLinks(sceneManager, this);
    }
    GGameApplication* game = GGameApplication::getInstance();
    if (!cursorScene && game && game->getContentManager())
    {
        // A missing cursor scene leaves a node that follows the mouse and draws nothing.
        if (BaseNode* loaded = loadSceneNode(game->getContentManager(), StringW(u"scenes/Cursor.qscn"), true))
        {
            cursorScene = loaded;
            addChild(loaded);
            loaded->drop();
        }
    }
    useWindowsCursor = playerWantsWindowsCursor();
    updateSystemCursor();
    setDefaultCursor();
    onTimer(0);
}

void GCursorNode::setCursorState(NameId state)
{
    if (!cursorScene)
        return;
    previousState = currentState;
    currentState = state;
    cursorScene->setState(state, nullptr, state);
}

void GCursorNode::restorePreviousState()
{
    if (!cursorScene)
        return;
    std::swap(currentState, previousState);
    cursorScene->setState(currentState, nullptr, currentState);
}

void GCursorNode::setDefaultCursor()
{
    setCursorState(defaultCursorState());
}

void GCursorNode::setUseWindowsCursor(bool on)
{
    useWindowsCursor = on;
    updateSystemCursor();
}

void GCursorNode::setInsideWindow(bool inside)
{
    if (inside == insideWindow)
        return;
    insideWindow = inside;
    useWindowsCursor = inside ? playerWantsWindowsCursor() : true;
}

void GCursorNode::updateSystemCursor()
{
    ICursorControl* system = systemCursor();
    if (!isVisible())
    {
        if (system && system->isVisible())
            system->setVisible(false);
        return;
    }
    if (useWindowsCursor)
    {
        if (system && !system->isVisible())
            system->setVisible(true);
        if (cursorScene)
            cursorScene->setVisible(systemCursorStates.linearSearch(currentState) == -1);
        return;
    }
    if (system && system->isVisible())
        system->setVisible(false);
    if (cursorScene)
        cursorScene->setVisible(true);
}

bool GCursorNode::onTimer(u32)
{
    ICursorControl* system = systemCursor();
    CApplication* application = CApplication::getInstance();
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    const Position2D<s32> point = system ? system->getPosition() : Position2D<s32>();
    const Dimension2D<s32> screen = driver ? driver->getScreenSize() : Dimension2D<s32>();
    if (point.x >= 0 && point.x <= screen.width && point.y >= 0 && point.y <= screen.height)
        setInsideWindow(true);
    else if (insideWindow)
    {
        insideWindow = false;
        useWindowsCursor = true;
    }
    updateSystemCursor();
    if (cursorScene && !cursorScene->isVisible())
        return true;
    setPosition(Vector3(f32(point.x), f32(point.y), 0.0f));
    updateAbsoluteTransform();
    return true;
}
