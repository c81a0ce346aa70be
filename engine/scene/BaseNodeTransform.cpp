// BaseNode: local and absolute transforms, tint colours, the render list, clipped drawing of
// children and hit tests.
#include "engine/scene/BaseNode.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Rect.h"
#include "engine/scene/RenderListSorter.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The factor that turns the degree values in Rotation and Skew into radians for the standard
// trigonometric functions.
constexpr f32 kDegreesToRadians = 0.017453292f;
// Values within this tolerance of their neutral value skip the rotation or scale work.
constexpr f32 kEpsilon = 0.000001f;
} // namespace

// Setters only store the value and mark it dirty; refreshIfDirty recomputes the world values when
// the node is next collected for drawing.
void BaseNode::setPosition(const Vector3& value)
{
    Position = value;
    transformDirty = true;
}

void BaseNode::setRotation(const Vector3& value)
{
    Rotation = value;
    transformDirty = true;
}

void BaseNode::setScale(const Vector3& value)
{
    Scale = value;
    transformDirty = true;
}

void BaseNode::setBounds(const Vector3& value)
{
    Bounds = value;
    transformDirty = true;
}

void BaseNode::setPivotPoint(const Vector2& value)
{
    PivotPoint = value;
    transformDirty = true;
}

// Skew has its own flag, because its tangents must be recomputed before the transform is rebuilt.
void BaseNode::setSkew(const Vector2& value)
{
    Skew = value;
    skewDirty = true;
}

void BaseNode::setTintColor(Color value)
{
    TintColor = value;
    colorDirty = true;
}

Vector3 BaseNode::getBounds() const
{
    return Bounds;
}

// Builds the 2D local matrix. Elements 0, 1, 4 and 5 hold the linear part, and 12 to 14 hold the
// translation. Only Rotation.z, Scale.x and Scale.y are used. The pivot is subtracted after
// mapping it through the linear part, so the pivot lands at Position. For example, with no
// rotation, a pivot of (10, 0) and a Scale.x of 2, m[12] becomes Position.x - 20, and local x 10
// maps to Position.x.
Matrix4 BaseNode::buildLocalTransform() const
{
    Matrix4 m;
    if (std::fabs(Rotation.z) > kEpsilon)
    {
        f32 angle = Rotation.z * kDegreesToRadians;
        f32 c = std::cos(angle);
        f32 s = std::sin(angle);
        m[0] = c;
        m[1] = s;
        m[4] = -s;
        m[5] = c;
    }
    m[12] = Position.x;
    m[13] = Position.y;
    m[14] = Position.z;
    // The scale applies before the rotation: it scales the rows of the rotation.
    bool scaleX = Scale.x < 1.0f - kEpsilon || Scale.x > 1.0f + kEpsilon;
    bool scaleY = Scale.y < 1.0f - kEpsilon || Scale.y > 1.0f + kEpsilon;
    if (scaleX || scaleY)
    {
        m[0] *= Scale.x;
        m[1] *= Scale.x;
        m[4] *= Scale.y;
        m[5] *= Scale.y;
    }
    // Shear added to the finished linear part rather than composed with it.
    m[4] += skewTangents[0];
    // Both tangents come from the last refreshIfDirty, and they are zero when the skew is zero.
    m[1] += skewTangents[1];
    if (PivotPoint.x != 0.0f || PivotPoint.y != 0.0f)
    {
        m[12] -= PivotPoint.x * m[0] + PivotPoint.y * m[4];
        m[13] -= PivotPoint.x * m[1] + PivotPoint.y * m[5];
    }
    return m;
}

// Composes the local affine part with the parent's world matrix; z is simply added. The parent's
// matrix must already be current, which holds because the recursion runs from parent to children.
void BaseNode::updateAbsoluteTransform()
{
    Matrix4 local = buildLocalTransform();
    if (parent)
    {
        const Matrix4& p = parent->absoluteTransform;
        Matrix4& a = absoluteTransform;
        a[0] = local[0] * p[0] + local[1] * p[4];
        a[1] = local[0] * p[1] + local[1] * p[5];
        a[4] = local[4] * p[0] + local[5] * p[4];
        a[5] = local[4] * p[1] + local[5] * p[5];
        a[12] = local[12] * p[0] + local[13] * p[4] + p[12];
        a[13] = local[12] * p[1] + local[13] * p[5] + p[13];
        a[14] = p[14] + local[14];
    }
    else
    {
        absoluteTransform = local;
    }
    for (BaseNode* child : children)
        child->updateAbsoluteTransform();
    // Cleared only after the children are updated; each child clears its own flag during the
    // recursion.
    transformDirty = false;
}

// Tints multiply down the tree, so a child's world colour includes every ancestor's tint.
void BaseNode::updateAbsoluteColor()
{
    absoluteColor = parent ? parent->absoluteColor.multiply(TintColor) : TintColor;
    for (BaseNode* child : children)
        child->updateAbsoluteColor();
    colorDirty = false;
}

// Checks only this node's flags. A skew change rebuilds the transform even when transformDirty is
// clear, and because the update recurses, descendants are refreshed with it.
void BaseNode::refreshIfDirty()
{
    if (skewDirty)
    {
        skewTangents[0] = Skew.x != 0.0f ? std::tan(Skew.x * kDegreesToRadians) : 0.0f;
        skewTangents[1] = Skew.y != 0.0f ? std::tan(Skew.y * kDegreesToRadians) : 0.0f;
        updateAbsoluteTransform();
        skewDirty = false;
    }
    else if (transformDirty)
    {
        updateAbsoluteTransform();
    }
    if (colorDirty)
        updateAbsoluteColor();
}

// A node that does not clip draws nothing itself and passes collection on to its children. A
// clipping node adds itself as one entry, with its world z as sort key, and later draws its
// children inside the scissor. A clipping node with no children adds nothing.
void BaseNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    refreshIfDirty();
    if (!ChildrenClipped)
    {
        for (BaseNode* child : children)
            child->collectRenderables(list);
    }
    else if (!children.isEmpty())
    {
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
    }
}

void BaseNode::render(IVideoDriver* driver, u32)
{
    renderClipped(driver, nullptr);
}

// first is collected before the children, so without depth sorting it draws under them.
void BaseNode::renderClipped(IVideoDriver* driver, BaseNode* first)
{
    if (!ChildrenClipped || !driver)
        return;
    Array<RenderEntry> list;
    if (first)
        first->collectRenderables(list);
    for (BaseNode* child : children)
        child->collectRenderables(list);
    renderClippedEntries(driver, list);
}

// The clip is the axis-aligned box around the four corners of Bounds in world space, so a rotated
// node clips to the box enclosing it.
void BaseNode::renderClippedEntries(IVideoDriver* driver, Array<RenderEntry>& list)
{
    if (!ChildrenClipped || !driver)
        return;
    if (sceneManager && sceneManager->isDepthSorted())
        RenderListSorter::sortOnce(list);
    if (list.isEmpty())
        return;

    Vector2 corners[4] = {Vector2(0.0f, 0.0f), Vector2(Bounds.x, 0.0f), Vector2(0.0f, Bounds.y),
                          Vector2(Bounds.x, Bounds.y)};
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (u32 i = 0; i < 4; ++i)
    {
        absoluteTransform.transformVect2D(corners[i]);
        if (i == 0 || corners[i].x < minX)
            minX = corners[i].x;
        if (i == 0 || corners[i].x > maxX)
            maxX = corners[i].x;
        if (i == 0 || corners[i].y < minY)
            minY = corners[i].y;
        if (i == 0 || corners[i].y > maxY)
            maxY = corners[i].y;
    }
    Recti clip(truncateToInt(minX), truncateToInt(minY), truncateToInt(maxX), truncateToInt(maxY));
    if (clip.right < clip.left)
        std::swap(clip.left, clip.right);
    if (clip.bottom < clip.top)
        std::swap(clip.top, clip.bottom);

    // Flushed before the scissor changes, so quads batched earlier draw with the old scissor. The
    // second flush draws these children before the old scissor is restored.
    QuadBatch* batch = driver->get2DRenderer();
    if (batch)
        batch->flush();
    const Recti saved = driver->getScissorRect();
    const bool savedEnabled = driver->isScissorEnabled();
    // The clip is intersected with an existing scissor, so a clipping node nested in another
    // cannot draw outside it. When they do not overlap, the rectangle collapses to zero width or
    // height instead of turning inside out.
    if (saved.right >= saved.left && saved.bottom >= saved.top)
    {
        clip.right = std::min(clip.right, saved.right);
        clip.bottom = std::min(clip.bottom, saved.bottom);
        clip.left = std::max(clip.left, saved.left);
        clip.top = std::max(clip.top, saved.top);
        if (clip.top > clip.bottom)
            clip.top = clip.bottom;
        if (clip.left > clip.right)
            clip.left = clip.right;
    }
    driver->setScissorRect(clip);
    driver->enableScissor(true);
    for (const RenderEntry& entry : list)
        entry.node->render(driver, 0);
    if (batch)
        batch->flush();
    driver->setScissorRect(saved);
    driver->enableScissor(savedEnabled);
}

// The point is mapped into local space. Edges count as outside, and a matrix with no inverse, such
// as one with zero scale, never hits.
bool BaseNode::isPointInBounds(const Vector2& point)
{
    Matrix4 inverse;
    if (!absoluteTransform.getInverse2D(inverse))
        return false;
    Vector2 local = point;
    inverse.transformVect2D(local);
    return local.x > 0.0f && local.x < Bounds.x && local.y > 0.0f && local.y < Bounds.y;
}

// A plain node is never hit itself; only its children can be.
bool BaseNode::hitTest(const Vector2&)
{
    return false;
}

// Depth first: the node itself is tested before its children, in child order, and the first hit
// wins. A hidden or unhittable node hides its whole subtree from the test.
BaseNode* BaseNode::findHitNode(const Vector2& point)
{
    if (!Visible || !CanBeHit)
        return nullptr;
    if (hitTest(point))
        return this;
    for (BaseNode* child : children)
    {
        if (!child->Visible || !child->CanBeHit)
            continue;
        if (BaseNode* hit = child->findHitNode(point))
            return hit;
    }
    return nullptr;
}
