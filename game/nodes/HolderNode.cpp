// GHolderNode: the row, its size and its side of the anchor.
#include "game/nodes/HolderNode.h"

#include <algorithm>

GHolderNode::GHolderNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

GHolderNode::~GHolderNode() = default;

BaseNode* GHolderNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GHolderNode>(this, parentNode, manager);
}

const StringW& GHolderNode::getTypeName() const
{
    static const StringW name(u"GHolderNode");
    return name;
}

const StringW& GHolderNode::getClassName() const
{
    return getTypeName();
}

s32 GHolderNode::getTypeId() const
{
    return TypeId;
}

bool GHolderNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

void GHolderNode::placeOver(BaseNode* anchor, BaseNode* root)
{
    // Held weakly: once the root is destroyed the pointer reads null and layoutRow stops before
    // the anchor step.
    sceneRoot.assign(root);
    layoutRow(anchor);
}

void GHolderNode::layoutRow(BaseNode* anchor)
{
    f32 width = 0.0f;
    f32 height = 0.0f;
    // Example: children 40 by 20 and 60 by 30 are placed at x 0 and 40, and the holder becomes 100
    // by 30.
    for (BaseNode* child : children)
    {
        // Each child starts where the previous one ends.
        child->setPosition(Vector3(width, 0.0f, 0.0f));
        const Vector3 bounds = child->getBounds();
        width += bounds.x;
        height = std::max(height, bounds.y);
    }
    setBounds(Vector3(width, height, 0.0f));
    // The default placement, one row height above the holder's origin at z 3000, stays when no
    // frame or anchor is found.
    setPosition(Vector3(0.0f, -height, 3000.0f));
    // The absolute transform must reflect the new position before it is mapped into the frame
    // below.
    refreshIfDirty();

    static const NameId sceneName("Scene");
    BaseNode* root = sceneRoot.get();
    BaseNode* frame = root ? root->findChild(sceneName, 1) : nullptr;
    if (!frame || !anchor)
        return;
    frame->refreshIfDirty();
    Matrix4 inverse;
    f32 y = 0.0f;
    // A frame that cannot be inverted maps everything to its origin.
    if (frame->getAbsoluteTransform().getInverse2D(inverse))
        y = inverse[1] * absoluteTransform[12] + inverse[5] * absoluteTransform[13] + inverse[13];
    const Vector3 anchorSize = anchor->getBounds();
    // Centres the row on the anchor: an anchor 50 wide under a row 100 wide gives left -25.
    const f32 left = (anchorSize.x - width) / 2.0f;
    static const NameId inverted("Inverted");
    static const NameId notInverted("NotInverted");
    // The test uses the default placement above; when that sticks out, the row moves down to the
    // anchor's bottom edge.
    if (y < 0.0f)
    {
        setPosition(Vector3(left, anchorSize.y, 3000.0f));
        // The state reaches the holder and its descendants, so children can restyle for the side
        // taken.
        setStateRecursive(inverted, nullptr, 1);
    }
    else
    {
        setPosition(Vector3(left, -height, 3000.0f));
        setStateRecursive(notInverted, nullptr, 1);
    }
}
