// GParallaxNode: layers centred, then moved by their depth for a view angle or a pointer position.
#include "game/nodes/ParallaxNode.h"

#include "engine/core/MathUtil.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"

#include <cmath>

namespace
{
// A camera closer than this puts the eye on the picture: every angle would be a right angle.
constexpr f32 kMinCameraDistance = 1e-3f;
} // namespace

GParallaxNode::GParallaxNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

GParallaxNode::~GParallaxNode() = default;

const PropertyTable& GParallaxNode::getPropertyTable() const
{
    static const PropertyTable table =
        buildPropertyTable(ControlNode::getPropertyTable(), {
                                                                makeFieldRow<&GParallaxNode::cameraDistance>("CameraDistance"),
                                                                makeFieldRow<&GParallaxNode::startVelocity>("StartVelocity"),
                                                                makeFieldRow<&GParallaxNode::acceleration>("Acceleration"),
                                                            });
    return table;
}

BaseNode* GParallaxNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GParallaxNode>(this, parentNode, manager);
}

const StringW& GParallaxNode::getTypeName() const
{
    static const StringW name(u"GParallaxNode");
    return name;
}

const StringW& GParallaxNode::getClassName() const
{
    return getTypeName();
}

s32 GParallaxNode::getTypeId() const
{
    return TypeId;
}

bool GParallaxNode::isKindOf(s32 id) const
{
    return id == TypeId || id == ControlNode::TypeId || id == 0;
}

void GParallaxNode::postLoad()
{
    // Layers are the children present at this point; a child added later is not a layer.
    for (BaseNode* child : children)
        layers.emplace_back(child);
    centerLayers();
}

void GParallaxNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    // The self check means a copy from itself does nothing beyond the base copy; layers are not
    // copied and come only from postLoad.
    if (const GParallaxNode* parallax = nodeCast<GParallaxNode>(other); parallax && parallax != this)
    {
        cameraDistance = parallax->cameraDistance;
        startVelocity = parallax->startVelocity;
        acceleration = parallax->acceleration;
    }
}

void GParallaxNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    // All three values are always written, defaults included; loading leaves any missing one at
    // its current value.
    properties->setFloat("CameraDistance", cameraDistance);
    properties->setFloat("StartVelocity", startVelocity);
    properties->setFloat("Acceleration", acceleration);
}

void GParallaxNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    if (PropertyRef value = properties->get("CameraDistance"))
        cameraDistance = getFloatValue(value.get());
    if (PropertyRef value = properties->get("StartVelocity"))
        startVelocity = getFloatValue(value.get());
    if (PropertyRef value = properties->get("Acceleration"))
        acceleration = getFloatValue(value.get());
}

void GParallaxNode::centerLayers()
{
    for (const NodeWeakPtr<BaseNode>& layer : layers)
    {
        BaseNode* node = layer.get();
        if (!node)
            continue;
        const Vector3 size = node->getBounds();
        Vector3 position = node->getPosition();
        // Adding 0.5 before floor rounds to the nearest pixel: bounds 101 and layer width 50 give
        // 50.5 - 25 + 0.5 = 26. Depth z is kept.
        position.x = std::floor(Bounds.x * 0.5f - size.x * 0.5f + 0.5f);
        position.y = std::floor(Bounds.y * 0.5f - size.y * 0.5f + 0.5f);
        node->setPosition(position);
    }
}

void GParallaxNode::setViewAngles(const Vector2& angles, bool snapToPixels)
{
    // Each call starts from the centred layout, so offsets never accumulate over repeated calls.
    centerLayers();
    const f32 cx = std::cos(angles.x);
    const f32 cy = std::cos(angles.y);
    for (const NodeWeakPtr<BaseNode>& layer : layers)
    {
        BaseNode* node = layer.get();
        if (!node)
            continue;
        Vector3 position = node->getPosition();
        const f32 z = position.z;
        const f32 zx = z / cx;
        const f32 zy = z / cy;
        // sqrt((z/cos)^2 - z^2) equals |z tan angle|: z 100 at cos 0.8 gives zx 125 and sqrt(15625
        // - 10000) = 75. Angle 0 gives 0.
        f32 sx = std::sqrt(zx * zx - z * z);
        f32 sy = std::sqrt(zy * zy - z * z);
        if (snapToPixels)
        {
            sx = std::floor(sx + 0.5f);
            sy = std::floor(sy + 0.5f);
        }
        // The square root drops the sign, so the angle's sign picks the direction and the depth's
        // sign flips it; negative depths move against positive ones.
        position.x += signOf(angles.x) * sx * signOf(z);
        position.y += signOf(angles.y) * sy * signOf(z);
        node->setPosition(position);
    }
}

void GParallaxNode::setViewOffset(const Vector2& offset, bool snapToPixels)
{
    // No usable camera, or no usable point: the layers rest at their centres.
    Vector2 angles;
    if (std::isfinite(cameraDistance) && std::fabs(cameraDistance) >= kMinCameraDistance)
    {
        // tan(atan(offset / distance)) is offset / distance, so a layer moves z * offset /
        // distance: offset 100, distance 500 and z 50 move it 10 pixels.
        angles.x = std::atan(offset.x / cameraDistance);
        angles.y = std::atan(offset.y / cameraDistance);
    }
    // Catches a NaN offset, which atan passes through.
    if (!std::isfinite(angles.x) || !std::isfinite(angles.y))
        angles = Vector2();
    setViewAngles(angles, snapToPixels);
}

void GParallaxNode::scrollToScreenPoint(s32 x, s32 y)
{
    refreshIfDirty();
    const f32 px = f32(x);
    const f32 py = f32(y);
    Matrix4 inverse;
    // A transform with no inverse becomes all zeros, which maps every screen point to local (0, 0)
    // and so to an offset of minus half the bounds.
    if (!absoluteTransform.getInverse2D(inverse))
    {
        for (u32 i = 0; i < 16; ++i)
            inverse[i] = 0.0f;
    }
    // Only the 2D part of the inverse is applied: the x and y columns plus the translation in
    // elements 12 and 13; z is ignored.
    const f32 localX = inverse[0] * px + inverse[4] * py + inverse[12];
    const f32 localY = inverse[1] * px + inverse[5] * py + inverse[13];
    // The offset is measured from the node's centre, so a pointer over the centre leaves the
    // layers centred; positions are not rounded here.
    setViewOffset(Vector2(localX - Bounds.x * 0.5f, localY - Bounds.y * 0.5f), false);
}
