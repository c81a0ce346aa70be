/*
 * Draws one frame of an atlas texture as a single quad in absolute coordinates. For each axis,
 * buildQuad calls layoutAxis with the frame's pixel size, its trimmed margins, the stretch mode,
 * the flip and the pivot. It keeps the local rectangle and texture coordinates for hitTest and
 * writes the four vertices through the absolute transform. The stretch, flip and atlas setters
 * rebuild the quad, and so does each transform update. render adds the quad to the driver's 2D
 * batch or draws it alone; hitTest maps a point back to a texel and checks its alpha.
 */
#include "engine/nodes/SpriteNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/image/SoftwareImage.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/nodes/SpriteSupport.h"
#include "engine/property/PropertySet.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <cmath>

namespace
{
// One axis of the quad: the drawn edges and the texture span between them.
struct AxisSpan
{
    // The drawn edges in the node's local units, before the absolute transform.
    f32 low = 0.0f;
    f32 high = 0.0f;
    // Texture coordinates at those edges; they may leave 0..1 when repeating.
    f32 uvLow = 0.0f;
    f32 uvHigh = 0.0f;
};

// before/after: the trimmed margins on the drawn low and high side; frame: the frame's size in
// pixels; bounds: the node's size on this axis, which mode 2 sets.
AxisSpan layoutAxis(s32 mode, f32 before, f32 frame, f32 after, f32& bounds, f32 pivot, f32 uvMin, f32 uvMax,
                    bool repeat)
{
    AxisSpan span;
    // Mode 1 stretches the margins and the frame together to fill bounds. Example: before 10,
    // frame 80, after 10 and bounds 200 give scale 2, low 20 - pivot and high 180.
    if (mode == 1)
    {
        const f32 full = before + frame + after;
        // An empty frame with no margins gives scale 0, so the quad runs from -pivot to bounds.
        const f32 scale = full > 0.0f ? bounds / full : 0.0f;
        span.low = before * scale - pivot;
        span.high = bounds - after * scale;
        // A whole-page image repeats across the node.
        if (repeat && uvMin == 0.0f && uvMax == 1.0f && frame > 0.0f)
            uvMax = bounds / frame;
    }
    else
    {
        // The other modes keep the frame at its pixel size, offset by the low margin and the
        // pivot; any mode other than 1, 2 and 3 gets no further change.
        span.low = before - pivot;
        span.high = before + frame - pivot;
        if (mode == 2)
        {
            // Mode 2 sets the node's size to the untrimmed frame size: 10 + 80 + 10 gives 100.
            bounds = before + frame + after;
        }
        else if (mode == 3 && frame > 0.0f)
        {
            // Mode 3 clips the quad to [0, bounds] and cuts the texture by the same share.
            // Example: a frame 80 wide with uv 0..0.5 and low -20 moves uvMin by 0.5 * 20 / 80 to
            // 0.125, and high 120 against bounds 100 moves uvMax by -0.125.
            const f32 uvSpan = uvMax - uvMin;
            if (span.low < 0.0f)
            {
                uvMin -= uvSpan * span.low / frame;
                span.low = 0.0f;
            }
            if (span.high > bounds)
            {
                uvMax += uvSpan * (bounds - span.high) / frame;
                span.high = bounds;
            }
        }
    }
    span.uvLow = uvMin;
    span.uvHigh = uvMax;
    return span;
}

// The texel coordinate of t along [low, high) mapped onto [uvLow, uvHigh), in pixels of a texture
// size long; false when the span is empty or the point lies outside it.
bool texelAlong(f32 t, f32 low, f32 high, f32 uvLow, f32 uvHigh, bool repeat, f32 size, f32& texel)
{
    // The negated tests also reject NaN; the span is half-open, so t equal to high misses.
    if (!(high > low) || !(t >= low && t < high))
        return false;
    f32 uv = uvLow + (t - low) / (high - low) * (uvHigh - uvLow);
    // Repeat keeps only the fraction: 2.3 becomes 0.3.
    if (repeat)
        uv -= std::floor(uv);
    // Example: a span of 0..100 with uv 0.25..0.75 and t 50 gives uv 0.5 and texel 0.5 * size.
    texel = uv * size;
    return texel >= 0.0f && texel < size;
}
} // namespace

SpriteNode::SpriteNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    // The quad draws with the node's own material. Its vertices get Z 1 once here, since buildQuad
    // writes only X and Y.
    initSpriteMaterial(material, 1);
    quad.material = &material;
    for (StandardVertex& vertex : quad.vertices)
        vertex.pos.z = 1.0f;
}

SpriteNode::~SpriteNode()
{
    if (atlasTexture)
        atlasTexture->drop();
    atlasTexture = nullptr;
}

const PropertyTable& SpriteNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&SpriteNode::getImageStretchX, &SpriteNode::setImageStretchX>("ImageStretchX"),
            makeAccessorRow<&SpriteNode::getImageStretchY, &SpriteNode::setImageStretchY>("ImageStretchY"),
            makeAccessorRow<&SpriteNode::getImagePivotPoint, &SpriteNode::setImagePivotPoint>("ImagePivotPoint"),
            makeAccessorRow<&SpriteNode::getWrapType, &SpriteNode::setWrapType>("WrapType"),
            makeAccessorRow<&SpriteNode::getFlipX, &SpriteNode::setFlipX>("FlipX"),
            makeAccessorRow<&SpriteNode::getFlipY, &SpriteNode::setFlipY>("FlipY"),
            makeAccessorRow<&SpriteNode::getBlendType, &SpriteNode::setBlendType>("BlendType"),
            makeAccessorRow<&SpriteNode::getAdditiveBlending, &SpriteNode::setAdditiveBlending>("AdditiveBlending"),
            makeAccessorRow<&SpriteNode::getAtlasTexture, &SpriteNode::setAtlasTexture>("AtlasTexture"),
        });
    return table;
}

BaseNode* SpriteNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<SpriteNode>(this, parentNode, manager);
}

const StringW& SpriteNode::getTypeName() const
{
    static const StringW name("SpriteNode");
    return name;
}

const StringW& SpriteNode::getClassName() const
{
    return getTypeName();
}

s32 SpriteNode::getTypeId() const
{
    return TypeId;
}

bool SpriteNode::isKindOf(s32 id) const
{
    // Any id that BaseNode accepts is accepted too.
    return id == TypeId || BaseNode::isKindOf(id);
}

// Setters.

void SpriteNode::setAtlasTexture(CAtlasTexture* atlas)
{
    holdFrame(atlasTexture, atlas);
    // A null atlas leaves the layer texture and the quad as they were.
    if (!atlas)
        return;
    // The page texture goes onto the first layer only when the material has a layer in use.
    if (material.getUsedLayerCount() > 0)
        material.layers[0].texture = atlas->getImageTexture();
    buildQuad();
}

void SpriteNode::setImageStretchX(s32 mode)
{
    // Kept to the low four bits: 17 becomes 1.
    ImageStretchX = mode & 15;
    buildQuad();
}

void SpriteNode::setImageStretchY(s32 mode)
{
    ImageStretchY = mode & 15;
    buildQuad();
}

void SpriteNode::setFlipX(bool value)
{
    FlipX = value;
    buildQuad();
}

void SpriteNode::setFlipY(bool value)
{
    FlipY = value;
    buildQuad();
}

void SpriteNode::setImagePivotPoint(const Vector2& value)
{
    ImagePivotPoint = value;
    // Not rebuilt at once; the quad is rebuilt at the next transform update, through
    // updateAbsoluteTransform.
    transformDirty = true;
}

void SpriteNode::setWrapType(s32 value)
{
    // The unsigned cast rejects negative values as well as those above 4. The quad is not rebuilt,
    // so a change to or from mode 0 reaches the repeat span only at the next buildQuad.
    if (u32(value) <= 4)
        material.layers[0].wrapMode = u8(value);
}

void SpriteNode::setBlendType(s32 value)
{
    // Values other than 0 and 1 become 0; 1 selects the additive color material and 0 the
    // modulating one.
    BlendType = u32(value) > 1 ? 0 : value;
    material.type = BlendType == 1 ? MT_sprite_color_add : MT_sprite_color_modulate;
}

// Building and drawing.

void SpriteNode::buildQuad()
{
    CImageTexture* page = drawablePage(atlasTexture);
    // Without a drawable page the quad keeps its last geometry.
    if (!page)
        return;
    const Vector2 span = textureSpan(*page->getTexture());
    const Rectf& uv = atlasTexture->getUV();
    const Vector2& before = atlasTexture->getMarginBefore();
    const Vector2& after = atlasTexture->getMarginAfter();
    // The frame size in pixels: uv 0.25..0.75 on a page 512 wide gives 256.
    const f32 frameW = (uv.right - uv.left) * span.x;
    const f32 frameH = (uv.bottom - uv.top) * span.y;
    // Wrap mode 0 counts as repeating, both here and in hitTest.
    const bool repeat = material.layers[0].wrapMode == 0;

    // A mirrored frame swaps the roles of its margins.
    AxisSpan x = layoutAxis(ImageStretchX, FlipX ? after.x : before.x, frameW, FlipX ? before.x : after.x,
                            Bounds.x, ImagePivotPoint.x, uv.left, uv.right, repeat);
    AxisSpan y = layoutAxis(ImageStretchY, FlipY ? after.y : before.y, frameH, FlipY ? before.y : after.y,
                            Bounds.y, ImagePivotPoint.y, uv.top, uv.bottom, repeat);
    // Flipping swaps the texture ends, not the drawn edges.
    const f32 uLeft = FlipX ? x.uvHigh : x.uvLow;
    const f32 uRight = FlipX ? x.uvLow : x.uvHigh;
    const f32 vTop = FlipY ? y.uvHigh : y.uvLow;
    const f32 vBottom = FlipY ? y.uvLow : y.uvHigh;
    // Kept in local space for hitTest.
    localQuad = Rectf(x.low, y.low, x.high, y.high);
    localUV = Rectf(uLeft, vTop, uRight, vBottom);

    const Matrix4& m = absoluteTransform;
    // The corners run around the quad in order, so the four vertices form a fan of two triangles.
    const Vector2 corners[4] = {Vector2(x.low, y.low), Vector2(x.high, y.low), Vector2(x.high, y.high),
                                Vector2(x.low, y.high)};
    const Vector2 coords[4] = {Vector2(uLeft, vTop), Vector2(uRight, vTop), Vector2(uRight, vBottom),
                               Vector2(uLeft, vBottom)};
    for (u32 i = 0; i < 4; ++i)
    {
        StandardVertex& vertex = quad.vertices[i];
        // Only the 2D part of the absolute transform is applied; the matrix is read in column
        // order, with the translation at 12 and 13.
        vertex.pos.x = corners[i].x * m[0] + corners[i].y * m[4] + m[12];
        vertex.pos.y = corners[i].x * m[1] + corners[i].y * m[5] + m[13];
        vertex.tcoords = coords[i];
        vertex.color = absoluteColor;
    }
}

void SpriteNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    // Rebuilt after the base update because the vertices hold absolute positions.
    buildQuad();
}

void SpriteNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    // A color change only recolors the vertices; the geometry stays as it is.
    for (StandardVertex& vertex : quad.vertices)
        vertex.color = absoluteColor;
}

void SpriteNode::collectRenderables(Array<RenderEntry>& list)
{
    collectFrameNode(this, drawablePage(atlasTexture), list);
}

void SpriteNode::render(IVideoDriver* driver, u32)
{
    if (!driver)
        return;
    QuadBatch* batch = driver->get2DRenderer();
    // A batched sprite only queues its quad.
    if (batched && batch)
    {
        batch->addQuad(quad);
        return;
    }
    // Otherwise the batch is flushed first, so quads queued earlier draw before this one.
    if (batch)
        batch->flush();
    driver->setMaterial(material);
    // Four vertices drawn as a triangle fan of two primitives, without an index list.
    driver->drawVertexPrimitiveList(quad.vertices, 4, nullptr, 2, VT_standard, IT_16bit, PT_triangle_fan);
}

bool SpriteNode::hitTest(const Vector2& point)
{
    CImageTexture* page = drawablePage(atlasTexture);
    // A tint alpha of 20 or less cannot be hit; neither can a hidden node or one without a page.
    if (!CanBeHit || !Visible || TintColor.getAlpha() <= 20 || !page)
        return false;
    Matrix4 inverse;
    // A transform with no 2D inverse, such as a zero scale, cannot be hit.
    if (!absoluteTransform.getInverse2D(inverse))
        return false;
    Vector2 local = point;
    inverse.transformVect2D(local);
    // In the image's pixels, which is what the kept image holds.
    const Vector2 span = textureSpan(*page->getTexture());
    const bool repeat = material.layers[0].wrapMode == 0;
    f32 texelX = 0.0f;
    f32 texelY = 0.0f;
    if (!texelAlong(local.x, localQuad.left, localQuad.right, localUV.left, localUV.right, repeat, span.x, texelX) ||
        !texelAlong(local.y, localQuad.top, localQuad.bottom, localUV.top, localUV.bottom, repeat, span.y, texelY))
        return false;
    CSoftwareImage* image = page->image();
    // Without a kept image, any point inside the quad hits.
    if (!image)
        return true;
    // Otherwise the texel's alpha must be above 20, the same threshold the tint uses.
    return image->getPixel(u32(texelX), u32(texelY)).getAlpha() > 20;
}

// Copying and properties.

void SpriteNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const SpriteNode* sprite = nodeCast<SpriteNode>(other);
    if (!sprite || sprite == this)
        return;
    ImageStretchX = sprite->ImageStretchX;
    ImageStretchY = sprite->ImageStretchY;
    material.layers[0].wrapMode = sprite->material.layers[0].wrapMode;
    FlipX = sprite->FlipX;
    FlipY = sprite->FlipY;
    ImagePivotPoint = sprite->ImagePivotPoint;
    // Goes through setBlendType so the material type follows the copied value.
    setBlendType(sprite->BlendType);
    material.additiveBlending = sprite->material.additiveBlending;
    setAtlasTexture(sprite->atlasTexture);
    buildQuad();
}

void SpriteNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Defaults are left out: stretch 2, wrap 1, blend 0, and no pivot, flips or additive blending.
    if (ImageStretchX != 2)
        properties->setInt("ImageStretchX", ImageStretchX);
    if (ImageStretchY != 2)
        properties->setInt("ImageStretchY", ImageStretchY);
    if (ImagePivotPoint.x != 0.0f || ImagePivotPoint.y != 0.0f)
        properties->setVector2d("ImagePivotPoint", ImagePivotPoint);
    if (getWrapType() != 1)
        properties->setInt("WrapType", getWrapType());
    if (FlipX)
        properties->setBool("FlipX", true);
    if (FlipY)
        properties->setBool("FlipY", true);
    if (BlendType != 0)
        properties->setInt("BlendType", BlendType);
    if (material.additiveBlending)
        properties->setBool("AdditiveBlending", true);
    if (atlasTexture)
        properties->set("AtlasTexture", makeAtlasTextureValue(atlasTexture));
}

void SpriteNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("ImageStretchX"))
        setImageStretchX(getIntValue(value.get()));
    if (PropertyRef value = properties->get("ImageStretchY"))
        setImageStretchY(getIntValue(value.get()));
    // The pivot and, below, the flips are assigned without a rebuild; the atlas is read last, and
    // when one is present setAtlasTexture rebuilds with all the loaded values.
    if (PropertyRef value = properties->get("ImagePivotPoint"))
        ImagePivotPoint = getVector2dValue(value.get());
    if (PropertyRef value = properties->get("WrapType"))
    {
        // A WrapType that is not an int sets mode 0, the repeating one.
        if (value->getTypeId() != PROPERTY_INT)
            material.layers[0].wrapMode = 0;
        else
            setWrapType(getIntValue(value.get()));
    }
    if (PropertyRef value = properties->get("FlipX"))
        FlipX = getBoolValue(value.get());
    if (PropertyRef value = properties->get("FlipY"))
        FlipY = getBoolValue(value.get());
    if (PropertyRef value = properties->get("BlendType"))
        setBlendType(getIntValue(value.get()));
    if (PropertyRef value = properties->get("AdditiveBlending"))
        material.additiveBlending = getBoolValue(value.get());
    if (PropertyRef value = properties->get("AtlasTexture"))
        setAtlasTexture(getAtlasTextureValue(value.get()));
}
