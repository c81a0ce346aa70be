// The base of every game scene: a per-frame update that runs while the scene is current, one
// overridable handler per engine event game scenes care about (with button and list sounds and
// optional back navigation on Esc and Enter), the aspect-ratio state scene files lay themselves
// out by, the developer statistics overlay, navigation through the loading scene, and content
// the scene keeps alive while it lives.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ScheduledObject.h"
#include "engine/scene/SceneNode.h"
#include "game/nodes/GameTypeIds.h"

class CContentManager;
class GBaseSceneNode;

// The scene's per-frame hook, a scheduled object of its own: the scheduler may hold it a little
// longer than the scene lives, and then it only answers false.
class GSceneUpdateObject : public CScheduledObject
{
public:
    explicit GSceneUpdateObject(GBaseSceneNode* scene);
    bool onTimer(u32 elapsedMs) override;
    void detach() { owner = nullptr; }

private:
    GBaseSceneNode* owner; // not a reference
};

class GBaseSceneNode : public SceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_BASE_SCENE;

    // The loading scene's preparation for a navigation (mode, scene name, keep-below-visible).
    using LoadingSceneSetup = void (*)(SceneNode* loadingScene, s32 mode, const StringW& name,
                                       bool keepBelowVisible);

    GBaseSceneNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GBaseSceneNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;

    // Esc or Enter released goes back one scene when backNavigation is set.
    bool onKeyUp(CEvent* event) override;
    // The handlers of the scene's event map; each result true stops the event in this scene.
    virtual bool onApplicationClose(CEvent* event);
    virtual bool onWindowActivation(CEvent* event);
    virtual bool onMessageBoxClosed(CEvent* event);
    virtual bool onSceneChanged(CEvent* event);
    virtual bool onSceneTransitionEnd(CEvent* event);
    virtual bool onTabSelected(CEvent* event);
    virtual bool onTabSwitched(CEvent* event);
    virtual bool onControlClicked(CEvent* event);
    virtual bool onControlPressed(CEvent* event);
    virtual bool onHoverEntered(CEvent* event);
    virtual bool onHoverLeft(CEvent* event);
    virtual bool onFocusGained(CEvent* event);
    virtual bool onFocusLost(CEvent* event);
    virtual bool onValueChanged(CEvent* event);
    virtual bool onListItemPressed(CEvent* event);
    virtual bool onListItemHovered(CEvent* event);
    virtual bool onListItemUnhovered(CEvent* event);
    virtual bool onVideoDriverCreated(CEvent* event);

    // Called through the update object at its interval while the scene is current; false leaves
    // the scheduler. Derived scenes call the base first.
    virtual bool update(u32 elapsedMs);

    // "Ratio_4/3", "Ratio_3/2", "Ratio_16/10" or "Ratio_16/9" for the desktop in full screen, else
    // for the driver's screen.
    NameId getAspectRatioState() const;
    // Keeps one reference to the object for the scene's lifetime; null is ignored.
    void holdContent(CRefCounted* object);
    // In developer mode, puts the statistics overlay on top unless the scene manager has one.
    void attachDebugStats();
    // Mode 0 main menu, 1 level map, 2 level: the whole chain is replaced by the loading scene;
    // 3: the loading scene is pushed above this scene for the scene file name. False when the
    // loading scene cannot be loaded.
    bool navigateViaLoading(s32 mode, const StringW& name, bool keepBelowVisible);
    static void setLoadingSceneSetup(LoadingSceneSetup setup);

    s32 getSceneTime() const { return sceneTime; }
    bool getBackNavigation() const { return backNavigation; }
    void setBackNavigation(bool value) { backNavigation = value; }
    GSceneUpdateObject* getUpdateObject() const { return updateObject; }
    u32 getHeldContentCount() const { return heldContent.getSize(); }

    // The four aspect-ratio state names, in the order of getAspectRatioIndex.
    static NameId aspectRatioState(u32 index);

protected:
    GSceneUpdateObject* updateObject;    // one reference
    Array<CRefCounted*> heldContent;     // one reference each
    s32 sceneTime = 0;                   // ms run with the focus since the last arrival
    bool backNavigation = false;
};

// The path's scene file loaded as scene content: its root node with one reference, or null. Without
// the cache the file is read anew.
BaseNode* loadSceneNode(CContentManager* contents, const StringW& path, bool useCache);
// The node when it is a scene, else null.
SceneNode* asSceneNode(BaseNode* node);
// The node when it is the statistics overlay, else null.
GBaseSceneNode* asDebugStatsScene(BaseNode* node);
