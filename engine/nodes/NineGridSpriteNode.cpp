/*
 * Draws an atlas frame as nine quads that stretch its middle row and column while the borders keep
 * their size. Setters and transform changes only raise patchesDirty; render rebuilds the quads
 * from the frame, the deltas and Bounds on the next draw, then queues all nine into the driver's
 * 2D batch. A colour change rewrites vertex colours in place with no rebuild. Deltas are measured
 * on the untrimmed image, so the frame's trim margins are subtracted before the texture
 * coordinates are cut. Properties are saved only where they differ from their defaults.
 */
#include "engine/nodes/NineGridSpriteNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/nodes/SpriteSupport.h"
#include "engine/property/PropertySet.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <cmath>

namespace
{
// Both deltas default to (10, 10); saveProperties writes one only when a component differs from 10
// by more than 1e-6.
bool differsFromTen(const Vector2& value)
{
    return std::fabs(value.x - 10.0f) > 1e-6f || std::fabs(value.y - 10.0f) > 1e-6f;
}

// Borders wider together than the node shrink in proportion (and are cropped through the texture
// coordinates rather than squeezed).
void fitBorders(f32 size, f32 lowDelta, f32 highDelta, f32& low, f32& high)
{
    // Example: size 30 with deltas 20 and 40 gives sum 60 and an excess of 30, so low loses 10 and
    // high 20. The shares come from the full deltas, but low and high hold the trimmed widths they
    // are taken from. A sum of zero or less leaves both unchanged.
    const f32 sum = lowDelta + highDelta;
    if (size < sum && sum > 0.0f)
    {
        low -= (sum - size) * lowDelta / sum;
        high -= (sum - size) * highDelta / sum;
    }
}
} // namespace

NineGridSpriteNode::NineGridSpriteNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    // Every patch points at this one material, so the texture set on layer 0 and the blending flag
    // apply to all nine quads.
    initSpriteMaterial(material, 1);
    for (QuadRecord& patch : patches)
        patch.material = &material;
}

NineGridSpriteNode::~NineGridSpriteNode()
{
    // Gives back the reference held since setAtlasTexture.
    if (atlasTexture)
        atlasTexture->drop();
    atlasTexture = nullptr;
}

const PropertyTable& NineGridSpriteNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&NineGridSpriteNode::getAdditiveBlending, &NineGridSpriteNode::setAdditiveBlending>(
                "AdditiveBlending"),
            makeAccessorRow<&NineGridSpriteNode::getAtlasTexture, &NineGridSpriteNode::setAtlasTexture>(
                "AtlasTexture"),
            makeAccessorRow<&NineGridSpriteNode::getTopLeftDelta, &NineGridSpriteNode::setTopLeftDelta>(
                "TopLeftDelta"),
            makeAccessorRow<&NineGridSpriteNode::getBottomRightDelta, &NineGridSpriteNode::setBottomRightDelta>(
                "BottomRightDelta"),
            makeAccessorRow<&NineGridSpriteNode::getReset, &NineGridSpriteNode::reset>("Reset"),
        });
    return table;
}

BaseNode* NineGridSpriteNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<NineGridSpriteNode>(this, parentNode, manager);
}

const StringW& NineGridSpriteNode::getTypeName() const
{
    static const StringW name("NineGridSpriteNode");
    return name;
}

const StringW& NineGridSpriteNode::getClassName() const
{
    return getTypeName();
}

s32 NineGridSpriteNode::getTypeId() const
{
    return TypeId;
}

bool NineGridSpriteNode::isKindOf(s32 id) const
{
    return id == TypeId || BaseNode::isKindOf(id);
}

void NineGridSpriteNode::setAtlasTexture(CAtlasTexture* atlas)
{
    holdFrame(atlasTexture, atlas);
    if (!atlas)
        return;
    // The texture only goes in when the material has a layer; the quads are rebuilt at the next
    // render.
    if (material.getUsedLayerCount() > 0)
        material.layers[0].texture = atlas->getImageTexture();
    patchesDirty = true;
}

void NineGridSpriteNode::setTopLeftDelta(const Vector2& value)
{
    TopLeftDelta = value;
    patchesDirty = true;
}

void NineGridSpriteNode::setBottomRightDelta(const Vector2& value)
{
    BottomRightDelta = value;
    patchesDirty = true;
}

// The default leaves the grid points as computed.
void NineGridSpriteNode::adjustGrid(Vector2*) {}

void NineGridSpriteNode::buildPatches()
{
    // Without a drawable page for the frame nothing is built.
    CImageTexture* page = drawablePage(atlasTexture);
    if (!page)
        return;
    // Pixel widths become texture-coordinate offsets by dividing by this span.
    const Vector2 span = textureSpan(*page->getTexture());
    const f32 tw = span.x;
    const f32 th = span.y;
    const Rectf& uv = atlasTexture->getUV();
    const Vector2& before = atlasTexture->getMarginBefore();
    const Vector2& after = atlasTexture->getMarginAfter();

    // The area covered by the frame's own pixels: the node size minus the trim margins on both
    // sides.
    const f32 innerW = Bounds.x - (before.x + after.x);
    const f32 innerH = Bounds.y - (before.y + after.y);
    // Each delta minus its trim margin is the border width inside the trimmed frame; example:
    // TopLeftDelta.x 10 with a margin of 3 gives dl 7.
    f32 dl = TopLeftDelta.x - before.x;
    f32 dt = TopLeftDelta.y - before.y;
    f32 dr = BottomRightDelta.x - after.x;
    f32 db = BottomRightDelta.y - after.y;
    // Run after the margins are taken off, so an oversized border is cut from its trimmed width.
    fitBorders(Bounds.x, TopLeftDelta.x, BottomRightDelta.x, dl, dr);
    fitBorders(Bounds.y, TopLeftDelta.y, BottomRightDelta.y, dt, db);

    // Outer corners sit at the trim margins and inner corners one border width inside, so the last
    // point is Bounds minus the after-margin.
    Vector2 points[4] = {Vector2(before.x, before.y), Vector2(before.x + dl, before.y + dt),
                         Vector2(before.x + innerW - dr, before.y + innerH - db),
                         Vector2(before.x + innerW, before.y + innerH)};
    adjustGrid(points);
    const f32 xs[4] = {points[0].x, points[1].x, points[2].x, points[3].x};
    const f32 ys[4] = {points[0].y, points[1].y, points[2].y, points[3].y};
    // Example: uv.left 0.25, dl 8 and tw 256 give a second u of 0.25 + 8 / 256 = 0.28125; a zero
    // span leaves the inner u on the frame edge.
    const f32 us[4] = {uv.left, tw > 0.0f ? uv.left + dl / tw : uv.left, tw > 0.0f ? uv.right - dr / tw : uv.right,
                       uv.right};
    const f32 vs[4] = {uv.top, th > 0.0f ? uv.top + dt / th : uv.top, th > 0.0f ? uv.bottom - db / th : uv.bottom,
                       uv.bottom};

    // Only the 2D part of the absolute transform is applied (x and y rows plus translation); every
    // vertex gets z 0.
    const Matrix4& m = absoluteTransform;
    for (u32 r = 0; r < 3; ++r)
    {
        for (u32 c = 0; c < 3; ++c)
        {
            // Row-major: patch r * 3 + c, so the centre is patch 4 and the corners are 0, 2, 6 and
            // 8.
            QuadRecord& patch = patches[r * 3 + c];
            // Corner order top-left, top-right, bottom-right, bottom-left of cell (c, r), indexing
            // the shared xs, ys, us and vs.
            const u32 column[4] = {c, c + 1, c + 1, c};
            const u32 row[4] = {r, r, r + 1, r + 1};
            for (u32 i = 0; i < 4; ++i)
            {
                const f32 x = xs[column[i]];
                const f32 y = ys[row[i]];
                StandardVertex& vertex = patch.vertices[i];
                vertex.pos = Vector3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], 0.0f);
                vertex.color = absoluteColor;
                vertex.tcoords = Vector2(us[column[i]], vs[row[i]]);
            }
        }
    }
}

void NineGridSpriteNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    // Any move leaves the vertex positions stale; the next render rebuilds them.
    patchesDirty = true;
}

void NineGridSpriteNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    // Only vertex colours depend on the colour, so they are rewritten here and the dirty flag
    // stays as it is.
    for (QuadRecord& patch : patches)
    {
        for (StandardVertex& vertex : patch.vertices)
            vertex.color = absoluteColor;
    }
}

void NineGridSpriteNode::collectRenderables(Array<RenderEntry>& list)
{
    collectFrameNode(this, drawablePage(atlasTexture), list);
}

void NineGridSpriteNode::render(IVideoDriver* driver, u32)
{
    // Rebuilding at draw time means several changes between frames cost one rebuild.
    if (patchesDirty)
    {
        buildPatches();
        patchesDirty = false;
    }
    QuadBatch* batch = driver ? driver->get2DRenderer() : nullptr;
    // The dirty flag is already cleared above, even when nothing is drawn here.
    if (!batch || !drawablePage(atlasTexture))
        return;
    for (const QuadRecord& patch : patches)
        batch->addQuad(patch);
}

bool NineGridSpriteNode::hitTest(const Vector2& point)
{
    // No pixel test: a nearly transparent node (alpha 20 or below) or a hidden one takes no hits
    // anywhere in its bounds.
    return CanBeHit && Visible && TintColor.getAlpha() > 20 && isPointInBounds(point);
}

void NineGridSpriteNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const NineGridSpriteNode* grid = nodeCast<NineGridSpriteNode>(other);
    // A node of another type, or this node itself, keeps only what the base copy did.
    if (!grid || grid == this)
        return;
    // Going through setAtlasTexture moves the reference and refreshes the material layer.
    material.additiveBlending = grid->material.additiveBlending;
    setAtlasTexture(grid->atlasTexture);
    TopLeftDelta = grid->TopLeftDelta;
    BottomRightDelta = grid->BottomRightDelta;
    patchesDirty = true;
}

void NineGridSpriteNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Only values off their defaults are written; loading leaves any missing one as it stands.
    if (material.additiveBlending)
        properties->setBool("AdditiveBlending", true);
    if (atlasTexture)
        properties->set("AtlasTexture", makeAtlasTextureValue(atlasTexture));
    if (differsFromTen(TopLeftDelta))
        properties->setVector2d("TopLeftDelta", TopLeftDelta);
    if (differsFromTen(BottomRightDelta))
        properties->setVector2d("BottomRightDelta", BottomRightDelta);
}

void NineGridSpriteNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("AdditiveBlending"))
        material.additiveBlending = getBoolValue(value.get());
    // Through the setter, so the reference and the material layer follow; the deltas are set
    // directly.
    if (PropertyRef value = properties->get("AtlasTexture"))
        setAtlasTexture(getAtlasTextureValue(value.get()));
    if (PropertyRef value = properties->get("TopLeftDelta"))
        TopLeftDelta = getVector2dValue(value.get());
    if (PropertyRef value = properties->get("BottomRightDelta"))
        BottomRightDelta = getVector2dValue(value.get());
    // One flag covers every value loaded above, so the quads are rebuilt once on the next draw.
    patchesDirty = true;
}
