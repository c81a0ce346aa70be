// ControlNode: focus, hover, press and click, visual states, arrow-key navigation and templates.
#include "engine/scene/ControlNode.h"

#include "engine/core/Logger.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace
{
// Interned once on first use.
struct VisualNames
{
    // Interned once and compared against in fallbackState.
    NameId normal{"Normal"}, focus{"Focus"}, killFocus{"KillFocus"}, press{"Press"}, pressed{"Pressed"},
        killPressed{"KillPressed"}, normalHover{"NormalHover"}, normalKillHover{"NormalKillHover"},
        focusHover{"FocusHover"}, focusKillHover{"FocusKillHover"}, normalDisable{"NormalDisable"},
        focusDisable{"FocusDisable"};
};

const VisualNames& names()
{
    static const VisualNames instance;
    return instance;
}

// The templates being instantiated right now, outermost first: a template whose content asks for
// a template already on this chain would be filled again without end.
Array<NameId>& instantiationChain()
{
    // Used as a stack by instantiateTemplate: a name is pushed while nested templates are filled
    // and popped afterwards.
    static Array<NameId> chain;
    return chain;
}

template <class E> E* held(RefPtr<CEvent>& ref)
{
    return static_cast<E*>(ref.get());
}
} // namespace

ControlNode::ControlNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    eventMask |= 0x28u;
}

namespace
{
// The controls whose hover flag is set, so a move can end the hovers it no longer reaches.
Array<ControlNode*>& hoveredControls()
{
    static Array<ControlNode*> controls;
    return controls;
}

// eraseUnordered may reorder the list; nothing relies on its order.
void forgetHovered(ControlNode* control)
{
    Array<ControlNode*>& controls = hoveredControls();
    const s32 at = controls.linearSearch(control);
    if (at >= 0)
        controls.eraseUnordered(u32(at));
}
} // namespace

// Leaves the hovered list, so endMissedHovers never visits a destroyed control. The template root
// is detached before it is dropped, so it no longer points back at this control.
ControlNode::~ControlNode()
{
    if (hovered)
        forgetHovered(this);
    if (templateRoot)
    {
        templateRoot->parent = nullptr;
        templateRoot->drop();
        templateRoot = nullptr;
    }
    focusHolder.reset();
}

// Identity.

const PropertyTable& ControlNode::getPropertyTable() const
{
    // Built once, extending the base table with the control's fields and accessors.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeFieldRow<&ControlNode::DefaultFocusObjectName>("DefaultFocusObject"),
            makeFieldRow<&ControlNode::NavLeftObjectName>("NavLeftObjectName"),
            makeFieldRow<&ControlNode::NavRightObjectName>("NavRightObjectName"),
            makeFieldRow<&ControlNode::NavDownObjectName>("NavDownObjectName"),
            makeFieldRow<&ControlNode::NavUpObjectName>("NavUpObjectName"),
            makeAccessorRow<&ControlNode::getTemplateName, &ControlNode::setTemplateName>("TemplateName"),
            makeAccessorRow<&ControlNode::isEnabled, &ControlNode::setEnabled>("Enabled"),
            makeAccessorRow<&ControlNode::getPressMode, &ControlNode::setPressMode>("PressMode"),
            makeFieldRow<&ControlNode::WantFocus>("WantFocus"),
            makeFieldRow<&ControlNode::IsFocusOnHover>("IsFocusOnHover"),
            makeFieldRow<&ControlNode::HoverTrack>("HoverTrack"),
        });
    return table;
}

const EventMap& ControlNode::getEventMap()
{
    // Built once on top of the base map. Ids 52 to 66 are the request and click events of the
    // control events header.
    static const EventMap map = buildEventMap(
        &BaseNode::getEventMap(), {
                                      {56, &callEventMethod<ControlNode, &ControlNode::onHoverRequest>},
                                      {58, &callEventMethod<ControlNode, &ControlNode::onUnhoverRequest>},
                                      {60, &callEventMethod<ControlNode, &ControlNode::onFocusRequest>},
                                      {62, &callEventMethod<ControlNode, &ControlNode::onUnfocusRequest>},
                                      {52, &callEventMethod<ControlNode, &ControlNode::onPressRequest>},
                                      {54, &callEventMethod<ControlNode, &ControlNode::onReleaseRequest>},
                                      {66, &callEventMethod<ControlNode, &ControlNode::onPressFinished>},
                                      {26, &callEventMethod<ControlNode, &ControlNode::onMouseMove>},
                                      {27, &callEventMethod<ControlNode, &ControlNode::onMouseLeftDown>},
                                      {30, &callEventMethod<ControlNode, &ControlNode::onMouseLeftUp>},
                                      {37, &callEventMethod<ControlNode, &ControlNode::onKeyDown>},
                                      {38, &callEventMethod<ControlNode, &ControlNode::onKeyUp>},
                                  });
    return map;
}

BaseNode* ControlNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<ControlNode>(this, parentNode, manager);
}

const StringW& ControlNode::getTypeName() const
{
    static const StringW name("ControlNode");
    return name;
}

const StringW& ControlNode::getClassName() const
{
    return getTypeName();
}

s32 ControlNode::getTypeId() const
{
    return TypeId;
}

bool ControlNode::isKindOf(s32 id) const
{
    return id == TypeId || BaseNode::isKindOf(id);
}

// Maps a visual state the node lacks to a simpler one, for setState to try next. Chains end at
// "Normal" or "NormalHover", which have no substitute. For example, "Pressed" falls back to
// "Focus" and then "Normal". A name with no substitute gives an empty name, which ends the search.
NameId ControlNode::fallbackState(NameId name)
{
    const VisualNames& n = names();
    if (name == n.focus || name == n.killFocus || name == n.normalDisable || name == n.normalKillHover)
        return n.normal;
    if (name == n.focusDisable)
        return n.normalDisable;
    if (name == n.pressed || name == n.killPressed || name == n.press || name == n.focusKillHover)
        return n.focus;
    if (name == n.focusHover)
        return n.normalHover;
    return NameId();
}

// Directions are 0 left, 1 right, 2 down and 3 up; any other value reads as empty here and is
// ignored by the setter.
NameId ControlNode::getNavObjectName(u32 direction) const
{
    switch (direction)
    {
    case 0:
        return NavLeftObjectName;
    case 1:
        return NavRightObjectName;
    case 2:
        return NavDownObjectName;
    case 3:
        return NavUpObjectName;
    default:
        return NameId();
    }
}

void ControlNode::setNavObjectName(u32 direction, NameId name)
{
    switch (direction)
    {
    case 0:
        NavLeftObjectName = name;
        break;
    case 1:
        NavRightObjectName = name;
        break;
    case 2:
        NavDownObjectName = name;
        break;
    case 3:
        NavUpObjectName = name;
        break;
    default:
        break;
    }
}

// The node itself does not count, and null gives false.
bool ControlNode::isAncestorOf(const BaseNode* node) const
{
    for (const BaseNode* walk = node ? node->getParent() : nullptr; walk; walk = walk->getParent())
    {
        if (walk == this)
            return true;
    }
    return false;
}

// Queued rather than delivered, so notices arrive later, to this control and then its ancestors.
void ControlNode::queueOwn(CEvent* event)
{
    queueEvent(this, DELIVER_HANDLE_THEN_UP, event);
}

// Focus.

void ControlNode::setFocused(bool value)
{
    if (value == focused || (value && !WantFocus))
        return;
    focused = value;
    if (value)
    {
        eventMask |= EVENT_CATEGORY_KEYBOARD;
        RefPtr<CEvent> request(new CFocusRequestEvent(nullptr, this));
        forwardEventUp(DELIVER_HANDLE_THEN_UP, request.get());
        RefPtr<CEvent> notice(new CFocusedEvent(nullptr, this));
        queueOwn(notice.get());
        ControlNode* holder = focusHolder.get();
        if (!(holder && holder->getParent() == this && !holder->isGhost()))
            focusDefaultObject();
        applyFocusState();
        return;
    }
    eventMask &= ~u32(EVENT_CATEGORY_KEYBOARD);
    RefPtr<CEvent> notice(new CUnfocusedEvent(this, nullptr));
    queueOwn(notice.get());
    applyFocusState();
}

// A null target, or this control as target, focuses this control. A descendant target is recorded
// as focus holder. This control then focuses itself, which sends the request further up, and asks
// its subtree to drop focus everywhere except the target. The request always reports handled.
bool ControlNode::onFocusRequest(CEvent* event)
{
    auto* request = eventCast<CFocusRequestEvent>(event);
    if (!request)
        return true;
    BaseNode* target = request->target;
    if (!target || target == this)
    {
        setFocused(true);
    }
    else if (isAncestorOf(target))
    {
        focusHolder.assign(target);
        // Held across setFocused, whose handlers may release the target.
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(target);
        setFocused(true);
        RefPtr<CEvent> unfocus(new CUnfocusRequestEvent(nullptr, target));
        forwardEventDown(DELIVER_HANDLE, unfocus.get());
    }
    return true;
}

// Ignores requests aimed at itself or sent by another control. It returns false so the request
// keeps travelling.
bool ControlNode::onUnfocusRequest(CEvent* event)
{
    auto* request = eventCast<CUnfocusRequestEvent>(event);
    if (request && request->target != this && (!request->sender || request->sender == this))
        setFocused(false);
    return false;
}

// Offers focus to the named default child first. If that child does not take it, a request with no
// target goes down, which any control receiving it treats as aimed at itself.
void ControlNode::focusDefaultObject()
{
    RefPtr<CEvent> request(new CFocusRequestEvent(nullptr, nullptr));
    bool handled = false;
    if (!DefaultFocusObjectName.isEmpty())
    {
        if (BaseNode* child = findChild(DefaultFocusObjectName, 1))
            handled = child->onEvent(request.get());
    }
    if (!handled)
        forwardEventDown(DELIVER_HANDLE, request.get());
}

// Hover.

void ControlNode::setHovered(bool value)
{
    if (value == hovered)
        return;
    // The list is updated before any event goes out, so endMissedHovers sees the new state even
    // from inside the handlers.
    hovered = value;
    if (value)
        hoveredControls().append(this);
    else
        forgetHovered(this);
    if (value)
    {
        RefPtr<CEvent> request(new CHoverRequestEvent(nullptr, this));
        forwardEventUp(DELIVER_HANDLE_THEN_UP, request.get());
        RefPtr<CEvent> notice(new CHoveredEvent(nullptr, this));
        queueOwn(notice.get());
        // A control that does not want focus ignores this, in setFocused.
        if (IsFocusOnHover)
            setFocused(true);
    }
    else
    {
        RefPtr<CEvent> notice(new CUnhoveredEvent(this, nullptr));
        queueOwn(notice.get());
    }
    updateHoverVisual();
}

void ControlNode::setHoverTrack(bool value)
{
    HoverTrack = value;
}

// Works like onFocusRequest, except that a null target does nothing here.
bool ControlNode::onHoverRequest(CEvent* event)
{
    auto* request = eventCast<CHoverRequestEvent>(event);
    if (!request)
        return true;
    if (request->target == this)
    {
        setHovered(true);
    }
    else if (isAncestorOf(request->target))
    {
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(request->target);
        setHovered(true);
        RefPtr<CEvent> unhover(new CUnhoverRequestEvent(nullptr, request->target));
        forwardEventDown(DELIVER_HANDLE, unhover.get());
    }
    return true;
}

bool ControlNode::onUnhoverRequest(CEvent* event)
{
    auto* request = eventCast<CUnhoverRequestEvent>(event);
    if (request && request->target != this && (!request->sender || request->sender == this))
        setHovered(false);
    return false;
}

namespace
{
template <class E> bool readPoint(CEvent* event, Vector2& point)
{
    E* mouse = eventCast<E>(event);
    if (!mouse)
        return false;
    point = Vector2(static_cast<f32>(mouse->x), static_cast<f32>(mouse->y));
    return true;
}
} // namespace

// Only mouse move, left down and left up events carry a point. A hit on the control or on any
// visible, hittable part of its subtree counts.
bool ControlNode::isHit(CEvent* event)
{
    Vector2 point;
    if (!readPoint<CMouseMoveEvent>(event, point) && !readPoint<CMouseLeftDownEvent>(event, point) &&
        !readPoint<CMouseLeftUpEvent>(event, point))
        return false;
    return findHitNode(point) != nullptr;
}

// Ends the hover of tracking controls below root (root itself included) that are hidden somewhere
// on the way up to root, or no longer under the pointer. They are gathered and held first, because
// setHovered edits the hovered list being walked.
void ControlNode::endMissedHovers(BaseNode* root, CEvent* move)
{
    if (!root || !eventCast<CMouseMoveEvent>(move))
        return;
    Array<RefPtr<ControlNode>> missed;
    for (ControlNode* control : hoveredControls())
    {
        if (!control->HoverTrack)
            continue;
        bool below = false, shown = true;
        for (const BaseNode* node = control; node && !below; node = node->getParent())
        {
            below = node == root;
            shown = shown && node->isVisible();
        }
        if (below && (!shown || !control->isHit(move)))
            missed.append(RefPtr<ControlNode>::shared(control));
    }
    Array<RefPtr<BaseNode>> nested;
    for (const RefPtr<ControlNode>& control : missed)
    {
        control->setHovered(false);
        BaseNode* own = control->getSceneManager();
        if (own && own != root->getSceneManager() && nested.linearSearch(RefPtr<BaseNode>::shared(own)) < 0)
            nested.append(RefPtr<BaseNode>::shared(own));
    }
    // A control of a scene manager nested below root queues its leave there, and that manager
    // flushes after the one the move goes through: delivered now, the leave still comes before
    // the hover the move starts.
    for (const RefPtr<BaseNode>& manager : nested)
        if (SceneManager* inner = nodeCast<SceneManager>(manager.get()))
            inner->flushEvents();
}

// Reports the move handled only when it hits this control.
bool ControlNode::onMouseMove(CEvent* event)
{
    if (!HoverTrack || !event || !event->isKindOf(EVENT_ID_MOUSE))
        return false;
    bool hit = isHit(event);
    setHovered(hit);
    return hit;
}

// Press and click.

void ControlNode::setPressed(bool value)
{
    if (value == pressed)
        return;
    pressed = value;
    RefPtr<CEvent> notice(value ? static_cast<CEvent*>(new CPressedEvent(nullptr, this))
                                : static_cast<CEvent*>(new CReleasedEvent(this, nullptr)));
    queueOwn(notice.get());
    applyPressState();
}

// Only a request aimed at this control presses it, but every request reports handled.
bool ControlNode::onPressRequest(CEvent* event)
{
    auto* request = eventCast<CPressRequestEvent>(event);
    if (request && request->target == this)
        setPressed(true);
    return true;
}

bool ControlNode::onReleaseRequest(CEvent* event)
{
    auto* request = eventCast<CReleaseRequestEvent>(event);
    if (request && request->target != this && (!request->sender || request->sender == this))
        setPressed(false);
    return false;
}

// Only one click runs at a time: clickPending stays set until the "Press" visual ends in
// onStateFinished. pressed is cleared without a released notice, so the press visual gives way to
// "Press".
bool ControlNode::click()
{
    if (clickPending)
        return false;
    clickPending = true;
    pressed = false;
    RefPtr<CEvent> notice(new CClickedEvent(this));
    queueOwn(notice.get());
    enterPressState();
    return true;
}

// A finish from the template root becomes a child finish, so it counts toward the group counter
// set in setStateRecursive. The end of "Press" during a pending click restores the hover visual
// and raises the press finished event on this control, or sends it up if not handled here.
bool ControlNode::onStateFinished(CEvent* event)
{
    auto* finished = eventCast<CAnimStateFinishedEvent>(event);
    if (!finished)
        return false;
    if (templateRoot && finished->node == templateRoot)
    {
        // The template content counts as one member of this control's group.
        RefPtr<CEvent> child(new CChildAnimStateFinishedEvent(templateRoot, finished->stateName));
        onEvent(child.get());
        return true;
    }
    if (finished->stateName == names().press && clickPending)
    {
        clickPending = false;
        applyHoverState();
        RefPtr<CEvent> done(new CPressFinishedEvent(this));
        if (!onEvent(done.get()))
            forwardEventUp(DELIVER_HANDLE_THEN_UP, done.get());
        return true;
    }
    return false;
}

// Queues the completed click for scenes and other owners.
bool ControlNode::onPressFinished(CEvent*)
{
    RefPtr<CEvent> completed(new CControlPressedEvent(this));
    queueOwn(completed.get());
    return true;
}

// Press modes as the two handlers trace them. In 0 a down presses and focuses, and an up on the
// control clicks if still pressed. In 1 a down presses, focuses and clicks, and ups are ignored.
// In 2 a down is only consumed, and the up does all three. In 3 the down clicks, and the up tries
// again, which click refuses while the first one is pending.
bool ControlNode::onMouseLeftDown(CEvent* event)
{
    if (!event || !event->isKindOf(EVENT_ID_MOUSE) || !Enabled || !isHit(event))
        return false;
    // Held, because queued and forwarded handlers may release this control.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    if (PressMode != 2)
    {
        if (!clickPending)
            setPressed(true);
        setFocused(true);
        if (PressMode == 1 || PressMode == 3)
            click();
    }
    return true;
}

bool ControlNode::onMouseLeftUp(CEvent* event)
{
    if (!event || !event->isKindOf(EVENT_ID_MOUSE) || PressMode == 1)
        return false;
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    // An up that is off the control, or on a disabled one, cancels the press.
    if (!Enabled || !isHit(event))
    {
        setPressed(false);
        return false;
    }
    if (PressMode == 2 || PressMode == 3)
    {
        setPressed(true);
        setFocused(true);
        click();
        return true;
    }
    if (pressed)
        click();
    return false;
}

// The arrow keys (virtual keys 37 to 40) move focus. The target's name is read from the current
// focus holder, but the target is looked up with findChild on this control. It must be a control
// that wants focus.
bool ControlNode::onKeyDown(CEvent* event)
{
    auto* key = eventCast<CKeyDownEvent>(event);
    ControlNode* holder = focusHolder.get();
    if (!key || !holder)
        return false;
    NameId name;
    switch (key->virtualKey)
    {
    case 37:
        name = holder->NavLeftObjectName;
        break;
    case 38:
        name = holder->NavUpObjectName;
        break;
    case 39:
        name = holder->NavRightObjectName;
        break;
    case 40:
        name = holder->NavDownObjectName;
        break;
    default:
        return false;
    }
    if (name.isEmpty())
        return false;
    ControlNode* sibling = nodeCast<ControlNode>(findChild(name, 1));
    if (!sibling || !sibling->WantFocus)
        return false;
    sibling->setFocused(true);
    return true;
}

bool ControlNode::onKeyUp(CEvent*)
{
    return false;
}

// Enable state and visuals.

void ControlNode::setEnabled(bool value)
{
    Enabled = value;
    refreshVisualState();
}

// The unsigned cast makes negative modes large, so only 0 to 3 are accepted and anything else
// keeps the old mode.
void ControlNode::setPressMode(s32 mode)
{
    if (u32(mode) <= 3)
        PressMode = mode;
}

// Depth 1 applies the visual to the direct children only, with the fallback names for states they
// lack.
void ControlNode::playVisual(const char* name)
{
    setStateRecursive(NameId(name), &ControlNode::fallbackState, 1);
}

void ControlNode::enterPressState()
{
    playVisual("Press");
}

void ControlNode::applyHoverState()
{
    if (pressed)
        playVisual("Pressed");
    else if (hovered)
        playVisual(focused ? "FocusHover" : "NormalHover");
    else
        playVisual(focused ? "FocusKillHover" : "NormalKillHover");
}

// During a pending click the "Press" visual is playing, so "Pressed" is not started over it.
void ControlNode::applyPressState()
{
    if (pressed && !clickPending)
        playVisual("Pressed");
}

void ControlNode::updateHoverVisual()
{
    if (!Enabled || clickPending)
        return;
    if (hovered)
        playVisual(pressed ? "Pressed" : (focused ? "FocusHover" : "NormalHover"));
    else
        playVisual(pressed ? "KillPressed" : (focused ? "FocusKillHover" : "NormalKillHover"));
}

// Disabled visuals apply even during a click. Otherwise a pending click or a press keeps its own
// visual.
void ControlNode::applyFocusState()
{
    if (!Enabled)
    {
        playVisual(focused ? "FocusDisable" : "NormalDisable");
        return;
    }
    if (clickPending || pressed)
        return;
    if (focused)
        playVisual(hovered ? "FocusHover" : "Focus");
    else
        playVisual(hovered ? "NormalHover" : "KillFocus");
}

void ControlNode::refreshVisualState()
{
    applyFocusState();
}

// Templates.

void ControlNode::setTemplateName(NameId name)
{
    TemplateName = name;
    instantiateTemplate();
}

// Needs a scene manager with a template collection; without one, nothing happens and no template
// root is made. The template root is a ghost control parented to this one that holds the filled
// content. A name already on the instantiation chain is filled empty instead, which breaks
// self-inclusion. The name stays on the chain only while the change event goes down the content,
// which is when nested controls fill their own templates.
void ControlNode::instantiateTemplate()
{
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    TemplateCollectionNode* collection = manager ? manager->getTemplateCollection() : nullptr;
    if (!collection)
        return;
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    if (!templateRoot)
    {
        auto* root =
            new ControlNode(ContentRef(getSource().owner, StringW("TemplateRoot")), nullptr, sceneManager);
        root->setGhost(true);
        root->setParent(this);
        root->drop();
        templateRoot = root;
    }
    Array<NameId>& chain = instantiationChain();
    NameId name = TemplateName;
    if (!name.isEmpty() && chain.linearSearch(name) >= 0)
    {
        CLogger::getInstance()->log(
            String("Template \"") + name.getName() + "\" contains itself; the inner copy is left empty", 3);
        name = NameId();
    }
    // Held, since instantiate and the change handlers may release the root or the collection.
    RefPtr<BaseNode> root = RefPtr<BaseNode>::shared(templateRoot);
    RefPtr<BaseNode> keepCollection = RefPtr<BaseNode>::shared(collection);
    collection->instantiate(name, templateRoot);
    // World values are updated now, so the new content is placed correctly before the next
    // refresh.
    templateRoot->updateAbsoluteTransform();
    templateRoot->updateAbsoluteColor();
    chain.append(name);
    RefPtr<CEvent> changed(new CTemplateCollectionChangedEvent(collection));
    templateRoot->forwardEventDown(DELIVER_HANDLE_THEN_DOWN, changed.get());
    chain.erase(chain.getSize() - 1);
    refreshVisualState();
}

bool ControlNode::onReapplyTemplate(CEvent*)
{
    instantiateTemplate();
    return false;
}

bool ControlNode::onTemplateCollectionChanged(CEvent*)
{
    instantiateTemplate();
    return false;
}

// The template content is not reached through the children, so the event is passed to it here.
bool ControlNode::onDictionaryChanged(CEvent* event)
{
    if (templateRoot && !templateRoot->onEvent(event))
        templateRoot->forwardEventDown(DELIVER_HANDLE_THEN_DOWN, event);
    return false;
}

// Reports handled, so a started event stops at this control.
bool ControlNode::onStateStarted(CEvent*)
{
    return true;
}

// Template content in the node operations.

void ControlNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    refreshIfDirty();
    if (!ChildrenClipped)
    {
        if (templateRoot)
            templateRoot->collectRenderables(list);
        for (BaseNode* child : children)
            child->collectRenderables(list);
    }
    else if (!children.isEmpty() || templateRoot)
    {
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
    }
}

void ControlNode::render(IVideoDriver* driver, u32)
{
    // The template root draws under the control's own children.
    renderClipped(driver, templateRoot);
}

// The control itself is hit only through its template content.
bool ControlNode::hitTest(const Vector2& point)
{
    return Visible && CanBeHit && templateRoot && templateRoot->findHitNode(point);
}

// The template root is not among the children, so it is relinked here. The control is held through
// the relinking.
void ControlNode::setSceneLinks(BaseNode* manager, BaseNode* newScene)
{
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    BaseNode::setSceneLinks(manager, newScene);
    if (templateRoot)
        templateRoot->setSceneLinks(manager, newScene);
}

// The template root's state is stopped only when it has content, matching setStateRecursive.
void ControlNode::stopChildrenStates(bool finish)
{
    if (templateRoot && templateRoot->getChildCount() > 0 && templateRoot->currentState)
    {
        RefPtr<CNodeState> state = RefPtr<CNodeState>::shared(templateRoot->currentState);
        state->stop(finish);
        templateRoot->currentState = nullptr;
    }
    BaseNode::stopChildrenStates(finish);
}

// With template content, the group counts one extra member. For example, two children plus the
// template give 3, and the template's group finish is turned into a child finish in
// onStateFinished. The counter is set before the template root starts, so a finish inside its
// start is counted. The template root receives the full depth, while the children get setState and
// then the lowered depth, as in the base.
void ControlNode::setStateRecursive(NameId name, StateFallback fallback, s32 depth)
{
    bool withTemplate = templateRoot && templateRoot->getChildCount() > 0;
    if (!withTemplate)
    {
        BaseNode::setStateRecursive(name, fallback, depth);
        return;
    }
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    RefPtr<CEvent> started(new CAnimStateStartedEvent(this, name));
    onEvent(started.get());

    Array<BaseNode*> group(children);
    for (BaseNode* child : group)
        child->grab();
    groupStateCounters[name] = group.getSize() + 1;
    {
        RefPtr<BaseNode> root = RefPtr<BaseNode>::shared(templateRoot);
        root->setStateRecursive(name, fallback, depth);
    }
    for (BaseNode* child : group)
        child->setState(name, fallback, NameId());
    s32 lowered = -1;
    if (depth != -1)
        lowered = depth - 1;
    if (lowered == -1 || lowered > 0)
    {
        for (BaseNode* child : group)
            child->setStateRecursive(name, fallback, lowered);
    }
    for (BaseNode* child : group)
        child->drop();
}

// Both overrides update the template root, which the base recursion does not reach.
void ControlNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    if (templateRoot)
        templateRoot->updateAbsoluteTransform();
}

void ControlNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    if (templateRoot)
        templateRoot->updateAbsoluteColor();
}

bool ControlNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

// Input events are not passed down into a control that is hidden, unhittable or disabled.
bool ControlNode::blocksInput(const CEvent* event) const
{
    return event && event->isKindOf(EVENT_ID_INPUT) && (!Visible || !CanBeHit || !Enabled);
}

bool ControlNode::forwardEventDown(s32 mode, CEvent* event)
{
    if (blocksInput(event))
        return false;
    return BaseNode::forwardEventDown(mode, event);
}

// Copying and properties.

void ControlNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const ControlNode* control = nodeCast<ControlNode>(other);
    if (!control || control == this)
        return;
    Enabled = control->Enabled;
    PressMode = control->PressMode;
    WantFocus = control->WantFocus;
    HoverTrack = control->HoverTrack;
    IsFocusOnHover = control->IsFocusOnHover;
    DefaultFocusObjectName = control->DefaultFocusObjectName;
    NavLeftObjectName = control->NavLeftObjectName;
    NavRightObjectName = control->NavRightObjectName;
    NavDownObjectName = control->NavDownObjectName;
    NavUpObjectName = control->NavUpObjectName;
    TemplateName = control->TemplateName;
    if (templateRoot)
    {
        templateRoot->parent = nullptr;
        templateRoot->drop();
        templateRoot = nullptr;
    }
    if (control->templateRoot)
    {
        auto* root =
            new ControlNode(ContentRef(getSource().owner, StringW("TemplateRoot")), nullptr, sceneManager);
        root->setGhost(true);
        root->setParent(this);
        root->drop();
        templateRoot = root;
        control->templateRoot->cloneContentsInto(templateRoot);
    }
}

// Empty names are skipped. The flags are written only when they differ from these values: true for
// Enabled, WantFocus and HoverTrack, 0 for PressMode and false for IsFocusOnHover.
void ControlNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    const struct
    {
        const char* key;
        NameId value;
    } named[] = {{"DefaultFocusObjectName", DefaultFocusObjectName},
                 {"NavLeftObjectName", NavLeftObjectName},
                 {"NavRightObjectName", NavRightObjectName},
                 {"NavDownObjectName", NavDownObjectName},
                 {"NavUpObjectName", NavUpObjectName},
                 {"TemplateName", TemplateName}};
    for (const auto& entry : named)
    {
        if (!entry.value.isEmpty())
            properties->setString(entry.key, entry.value.getName());
    }
    if (!Enabled)
        properties->setBool("Enabled", false);
    if (PressMode != 0)
        properties->setInt("PressMode", PressMode);
    if (!WantFocus)
        properties->setBool("WantFocus", false);
    if (IsFocusOnHover)
        properties->setBool("IsFocusOnHover", true);
    if (!HoverTrack)
        properties->setBool("HoverTrack", false);
}

// Missing keys leave the fields unchanged. Enabled and PressMode go through their setters, so the
// visual refreshes and out-of-range modes are dropped. The template is instantiated last, after
// the other fields are loaded.
void ControlNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    auto readName = [properties](const char* key, NameId& field)
    {
        if (properties->hasValue(key))
            field = NameId(properties->getText(key));
    };
    readName("DefaultFocusObjectName", DefaultFocusObjectName);
    readName("NavLeftObjectName", NavLeftObjectName);
    readName("NavRightObjectName", NavRightObjectName);
    readName("NavDownObjectName", NavDownObjectName);
    readName("NavUpObjectName", NavUpObjectName);
    if (properties->hasValue("WantFocus"))
        WantFocus = properties->getBool("WantFocus");
    if (properties->hasValue("IsFocusOnHover"))
        IsFocusOnHover = properties->getBool("IsFocusOnHover");
    if (properties->hasValue("HoverTrack"))
        HoverTrack = properties->getBool("HoverTrack");
    if (properties->hasValue("Enabled"))
        setEnabled(properties->getBool("Enabled"));
    if (properties->hasValue("PressMode"))
        setPressMode(properties->getInt("PressMode"));
    if (properties->hasValue("TemplateName"))
    {
        TemplateName = NameId(properties->getText("TemplateName"));
        instantiateTemplate();
    }
}
