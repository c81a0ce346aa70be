/*
 * Starts the OpenGL driver and runs its frames, screenshots, render targets and shader materials.
 * create builds the driver, then initDriver makes the context current and calls genericDriverInit,
 * which logs the renderer, reads the extensions and sets the fixed OpenGL defaults. beginScene
 * clears the buffers and endScene flushes, captures a requested screenshot and swaps.
 * setRenderTarget, forgetTexture and getCurrentRenderTargetSize share renderTargetTexture,
 * renderTargetSize and currentTargetType, which must change together. Shader renderers are
 * registered after the built-in types.
 */
#include "engine/video/opengl/OpenGLDriver.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentRef.h"
#include "engine/video/GLContext.h"
#include "engine/video/TextureHolder.h"
#include "engine/video/opengl/OpenGLAsmShaderRenderer.h"
#include "engine/video/opengl/OpenGLFBOTexture.h"
#include "engine/video/opengl/OpenGLGLSLShaderRenderer.h"
#include "engine/video/opengl/OpenGLMaterialRenderers.h"
#include "engine/video/opengl/OpenGLTexture.h"

#include <cstdio>
#include <cstring>

namespace
{
bool isPowerOfTwo(u32 value)
{
    // value & (value - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 is 64. Zero is
    // excluded on its own.
    return value != 0 && (value & (value - 1)) == 0;
}

u32 floorPowerOfTwo(u32 value)
{
    // Gives the largest power of two not above value. Comparing with value / 2 keeps power from
    // overflowing. For 600 it doubles up to 512, and stops because 512 > 300. Zero gives 0 and 1
    // gives 1.
    u32 power = 1;
    while (power <= value / 2)
        power <<= 1;
    return value == 0 ? 0 : power;
}
} // namespace

StringW makeOpenGLDriverName(const char* version)
{
    String text("OpenGL ");
    if (version)
        text.append(version);
    const char* all = text.c_str();
    // The search starts at the eighth character, so the blank after "OpenGL" is skipped. "2.1.2
    // NVIDIA" has its blank at index 12, giving a length of 12: "OpenGL 2.1.2".
    const char* blank = std::strchr(all + 7, ' ');
    const String cut(all, blank ? s32(blank - all) : -1);
    return StringW(cut.c_str());
}

COpenGLDriver* COpenGLDriver::create(const CApplicationParams& params, IFileSystem* fileSystem,
                                     IGLContext* context)
{
    COpenGLDriver* driver = new COpenGLDriver(params, fileSystem, context);
    if (!driver->initDriver(params))
    {
        // On a failed start the creation reference is dropped and the caller gets null.
        driver->drop();
        return nullptr;
    }
    return driver;
}

// sampleCount starts from the requested anti-aliasing and is replaced in initDriver by the
// context's actual sample count.
COpenGLDriver::COpenGLDriver(const CApplicationParams& params, IFileSystem* fileSystem, IGLContext* glContext)
    : CNullVideoDriver(params, fileSystem), context(RefPtr<IGLContext>::shared(glContext)),
      sampleCount(params.antiAlias)
{
}

COpenGLDriver::~COpenGLDriver()
{
    // The renderers and the captured frame free OpenGL objects: this context must be the current one.
    if (context)
        context->makeCurrent();
    requestedLights.clear();
    deleteMaterialRenderers();
    if (capturedFrame)
        capturedFrame->drop();
}

bool COpenGLDriver::initDriver(const CApplicationParams& params)
{
    if (!context)
    {
        CLogger::getInstance()->log("Cannot create a GL rendering context.", 3);
        return false;
    }
    if (!context->makeCurrent())
    {
        CLogger::getInstance()->log("Cannot activate GL rendering context", 3);
        return false;
    }
    const GLContextFormat& format = context->getFormat();
    // The format is chosen from red depth and alpha. 8 red bits with alpha give A8R8G8B8. Any
    // other red depth without alpha gives R5G6B5.
    if (format.alphaBits > 0)
        backBufferFormat = format.redBits == 8 ? ColorFormat::A8R8G8B8 : ColorFormat::A1R5G5B5;
    else
        backBufferFormat = format.redBits == 8 ? ColorFormat::R8G8B8 : ColorFormat::R5G6B5;
    // A sample count of zero or less is stored as 0.
    sampleCount = u8(format.samples > 0 ? format.samples : 0);

    // Only runs after makeCurrent succeeded: every call inside it needs a current context.
    genericDriverInit(format.stencilBits > 0);

    // Xvfb and some compositors refuse a swap interval; drawing works without one.
    if (!context->setSwapInterval(params.vsync ? 1 : 0))
        CLogger::getInstance()->log("The swap interval could not be set.", 1);

    // The native context and window are published for code outside the driver.
    exposedData.data[1] = context->getNativeContext();
    exposedData.data[2] = context->getNativeWindow();
    return true;
}

void COpenGLDriver::genericDriverInit(bool stencilBuffer)
{
    CLogger* logger = CLogger::getInstance();
    name = makeOpenGLDriverName(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    logRendererName();

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendorText = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // The vendor text is kept only when both strings are available.
    if (renderer && vendorText)
    {
        String line(renderer);
        line.append(vendorText);
        logger->log(line, 1);
        vendor = vendorText;
    }

    // The stage records are emptied so that no texture is taken as already bound.
    for (ITexture*& texture : currentTexture)
        texture = nullptr;
    extensions.initExtensions(context.get(), stencilBuffer);

    if (extensions.queryFeature(VF_arb_shading_language))
    {
        char line[64];
        // The version is stored as major times 100 plus minor: 120 is logged as "1.20".
        std::snprintf(line, sizeof(line), "GLSL version: %u.%u", extensions.shaderLanguageVersion / 100u,
                      extensions.shaderLanguageVersion % 100u);
        logger->log(line, 1);
    }
    else
        logger->log("GLSL not available.", 1);

    // Screenshots and render-target copies read the finished frame before it is presented: the
    // front buffer of a window that is not shown reads black.
    glReadBuffer(GL_BACK);
    // Rows are read back without padding. A 101-pixel RGB row takes 303 bytes instead of the 304
    // it would take at the default alignment of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, screenSize.width, screenSize.height);

    setAmbientLight(ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    if (extensions.has(GLE_EXT_separate_specular_color))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    // Multisampling and line smoothing are only switched on when the context has more than one
    // sample.
    if (sampleCount > 1)
    {
        if (extensions.has(GLE_ARB_multisample))
            glEnable(GL_MULTISAMPLE_ARB);
        glEnable(GL_LINE_SMOOTH);
    }
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);

    clipPlanes.clear();
    // One record per user clip plane the extension handler reports, each starting disabled.
    for (u32 i = 0; i < extensions.maxUserClipPlanes; ++i)
        clipPlanes.append(UserClipPlane());

    for (s32 state = 0; state < TransformationStateCount; ++state)
        setTransform(state, Matrix4::identity());

    registerOpenGLMaterialRenderers(this);

    // Set so that the first material applies every state, not a difference from a previous one.
    resetRenderStates = true;
    set3DRenderMode();
    setFog(fogColor, linearFog, fogStart, fogEnd, fogDensity, pixelFog, rangeFog);

    // Elements 5 and 9 together give v' = 1 - v: v = 0.25 becomes 0.75.
    textureFlipMatrix.makeIdentity();
    textureFlipMatrix[5] = -1.0f;
    textureFlipMatrix[9] = 1.0f;
}

bool COpenGLDriver::queryFeature(s32 feature) const
{
    // Out-of-range features return false before featureEnabled is indexed.
    if (feature < 0 || feature >= VideoFeatureCount)
        return false;
    // A feature needs both the user's switch and the context's support.
    return featureEnabled[feature] && extensions.queryFeature(feature);
}

ITexture* COpenGLDriver::getLayerTexture(const Material& material, u32 layer)
{
    if (layer >= material.getUsedLayerCount() || !material.layers[layer].texture)
        return nullptr;
    return material.layers[layer].texture->getTexture();
}

u32 COpenGLDriver::getTextureUnitCount() const
{
    return extensions.multiTexture ? extensions.maxTextureUnits : 1u;
}

// Frames.

void COpenGLDriver::clearBuffers(bool clearBackBuffer, bool clearZBuffer, Color color)
{
    GLbitfield mask = 0;
    if (clearBackBuffer)
    {
        glClearColor(f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f,
                     f32(color.getBlue()) / 255.0f, f32(color.getAlpha()) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearZBuffer)
    {
        glDepthMask(GL_TRUE);
        // The material record learns that depth writes are now on, so a later material that turns
        // them off is not skipped as unchanged.
        lastMaterial.zWriteEnable = true;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // When nothing is asked for, glClear is not called at all.
    if (mask)
        glClear(mask);
}

bool COpenGLDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, Color color, void* presentWindow,
                               const Recti* presentSourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, color, presentWindow, presentSourceRect);
    clearBuffers(clearBackBuffer, clearZBuffer, color);
    // createScreenShot reads this flag to choose between the live back buffer and the captured
    // frame.
    inFrame = true;
    return true;
}

bool COpenGLDriver::endScene()
{
    CNullVideoDriver::endScene();
    glFlush();
    // The back buffer is read before the swap, since its contents are undefined afterwards.
    if (screenShotRequested)
    {
        screenShotRequested = false;
        // An earlier capture that was never claimed is dropped, so only one reference is ever
        // held.
        if (capturedFrame)
            capturedFrame->drop();
        capturedFrame = readBackBuffer();
    }
    context->swapBuffers();
    inFrame = false;
    return true;
}

void COpenGLDriver::clearZBuffer()
{
    glDepthMask(GL_TRUE);
    lastMaterial.zWriteEnable = true;
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Screenshots.

CSoftwareImage* COpenGLDriver::readBackBuffer()
{
    if (screenSize.width <= 0 || screenSize.height <= 0)
        return nullptr;
    CSoftwareImage* image = new CSoftwareImage(
        ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(u32(screenSize.width), u32(screenSize.height)));
    if (!image->getData())
    {
        image->drop();
        return nullptr;
    }
    // With MESA_pack_invert the rows arrive top row first. Otherwise glReadPixels gives the bottom
    // row first, and the rows are flipped afterwards.
    const bool packInvert = extensions.has(GLE_MESA_pack_invert);
    if (packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, screenSize.width, screenSize.height, GL_RGB, GL_UNSIGNED_BYTE, image->getData());
    if (packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    else
        flipImageRows(image->getData(), image->getPitch(), image->getHeight());
    return image;
}

CSoftwareImage* COpenGLDriver::createScreenShot()
{
    // Outside a frame, a captured frame is handed over once, reference included; the next call
    // reads the back buffer again.
    if (!inFrame && capturedFrame)
    {
        CSoftwareImage* image = capturedFrame;
        capturedFrame = nullptr;
        return image;
    }
    return readBackBuffer();
}

// Textures and render targets.

ITexture* COpenGLDriver::createDeviceDependentTexture(CSoftwareImage* image)
{
    return new COpenGLTexture(image, this);
}

ITexture* COpenGLDriver::addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format)
{
    // Render targets have no mip maps.
    const bool mipMaps = getTextureCreationFlag(TCF_create_mip_maps);
    // Mip maps are switched off for the creation, and the caller's flag is restored at the end.
    setTextureCreationFlag(TCF_create_mip_maps, false);
    ITexture* result = nullptr;
    if (queryFeature(VF_frame_buffer_object))
    {
        COpenGLFBOTexture* target = new COpenGLFBOTexture(size, this, s32(format));
        // The depth texture is sized from the target's actual size, which can differ from the
        // request. The local reference is dropped after attaching. When attaching fails, the
        // target is dropped too and null is returned.
        COpenGLFBODepthTexture* depth = new COpenGLFBODepthTexture(target->getSize(), this, false);
        const bool attached = depth->attachDepthTexture(target);
        depth->drop();
        if (attached)
            result = target;
        else
            target->drop();
    }
    else
    {
        // Drawn into the frame buffer and copied: no larger than the screen.
        u32 width = size.width < u32(screenSize.width) ? size.width : u32(screenSize.width);
        u32 height = size.height < u32(screenSize.height) ? size.height : u32(screenSize.height);
        // Power-of-two requests stay power of two after the clamp. 1024x1024 on an 800x600 screen
        // clamps to 800x600, then becomes 512x512. A request of 700x700 gives 700x600. This path
        // always makes A8R8G8B8, whatever format was asked for.
        if (isPowerOfTwo(size.width) && isPowerOfTwo(size.height))
        {
            width = floorPowerOfTwo(width);
            height = floorPowerOfTwo(height);
        }
        result = addTexture(Dimension2D<u32>(width, height), ColorFormat::A8R8G8B8);
        if (result)
            static_cast<COpenGLTexture*>(result)->setIsRenderTarget(true);
    }
    setTextureCreationFlag(TCF_create_mip_maps, mipMaps);
    return result;
}

void COpenGLDriver::finishRenderTarget()
{
    if (renderTargetTexture)
        renderTargetTexture->unbindRTT();
}

bool COpenGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, Color color)
{
    if (texture && texture->getDriverType() != VDT_opengl)
    {
        CLogger::getInstance()->log("Fatal Error: Tried to set a texture not owned by this driver.", 3);
        return false;
    }
    // Stage 0 is emptied and every state is reapplied on the next material.
    setActiveTexture(0, nullptr);
    resetRenderStates = true;
    finishRenderTarget();
    if (texture)
    {
        const Dimension2D<u32>& size = texture->getSize();
        glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
        renderTargetTexture = texture;
        texture->bindRTT();
        renderTargetSize = Dimension2D<s32>(s32(size.width), s32(size.height));
        // 1 marks a texture target and 0 the frame buffer. The s32 overload compares against this
        // value.
        currentTargetType = 1;
    }
    else
    {
        glViewport(0, 0, screenSize.width, screenSize.height);
        renderTargetTexture = nullptr;
        renderTargetSize = Dimension2D<s32>(0, 0);
        currentTargetType = 0;
    }
    // The 2D projection follows the target's size.
    transformChanged = true;
    clearBuffers(clearBackBuffer, clearZBuffer, color);
    return true;
}

bool COpenGLDriver::setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, Color color)
{
    // Leaving a different target first returns to the frame buffer, without clearing.
    if (target != currentTargetType)
        setRenderTarget(static_cast<ITexture*>(nullptr), false, false, color);
    if (target == 1)
    {
        CLogger::getInstance()->log("Fatal Error: For render textures call setRenderTarget with the actual "
                                    "texture as first parameter.",
                                    3);
        return false;
    }
    // The context is double-buffered and never stereo: the stereo types fall to the left buffer.
    if (target >= 5 && target - 5 < s32(extensions.maxAuxBuffers))
        glDrawBuffer(GLenum(GL_AUX0 + (target - 5)));
    else
    {
        glDrawBuffer(GL_BACK_LEFT);
        if (target != 0)
            return false;
    }
    currentTargetType = target;
    clearBuffers(clearBackBuffer, clearZBuffer, color);
    return true;
}

const Dimension2D<s32>& COpenGLDriver::getCurrentRenderTargetSize() const
{
    // A zero width means no texture target is bound, so the screen size is returned.
    return renderTargetSize.width != 0 ? renderTargetSize : screenSize;
}

// Texture stages.

void COpenGLDriver::bindForTextureWork(GLuint textureName)
{
    // Stage 0 is made the active unit before the bind.
    extensions.activeTexture(0);
    glBindTexture(GL_TEXTURE_2D, textureName);
}

void COpenGLDriver::restoreStage0()
{
    const ITexture* texture = currentTexture[0];
    glBindTexture(GL_TEXTURE_2D,
                  texture ? static_cast<const COpenGLTexture*>(texture)->getOpenGLTextureName() : 0);
}

void COpenGLDriver::forgetTexture(const ITexture* texture)
{
    bool forgotten = false;
    for (u32 stage = 0; stage < MaterialMaxTextures; ++stage)
    {
        // Each stage that holds this texture has texturing switched off and its record cleared.
        if (currentTexture[stage] != texture)
            continue;
        // The stage must not keep texturing on with the name OpenGL falls back to.
        extensions.activeTexture(stage);
        glDisable(GL_TEXTURE_2D);
        currentTexture[stage] = nullptr;
        forgotten = true;
    }
    // The active unit goes back to 0 only when some stage was changed.
    if (forgotten)
        extensions.activeTexture(0);
    // A destroyed render target sends drawing back to the screen, with the same state the
    // texture-less setRenderTarget sets.
    if (renderTargetTexture == texture)
    {
        renderTargetTexture = nullptr;
        renderTargetSize = Dimension2D<s32>(0, 0);
        currentTargetType = 0;
        transformChanged = true;
        glViewport(0, 0, screenSize.width, screenSize.height);
    }
}

// Shader materials.

s32 COpenGLDriver::registerShaderRenderer(CMaterialRenderer* renderer)
{
    // Indices below the built-in count are named after the built-in types.
    const u32 count = getMaterialRendererCount();
    // The index asked for is the larger of the current renderer count and
    // BuiltInMaterialTypeCount.
    return addMaterialRenderer(s32(count > u32(BuiltInMaterialTypeCount) ? count : BuiltInMaterialTypeCount),
                               renderer);
}

s32 COpenGLDriver::addShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                     IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    COpenGLAsmShaderRenderer* renderer =
        new COpenGLAsmShaderRenderer(this, callback, getRendererOfType(baseMaterial), userData);
    const s32 type = renderer->init(vertexProgram, pixelProgram) ? registerShaderRenderer(renderer) : -1;
    // The creation reference is released either way. Whether the renderer lives on depends on the
    // reference the registration keeps.
    renderer->drop();
    return type;
}

// The entry names and targets are not used: the texts are handed to the GLSL renderer as they are.
s32 COpenGLDriver::addHighLevelShaderMaterial(const char* vertexProgram, const char*, s32,
                                              const char* pixelProgram, const char*, s32,
                                              IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    COpenGLGLSLShaderRenderer* renderer =
        new COpenGLGLSLShaderRenderer(this, callback, getRendererOfType(baseMaterial), userData);
    const s32 type = renderer->init(vertexProgram, pixelProgram) ? registerShaderRenderer(renderer) : -1;
    renderer->drop();
    return type;
}

void COpenGLDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount)
{
    // Each register takes four floats: start 4 with count 2 sets locals 4 and 5 from data[0..3]
    // and data[4..7]. Null data sets nothing.
    for (s32 i = 0; data && i < registerCount; ++i)
        callGL(extensions.gl.glProgramLocalParameter4fvARB, GLenum(GL_VERTEX_PROGRAM_ARB),
               GLuint(startRegister + i), data + 4 * i);
}

void COpenGLDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount)
{
    for (s32 i = 0; data && i < registerCount; ++i)
        callGL(extensions.gl.glProgramLocalParameter4fvARB, GLenum(GL_FRAGMENT_PROGRAM_ARB),
               GLuint(startRegister + i), data + 4 * i);
}

bool COpenGLDriver::setVertexShaderConstant(const char*, const f32*, s32)
{
    // Setting constants by name is not supported by the driver; the call logs and returns false.
    CLogger::getInstance()->log(
        "Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().",
        1);
    return false;
}

bool COpenGLDriver::setPixelShaderConstant(const char*, const f32*, s32)
{
    CLogger::getInstance()->log(
        "Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().",
        1);
    return false;
}
