/*
 * Turns ARB assembly text into a material type. init compiles a vertex program, a fragment program
 * or both through createProgram. onSetMaterial binds and enables them, then lets the base renderer
 * set its fixed states. onRender hands the callback its constants, and onUnsetMaterial switches
 * the programs off again. The programs are deleted through the driver's entry points, so the
 * driver must still exist when the renderer is destroyed.
 */
#include "engine/video/opengl/OpenGLAsmShaderRenderer.h"

#include "engine/core/Logger.h"
#include "engine/video/Material.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/opengl/OpenGLDriver.h"

#include <cstdio>
#include <cstring>

COpenGLAsmShaderRenderer::~COpenGLAsmShaderRenderer()
{
    const GLEntryPoints& gl = driver->getExtensions().gl;
    if (vertexProgram)
        callGL(gl.glDeleteProgramsARB, 1, &vertexProgram);
    if (pixelProgram)
        callGL(gl.glDeleteProgramsARB, 1, &pixelProgram);
}

bool COpenGLAsmShaderRenderer::init(const char* vertexProgramText, const char* pixelProgramText)
{
    // The && stops at the first failure: when the vertex program fails, no fragment program is
    // made. The destructor still deletes whatever program was created.
    return createProgram(vertexProgram, GL_VERTEX_PROGRAM_ARB, vertexProgramText) &&
           createProgram(pixelProgram, GL_FRAGMENT_PROGRAM_ARB, pixelProgramText);
}

bool COpenGLAsmShaderRenderer::createProgram(GLuint& program, GLenum target, const char* text)
{
    // A null text counts as success and leaves the program at 0, which every later method reads as
    // "no program of this kind".
    if (!text)
        return true;
    const bool vertex = target == GL_VERTEX_PROGRAM_ARB;
    const COpenGLExtensionHandler& extensions = driver->getExtensions();
    // An address for the entry points proves nothing: the extension must be listed.
    if (!extensions.has(vertex ? GLE_ARB_vertex_program : GLE_ARB_fragment_program))
    {
        CLogger::getInstance()->log(
            vertex ? "Vertex programs are not available." : "Pixel programs are not available.", 1);
        return false;
    }
    callGL(extensions.gl.glGenProgramsARB, 1, &program);
    callGL(extensions.gl.glBindProgramARB, target, program);
    // Pending errors are drained so that the check after glProgramStringARB sees only the errors
    // of the upload.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    callGL(extensions.gl.glProgramStringARB, target, GLenum(GL_PROGRAM_FORMAT_ASCII_ARB),
           GLsizei(std::strlen(text)), static_cast<const void*>(text));
    if (glGetError() == GL_NO_ERROR)
        return true;

    // The position stays -1 if the query writes nothing.
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    const char* error = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    char line[1024];
    // snprintf cuts the message to 1023 characters plus its terminator.
    std::snprintf(line, sizeof(line),
                  vertex ? "Vertex shader compilation failed at position %d:\n%s"
                         : "Pixel shader compilation failed at position %d:\n%s",
                  position, error ? error : "");
    CLogger::getInstance()->log(line, 1);
    return false;
}

void COpenGLAsmShaderRenderer::onSetMaterial(const Material& material, const Material& last, bool reset,
                                             IMaterialRendererServices* services)
{
    // Programs are only rebound when the material type changes or a reset is asked for. Two draws
    // of the same type in a row keep the bindings already in place.
    if (material.type != last.type || reset)
    {
        const GLEntryPoints& gl = driver->getExtensions().gl;
        if (vertexProgram)
        {
            callGL(gl.glBindProgramARB, GLenum(GL_VERTEX_PROGRAM_ARB), vertexProgram);
            glEnable(GL_VERTEX_PROGRAM_ARB);
        }
        if (pixelProgram)
        {
            callGL(gl.glBindProgramARB, GLenum(GL_FRAGMENT_PROGRAM_ARB), pixelProgram);
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
        }
        if (baseRenderer)
            baseRenderer->onSetMaterial(material, material, true, services);
    }
    applyLayers(material, last, reset, services);
}

void COpenGLAsmShaderRenderer::onUnsetMaterial()
{
    if (vertexProgram)
        glDisable(GL_VERTEX_PROGRAM_ARB);
    if (pixelProgram)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (baseRenderer)
        baseRenderer->onUnsetMaterial();
}

bool COpenGLAsmShaderRenderer::onRender(IMaterialRendererServices* services, s32)
{
    // Constants are set only when a callback exists and at least one program was compiled.
    if (callback && (vertexProgram || pixelProgram))
        callback->setConstants(services, userData);
    return true;
}
