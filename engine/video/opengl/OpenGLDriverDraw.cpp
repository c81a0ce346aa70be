// The OpenGL driver's drawing: the vertex-array draw behind the quad batch and every node, the
// immediate 2D primitives and images, and the stencil shadows.
#include "engine/video/MaterialRenderer.h"
#include "engine/video/opengl/OpenGLDriver.h"
#include "engine/video/opengl/OpenGLTexture.h"

#include <cstddef>
#include <cstring>

namespace
{
// Takes the colour's four channels as bytes, so each stays in 0..255 and OpenGL scales it to 0..1.
void color4(Color color)
{
    glColor4ub(GLubyte(color.getRed()), GLubyte(color.getGreen()), GLubyte(color.getBlue()),
               GLubyte(color.getAlpha()));
}

// Maps the driver's primitive types to OpenGL modes; any type not listed, point sprites included,
// falls back to GL_POINTS.
GLenum primitiveMode(s32 primitiveType)
{
    switch (primitiveType)
    {
    case PT_line_strip:
        return GL_LINE_STRIP;
    case PT_line_loop:
        return GL_LINE_LOOP;
    case PT_lines:
        return GL_LINES;
    case PT_triangle_strip:
        return GL_TRIANGLE_STRIP;
    case PT_triangle_fan:
        return GL_TRIANGLE_FAN;
    case PT_triangles:
        return GL_TRIANGLES;
    case PT_quad_strip:
        return GL_QUAD_STRIP;
    case PT_quads:
        return GL_QUADS;
    case PT_polygon:
        return GL_POLYGON;
    default:
        return GL_POINTS;
    }
}

// Offsets of the fields after the first texture coordinate, 0 where the type has none.
struct VertexLayout
{
    size_t normal = 0;
    size_t secondCoordinate = 0;
    size_t tangent = 0;
    size_t binormal = 0;
};

// Gives the byte offset of each optional field in the vertex struct for the type; a zero offset
// later means the field is absent, so no array is enabled for it.
VertexLayout getLayout(s32 vertexType)
{
    VertexLayout layout;
    switch (vertexType)
    {
    case VT_standard_2t:
        layout.secondCoordinate = offsetof(Standard2TVertex, tcoords2);
        break;
    case VT_normals:
        layout.normal = offsetof(NormalsVertex, normal);
        break;
    case VT_2tcoords:
        layout.normal = offsetof(TwoTCoordsVertex, normal);
        layout.secondCoordinate = offsetof(TwoTCoordsVertex, tcoords2);
        break;
    case VT_tangents:
        layout.normal = offsetof(TangentsVertex, normal);
        layout.tangent = offsetof(TangentsVertex, tangent);
        layout.binormal = offsetof(TangentsVertex, binormal);
        break;
    default:
        break;
    }
    return layout;
}

// Moves the target rectangle's sides inside the bounds and the source's sides by as much.
void clipTargetAndSource(s64& left, s64& top, s64& right, s64& bottom, Recti& source, const Recti& bounds)
{
    // Each side that lies outside the bounds moves inside, and the source moves by the same count
    // of pixels, so the image keeps its 1:1 mapping. For example, left -10 with bounds.left 0
    // gives left 0, and source.left grows by 10.
    if (left < bounds.left)
    {
        source.left += s32(bounds.left - left);
        left = bounds.left;
    }
    if (top < bounds.top)
    {
        source.top += s32(bounds.top - top);
        top = bounds.top;
    }
    if (right > bounds.right)
    {
        source.right -= s32(right - bounds.right);
        right = bounds.right;
    }
    if (bottom > bounds.bottom)
    {
        source.bottom -= s32(bottom - bounds.bottom);
        bottom = bounds.bottom;
    }
}
} // namespace

void COpenGLDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                            u32 primitiveCount, s32 vertexType, s32 indexType,
                                            s32 primitiveType)
{
    // A zero stride marks an unknown vertex type, so the draw is refused before any memory is
    // read.
    const u32 stride = getVertexSize(vertexType);
    if (!vertices || primitiveCount == 0 || vertexCount == 0 || stride == 0 ||
        !checkPrimitiveCount(primitiveCount))
        return;
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType,
                                              indexType, primitiveType);

    // Vertex colours are ARGB words; OpenGL takes the bytes red, green, blue, alpha.
    if (colorBuffer.size() < size_t(vertexCount) * 4)
        colorBuffer.resize(size_t(vertexCount) * 4);
    // The colour buffer only grows and is reused across calls, so a large batch leaves its
    // allocation in place for later draws.
    const u8* base = static_cast<const u8*>(vertices);
    u32* rgba = reinterpret_cast<u32*>(colorBuffer.data());
    for (u32 i = 0; i < vertexCount; ++i)
    {
        u32 argb;
        // Copied with memcpy because the colour sits at an arbitrary byte offset inside a vertex
        // of any stride.
        std::memcpy(&argb, base + size_t(i) * stride + offsetof(StandardVertex, color), 4);
        // Swaps the red and blue bytes and keeps alpha and green. For example, 0x80FF2010 (A 80, R
        // FF, G 20, B 10) becomes 0x801020FF, whose bytes in little-endian memory read FF 20 10
        // 80: red, green, blue, alpha.
        rgba[i] = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    }

    // Re-entering the current mode applies the current material before the arrays are set. If the
    // mode is neither 2D nor 3D, no material is applied.
    if (renderMode == RM_2d)
        set2DRenderMode();
    else if (renderMode == RM_3d)
        set3DRenderMode();

    // Points take no texture coordinates or normals. Sprites get their coordinates from
    // GL_COORD_REPLACE below.
    const bool points = primitiveType == PT_points || primitiveType == PT_point_sprites;
    const VertexLayout layout = getLayout(vertexType);
    const bool multiTexture = extensions.multiTexture;
    // Client arrays belong to the client-active unit, so stage 0 is chosen before the base arrays
    // are enabled.
    extensions.clientActiveTexture(0);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (!points)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!points && layout.normal)
        glEnableClientState(GL_NORMAL_ARRAY);

    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colorBuffer.data());
    glVertexPointer(3, GL_FLOAT, GLsizei(stride), base + offsetof(StandardVertex, pos));
    glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), base + offsetof(StandardVertex, tcoords));
    if (layout.normal)
        glNormalPointer(GL_FLOAT, GLsizei(stride), base + layout.normal);

    // Counts the extra client texture stages enabled, so the cleanup below disables exactly those.
    u32 extraStages = 0;
    if (multiTexture && !points)
    {
        const u8* stage1 = nullptr;
        s32 stage1Size = 2;
        // Stage 1 gets the tangent (three floats) if the vertex has one, else the second
        // coordinate pair. Failing both, it reuses the first pair when a texture is bound on stage
        // 1.
        if (layout.tangent)
        {
            stage1 = base + layout.tangent;
            stage1Size = 3;
        }
        else if (layout.secondCoordinate)
            stage1 = base + layout.secondCoordinate;
        else if (currentTexture[1])
            stage1 = base + offsetof(StandardVertex, tcoords);
        if (stage1)
        {
            extensions.clientActiveTexture(1);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(stage1Size, GL_FLOAT, GLsizei(stride), stage1);
            extraStages = 1;
        }
        // The binormal goes to stage 2 only when a third unit exists, and only together with the
        // tangent type.
        if (layout.binormal && getTextureUnitCount() > 2)
        {
            extensions.clientActiveTexture(2);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, GLsizei(stride), base + layout.binormal);
            extraStages = 2;
        }
    }

    if (points)
    {
        // The material thickness is clamped to the hardware's aliased point range. For example,
        // thickness 0 becomes the range's minimum.
        f32 size = currentMaterial.thickness;
        if (size < extensions.aliasedPointSize[0])
            size = extensions.aliasedPointSize[0];
        if (size > extensions.aliasedPointSize[1])
            size = extensions.aliasedPointSize[1];
        const GLfloat attenuation[3] = {1.0f, 1.0f, 0.0f};
        callGL(extensions.gl.glPointParameterfvARB, GLenum(GL_POINT_DISTANCE_ATTENUATION_ARB), attenuation);
        callGL(extensions.gl.glPointParameterfARB, GLenum(GL_POINT_SIZE_MAX_ARB), size);
        callGL(extensions.gl.glPointParameterfARB, GLenum(GL_POINT_FADE_THRESHOLD_SIZE_ARB), 1.0f);
        glPointSize(size);
        const bool sprites = primitiveType == PT_point_sprites && extensions.has(GLE_ARB_point_sprite);
        if (sprites)
        {
            glEnable(GL_POINT_SPRITE_ARB);
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
        }
        // Each point is one vertex, so primitiveCount vertices are drawn in array order and any
        // index buffer is ignored.
        glDrawArrays(GL_POINTS, 0, GLsizei(primitiveCount));
        if (sprites)
        {
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
            glDisable(GL_POINT_SPRITE_ARB);
        }
    }
    else
    {
        // The vertex count comes from the primitive count. The index width is 32 bits only for
        // IT_32bit; every other type reads 16-bit indices.
        const GLsizei count = GLsizei(getPrimitiveVertexCount(primitiveType, primitiveCount));
        const GLenum mode = primitiveMode(primitiveType);
        if (indices)
            glDrawElements(mode, count, indexType == IT_32bit ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
        else
            glDrawArrays(mode, 0, count);
    }

    // Extra stages are disabled from the highest down, then stage 0 last, which leaves the
    // client-active unit at 0 for the next caller.
    for (u32 stage = extraStages; stage > 0; --stage)
    {
        extensions.clientActiveTexture(stage);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    extensions.clientActiveTexture(0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Two-dimensional primitives.

bool COpenGLDriver::clipRectangle(Recti& rect, const Recti* clip) const
{
    // Without a clip, only a reversed rectangle is rejected. A rectangle with zero width or height
    // still draws.
    if (!clip)
        return rect.right >= rect.left && rect.bottom >= rect.top;
    // Intersects with the clip, then rejects an empty result. For example, (0,0,100,50) clipped by
    // (20,10,60,200) becomes (20,10,60,50).
    rect.left = rect.left > clip->left ? rect.left : clip->left;
    rect.top = rect.top > clip->top ? rect.top : clip->top;
    rect.right = rect.right < clip->right ? rect.right : clip->right;
    rect.bottom = rect.bottom < clip->bottom ? rect.bottom : clip->bottom;
    return rect.right > rect.left && rect.bottom > rect.top;
}

void COpenGLDriver::draw2DRectangle(Color color, const Recti& area, const Recti* clip)
{
    Recti rect = area;
    if (!clipRectangle(rect, clip))
        return;
    // Uses the material-based 2D mode with all texture stages off, so only the vertex colour
    // shows.
    set2DRenderMode();
    disableTextures(0);
    color4(color);
    glRectf(GLfloat(rect.left), GLfloat(rect.top), GLfloat(rect.right), GLfloat(rect.bottom));
}

void COpenGLDriver::draw2DRectangle(const Recti& area, Color upperLeft, Color upperRight, Color lowerLeft,
                                    Color lowerRight, const Recti* clip)
{
    Recti rect = area;
    if (!clipRectangle(rect, clip))
        return;
    set2DRenderMode();
    disableTextures(0);
    // The corners go clockwise from the upper left, and each colour is set just before its own
    // vertex.
    glBegin(GL_QUADS);
    color4(upperLeft);
    glVertex2f(GLfloat(rect.left), GLfloat(rect.top));
    color4(upperRight);
    glVertex2f(GLfloat(rect.right), GLfloat(rect.top));
    color4(lowerRight);
    glVertex2f(GLfloat(rect.right), GLfloat(rect.bottom));
    color4(lowerLeft);
    glVertex2f(GLfloat(rect.left), GLfloat(rect.bottom));
    glEnd();
}

void COpenGLDriver::draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color)
{
    set2DRenderMode();
    disableTextures(0);
    glBegin(GL_LINES);
    color4(color);
    glVertex2f(GLfloat(start.x), GLfloat(start.y));
    glVertex2f(GLfloat(end.x), GLfloat(end.y));
    glEnd();
}

void COpenGLDriver::drawPixel(u32 x, u32 y, Color color)
{
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    // Pixels past the render target's width or height are skipped.
    if (x > u32(target.width) || y > u32(target.height))
        return;
    set2DRenderMode();
    disableTextures(0);
    glBegin(GL_POINTS);
    color4(color);
    glVertex2i(GLint(x), GLint(y));
    glEnd();
}

// Immediate image draws, with their own 2D state rather than the current material.

void COpenGLDriver::enterImmediate2DMode()
{
    // Already in immediate mode with unchanged transforms, the state set up earlier still holds,
    // so nothing is redone.
    if (immediate2D && !transformChanged)
        return;
    if (renderMode == RM_3d)
    {
        // Leaving 3D: the current renderer is unset, and a plain material with no depth test and
        // no lighting is forced through a full reset. It becomes lastMaterial, so the next
        // material switch compares against it.
        if (CMaterialRenderer* renderer = getRendererOfType(currentMaterial.type))
            renderer->onUnsetMaterial();
        Material plain;
        plain.zBuffer = 0;
        plain.lighting = false;
        setBasicRenderStates(plain, lastMaterial, true);
        lastMaterial = plain;
    }
    loadProjection2D();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The well-known 0.375 offset makes integer pixel coordinates rasterise onto exact pixels.
    glTranslatef(0.375f, 0.375f, 0.0f);
    loadIdentityTextureMatrices();
    transformChanged = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    // Marks immediate mode. The next set2DRenderMode sees immediate2D and rebuilds its own fixed
    // state and matrices.
    renderMode = RM_2d;
    immediate2D = true;
}

void COpenGLDriver::setImmediate2DStates(bool alpha, bool texture, bool alphaChannel)
{
    if (texture)
    {
        // These settings apply to the texture currently bound, with nearest filtering so images
        // are shown pixel for pixel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (alphaChannel)
    {
        // With an alpha channel, colour is texture times vertex colour. Alpha is texture alpha
        // times vertex alpha when alpha is set, otherwise texture alpha alone. Blending then uses
        // that alpha.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alpha ? GL_MODULATE : GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    }
    else if (alpha)
    {
        // Without a texture alpha channel, the vertex colour's alpha alone drives blending.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        glDisable(GL_ALPHA_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    }
    else
    {
        // Opaque: texture times vertex colour, with blending off.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
    }
}

bool COpenGLDriver::beginImmediateImage(ITexture* texture, bool alpha, bool alphaChannel,
                                        const Recti* scissorClip)
{
    // An empty texture is refused before any state changes.
    if (!texture || texture->getSize().width == 0 || texture->getSize().height == 0)
        return false;
    // A reversed scissor rectangle would pass OpenGL a negative size, so the draw is refused.
    if (scissorClip && (scissorClip->right < scissorClip->left || scissorClip->bottom < scissorClip->top))
        return false;
    enterImmediate2DMode();
    disableTextures(1);
    // Fails for a texture that belongs to another driver; setActiveTexture logs that case.
    if (!setActiveTexture(0, texture))
        return false;
    // The states go to the texture just bound.
    setImmediate2DStates(alpha, true, alphaChannel);
    if (scissorClip)
    {
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts scissor rows from the bottom. For example, with a target height of 600, a
        // clip with top 100 and bottom 200 gives y 400 and height 100.
        glScissor(scissorClip->left, getCurrentRenderTargetSize().height - scissorClip->bottom,
                  scissorClip->getWidth(), scissorClip->getHeight());
    }
    return true;
}

void COpenGLDriver::endImmediateImage(const Recti* scissorClip)
{
    // Only a draw that set its own scissor has anything to undo.
    if (!scissorClip)
        return;
    // Back to the scissor the nodes asked for, if any.
    if (scissorEnabled)
        setScissorRect(scissorRect);
    else
        glDisable(GL_SCISSOR_TEST);
}

void COpenGLDriver::imageQuad(f32 left, f32 top, f32 right, f32 bottom, const Recti& source,
                              const Dimension2D<u32>& size, const Color* corners)
{
    // A padded texture holds the image in its upper-left corner: coordinates divide by the
    // stored size.
    const f32 u0 = f32(source.left) / f32(size.width);
    // For example, source 0..64 on a texture stored 128 wide gives u from 0 to 0.5.
    const f32 v0 = f32(source.top) / f32(size.height);
    const f32 u1 = f32(source.right) / f32(size.width);
    const f32 v1 = f32(source.bottom) / f32(size.height);
    // The corners go clockwise from the upper left. Corner colours, when given, follow the same
    // order.
    const f32 x[4] = {left, right, right, left};
    const f32 y[4] = {top, top, bottom, bottom};
    const f32 u[4] = {u0, u1, u1, u0};
    const f32 v[4] = {v0, v0, v1, v1};
    for (u32 i = 0; i < 4; ++i)
    {
        if (corners)
            color4(corners[i]);
        glTexCoord2f(u[i], v[i]);
        glVertex2f(x[i], y[i]);
    }
}

void COpenGLDriver::draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& sourceRect,
                                const Recti* clip, Color color, bool useAlphaChannel)
{
    if (sourceRect.right < sourceRect.left || sourceRect.bottom < sourceRect.top)
        return;
    Recti source = sourceRect;
    // 64-bit edges keep position plus width from overflowing s32 before clipping.
    s64 left = position.x;
    s64 top = position.y;
    s64 right = left + source.getWidth();
    s64 bottom = top + source.getHeight();
    if (clip)
        clipTargetAndSource(left, top, right, bottom, source, *clip);
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    // After the caller's clip, the image is clipped to the render target as well, so the source
    // never maps outside the drawn area.
    clipTargetAndSource(left, top, right, bottom, source, Recti(0, 0, target.width, target.height));
    if (right <= left || bottom <= top)
        return;
    // Blending is used only when the tint is translucent. No scissor is passed, because the
    // geometry is already clipped.
    if (!beginImmediateImage(texture, color.getAlpha() < 255, useAlphaChannel, nullptr))
        return;
    color4(color);
    glBegin(GL_QUADS);
    imageQuad(f32(left), f32(top), f32(right), f32(bottom), source, texture->getSize(), nullptr);
    glEnd();
}

void COpenGLDriver::draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source,
                                      const Recti* clip, const Color* colors, bool useAlphaChannel)
{
    static const Color white[4] = {Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF),
                                   Color(0xFFFFFFFF)};
    const Color* given = colors ? colors : white;
    // Blending is on if any of the four corner colours is translucent.
    const bool alpha = given[0].getAlpha() < 255 || given[1].getAlpha() < 255 || given[2].getAlpha() < 255 ||
                       given[3].getAlpha() < 255;
    // This draw is clipped by the scissor rather than by geometry, because the image is scaled and
    // its source cannot be trimmed pixel for pixel.
    if (!beginImmediateImage(texture, alpha, useAlphaChannel, clip))
        return;
    // Given upper-left, lower-left, lower-right, upper-right; drawn clockwise from the upper left.
    const Color corners[4] = {given[0], given[3], given[2], given[1]};
    glBegin(GL_QUADS);
    imageQuad(f32(destination.left), f32(destination.top), f32(destination.right), f32(destination.bottom),
              source, texture->getSize(), corners);
    glEnd();
    endImmediateImage(clip);
}

void COpenGLDriver::draw2DImageRow(ITexture* texture, const Position2D<s32>& position,
                                   const Array<Recti>& sourceRects, const Array<s32>& indices,
                                   const Recti* clip, Color color, bool useAlphaChannel)
{
    if (!beginImmediateImage(texture, color.getAlpha() < 255, useAlphaChannel, clip))
        return;
    // Quads are laid out left to right at one top edge, each as wide and as tall as its source. x
    // is 64-bit so the running sum cannot overflow.
    s64 x = position.x;
    const f32 y = f32(position.y);
    color4(color);
    glBegin(GL_QUADS);
    for (u32 i = 0; i < indices.getSize(); ++i)
    {
        const s32 index = indices[i];
        // An index without a rectangle ends the row like a reversed rectangle does.
        if (index < 0 || u32(index) >= sourceRects.getSize())
            break;
        const Recti& source = sourceRects[u32(index)];
        if (source.right < source.left || source.bottom < source.top)
            break;
        imageQuad(f32(x), y, f32(x + source.getWidth()), y + f32(source.getHeight()), source,
                  texture->getSize(), nullptr);
        x += source.getWidth();
    }
    // Quads emitted before a break are still drawn when glEnd runs.
    glEnd();
    endImmediateImage(clip);
}

// Stencil shadows.

void COpenGLDriver::drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail)
{
    // Without a stencil buffer, or with no vertices, nothing is drawn.
    if (!queryFeature(VF_stencil_buffer) || !triangles || vertexCount <= 0)
        return;
    if (renderMode == RM_3d)
    {
        if (CMaterialRenderer* renderer = getRendererOfType(currentMaterial.type))
            renderer->onUnsetMaterial();
        // Forces the next material apply to rewrite every state, since the renderer was unset
        // here.
        resetRenderStates = true;
    }
    // Saves the state changed below, so glPopAttrib restores blending, depth, stencil, culling and
    // offset.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthFunc(GL_LEQUAL);
    // Depth and colour writes are off, so the volume changes only the stencil buffer.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the volume back one unit so it does not fight the depth of the caster's own surfaces.
    glPolygonOffset(0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector3), triangles);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glEnable(GL_CULL_FACE);
    // Wrapping operations let a count go past zero and come back without clamping, so the order in
    // which faces are drawn does not matter.
    const bool wrap = extensions.has(GLE_EXT_stencil_wrap);
    const GLenum increment = wrap ? GL_INCR_WRAP_EXT : GL_INCR;
    const GLenum decrement = wrap ? GL_DECR_WRAP_EXT : GL_DECR;
    // Depth-fail (the well-known reversed method): back faces increment and front faces decrement
    // where the depth test fails. Depth-pass: front faces increment and back faces decrement where
    // it passes. A nonzero count then marks a shadowed pixel.
    if (zFail)
    {
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, increment, GL_KEEP);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, decrement, GL_KEEP);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    }
    else
    {
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, increment);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, decrement);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

void COpenGLDriver::drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                                      Color rightDown)
{
    if (!queryFeature(VF_stencil_buffer))
        return;
    // Every texture stage is turned off so only the corner colours are blended.
    disableTextures(0);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glShadeModel(GL_FLAT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    // Draws only where the shadow volumes left a nonzero count, and leaves the counts untouched.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The model-view is identity, so the ±1.1 corners pass only through the current projection.
    glLoadIdentity();
    glBegin(GL_QUADS);
    color4(leftDown);
    glVertex3f(-1.1f, -1.1f, 0.9f);
    color4(leftUp);
    glVertex3f(-1.1f, 1.1f, 0.9f);
    color4(rightUp);
    glVertex3f(1.1f, 1.1f, 0.9f);
    color4(rightDown);
    glVertex3f(1.1f, -1.1f, 0.9f);
    glEnd();
    if (clearStencilBuffer)
        glClear(GL_STENCIL_BUFFER_BIT);
    glPopMatrix();
    glPopAttrib();
}
