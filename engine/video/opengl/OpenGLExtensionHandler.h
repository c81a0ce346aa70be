// What the OpenGL context offers the driver: the version, the extensions the driver reads, the
// extension entry points and the limits. Features are decided from the version and the
// extension list, never from whether an entry point's address could be looked up.
#pragma once

#include "engine/core/Types.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Only a pointer to the context is passed here, so a declaration is enough.
class IGLContext;

// The extensions the driver reads, in alphabetical order.
enum OpenGLExtension : u32
{
    // These values index kExtensionNames, featureAvailable and contextHas, so any addition must go
    // in the same place in the name table.
    GLE_ARB_fragment_program,
    GLE_ARB_multisample,
    GLE_ARB_multitexture,
    GLE_ARB_point_sprite,
    GLE_ARB_shading_language_100,
    GLE_ARB_texture_border_clamp,
    GLE_ARB_texture_env_combine,
    GLE_ARB_texture_mirrored_repeat,
    GLE_ARB_texture_non_power_of_two,
    GLE_ARB_vertex_buffer_object,
    GLE_ARB_vertex_program,
    GLE_EXT_fog_coord,
    GLE_EXT_framebuffer_object,
    GLE_EXT_packed_depth_stencil,
    GLE_EXT_separate_specular_color,
    GLE_EXT_stencil_wrap,
    GLE_EXT_texture_filter_anisotropic,
    GLE_MESA_pack_invert,
    GLE_NV_multisample_filter_hint,
    GLE_SGIS_generate_mipmap,
    GLE_SGIS_texture_border_clamp,
    GLE_SGIS_texture_edge_clamp,
    // The number of extensions; it sizes the name table and both flag arrays and bounds the checks
    // in getExtensionName and setAvailable.
    GLE_count
};

// The extension entry points, in the order they are looked up.
#define QRN_GL_ENTRY_POINTS(X)                                                                               \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                                                         \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)                                             \
    X(PFNGLGENPROGRAMSARBPROC, glGenProgramsARB)                                                             \
    X(PFNGLBINDPROGRAMARBPROC, glBindProgramARB)                                                             \
    X(PFNGLPROGRAMSTRINGARBPROC, glProgramStringARB)                                                         \
    X(PFNGLDELETEPROGRAMSARBPROC, glDeleteProgramsARB)                                                       \
    X(PFNGLPROGRAMLOCALPARAMETER4FVARBPROC, glProgramLocalParameter4fvARB)                                   \
    X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)                                               \
    X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                                                           \
    X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                                                         \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)                                             \
    X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                                                           \
    X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                                                             \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)                                                   \
    X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                                                           \
    X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                                                               \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)                                           \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)                                               \
    X(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB)                                                               \
    X(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB)                                                               \
    X(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB)                                                               \
    X(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB)                                                               \
    X(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB)                                                               \
    X(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB)                                                   \
    X(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB)                                                   \
    X(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB)                                                   \
    X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB)                                                   \
    X(PFNGLPOINTPARAMETERFARBPROC, glPointParameterfARB)                                                     \
    X(PFNGLPOINTPARAMETERFVARBPROC, glPointParameterfvARB)                                                   \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                                                   \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                       \
    X(PFNGLSTENCILFUNCSEPARATEATIPROC, glStencilFuncSeparateATI)                                             \
    X(PFNGLSTENCILOPSEPARATEATIPROC, glStencilOpSeparateATI)                                                 \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                                 \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                                                     \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)                                               \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                                                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT)                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)                                           \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)                                                   \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT)                                             \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)                                                   \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT)                                     \
    X(PFNGLDRAWBUFFERSARBPROC, glDrawBuffersARB)                                                             \
    X(PFNGLDRAWBUFFERSATIPROC, glDrawBuffersATI)                                                             \
    X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                                                               \
    X(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                                                               \
    X(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                                                               \
    X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)                                                         \
    X(PFNGLBUFFERSUBDATAARBPROC, glBufferSubDataARB)                                                         \
    X(PFNGLGETBUFFERSUBDATAARBPROC, glGetBufferSubDataARB)                                                   \
    X(PFNGLMAPBUFFERARBPROC, glMapBufferARB)                                                                 \
    X(PFNGLUNMAPBUFFERARBPROC, glUnmapBufferARB)                                                             \
    X(PFNGLISBUFFERARBPROC, glIsBufferARB)                                                                   \
    X(PFNGLGETBUFFERPARAMETERIVARBPROC, glGetBufferParameterivARB)                                           \
    X(PFNGLGETBUFFERPOINTERVARBPROC, glGetBufferPointervARB)                                                 \
    X(PFNGLPROVOKINGVERTEXPROC, glProvokingVertex)                                                           \
    X(PFNGLPROVOKINGVERTEXEXTPROC, glProvokingVertexEXT)

// Holds one pointer per entry of QRN_GL_ENTRY_POINTS, named like the GL function. Each starts as
// nullptr and stays so unless loadEntryPoints finds it.
struct GLEntryPoints
{
// Declares a member of the listed pointer type, initialized to nullptr, for each list entry.
#define QRN_GL_DECLARE_ENTRY_POINT(type, name) type name = nullptr;
    QRN_GL_ENTRY_POINTS(QRN_GL_DECLARE_ENTRY_POINT)
#undef QRN_GL_DECLARE_ENTRY_POINT
};

// Calls an entry point only when it was loaded.
template <class Function, class... Args> inline void callGL(Function function, Args... args)
{
    // Arguments are taken by value and forwarded, and any return value is dropped. A null pointer
    // makes the call a silent no-op.
    if (function)
        function(args...);
}

// The same for entry points with a result: fallback when it was not loaded.
template <class Result, class Function, class... Args>
inline Result callGLOr(Result fallback, Function function, Args... args)
{
    // Result is deduced from the fallback, so callGLOr(GLboolean(GL_FALSE), gl.glIsBufferARB, id)
    // answers GL_FALSE when glIsBufferARB was not loaded. The call's value is converted to that
    // type.
    return function ? Result(function(args...)) : fallback;
}

// major * 100 + minor of a version text such as "2.1.2 vendor": the leading number read as a
// decimal, minor rounded from its first fractional digits; 0 when the text starts with no number.
u16 parseGLVersion(const char* text);

// The members are public and keep their defaults until initExtensions has run against a current
// context.
class COpenGLExtensionHandler
{
public:
    // Reads everything from the current context; entry points come through context's lookup.
    void initExtensions(IGLContext* context, bool stencilBuffer);
    // The context's answer for a feature id of the video driver.
    bool queryFeature(s32 feature) const;

    // The id is not checked here, so callers must pass one below GLE_count.
    bool has(OpenGLExtension extension) const { return featureAvailable[extension]; }
    // Switches an extension off (or back on when the context has it), for tests and broken drivers.
    void setAvailable(OpenGLExtension extension, bool available);
    // This is static because it reads only the name table.
    static const char* getExtensionName(OpenGLExtension extension);

    // Makes the texture stage (unit) active; nothing without multitexturing.
    void activeTexture(u32 stage) const;
    // Selects the client-side texture stage used for vertex arrays. Like activeTexture, it does
    // nothing without multitexturing.
    void clientActiveTexture(u32 stage) const;

    // This is copied from initExtensions' argument, not queried from GL.
    bool stencilBuffer = false;
    // True only if the extension is listed, both stage entry points loaded and at least two units
    // reported.
    bool multiTexture = false;
    // The low byte of the GL count, capped at 4.
    u8 maxTextureUnits = 1;
    // The low byte of GL_MAX_LIGHTS.
    u8 maxLights = 1;
    // This is read only when the anisotropic filter extension is enabled, and it holds the low
    // byte of the value.
    u8 maxAnisotropy = 1;
    u8 maxUserClipPlanes = 0;
    u8 maxAuxBuffers = 0;
    // Read only for versions above 1.1; the default applies otherwise.
    s32 maxIndices = 0xFFFF;
    s32 maxTextureSize = 1;
    // The ranges below hold {minimum, maximum}, each left at {1, 1} until readLimits fills it.
    f32 aliasedLineWidth[2] = {1.0f, 1.0f};
    f32 smoothLineWidth[2] = {1.0f, 1.0f};
    f32 aliasedPointSize[2] = {1.0f, 1.0f};
    f32 smoothPointSize[2] = {1.0f, 1.0f};
    // Major * 100 + minor, e.g. 201 for 2.1; 0 before initExtensions or when the text is
    // unreadable.
    u16 version = 0;
    // 0 when neither the shading language extension nor version 2.0 is present; 100 when the
    // context rejects the query.
    u16 shaderLanguageVersion = 0;
    // The loaded entry points; any may be null, hence callGL and callGLOr.
    GLEntryPoints gl;

private:
    // Sets both flag arrays for each known name found in the list.
    void readExtensionList(const char* list);
    // Fills gl by name through the context's lookup.
    void loadEntryPoints(IGLContext* context);
    // Queries the limits, depending on version, multiTexture and the extension flags.
    void readLimits();

    // What has() answers; setAvailable can turn entries off and back on, but never above
    // contextHas.
    bool featureAvailable[GLE_count] = {};
    // What the context offers, so that a switched-off extension can come back.
    bool contextHas[GLE_count] = {};
};
