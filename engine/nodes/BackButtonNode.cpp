/*
 * Implements the back button: its event table sends event 67 to onControlPressed, which looks up
 * the scene manager's active scene and calls goBack on it with 0 and the values of navBackFrom and
 * navBackTo. The type queries give TypeId and then defer to ButtonNode.
 */
#include "engine/nodes/BackButtonNode.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

BackButtonNode::BackButtonNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ButtonNode(ref, parentNode, manager)
{
}

BackButtonNode::~BackButtonNode() = default;

const EventMap& BackButtonNode::getEventMap()
{
    // Built once on first use; event 67 is added to the entries of ControlNode's map.
    static const EventMap map = buildEventMap(
        &ControlNode::getEventMap(), {{67, &callEventMethod<BackButtonNode, &BackButtonNode::onControlPressed>}});
    return map;
}

BaseNode* BackButtonNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<BackButtonNode>(this, parentNode, manager);
}

const StringW& BackButtonNode::getTypeName() const
{
    static const StringW name("BackButtonNode");
    return name;
}

const StringW& BackButtonNode::getClassName() const
{
    return getTypeName();
}

s32 BackButtonNode::getTypeId() const
{
    return TypeId;
}

bool BackButtonNode::isKindOf(s32 id) const
{
    return id == TypeId || ButtonNode::isKindOf(id);
}

bool BackButtonNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

bool BackButtonNode::onControlPressed(CEvent*)
{
    // The current scene, whichever scene the button belongs to.
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    // A scene manager that is not a SceneManager, or one with no active scene, makes the press do
    // nothing.
    if (SceneNode* current = manager ? manager->getActiveScene() : nullptr)
        current->goBack(0, SceneNode::navBackFrom(), SceneNode::navBackTo());
    return false;
}
