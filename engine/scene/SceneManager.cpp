// SceneManager: scene changes and their transitions, message boxes and event routing.
// The frame services (queue, deletions, scene schedulers, rendering) are in SceneManagerFrame.cpp.
#include "engine/scene/SceneManager.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/CursorControl.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace
{
MessageBoxHooks& messageBoxHooks()
{
    // One hook set is shared by every SceneManager; setMessageBoxHooks replaces it for all of them
    // at once.
    static MessageBoxHooks hooks;
    return hooks;
}

bool isMessageBox(const BaseNode* node)
{
    // A null node is never a message box.
    return node && node->isKindOf(SceneManager::MessageBoxTypeId);
}
} // namespace

SceneManager::SceneManager(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    eventMask |= EVENT_CATEGORY_KEYBOARD | EVENT_CATEGORY_MOUSE | EVENT_CATEGORY_NODE;
    setInterval(0);
}

SceneManager::~SceneManager()
{
    // The queue holds one reference to each listener and each event, so every entry still waiting
    // is dropped here.
    renderList.clear();
    while (!eventQueue.isEmpty())
    {
        QueuedEvent entry = eventQueue.getLast()->element;
        eventQueue.popBack();
        entry.listener->drop();
        entry.event->drop();
    }
    // Scenes held elsewhere outlive the manager: they must not keep its schedulers.
    for (BaseNode* child : children)
    {
        if (SceneNode* scene = nodeCast<SceneNode>(child))
        {
            // Only scenes whose scheduler is one of this manager's own have it cleared; a
            // scheduler set on a scene by other code is left alone.
            if (sceneSchedulers.contains(child))
                scene->setScheduler(nullptr);
        }
    }
    // The map is moved into a local and emptied before any scheduler is dropped, so
    // sceneSchedulers is already empty while the drops run.
    Map<BaseNode*, CScheduler*> schedulers(std::move(sceneSchedulers));
    sceneSchedulers.clear();
    ISceneHost* host = getSceneHost();
    for (auto it = schedulers.begin(); it != schedulers.end(); ++it)
    {
        if (host)
            host->removeListener(it->value);
        it->value->drop();
    }
    removeAllChildren();
    deletionList.clear();
    if (templateCollection)
        templateCollection->drop();
    templateCollection = nullptr;
    transitions.clear();
}

void SceneManager::setMessageBoxHooks(const MessageBoxHooks& hooks)
{
    messageBoxHooks() = hooks;
}

const MessageBoxHooks& SceneManager::getMessageBoxHooks()
{
    return messageBoxHooks();
}

// Identity.

const EventMap& SceneManager::getEventMap()
{
    // Built once on first call, extending BaseNode's map with one entry that routes to
    // onSceneStateFinished.
    static const EventMap map =
        buildEventMap(&BaseNode::getEventMap(),
                      {{84, &callEventMethod<SceneManager, &SceneManager::onSceneStateFinished>}});
    return map;
}

BaseNode* SceneManager::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<SceneManager>(this, parentNode, manager);
}

const StringW& SceneManager::getTypeName() const
{
    static const StringW name("SceneManager");
    return name;
}

const StringW& SceneManager::getClassName() const
{
    return getTypeName();
}

s32 SceneManager::getTypeId() const
{
    return TypeId;
}

bool SceneManager::isKindOf(s32 id) const
{
    // Only TypeId and 0 match; the base class's isKindOf is not consulted.
    return id == TypeId || id == 0;
}

// A SceneManager writes and reads no properties of its own.
void SceneManager::saveProperties(CPropertySet*) const {}

void SceneManager::loadProperties(const CPropertySet*) {}

void SceneManager::setTemplateCollection(TemplateCollectionNode* collection)
{
    // The grab comes before the drop, so setting the collection it already holds cannot free it in
    // between.
    if (collection)
        collection->grab();
    if (templateCollection)
        templateCollection->drop();
    templateCollection = collection;
    // Clearing the collection with null sends no notice to the children.
    if (collection)
    {
        RefPtr<CEvent> changed(new CTemplateCollectionChangedEvent(collection));
        forwardEventDown(DELIVER_DOWN_THEN_HANDLE, changed.get());
    }
}

// Transition table.

bool SceneManager::isInTransition(const SceneNode* scene) const
{
    if (!scene)
        return false;
    // A null scene, or one that is neither leaving nor arriving in any entry, is not in
    // transition.
    for (const SceneTransition& entry : transitions)
    {
        if (entry.oldScene == scene || entry.newScene == scene)
            return true;
    }
    return false;
}

SceneTransition SceneManager::findTransition(const SceneNode* scene) const
{
    // The first matching entry wins; with no match, or a null scene, an empty SceneTransition
    // comes back, whose scenes match no real node.
    for (const SceneTransition& entry : transitions)
    {
        if (scene && (entry.oldScene == scene || entry.newScene == scene))
            return entry;
    }
    return SceneTransition{};
}

void SceneManager::removeTransition(const SceneNode* scene)
{
    for (u32 i = 0; i < transitions.getSize(); ++i)
    {
        if (scene && (transitions[i].oldScene == scene || transitions[i].newScene == scene))
        {
            // Only one entry is removed per call, which matters where pushScene and popToScene add
            // the same entry twice. eraseUnordered moves the last entry into the gap, so the
            // table's order changes.
            transitions.eraseUnordered(i);
            return;
        }
    }
}

// Scene changes.

void SceneManager::sendScene45And47(SceneNode* scene, SceneNode* oldScene, SceneNode* newScene, bool forward)
{
    RefPtr<CEvent> started(new CSceneTransitionStartEvent(oldScene, newScene, forward));
    RefPtr<CEvent> changed(new CSceneChangedEvent(oldScene, newScene, forward));
    scene->onEvent(started.get());
    // The start event goes only to the scene itself, while the change event climbs to its
    // ancestors if the scene does not handle it.
    if (!scene->onEvent(changed.get()))
        scene->forwardEventUp(DELIVER_HANDLE_THEN_UP, changed.get());
}

void SceneManager::sendReapply(SceneNode* scene)
{
    RefPtr<CEvent> reapply(new CReapplyTemplateEvent(this));
    // The template reapply goes to the scene first and reaches its descendants only if the scene
    // leaves it unhandled.
    if (!scene->onEvent(reapply.get()))
        scene->forwardEventDown(DELIVER_HANDLE_THEN_DOWN, reapply.get());
}

bool SceneManager::replaceScenes(SceneNode* scene, NameId inState)
{
    if (isInTransition(scene))
        return false;
    if (inState.isEmpty())
        inState = SceneNode::navTo();
    RefPtr<BaseNode> holdScene = RefPtr<BaseNode>::shared(scene);
    // The children are copied and grabbed first, so handlers of the leaving notices cannot free a
    // child or change the list being walked.
    Array<BaseNode*> current(children);
    for (BaseNode* child : current)
        child->grab();
    for (BaseNode* child : current)
    {
        // Every current child, scene or not, is queued for deletion; only scenes receive the
        // leaving notices, which have no new scene.
        deletionList.append(child);
        if (SceneNode* old = nodeCast<SceneNode>(child))
        {
            RefPtr<CEvent> started(new CSceneTransitionStartEvent(old, nullptr, true));
            RefPtr<CEvent> changed(new CSceneChangedEvent(old, nullptr, true));
            old->onEvent(started.get());
            old->onEvent(changed.get());
        }
    }
    for (BaseNode* child : current)
        child->drop();
    transitions.clear();
    activeScene = nullptr;
    // With a null scene the manager is simply emptied, and the call still succeeds.
    if (!scene)
        return true;

    attachScheduler(scene);
    addChild(scene);
    scene->setSceneLinks(this, scene);
    scene->setFocused(false);
    sendReapply(scene);
    sendScene45And47(scene, nullptr, scene, true);
    activeScene = scene;
    // With no old scene a single entry is enough; the scene's own finished in-state removes it.
    transitions.append(SceneTransition{nullptr, NameId(), scene, inState, true, false});
    scene->setStateRecursive(inState, nullptr, 1);
    return true;
}

bool SceneManager::pushScene(SceneNode* oldScene, SceneNode* newScene, NameId outState, NameId inState,
                             bool oldStaysVisible)
{
    if (!newScene || isInTransition(newScene))
        return false;
    if (outState.isEmpty())
        outState = SceneNode::navFrom();
    if (inState.isEmpty())
        inState = SceneNode::navTo();
    RefPtr<BaseNode> holdNew = RefPtr<BaseNode>::shared(newScene);
    RefPtr<BaseNode> holdOld = RefPtr<BaseNode>::shared(oldScene);

    if (oldScene && isInTransition(oldScene))
    {
        // Finish whatever oldScene is still doing before it is covered.
        SceneTransition entry = findTransition(oldScene);
        // The state oldScene is still playing is stopped: its out state if it was leaving, its in
        // state if it was arriving.
        oldScene->stopStateOnChildren(entry.oldScene == oldScene ? entry.oldState : entry.newState);
        for (const SceneTransition& rest : transitions)
        {
            // If another scene was handing over to oldScene, that scene's out state is stopped as
            // well.
            if (rest.newScene == oldScene && rest.oldScene)
            {
                SceneTransition copy = rest;
                copy.oldScene->stopStateOnChildren(copy.oldState);
                break;
            }
        }
    }

    BaseNode* insertionParent = this;
    // Without oldScene the new scene goes after the manager's last child, for example after B in
    // [A, B], or is simply added when there are no children.
    BaseNode* insertionPoint = children.isEmpty() ? nullptr : children[children.getSize() - 1];
    if (oldScene)
    {
        insertionParent = oldScene->getParent() ? oldScene->getParent() : this;
        insertionPoint = oldScene;
        oldScene->setFocused(false);
        sendScene45And47(oldScene, oldScene, newScene, true);
    }

    attachScheduler(newScene);
    newScene->setSceneBelow(oldScene);
    if (insertionPoint)
        insertionParent->insertChildAfter(newScene, insertionPoint);
    else
        insertionParent->addChild(newScene);
    newScene->setFocused(false);
    newScene->setSceneLinks(this, newScene);
    sendReapply(newScene);
    sendScene45And47(newScene, oldScene, newScene, true);
    // Without an old scene, activeScene is left as it was.
    if (oldScene)
        activeScene = newScene;

    SceneTransition entry{oldScene, outState, newScene, inState, true, oldStaysVisible};
    transitions.append(entry);
    // The entry goes in twice when there is an old scene. Each scene's finished state removes one
    // copy, so both scenes stay in transition until both have finished, whichever finishes first.
    if (oldScene)
        transitions.append(entry);
    if (oldScene)
        oldScene->setStateRecursive(outState, nullptr, 1);
    newScene->setStateRecursive(inState, nullptr, 1);
    return true;
}

bool SceneManager::popToScene(SceneNode* fromScene, SceneNode* toScene, NameId outState, NameId inState)
{
    if (!fromScene || !toScene || isInTransition(fromScene) || isInTransition(toScene))
        return false;
    Array<SceneNode*> between;
    SceneNode* walk = fromScene->getSceneBelow();
    // A looping chain ends the walk instead of hanging it.
    while (walk && walk != toScene && walk != fromScene && between.linearSearch(walk) < 0)
    {
        between.append(walk);
        walk = walk->getSceneBelow();
    }
    if (walk != toScene)
        return false;
    if (outState.isEmpty())
        outState = SceneNode::navBackFrom();
    if (inState.isEmpty())
        inState = SceneNode::navBackTo();
    RefPtr<BaseNode> holdFrom = RefPtr<BaseNode>::shared(fromScene);
    RefPtr<BaseNode> holdTo = RefPtr<BaseNode>::shared(toScene);

    for (SceneNode* scene : between)
        deletionList.append(scene);
    fromScene->setSceneBelow(toScene);
    fromScene->setFocused(false);
    toScene->setFocused(false);
    // toScene may have been hidden and its scheduler disabled when it was covered, so both are
    // restored before it animates back in.
    toScene->setVisible(true);
    if (CScheduler* scheduler = toScene->getScheduler())
        scheduler->setEnabled(true);

    bool box = isMessageBox(fromScene);
    // A message box leaves without notices or an in state for the scene below; its closed event is
    // sent when its out state finishes.
    if (!box)
    {
        RefPtr<CEvent> started(new CSceneTransitionStartEvent(fromScene, toScene, false));
        fromScene->onEvent(started.get());
        toScene->onEvent(started.get());
        RefPtr<CEvent> changed(new CSceneChangedEvent(fromScene, toScene, false));
        if (!fromScene->onEvent(changed.get()))
            fromScene->forwardEventUp(DELIVER_HANDLE_THEN_UP, changed.get());
        if (!toScene->onEvent(changed.get()))
            toScene->forwardEventUp(DELIVER_HANDLE_THEN_UP, changed.get());
    }

    activeScene = toScene;
    SceneTransition entry{fromScene, outState, toScene, inState, false, false};
    transitions.append(entry);
    // The doubled entry works as in pushScene. The single entry for a box is removed when the
    // box's out state finishes; keepOld is false, so that scene is then deleted.
    if (!box)
        transitions.append(entry);
    fromScene->setStateRecursive(outState, nullptr, 1);
    if (!box)
        toScene->setStateRecursive(inState, nullptr, 1);
    return true;
}

SceneNode* SceneManager::showMessageBox(SceneNode* parentScene, NameId templateName,
                                        const Array<StringW>& buttonTexts, const StringW& title,
                                        const StringW& body)
{
    const MessageBoxHooks& hooks = messageBoxHooks();
    // The call needs a parent scene that is not in transition, a template collection, and a create
    // hook; without any of these it returns null before creating anything.
    if (!parentScene || isInTransition(parentScene) || !templateCollection || !hooks.create)
        return nullptr;
    BaseNode* source = templateCollection->getTemplate(templateName);
    if (!source)
        return nullptr;
    SceneNode* box = hooks.create();
    if (!box)
        return nullptr;
    box->setBounds(source->getBounds());
    box->setTemplateName(templateName);
    if (hooks.setContents)
        hooks.setContents(box, buttonTexts, title, body);

    const Vector3& parentPosition = parentScene->getPosition();
    const Vector3 parentBounds = parentScene->getBounds();
    const Vector3 boxBounds = box->getBounds();
    // The box is centred on the parent in x and y and keeps the parent's z. A parent at x 100 with
    // width 800 and a box of width 400 gives x = 100 + (800 - 400) / 2 = 300.
    box->setPosition(Vector3(parentPosition.x + (parentBounds.x - boxBounds.x) * 0.5f,
                             parentPosition.y + (parentBounds.y - boxBounds.y) * 0.5f, parentPosition.z));

    // The parent plays no state of its own here. Its entry has keepOld and oldStaysVisible set,
    // and it stays unfocused until the box is popped back to it.
    parentScene->setFocused(false);
    attachScheduler(box);
    box->setSceneBelow(parentScene);
    BaseNode* insertionParent = parentScene->getParent() ? parentScene->getParent() : this;
    insertionParent->insertChildAfter(box, parentScene);
    box->setFocused(false);
    box->setSceneLinks(this, box);
    // The template was instantiated before the box knew its manager: fill it now.
    sendReapply(box);

    activeScene = box;
    // This single entry is removed when the box's in state finishes, which also focuses the box.
    transitions.append(SceneTransition{parentScene, NameId(), box, SceneNode::navTo(), true, true});
    box->setStateRecursive(SceneNode::navTo(), nullptr, 1);
    // This drop balances the reference obtained from hooks.create, so the caller gets the pointer
    // without a reference of its own.
    box->drop();
    return box;
}

bool SceneManager::onSceneStateFinished(CEvent* event)
{
    auto* finished = eventCast<CAnimStateFinishedEvent>(event);
    SceneNode* node = finished ? nodeCast<SceneNode>(finished->node) : nullptr;
    // Finished states of scenes owned by another manager, or of nodes that are not scenes, are
    // ignored.
    if (!node || node->getSceneManager() != this)
        return false;
    SceneTransition entry = findTransition(node);
    bool arrival;
    NameId expected;
    if (node == entry.oldScene)
    {
        arrival = false;
        expected = entry.oldState;
    }
    else if (node == entry.newScene)
    {
        arrival = true;
        expected = entry.newState;
    }
    else
    {
        return false;
    }
    // Only the state the transition waits for counts; any other animation finishing on the scene
    // leaves the entry in place.
    if (!(finished->stateName == expected))
        return false;

    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(node);
    if (arrival)
    {
        removeTransition(entry.newScene);
        RefPtr<CEvent> ended(new CSceneTransitionEndEvent(entry.oldScene, entry.newScene, entry.keepOld,
                                                          entry.oldStaysVisible));
        queueEvent(entry.newScene, DELIVER_HANDLE_THEN_UP, ended.get());
        entry.newScene->setFocused(true);
        // The arriving scene learns where the pointer already is, so hover states start right.
        ISceneHost* host = getSceneHost();
        if (ICursorControl* cursor = host ? host->getCursorControl() : nullptr)
        {
            const Position2D<s32> at = cursor->getPosition();
            RefPtr<CEvent> move(new CMouseMoveEvent(at.x, at.y, 0));
            queueEvent(entry.newScene, DELIVER_DOWN_THEN_HANDLE, move.get());
        }
        // Like every other path here, it returns false so the finished event keeps travelling.
        return false;
    }

    removeTransition(entry.oldScene);
    if (isMessageBox(entry.oldScene))
    {
        const MessageBoxHooks& hooks = messageBoxHooks();
        RefPtr<CEvent> closed(
            new CMessageBoxClosedEvent(hooks.getResult ? hooks.getResult(entry.oldScene) : -1));
        if (entry.newScene)
            queueEvent(entry.newScene, DELIVER_HANDLE, closed.get());
    }
    else
    {
        RefPtr<CEvent> ended(new CSceneTransitionEndEvent(entry.oldScene, entry.newScene, entry.keepOld,
                                                          entry.oldStaysVisible));
        queueEvent(entry.oldScene, DELIVER_HANDLE_THEN_UP, ended.get());
    }
    // A scene that is not kept is deleted later. A kept scene is either left visible, as under a
    // message box, or hidden together with every scene below it, whose schedulers are also
    // disabled.
    if (!entry.keepOld)
    {
        deleteLater(entry.oldScene);
    }
    else if (entry.oldStaysVisible)
    {
        entry.oldScene->setVisible(true);
    }
    else
    {
        // Walked with a record of the scenes seen: a chain that loops must not hang the game.
        Array<SceneNode*> seen;
        for (SceneNode* scene = entry.oldScene; scene && seen.linearSearch(scene) < 0;
             scene = scene->getSceneBelow())
        {
            seen.append(scene);
            scene->setVisible(false);
            if (CScheduler* scheduler = scene->getScheduler())
                scheduler->setEnabled(false);
        }
    }
    return false;
}

// Event routing.

bool SceneManager::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

bool SceneManager::forwardEventUp(s32 mode, CEvent* event)
{
    // When there is no parent, or the parent's mask excludes the event's category, nothing is
    // delivered and true is returned.
    if (parent && event && (parent->getEventMask() & event->getCategoryMask()))
        return parent->deliverEvent(mode, event);
    return true;
}

bool SceneManager::forwardEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    if (event->isKindOf(EVENT_ID_INPUT))
    {
        // Input reaches only the active scene, and only while it is a direct child of this manager
        // and not in transition; during scene changes, input is dropped.
        SceneNode* scene = activeScene;
        if (!scene || scene->getParent() != this || isInTransition(scene))
            return false;
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(scene);
        // The hovers the pointer left end first, so their leave notices come before the new
        // hover's: a leave handler that hides hints must not hide the one the new hover shows.
        ControlNode::endMissedHovers(scene, event);
        // The scene's descendants get the input first, and the scene itself handles it only if
        // none of them does.
        if (scene->forwardEventDown(DELIVER_DOWN_THEN_HANDLE, event))
            return true;
        return scene->onEvent(event);
    }
    // A manager that sits under another manager does not pass the three event ids tested here on
    // to its children.
    if (sceneManager && (event->isKindOf(42) || event->isKindOf(43) || event->isKindOf(44)))
        return false;
    // The children are tried in order, and only those whose mask accepts the category; the first
    // one to handle the event ends the delivery.
    for (u32 i = 0; i < children.getSize(); ++i)
    {
        BaseNode* child = children[i];
        if (!(child->getEventMask() & event->getCategoryMask()))
            continue;
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(child);
        if (child->deliverEvent(mode, event))
            return true;
    }
    return false;
}
