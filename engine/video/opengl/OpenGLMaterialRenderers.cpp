/*
 * Registers the fixed-function material renderers, one per built-in material type. Each renderer
 * follows the sequence in CBuiltInRenderer::onSetMaterial: the driver is given the type's layer
 * count, stage textures are bound, the material's basic states are set through the services, and
 * then the type's own texture-environment, blending and alpha-test states are applied. In most
 * types that last step runs only when the type changes or a reset is asked for. Types that turn on
 * blending, alpha test or texture generation turn them off in onUnsetMaterial, and three sprite
 * types share one renderer.
 */
#include "engine/video/opengl/OpenGLMaterialRenderers.h"

#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/opengl/OpenGLDriver.h"

namespace
{
void setEnvironmentMode(GLint mode)
{
    // Acts on the active stage only; callers switch stages with stage() first.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

// GL_COMBINE with the colour function over two sources' colours.
void combineRGB(GLint function, GLint source0, GLint source1)
{
    // Both operands take the source colour unchanged; for example GL_MODULATE with GL_TEXTURE and
    // GL_PREVIOUS gives texture colour times incoming colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, source0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, source1);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
}

// GL_COMBINE with the alpha function over two sources' alphas.
void combineAlpha(GLint function, GLint source0, GLint source1)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, source0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, source1);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

// Generation is per stage and applies to the active one; turning it off only disables it and
// leaves the sphere-map mode set.
void sphereMapGeneration(bool on)
{
    if (on)
    {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    else
    {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

// False means the last material had this same type, so the type's own states are already in place.
bool typeChanged(const Material& material, const Material& last, bool reset)
{
    return reset || material.type != last.type;
}

// The shared first half of every renderer: textures on the stages the type uses, then the
// material's basic states (which leave stage 0 active).
class CBuiltInRenderer : public COpenGLMaterialRenderer
{
public:
    CBuiltInRenderer(COpenGLDriver* owner, u32 layers, bool transparent)
        : COpenGLMaterialRenderer(owner), layerCount(layers), transparentType(transparent)
    {
    }

    // setOwnStates runs last, so its texture-environment calls act on stage 0 until a renderer
    // switches with stage().
    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        driver->disableTextures(layerCount);
        bindStages(material);
        services->setBasicRenderStates(material, last, reset);
        setOwnStates(material, last, reset);
    }

    bool isTransparent() const override { return transparentType; }

protected:
    // Virtual so the sprite renderer can bind in the other order.
    virtual void bindStages(const Material& material)
    {
        // Stage 1 is bound first and stage 0 last, the reverse of CSpriteRenderer's order.
        if (layerCount > 1)
            driver->setActiveTexture(1, COpenGLDriver::getLayerTexture(material, 1));
        driver->setActiveTexture(0, COpenGLDriver::getLayerTexture(material, 0));
    }
    virtual void setOwnStates(const Material& material, const Material& last, bool reset) = 0;

    // Queried on each use; without multitexturing every renderer here skips its stage 1 settings.
    bool multiTexture() const { return driver->queryFeature(VF_multitexture); }
    void stage(u32 index) const { driver->getExtensions().activeTexture(index); }

    u32 layerCount;
    bool transparentType;
};

class CSolidRenderer : public CBuiltInRenderer
{
public:
    explicit CSolidRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, false) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        // Modulate gives texture colour times the incoming fragment colour.
        if (typeChanged(material, last, reset))
            setEnvironmentMode(GL_MODULATE);
    }
};

class CSolid2LayerRenderer : public CBuiltInRenderer
{
public:
    explicit CSolid2LayerRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 2, false) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (!typeChanged(material, last, reset))
            return;
        // Stage 1 replaces the result with the second texture, then stage 0 is made active again;
        // its modulate mode is set with or without multitexturing.
        if (multiTexture())
        {
            stage(1);
            setEnvironmentMode(GL_REPLACE);
            stage(0);
        }
        setEnvironmentMode(GL_MODULATE);
    }
};

class CDetailMapRenderer : public CBuiltInRenderer
{
public:
    explicit CDetailMapRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 2, false) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (!typeChanged(material, last, reset))
            return;
        // Stage 0 modulates the base texture with the vertex colour, and stage 1 adds the detail
        // texture signed (a + b − 0.5), so a detail texel of 0.5 leaves the base unchanged while
        // lighter texels brighten it and darker ones darken it.
        combineRGB(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS);
        if (multiTexture())
        {
            stage(1);
            combineRGB(GL_ADD_SIGNED, GL_PREVIOUS, GL_TEXTURE);
            stage(0);
        }
    }
};

class CSphereMapRenderer : public CBuiltInRenderer
{
public:
    explicit CSphereMapRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, false) {}
    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        // Sphere maps are looked up upside down: the texture matrix is turned over on every
        // application and left so.
        Matrix4 matrix = driver->getTransform(TS_texture_0);
        // Element 5 is the second diagonal entry whatever the storage order, so the sign of the t
        // coordinate flips; the current texture matrix is flipped before the shared sequence runs.
        matrix[5] = -matrix[5];
        driver->setTransform(TS_texture_0, matrix);
        CBuiltInRenderer::onSetMaterial(material, last, reset, services);
    }
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (!typeChanged(material, last, reset))
            return;
        setEnvironmentMode(GL_MODULATE);
        sphereMapGeneration(true);
    }
    // Only texture generation is undone here.
    void onUnsetMaterial() override { sphereMapGeneration(false); }
};

class CReflection2LayerRenderer : public CBuiltInRenderer
{
public:
    CReflection2LayerRenderer(COpenGLDriver* owner, bool transparent)
        : CBuiltInRenderer(owner, 2, transparent)
    {
    }
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (!typeChanged(material, last, reset))
            return;
        if (multiTexture())
        {
            // Stage 0 modulates its texture with the vertex colour and stage 1 multiplies that by
            // the reflection texture; the generation below then acts on the stage left active,
            // which is stage 1 with multitexturing.
            combineRGB(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR);
            stage(1);
            combineRGB(GL_MODULATE, GL_PREVIOUS, GL_TEXTURE);
        }
        sphereMapGeneration(true);
        if (transparentType)
        {
            // src + dst × (1 − src): black texels leave the background unchanged and bright ones
            // add to it.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
            glEnable(GL_BLEND);
        }
    }
    void onUnsetMaterial() override
    {
        // Stage 1's environment and generation are reset while it is active, then stage 0 is reset
        // and left active; without multitexturing only generation on the current stage is turned
        // off.
        if (multiTexture())
        {
            stage(1);
            setEnvironmentMode(GL_MODULATE);
        }
        sphereMapGeneration(false);
        if (multiTexture())
        {
            stage(0);
            setEnvironmentMode(GL_MODULATE);
        }
        if (transparentType)
            glDisable(GL_BLEND);
    }
};

class CTransAddRenderer : public CBuiltInRenderer
{
public:
    explicit CTransAddRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, true) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (!typeChanged(material, last, reset))
            return;
        // The same additive blend as the transparent reflection type: src + dst × (1 − src).
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        setEnvironmentMode(GL_MODULATE);
        glEnable(GL_BLEND);
    }
    void onUnsetMaterial() override { glDisable(GL_BLEND); }
};

class CTransAlphaChannelRenderer : public CBuiltInRenderer
{
public:
    explicit CTransAlphaChannelRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, true) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        // Also runs again when only typeParam changes, because typeParam sets the alpha-test
        // threshold.
        if (!typeChanged(material, last, reset) && material.typeParam == last.typeParam)
            return;
        combineRGB(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS);
        // Colour is modulated as usual, while alpha comes from the texture alone.
        combineAlpha(GL_REPLACE, GL_TEXTURE, GL_PREVIOUS);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        // A typeParam of 0 gives the 0.5 threshold, which keeps only texels with more than half
        // alpha; 0.1 would keep almost all.
        glAlphaFunc(GL_GREATER, material.typeParam != 0.0f ? material.typeParam : 0.5f);
    }
    void onUnsetMaterial() override
    {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
    }
};

class CTransAlphaChannelRefRenderer : public CBuiltInRenderer
{
public:
    explicit CTransAlphaChannelRefRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, false) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (!typeChanged(material, last, reset))
            return;
        glEnable(GL_ALPHA_TEST);
        // No blend is enabled, so texels are either kept whole or discarded; the type is
        // registered as not transparent.
        glAlphaFunc(GL_GREATER, 0.5f);
        setEnvironmentMode(GL_REPLACE);
    }
    void onUnsetMaterial() override { glDisable(GL_ALPHA_TEST); }
};

class CTransVertexAlphaRenderer : public CBuiltInRenderer
{
public:
    explicit CTransVertexAlphaRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, true) {}
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        if (typeChanged(material, last, reset))
        {
            // Alpha comes from the vertex colour alone; colour is vertex colour times texture.
            combineAlpha(GL_REPLACE, GL_PRIMARY_COLOR, GL_PREVIOUS);
            combineRGB(GL_MODULATE, GL_PRIMARY_COLOR, GL_TEXTURE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
        // Depth writes are turned off on every call, type change or not, so blended faces do not
        // hide faces drawn after them.
        glDepthMask(GL_FALSE);
    }
    void onUnsetMaterial() override
    {
        // Puts back texture-by-previous combine for both colour and alpha, not plain modulate
        // mode.
        combineAlpha(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS);
        combineRGB(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS);
        glDisable(GL_BLEND);
    }
};

// Blending and alpha from a packed typeParam: source factor bits 8 to 15, destination factor bits
// 0 to 7, colour scale bits 16 to 23.
class COneTextureBlendRenderer : public CBuiltInRenderer
{
public:
    explicit COneTextureBlendRenderer(COpenGLDriver* owner) : CBuiltInRenderer(owner, 1, false) {}
    // Applied on every call, with no type-change check.
    void setOwnStates(const Material& material, const Material&, bool) override
    {
        // Out-of-range parameters must not reach the conversion undefined.
        const f32 param = material.typeParam;
        // NaN fails param == param, and the bounds keep the truncating cast defined; 2147483647.0f
        // rounds to 2^31 as a float, so every value that passes fits s32. For example 67079.0f is
        // 0x10607: source 6 (GL_SRC_ALPHA), destination 7 (GL_ONE_MINUS_SRC_ALPHA), colour scale
        // 1.
        const s32 packed =
            param >= 2147483647.0f || param <= -2147483648.0f || param != param ? 0 : s32(param);
        const u32 source = (u32(packed) >> 8) & 0xFF;
        const u32 destination = u32(packed) & 0xFF;
        const u32 modulation = (u32(packed) >> 16) & 0xFF;
        combineRGB(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS);
        // The scale byte is passed as is, so 1 keeps colours unchanged and 2 doubles them.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, f32(modulation));
        glBlendFunc(blendFactor(source), blendFactor(destination));
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        // Codes 6 to 10 name alpha factors; alpha is then taken from the texture alone, and the
        // colour's second source becomes the vertex colour.
        if (usesAlpha(source) || usesAlpha(destination))
        {
            combineAlpha(GL_REPLACE, GL_TEXTURE, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        }
    }
    void onUnsetMaterial() override
    {
        // Puts back the scale of 1 and the previous-colour source that setOwnStates may have
        // changed.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }

private:
    static GLenum blendFactor(u32 code)
    {
        static const GLenum factors[] = {GL_ZERO,
                                         GL_ONE,
                                         GL_DST_COLOR,
                                         GL_ONE_MINUS_DST_COLOR,
                                         GL_SRC_COLOR,
                                         GL_ONE_MINUS_SRC_COLOR,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA,
                                         GL_DST_ALPHA,
                                         GL_ONE_MINUS_DST_ALPHA,
                                         GL_SRC_ALPHA_SATURATE};
        // Codes index the eleven-entry table directly, 0 to 10; 11 and above give GL_ZERO.
        return code < sizeof(factors) / sizeof(factors[0]) ? factors[code] : GL_ZERO;
    }
    static bool usesAlpha(u32 code) { return code >= 6 && code <= 10; }
};

// The sprite types: vertex colour times texture (or plus, for the add type), blended by alpha.
class CSpriteRenderer : public CBuiltInRenderer
{
public:
    CSpriteRenderer(COpenGLDriver* owner, u32 layers, GLint colorFunction)
        : CBuiltInRenderer(owner, layers, true), rgbFunction(colorFunction)
    {
    }
    void setOwnStates(const Material& material, const Material& last, bool reset) override
    {
        // Also applied again when only additiveBlending changes, because it picks the destination
        // factor: GL_ONE adds, while GL_ONE_MINUS_SRC_ALPHA mixes by alpha.
        if (typeChanged(material, last, reset) || material.additiveBlending != last.additiveBlending)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, material.additiveBlending ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            // rgbFunction is GL_MODULATE or GL_ADD, as registered; alpha here is always texture
            // alpha times vertex alpha.
            combineRGB(rgbFunction, GL_TEXTURE, GL_PRIMARY_COLOR);
            combineAlpha(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR);
        }
        // Depth writes are turned off on every call, as for the vertex-alpha type.
        glDepthMask(GL_FALSE);
    }
    void onUnsetMaterial() override { glDisable(GL_BLEND); }

protected:
    void bindStages(const Material& material) override
    {
        // The two-texture sprite type binds stage 0 first; stage 1 keeps its environment.
        driver->setActiveTexture(0, COpenGLDriver::getLayerTexture(material, 0));
        if (layerCount > 1)
            driver->setActiveTexture(1, COpenGLDriver::getLayerTexture(material, 1));
    }

private:
    GLint rgbFunction;
};
} // namespace

// Each addAndDropMaterialRenderer call gets a newly made renderer; the transparent reflection type
// reuses the reflection class with blending on.
void registerOpenGLMaterialRenderers(COpenGLDriver* driver)
{
    driver->addAndDropMaterialRenderer(MT_solid, new CSolidRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_solid_2layer, new CSolid2LayerRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_detail_map, new CDetailMapRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_sphere_map, new CSphereMapRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_reflection_2layer, new CReflection2LayerRenderer(driver, false));
    driver->addAndDropMaterialRenderer(MT_trans_add, new CTransAddRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_trans_alphach, new CTransAlphaChannelRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_trans_alphach_ref, new CTransAlphaChannelRefRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_trans_vertex_alpha, new CTransVertexAlphaRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_trans_reflection_2layer,
                                       new CReflection2LayerRenderer(driver, true));
    driver->addAndDropMaterialRenderer(MT_onetexture_blend, new COneTextureBlendRenderer(driver));
    driver->addAndDropMaterialRenderer(MT_sprite_color_modulate, new CSpriteRenderer(driver, 1, GL_MODULATE));
    driver->addAndDropMaterialRenderer(MT_sprite_color_add, new CSpriteRenderer(driver, 1, GL_ADD));
    // The shared renderer's creation reference is kept through three addMaterialRenderer calls and
    // dropped once, after the last of them.
    CMaterialRenderer* twoTextureSprite = new CSpriteRenderer(driver, 2, GL_MODULATE);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate, twoTextureSprite);
    // Game nodes draw with types 27 and 28 too; they share type 26's renderer rather than draw
    // with whatever state the previous material left.
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color_add, twoTextureSprite);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color2, twoTextureSprite);
    twoTextureSprite->drop();
}
