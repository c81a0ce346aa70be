/*
 * Finds out what the current OpenGL context supports and answers the driver's feature questions
 * from it. initExtensions works in a fixed order. It parses GL_VERSION, then marks each known name
 * found in GL_EXTENSIONS as both present and enabled. Next it looks up the entry points through
 * the context, then reads limits whose queries depend on the version and flags already set.
 * Afterwards queryFeature, has and the texture-stage helpers only read the stored flags and
 * numbers, and setAvailable can switch an extension off, or back on within what the context
 * listed.
 */
#include "engine/video/opengl/OpenGLExtensionHandler.h"

#include "engine/core/Logger.h"
#include "engine/video/GLContext.h"
#include "engine/video/VideoDriver.h"

#include <cmath>
#include <cstring>

namespace
{
// Each name must sit at the index of its OpenGLExtension value, since readExtensionList,
// getExtensionName and the bool arrays all index by that value.
const char* const kExtensionNames[GLE_count] = {
    "GL_ARB_fragment_program",
    "GL_ARB_multisample",
    "GL_ARB_multitexture",
    "GL_ARB_point_sprite",
    "GL_ARB_shading_language_100",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_env_combine",
    "GL_ARB_texture_mirrored_repeat",
    "GL_ARB_texture_non_power_of_two",
    "GL_ARB_vertex_buffer_object",
    "GL_ARB_vertex_program",
    "GL_EXT_fog_coord",
    "GL_EXT_framebuffer_object",
    "GL_EXT_packed_depth_stencil",
    "GL_EXT_separate_specular_color",
    "GL_EXT_stencil_wrap",
    "GL_EXT_texture_filter_anisotropic",
    "GL_MESA_pack_invert",
    "GL_NV_multisample_filter_hint",
    "GL_SGIS_generate_mipmap",
    "GL_SGIS_texture_border_clamp",
    "GL_SGIS_texture_edge_clamp",
};

// Keeps only the low 8 bits so the count fits a u8 field: 8 stays 8, while 300 would become 44.
u8 lowByte(GLint value)
{
    return u8(u32(value) & 0xFF);
}
} // namespace

// For "2.1.2 vendor" the loops read 2.1 and stop at the second dot; major is 2 and minor is 1,
// giving 201. Only about one fraction digit counts: "1.10" gives 101, and "1.25" rounds to 103.
u16 parseGLVersion(const char* text)
{
    // A null text, as from a failed glGetString, yields 0.
    if (!text)
        return 0;
    // Read by hand: the process locale must not change what a decimal point is.
    f64 value = 0.0;
    bool digits = false;
    const char* c = text;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        value = value * 10.0 + (*c - '0');
        digits = true;
    }
    // Text starting with a space or a letter yields 0.
    if (!digits)
        return 0;
    if (*c == '.')
    {
        // The scale is 0.1 for the first fraction digit, 0.01 for the second, and so on.
        f64 scale = 0.1;
        for (++c; *c >= '0' && *c <= '9'; ++c, scale *= 0.1)
            value += (*c - '0') * scale;
    }
    const f32 v = f32(value);
    const f32 major = std::floor(v);
    // The + 0.5 absorbs float error: 2.1 as f32 is slightly under, so (v - major) * 10 is about
    // 0.99999 and a plain floor would make the minor 0.
    const f32 minor = std::floor((v - major) * 10.0f + 0.5f);
    const f32 combined = major * 100.0f + minor;
    // A major of 656 or more gives 65600 or more, so the result is clamped to 65535 rather than
    // wrapping.
    return combined > 65535.0f ? u16(65535) : u16(combined);
}

const char* COpenGLExtensionHandler::getExtensionName(OpenGLExtension extension)
{
    // An id at or past GLE_count gets an empty name instead of reading past the table.
    return extension < GLE_count ? kExtensionNames[extension] : "";
}

void COpenGLExtensionHandler::setAvailable(OpenGLExtension extension, bool available)
{
    // Only what the context's list named can be enabled: contextHas stays false otherwise, so
    // asking to enable an unlisted extension leaves it off. Ids at or past GLE_count are ignored.
    if (extension < GLE_count)
        featureAvailable[extension] = available && contextHas[extension];
}

// Splits only at space characters and compares each word with every table name. Requiring equal
// length stops a name from matching a longer word that starts with it. Flags are only set, never
// cleared, and a null list changes nothing.
void COpenGLExtensionHandler::readExtensionList(const char* list)
{
    if (!list)
        return;
    const char* word = list;
    while (*word)
    {
        // Skips runs of spaces, including leading and trailing ones; a trailing run leaves an
        // empty word, which matches no name.
        while (*word == ' ')
            ++word;
        const char* end = word;
        while (*end && *end != ' ')
            ++end;
        const size_t length = size_t(end - word);
        for (u32 i = 0; i < GLE_count; ++i)
        {
            if (std::strlen(kExtensionNames[i]) == length &&
                std::strncmp(kExtensionNames[i], word, length) == 0)
                featureAvailable[i] = contextHas[i] = true;
        }
        word = end;
    }
}

// The list macro expands to one getProcAddress assignment per entry, in list order. The context
// must be non-null, which initExtensions checks before calling.
void COpenGLExtensionHandler::loadEntryPoints(IGLContext* context)
{
    // Every name is looked up whatever the extension list says; a found address alone enables
    // nothing.
#define QRN_GL_LOAD_ENTRY_POINT(type, name) gl.name = reinterpret_cast<type>(context->getProcAddress(#name));
    QRN_GL_ENTRY_POINTS(QRN_GL_LOAD_ENTRY_POINT)
#undef QRN_GL_LOAD_ENTRY_POINT
}

// Needs version, multiTexture and the extension flags already set, as initExtensions does before
// calling it. Every query writes into the one shared value, and any field that is not queried
// keeps its default.
void COpenGLExtensionHandler::readLimits()
{
    GLint value = 0;
    // The unit count is read only above 1.2 or with the multitexture extension; otherwise
    // maxTextureUnits stays 1.
    if (version > 102 || multiTexture)
    {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
        maxTextureUnits = lowByte(value);
    }
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    maxLights = lowByte(value);
    if (has(GLE_EXT_texture_filter_anisotropic))
    {
        glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        maxAnisotropy = lowByte(value);
    }
    // At 1.1 or below, maxIndices keeps its 0xFFFF default.
    if (version > 101)
    {
        glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &value);
        maxIndices = value;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    maxTextureSize = value;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &value);
    maxUserClipPlanes = lowByte(value);
    // Reset so that if the aux-buffer query leaves value untouched, the count comes out 0 rather
    // than the clip-plane count.
    value = 0;
    glGetIntegerv(GL_AUX_BUFFERS, &value);
    maxAuxBuffers = lowByte(value);
    // Each range query fills both array elements, minimum first, then maximum.
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, aliasedLineWidth);
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, aliasedPointSize);
    glGetFloatv(GL_LINE_WIDTH_RANGE, smoothLineWidth);
    glGetFloatv(GL_POINT_SIZE_RANGE, smoothPointSize);
}

// readLimits relies on version, multiTexture and the extension flags set before it runs. With a
// null context no entry point is loaded, so the check below turns multitexturing off.
void COpenGLExtensionHandler::initExtensions(IGLContext* context, bool stencil)
{
    CLogger* logger = CLogger::getInstance();
    version = parseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (version >= 102)
        logger->log("OpenGL driver version is 1.2 or better.", 1);
    else
        logger->log("OpenGL driver version is not 1.2 or better.", 2);

    readExtensionList(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    stencilBuffer = stencil;
    multiTexture = has(GLE_ARB_multitexture);
    if (context)
        loadEntryPoints(context);
    readLimits();

    if (has(GLE_ARB_shading_language_100) || version >= 200)
    {
        // Drains any pending errors so that the glGetError after glGetString reports only that
        // call.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
        // GL_INVALID_ENUM is taken to mean the query is not known, so 100 is assumed; otherwise
        // "1.20" gives 102.
        shaderLanguageVersion = glGetError() == GL_INVALID_ENUM ? 100 : parseGLVersion(text);
    }

    // Multitexturing needs both entry points and at least two units. Missing either clears the
    // flag after readLimits has already used it.
    if (gl.glActiveTextureARB && gl.glClientActiveTextureARB)
    {
        if (maxTextureUnits < 2)
        {
            logger->log("Warning: OpenGL device only has one texture unit. Disabling multitexturing.", 2);
            multiTexture = false;
        }
    }
    else
    {
        logger->log("Failed to load OpenGL's multitexture extension, proceeding without.", 2);
        multiTexture = false;
    }
    // The cap comes after the check, so 8 reported units become 4, while a single unit still
    // disables multitexturing.
    if (maxTextureUnits > 4)
        maxTextureUnits = 4;
}

bool COpenGLExtensionHandler::queryFeature(s32 feature) const
{
    // Five features are always reported present, the rest follow the stored flags, and unknown ids
    // answer false.
    switch (feature)
    {
    case VF_render_to_texture:
    case VF_bilinear_filter:
    case VF_mip_map:
    case VF_texture_non_square:
    case VF_color_mask:
        return true;
    case VF_multitexture:
        return multiTexture;
    case VF_mip_map_auto_update:
        return has(GLE_SGIS_generate_mipmap);
    case VF_stencil_buffer:
        return stencilBuffer;
    case VF_arb_vertex_program:
        return has(GLE_ARB_vertex_program);
    case VF_arb_fragment_program:
        return has(GLE_ARB_fragment_program);
    case VF_arb_shading_language:
        // This is the same condition that initExtensions uses to read the shader language version.
        return has(GLE_ARB_shading_language_100) || version >= 200;
    case VF_texture_non_power_of_two:
        return has(GLE_ARB_texture_non_power_of_two);
    case VF_frame_buffer_object:
        return has(GLE_EXT_framebuffer_object);
    case VF_vertex_buffer_object:
        return has(GLE_ARB_vertex_buffer_object);
    case VF_alpha_to_coverage:
        return has(GLE_ARB_multisample);
    default:
        return false;
    }
}

void COpenGLExtensionHandler::activeTexture(u32 stage) const
{
    // Stage n maps to GL_TEXTURE0_ARB + n; callGL still skips the call if the pointer is null.
    if (multiTexture)
        callGL(gl.glActiveTextureARB, GLenum(GL_TEXTURE0_ARB + stage));
}

void COpenGLExtensionHandler::clientActiveTexture(u32 stage) const
{
    // The same mapping for the client-side (vertex array) texture stage.
    if (multiTexture)
        callGL(gl.glClientActiveTextureARB, GLenum(GL_TEXTURE0_ARB + stage));
}
