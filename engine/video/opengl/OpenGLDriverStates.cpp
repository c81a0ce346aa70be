// The OpenGL driver's state keeping: render modes, the material switch and the basic render states,
// transformations, texture stages, viewport, scissor, clip planes, fog and lights.
#include "engine/core/Logger.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/opengl/OpenGLDriver.h"
#include "engine/video/opengl/OpenGLTexture.h"

namespace
{
void loadMatrix(GLenum mode, const Matrix4& matrix)
{
    glMatrixMode(mode);
    // Matrix4's storage is handed straight to OpenGL, so its element order must be OpenGL's
    // column-major order with the translation in 12..14.
    glLoadMatrixf(matrix.pointer());
}

// Projections come with the x translation of the other drivers' convention.
void loadProjection(const Matrix4& matrix)
{
    Matrix4 projection = matrix;
    // Only the x translation is negated. For example, 0.2 in element 12 is loaded as -0.2.
    projection[12] = -projection[12];
    loadMatrix(GL_PROJECTION, projection);
}

// Texture matrices carry a 2D transform: the axes in 0, 1, 4, 5 and the translation in 8, 9.
void loadTextureMatrix(const Matrix4& matrix)
{
    // The entries that are not set keep Matrix4's defaults. The translation moves from 8, 9 to 12,
    // 13, where OpenGL reads it.
    Matrix4 texture;
    texture[0] = matrix[0];
    texture[1] = matrix[1];
    texture[4] = matrix[4];
    texture[5] = matrix[5];
    texture[12] = matrix[8];
    texture[13] = matrix[9];
    loadMatrix(GL_TEXTURE, texture);
}

void setEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

void setMaterialColor(GLenum which, Color color)
{
    // Bytes scale to 0..1. For example, 128 gives about 0.502.
    const GLfloat values[4] = {f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f,
                               f32(color.getBlue()) / 255.0f, f32(color.getAlpha()) / 255.0f};
    glMaterialfv(GL_FRONT_AND_BACK, which, values);
}

void setLightColor(GLenum light, GLenum which, const ColorF& color)
{
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    glLightfv(light, which, values);
}
} // namespace

// Render modes and materials.

CMaterialRenderer* COpenGLDriver::getRendererOfType(s32 type) const
{
    // A negative material type has no renderer.
    return type < 0 ? nullptr : getMaterialRenderer(u32(type));
}

void COpenGLDriver::resetFixedStatesForModeChange()
{
    // The combiner's alpha is reset only where that extension exists, since the enum means nothing
    // without it.
    if (extensions.has(GLE_ARB_texture_env_combine))
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
}

void COpenGLDriver::loadModelView()
{
    // In 2D the view transform is left out and the world transform alone places vertices.
    if (renderMode == RM_2d)
        loadMatrix(GL_MODELVIEW, transforms[TS_world]);
    else
        loadMatrix(GL_MODELVIEW, transforms[TS_view] * transforms[TS_world]);
}

void COpenGLDriver::loadProjection2D()
{
    // x 0..w to -1..1, y 0..h to 1..-1, z -10000..10000 to -0.5..0.5.
    const Dimension2D<s32>& size = getCurrentRenderTargetSize();
    Matrix4 ortho;
    // A zero size gives a zero scale rather than a division by zero. For example, width 800 maps x
    // 0 to -1 and x 800 to 1.
    ortho[0] = size.width > 0 ? 2.0f / f32(size.width) : 0.0f;
    ortho[5] = size.height > 0 ? -2.0f / f32(size.height) : 0.0f;
    ortho[10] = 1.0f / 20000.0f;
    ortho[12] = -1.0f;
    ortho[13] = 1.0f;
    ortho[15] = 1.0f;
    loadMatrix(GL_PROJECTION, ortho);
}

void COpenGLDriver::applyMaterial()
{
    CMaterialRenderer* renderer = getRendererOfType(currentMaterial.type);
    // The renderer is switched only when the material changed or a reset is pending. The old
    // renderer is unset only when the type changes, so a same-type change is passed to
    // onSetMaterial with the old material for comparison.
    if (resetRenderStates || currentMaterial != lastMaterial)
    {
        if (lastMaterial.type != currentMaterial.type)
        {
            if (CMaterialRenderer* previous = getRendererOfType(lastMaterial.type))
                previous->onUnsetMaterial();
        }
        if (renderer)
            renderer->onSetMaterial(currentMaterial, lastMaterial, resetRenderStates, this);
        lastMaterial = currentMaterial;
        resetRenderStates = false;
    }
    // onRender runs on every draw, even when the material is unchanged.
    if (renderer)
        renderer->onRender(this, VT_normals);
}

bool COpenGLDriver::set3DRenderMode()
{
    if (renderMode != RM_3d)
    {
        // 2D and immediate modes replace the matrices, so entering 3D reloads view-world and
        // projection and forces a full state reset.
        resetFixedStatesForModeChange();
        loadMatrix(GL_MODELVIEW, transforms[TS_view] * transforms[TS_world]);
        loadProjection(transforms[TS_projection]);
        resetRenderStates = true;
    }
    applyMaterial();
    renderMode = RM_3d;
    immediate2D = false;
    return true;
}

bool COpenGLDriver::set2DRenderMode()
{
    // Leaving immediate mode counts as a mode change, since its state bypassed the material.
    if (renderMode != RM_2d || immediate2D)
    {
        resetFixedStatesForModeChange();
        renderMode = RM_2d;
        immediate2D = false;
        resetRenderStates = true;
        transformChanged = true;
    }
    if (transformChanged)
    {
        loadProjection2D();
        loadMatrix(GL_MODELVIEW, transforms[TS_world]);
        loadIdentityTextureMatrices();
        transformChanged = false;
    }
    applyMaterial();
    return true;
}

void COpenGLDriver::setMaterial(const Material& material)
{
    // Only stored; it takes effect at the next draw's mode call through applyMaterial.
    currentMaterial = material;
}

void COpenGLDriver::setTransform(s32 state, const Matrix4& matrix)
{
    // Out-of-range states are ignored.
    if (state < 0 || state >= TransformationStateCount)
        return;
    transforms[state] = matrix;
    // Marks the 2D matrices stale, so the next set2DRenderMode reloads them.
    transformChanged = true;
    switch (state)
    {
    case TS_view:
    case TS_world:
        loadModelView();
        // Clip planes are given in the current model-view space.
        for (u32 i = 0; i < clipPlanes.getSize(); ++i)
            if (clipPlanes[i].enabled)
                uploadClipPlane(i);
        break;
    case TS_projection:
        loadProjection(matrix);
        break;
    default:
    {
        // Texture states map to stages from TS_texture_0. A state below it would wrap to a large
        // unsigned value and fail the stage check.
        const u32 stage = u32(state - TS_texture_0);
        if (stage < getTextureUnitCount())
            loadStageTextureMatrix(stage, matrix);
        break;
    }
    }
}

void COpenGLDriver::setBasicRenderStates(const Material& material, const Material& last, bool reset)
{
    // colorMaterial 1..5 selects diffuse, ambient, emission, specular or ambient-and-diffuse
    // tracking; 0 turns tracking off.
    if (reset || material.colorMaterial != last.colorMaterial)
    {
        static const GLenum modes[] = {GL_DIFFUSE, GL_AMBIENT, GL_EMISSION, GL_SPECULAR,
                                       GL_AMBIENT_AND_DIFFUSE};
        setEnabled(GL_COLOR_MATERIAL, material.colorMaterial != 0);
        if (material.colorMaterial >= 1 && material.colorMaterial <= 5)
            glColorMaterial(GL_FRONT_AND_BACK, modes[material.colorMaterial - 1]);
    }
    if (reset || material.ambientColor != last.ambientColor || material.diffuseColor != last.diffuseColor ||
        material.emissiveColor != last.emissiveColor || material.colorMaterial != last.colorMaterial)
    {
        // The colour being tracked from vertices is skipped. For example, 1 skips diffuse, 2 skips
        // ambient, 5 skips both and 3 skips emission.
        if (material.colorMaterial != 2 && material.colorMaterial != 5)
            setMaterialColor(GL_AMBIENT, material.ambientColor);
        if (material.colorMaterial != 1 && material.colorMaterial != 5)
            setMaterialColor(GL_DIFFUSE, material.diffuseColor);
        if (material.colorMaterial != 3)
            setMaterialColor(GL_EMISSION, material.emissiveColor);
    }
    if (reset || material.specularColor != last.specularColor || material.shininess != last.shininess ||
        material.colorMaterial != last.colorMaterial)
    {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
        // Zero shininess, or specular tracking (4), writes opaque black and single-colour
        // lighting. Otherwise the material's specular is separated where the extension allows.
        Color specular(0xFF000000);
        if (material.shininess != 0.0f && material.colorMaterial != 4)
        {
            specular = material.specularColor;
            if (extensions.has(GLE_EXT_separate_specular_color))
                glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        }
        else if (extensions.has(GLE_EXT_separate_specular_color))
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
        setMaterialColor(GL_SPECULAR, specular);
    }

    // Without multitexturing only layer 0 is filtered.
    const u32 filteredLayers = extensions.multiTexture ? material.getUsedLayerCount() : 1;
    for (u32 layer = 0; layer < filteredLayers && layer < getTextureUnitCount(); ++layer)
    {
        const ITexture* texture = getLayerTexture(material, layer);
        if (!texture)
            continue;
        const MaterialLayer& settings = material.layers[layer];
        extensions.activeTexture(layer);
        const bool linear = settings.bilinearFilter || settings.trilinearFilter;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // With mipmaps, trilinear gives LINEAR_MIPMAP_LINEAR and bilinear gives
        // LINEAR_MIPMAP_NEAREST. Without mipmaps, plain LINEAR or NEAREST is used.
        if (texture->hasMipMaps())
            minFilter = settings.trilinearFilter  ? GL_LINEAR_MIPMAP_LINEAR
                        : settings.bilinearFilter ? GL_LINEAR_MIPMAP_NEAREST
                                                  : GL_NEAREST_MIPMAP_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        if (extensions.has(GLE_EXT_texture_filter_anisotropic))
        {
            // Zero means 1 (no anisotropy), and the value is capped at the hardware maximum. For
            // example, 16 with a maximum of 8 gives 8.
            const u8 wanted = settings.anisotropicFilter ? settings.anisotropicFilter : 1;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            wanted < extensions.maxAnisotropy ? wanted : extensions.maxAnisotropy);
        }
    }

    if (reset || material.wireframe != last.wireframe || material.pointCloud != last.pointCloud)
        glPolygonMode(GL_FRONT_AND_BACK, material.wireframe    ? GL_LINE
                                         : material.pointCloud ? GL_POINT
                                                               : GL_FILL);
    if (reset || material.gouraudShading != last.gouraudShading)
        glShadeModel(material.gouraudShading ? GL_SMOOTH : GL_FLAT);
    if (reset || material.lighting != last.lighting)
        setEnabled(GL_LIGHTING, material.lighting);
    if (reset || material.zBuffer != last.zBuffer)
    {
        static const GLenum functions[] = {GL_LEQUAL, GL_EQUAL,   GL_LESS,  GL_NOTEQUAL,
                                           GL_GEQUAL, GL_GREATER, GL_ALWAYS};
        // Values 1..7 index the comparison table. A value above 7 leaves the depth state as it
        // was.
        if (material.zBuffer == 0)
            glDisable(GL_DEPTH_TEST);
        else if (material.zBuffer <= 7)
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(functions[material.zBuffer - 1]);
        }
    }
    if (reset || material.zWriteEnable != last.zWriteEnable)
        glDepthMask(material.zWriteEnable ? GL_TRUE : GL_FALSE);
    if (reset || material.backfaceCulling != last.backfaceCulling)
        setEnabled(GL_CULL_FACE, material.backfaceCulling);
    if (reset || material.fogEnable != last.fogEnable)
        setEnabled(GL_FOG, material.fogEnable);
    if (reset || material.normalizeNormals != last.normalizeNormals)
        setEnabled(GL_NORMALIZE, material.normalizeNormals);
    // Bits: 2 red, 4 green, 8 blue, 1 alpha.
    if (reset || material.colorMask != last.colorMask)
        glColorMask(
            (material.colorMask & 2) ? GL_TRUE : GL_FALSE, (material.colorMask & 4) ? GL_TRUE : GL_FALSE,
            (material.colorMask & 8) ? GL_TRUE : GL_FALSE, (material.colorMask & 1) ? GL_TRUE : GL_FALSE);
    if (reset || material.thickness != last.thickness)
    {
        glPointSize(material.thickness);
        glLineWidth(material.thickness);
    }
    if (reset || material.antiAliasing != last.antiAliasing)
    {
        // Bits: 16 alpha-to-coverage, 1 or 2 multisampling, 4 line smoothing, 8 point smoothing.
        // Multisampling and smoothing apply only with at least two samples.
        const u8 bits = material.antiAliasing;
        if (extensions.has(GLE_ARB_multisample))
        {
            if (bits & 16)
                glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
            else if (last.antiAliasing & 16)
                glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
            if (sampleCount >= 2 && (bits & 3))
            {
                glEnable(GL_MULTISAMPLE_ARB);
                if (extensions.has(GLE_NV_multisample_filter_hint))
                    glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
            }
            else
                glDisable(GL_MULTISAMPLE_ARB);
        }
        if (sampleCount >= 2)
        {
            if (bits & 4)
                glEnable(GL_LINE_SMOOTH);
            else if (last.antiAliasing & 4)
                glDisable(GL_LINE_SMOOTH);
            if (bits & 8)
                glEnable(GL_POINT_SMOOTH);
            else if (last.antiAliasing & 8)
                glDisable(GL_POINT_SMOOTH);
        }
    }
    setWrapMode(material);
    // The filter loop leaves another unit active, so unit 0 is restored for later binds.
    extensions.activeTexture(0);
}

void COpenGLDriver::setWrapMode(const Material& material)
{
    const u32 version = extensions.version;
    // Wrap modes are written on every stage, whether or not it has a texture: 1 clamp, 2 edge
    // clamp, 3 border clamp, 4 mirrored repeat, any other value repeat. Each mode falls back when
    // neither the version nor an extension allows it.
    for (u32 stage = 0; stage < getTextureUnitCount(); ++stage)
    {
        GLint mode = GL_REPEAT;
        switch (material.layers[stage].wrapMode)
        {
        case 1:
            mode = GL_CLAMP;
            break;
        case 2:
            mode =
                version >= 102 || extensions.has(GLE_SGIS_texture_edge_clamp) ? GL_CLAMP_TO_EDGE : GL_CLAMP;
            break;
        case 3:
            mode = version >= 103 || extensions.has(GLE_ARB_texture_border_clamp) ||
                           extensions.has(GLE_SGIS_texture_border_clamp)
                       ? GL_CLAMP_TO_BORDER
                       : GL_CLAMP;
            break;
        case 4:
            mode = version >= 104 || extensions.has(GLE_ARB_texture_mirrored_repeat) ? GL_MIRRORED_REPEAT
                                                                                     : GL_REPEAT;
            break;
        default:
            break;
        }
        extensions.activeTexture(stage);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    }
}

bool COpenGLDriver::setActiveTexture(u32 stage, ITexture* texture)
{
    // Without multitexturing only stage 0 exists: another stage would bind over it.
    if (stage >= getTextureUnitCount())
        return false;
    // Caches the binding per stage, so rebinding the same texture costs no GL calls.
    if (currentTexture[stage] == texture)
        return true;
    extensions.activeTexture(stage);
    if (!texture)
    {
        currentTexture[stage] = nullptr;
        glDisable(GL_TEXTURE_2D);
        return true;
    }
    // A texture from another driver unbinds the stage, logs a fatal error and fails.
    if (texture->getDriverType() != VDT_opengl)
    {
        currentTexture[stage] = nullptr;
        glDisable(GL_TEXTURE_2D);
        CLogger::getInstance()->log("Fatal Error: Tried to set a texture not owned by this driver.", 3);
        return false;
    }
    currentTexture[stage] = texture;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<COpenGLTexture*>(texture)->getOpenGLTextureName());
    // A change between a render-target texture and an ordinary one reloads the stored matrix, so
    // the flip is added or removed.
    if (texture->isRenderTarget() != stageTextureFlipped[stage])
        loadStageTextureMatrix(stage, stageTextureMatrix[stage]);
    return true;
}

// A render target's rows lie bottom row first in its texture: the flip keeps it upright wherever it
// is drawn (quad batch, image draws, 3D), as the other drivers show it.
void COpenGLDriver::loadStageTextureMatrix(u32 stage, const Matrix4& matrix)
{
    extensions.activeTexture(stage);
    // Keeps the unflipped matrix, so the flip can be reapplied or dropped when the bound texture
    // changes.
    stageTextureMatrix[stage] = matrix;
    stageTextureFlipped[stage] = currentTexture[stage] && currentTexture[stage]->isRenderTarget();
    if (stageTextureFlipped[stage])
        loadTextureMatrix(matrix * textureFlipMatrix);
    else if (matrix.isIdentity())
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    else
        loadTextureMatrix(matrix);
}

void COpenGLDriver::loadIdentityTextureMatrices()
{
    bool loaded = false;
    for (u32 stage = 0; stage < getTextureUnitCount(); ++stage)
    {
        const bool flip = currentTexture[stage] && currentTexture[stage]->isRenderTarget();
        // Stages already at identity, with the right flip, are skipped. Unit 0 is reselected only
        // if some stage was reloaded.
        if (stageTextureMatrix[stage].isIdentity() && stageTextureFlipped[stage] == flip)
            continue;
        loadStageTextureMatrix(stage, Matrix4());
        loaded = true;
    }
    if (loaded)
        extensions.activeTexture(0);
}

void COpenGLDriver::disableTextures(u32 fromStage)
{
    for (u32 stage = fromStage; stage < getTextureUnitCount(); ++stage)
    {
        if (!currentTexture[stage])
            continue;
        extensions.activeTexture(stage);
        // Clearing the cache forces the next setActiveTexture to bind again.
        currentTexture[stage] = nullptr;
        glDisable(GL_TEXTURE_2D);
    }
}

// Viewport, scissor and clip planes.

void COpenGLDriver::setViewPort(const Recti& area)
{
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    Recti clipped = area;
    // The area is clamped to the render target, and reversed edges collapse to empty. For example,
    // (-10,0,900,600) on 800×600 becomes (0,0,800,600).
    if (clipped.right > target.width)
        clipped.right = target.width;
    if (clipped.bottom > target.height)
        clipped.bottom = target.height;
    if (clipped.left < 0)
        clipped.left = 0;
    if (clipped.top < 0)
        clipped.top = 0;
    if (clipped.left > clipped.right)
        clipped.left = clipped.right;
    if (clipped.top > clipped.bottom)
        clipped.top = clipped.bottom;
    // An empty result is stored, but OpenGL keeps its previous viewport. Rows are counted from the
    // bottom.
    if (clipped.getWidth() > 0 && clipped.getHeight() > 0)
        glViewport(clipped.left, target.height - clipped.bottom, clipped.getWidth(), clipped.getHeight());
    viewPort = clipped;
}

void COpenGLDriver::onResize(const Dimension2D<s32>& size)
{
    CNullVideoDriver::onResize(size);
    glViewport(0, 0, size.width, size.height);
    // Makes the next 2D draw rebuild its projection for the new size.
    transformChanged = true;
}

void COpenGLDriver::setScissorRect(const Recti& rect)
{
    // Kept so endImmediateImage can restore it after an image's own scissor.
    scissorRect = rect;
    // OpenGL refuses a negative size; an inverted rectangle lets nothing through.
    const s32 width = rect.getWidth() > 0 ? rect.getWidth() : 0;
    const s32 height = rect.getHeight() > 0 ? rect.getHeight() : 0;
    glScissor(rect.left, screenSize.height - rect.bottom, width, height);
}

void COpenGLDriver::enableScissor(bool enable)
{
    scissorEnabled = enable;
    setEnabled(GL_SCISSOR_TEST, enable);
}

void COpenGLDriver::uploadClipPlane(u32 index)
{
    const ClipPlane& plane = clipPlanes[index].plane;
    const GLdouble equation[4] = {plane.a, plane.b, plane.c, plane.d};
    // OpenGL stores the plane through the model-view current at this call, which is why
    // setTransform uploads it again.
    glClipPlane(GLenum(GL_CLIP_PLANE0 + index), equation);
}

bool COpenGLDriver::setClipPlane(u32 index, const ClipPlane& plane, bool enable)
{
    if (index >= clipPlanes.getSize())
        return false;
    clipPlanes[index].plane = plane;
    // A new plane for a plane already on must reach OpenGL too.
    if (enable && clipPlanes[index].enabled)
        uploadClipPlane(index);
    enableClipPlane(index, enable);
    return true;
}

void COpenGLDriver::enableClipPlane(u32 index, bool enable)
{
    if (index >= clipPlanes.getSize())
        return;
    if (enable && !clipPlanes[index].enabled)
    {
        // Uploads on turning on, because the plane may have changed while it was off.
        uploadClipPlane(index);
        glEnable(GLenum(GL_CLIP_PLANE0 + index));
    }
    else if (!enable)
        glDisable(GLenum(GL_CLIP_PLANE0 + index));
    clipPlanes[index].enabled = enable;
}

// Fog and lights.

void COpenGLDriver::setFog(Color color, bool linear, f32 start, f32 end, f32 density, bool perPixel,
                           bool range)
{
    CNullVideoDriver::setFog(color, linear, start, end, density, perPixel, range);
    glFogi(GL_FOG_MODE, linear ? GL_LINEAR : GL_EXP);
    // Where the extension exists, fog follows fragment depth rather than a per-vertex fog
    // coordinate.
    if (extensions.has(GLE_EXT_fog_coord))
        glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
    if (linear)
    {
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    }
    else
        glFogf(GL_FOG_DENSITY, density);
    // Per-pixel fog is only requested, through the hint.
    glHint(GL_FOG_HINT, perPixel ? GL_NICEST : GL_FASTEST);
    const GLfloat values[4] = {f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f,
                               f32(color.getBlue()) / 255.0f, f32(color.getAlpha()) / 255.0f};
    glFogfv(GL_FOG_COLOR, values);
}

void COpenGLDriver::setAmbientLight(const ColorF& color)
{
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, values);
}

s32 COpenGLDriver::addDynamicLight(const Light& light)
{
    CNullVideoDriver::addDynamicLight(light);
    RequestedLight requested;
    requested.light = light;
    requestedLights.append(requested);
    // The light's index in requestedLights is its handle for turnLightOn.
    const u32 index = requestedLights.getSize() - 1;
    assignHardwareLight(index);
    return s32(index);
}

void COpenGLDriver::assignHardwareLight(u32 index)
{
    // OpenGL takes light positions through the model-view at the time they are set, so the world
    // transform is reset first. In 3D that leaves the view alone.
    setTransform(TS_world, Matrix4::identity());
    s32 free = -1;
    // Takes the first GL light not enabled. If every light is in use, the request keeps no
    // hardware light.
    for (s32 i = 0; i < s32(extensions.maxLights) && free < 0; ++i)
        if (!glIsEnabled(GLenum(GL_LIGHT0 + i)))
            free = i;
    if (free < 0)
        return;
    RequestedLight& requested = requestedLights[index];
    requested.hardwareLight = GL_LIGHT0 + free;
    const GLenum id = GLenum(requested.hardwareLight);
    const Light& light = requested.light;
    GLfloat data[4];
    switch (light.type)
    {
    case LT_spot:
        data[0] = light.direction.x;
        data[1] = light.direction.y;
        data[2] = light.direction.z;
        data[3] = 0.0f;
        glLightfv(id, GL_SPOT_DIRECTION, data);
        data[0] = light.position.x;
        data[1] = light.position.y;
        data[2] = light.position.z;
        data[3] = 1.0f;
        glLightfv(id, GL_POSITION, data);
        glLightf(id, GL_SPOT_EXPONENT, light.falloff);
        glLightf(id, GL_SPOT_CUTOFF, light.outerCone);
        break;
    case LT_directional:
        // OpenGL's directional position points toward the light, hence the negated direction with
        // w 0.
        data[0] = -light.direction.x;
        data[1] = -light.direction.y;
        data[2] = -light.direction.z;
        data[3] = 0.0f;
        glLightfv(id, GL_POSITION, data);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        // A cutoff of 180 turns off the spot cone.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    default:
        data[0] = light.position.x;
        data[1] = light.position.y;
        data[2] = light.position.z;
        data[3] = 1.0f;
        glLightfv(id, GL_POSITION, data);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    }
    setLightColor(id, GL_DIFFUSE, light.diffuseColor);
    setLightColor(id, GL_SPECULAR, light.specularColor);
    setLightColor(id, GL_AMBIENT, light.ambientColor);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light.linearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    glEnable(id);
}

void COpenGLDriver::turnLightOn(s32 index, bool on)
{
    if (index < 0 || u32(index) >= requestedLights.getSize())
        return;
    RequestedLight& requested = requestedLights[u32(index)];
    requested.designatedOn = on;
    if (on)
    {
        // A light switched on gets hardware only if a slot is free. A light switched off frees its
        // slot for the first light that is on but unassigned.
        if (requested.hardwareLight < 0)
            assignHardwareLight(u32(index));
        return;
    }
    if (requested.hardwareLight >= 0)
    {
        glDisable(GLenum(requested.hardwareLight));
        requested.hardwareLight = -1;
        for (u32 i = 0; i < requestedLights.getSize(); ++i)
        {
            if (requestedLights[i].designatedOn && requestedLights[i].hardwareLight < 0)
            {
                assignHardwareLight(i);
                break;
            }
        }
    }
}

void COpenGLDriver::deleteAllDynamicLights()
{
    // Every hardware light is disabled, not only those assigned through requestedLights.
    for (s32 i = 0; i < s32(extensions.maxLights); ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    requestedLights.clear();
    CNullVideoDriver::deleteAllDynamicLights();
}
