// GDistortionSpriteNode: the corner maps are solved once per change into the node's own
// coefficients; the grid, its positions and texture coordinates are rebuilt only when stale.
#include "game/nodes/DistortionSpriteNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <cmath>
#include <utility>

namespace
{
// Gaussian elimination with partial pivoting over rows x (rows + rhs) in place; the solutions are
// left in the right-hand columns. False when a column has no pivot above 1e-6.
template <int Rows, int Columns> bool solveInPlace(f32 (&m)[Rows][Columns])
{
    // Forward elimination: each pass makes m[column][column] equal to 1 and zeroes the column
    // below it, so back substitution needs no division. Example with [[2,4,10],[1,3,7]]: row 0
    // becomes [1,2,5] and row 1 becomes [0,1,2]. Back substitution then leaves 5 - 2*2 = 1 and 2,
    // the solution x = 1, y = 2.
    for (int column = 0; column < Rows; ++column)
    {
        // Only rows from the diagonal down compete, and the largest magnitude wins, which keeps
        // the division below from amplifying rounding error.
        int pivot = -1;
        f32 best = 1e-6f;
        for (int row = column; row < Rows; ++row)
            if (std::fabs(m[row][column]) > best)
            {
                best = std::fabs(m[row][column]);
                pivot = row;
            }
        // With no usable pivot the matrix is left half reduced, and callers copy nothing out of
        // it.
        if (pivot < 0)
            return false;
        if (pivot != column)
            for (int k = 0; k < Columns; ++k)
                std::swap(m[pivot][k], m[column][k]);
        const f32 divisor = m[column][column];
        // Entries left of the diagonal are already zero in this row, so the division starts at the
        // diagonal.
        for (int k = column; k < Columns; ++k)
            m[column][k] /= divisor;
        for (int row = column + 1; row < Rows; ++row)
        {
            const f32 factor = m[row][column];
            if (factor != 0.0f)
                for (int k = column; k < Columns; ++k)
                    m[row][k] -= factor * m[column][k];
        }
    }
    // Back substitution runs bottom row first. The rows below are already solved, so subtracting
    // their multiples from each right-hand column leaves this row's unknown there.
    for (int row = Rows - 1; row >= 0; --row)
        for (int k = Rows; k < Columns; ++k)
            for (int below = row + 1; below < Rows; ++below)
                m[row][k] -= m[row][below] * m[below][k];
    return true;
}

// The wireframe flag also turns off back-face culling; setRenderBackSide later overrides culling
// on the main material.
Material makeSpriteMaterial(bool wireframe)
{
    Material material;
    material.type = MT_sprite_color_modulate;
    material.usedLayerCount = 1;
    material.layers[0].texture = nullptr;
    material.layers[0].wrapMode = 1;
    material.layers[0].bilinearFilter = true;
    material.layers[0].trilinearFilter = false;
    material.layers[0].anisotropicFilter = 0;
    material.lighting = false;
    material.gouraudShading = false;
    material.zBuffer = 0;
    material.zWriteEnable = false;
    material.wireframe = wireframe;
    material.backfaceCulling = !wireframe;
    return material;
}
} // namespace

// Culling starts on, since RenderBackSide is false by default.
GDistortionSpriteNode::GDistortionSpriteNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager), material(makeSpriteMaterial(false)), gridMaterial(makeSpriteMaterial(true))
{
}

GDistortionSpriteNode::~GDistortionSpriteNode()
{
    if (texture)
        texture->drop();
}

const PropertyTable& GDistortionSpriteNode::getPropertyTable() const
{
    using N = GDistortionSpriteNode;
    // The table is built once and shared by all instances, and its rows append to the base node's
    // table. The Reset row reads getReset, which is always false, and writes through reset.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&N::getFlipX, &N::setFlipX>("FlipX"),
            makeAccessorRow<&N::getFlipY, &N::setFlipY>("FlipY"),
            makeAccessorRow<&N::getAdditiveBlending, &N::setAdditiveBlending>("AdditiveBlending"),
            makeAccessorRow<&N::getTexture, &N::setTexture>("AtlasTexture"),
            makeAccessorRow<&N::getGridSize, &N::setGridSize>("GridSize"),
            makeAccessorRow<&N::getUpperLeftPoint, &N::setUpperLeftPoint>("UpperLeftPoint"),
            makeAccessorRow<&N::getUpperRightPoint, &N::setUpperRightPoint>("UpperRightPoint"),
            makeAccessorRow<&N::getLowerLeftPoint, &N::setLowerLeftPoint>("LowerLeftPoint"),
            makeAccessorRow<&N::getLowerRightPoint, &N::setLowerRightPoint>("LowerRightPoint"),
            makeAccessorRow<&N::getPerspective, &N::setPerspective>("Perspective"),
            makeAccessorRow<&N::getRenderBackSide, &N::setRenderBackSide>("RenderBackSide"),
            makeAccessorRow<&N::getShowGrid, &N::setShowGrid>("ShowGrid"),
            makeAccessorRow<&N::getReset, &N::reset>("Reset"),
        });
    return table;
}

BaseNode* GDistortionSpriteNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GDistortionSpriteNode>(this, parentNode, manager);
}

const StringW& GDistortionSpriteNode::getTypeName() const
{
    static const StringW name(u"GDistortionSpriteNode");
    return name;
}

const StringW& GDistortionSpriteNode::getClassName() const
{
    return getTypeName();
}

s32 GDistortionSpriteNode::getTypeId() const
{
    return TypeId;
}

bool GDistortionSpriteNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

void GDistortionSpriteNode::setTexture(CAtlasTexture* value)
{
    holdReference(texture, value);
    // A null texture returns here without touching the material or the dirty flags.
    if (!texture)
        return;
    if (material.getUsedLayerCount() > 0)
        material.layers[0].texture = texture->getImageTexture();
    // Positions depend on the texture's span and margins, and texture coordinates depend on its UV
    // rect, so both are marked stale.
    positionsDirty = true;
    texCoordsDirty = true;
}

void GDistortionSpriteNode::setGridSize(const Vector2& value)
{
    // Halves round up before clamping: 2.4 gives 3, 7.5 gives 8 and 20 gives 15.
    auto round = [](f32 c)
    {
        const f32 rounded = std::floor(c + 0.5f);
        // The comparison is negated so that NaN, which fails every comparison, also becomes 3.
        if (!(rounded >= 3.0f))
            return 3.0f;
        return rounded > 15.0f ? 15.0f : rounded;
    };
    gridSize = Vector2(round(value.x), round(value.y));
    // The vertex count changes with the size, so the whole grid is rebuilt, not just its
    // positions.
    gridDirty = true;
}

void GDistortionSpriteNode::setFlipX(bool value)
{
    flipX = value;
    // Flipping mirrors the texture coordinates and swaps which side each trimmed margin lies on,
    // so both caches go stale.
    positionsDirty = true;
    texCoordsDirty = true;
}

void GDistortionSpriteNode::setFlipY(bool value)
{
    flipY = value;
    positionsDirty = true;
    texCoordsDirty = true;
}

void GDistortionSpriteNode::setCorner(Vector2& corner, const Vector2& value)
{
    // Corners move only positions; texture coordinates do not depend on them.
    corner = value;
    positionsDirty = true;
}

void GDistortionSpriteNode::setPerspective(bool value)
{
    perspective = value;
    positionsDirty = true;
}

void GDistortionSpriteNode::setRenderBackSide(bool value)
{
    renderBackSide = value;
    // Drawing the back side means turning culling off.
    material.backfaceCulling = !value;
}

bool GDistortionSpriteNode::hasDrawableTexture() const
{
    // Each link, from atlas to image texture to driver texture, must exist before the size or
    // image can be read.
    return texture && texture->getImageTexture() && texture->getImageTexture()->getTexture();
}

void GDistortionSpriteNode::reset(bool value)
{
    // The property table writes through here, and getReset always reports false, so only a true
    // value acts.
    if (!value)
        return;
    if (hasDrawableTexture())
    {
        const Vector2 span = textureSpan(*texture->getImageTexture()->getTexture());
        const Rectf& uv = texture->getUV();
        // This is the untrimmed width: the UV width in texels plus both trimmed margins. Example:
        // UV 0.25 to 0.75 on a 256-texel span with margins of 4 and 4 gives 128 + 8 = 136.
        const f32 w = (uv.right - uv.left) * span.x + texture->getMarginBefore().x + texture->getMarginAfter().x;
        const f32 h = (uv.bottom - uv.top) * span.y + texture->getMarginBefore().y + texture->getMarginAfter().y;
        // The bounds change size, so the transform is marked for recomputation.
        setBounds(Vector3(w, h, 100.0f));
        markTransformDirty();
        upperLeftPoint = Vector2(0.0f, 0.0f);
        upperRightPoint = Vector2(w, 0.0f);
        lowerLeftPoint = Vector2(0.0f, h);
        lowerRightPoint = Vector2(w, h);
    }
    else
    {
        // Without a texture, Bounds stay as they were and only the corners return to the 100 by
        // 100 square.
        upperLeftPoint = Vector2(0.0f, 0.0f);
        upperRightPoint = Vector2(100.0f, 0.0f);
        lowerLeftPoint = Vector2(0.0f, 100.0f);
        lowerRightPoint = Vector2(100.0f, 100.0f);
    }
    positionsDirty = true;
}

void GDistortionSpriteNode::buildGrid()
{
    // The arrays are cleared first, so a grid smaller than 2 by 2 leaves both empty and render
    // draws nothing.
    vertices.clear();
    indices.clear();
    const u16 nx = u16(gridSize.x);
    const u16 ny = u16(gridSize.y);
    if (nx < 2 || ny < 2)
        return;
    // After setGridSize the grid is at most 15 by 15, or 225 vertices, which fits 16-bit indices.
    // New vertices sit at the origin with no texture coordinates until computePositions and
    // computeTexCoords fill them.
    for (u32 i = 0; i < u32(nx) * ny; ++i)
        vertices.append(StandardVertex{Vector3(0.0f, 0.0f, 0.0f), absoluteColor, Vector2()});
    auto at = [nx](u32 row, u32 column) { return u16(row * nx + column); };
    // The grid is one serpentine strip: even row pairs run left to right and odd ones right to
    // left, each column adding its lower vertex and then its upper one. A 5 by 5 grid gives 4 * 10
    // + 3 joins = 43 indices, drawn as 41 triangles.
    for (u32 r = 0; r + 1 < ny; ++r)
    {
        const bool even = r % 2 == 0;
        for (u32 k = 0; k < nx; ++k)
        {
            const u32 c = even ? k : nx - 1 - k;
            indices.append(at(r + 1, c));
            indices.append(at(r, c));
        }
        // Zero-area triangles join the strip to the next row pair.
        if (r + 2 < ny)
            indices.append(at(r + 1, even ? nx - 1 : 0));
    }
}

bool GDistortionSpriteNode::gridMatchesVertices() const
{
    // These are the same u16 counts buildGrid uses, so the check fails whenever gridSize has
    // changed since the last build, which keeps the vertex writes inside the array.
    const u32 nx = u16(gridSize.x);
    const u32 ny = u16(gridSize.y);
    return nx >= 2 && ny >= 2 && vertices.getSize() == nx * ny;
}

void GDistortionSpriteNode::computePositions()
{
    if (!hasDrawableTexture() || !gridMatchesVertices())
        return;
    const Vector2 span = textureSpan(*texture->getImageTexture()->getTexture());
    const f32 tw = span.x;
    const f32 th = span.y;
    // A zero span would divide by zero in the margin conversion below.
    if (tw <= 0.0f || th <= 0.0f)
        return;
    const Rectf& uv = texture->getUV();
    // Margins are converted from texels to UV units: a margin of 8 on a 256-texel span is 0.03125.
    Vector2 a(texture->getMarginBefore().x / tw, texture->getMarginBefore().y / th);
    Vector2 b(texture->getMarginAfter().x / tw, texture->getMarginAfter().y / th);
    // On a mirrored image the margin trimmed after the picture appears before it, so the two
    // extensions trade places.
    if (flipX)
        std::swap(a.x, b.x);
    if (flipY)
        std::swap(a.y, b.y);
    // The source quad is the UV rect widened by the margins, in the same corner order as target;
    // the solved map sends it onto the four corner points.
    const Vector2 source[4] = {
        Vector2(uv.left - a.x, uv.top - a.y),
        Vector2(uv.right + b.x, uv.top - a.y),
        Vector2(uv.right + b.x, uv.bottom + b.y),
        Vector2(uv.left - a.x, uv.bottom + b.y),
    };
    const Vector2 target[4] = {upperLeftPoint, upperRightPoint, lowerRightPoint, lowerLeftPoint};

    // The counter rises on every solve attempt, including ones that fail.
    ++solveCount;
    if (perspective)
    {
        // There are eight unknowns, h0..h7, in x' = (h0 + h1 x + h2 y) / (h6 x + h7 y + 1) and the
        // matching y'. Multiplying each equation by the denominator makes it linear, giving two
        // rows per corner.
        f32 m[8][9];
        for (int k = 0; k < 4; ++k)
        {
            const f32 sx = source[k].x, sy = source[k].y, dx = target[k].x, dy = target[k].y;
            const f32 rowX[9] = {1, sx, sy, 0, 0, 0, -sx * dx, -sy * dx, dx};
            const f32 rowY[9] = {0, 0, 0, 1, sx, sy, -sx * dy, -sy * dy, dy};
            for (int c = 0; c < 9; ++c)
            {
                m[2 * k][c] = rowX[c];
                m[2 * k + 1][c] = rowY[c];
            }
        }
        if (solveInPlace(m))
            for (int i = 0; i < 8; ++i)
                perspectiveMap[i] = m[i][8];
    }
    else
    {
        // The bilinear map is x' = c0 + c1 xy + c2 x + c3 y, with the same form for y', so one 4
        // by 6 system solves both through two right-hand columns. Example: source corners (0,0),
        // (1,0), (1,1), (0,1) onto the default square give c2 = 100 and the rest 0 for x.
        f32 m[4][6];
        for (int k = 0; k < 4; ++k)
        {
            const f32 sx = source[k].x, sy = source[k].y;
            const f32 row[6] = {1, sx * sy, sx, sy, target[k].x, target[k].y};
            for (int c = 0; c < 6; ++c)
                m[k][c] = row[c];
        }
        if (solveInPlace(m))
            for (int i = 0; i < 4; ++i)
            {
                bilinearMap[0][i] = m[i][4];
                bilinearMap[1][i] = m[i][5];
            }
    }

    const u32 nx = u16(gridSize.x);
    const u32 ny = u16(gridSize.y);
    const f32* h = perspectiveMap;
    for (u32 j = 0; j < ny; ++j)
    {
        const f32 v = f32(j) / (gridSize.y - 1.0f);
        for (u32 i = 0; i < nx; ++i)
        {
            const f32 u = f32(i) / (gridSize.x - 1.0f);
            // The grid spans only the UV rect, not the margin-widened source quad, so trimmed
            // margins stay as empty space inside the corner quad.
            const f32 x = uv.left + u * (uv.right - uv.left);
            const f32 y = uv.top + v * (uv.bottom - uv.top);
            Vector3& position = vertices[j * nx + i].pos;
            if (perspective)
            {
                // w is the reciprocal of the map's denominator, giving the perspective divide.
                const f32 w = 1.0f / (h[6] * x + h[7] * y + 1.0f);
                position = Vector3((h[0] + h[1] * x + h[2] * y) * w, (h[3] + h[4] * x + h[5] * y) * w, 0.0f);
            }
            else
            {
                const f32* cx = bilinearMap[0];
                const f32* cy = bilinearMap[1];
                position = Vector3(cx[0] + cx[1] * x * y + cx[2] * x + cx[3] * y,
                                   cy[0] + cy[1] * x * y + cy[2] * x + cy[3] * y, 0.0f);
            }
        }
    }
}

void GDistortionSpriteNode::computeTexCoords()
{
    if (!hasDrawableTexture() || !gridMatchesVertices())
        return;
    const Rectf& uv = texture->getUV();
    // Flipping swaps the ends, so u = 0 samples uv.right when flipX is set.
    const f32 left = flipX ? uv.right : uv.left;
    const f32 right = flipX ? uv.left : uv.right;
    const f32 top = flipY ? uv.bottom : uv.top;
    const f32 bottom = flipY ? uv.top : uv.bottom;
    const u32 nx = u16(gridSize.x);
    const u32 ny = u16(gridSize.y);
    for (u32 j = 0; j < ny; ++j)
    {
        // The spacing matches computePositions, so each vertex's texture coordinate pairs with its
        // position.
        const f32 v = f32(j) / (gridSize.y - 1.0f);
        for (u32 i = 0; i < nx; ++i)
        {
            const f32 u = f32(i) / (gridSize.x - 1.0f);
            vertices[j * nx + i].tcoords = Vector2(left + u * (right - left), top + v * (bottom - top));
        }
    }
}

void GDistortionSpriteNode::rebuildCaches()
{
    // A new grid has blank vertices, so it needs both computes, and buildGrid must come first
    // because they write into its vertices. All flags then clear so the blocks below do not repeat
    // the work. Without a drawable texture the computes return early but the flags still clear;
    // setTexture sets them again.
    if (gridDirty)
    {
        buildGrid();
        computePositions();
        computeTexCoords();
        gridDirty = positionsDirty = texCoordsDirty = false;
    }
    if (positionsDirty)
    {
        computePositions();
        positionsDirty = false;
    }
    if (texCoordsDirty)
    {
        computeTexCoords();
        texCoordsDirty = false;
    }
}

void GDistortionSpriteNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    // The tint lives in the vertex colours, so each vertex takes the new absolute colour;
    // buildGrid also seeds new vertices with it.
    for (StandardVertex& vertex : vertices)
        vertex.color = absoluteColor;
}

void GDistortionSpriteNode::collectRenderables(Array<RenderEntry>& list)
{
    // An invisible node hides its whole subtree.
    if (!isVisible())
        return;
    refreshIfDirty();
    // The entry carries the image texture's address and element 14 of the absolute transform, the
    // value render zeroes before drawing.
    if (hasDrawableTexture() && absoluteColor.getAlpha() > 0)
        list.append(RenderEntry{this, uintptr_t(texture->getImageTexture()), absoluteTransform[14]});
    for (BaseNode* child : getChildren())
        child->collectRenderables(list);
}

void GDistortionSpriteNode::render(IVideoDriver* driver, u32)
{
    if (!driver)
        return;
    // Caches are rebuilt lazily here, so many setter calls between frames cost one rebuild.
    rebuildCaches();
    if (indices.getSize() < 3 || !hasDrawableTexture())
        return;
    // Queued 2D quads are flushed first, so sprites collected earlier draw before this mesh.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    // Element 14, the value put into the render entry, is zeroed so the mesh is drawn flat.
    Matrix4 world = absoluteTransform;
    world[14] = 0.0f;
    driver->setTransform(TS_world, world);
    driver->setMaterial(material);
    driver->set2DRenderMode();
    // A strip of n indices has n - 2 triangles.
    driver->drawVertexPrimitiveList(vertices.getData(), vertices.getSize(), indices.getData(),
                                    indices.getSize() - 2, VT_standard, IT_16bit, PT_triangle_strip);
    // Restoring identity keeps later draws from being moved by this node's transform.
    driver->setTransform(TS_world, Matrix4::identity());
}

bool GDistortionSpriteNode::hitTest(const Vector2& point)
{
    // A tint alpha below 3 counts as not hittable.
    if (!isVisible() || !texture || !getCanBeHit() || TintColor.getAlpha() < 3)
        return false;
    Matrix4 inverse;
    // A transform without an inverse, such as one with zero scale, means no hit.
    if (!absoluteTransform.getInverse2D(inverse))
        return false;
    Vector2 local = point;
    inverse.transformVect2D(local);
    const Vector2 polygon[4] = {upperLeftPoint, upperRightPoint, lowerRightPoint, lowerLeftPoint};
    bool inside = false;
    for (int k = 0; k < 4; ++k)
    {
        const Vector2& a = polygon[k];
        const Vector2& b = polygon[(k + 1) % 4];
        // This is a crossing test: an edge counts when it straddles the point's y and crosses to
        // its right. The straddle check skips horizontal edges, so b.y - a.y is never 0 here.
        // Example: (50,50) in the default square crosses only the right edge at x = 100, so it is
        // inside.
        if ((a.y > local.y) != (b.y > local.y) && local.x < a.x + (local.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

void GDistortionSpriteNode::copyFrom(const BaseNode* other)
{
    // Base properties are copied even when other is not a distortion sprite.
    BaseNode::copyFrom(other);
    const GDistortionSpriteNode* source = nodeCast<GDistortionSpriteNode>(other);
    if (!source)
        return;
    // The setters re-clamp and mark caches stale. Corners are assigned directly, but the final
    // gridDirty rebuilds everything anyway.
    setGridSize(source->gridSize);
    setPerspective(source->perspective);
    setRenderBackSide(source->renderBackSide);
    showGrid = source->showGrid;
    upperLeftPoint = source->upperLeftPoint;
    upperRightPoint = source->upperRightPoint;
    lowerLeftPoint = source->lowerLeftPoint;
    lowerRightPoint = source->lowerRightPoint;
    setFlipX(source->flipX);
    setFlipY(source->flipY);
    material.additiveBlending = source->material.additiveBlending;
    setTexture(source->texture);
    gridDirty = true;
}

void GDistortionSpriteNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Default values are left out: false flags and a 5 by 5 grid are not written, while the
    // corners are always written.
    if (flipX)
        properties->setBool("FlipX", true);
    if (flipY)
        properties->setBool("FlipY", true);
    if (material.additiveBlending)
        properties->setBool("AdditiveBlending", true);
    if (texture)
        properties->set("AtlasTexture", makeAtlasTextureValue(texture));
    if (gridSize.x != 5.0f || gridSize.y != 5.0f)
        properties->setVector2d("GridSize", gridSize);
    properties->setVector2d("UpperLeftPoint", upperLeftPoint);
    properties->setVector2d("UpperRightPoint", upperRightPoint);
    properties->setVector2d("LowerLeftPoint", lowerLeftPoint);
    properties->setVector2d("LowerRightPoint", lowerRightPoint);
    if (perspective)
        properties->setBool("Perspective", true);
    if (renderBackSide)
        properties->setBool("RenderBackSide", true);
}

void GDistortionSpriteNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // Keys absent from the set keep the node's current values.
    if (PropertyRef value = properties->get("FlipX"))
        setFlipX(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("FlipY"))
        setFlipY(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("AdditiveBlending"))
        material.additiveBlending = getBoolValue(value.get());
    if (PropertyRef value = properties->get("AtlasTexture"))
        setTexture(getAtlasTextureValue(value.get()));
    if (PropertyRef value = properties->get("GridSize"))
        setGridSize(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("UpperLeftPoint"))
        setUpperLeftPoint(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("UpperRightPoint"))
        setUpperRightPoint(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("LowerLeftPoint"))
        setLowerLeftPoint(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("LowerRightPoint"))
        setLowerRightPoint(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("Perspective"))
        setPerspective(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("RenderBackSide"))
        setRenderBackSide(getBoolValue(value.get()));
}
