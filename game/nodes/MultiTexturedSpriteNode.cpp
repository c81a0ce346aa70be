// GMultiTexturedSpriteNode: one two-texture quad, rebuilt on the processor in screen space.
#include "game/nodes/MultiTexturedSpriteNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/image/SoftwareImage.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"
#include "game/nodes/FlatGeometry.h"

#include <cmath>
#include <utility>

namespace
{
// Wrap types 0 to 4 are accepted; the setters ignore any other value.
bool isWrapMode(s32 value)
{
    return value >= 0 && value <= 4;
}

// The image pixels across the frame's driver texture; the caller checked that it exists.
Dimension2D<u32> textureSize(const CAtlasTexture* texture)
{
    // The span is cast to whole pixels, truncating any fraction.
    const Vector2 span = textureSpan(*texture->getImageTexture()->getTexture());
    return Dimension2D<u32>(u32(span.x), u32(span.y));
}
} // namespace

GMultiTexturedSpriteNode::GMultiTexturedSpriteNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    // Blend type 0 is the default, matching blendType's starting value and the omitted key in
    // saveProperties.
    material.type = typeForBlend(0);
    material.usedLayerCount = 2;
    for (u32 i = 0; i < 2; ++i)
    {
        material.layers[i].texture = nullptr;
        // Wrap mode 1 is the default that saveProperties leaves out.
        material.layers[i].wrapMode = 1;
        material.layers[i].bilinearFilter = true;
        material.layers[i].trilinearFilter = false;
        material.layers[i].anisotropicFilter = 0;
    }
    material.lighting = false;
    material.gouraudShading = false;
    material.zBuffer = 0;
    material.zWriteEnable = false;
    for (Standard2TVertex& vertex : quad)
        vertex = Standard2TVertex{Vector3(0.0f, 0.0f, 1.0f), absoluteColor, Vector2(), Vector2()};
}

// Each slot keeps its own reference to its atlas texture, and this releases it.
GMultiTexturedSpriteNode::~GMultiTexturedSpriteNode()
{
    for (ImageSlot& slot : images)
        if (slot.texture)
            slot.texture->drop();
}

const PropertyTable& GMultiTexturedSpriteNode::getPropertyTable() const
{
    using N = GMultiTexturedSpriteNode;
    // Built once on first use: the BaseNode rows plus one accessor row per setting, so edits made
    // through the table pass through the same setters as code.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&N::getBlendType, &N::setBlendType>("BlendType"),
            makeAccessorRow<&N::getMainImageStretchX, &N::setMainImageStretchX>("MainImageStretchX"),
            makeAccessorRow<&N::getMainImageStretchY, &N::setMainImageStretchY>("MainImageStretchY"),
            makeAccessorRow<&N::getMainImageWrapType, &N::setMainImageWrapType>("MainImageWrapType"),
            makeAccessorRow<&N::getSecondaryImageWrapType, &N::setSecondaryImageWrapType>("SecondaryImageWrapType"),
            makeAccessorRow<&N::getMainImageFlipX, &N::setMainImageFlipX>("MainImageFlipX"),
            makeAccessorRow<&N::getMainImageFlipY, &N::setMainImageFlipY>("MainImageFlipY"),
            makeAccessorRow<&N::getSecondaryImageFlipX, &N::setSecondaryImageFlipX>("SecondaryImageFlipX"),
            makeAccessorRow<&N::getSecondaryImageFlipY, &N::setSecondaryImageFlipY>("SecondaryImageFlipY"),
            makeAccessorRow<&N::getMainTexture, &N::setMainTexture>("MainAtlasTexture"),
            makeAccessorRow<&N::getSecondaryTexture, &N::setSecondaryTexture>("SecondaryAtlasTexture"),
        });
    return table;
}

BaseNode* GMultiTexturedSpriteNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GMultiTexturedSpriteNode>(this, parentNode, manager);
}

const StringW& GMultiTexturedSpriteNode::getTypeName() const
{
    static const StringW name(u"GMultiTexturedSpriteNode");
    return name;
}

const StringW& GMultiTexturedSpriteNode::getClassName() const
{
    return getTypeName();
}

s32 GMultiTexturedSpriteNode::getTypeId() const
{
    return TypeId;
}

bool GMultiTexturedSpriteNode::isKindOf(s32 id) const
{
    // True for the node's own id and for 0, without asking BaseNode.
    return id == TypeId || id == 0;
}

// Any blend other than 1 or 2 maps to the modulate type, the same one setBlendType falls back to.
s32 GMultiTexturedSpriteNode::typeForBlend(s32 blend)
{
    switch (blend)
    {
    case 1:
        return MT_sprite_2t_alpha_modulate_color_add;
    case 2:
        return MT_sprite_2t_alpha_modulate_color2;
    default:
        return MT_sprite_2t_alpha_modulate_color_modulate;
    }
}

void GMultiTexturedSpriteNode::setBlendType(s32 value)
{
    // Out-of-range values, such as 5 or -1, become 0, and the material type follows.
    blendType = value >= 0 && value <= 2 ? value : 0;
    material.type = typeForBlend(blendType);
}

void GMultiTexturedSpriteNode::setMainImageStretchX(s32 value)
{
    // The main image's stretch modes share one word: X in bits 12 to 15, Y in bits 8 to 11. Only
    // the low four bits of value are kept, so 17 stores 1.
    stretchModes = (stretchModes & ~0xF000u) | ((u32(value) & 15u) << 12);
    updateQuad();
}

void GMultiTexturedSpriteNode::setMainImageStretchY(s32 value)
{
    stretchModes = (stretchModes & ~0x0F00u) | ((u32(value) & 15u) << 8);
    updateQuad();
}

void GMultiTexturedSpriteNode::setMainImageWrapType(s32 value)
{
    // The quad is not rebuilt here; stretch mode 1 reads the wrap mode only when updateQuad next
    // runs.
    if (isWrapMode(value))
        material.layers[0].wrapMode = u8(value);
}

void GMultiTexturedSpriteNode::setSecondaryImageWrapType(s32 value)
{
    if (isWrapMode(value))
        material.layers[1].wrapMode = u8(value);
}

void GMultiTexturedSpriteNode::setImageTexture(u32 slot, CAtlasTexture* value)
{
    // Only slots 0 and 1 exist.
    if (slot >= 2)
        return;
    holdReference(images[slot].texture, value);
    // A layer holds no reference: it must not keep naming a page the slot no longer holds, which
    // the content cache may release. Without a texture the slot draws as an untextured layer.
    if (slot < material.getUsedLayerCount())
        material.layers[slot].texture = value ? value->getImageTexture() : nullptr;
    // Clearing a slot leaves the quad as it was; updateQuad needs both textures.
    if (value)
        updateQuad();
}

// updateQuad and textureSize dereference the whole chain, atlas, image texture and driver texture,
// so each link must exist.
bool GMultiTexturedSpriteNode::isDrawable(const CAtlasTexture* texture)
{
    return texture && texture->getImageTexture() && texture->getImageTexture()->getTexture();
}

void GMultiTexturedSpriteNode::updateQuad()
{
    const CAtlasTexture* main = images[0].texture;
    const CAtlasTexture* second = images[1].texture;
    // Without both images the quad keeps its previous positions and coordinates.
    if (!isDrawable(main) || !isDrawable(second))
        return;
    const Rectf& frame = main->getUV();
    f32 left = frame.left, top = frame.top, right = frame.right, bottom = frame.bottom;
    const Dimension2D<u32> size = textureSize(main);
    // A frame's size in pixels is its UV span times the texture size: UV 0.25 to 0.75 on a
    // 256-pixel texture gives 128.
    const f32 width = (right - left) * f32(size.width);
    const f32 height = (bottom - top) * f32(size.height);
    const Vector2& m1 = main->getMarginBefore();
    const Vector2& m2 = main->getMarginAfter();
    // A flipped image swaps which margin lies before the frame.
    f32 x0 = images[0].flipX ? m2.x : m1.x;
    f32 y0 = images[0].flipY ? m2.y : m1.y;
    f32 x1 = x0 + width;
    f32 y1 = y0 + height;

    // One axis of the main image; a frame of no size is neither repeated nor cut.
    auto stretch = [this](u32 mode, f32 bound, f32 size, f32 after, f32& start, f32& end, f32& low, f32& high)
    {
        switch (mode)
        {
        // Mode 1 stretches the frame to the node's bound, less the trailing margin. With wrap 0
        // and a whole-texture frame, a bound of 300 on a 100-pixel image sets high to 3, so the
        // coordinates run 0 to 3.
        case 1:
            end = bound - after;
            if (material.layers[0].wrapMode == 0 && low == 0.0f && high == 1.0f && size > 0.0f)
                high = bound / size;
            break;
        // Mode 3 cuts the quad at the node's edges and moves the coordinates by the same share.
        // Example: start -10 on a 100-pixel frame with span 1 raises low by 0.1; end 120 against
        // bound 100 lowers high by 0.2.
        case 3:
        {
            if (size <= 0.0f)
                break;
            const f32 span = high - low;
            if (start < 0.0f)
            {
                low -= span * start / size;
                start = 0.0f;
            }
            if (bound < end)
            {
                high += span * (bound - end) / size;
                end = bound;
            }
            break;
        }
        default:
            break;
        }
    };
    // Unpacks the two 4-bit fields set by setMainImageStretchX and setMainImageStretchY.
    const u32 modeX = (stretchModes >> 12) & 15u;
    const u32 modeY = (stretchModes >> 8) & 15u;
    // Mode 2: the node takes the frame's size; the positions stay. Only a change marks the
    // transform stale, or every transform update would ask for another.
    const f32 boundX = modeX == 2 ? width : Bounds.x;
    const f32 boundY = modeY == 2 ? height : Bounds.y;
    if (boundX != Bounds.x || boundY != Bounds.y)
        setBounds(Vector3(boundX, boundY, Bounds.z));
    // Bounds already hold the mode 2 size here; mode 2 itself needs nothing from the lambda and
    // takes its default branch.
    stretch(modeX, Bounds.x, width, m2.x, x0, x1, left, right);
    stretch(modeY, Bounds.y, height, m2.y, y0, y1, top, bottom);

    const Vector2 corners[4] = {Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1), Vector2(x0, y1)};
    // Corners go through the absolute transform, so the quad is kept in screen coordinates.
    for (u32 i = 0; i < 4; ++i)
    {
        Vector2 point = corners[i];
        absoluteTransform.transformVect2D(point);
        quad[i].pos.x = point.x;
        quad[i].pos.y = point.y;
    }

    // Left and right corners: 0 and 3 are left, 1 and 2 right; 0 and 1 upper, 2 and 3 lower.
    auto place = [this](f32 l, f32 t, f32 r, f32 b, bool flipX, bool flipY, Vector2 Standard2TVertex::*coords)
    {
        if (flipX)
            std::swap(l, r);
        if (flipY)
            std::swap(t, b);
        quad[0].*coords = Vector2(l, t);
        quad[1].*coords = Vector2(r, t);
        quad[2].*coords = Vector2(r, b);
        quad[3].*coords = Vector2(l, b);
    };
    // Main image coordinates fill the first texture set; flips swap edges after the stretch has
    // set them.
    place(left, top, right, bottom, images[0].flipX, images[0].flipY, &Standard2TVertex::tcoords);

    // A whole-texture secondary image repeats across the node at its own pixel size.
    const Rectf& frame2 = second->getUV();
    f32 left2 = frame2.left, top2 = frame2.top, right2 = frame2.right, bottom2 = frame2.bottom;
    const Dimension2D<u32> size2 = textureSize(second);
    const f32 width2 = (right2 - left2) * f32(size2.width);
    const f32 height2 = (bottom2 - top2) * f32(size2.height);
    // Example: a 64-pixel-wide whole texture on a 256-wide node gives right2 4, four copies
    // across.
    if (left2 == 0.0f && right2 == 1.0f && width2 > 0.0f)
        right2 = Bounds.x / width2;
    if (top2 == 0.0f && bottom2 == 1.0f && height2 > 0.0f)
        bottom2 = Bounds.y / height2;
    place(left2, top2, right2, bottom2, images[1].flipX, images[1].flipY, &Standard2TVertex::tcoords2);
}

void GMultiTexturedSpriteNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    // The quad holds screen positions, so every change of the absolute transform must rebuild it.
    updateQuad();
}

void GMultiTexturedSpriteNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    // Only the vertex colours change; positions and coordinates stay.
    for (Standard2TVertex& vertex : quad)
        vertex.color = absoluteColor;
}

void GMultiTexturedSpriteNode::collectRenderables(Array<RenderEntry>& list)
{
    collectEntryAndChildren(this, list);
}

void GMultiTexturedSpriteNode::render(IVideoDriver* driver, u32)
{
    // An ordinary draw has no clip rectangle.
    renderClipped(driver, nullptr);
}

void GMultiTexturedSpriteNode::renderClipped(IVideoDriver* driver, const Recti* clip)
{
    if (!driver)
        return;
    // Quads still held by the 2D batch are drawn first, keeping draw order.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    if (clip)
    {
        // Identity world puts the clip planes in the same screen coordinates as the quad.
        driver->setTransform(TS_world, Matrix4::identity());
        // One plane per edge, top, bottom, left and right, each with its normal pointing into the
        // rectangle and its offset set by that edge.
        const ClipPlane planes[4] = {
            {0.0f, 1.0f, 0.0f, -f32(clip->top)},
            {0.0f, -1.0f, 0.0f, f32(clip->bottom)},
            {1.0f, 0.0f, 0.0f, -f32(clip->left)},
            {-1.0f, 0.0f, 0.0f, f32(clip->right)},
        };
        for (u32 i = 0; i < 4; ++i)
            driver->setClipPlane(i, planes[i], true);
    }
    // A driver without a renderer for the chosen two-texture type draws with the first of them,
    // rather than with whatever states the previous draw left.
    Material drawn = material;
    if (drawn.type != MT_sprite_2t_alpha_modulate_color_modulate && !driver->getMaterialRenderer(u32(drawn.type)))
        drawn.type = MT_sprite_2t_alpha_modulate_color_modulate;
    driver->setMaterial(drawn);
    // Four vertices in corner order drawn as a fan make two triangles.
    driver->drawVertexPrimitiveList(quad, 4, nullptr, 2, VT_standard_2t, IT_16bit, PT_triangle_fan);
    // Planes 0 to 3 are switched off again so later draws are not clipped.
    if (clip)
        for (u32 i = 0; i < 4; ++i)
            driver->enableClipPlane(i, false);
}

bool GMultiTexturedSpriteNode::hitTest(const Vector2& point)
{
    const CAtlasTexture* main = images[0].texture;
    // A tint alpha of 20 or less counts as invisible to hits, the same threshold used for the
    // pixel below.
    if (!getCanBeHit() || !isVisible() || TintColor.getAlpha() <= 20 || !isDrawable(main))
        return false;
    Matrix4 inverse;
    // A transform with no inverse, such as one with zero scale, has no point to map back.
    if (!absoluteTransform.getInverse2D(inverse))
        return false;
    Vector2 local = point;
    inverse.transformVect2D(local);
    f32 px = local.x, py = local.y;
    const Rectf& frame = main->getUV();
    const Dimension2D<u32> size = textureSize(main);
    const f32 width = (frame.right - frame.left) * f32(size.width);
    const f32 height = (frame.bottom - frame.top) * f32(size.height);
    const Vector2& m1 = main->getMarginBefore();
    const Vector2& m2 = main->getMarginAfter();
    // A node or frame of no size has nothing to hit.
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    if (getMainImageStretchX() == 1)
    {
        if (Bounds.x == 0.0f)
            return false;
        // Maps a stretched position back to image space: image plus margins 120 wide on a node 240
        // wide turns px 100 into 50.
        px = (m1.x + width + m2.x) / Bounds.x * px;
    }
    if (getMainImageStretchY() == 1)
    {
        if (Bounds.y == 0.0f)
            return false;
        py = (m1.y + height + m2.y) / Bounds.y * py;
    }
    // Positions become relative to the frame's first pixel.
    px -= m1.x;
    py -= m1.y;
    if (images[0].flipX)
        px = m1.x + width + m2.x - px;
    if (images[0].flipY)
        py = m1.y + height + m2.y - py;
    if (!(px >= 0.0f) || !(py >= 0.0f) || px >= width || py >= height)
        return false;
    // Without a processor-side image, a point inside the frame counts as a hit.
    const CSoftwareImage* image = main->getImageTexture()->image();
    if (!image)
        return true;
    // Adds the frame's top-left in atlas pixels to reach the pixel in the whole atlas image.
    const f32 tx = std::trunc(px + frame.left * f32(size.width));
    const f32 ty = std::trunc(py + frame.top * f32(size.height));
    if (!(tx >= 0.0f) || !(ty >= 0.0f) || tx >= f32(image->getWidth()) || ty >= f32(image->getHeight()))
        return false;
    // A pixel with alpha 20 or less lets the hit through.
    return image->getPixel(u32(tx), u32(ty)).getAlpha() > 20;
}

void GMultiTexturedSpriteNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const GMultiTexturedSpriteNode* source = nodeCast<GMultiTexturedSpriteNode>(other);
    if (!source)
        return;
    // Through the setter, so the material type follows the blend type.
    setBlendType(source->blendType);
    stretchModes = source->stretchModes;
    material.layers[0].wrapMode = source->material.layers[0].wrapMode;
    material.layers[1].wrapMode = source->material.layers[1].wrapMode;
    for (u32 i = 0; i < 2; ++i)
    {
        images[i].flipX = source->images[i].flipX;
        images[i].flipY = source->images[i].flipY;
    }
    for (u32 i = 0; i < 2; ++i)
        setImageTexture(i, source->images[i].texture);
    // Rebuilt once both slots hold their new textures; the rebuild inside setImageTexture may run
    // while the other slot still holds the old one.
    updateQuad();
}

void GMultiTexturedSpriteNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Defaults are left out: blend 0, stretch 0, wrap 1, no flips and no texture, matching the
    // constructor.
    if (blendType != 0)
        properties->setInt("BlendType", blendType);
    if (getMainImageStretchX() != 0)
        properties->setInt("MainImageStretchX", getMainImageStretchX());
    if (getMainImageStretchY() != 0)
        properties->setInt("MainImageStretchY", getMainImageStretchY());
    if (getMainImageWrapType() != 1)
        properties->setInt("MainImageWrapType", getMainImageWrapType());
    if (images[0].flipX)
        properties->setBool("MainImageFlipX", true);
    if (images[0].flipY)
        properties->setBool("MainImageFlipY", true);
    if (images[0].texture)
        properties->set("MainImageTexture", makeAtlasTextureValue(images[0].texture));
    if (getSecondaryImageWrapType() != 1)
        properties->setInt("SecondaryImageWrapType", getSecondaryImageWrapType());
    if (images[1].flipX)
        properties->setBool("SecondaryImageFlipX", true);
    if (images[1].flipY)
        properties->setBool("SecondaryImageFlipY", true);
    if (images[1].texture)
        properties->set("SecondaryImageTexture", makeAtlasTextureValue(images[1].texture));
}

void GMultiTexturedSpriteNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // A wrap type that is an int outside 0..4 leaves the layer; a value of another kind sets 0.
    auto loadWrap = [](const PropertyRef& value, MaterialLayer& layer)
    {
        if (value->getTypeId() != PROPERTY_INT)
            layer.wrapMode = 0;
        else if (isWrapMode(getIntValue(value.get())))
            layer.wrapMode = u8(getIntValue(value.get()));
    };
    if (PropertyRef value = properties->get("BlendType"))
        setBlendType(getIntValue(value.get()));
    if (PropertyRef value = properties->get("MainImageStretchX"))
        setMainImageStretchX(getIntValue(value.get()));
    if (PropertyRef value = properties->get("MainImageStretchY"))
        setMainImageStretchY(getIntValue(value.get()));
    if (PropertyRef value = properties->get("MainImageWrapType"))
        loadWrap(value, material.layers[0]);
    if (PropertyRef value = properties->get("MainImageFlipX"))
        images[0].flipX = getBoolValue(value.get());
    if (PropertyRef value = properties->get("MainImageFlipY"))
        images[0].flipY = getBoolValue(value.get());
    // Loaded through setImageTexture so the reference and the layer pointer stay in step.
    if (PropertyRef value = properties->get("MainImageTexture"))
        setImageTexture(MainImage, getAtlasTextureValue(value.get()));
    if (PropertyRef value = properties->get("SecondaryImageWrapType"))
        loadWrap(value, material.layers[1]);
    if (PropertyRef value = properties->get("SecondaryImageFlipX"))
        images[1].flipX = getBoolValue(value.get());
    if (PropertyRef value = properties->get("SecondaryImageFlipY"))
        images[1].flipY = getBoolValue(value.get());
    if (PropertyRef value = properties->get("SecondaryImageTexture"))
        setImageTexture(SecondaryImage, getAtlasTextureValue(value.get()));
}
