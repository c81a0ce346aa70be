// CNodeFactory: the registries of node classes and animation items by name.
#include "engine/scene/NodeFactory.h"

#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/PolygonNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SetProps.h"
#include "engine/scene/SetStates.h"
#include "engine/scene/StateAnimationItems.h"
#include "engine/scene/TemplateCollectionNode.h"

CNodeFactory::CNodeFactory()
{
    // The engine's node classes, in this order; each class joins the list where it is built.
    registerNodeClass(StringW("BaseNode"), &createNodeOf<BaseNode>);
    registerNodeClass(StringW("TemplateCollectionNode"), &createNodeOf<TemplateCollectionNode>);
    registerNodeClass(StringW("PolygonNode"), &createNodeOf<PolygonNode>);
    registerNodeClass(StringW("ControlNode"), &createNodeOf<ControlNode>);
    registerNodeClass(StringW("SceneNode"), &createNodeOf<SceneNode>);

    // These are the names a state's Animator, StartAnimator or EndAnimator element must give as
    // its Type for CNodeState::readXml to make an item.
    registerAnimationItem(StringW("KeyFrame"), &createAnimationItemOf<KeyFrame>);
    registerAnimationItem(StringW("SetProps"), &createAnimationItemOf<SetProps>);
    registerAnimationItem(StringW("SetStates"), &createAnimationItemOf<SetStates>);
}

CNodeFactory::~CNodeFactory() = default;

// A null creator is dropped here, so every creator found by createNode or createAnimationItem can
// be called.
void CNodeFactory::registerNodeClass(const StringW& name, NodeCreator creator)
{
    if (creator)
        nodeClasses.insert(name, creator);
}

void CNodeFactory::registerAnimationItem(const StringW& name, AnimationItemCreator creator)
{
    if (creator)
        animationItems.insert(name, creator);
}

// The name must match exactly. An unknown name returns null without calling anything. The one
// reference of a node returned belongs to the caller.
BaseNode* CNodeFactory::createNode(const StringW& className, const ContentRef& ref) const
{
    auto found = nodeClasses.find(className);
    return found != nodeClasses.end() ? found->value(ref) : nullptr;
}

// The content reference is unnamed and unused: the lookup goes by item name alone, and the creator
// takes no arguments.
Base* CNodeFactory::createAnimationItem(const StringW& itemName, const ContentRef&) const
{
    auto found = animationItems.find(itemName);
    return found != animationItems.end() ? found->value() : nullptr;
}
