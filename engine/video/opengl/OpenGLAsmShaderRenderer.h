// A material type made from ARB assembly programs: a vertex program, a fragment program or both,
// drawn over the states of a base material type.
#pragma once

#include "engine/video/opengl/OpenGLShaderRenderer.h"

#include <GL/gl.h>

class COpenGLAsmShaderRenderer : public COpenGLShaderRenderer
{
public:
    using COpenGLShaderRenderer::COpenGLShaderRenderer;
    ~COpenGLAsmShaderRenderer() override;

    // Compiles the programs (a null text makes no program of that kind); false, logged, when one
    // does not compile.
    bool init(const char* vertexProgramText, const char* pixelProgramText);

    void onSetMaterial(const Material& material, const Material& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    bool onRender(IMaterialRendererServices* services, s32 vertexType) override;

private:
    bool createProgram(GLuint& program, GLenum target, const char* text);

    GLuint vertexProgram = 0;
    GLuint pixelProgram = 0;
};
