// A material type made from ARB assembly programs: a vertex program, a fragment program or both,
// drawn over the states of a base material type.
#pragma once

#include "engine/video/opengl/OpenGLMaterialRenderers.h"

#include <GL/gl.h>

class IShaderCallback;

class COpenGLAsmShaderRenderer : public COpenGLMaterialRenderer
{
public:
    // callback and baseRenderer may be null; both are referenced.
    COpenGLAsmShaderRenderer(COpenGLDriver* driver, IShaderCallback* callback, CMaterialRenderer* baseRenderer,
                             s32 userData);
    ~COpenGLAsmShaderRenderer() override;

    // Compiles the programs (a null text makes no program of that kind); false, logged, when one
    // does not compile.
    bool init(const char* vertexProgramText, const char* pixelProgramText);

    void onSetMaterial(const Material& material, const Material& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    bool onRender(IMaterialRendererServices* services, s32 vertexType) override;
    bool isTransparent() const override;

private:
    bool createProgram(GLuint& program, GLenum target, const char* text);

    IShaderCallback* callback;
    CMaterialRenderer* baseRenderer;
    GLuint vertexProgram = 0;
    GLuint pixelProgram = 0;
    s32 userData;
};
