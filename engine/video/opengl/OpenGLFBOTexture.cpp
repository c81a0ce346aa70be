/*
 * Builds render targets on frame-buffer objects through the EXT entry points. A colour target
 * makes its frame buffer and a colour texture of the requested storage, then attaches the texture
 * as colour attachment 0. A depth object makes depth storage, which attachDepthTexture attaches to
 * a colour target's frame buffer and checks for completeness. On success the colour target holds
 * one reference to the depth object and drops it when destroyed or when another is attached. The
 * constructor and attachDepthTexture both leave frame buffer 0 bound on return; only bindRTT
 * leaves a target bound.
 */
#include "engine/video/opengl/OpenGLFBOTexture.h"

#include "engine/core/Logger.h"
#include "engine/video/opengl/OpenGLDriver.h"

namespace
{
// GL storage chosen for a colour target, plus the minification filter that goes with it.
struct StorageFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    GLint filter;
};

// Codes 5 to 10 give 16- or 32-bit float storage with nearest filtering, and any other code,
// negatives included, gives RGBA8 with linear filtering; for example code 7 gives GL_RGBA16F_ARB
// with GL_RGBA/GL_FLOAT data.
StorageFormat getStorageFormat(s32 formatCode)
{
    switch (formatCode)
    {
    case 5:
        return {GL_RGB16F_ARB, GL_RED, GL_FLOAT, GL_NEAREST};
    case 6:
        return {GL_RGB16F_ARB, GL_RGB, GL_FLOAT, GL_NEAREST};
    case 7:
        return {GL_RGBA16F_ARB, GL_RGBA, GL_FLOAT, GL_NEAREST};
    case 8:
        return {GL_RGB32F_ARB, GL_RED, GL_FLOAT, GL_NEAREST};
    case 9:
        return {GL_RGB32F_ARB, GL_RGB, GL_FLOAT, GL_NEAREST};
    case 10:
        return {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_NEAREST};
    default:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR};
    }
}
} // namespace

bool checkFrameBufferStatus(COpenGLDriver* driver)
{
    // GL_FRAMEBUFFER_UNSUPPORTED_EXT is the fallback handed to callGLOr, so a call that cannot be
    // made is reported through the unsupported branch.
    const GLenum status =
        callGLOr<GLenum>(GL_FRAMEBUFFER_UNSUPPORTED_EXT,
                         driver->getExtensions().gl.glCheckFramebufferStatusEXT, GLenum(GL_FRAMEBUFFER_EXT));
    const char* reason = nullptr;
    switch (status)
    {
    case GL_FRAMEBUFFER_COMPLETE_EXT:
        return true;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        reason = "FBO has one or several incomplete image attachments";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        reason = "FBO missing an image attachment";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        reason = "FBO has one or several image attachments with different dimensions";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        reason = "FBO has one or several image attachments with different internal formats";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        reason = "FBO has invalid draw buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        reason = "FBO has invalid read buffer";
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        reason = "FBO format unsupported";
        break;
    default:
        break;
    }
    // A status not listed above has no reason text, so only the generic message below is logged
    // for it.
    if (reason)
        CLogger::getInstance()->log(reason, 3);
    CLogger::getInstance()->log("FBO error", 3);
    return false;
}

COpenGLFBOTexture::COpenGLFBOTexture(const Dimension2D<u32>& size, COpenGLDriver* owner, s32 formatCode)
    : COpenGLTexture(size, owner)
{
    const StorageFormat storage = getStorageFormat(formatCode);
    internalFormat = storage.internalFormat;
    // Locks read and write every format as A8R8G8B8, the lock image's own format; OpenGL converts.
    colorFormat = ColorFormat::A8R8G8B8;
    pixelFormat = GL_BGRA;
    pixelType = GL_UNSIGNED_INT_8_8_8_8_REV;

    const GLEntryPoints& gl = driver->getExtensions().gl;
    // The frame buffer is bound before the texture is made so the attach call below targets it;
    // completeness is not checked here but in attachDepthTexture, after depth is attached.
    callGL(gl.glGenFramebuffersEXT, 1, &frameBuffer);
    callGL(gl.glBindFramebufferEXT, GLenum(GL_FRAMEBUFFER_EXT), frameBuffer);
    glGenTextures(1, &textureName);
    driver->bindForTextureWork(textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, storage.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null data pointer allocates full-size storage without uploading anything, so format and
    // type only describe the absent data.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, GLsizei(size.width), GLsizei(size.height), 0,
                 storage.format, storage.type, nullptr);
    // Paired with bindForTextureWork above, as in the depth constructor.
    driver->restoreStage0();
    callGL(gl.glFramebufferTexture2DEXT, GLenum(GL_FRAMEBUFFER_EXT), GLenum(GL_COLOR_ATTACHMENT0_EXT),
           GLenum(GL_TEXTURE_2D), textureName, 0);
    // Drawing returns to the default frame buffer until bindRTT is called.
    callGL(gl.glBindFramebufferEXT, GLenum(GL_FRAMEBUFFER_EXT), GLuint(0));
}

COpenGLFBOTexture::~COpenGLFBOTexture()
{
    // Releases the reference taken in attachDepthTexture; the pointer is null if no attach ever
    // succeeded.
    if (depthTexture)
        depthTexture->drop();
    callGL(driver->getExtensions().gl.glDeleteFramebuffersEXT, 1, &frameBuffer);
}

void COpenGLFBOTexture::bindRTT()
{
    callGL(driver->getExtensions().gl.glBindFramebufferEXT, GLenum(GL_FRAMEBUFFER_EXT), frameBuffer);
}

void COpenGLFBOTexture::unbindRTT()
{
    callGL(driver->getExtensions().gl.glBindFramebufferEXT, GLenum(GL_FRAMEBUFFER_EXT), GLuint(0));
}

COpenGLFBODepthTexture::COpenGLFBODepthTexture(const Dimension2D<u32>& size, COpenGLDriver* owner,
                                               bool stencil)
    : COpenGLTexture(size, owner), useStencil(stencil)
{
    const COpenGLExtensionHandler& extensions = driver->getExtensions();
    if (useStencil)
    {
        glGenTextures(1, &depthName);
        driver->bindForTextureWork(depthName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (extensions.has(GLE_EXT_packed_depth_stencil))
        {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_EXT, GLsizei(size.width), GLsizei(size.height), 0,
                         GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, nullptr);
            // Both attachments then use this one texture name; in the other branch stencilName
            // stays 0.
            stencilName = depthName;
        }
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, GLsizei(size.width), GLsizei(size.height), 0,
                         GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        driver->restoreStage0();
    }
    else
    {
        // attachDepthTexture attaches this render buffer by its name.
        callGL(extensions.gl.glGenRenderbuffersEXT, 1, &depthName);
        callGL(extensions.gl.glBindRenderbufferEXT, GLenum(GL_RENDERBUFFER_EXT), depthName);
        callGL(extensions.gl.glRenderbufferStorageEXT, GLenum(GL_RENDERBUFFER_EXT),
               GLenum(GL_DEPTH_COMPONENT), GLsizei(size.width), GLsizei(size.height));
    }
}

COpenGLFBODepthTexture::~COpenGLFBODepthTexture()
{
    if (useStencil)
    {
        glDeleteTextures(1, &depthName);
        // With the constructor above stencilName is either 0 or equal to depthName, so this check
        // keeps the shared packed texture from being deleted twice.
        if (stencilName && stencilName != depthName)
            glDeleteTextures(1, &stencilName);
    }
    else
        callGL(driver->getExtensions().gl.glDeleteRenderbuffersEXT, 1, &depthName);
}

bool COpenGLFBODepthTexture::attachDepthTexture(COpenGLFBOTexture* target)
{
    // A null target returns before any frame buffer is bound.
    if (!target)
        return false;
    const GLEntryPoints& gl = driver->getExtensions().gl;
    target->bindRTT();
    if (useStencil)
    {
        // When the packed format was unavailable stencilName is 0, and attaching texture 0 leaves
        // the stencil attachment empty.
        callGL(gl.glFramebufferTexture2DEXT, GLenum(GL_FRAMEBUFFER_EXT), GLenum(GL_STENCIL_ATTACHMENT_EXT),
               GLenum(GL_TEXTURE_2D), stencilName, 0);
        callGL(gl.glFramebufferTexture2DEXT, GLenum(GL_FRAMEBUFFER_EXT), GLenum(GL_DEPTH_ATTACHMENT_EXT),
               GLenum(GL_TEXTURE_2D), depthName, 0);
    }
    else
        callGL(gl.glFramebufferRenderbufferEXT, GLenum(GL_FRAMEBUFFER_EXT), GLenum(GL_DEPTH_ATTACHMENT_EXT),
               GLenum(GL_RENDERBUFFER_EXT), depthName);
    // Checked while the target's frame buffer is still bound, because checkFrameBufferStatus
    // queries the bound frame buffer.
    const bool complete = checkFrameBufferStatus(driver);
    // Drawing goes back to the screen either way: an incomplete target must not stay bound.
    target->unbindRTT();
    if (!complete)
    {
        CLogger::getInstance()->log("FBO incomplete", 1);
        return false;
    }
    // grab comes before dropping the old depth object, so attaching the same object to the same
    // target again keeps its count above zero: grab raises it and drop lowers it back.
    grab();
    if (target->depthTexture)
        target->depthTexture->drop();
    target->depthTexture = this;
    return true;
}
