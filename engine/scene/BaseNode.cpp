// BaseNode: identity, tree operations, event passing, property rows, cloning and weak pointers.
// Transforms, drawing and hit testing are in BaseNodeTransform.cpp; states in BaseNodeStates.cpp.
#include "engine/scene/BaseNode.h"

#include "engine/core/Logger.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/NodeState.h"

namespace
{
// A component within 0.000001 of its default, limits included, counts as the default.
bool differs(const Vector3& value, const Vector3& reference)
{
    // Inclusive band of 0.000001 on each axis: against a reference of 0, a component of 0.0000005
    // counts as the default and 0.00001 differs. A NaN component fails both comparisons, so it
    // counts as differing.
    const f32 epsilon = 0.000001f;
    return !(value.x >= reference.x - epsilon && value.x <= reference.x + epsilon) ||
           !(value.y >= reference.y - epsilon && value.y <= reference.y + epsilon) ||
           !(value.z >= reference.z - epsilon && value.z <= reference.z + epsilon);
}
} // namespace

CBaseUserData::~CBaseUserData() = default;

const StringW& CBaseUserData::getClassName() const
{
    // The function-local static is built on the first call, and every caller gets a reference to
    // that same string.
    static const StringW name(u"CBaseUserData");
    return name;
}

void NodeWeakPtrHolder::reset()
{
    // Does nothing when unregistered. Otherwise removeWeakPointer nulls node and takes the holder
    // out of that node's list.
    if (node)
        node->removeWeakPointer(this);
}

BaseNode::BaseNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : CContentObject(ref, ContentSharing::Prototype), sceneManager(manager)
{
    // Device, system and window, node notifications, 128 and game events.
    eventMask |= 0x10A3u;
    // addChild takes the parent's reference on top of the creator's. It also calls setSceneLinks
    // with the parent's scene manager and scene, which replaces the manager given here.
    if (parentNode)
        parentNode->addChild(this);
}

BaseNode::~BaseNode()
{
    // Holders are nulled directly rather than through removeWeakPointer, so the list is not edited
    // while it is walked. After this, a holder's reset does nothing.
    for (NodeWeakPtrHolder* holder : weakPointers)
        holder->node = nullptr;
    weakPointers.clear();
    // Each child loses this node's reference here, so a child held by nothing else is destroyed
    // before its states are cleared.
    removeAllChildren();
    clearStates();
    // Releases the single reference that setUserData took.
    if (userData)
        userData->drop();
    userData = nullptr;
}

// Identity.

const PropertyTable& BaseNode::getPropertyTable() const
{
    // Built once, on the first call. BaseNode's rows are appended after those of CPropertyObject's
    // table.
    static const PropertyTable table = buildPropertyTable(
        CPropertyObject::getPropertyTable(),
        {
            makeFieldRow<&BaseNode::Name>("Name"),
            makeFieldRow<&BaseNode::Visible>("Visible"),
            makeAccessorRow<&BaseNode::getPosition, &BaseNode::setPosition>("Position"),
            makeAccessorRow<&BaseNode::getRotation, &BaseNode::setRotation>("Rotation"),
            makeAccessorRow<&BaseNode::getScale, &BaseNode::setScale>("Scale"),
            makeAccessorRow<&BaseNode::getBounds, &BaseNode::setBounds>("Bounds"),
            makeAccessorRow<&BaseNode::getPivotPoint, &BaseNode::setPivotPoint>("PivotPoint"),
            makeAccessorRow<&BaseNode::getSkew, &BaseNode::setSkew>("Skew"),
            makeAccessorRow<&BaseNode::getTintColor, &BaseNode::setTintColor>("TintColor"),
            makeFieldRow<&BaseNode::DefaultState>("DefaultState"),
            makeFieldRow<&BaseNode::ChildrenClipped>("ChildrenClipped"),
            makeFieldRow<&BaseNode::CanBeHit>("CanBeHit"),
            makeFieldRow<&BaseNode::DebugDataVisible>("DebugDataVisible"),
            makeFieldRow<&BaseNode::BubbleAnimStateEvents>("BubbleAnimStateEvents"),
        });
    return table;
}

void BaseNode::saveProperties(CPropertySet* properties) const
{
    // With a null set, nothing is written.
    if (!properties)
        return;
    // Only values that differ from their defaults are written. A Scale of (1, 1, 1.0000005) is
    // skipped, while (1, 1, 2) is written.
    if (!Name.isEmpty())
        properties->setString("Name", Name.getName());
    if (!Visible)
        properties->setBool("Visible", false);
    if (differs(Position, Vector3(0.0f, 0.0f, 0.0f)))
        properties->setVector3d("Position", Position);
    if (differs(Rotation, Vector3(0.0f, 0.0f, 0.0f)))
        properties->setVector3d("Rotation", Rotation);
    if (differs(Scale, Vector3(1.0f, 1.0f, 1.0f)))
        properties->setVector3d("Scale", Scale);
    // Through the virtual getter, as a class that sizes itself answers it.
    if (differs(getBounds(), Vector3(100.0f, 100.0f, 0.0f)))
        properties->setVector3d("Bounds", getBounds());
    // Unlike the Vector3 keys, these two are compared exactly, so any nonzero component is
    // written.
    if (PivotPoint.x != 0.0f || PivotPoint.y != 0.0f)
        properties->setVector2d("PivotPoint", PivotPoint);
    if (Skew.x != 0.0f || Skew.y != 0.0f)
        properties->setVector2d("Skew", Skew);
    // The default is opaque white; any other packed value is written.
    if (TintColor.color != 0xFFFFFFFFu)
        properties->setColor("TintColor", TintColor);
    if (NodeLayout != 0)
        properties->setInt("NodeLayout", NodeLayout);
    if (!DefaultState.isEmpty())
        properties->setString("DefaultState", DefaultState.getName());
    if (ChildrenClipped)
        properties->setBool("ChildrenClipped", true);
    if (!CanBeHit)
        properties->setBool("CanBeHit", false);
    if (DebugDataVisible)
        properties->setBool("DebugDataVisible", true);
    if (BubbleAnimStateEvents)
        properties->setBool("BubbleAnimStateEvents", true);
}

void BaseNode::loadProperties(const CPropertySet* properties)
{
    // With a null set, the node is left unchanged.
    if (!properties)
        return;
    // Each key looked up in this order; an entry whose type is unknown holds no value and counts
    // as absent. DebugDataVisible is written but never read.
    if (PropertyRef value = properties->get("Name"))
        Name = propertyToNameId(value.get());
    if (PropertyRef value = properties->get("Visible"))
        Visible = getBoolValue(value.get());
    // Transform and colour keys go through their setters, while the flags and names are assigned
    // to the fields directly.
    if (PropertyRef value = properties->get("Position"))
        setPosition(getVector3dValue(value.get()));
    if (PropertyRef value = properties->get("Rotation"))
        setRotation(getVector3dValue(value.get()));
    if (PropertyRef value = properties->get("Scale"))
        setScale(getVector3dValue(value.get()));
    if (PropertyRef value = properties->get("Bounds"))
        setBounds(getVector3dValue(value.get()));
    if (PropertyRef value = properties->get("PivotPoint"))
        setPivotPoint(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("Skew"))
        setSkew(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("TintColor"))
        setTintColor(getColorValue(value.get()));
    if (PropertyRef value = properties->get("NodeLayout"))
        NodeLayout = getIntValue(value.get());
    if (PropertyRef value = properties->get("DefaultState"))
        DefaultState = propertyToNameId(value.get());
    if (PropertyRef value = properties->get("CanBeHit"))
        CanBeHit = getBoolValue(value.get());
    if (PropertyRef value = properties->get("BubbleAnimStateEvents"))
        BubbleAnimStateEvents = getBoolValue(value.get());
    if (PropertyRef value = properties->get("ChildrenClipped"))
        ChildrenClipped = getBoolValue(value.get());
}

const EventMap& BaseNode::getEventMap()
{
    // Built once, on the first call, with no base map. onEvent finds handlers here by event id, so
    // an id not listed finds no handler.
    static const EventMap map =
        buildEventMap(nullptr, {
                                   {42, &callEventMethod<BaseNode, &BaseNode::onReapplyTemplate>},
                                   {43, &callEventMethod<BaseNode, &BaseNode::onTemplateCollectionChanged>},
                                   {44, &callEventMethod<BaseNode, &BaseNode::onDictionaryChanged>},
                                   {74, &callEventMethod<BaseNode, &BaseNode::onEvent74>},
                                   {75, &callEventMethod<BaseNode, &BaseNode::onAnimationFinished>},
                                   {76, &callEventMethod<BaseNode, &BaseNode::onStateStarted>},
                                   {77, &callEventMethod<BaseNode, &BaseNode::onStateEnded>},
                                   {80, &callEventMethod<BaseNode, &BaseNode::onChildStateFinished>},
                                   {84, &callEventMethod<BaseNode, &BaseNode::onStateFinished>},
                               });
    return map;
}

BaseNode* BaseNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    // cloneNodeAs builds a new BaseNode, runs copyFrom and then postLoad. It drops the creation
    // reference when a parent holds the node.
    return cloneNodeAs<BaseNode>(this, parentNode, manager);
}

const StringW& BaseNode::getTypeName() const
{
    static const StringW name("BaseNode");
    return name;
}

const StringW& BaseNode::getClassName() const
{
    // The class name is the same string as the type name.
    return getTypeName();
}

s32 BaseNode::getTypeId() const
{
    return TypeId;
}

bool BaseNode::isKindOf(s32 id) const
{
    // Only id 0 matches here.
    return id == TypeId;
}

// Tree.

bool BaseNode::isSelfOrAncestor(const BaseNode* node) const
{
    // Walks the parent links to the root, so the cost grows with depth. A null node is never
    // matched, because the loop stops at null before comparing.
    for (const BaseNode* walk = this; walk; walk = walk->parent)
    {
        if (walk == node)
            return true;
    }
    return false;
}

bool BaseNode::refusesAsChild(const BaseNode* child) const
{
    // Example: A is the parent of B and B->addChild(A) is called. Walking up from B reaches A, so
    // A is refused.
    if (!isSelfOrAncestor(child))
        return false;
    // The tree would become a cycle that every walk follows forever.
    CLogger::getInstance()->log("A node cannot become a child of its own descendant; not attached", 3);
    return true;
}

void BaseNode::addChild(BaseNode* child)
{
    if (!child || child == this || refusesAsChild(child))
        return;
    // Grabbed before the old parent's removeChild drops its reference, so a child held only by
    // that parent survives the move.
    child->grab();
    if (child->parent)
        child->parent->removeChild(child);
    // A ghost gets the reference and the parent link but no entry in children.
    if (!child->ghost)
        children.append(child);
    child->parent = this;
    // Pushes the new manager and scene through the whole subtree. Each node in it enters its
    // default state when the scene is non-null.
    child->setSceneLinks(sceneManager, scene);
}

void BaseNode::insertChildAfter(BaseNode* child, BaseNode* sibling)
{
    if (!child || child == this || refusesAsChild(child))
        return;
    child->grab();
    if (child->parent)
        child->parent->removeChild(child);
    child->parent = this;
    child->setSceneLinks(sceneManager, scene);
    if (child->ghost)
        return;
    if (!sibling)
    {
        // A null sibling puts the child first.
        children.insert(child, 0);
        return;
    }
    s32 index = children.linearSearch(sibling);
    // A sibling not found among the children puts the child last. Example: [A, B, C] with sibling
    // B gives index 1, so the child is inserted at 2, giving [A, B, X, C].
    if (index < 0)
        children.append(child);
    else
        children.insert(child, u32(index) + 1);
}

bool BaseNode::removeChild(BaseNode* child)
{
    // A null child, or one that is not listed, returns false and nothing is changed.
    s32 index = child ? children.linearSearch(child) : -1;
    if (index < 0)
        return false;
    child->parent = nullptr;
    // With a null scene, the detached subtree enters no default state.
    child->setSceneLinks(nullptr, nullptr);
    // setSceneLinks may have changed the list: look again before taking the entry out.
    index = children.linearSearch(child);
    if (index >= 0)
        children.erase(u32(index));
    // The drop comes after the entry is erased, because it may destroy the child.
    child->drop();
    return true;
}

void BaseNode::removeAllChildren()
{
    // Taken out first, so that nodes destroyed by the release find the list already empty.
    Array<BaseNode*> removed(std::move(children));
    // Cleared explicitly, so the list is certainly empty whatever the move left in it.
    children.clear();
    for (BaseNode* child : removed)
    {
        child->parent = nullptr;
        child->sceneManager = nullptr;
    }
    // Dropped in a second pass, so every link is cleared before any child's destructor can run.
    for (BaseNode* child : removed)
        child->drop();
}

void BaseNode::setParent(BaseNode* newParent)
{
    // Refused before anything changes: the node stays where it was.
    if (newParent && newParent->refusesAsChild(this))
        return;
    // Keeps this node alive through removeChild's drop when the old parent held its last
    // reference.
    grab();
    if (parent)
        parent->removeChild(this);
    parent = newParent;
    // addChild finds parent already equal to newParent. Its removeChild call finds nothing, and it
    // then appends and grabs, balanced by the drop below. Passing the current parent moves this
    // node to the end of its list.
    if (newParent)
        newParent->addChild(this);
    drop();
}

void BaseNode::setSceneLinks(BaseNode* manager, BaseNode* newScene)
{
    sceneManager = manager;
    scene = newScene;
    // Runs again on each call that carries a scene, so every re-attachment re-enters the default
    // state.
    if (scene)
        enterDefaultState();
    for (u32 i = 0; i < children.getSize(); ++i)
    {
        // Held so the child survives if entering its state detaches it. The size is re-read on
        // each step.
        RefPtr<BaseNode> child = RefPtr<BaseNode>::shared(children[i]);
        child->setSceneLinks(manager, newScene);
    }
}

BaseNode* BaseNode::findChild(NameId name, s32 depth) const
{
    for (BaseNode* child : children)
    {
        if (child->Name == name)
            return child;
    }
    // Depth trace: 0 becomes -1 (no limit); 1 or any value below it other than -1 returns after
    // the direct children; 3 recurses with 2, which recurses with 1, so three levels are searched.
    if (depth != -1)
    {
        if (depth == 0)
            depth = -1;
        else if (depth <= 1)
            return nullptr;
        else
            --depth;
    }
    for (BaseNode* child : children)
    {
        if (BaseNode* found = child->findChild(name, depth))
            return found;
    }
    return nullptr;
}

CScheduler* BaseNode::getSceneScheduler() const
{
    return nullptr;
}

bool BaseNode::isDepthSorted() const
{
    return false;
}

void BaseNode::enqueueEvent(CEventListener*, s32, CEvent*) {}

void BaseNode::setUserData(CBaseUserData* data)
{
    // Returns early for the same pointer, so the node never drops and then re-grabs data whose
    // only reference it holds.
    if (data == userData)
        return;
    // The new data is grabbed before the old one is dropped.
    if (data)
        data->grab();
    if (userData)
        userData->drop();
    userData = data;
}

// Events.

bool BaseNode::onEvent(CEvent* event)
{
    // Always BaseNode's static map, not a derived class's one.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

bool BaseNode::forwardEventUp(s32 mode, CEvent* event)
{
    // Forwarded only when the parent's mask shares a bit with the event's category. Otherwise the
    // result is false, as if unhandled.
    if (parent && event && (parent->getEventMask() & event->getCategoryMask()))
        return parent->deliverEvent(mode, event);
    return false;
}

bool BaseNode::forwardEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    // Children are tried from last to first, and the walk stops at the first one that handles the
    // event.
    u32 i = children.getSize();
    while (i > 0)
    {
        // A handler may have removed children meanwhile.
        if (i > children.getSize())
        {
            i = children.getSize();
            continue;
        }
        --i;
        BaseNode* child = children[i];
        if (!(child->getEventMask() & event->getCategoryMask()))
            continue;
        // Keeps the child alive through its own delivery, even if a handler removes it from this
        // node.
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(child);
        if (child->deliverEvent(mode, event))
            return true;
    }
    return false;
}

void BaseNode::queueEvent(CEventListener* listener, s32 mode, CEvent* event)
{
    // Dropped without notice when there is no scene manager, no listener or no event, or when the
    // masks share no bit.
    if (sceneManager && listener && event && (listener->getEventMask() & event->getCategoryMask()))
        sceneManager->enqueueEvent(listener, mode, event);
}

void BaseNode::queueEventToParent(s32 mode, CEvent* event)
{
    // A root node has a null parent, so queueEvent ignores the call.
    queueEvent(parent, mode, event);
}

void BaseNode::queueEventToChildren(s32 mode, CEvent* event)
{
    // Same reverse order as forwardEventDown, so the queue receives the last child first.
    for (u32 i = children.getSize(); i-- > 0;)
        queueEvent(children[i], mode, event);
}

// These handlers return false, meaning unhandled, so dispatch can go on elsewhere.
bool BaseNode::onReapplyTemplate(CEvent*)
{
    return false;
}

bool BaseNode::onTemplateCollectionChanged(CEvent*)
{
    return false;
}

bool BaseNode::onDictionaryChanged(CEvent*)
{
    return false;
}

bool BaseNode::onEvent74(CEvent*)
{
    return false;
}

bool BaseNode::onAnimationFinished(CEvent*)
{
    return false;
}

bool BaseNode::onStateStarted(CEvent*)
{
    return false;
}

bool BaseNode::onStateFinished(CEvent*)
{
    return false;
}

// Copying and content.

void BaseNode::copyFrom(const BaseNode* other)
{
    if (!other || other == this)
        return;
    // Copies the serialized fields plus the absolute transform and skew tangents. Dirty flags,
    // absolute colour, ghost, user data, links and weak pointers stay the target's own.
    Name = other->Name;
    Visible = other->Visible;
    absoluteTransform = other->absoluteTransform;
    Position = other->Position;
    Rotation = other->Rotation;
    Scale = other->Scale;
    Bounds = other->Bounds;
    PivotPoint = other->PivotPoint;
    Skew = other->Skew;
    skewTangents[0] = other->skewTangents[0];
    skewTangents[1] = other->skewTangents[1];
    TintColor = other->TintColor;
    NodeLayout = other->NodeLayout;
    CanBeHit = other->CanBeHit;
    ChildrenClipped = other->ChildrenClipped;
    DefaultState = other->DefaultState;
    DebugDataVisible = other->DebugDataVisible;
    BubbleAnimStateEvents = other->BubbleAnimStateEvents;
    // Children and states come after the fields, so clones attach to a node that already has its
    // final values.
    other->cloneContentsInto(this);
}

void BaseNode::cloneContentsInto(BaseNode* target) const
{
    if (!target)
        return;
    // Counted first, and the branch holding the target left out: a target inside this subtree
    // would otherwise receive copies of itself without end.
    u32 childCount = children.getSize();
    // Bounded by both the saved count and the current size, in case cloning changes the list.
    for (u32 i = 0; i < childCount && i < children.getSize(); ++i)
    {
        const BaseNode* child = children[i];
        // Ghosts are skipped. With target as the parent, the target holds each clone's only
        // reference.
        if (!child->ghost && !target->isSelfOrAncestor(child))
            child->clone(target, target->sceneManager);
    }
    // Cloned before any is entered, in case the target is this node.
    Array<CNodeState*> clones;
    for (auto it = states.begin(); it != states.end(); ++it)
    {
        // A state whose clone returns null is skipped.
        if (CNodeState* copy = it->value->clone(target, target->sceneManager))
            clones.append(copy);
    }
    for (CNodeState* copy : clones)
    {
        target->addState(copy);
        // addState takes its own reference, and this drop releases the clone's creation reference.
        // A copy refused for a duplicate name is left without the map's reference.
        copy->drop();
    }
    // Entered only when a default state is named.
    if (!target->DefaultState.isEmpty())
        target->enterDefaultState();
}

BaseNode* BaseNode::cloneContent() const
{
    // cloneNodeAs replaces the null manager with this node's. With no parent, the caller owns the
    // returned reference.
    return clone(nullptr, nullptr);
}

CContentObject* BaseNode::clone() const
{
    return cloneContent();
}

u32 BaseNode::getContentType() const
{
    return ContentType::SceneNode;
}

void BaseNode::postLoad() {}

// Weak pointers.

void BaseNode::addWeakPointer(NodeWeakPtrHolder* holder)
{
    // A null holder, or one already registered here, is ignored, so the list never holds an entry
    // twice.
    if (!holder || holder->node == this)
        return;
    // A holder is registered with one node at a time.
    holder->reset();
    // Set after reset, because reset nulls node.
    holder->node = this;
    weakPointers.append(holder);
}

void BaseNode::removeWeakPointer(NodeWeakPtrHolder* holder)
{
    if (!holder)
        return;
    // Searched from the end. eraseUnordered moves another entry into the freed slot, so the list
    // order is not kept. A holder that is not registered here is left untouched.
    for (u32 i = weakPointers.getSize(); i-- > 0;)
    {
        if (weakPointers[i] == holder)
        {
            holder->node = nullptr;
            weakPointers.eraseUnordered(i);
            return;
        }
    }
}
