// GOptimizedViewNode: culls its direct children against the screen while collecting.
#include "game/world/OptimizedViewNode.h"

#include "engine/app/Application.h"
#include "engine/video/VideoDriver.h"
#include "game/world/ObjectNode.h"

#include <algorithm>

namespace
{
Rectf ordered(f32 x0, f32 y0, f32 x1, f32 y1)
{
    return Rectf(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

// The node's (0, 0)-(bounds) box on screen; a turned, flipped or skewed one stays covered.
Rectf screenBox(const BaseNode* node)
{
    const Matrix4& m = node->getAbsoluteTransform();
    const Vector3 bounds = node->getBounds();
    // The corners (0, 0) and (bounds) transformed in place.
    const f32 x0 = m[12], y0 = m[13];
    const f32 x1 = bounds.x * m[0] + bounds.y * m[4] + m[12];
    const f32 y1 = bounds.x * m[1] + bounds.y * m[5] + m[13];
    Rectf box = ordered(x0, y0, x1, y1);
    if (m[1] != 0.0f || m[4] != 0.0f)
    {
        // The other two corners, (bounds.x, 0) and (0, bounds.y).
        const f32 x2 = bounds.x * m[0] + m[12], y2 = bounds.x * m[1] + m[13];
        const f32 x3 = bounds.y * m[4] + m[12], y3 = bounds.y * m[5] + m[13];
        box.left = std::min({box.left, x2, x3});
        box.right = std::max({box.right, x2, x3});
        box.top = std::min({box.top, y2, y3});
        box.bottom = std::max({box.bottom, y2, y3});
    }
    return box;
}
} // namespace

GOptimizedViewNode::GOptimizedViewNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

GOptimizedViewNode::~GOptimizedViewNode() = default;

BaseNode* GOptimizedViewNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GOptimizedViewNode>(this, parentNode, manager);
}

const StringW& GOptimizedViewNode::getTypeName() const
{
    static const StringW name(u"GOptimizedViewNode");
    return name;
}

const StringW& GOptimizedViewNode::getClassName() const
{
    return getTypeName();
}

s32 GOptimizedViewNode::getTypeId() const
{
    return TypeId;
}

bool GOptimizedViewNode::isKindOf(s32 id) const
{
    return id == TypeId || id == ControlNode::TypeId || id == 0;
}

Rectf GOptimizedViewNode::getScreenRect()
{
    CApplication* application = CApplication::getInstance();
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    if (!driver)
        return Rectf();
    const Dimension2D<s32>& size = driver->getScreenSize();
    return Rectf(0.0f, 0.0f, f32(size.width), f32(size.height));
}

bool GOptimizedViewNode::isChildOnScreen(BaseNode* child, const Rectf& screen)
{
    if (!child)
        return false;
    // A child moved since the last frame is judged where it is now.
    if (child->isTransformDirty() || child->isSkewDirty())
        child->refreshIfDirty();
    // Engine classes lie below the game's and are never object nodes or views: for them the
    // one call decides, which keeps a field of plain sprites cheap.
    Rectf box;
    if (child->getTypeId() < GAME_TYPE_BASE_SCENE)
        box = screenBox(child);
    else if (const GObjectNode* object = nodeCast<GObjectNode>(child))
    {
        const ScreenRect& r = object->getRenderRect();
        box = ordered(r.left, r.top, r.right, r.bottom);
    }
    else if (child->isKindOf(TypeId))
        return true;
    else
        box = screenBox(child);
    return rectsOverlap(screen, box);
}

void GOptimizedViewNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    refreshIfDirty();
    const Rectf screen = getScreenRect();
    for (BaseNode* child : children)
    {
        if (isChildOnScreen(child, screen))
            child->collectRenderables(list);
    }
}
