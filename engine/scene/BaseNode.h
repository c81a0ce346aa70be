// The base of every node of the scene graph: a named, reference-counted event listener with a 2-D
// transform and depth, a tint, children, named states and a property table. Engine nodes, scenes,
// controls, the scene manager and every game node derive from it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/Matrix4.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/io/ContentObject.h"
#include "engine/property/EventMap.h"
#include "engine/property/PropertyObject.h"
#include "engine/property/PropertySerializable.h"
#include "engine/scene/RenderEntry.h"

class BaseNode;
class CNodeState;
class CScheduler;
class IVideoDriver;

// Data that game code attaches to a node; the node holds one reference.
class CBaseUserData : public virtual CRefCounted
{
public:
    static constexpr s32 TypeId = 25;

    ~CBaseUserData() override;
    virtual s32 getTypeId() const { return TypeId; }
    // True for the class's own id and its ancestors' ids.
    virtual bool isKindOf(s32 id) const { return id == TypeId; }
    virtual const StringW& getClassName() const;
};

// Maps a state name the node lacks to the name to try instead, or to the empty name for none.
using StateFallback = NameId (*)(NameId name);

// The non-template part of a weak node pointer: the node clears it when it is destroyed.
class NodeWeakPtrHolder
{
public:
    BaseNode* getNode() const { return node; }
    // Unregisters from the node, which clears the holder.
    void reset();

protected:
    NodeWeakPtrHolder() = default;
    // Never left registered with a node after it is gone.
    ~NodeWeakPtrHolder() { reset(); }
    NodeWeakPtrHolder(const NodeWeakPtrHolder&) = delete;
    NodeWeakPtrHolder& operator=(const NodeWeakPtrHolder&) = delete;

private:
    friend class BaseNode;
    BaseNode* node = nullptr;
};

// A pointer to a node of kind T that becomes null when the node is destroyed.
template <class T> class NodeWeakPtr : public NodeWeakPtrHolder
{
public:
    NodeWeakPtr() = default;
    explicit NodeWeakPtr(BaseNode* target) { assign(target); }
    NodeWeakPtr(const NodeWeakPtr& other) : NodeWeakPtrHolder() { assign(other.getNode()); }
    NodeWeakPtr& operator=(const NodeWeakPtr& other)
    {
        assign(other.getNode());
        return *this;
    }

    // Points at target when it is of kind T; any other node, or null, leaves the holder null.
    void assign(BaseNode* target);

    T* get() const { return static_cast<T*>(getNode()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return getNode() != nullptr; }
};

class BaseNode : public CPropertyObject, public CContentObject, public IPropertySerializable
{
public:
    static constexpr s32 TypeId = 0;

    // Attaches the new node to parent when one is given; the creator keeps the creation reference.
    BaseNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~BaseNode() override;

    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    // Identity.
    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    // A new node of the same class holding a copy of this one and clones of its children and
    // states. With a parent the parent holds the only reference; otherwise the caller gets it. A
    // null scene manager means this node's. Classes that override it also write `using
    // BaseNode::clone;` so that the content object's clone stays visible.
    virtual BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const;
    // Written as the "Type" attribute of scene files.
    virtual const StringW& getTypeName() const;
    virtual const StringW& getClassName() const;
    virtual s32 getTypeId() const;
    virtual bool isKindOf(s32 id) const;

    // Drawing and hit testing.
    virtual void collectRenderables(Array<RenderEntry>& list);
    // BaseNode draws only its clipped children; callers always pass 0 as the pass.
    virtual void render(IVideoDriver* driver, u32 pass);
    virtual bool isPointInBounds(const Vector2& point);
    virtual bool hitTest(const Vector2& point);
    BaseNode* findHitNode(const Vector2& point);

    // Tree.
    virtual void setSceneLinks(BaseNode* sceneManager, BaseNode* scene);
    void addChild(BaseNode* child);
    void insertChildAfter(BaseNode* child, BaseNode* sibling);
    bool removeChild(BaseNode* child);
    void removeAllChildren();
    void setParent(BaseNode* newParent);
    // depth -1 and 0 search every level, 1 the direct children only.
    BaseNode* findChild(NameId name, s32 depth = -1) const;

    BaseNode* getParent() const { return parent; }
    const Array<BaseNode*>& getChildren() const { return children; }
    u32 getChildCount() const { return children.getSize(); }
    BaseNode* getSceneManager() const { return sceneManager; }
    BaseNode* getScene() const { return scene; }

    // Scene services that the scene node and the scene manager provide. A node asks its scene for
    // the scheduler its states run on, and its scene manager whether render lists are sorted by
    // depth and to queue events for later delivery. A plain node has none of them.
    virtual CScheduler* getSceneScheduler() const;
    virtual bool isDepthSorted() const;
    // Receives {listener, mode, event} for delivery at the next flush; a plain node drops it.
    virtual void enqueueEvent(CEventListener* listener, s32 mode, CEvent* event);

    // States.
    // Starts the named state; a missing one is tried through fallback, else reported finished.
    virtual void setState(NameId name, StateFallback fallback, NameId reportedName);
    // Applies the state to the children as a group and reports when the whole group finished.
    virtual void setStateRecursive(NameId name, StateFallback fallback, s32 depth);
    virtual void stopChildrenStates(bool finish);
    void enterDefaultState();
    CNodeState* getState(NameId name) const;
    void stopState(NameId name, bool finish);
    void stopAllStates(bool finish);
    void clearStates();
    void reportStateFinished(NameId name, bool immediate);
    // Enters state under its name and attaches it; false (and nothing taken) when the name is
    // already there. The map takes its own reference.
    bool addState(CNodeState* state);
    const Map<NameId, CNodeState*>& getStates() const { return states; }
    CNodeState* getCurrentState() const { return currentState; }
    // The count of the group of that name still running, 0 when none.
    u32 getGroupStateCounter(NameId name) const;

    // Transform and colour.
    virtual Vector3 getBounds() const;
    virtual void updateAbsoluteTransform();
    virtual void updateAbsoluteColor();
    void refreshIfDirty();
    // The node's own transform before its ancestors'.
    Matrix4 buildLocalTransform() const;

    void setPosition(const Vector3& value);
    void setRotation(const Vector3& value);
    void setScale(const Vector3& value);
    void setBounds(const Vector3& value);
    void setPivotPoint(const Vector2& value);
    void setSkew(const Vector2& value);
    void setTintColor(Color value);
    const Vector3& getPosition() const { return Position; }
    const Vector3& getRotation() const { return Rotation; }
    const Vector3& getScale() const { return Scale; }
    const Vector2& getPivotPoint() const { return PivotPoint; }
    const Vector2& getSkew() const { return Skew; }
    Color getTintColor() const { return TintColor; }
    const Matrix4& getAbsoluteTransform() const { return absoluteTransform; }
    Color getAbsoluteColor() const { return absoluteColor; }
    bool isTransformDirty() const { return transformDirty; }
    bool isSkewDirty() const { return skewDirty; }
    bool isColorDirty() const { return colorDirty; }
    void markTransformDirty() { transformDirty = true; }

    // Plain fields: assigning them marks nothing.
    NameId getName() const { return Name; }
    void setName(NameId name) { Name = name; }
    bool isVisible() const { return Visible; }
    void setVisible(bool value) { Visible = value; }
    bool getCanBeHit() const { return CanBeHit; }
    void setCanBeHit(bool value) { CanBeHit = value; }
    bool isChildrenClipped() const { return ChildrenClipped; }
    void setChildrenClipped(bool value) { ChildrenClipped = value; }
    bool isDebugDataVisible() const { return DebugDataVisible; }
    void setDebugDataVisible(bool value) { DebugDataVisible = value; }
    bool getBubbleAnimStateEvents() const { return BubbleAnimStateEvents; }
    void setBubbleAnimStateEvents(bool value) { BubbleAnimStateEvents = value; }
    NameId getDefaultState() const { return DefaultState; }
    void setDefaultState(NameId name) { DefaultState = name; }
    s32 getNodeLayout() const { return NodeLayout; }
    void setNodeLayout(s32 value) { NodeLayout = value; }
    // A ghost attached to a parent is not entered in its children: its owner keeps and draws it.
    bool isGhost() const { return ghost; }
    void setGhost(bool value) { ghost = value; }

    CBaseUserData* getUserData() const { return userData; }
    void setUserData(CBaseUserData* data);

    // Events.
    bool onEvent(CEvent* event) override;
    bool forwardEventUp(s32 mode, CEvent* event) override;
    bool forwardEventDown(s32 mode, CEvent* event) override;
    // Hands {listener, mode, event} to the scene manager's queue when the listener takes the event.
    void queueEvent(CEventListener* listener, s32 mode, CEvent* event);
    void queueEventToParent(s32 mode, CEvent* event);
    void queueEventToChildren(s32 mode, CEvent* event);

    virtual bool onReapplyTemplate(CEvent* event);
    virtual bool onTemplateCollectionChanged(CEvent* event);
    virtual bool onDictionaryChanged(CEvent* event);
    virtual bool onEvent74(CEvent* event);
    virtual bool onAnimationFinished(CEvent* event);
    virtual bool onStateStarted(CEvent* event);
    virtual bool onStateEnded(CEvent* event);
    virtual bool onChildStateFinished(CEvent* event);
    virtual bool onStateFinished(CEvent* event);

    // Copying and content.
    // Copies other's fields, then appends clones of its children and states.
    virtual void copyFrom(const BaseNode* other);
    void cloneContentsInto(BaseNode* target) const;
    BaseNode* cloneContent() const;
    // Runs after loading and after cloning.
    virtual void postLoad();

    // Scene-file properties: BaseNode's keys that differ from their defaults, in their fixed order;
    // loading applies the keys that carry a value and leaves the others as they are. Every class
    // runs these first for its own keys.
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;
    CContentObject* clone() const override;
    u32 getContentType() const override;

    // Weak pointers.
    void addWeakPointer(NodeWeakPtrHolder* holder);
    void removeWeakPointer(NodeWeakPtrHolder* holder);

protected:
    // The clipped drawing of render: the entries of first (when given), then those of the children,
    // drawn inside the scissor rectangle of this node's screen bounds.
    void renderClipped(IVideoDriver* driver, BaseNode* first);
    // The same for entries a class collected in an order of its own.
    void renderClippedEntries(IVideoDriver* driver, Array<RenderEntry>& list);

    // The clone operation of every node class: a new T on this node's content with the given links,
    // filled by copyFrom and finished by postLoad.
    template <class T> static T* cloneNodeAs(const T* source, BaseNode* parent, BaseNode* sceneManager)
    {
        if (!sceneManager)
            sceneManager = source->sceneManager;
        T* node = new T(source->getSource(), parent, sceneManager);
        node->copyFrom(source);
        node->postLoad();
        if (parent)
            node->drop();
        return node;
    }

    NameId Name;
    Matrix4 absoluteTransform;
    Vector3 Position;
    Vector3 Rotation;
    Vector3 Scale{1.0f, 1.0f, 1.0f};
    Vector3 Bounds{100.0f, 100.0f, 0.0f};
    Vector2 PivotPoint;
    Vector2 Skew;
    f32 skewTangents[2] = {0.0f, 0.0f};
    Color absoluteColor{0xFFFFFFFFu};
    Color TintColor{0xFFFFFFFFu};
    s32 NodeLayout = 0;
    bool skewDirty = true;
    bool transformDirty = true;
    bool colorDirty = true;
    BaseNode* parent = nullptr;      // not a reference
    Array<BaseNode*> children;       // one reference each
    Map<NameId, CNodeState*> states; // one reference each
    NameId DefaultState;
    CNodeState* currentState = nullptr; // no extra reference
    Map<NameId, u32> groupStateCounters;
    BaseNode* sceneManager = nullptr; // not a reference
    BaseNode* scene = nullptr;        // not a reference
    bool Visible = true;
    bool CanBeHit = true;
    bool DebugDataVisible = false;
    bool BubbleAnimStateEvents = false;
    bool ghost = false;
    bool ChildrenClipped = false;
    CBaseUserData* userData = nullptr; // one reference
    Array<NodeWeakPtrHolder*> weakPointers;

private:
    // True when node is this node or one of its ancestors.
    bool isSelfOrAncestor(const BaseNode* node) const;
    // True, with a log line, when child is this node or an ancestor: taking it would make a cycle.
    bool refusesAsChild(const BaseNode* child) const;
};

// The node as a T when it is not null and of kind T, else null.
template <class T> T* nodeCast(BaseNode* node)
{
    if (node && node->isKindOf(T::TypeId))
        return static_cast<T*>(node);
    return nullptr;
}

template <class T> const T* nodeCast(const BaseNode* node)
{
    if (node && node->isKindOf(T::TypeId))
        return static_cast<const T*>(node);
    return nullptr;
}

template <class T> void NodeWeakPtr<T>::assign(BaseNode* target)
{
    if (target == getNode())
        return;
    reset();
    if (target && target->isKindOf(T::TypeId))
        target->addWeakPointer(this);
}
