#include "engine/video/d3d/D3D9MaterialRenderers.h"

#include "engine/core/Logger.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/d3d/D3D9Driver.h"

#include <cmath>

namespace
{
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
const D3DMATRIX kSphereMap = {{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}}};

bool typeChanged(const Material& material, const Material& last, bool reset)
{
    return reset || material.type != last.type;
}

// The shape every built-in renderer shares: its own states on a change, then the common ones.
class CRenderer : public CD3D9MaterialRenderer
{
public:
    CRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, bool transparent, bool depthWriteOff)
        : CD3D9MaterialRenderer(device, driver), transparent(transparent), depthWriteOff(depthWriteOff)
    {
    }

    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, reset) || changed(material, last))
            sendStates(material);
        if (depthWriteOff)
            const_cast<Material&>(material).zWriteEnable = false;
        services->setBasicRenderStates(material, last, reset);
    }

    bool isTransparent() const override { return transparent; }

protected:
    virtual bool changed(const Material&, const Material&) const { return false; }
    virtual void sendStates(const Material& material) = 0;

    void tss(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) { device->SetTextureStageState(stage, type, value); }
    void rs(D3DRENDERSTATETYPE state, DWORD value) { device->SetRenderState(state, value); }
    // Stage 0 modulates the texture by the vertex colour, alpha off.
    void modulateStageZero()
    {
        tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }

private:
    bool transparent;
    bool depthWriteOff;
};

class CSolidRenderer : public CRenderer
{
public:
    CSolidRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, false, false) {}
    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, reset))
            modulateStageZero();
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rs(D3DRS_ALPHABLENDENABLE, FALSE);
        services->setBasicRenderStates(material, last, reset);
    }

protected:
    void sendStates(const Material&) override {}
};

class CSolid2LayerRenderer : public CRenderer
{
public:
    CSolid2LayerRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, false, false) {}

protected:
    void sendStates(const Material&) override
    {
        tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        tss(1, D3DTSS_TEXCOORDINDEX, 0);
        tss(1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA);
        rs(D3DRS_ALPHABLENDENABLE, FALSE);
    }
};

class CDetailMapRenderer : public CRenderer
{
public:
    CDetailMapRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, false, false) {}

protected:
    void sendStates(const Material&) override
    {
        modulateStageZero();
        tss(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
        tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        tss(1, D3DTSS_TEXCOORDINDEX, 1);
        rs(D3DRS_ALPHABLENDENABLE, FALSE);
    }
};

class CSphereMapRenderer : public CRenderer
{
public:
    CSphereMapRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, false, false) {}
    void onUnsetMaterial() override
    {
        tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        tss(0, D3DTSS_TEXCOORDINDEX, 0);
        device->SetTransform(D3DTS_TEXTURE0, &kIdentity);
    }

protected:
    void sendStates(const Material&) override
    {
        modulateStageZero();
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rs(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetTransform(D3DTS_TEXTURE0, &kSphereMap);
        tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    }
};

// "reflection_2layer" and, blending by source alpha, "trans_reflection_2layer".
class CReflection2LayerRenderer : public CRenderer
{
public:
    CReflection2LayerRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, bool transparent)
        : CRenderer(device, driver, transparent, false), blends(transparent)
    {
    }
    void onUnsetMaterial() override
    {
        tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        tss(1, D3DTSS_TEXCOORDINDEX, 1);
        device->SetTransform(D3DTS_TEXTURE1, &kIdentity);
    }

protected:
    void sendStates(const Material&) override
    {
        modulateStageZero();
        tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTransform(D3DTS_TEXTURE1, &kSphereMap);
        tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        tss(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        if (blends)
        {
            rs(D3DRS_ALPHABLENDENABLE, TRUE);
            rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        else
            rs(D3DRS_ALPHABLENDENABLE, FALSE);
    }

private:
    bool blends;
};

class CTransAddRenderer : public CRenderer
{
public:
    CTransAddRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, true, true) {}

protected:
    void sendStates(const Material&) override
    {
        modulateStageZero();
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rs(D3DRS_ALPHABLENDENABLE, TRUE);
        rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
        rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    }
};

// Alpha from the texture, colour modulated by the current colour; the two alpha-channel types.
class CAlphaChannelRenderer : public CRenderer
{
public:
    CAlphaChannelRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, bool blend)
        : CRenderer(device, driver, blend, true), blend(blend)
    {
    }
    void onUnsetMaterial() override { rs(D3DRS_ALPHATESTENABLE, FALSE); }

protected:
    bool changed(const Material& material, const Material& last) const override
    {
        return blend && material.typeParam != last.typeParam;
    }
    void sendStates(const Material& material) override
    {
        tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        if (blend)
        {
            rs(D3DRS_ALPHABLENDENABLE, TRUE);
            rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            rs(D3DRS_ALPHAREF, alphaReference(material.typeParam));
        }
        else
        {
            rs(D3DRS_ALPHABLENDENABLE, FALSE);
            rs(D3DRS_ALPHAREF, 127);
        }
        rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        rs(D3DRS_ALPHATESTENABLE, TRUE);
    }

private:
    static DWORD alphaReference(f32 parameter)
    {
        const f32 scaled = std::floor(parameter * 255.0f);
        // A parameter past any integer (or not a number) tests the top value.
        const s32 reference = scaled > -1e9f && scaled < 1e9f ? s32(scaled) : 255;
        return reference == 0 ? 127 : DWORD(reference);
    }

    bool blend;
};

class CTransVertexAlphaRenderer : public CRenderer
{
public:
    CTransVertexAlphaRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, true, true)
    {
    }

protected:
    void sendStates(const Material&) override
    {
        tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        rs(D3DRS_ALPHABLENDENABLE, TRUE);
        rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
};

class COneTextureBlendRenderer : public CRenderer
{
public:
    COneTextureBlendRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : CRenderer(device, driver, false, false)
    {
    }

protected:
    bool changed(const Material& material, const Material& last) const override
    {
        return material.typeParam != last.typeParam;
    }
    void sendStates(const Material& material) override
    {
        // The parameter's numeric value carries the packed description, not its bits.
        const f64 value = f64(material.typeParam);
        const u32 packed = (std::isfinite(value) && value > -2147483648.0 && value < 2147483648.0)
                               ? u32(s32(value)) : 0u;
        const u32 source = (packed >> 8) & 0xFF;
        const u32 destination = packed & 0xFF;
        const u32 modulation = (packed >> 16) & 0xFF;
        if (source == 4 && destination == 0)
            rs(D3DRS_ALPHABLENDENABLE, FALSE);
        else
        {
            rs(D3DRS_ALPHABLENDENABLE, TRUE);
            rs(D3DRS_SRCBLEND, blendFactor(source));
            rs(D3DRS_DESTBLEND, blendFactor(destination));
        }
        tss(0, D3DTSS_COLOROP, modulation == 2   ? D3DTOP_MODULATE2X
                               : modulation == 4 ? D3DTOP_MODULATE4X
                                                 : D3DTOP_MODULATE);
        tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        if ((source >= 6 && source <= 10) || (destination >= 6 && destination <= 10))
        {
            tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        }
        else
            tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }

private:
    static DWORD blendFactor(u32 code)
    {
        static const D3DBLEND factors[] = {D3DBLEND_ZERO,        D3DBLEND_ONE,          D3DBLEND_DESTCOLOR,
                                           D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR,     D3DBLEND_INVSRCCOLOR,
                                           D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA,  D3DBLEND_DESTALPHA,
                                           D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
        return code < sizeof factors / sizeof factors[0] ? DWORD(factors[code]) : 0;
    }
};

// The sprite types: one texture modulated or added to the vertex colour, or two textures
// modulated in turn; source-alpha blending, additive when the material asks.
class CSpriteRenderer : public CRenderer
{
public:
    CSpriteRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, u32 textures, D3DTEXTUREOP colorOp)
        : CRenderer(device, driver, true, false), textures(textures), colorOp(colorOp)
    {
    }
    void onUnsetMaterial() override { rs(D3DRS_ALPHATESTENABLE, FALSE); }

protected:
    bool changed(const Material& material, const Material& last) const override
    {
        return material.additiveBlending != last.additiveBlending;
    }
    void sendStates(const Material& material) override
    {
        rs(D3DRS_ALPHABLENDENABLE, TRUE);
        rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        rs(D3DRS_DESTBLEND, material.additiveBlending ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        if (textures == 2)
            tss(0, D3DTSS_TEXCOORDINDEX, 0);
        tss(0, D3DTSS_COLOROP, colorOp);
        tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        tss(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        const DWORD off = textures == 2 ? 2 : 1;
        if (textures == 2)
        {
            tss(1, D3DTSS_TEXCOORDINDEX, 1);
            tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
            tss(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            tss(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            tss(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        }
        tss(off, D3DTSS_COLOROP, D3DTOP_DISABLE);
        tss(off, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }

private:
    u32 textures;
    D3DTEXTUREOP colorOp;
};
} // namespace

bool CD3D9MaterialRenderer::setShaderVariable(bool, const char*, const f32*, s32)
{
    CLogger::getInstance()->log("Invalid material to set variable in.", 1);
    return false;
}

const D3DMATRIX& sphereMapTextureMatrix()
{
    return kSphereMap;
}

const D3DMATRIX& identityTextureMatrix()
{
    return kIdentity;
}

void registerD3D9MaterialRenderers(CD3D9Driver* driver)
{
    IDirect3DDevice9* device = driver->getDevice();
    driver->addAndDropMaterialRenderer(MT_solid, new CSolidRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_solid_2layer, new CSolid2LayerRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_detail_map, new CDetailMapRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_sphere_map, new CSphereMapRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_reflection_2layer, new CReflection2LayerRenderer(device, driver, false));
    driver->addAndDropMaterialRenderer(MT_trans_add, new CTransAddRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_trans_alphach, new CAlphaChannelRenderer(device, driver, true));
    driver->addAndDropMaterialRenderer(MT_trans_alphach_ref, new CAlphaChannelRenderer(device, driver, false));
    driver->addAndDropMaterialRenderer(MT_trans_vertex_alpha, new CTransVertexAlphaRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_trans_reflection_2layer,
                                       new CReflection2LayerRenderer(device, driver, true));
    driver->addAndDropMaterialRenderer(MT_onetexture_blend, new COneTextureBlendRenderer(device, driver));
    driver->addAndDropMaterialRenderer(MT_sprite_color_modulate,
                                       new CSpriteRenderer(device, driver, 1, D3DTOP_MODULATE));
    driver->addAndDropMaterialRenderer(MT_sprite_color_add, new CSpriteRenderer(device, driver, 1, D3DTOP_ADD));
    CMaterialRenderer* twoTextureSprite = new CSpriteRenderer(device, driver, 2, D3DTOP_MODULATE);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate, twoTextureSprite);
    // Game nodes draw with types 27 and 28 too; they share type 26's renderer rather than draw
    // with whatever state the previous material left, or through an empty entry.
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color_add, twoTextureSprite);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color2, twoTextureSprite);
    twoTextureSprite->drop();
}
