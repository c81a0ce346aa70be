// GBaseSceneNode: the event map of game scenes, the update hook, aspect-ratio states, the debug
// overlay and navigation through the loading scene.
#include "game/shell/BaseSceneNode.h"

#include "engine/app/Application.h"
#include "engine/core/Scheduler.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/io/ContentTypes.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneControls.h"
#include "game/shell/ScreenAlignment.h"

namespace
{
// The engine's button class (check boxes and back buttons are kinds of it).
constexpr s32 kButtonTypeId = 10;

// A single setup hook shared by every scene in the file, set through setLoadingSceneSetup and run
// on each loading scene before it is shown.
GBaseSceneNode::LoadingSceneSetup loadingSceneSetup = nullptr;

// Binds a member handler to an event type id for the scene's event map.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}
} // namespace

GSceneUpdateObject::GSceneUpdateObject(GBaseSceneNode* scene) : owner(scene)
{
    // The update object starts with this interval; it runs only once onSceneTransitionEnd gives it
    // a scheduler.
    setInterval(30);
}

bool GSceneUpdateObject::onTimer(u32 elapsedMs)
{
    // Forwards each tick to the scene's update; gives false when there is no owner.
    return owner && owner->update(elapsedMs);
}

GBaseSceneNode::GBaseSceneNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SceneNode(ref, parentNode, manager), updateObject(new GSceneUpdateObject(this))
{
}

GBaseSceneNode::~GBaseSceneNode()
{
    // Each grab made in holdContent is matched by one drop here, duplicates included.
    for (CRefCounted* object : heldContent)
        object->drop();
    heldContent.clear();
    // The update object leaves its scheduler before it is dropped, so no later tick can call
    // update on a scene that is being destroyed.
    updateObject->setScheduler(nullptr);
    updateObject->detach();
    updateObject->drop();
}

BaseNode* GBaseSceneNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GBaseSceneNode>(this, parentNode, manager);
}

const StringW& GBaseSceneNode::getTypeName() const
{
    static const StringW name(u"GBaseSceneNode");
    return name;
}

const StringW& GBaseSceneNode::getClassName() const
{
    return getTypeName();
}

s32 GBaseSceneNode::getTypeId() const
{
    return TypeId;
}

bool GBaseSceneNode::isKindOf(s32 id) const
{
    return id == TypeId || SceneNode::isKindOf(id);
}

const EventMap& GBaseSceneNode::getEventMap()
{
    using S = GBaseSceneNode;
    // Built once on first use on top of ControlNode's map, so the handlers of the base class still
    // apply to events not listed here.
    static const EventMap map = buildEventMap(&ControlNode::getEventMap(),
                                              {
                                                  entry<S, &S::onApplicationClose>(25),
                                                  entry<S, &S::onWindowActivation>(22),
                                                  entry<S, &S::onMessageBoxClosed>(48),
                                                  entry<S, &S::onSceneChanged>(47),
                                                  entry<S, &S::onSceneTransitionEnd>(46),
                                                  entry<S, &S::onTabSelected>(51),
                                                  entry<S, &S::onTabSwitched>(50),
                                                  entry<S, &S::onControlClicked>(65),
                                                  entry<S, &S::onControlPressed>(67),
                                                  entry<S, &S::onHoverEntered>(57),
                                                  entry<S, &S::onHoverLeft>(59),
                                                  entry<S, &S::onFocusGained>(61),
                                                  entry<S, &S::onFocusLost>(63),
                                                  entry<S, &S::onValueChanged>(68),
                                                  entry<S, &S::onListItemPressed>(70),
                                                  entry<S, &S::onListItemHovered>(72),
                                                  entry<S, &S::onListItemUnhovered>(73),
                                                  entry<S, &S::onVideoDriverCreated>(12),
                                              });
    return map;
}

bool GBaseSceneNode::onEvent(CEvent* event)
{
    // Looks up the handler for the event's type in the map and lets dispatchEvent call it.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

// Handlers.

bool GBaseSceneNode::onKeyUp(CEvent* event)
{
    // The base class sees the key first; the scene takes the key only when back navigation is on.
    ControlNode::onKeyUp(event);
    if (!backNavigation)
        return false;
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key || (key->virtualKey != kKeyEscape && key->virtualKey != kKeyReturn))
        return false;
    // Escape or Return goes back as the back button would, and returning true swallows the key.
    goBack(0, navBackFrom(), navBackTo());
    return true;
}

bool GBaseSceneNode::onApplicationClose(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onWindowActivation(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onMessageBoxClosed(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onSceneChanged(CEvent* event)
{
    // The aspect-ratio state is applied again on every scene change, whichever scenes change.
    setStateRecursive(getAspectRatioState(), nullptr, 1);
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    // The scene that is left stops its updates; the scene that is entered adds the debug overlay,
    // unless it is the overlay itself, which would add itself again.
    if (changed->oldScene == this)
        updateObject->setScheduler(nullptr);
    else if (changed->newScene == this && !isKindOf(GAME_TYPE_DEBUG_STATS_SCENE))
        attachDebugStats();
    return false;
}

bool GBaseSceneNode::onSceneTransitionEnd(CEvent* event)
{
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    if (ended && ended->newScene == this)
    {
        // The scene clock restarts and updates begin only when the transition into this scene has
        // finished.
        sceneTime = 0;
        updateObject->setScheduler(getScheduler());
    }
    return false;
}

bool GBaseSceneNode::onTabSelected(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onTabSwitched(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onControlClicked(CEvent* event)
{
    const CClickedEvent* clicked = eventCast<CClickedEvent>(event);
    // Only button kinds make the click sound; other controls that raise clicks stay silent.
    if (clicked && clicked->control && clicked->control->isKindOf(kButtonTypeId))
        playSoundCue(GameNames::ButtonClick);
    return false;
}

bool GBaseSceneNode::onControlPressed(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onHoverEntered(CEvent* event)
{
    const CHoveredEvent* hovered = eventCast<CHoveredEvent>(event);
    if (hovered && hovered->target && hovered->target->isKindOf(kButtonTypeId))
        playSoundCue(GameNames::ButtonOver);
    return false;
}

bool GBaseSceneNode::onHoverLeft(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onFocusGained(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onFocusLost(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onValueChanged(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onListItemPressed(CEvent*)
{
    // List items always sound, whatever kind of node they are.
    playSoundCue(GameNames::ButtonClick);
    return false;
}

bool GBaseSceneNode::onListItemHovered(CEvent*)
{
    playSoundCue(GameNames::ButtonOver);
    return false;
}

bool GBaseSceneNode::onListItemUnhovered(CEvent*)
{
    return false;
}

bool GBaseSceneNode::onVideoDriverCreated(CEvent*)
{
    setStateRecursive(getAspectRatioState(), nullptr, 1);
    return false;
}

bool GBaseSceneNode::update(u32 elapsedMs)
{
    // Scene time grows only while the scene has focus, and the update never asks to stop.
    if (focused)
        sceneTime += s32(elapsedMs);
    return true;
}

// Layout, content and navigation.

NameId GBaseSceneNode::aspectRatioState(u32 index)
{
    static const NameId states[4] = {NameId("Ratio_4/3"), NameId("Ratio_3/2"), NameId("Ratio_16/10"),
                                     NameId("Ratio_16/9")};
    // An index out of range falls back to the first state, so index 3 gives "Ratio_16/9" and 7
    // gives "Ratio_4/3".
    return states[index < 4 ? index : 0];
}

NameId GBaseSceneNode::getAspectRatioState() const
{
    CApplication* application = CApplication::getInstance();
    GGameApplication* game = GGameApplication::getInstance();
    Dimension2D<s32> size;
    // In full screen the device's video mode gives the size, and in a window the driver's screen
    // size does; with neither the size stays default-constructed.
    if (game && game->getParams().fullScreen && application && application->getVideoModes())
        size = Dimension2D<s32>(application->getVideoModes()->device.width,
                                application->getVideoModes()->device.height);
    else if (application && application->getVideoDriver())
        size = application->getVideoDriver()->getScreenSize();
    return aspectRatioState(getAspectRatioIndex(size.width, size.height));
}

void GBaseSceneNode::holdContent(CRefCounted* object)
{
    // Null is ignored; a non-null object is grabbed here and dropped in the destructor.
    if (!object)
        return;
    object->grab();
    heldContent.append(object);
}

void GBaseSceneNode::attachDebugStats()
{
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    GGameApplication* game = GGameApplication::getInstance();
    // The overlay is added only in developer mode and only when the game and its scene manager
    // exist.
    if (!isDeveloperMode() || !manager || !game || !game->getSceneManager())
        return;
    // Scenes replaced a moment ago still count until their deletion is processed.
    for (BaseNode* child : manager->getChildren())
    {
        // At most one overlay: any debug stats scene among the manager's children, even one that
        // is about to be deleted, stops a second one.
        if (asDebugStatsScene(child))
            return;
    }
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    BaseNode* node = factory ? factory->createNode(StringW(u"GDebugStatsScene"),
                                                   ContentRef(game->getContentManager(), StringW()))
                             : nullptr;
    SceneNode* overlay = asSceneNode(node);
    if (overlay)
    {
        overlay->setName(NameId("GDebugStatsScene"));
        // The large z places the overlay in front of the other scenes.
        overlay->setPosition(Vector3(0.0f, 0.0f, 10000000.0f));
        game->getSceneManager()->pushScene(nullptr, overlay, NameId(), navTo(), false);
    }
    // The node made by the factory is dropped here in every case, whether or not it turned out to
    // be a scene and was pushed.
    if (node)
        node->drop();
}

void GBaseSceneNode::setLoadingSceneSetup(LoadingSceneSetup setup)
{
    loadingSceneSetup = setup;
}

bool GBaseSceneNode::navigateViaLoading(s32 mode, const StringW& name, bool keepBelowVisible)
{
    GGameApplication* game = GGameApplication::getInstance();
    if (!game)
        return false;
    // Loaded from the cache; a root that is not an intro scene is dropped and the navigation
    // fails.
    BaseNode* root = loadSceneNode(game->getContentManager(), StringW(u"scenes/IntroScene.qscn"), true);
    if (!root)
        return false;
    SceneNode* loading = root->isKindOf(GAME_TYPE_INTRO_SCENE) ? asSceneNode(root) : nullptr;
    if (!loading)
    {
        root->drop();
        return false;
    }
    // The hook set through setLoadingSceneSetup sets up the loading scene before it is pushed or
    // takes the place of the others.
    if (loadingSceneSetup)
        loadingSceneSetup(loading, mode, name, keepBelowVisible);
    // Mode 3 pushes the loading scene over the current scene; every other mode takes out every
    // scene, clears the overlay manager's template collection first, then adds the debug overlay
    // again.
    if (mode == 3)
    {
        pushScene(loading, keepBelowVisible, navFrom(), navTo());
    }
    else
    {
        if (SceneManager* overlay = game->getOverlaySceneManager())
            overlay->setTemplateCollection(nullptr);
        if (SceneManager* manager = nodeCast<SceneManager>(sceneManager))
            manager->replaceScenes(loading, NameId("NavToFirst"));
        attachDebugStats();
    }
    // The reference from loadSceneNode is dropped once the loading scene has been handed on.
    root->drop();
    return true;
}

BaseNode* loadSceneNode(CContentManager* contents, const StringW& path, bool useCache)
{
    if (!contents)
        return nullptr;
    const bool caching = contents->isCaching();
    // Without the cache, any cached copy is removed and caching is switched off for this load
    // only; the earlier setting is put back right after.
    if (!useCache)
    {
        if (CContentObject* cached = contents->findCached(ContentType::SceneNode, ContentRef(contents, path)))
            contents->removeFromCache(cached);
        contents->setCaching(false);
    }
    CContentObject* loaded = contents->load(ContentType::SceneNode, path, false);
    if (!useCache)
        contents->setCaching(caching);
    if (!loaded)
        return nullptr;
    // A loaded object of another content type is dropped, so the caller gets either a scene node
    // or null.
    if (loaded->getContentType() != ContentType::SceneNode)
    {
        loaded->drop();
        return nullptr;
    }
    // The caller gets the load's reference and must drop it.
    return static_cast<BaseNode*>(loaded);
}

SceneNode* asSceneNode(BaseNode* node)
{
    return nodeCast<SceneNode>(node);
}

GBaseSceneNode* asDebugStatsScene(BaseNode* node)
{
    // Relies on the type id check, so any node that reports the debug stats type is treated as a
    // GBaseSceneNode.
    return node && node->isKindOf(GAME_TYPE_DEBUG_STATS_SCENE) ? static_cast<GBaseSceneNode*>(node) : nullptr;
}
