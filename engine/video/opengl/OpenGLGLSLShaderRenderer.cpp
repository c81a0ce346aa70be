/*
 * Wraps one linked shading-language program as a material renderer, using the ARB shader-object
 * entry points. init compiles the given vertex and fragment texts, links them and records each
 * active uniform's name and type. setUniform looks a name up in that record and picks the
 * glUniform call that matches the recorded type. Setting the material makes the program current
 * and lets the base renderer apply its states with this object as services, and each render call
 * lets the callback set uniforms by name. The register-numbered constant setters only log.
 */
#include "engine/video/opengl/OpenGLGLSLShaderRenderer.h"

#include "engine/core/Logger.h"
#include "engine/video/Material.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/opengl/OpenGLDriver.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Integer and sampler uniforms are given as floats: each value is converted, not reinterpreted.
GLint toUniformInt(f32 value)
{
    // The negated test also rejects NaN, which fails both comparisons, and values outside the
    // 32-bit range give 0; inside it lround rounds half away from zero, so 2.5f gives 3, -1.5f
    // gives -2 and 0.4f gives 0.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return GLint(std::lround(value));
}
} // namespace

COpenGLGLSLShaderRenderer::~COpenGLGLSLShaderRenderer()
{
    // program stays set when init fails after creating it, so a program that was never linked is
    // deleted here too.
    if (program)
        callGL(driver->getExtensions().gl.glDeleteObjectARB, program);
}

bool COpenGLGLSLShaderRenderer::init(const char* vertexProgramText, const char* pixelProgramText)
{
    // Checked first so no ARB shader entry point is called without the shading language.
    if (!driver->queryFeature(VF_arb_shading_language))
        return false;
    const GLEntryPoints& gl = driver->getExtensions().gl;
    program = callGLOr<GLhandleARB>(0, gl.glCreateProgramObjectARB);
    if (!program)
        return false;
    // A null text skips that stage; a failed compile returns with the program created but not
    // linked.
    if (vertexProgramText && !compileShader(GL_VERTEX_SHADER_ARB, vertexProgramText))
        return false;
    if (pixelProgramText && !compileShader(GL_FRAGMENT_SHADER_ARB, pixelProgramText))
        return false;

    callGL(gl.glLinkProgramARB, program);
    GLint linked = 0;
    callGL(gl.glGetObjectParameterivARB, program, GLenum(GL_OBJECT_LINK_STATUS_ARB), &linked);
    // A zero link status logs the program's own info log, not a shader's.
    if (!linked)
    {
        CLogger::getInstance()->log("GLSL shader program failed to link", 1);
        logInfo(program);
        return false;
    }
    // Uniform names and types are known only after a successful link, so they are read last.
    return readUniforms();
}

bool COpenGLGLSLShaderRenderer::compileShader(GLenum type, const char* text)
{
    const GLEntryPoints& gl = driver->getExtensions().gl;
    const GLhandleARB shader = callGLOr<GLhandleARB>(0, gl.glCreateShaderObjectARB, type);
    const GLcharARB* source = text;
    callGL(gl.glShaderSourceARB, shader, 1, &source, static_cast<const GLint*>(nullptr));
    callGL(gl.glCompileShaderARB, shader);
    GLint compiled = 0;
    callGL(gl.glGetObjectParameterivARB, shader, GLenum(GL_OBJECT_COMPILE_STATUS_ARB), &compiled);
    // The info log is read before the shader object is deleted.
    if (!compiled)
    {
        CLogger::getInstance()->log("GLSL shader failed to compile", 1);
        logInfo(shader);
        callGL(gl.glDeleteObjectARB, shader);
        return false;
    }
    callGL(gl.glAttachObjectARB, program, shader);
    // Attached, the shader lives as long as the program.
    callGL(gl.glDeleteObjectARB, shader);
    return true;
}

void COpenGLGLSLShaderRenderer::logInfo(GLhandleARB object)
{
    const GLEntryPoints& gl = driver->getExtensions().gl;
    GLint length = 0;
    callGL(gl.glGetObjectParameterivARB, object, GLenum(GL_OBJECT_INFO_LOG_LENGTH_ARB), &length);
    // A reported length of zero or less means there is no log to show.
    if (length <= 0)
        return;
    // The extra zeroed character keeps the text terminated even if the driver writes exactly
    // length characters.
    std::vector<GLcharARB> text(size_t(length) + 1, 0);
    GLsizei written = 0;
    callGL(gl.glGetInfoLogARB, object, GLsizei(length), &written, text.data());
    CLogger::getInstance()->log(text.data(), 1);
}

bool COpenGLGLSLShaderRenderer::readUniforms()
{
    const GLEntryPoints& gl = driver->getExtensions().gl;
    GLint count = 0;
    callGL(gl.glGetObjectParameterivARB, program, GLenum(GL_OBJECT_ACTIVE_UNIFORMS_ARB), &count);
    // With no active uniforms init succeeds with an empty record, and setUniform then returns
    // false for every name.
    if (count <= 0)
        return true;
    GLint maxLength = 0;
    callGL(gl.glGetObjectParameterivARB, program, GLenum(GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB),
           &maxLength);
    // A positive count with no name length counts as an init failure.
    if (maxLength <= 0)
    {
        CLogger::getInstance()->log("GLSL: failed to retrieve uniform information", 1);
        return false;
    }
    uniforms.clear();
    std::vector<GLcharARB> name(size_t(maxLength) + 1, 0);
    for (GLint i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        // Clearing before each query stops a shorter name from keeping the tail of a longer one
        // read before it.
        std::memset(name.data(), 0, name.size());
        callGL(gl.glGetActiveUniformARB, program, GLuint(i), GLsizei(maxLength), &length, &size, &type,
               name.data());
        Uniform uniform;
        uniform.name = name.data();
        // An array is listed as its first element; callers name the array.
        const s32 bracket = uniform.name.findFirst('[');
        // For example "lights[0]" has its bracket at 5 and is stored as "lights"; a result of 0 or
        // below leaves the name whole.
        if (bracket > 0)
            uniform.name = String(name.data(), bracket);
        uniform.type = type;
        uniforms.append(uniform);
    }
    return true;
}

void COpenGLGLSLShaderRenderer::onSetMaterial(const Material& material, const Material& last, bool reset,
                                              IMaterialRendererServices* services)
{
    // The program is switched only on a type change or reset. The base renderer gets the new
    // material as both current and last, with reset true, so it applies all its states, and gets
    // this object as services, so any services calls it makes come back here.
    if (material.type != last.type || reset)
    {
        callGL(driver->getExtensions().gl.glUseProgramObjectARB, program);
        if (baseRenderer)
            baseRenderer->onSetMaterial(material, material, true, this);
    }
    // applyLayers runs on every call, unlike the program switch above.
    applyLayers(material, last, reset, services);
}

void COpenGLGLSLShaderRenderer::onUnsetMaterial()
{
    // Handle 0 returns to the fixed-function pipeline before the base renderer undoes its own
    // states.
    callGL(driver->getExtensions().gl.glUseProgramObjectARB, GLhandleARB(0));
    if (baseRenderer)
        baseRenderer->onUnsetMaterial();
}

bool COpenGLGLSLShaderRenderer::onRender(IMaterialRendererServices*, s32)
{
    // The callback runs each time onRender is called, so the uniforms it sets are refreshed every
    // time.
    if (callback && program)
        callback->setConstants(this, userData);
    return true;
}

void COpenGLGLSLShaderRenderer::setBasicRenderStates(const Material& material, const Material& last,
                                                     bool reset)
{
    driver->setBasicRenderStates(material, last, reset);
}

void COpenGLGLSLShaderRenderer::setVertexShaderConstant(const f32*, s32, s32)
{
    // Register-numbered constants are not used by this renderer, so nothing is set.
    CLogger::getInstance()->log("Cannot set constant, please use high level shader call instead.", 1);
}

bool COpenGLGLSLShaderRenderer::setVertexShaderConstant(const char* name, const f32* floats, s32 count)
{
    return setUniform(name, floats, count);
}

void COpenGLGLSLShaderRenderer::setPixelShaderConstant(const f32*, s32, s32)
{
    CLogger::getInstance()->log("Cannot set constant, use high level shader call.", 1);
}

bool COpenGLGLSLShaderRenderer::setPixelShaderConstant(const char* name, const f32* floats, s32 count)
{
    return setUniform(name, floats, count);
}

IVideoDriver* COpenGLGLSLShaderRenderer::getVideoDriver()
{
    return driver;
}

bool COpenGLGLSLShaderRenderer::setUniform(const char* name, const f32* floats, s32 count)
{
    // A null name or data pointer, or a count of zero or less, sets nothing.
    if (!name || !floats || count <= 0)
        return false;
    const Uniform* uniform = nullptr;
    // Linear search over the record made at link time; the first matching name wins.
    for (u32 i = 0; i < uniforms.getSize() && !uniform; ++i)
        if (uniforms[i].name.equals(name))
            uniform = &uniforms[i];
    if (!uniform)
        return false;

    const GLEntryPoints& gl = driver->getExtensions().gl;
    // The location is looked up on every call rather than stored; -1 is the fallback when the call
    // cannot be made.
    const GLint location = callGLOr<GLint>(-1, gl.glGetUniformLocationARB, program, name);
    switch (uniform->type)
    {
    case GL_FLOAT:
        callGL(gl.glUniform1fvARB, location, GLsizei(count), floats);
        break;
    case GL_FLOAT_VEC2:
        // Vector and matrix counts arrive in floats and are divided by the component count, with
        // any remainder ignored: 7 floats for a vec3 set 2 vectors, and 16 for a mat4 set one
        // matrix. Matrices are passed untransposed.
        callGL(gl.glUniform2fvARB, location, GLsizei(count / 2), floats);
        break;
    case GL_FLOAT_VEC3:
        callGL(gl.glUniform3fvARB, location, GLsizei(count / 3), floats);
        break;
    case GL_FLOAT_VEC4:
        callGL(gl.glUniform4fvARB, location, GLsizei(count / 4), floats);
        break;
    case GL_FLOAT_MAT2:
        callGL(gl.glUniformMatrix2fvARB, location, GLsizei(count / 4), GLboolean(GL_FALSE), floats);
        break;
    case GL_FLOAT_MAT3:
        callGL(gl.glUniformMatrix3fvARB, location, GLsizei(count / 9), GLboolean(GL_FALSE), floats);
        break;
    case GL_FLOAT_MAT4:
        callGL(gl.glUniformMatrix4fvARB, location, GLsizei(count / 16), GLboolean(GL_FALSE), floats);
        break;
    default:
    {
        // Every other recorded type gets each float converted by toUniformInt and sent as count
        // single ints; a sampler given 1.0f selects texture unit 1.
        std::vector<GLint> values(static_cast<size_t>(count));
        for (s32 i = 0; i < count; ++i)
            values[size_t(i)] = toUniformInt(floats[i]);
        callGL(gl.glUniform1ivARB, location, GLsizei(count), static_cast<const GLint*>(values.data()));
        break;
    }
    }
    return true;
}
