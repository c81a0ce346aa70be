// GSelfDestructNode: detaching on the end of a state, with the release deferred past dispatch.
#include "game/nodes/SelfDestructNode.h"

#include "engine/property/PropertySet.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"

namespace
{
// Queued to the node itself through the scene manager, which holds the node until it delivers it
// at its next flush; nothing handles it.
class CReleaseAfterFlushEvent : public CEventOf<-2>
{
public:
    CReleaseAfterFlushEvent() : CEventOf(EVENT_CATEGORY_NODE) {}
};
} // namespace

GSelfDestructNode::GSelfDestructNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
}

GSelfDestructNode::~GSelfDestructNode() = default;

const PropertyTable& GSelfDestructNode::getPropertyTable() const
{
    // The key strings are also used by saveProperties and loadProperties, so they must stay
    // identical in all three places.
    static const PropertyTable table =
        buildPropertyTable(BaseNode::getPropertyTable(),
                           {
                               makeFieldRow<&GSelfDestructNode::listenToChildren>("ListenToChildrens"),
                               makeFieldRow<&GSelfDestructNode::destructStateName>("DestructStateName"),
                           });
    return table;
}

BaseNode* GSelfDestructNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GSelfDestructNode>(this, parentNode, manager);
}

const StringW& GSelfDestructNode::getTypeName() const
{
    static const StringW name(u"GSelfDestructNode");
    return name;
}

const StringW& GSelfDestructNode::getClassName() const
{
    return getTypeName();
}

s32 GSelfDestructNode::getTypeId() const
{
    return TypeId;
}

bool GSelfDestructNode::isKindOf(s32 id) const
{
    // True only for this type's id and for 0; BaseNode::isKindOf is not consulted.
    return id == TypeId || id == 0;
}

void GSelfDestructNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    // The settings are copied only from another GSelfDestructNode.
    if (const GSelfDestructNode* node = nodeCast<GSelfDestructNode>(other))
    {
        listenToChildren = node->listenToChildren;
        destructStateName = node->destructStateName;
    }
}

bool GSelfDestructNode::onEvent(CEvent* event)
{
    // The hold is released only when this function returns, after the base dispatch has finished.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    return BaseNode::onEvent(event);
}

bool GSelfDestructNode::onStateEnded(CEvent* event)
{
    const CStateLeftEvent* left = eventCast<CStateLeftEvent>(event);
    // In children mode, and for an event without a state, the event passes on to BaseNode
    // unchanged.
    if (!listenToChildren && left && left->state && left->state->getName() == destructStateName)
    {
        detach();
        return true;
    }
    return BaseNode::onStateEnded(event);
}

bool GSelfDestructNode::onStateFinished(CEvent* event)
{
    const CAnimStateFinishedEvent* finished = eventCast<CAnimStateFinishedEvent>(event);
    // Unlike onStateEnded, an event it does not act on returns false without reaching BaseNode.
    if (listenToChildren && finished && finished->stateName == destructStateName)
    {
        detach();
        return true;
    }
    return false;
}

void GSelfDestructNode::detach()
{
    if (!parent)
        return;
    // Keeps the node alive through removeChild, which may drop the parent's reference.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    // The event is queued before the parent lets go, so the queue already holds the node. Without
    // a scene manager nothing is queued, and only this function's hold outlasts removeChild.
    if (sceneManager)
    {
        RefPtr<CEvent> release(new CReleaseAfterFlushEvent());
        sceneManager->enqueueEvent(this, DELIVER_HANDLE, release.get());
    }
    parent->removeChild(this);
}

void GSelfDestructNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    properties->setBool("ListenToChildrens", listenToChildren);
    // An empty name is written as an empty string; loadProperties reads it back through
    // propertyToNameId.
    properties->setString("DestructStateName",
                          destructStateName.isEmpty() ? String() : destructStateName.getName());
}

void GSelfDestructNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // A missing key keeps the current value, so defaults (listening to children,
    // "ForSelfDestruct") survive files that omit them.
    if (PropertyRef value = properties->get("ListenToChildrens"))
        listenToChildren = getBoolValue(value.get());
    if (PropertyRef value = properties->get("DestructStateName"))
        destructStateName = propertyToNameId(value.get());
}
