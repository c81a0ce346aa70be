// A material type made from shading-language programs, drawn over the states of a base material
// type. Its callback sets uniforms by name through the services this renderer offers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/opengl/OpenGLShaderRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

class COpenGLGLSLShaderRenderer : public COpenGLShaderRenderer, public IMaterialRendererServices
{
public:
    using COpenGLShaderRenderer::COpenGLShaderRenderer;
    ~COpenGLGLSLShaderRenderer() override;

    // Compiles and links the programs (either may be null); false, logged, on any failure or
    // without the shading language.
    bool init(const char* vertexProgramText, const char* pixelProgramText);

    void onSetMaterial(const Material& material, const Material& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    bool onRender(IMaterialRendererServices* services, s32 vertexType) override;

    void setBasicRenderStates(const Material& material, const Material& lastMaterial,
                              bool resetAllRenderStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
    IVideoDriver* getVideoDriver() override;

    // Sets a uniform of the linked program from floats (integer and sampler uniforms take each
    // value converted); false for a name the program does not use.
    bool setUniform(const char* name, const f32* floats, s32 count);

private:
    struct Uniform
    {
        String name;
        GLenum type = 0;
    };

    bool compileShader(GLenum type, const char* text);
    bool readUniforms();
    void logInfo(GLhandleARB object);

    GLhandleARB program = 0;
    Array<Uniform> uniforms;
};
