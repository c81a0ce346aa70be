// The node that owns the scenes on screen: replaces, pushes and pops them with transition states,
// shows message boxes over their parent, routes input to the active scene only, queues events for
// later delivery, deletes nodes after each flush and draws its scenes sorted by depth.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/List.h"
#include "engine/core/Map.h"
#include "engine/core/ScheduledObject.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/RenderListSorter.h"

class CScheduler;
class SceneNode;
class TemplateCollectionNode;

// One pending scene change seen from one scene.
struct SceneTransition
{
    SceneNode* oldScene = nullptr; // no reference
    NameId oldState;
    SceneNode* newScene = nullptr; // no reference
    NameId newState;
    bool keepOld = true;
    bool oldStaysVisible = false;
};

// An event waiting for the next flush; the entry holds a reference to the listener and the event.
struct QueuedEvent
{
    CEventListener* listener = nullptr;
    s32 mode = 0;
    CEvent* event = nullptr;
};

// What the scene manager needs of a message box, whose class lives with the other ready-made
// nodes: that library installs these at start-up.
struct MessageBoxHooks
{
    // A new box (kind 8, a SceneNode) with one reference for the caller, no parent and no manager.
    SceneNode* (*create)() = nullptr;
    void (*setContents)(SceneNode* box, const Array<StringW>& buttonTexts, const StringW& title,
                        const StringW& body) = nullptr;
    // The index of the button that closed the box.
    s32 (*getResult)(const SceneNode* box) = nullptr;
};

class SceneManager : public BaseNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = 24;
    static constexpr s32 MessageBoxTypeId = 8;

    SceneManager(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~SceneManager() override;

    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    bool onEvent(CEvent* event) override;
    bool forwardEventUp(s32 mode, CEvent* event) override;
    bool forwardEventDown(s32 mode, CEvent* event) override;
    bool isDepthSorted() const override { return sortByDepth; }
    void enqueueEvent(CEventListener* listener, s32 mode, CEvent* event) override;
    // The flush.
    bool onTimer(u32 elapsedMs) override;

    static void setMessageBoxHooks(const MessageBoxHooks& hooks);
    static const MessageBoxHooks& getMessageBoxHooks();

    void setTemplateCollection(TemplateCollectionNode* collection);
    TemplateCollectionNode* getTemplateCollection() const { return templateCollection; }
    SceneNode* getActiveScene() const { return activeScene; }
    void setSortByDepth(bool value) { sortByDepth = value; }
    bool getSortByDepth() const { return sortByDepth; }

    // Scene changes; false (null) means refused with nothing changed. The empty state names stand
    // for the defaults.
    bool replaceScenes(SceneNode* scene, NameId inState = NameId());
    bool pushScene(SceneNode* oldScene, SceneNode* newScene, NameId outState, NameId inState,
                   bool oldStaysVisible);
    bool popToScene(SceneNode* fromScene, SceneNode* toScene, NameId outState = NameId(),
                    NameId inState = NameId());
    SceneNode* showMessageBox(SceneNode* parentScene, NameId templateName, const Array<StringW>& buttonTexts,
                              const StringW& title, const StringW& body);
    virtual bool onSceneStateFinished(CEvent* event);

    bool isInTransition(const SceneNode* scene) const;
    SceneTransition findTransition(const SceneNode* scene) const;
    void removeTransition(const SceneNode* scene);
    const Array<SceneTransition>& getTransitions() const { return transitions; }

    // Frame services.
    void setScheduler(CScheduler* scheduler);
    // Takes a reference to both; delivered at the next flush.
    void queueEvent(CEventListener* listener, s32 mode, CEvent* event);
    // No reference taken; removed from the manager after the next flush.
    void deleteLater(BaseNode* node);
    void renderScenes(IVideoDriver* driver);
    void flushEvents();
    void processDeletions();
    void attachScheduler(SceneNode* scene);
    void detachScheduler(BaseNode* scene);
    using BaseNode::getSceneScheduler;
    CScheduler* getSceneScheduler(const BaseNode* scene) const;
    u32 getQueuedEventCount() const { return eventQueue.getSize(); }
    u32 getPendingDeletionCount() const { return deletionList.getSize(); }

private:
    // Events 45 and 47 {oldScene, newScene, forward} to scene: 45 to its onEvent, 47 to its onEvent,
    // else up the tree.
    void sendScene45And47(SceneNode* scene, SceneNode* oldScene, SceneNode* newScene, bool forward);
    void sendReapply(SceneNode* scene);

    TemplateCollectionNode* templateCollection = nullptr; // one reference
    Map<BaseNode*, CScheduler*> sceneSchedulers;          // one reference per value
    SceneNode* activeScene = nullptr;                     // no reference
    Array<SceneTransition> transitions;
    bool sortByDepth = false;
    Array<RenderEntry> renderList;
    RenderListSorter renderSorter;
    Array<BaseNode*> deletionList; // no references
    List<QueuedEvent> eventQueue;
    bool flushing = false;
};
