/*
 * Builds Direct3D device states as plain StateCommand records appended to a caller's vector, in
 * the order a driver should send them. A Writer wraps the vector, and small helpers build stage
 * and blend setups that several material types share. Every public function passes the type
 * through drawnAs first, except builtInStatesAlways, so types 27 and 28 get exactly type 26's
 * flags, states and undo states. No function clears `out`, so a caller can collect several calls
 * into one list.
 */
#include "engine/video/d3d/D3DMaterialStates.h"

#include "engine/video/d3d/D3DFormats.h"

#include <algorithm>
#include <cmath>

namespace d3d
{
namespace
{
// Types 27 and 28 draw with type 26's states.
s32 drawnAs(s32 type)
{
    // Every other type is returned unchanged.
    return type == MT_sprite_2t_alpha_modulate_color_add || type == MT_sprite_2t_alpha_modulate_color2
               ? s32(MT_sprite_2t_alpha_modulate_color_modulate)
               : type;
}

// Appends one command per call and never removes any, so the list keeps the order in which states
// were written.
class Writer
{
public:
    // Holds a reference, so the vector must outlive the Writer.
    explicit Writer(StateCommands& out) : out(out) {}
    void tss(u32 stage, u32 state, u32 value) { out.push_back({StateCommand::TextureStage, stage, state, value}); }
    // Render commands leave the stage field at 0, since render states are not per stage.
    void rs(u32 state, u32 value) { out.push_back({StateCommand::Render, 0, state, value}); }
    // The matrix kind travels in `value`; `state` is unused and set to 0.
    void matrix(u32 stage, TextureMatrixKind kind) { out.push_back({StateCommand::TextureMatrix, stage, 0, kind}); }
    void sampler(u32 stage, u32 state, u32 value) { out.push_back({StateCommand::Sampler, stage, state, value}); }
    // Stage 0 modulates the texture by the vertex colour, alpha off.
    void modulateStageZero()
    {
        tss(0, TSS_COLOROP, TOP_MODULATE);
        tss(0, TSS_COLORARG1, TA_TEXTURE);
        tss(0, TSS_COLORARG2, TA_DIFFUSE);
        tss(0, TSS_ALPHAOP, TOP_DISABLE);
    }
    // Colour and alpha off on the stages from `first` to 3.
    void disableStagesFrom(u32 first)
    {
        // A first stage of 0 disables all four stages; 4 or more appends nothing.
        for (u32 stage = first; stage < 4; ++stage)
        {
            tss(stage, TSS_COLOROP, TOP_DISABLE);
            tss(stage, TSS_ALPHAOP, TOP_DISABLE);
        }
    }
    // The result is source × source alpha + destination × (1 − source alpha), the usual
    // translucency.
    void sourceAlphaBlend()
    {
        rs(RS_ALPHABLENDENABLE, 1);
        rs(RS_SRCBLEND, BLEND_SRCALPHA);
        rs(RS_DESTBLEND, BLEND_INVSRCALPHA);
    }

private:
    StateCommands& out;
};

// Scales a 0–1 parameter to an alpha-test reference. For example, 0.5 gives floor(127.5) = 127 and
// 1.0 gives 255.
u32 alphaReference(f32 parameter)
{
    const f32 scaled = std::floor(parameter * 255.0f);
    // A parameter past any integer (or not a number) tests the top value.
    const s32 reference = scaled > -1e9f && scaled < 1e9f ? s32(scaled) : 255;
    // A result of 0 becomes 127, so 0.003 (floor(0.765) = 0) tests at 127, the same reference the
    // _ref type uses.
    return reference == 0 ? 127 : u32(reference);
}

// Turns a material's blend code into a device factor. The codes are table positions, not BLEND_
// numbers: code 2 gives BLEND_DESTCOLOR (9). Codes 11 and above give 0.
u32 blendFactor(u32 code)
{
    static const u32 factors[] = {BLEND_ZERO,     BLEND_ONE,         BLEND_DESTCOLOR,   BLEND_INVDESTCOLOR,
                                  BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA,    BLEND_INVSRCALPHA,
                                  BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_SRCALPHASAT};
    return code < sizeof factors / sizeof factors[0] ? factors[code] : 0;
}

// Stage 0 modulates the base texture by the vertex colour. Stage 1 multiplies in a second texture
// whose coordinates come from the camera-space reflection vector. `blends` chooses source-alpha
// blending or none. builtInUnsetStates restores stage 1's coordinates afterwards.
void reflection2Layer(Writer& w, bool blends)
{
    w.modulateStageZero();
    w.tss(1, TSS_COLOROP, TOP_MODULATE);
    w.tss(1, TSS_COLORARG1, TA_TEXTURE);
    w.tss(1, TSS_COLORARG2, TA_CURRENT);
    // Together with the two-component transform flags below, the sphere-map matrix turns the
    // three-component reflection vector into 2D texture coordinates.
    w.matrix(1, TM_sphere_map);
    w.tss(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    w.tss(1, TSS_TEXCOORDINDEX, TCI_CAMERASPACEREFLECTIONVECTOR);
    if (blends)
        w.sourceAlphaBlend();
    else
        w.rs(RS_ALPHABLENDENABLE, 0);
}

// Alpha from the texture, colour modulated by the current colour.
void alphaChannel(Writer& w, const Material& material, bool blend)
{
    w.tss(0, TSS_COLOROP, TOP_MODULATE);
    w.tss(0, TSS_COLORARG1, TA_TEXTURE);
    w.tss(0, TSS_COLORARG2, TA_CURRENT);
    // Alpha comes from the texture alone, ignoring the vertex alpha.
    w.tss(0, TSS_ALPHAOP, TOP_SELECTARG1);
    w.tss(0, TSS_ALPHAARG1, TA_TEXTURE);
    w.tss(1, TSS_COLOROP, TOP_DISABLE);
    w.tss(1, TSS_ALPHAOP, TOP_DISABLE);
    if (blend)
    {
        w.sourceAlphaBlend();
        // The reference follows typeParam, which is why builtInParametersChanged watches typeParam
        // for this type.
        w.rs(RS_ALPHAREF, alphaReference(material.typeParam));
    }
    else
    {
        w.rs(RS_ALPHABLENDENABLE, 0);
        // The _ref type ignores typeParam and always tests at 127.
        w.rs(RS_ALPHAREF, 127);
    }
    // Pixels pass only when their alpha is at or above the reference. The test stays on until
    // builtInUnsetStates turns it off.
    w.rs(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    w.rs(RS_ALPHATESTENABLE, 1);
}

// The float parameter's integer value packs three byte codes: bits 8–15 are the source factor, 0–7
// the destination factor and 16–23 the modulation. For example, 132613 (0x020605) gives source 6
// (BLEND_SRCALPHA), destination 5 (BLEND_INVSRCCOLOR) and modulation 2.
void oneTextureBlend(Writer& w, const Material& material)
{
    // The parameter's numeric value carries the packed description, not its bits.
    const f64 value = f64(material.typeParam);
    // Non-finite values and values outside the signed 32-bit range become 0, so they decode as
    // source 0 and destination 0.
    const u32 packed = (std::isfinite(value) && value > -2147483648.0 && value < 2147483648.0) ? u32(s32(value)) : 0u;
    const u32 source = (packed >> 8) & 0xFF;
    const u32 destination = packed & 0xFF;
    const u32 modulation = (packed >> 16) & 0xFF;
    // Source code 4 with destination code 0 switches blending off instead of sending those
    // factors; for example, 1024 (0x400).
    if (source == 4 && destination == 0)
        w.rs(RS_ALPHABLENDENABLE, 0);
    else
    {
        w.rs(RS_ALPHABLENDENABLE, 1);
        w.rs(RS_SRCBLEND, blendFactor(source));
        w.rs(RS_DESTBLEND, blendFactor(destination));
    }
    // A modulation of 2 or 4 brightens the product; any other value multiplies plainly.
    w.tss(0, TSS_COLOROP, modulation == 2 ? TOP_MODULATE2X : modulation == 4 ? TOP_MODULATE4X : TOP_MODULATE);
    w.tss(0, TSS_COLORARG1, TA_TEXTURE);
    w.tss(0, TSS_COLORARG2, TA_DIFFUSE);
    // Codes 6–10 are the table's alpha-reading factors. When either side uses one, the texture
    // alpha is passed on; otherwise alpha is not computed.
    if ((source >= 6 && source <= 10) || (destination >= 6 && destination <= 10))
    {
        w.tss(0, TSS_ALPHAOP, TOP_SELECTARG1);
        w.tss(0, TSS_ALPHAARG1, TA_TEXTURE);
    }
    else
        w.tss(0, TSS_ALPHAOP, TOP_DISABLE);
    // Only stage 1's colour operation is disabled here; its alpha operation is not written.
    w.tss(1, TSS_COLOROP, TOP_DISABLE);
}

// One texture modulated or added to the vertex colour, or two textures modulated in turn;
// source-alpha blending, additive when the material asks.
void sprite(Writer& w, const Material& material, u32 textures, u32 colorOp)
{
    w.rs(RS_ALPHABLENDENABLE, 1);
    w.rs(RS_SRCBLEND, BLEND_SRCALPHA);
    w.rs(RS_DESTBLEND, material.additiveBlending ? BLEND_ONE : BLEND_INVSRCALPHA);
    // With two textures, stage 0 reads coordinate set 0 and stage 1 reads set 1.
    if (textures == 2)
        w.tss(0, TSS_TEXCOORDINDEX, 0);
    w.tss(0, TSS_COLOROP, colorOp);
    w.tss(0, TSS_COLORARG1, TA_TEXTURE);
    w.tss(0, TSS_COLORARG2, TA_DIFFUSE);
    w.tss(0, TSS_ALPHAOP, TOP_MODULATE);
    w.tss(0, TSS_ALPHAARG1, TA_TEXTURE);
    w.tss(0, TSS_ALPHAARG2, TA_DIFFUSE);
    // The stage after the last used one is disabled, which ends the cascade: stage 1 for one
    // texture, stage 2 for two.
    const u32 off = textures == 2 ? 2 : 1;
    if (textures == 2)
    {
        w.tss(1, TSS_TEXCOORDINDEX, 1);
        w.tss(1, TSS_COLOROP, TOP_MODULATE);
        w.tss(1, TSS_COLORARG1, TA_TEXTURE);
        w.tss(1, TSS_COLORARG2, TA_CURRENT);
        w.tss(1, TSS_ALPHAOP, TOP_MODULATE);
        w.tss(1, TSS_ALPHAARG1, TA_TEXTURE);
        w.tss(1, TSS_ALPHAARG2, TA_CURRENT);
    }
    w.tss(off, TSS_COLOROP, TOP_DISABLE);
    w.tss(off, TSS_ALPHAOP, TOP_DISABLE);
}
} // namespace

// The types listed here are exactly the ones builtInStates has a case for; any other type gets no
// commands there.
bool hasBuiltInRenderer(s32 type)
{
    switch (drawnAs(type))
    {
    case MT_solid:
    case MT_solid_2layer:
    case MT_detail_map:
    case MT_sphere_map:
    case MT_reflection_2layer:
    case MT_trans_add:
    case MT_trans_alphach:
    case MT_trans_alphach_ref:
    case MT_trans_vertex_alpha:
    case MT_trans_reflection_2layer:
    case MT_onetexture_blend:
    case MT_sprite_color_modulate:
    case MT_sprite_color_add:
    case MT_sprite_2t_alpha_modulate_color_modulate:
        return true;
    default:
        return false;
    }
}

// MT_trans_alphach_ref and MT_onetexture_blend are left out, although both can affect alpha.
bool builtInTransparent(s32 type)
{
    switch (drawnAs(type))
    {
    case MT_trans_add:
    case MT_trans_alphach:
    case MT_trans_vertex_alpha:
    case MT_trans_reflection_2layer:
    case MT_sprite_color_modulate:
    case MT_sprite_color_add:
    case MT_sprite_2t_alpha_modulate_color_modulate:
        return true;
    default:
        return false;
    }
}

// Only the four trans_ types are listed; the reflection and sprite types are transparent but keep
// their depth writes.
bool builtInDepthWriteOff(s32 type)
{
    switch (drawnAs(type))
    {
    case MT_trans_add:
    case MT_trans_alphach:
    case MT_trans_alphach_ref:
    case MT_trans_vertex_alpha:
        return true;
    default:
        return false;
    }
}

// Lists only the parameters that builtInStates reads for each type. MT_trans_alphach_ref is absent
// because its reference is fixed.
bool builtInParametersChanged(s32 type, const Material& material, const Material& last)
{
    switch (drawnAs(type))
    {
    case MT_trans_alphach:
    case MT_onetexture_blend:
        // The floats are compared exactly, so any change to the value, however small, resends the
        // states.
        return material.typeParam != last.typeParam;
    case MT_sprite_color_modulate:
    case MT_sprite_color_add:
    case MT_sprite_2t_alpha_modulate_color_modulate:
        return material.additiveBlending != last.additiveBlending;
    default:
        return false;
    }
}

// `material` is read only by the alpha-channel, one-texture-blend and sprite types. `direct3d8` is
// read only by the vertex-alpha type.
void builtInStates(s32 type, const Material& material, bool direct3d8, StateCommands& out)
{
    Writer w(out);
    switch (drawnAs(type))
    {
    case MT_solid:
        w.modulateStageZero();
        break;
    // Stage 1 reuses coordinate set 0 and blends by the diffuse alpha; its colour arguments are
    // not written here.
    case MT_solid_2layer:
        w.tss(0, TSS_COLOROP, TOP_SELECTARG1);
        w.tss(0, TSS_COLORARG1, TA_TEXTURE);
        w.tss(0, TSS_ALPHAOP, TOP_DISABLE);
        w.tss(1, TSS_TEXCOORDINDEX, 0);
        w.tss(1, TSS_COLOROP, TOP_BLENDDIFFUSEALPHA);
        w.rs(RS_ALPHABLENDENABLE, 0);
        break;
    case MT_detail_map:
        w.modulateStageZero();
        // ADDSIGNED adds the detail texture minus one half, so mid-grey detail texels leave the
        // base unchanged.
        w.tss(1, TSS_COLOROP, TOP_ADDSIGNED);
        w.tss(1, TSS_COLORARG1, TA_TEXTURE);
        w.tss(1, TSS_COLORARG2, TA_CURRENT);
        w.tss(1, TSS_ALPHAOP, TOP_DISABLE);
        w.tss(1, TSS_TEXCOORDINDEX, 1);
        w.rs(RS_ALPHABLENDENABLE, 0);
        break;
    case MT_sphere_map:
        w.modulateStageZero();
        w.tss(1, TSS_COLOROP, TOP_DISABLE);
        w.rs(RS_ALPHABLENDENABLE, 0);
        // Stage 0's coordinates are generated from camera-space normals through the sphere-map
        // matrix. builtInUnsetStates resets these three states.
        w.matrix(0, TM_sphere_map);
        w.tss(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
        w.tss(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACENORMAL);
        break;
    case MT_reflection_2layer:
        reflection2Layer(w, false);
        break;
    case MT_trans_reflection_2layer:
        reflection2Layer(w, true);
        break;
    case MT_trans_add:
        w.modulateStageZero();
        w.tss(1, TSS_COLOROP, TOP_DISABLE);
        w.rs(RS_ALPHABLENDENABLE, 1);
        // The result is source + destination × (1 − source colour), so black texels leave the
        // background unchanged.
        w.rs(RS_SRCBLEND, BLEND_ONE);
        w.rs(RS_DESTBLEND, BLEND_INVSRCCOLOR);
        break;
    case MT_trans_alphach:
        alphaChannel(w, material, true);
        break;
    case MT_trans_alphach_ref:
        alphaChannel(w, material, false);
        break;
    case MT_trans_vertex_alpha:
        w.tss(0, TSS_COLOROP, TOP_MODULATE);
        w.tss(0, TSS_COLORARG1, TA_TEXTURE);
        w.tss(0, TSS_COLORARG2, TA_DIFFUSE);
        w.tss(0, TSS_ALPHAOP, TOP_SELECTARG1);
        w.tss(0, TSS_ALPHAARG1, TA_DIFFUSE);
        w.tss(1, TSS_COLOROP, TOP_DISABLE);
        // On Direct3D 8, stage 1's alpha operation is not written.
        if (!direct3d8)
            w.tss(1, TSS_ALPHAOP, TOP_DISABLE);
        w.sourceAlphaBlend();
        break;
    case MT_onetexture_blend:
        oneTextureBlend(w, material);
        break;
    case MT_sprite_color_modulate:
        sprite(w, material, 1, TOP_MODULATE);
        break;
    case MT_sprite_color_add:
        sprite(w, material, 1, TOP_ADD);
        break;
    case MT_sprite_2t_alpha_modulate_color_modulate:
        sprite(w, material, 2, TOP_MODULATE);
        break;
    default:
        break;
    }
}

// Compares the type directly, without drawnAs. Only MT_solid re-sends stage 1 off and blending off
// on every set.
void builtInStatesAlways(s32 type, StateCommands& out)
{
    if (type != MT_solid)
        return;
    Writer w(out);
    w.tss(1, TSS_COLOROP, TOP_DISABLE);
    w.rs(RS_ALPHABLENDENABLE, 0);
}

// Resets what a type changed that the next type might not write itself: coordinate generation and
// matrices, or the alpha test.
void builtInUnsetStates(s32 type, StateCommands& out)
{
    Writer w(out);
    switch (drawnAs(type))
    {
    case MT_sphere_map:
        w.tss(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
        w.tss(0, TSS_TEXCOORDINDEX, 0);
        w.matrix(0, TM_identity);
        break;
    case MT_reflection_2layer:
    case MT_trans_reflection_2layer:
        w.tss(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
        // Stage 1 goes back to coordinate set 1, not set 0.
        w.tss(1, TSS_TEXCOORDINDEX, 1);
        w.matrix(1, TM_identity);
        break;
    case MT_trans_alphach:
    case MT_trans_alphach_ref:
    case MT_sprite_color_modulate:
    case MT_sprite_color_add:
    case MT_sprite_2t_alpha_modulate_color_modulate:
        w.rs(RS_ALPHATESTENABLE, 0);
        break;
    default:
        break;
    }
}

// Switches off depth, lighting, fog and stencil, and disables stages 1–3. Stage 0's coordinates
// are reset to set 0 with an identity matrix and no transform.
void immediate2DBaseStates(bool direct3d8, StateCommands& out)
{
    Writer w(out);
    w.rs(RS_ZENABLE, 0);
    w.rs(RS_FILLMODE, FILL_SOLID);
    w.rs(RS_LIGHTING, 0);
    w.rs(RS_FOGENABLE, 0);
    if (!direct3d8)
        w.rs(RS_SPECULARENABLE, 0);
    w.disableStagesFrom(1);
    w.rs(RS_STENCILENABLE, 0);
    w.rs(RS_CULLMODE, CULL_CCW);
    // Wrapping is set on four stages for Direct3D 8 and on stage 0 only otherwise.
    for (u32 stage = 0; stage < (direct3d8 ? 4u : 1u); ++stage)
    {
        w.sampler(stage, SAMP_ADDRESSU, TADDRESS_WRAP);
        w.sampler(stage, SAMP_ADDRESSV, TADDRESS_WRAP);
    }
    w.tss(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    w.tss(0, TSS_TEXCOORDINDEX, 0);
    w.matrix(0, TM_identity);
}

// Chooses stage 0's sources from three flags. With a texture alpha channel, alpha is the
// texture's, multiplied by the vertex alpha when `alpha` is set. Without a texture alpha channel,
// `alpha` takes the vertex alpha. Without either, alpha is not computed.
void immediate2DStates(bool alpha, bool texture, bool alphaChannel, bool direct3d8, StateCommands& out)
{
    Writer w(out);
    auto modulateColor = [&w]
    {
        w.tss(0, TSS_COLOROP, TOP_MODULATE);
        w.tss(0, TSS_COLORARG1, TA_TEXTURE);
        w.tss(0, TSS_COLORARG2, TA_DIFFUSE);
    };
    if (texture)
    {
        // Direct3D 9 filters linearly between texels and picks the nearest mip level. Direct3D 8
        // takes the nearest texel and uses no mip levels.
        w.sampler(0, SAMP_MINFILTER, direct3d8 ? TEXF_POINT : TEXF_LINEAR);
        w.sampler(0, SAMP_MIPFILTER, direct3d8 ? TEXF_NONE : TEXF_POINT);
        w.sampler(0, SAMP_MAGFILTER, direct3d8 ? TEXF_POINT : TEXF_LINEAR);
        if (alphaChannel)
        {
            modulateColor();
            if (alpha)
            {
                w.tss(0, TSS_ALPHAOP, TOP_MODULATE);
                w.tss(0, TSS_ALPHAARG1, TA_TEXTURE);
                w.tss(0, TSS_ALPHAARG2, TA_DIFFUSE);
            }
            else
            {
                w.tss(0, TSS_ALPHAOP, TOP_SELECTARG1);
                w.tss(0, TSS_ALPHAARG1, TA_TEXTURE);
            }
        }
        else if (alpha)
        {
            w.tss(0, TSS_ALPHAOP, TOP_SELECTARG2);
            w.tss(0, TSS_COLORARG2, TA_DIFFUSE);
        }
        else
        {
            modulateColor();
            w.tss(0, TSS_ALPHAOP, TOP_DISABLE);
        }
    }
    else
    {
        modulateColor();
        if (alpha)
        {
            w.tss(0, TSS_ALPHAOP, TOP_SELECTARG1);
            w.tss(0, TSS_ALPHAARG1, TA_DIFFUSE);
        }
        else
            w.tss(0, TSS_ALPHAOP, TOP_DISABLE);
    }
    // Blending is on when any alpha source is in use. For example, texture true, alphaChannel true
    // and alpha false still blends; the bool is sent as 1 or 0.
    const bool blend = alpha || (texture && alphaChannel);
    w.rs(RS_ALPHABLENDENABLE, blend);
    if (blend)
    {
        w.rs(RS_SRCBLEND, BLEND_SRCALPHA);
        w.rs(RS_DESTBLEND, BLEND_INVSRCALPHA);
    }
}

// Disables every stage and depth writes, enables the stencil test and draws flat.
void shadowVolumeBaseStates(StateCommands& out)
{
    Writer w(out);
    w.disableStagesFrom(0);
    w.rs(RS_ZWRITEENABLE, 0);
    w.rs(RS_STENCILENABLE, 1);
    w.rs(RS_SHADEMODE, SHADE_FLAT);
}

// The stencil test always passes and keeps values on a stencil failure. The counting operation is
// written later by shadowVolumeDrawStates: on depth failure for z-fail, on depth pass otherwise.
// ZERO/ONE blending leaves the colour buffer unchanged.
void shadowVolumeMethodStates(bool zFail, StateCommands& out)
{
    Writer w(out);
    w.rs(RS_STENCILFUNC, CMP_ALWAYS);
    w.rs(RS_STENCILZFAIL, STENCILOP_KEEP);
    w.rs(RS_STENCILFAIL, STENCILOP_KEEP);
    if (zFail)
        w.rs(RS_STENCILPASS, STENCILOP_KEEP);
    w.rs(RS_STENCILREF, zFail ? 0 : 1);
    w.rs(RS_STENCILMASK, 0xFFFFFFFF);
    w.rs(RS_STENCILWRITEMASK, 0xFFFFFFFF);
    w.rs(RS_ALPHABLENDENABLE, 1);
    w.rs(RS_SRCBLEND, BLEND_ZERO);
    w.rs(RS_DESTBLEND, BLEND_ONE);
}

void shadowVolumeDrawStates(bool zFail, bool first, StateCommands& out)
{
    Writer w(out);
    // For z-pass, the first draw culls CCW and increments on depth pass, and the second culls CW
    // and decrements. For z-fail, the first draw culls CW and increments on depth failure, and the
    // second culls CCW and decrements. Saturating operations stop the count at 0 and at the
    // maximum.
    w.rs(RS_CULLMODE, zFail == first ? CULL_CW : CULL_CCW);
    w.rs(zFail ? RS_STENCILZFAIL : RS_STENCILPASS, first ? STENCILOP_INCRSAT : STENCILOP_DECRSAT);
}

// Stencil ref 1 with LESSEQUAL passes where 1 ≤ the stencil value, so the fill lands only where
// the volumes left a count of at least one. The stencil test is not enabled here.
void shadowFillStates(bool alpha, StateCommands& out)
{
    Writer w(out);
    w.rs(RS_ZENABLE, 0);
    w.rs(RS_LIGHTING, 0);
    w.rs(RS_FOGENABLE, 0);
    w.disableStagesFrom(1);
    w.rs(RS_STENCILREF, 1);
    w.rs(RS_STENCILFUNC, CMP_LESSEQUAL);
    w.rs(RS_STENCILPASS, STENCILOP_KEEP);
    w.rs(RS_STENCILZFAIL, STENCILOP_KEEP);
    w.rs(RS_STENCILMASK, 0xFFFFFFFF);
    w.rs(RS_STENCILWRITEMASK, 0xFFFFFFFF);
    w.rs(RS_CULLMODE, CULL_CCW);
    w.tss(0, TSS_COLOROP, TOP_MODULATE);
    w.tss(0, TSS_COLORARG1, TA_TEXTURE);
    w.tss(0, TSS_COLORARG2, TA_DIFFUSE);
    if (alpha)
    {
        w.tss(0, TSS_ALPHAOP, TOP_SELECTARG1);
        w.tss(0, TSS_ALPHAARG1, TA_DIFFUSE);
        w.sourceAlphaBlend();
    }
    else
    {
        w.tss(0, TSS_ALPHAOP, TOP_DISABLE);
        w.rs(RS_ALPHABLENDENABLE, 0);
    }
}

// Sends each state only when its material field differs from `last`, or on `reset`. An unchanged
// material therefore appends nothing except possibly nothing at all.
void basicRenderStates(const Material& material, const Material& last, bool reset, bool colorMask,
                       StateCommands& out)
{
    Writer w(out);
    // The reset flag does not force the colour sources: they follow the material alone.
    if (material.colorMaterial != last.colorMaterial)
    {
        // colorMaterial 1 to 4 takes the diffuse, ambient, emissive or specular colour from the
        // vertex, 5 takes both diffuse and ambient, and 0 takes none. Every source not chosen
        // reads the material.
        const u8 source = material.colorMaterial;
        auto from = [](bool vertex) { return vertex ? u32(MCS_COLOR1) : u32(MCS_MATERIAL); };
        w.rs(RS_COLORVERTEX, source != 0);
        w.rs(RS_DIFFUSEMATERIALSOURCE, from(source == 1 || source == 5));
        w.rs(RS_AMBIENTMATERIALSOURCE, from(source == 2 || source == 5));
        w.rs(RS_EMISSIVEMATERIALSOURCE, from(source == 3));
        w.rs(RS_SPECULARMATERIALSOURCE, from(source == 4));
    }
    if (reset || material.wireframe != last.wireframe || material.pointCloud != last.pointCloud)
        w.rs(RS_FILLMODE, material.wireframe ? FILL_WIREFRAME : material.pointCloud ? FILL_POINT : FILL_SOLID);
    if (reset || material.gouraudShading != last.gouraudShading)
        w.rs(RS_SHADEMODE, material.gouraudShading ? SHADE_GOURAUD : SHADE_FLAT);
    if (reset || material.lighting != last.lighting)
        w.rs(RS_LIGHTING, material.lighting);
    if (reset || material.zBuffer != last.zBuffer)
    {
        static const u32 functions[] = {CMP_LESSEQUAL, CMP_EQUAL,   CMP_LESS,  CMP_NOTEQUAL,
                                        CMP_GREATEREQUAL, CMP_GREATER, CMP_ALWAYS};
        // zBuffer 0 disables depth and 1–7 select a table entry, so 1 is LESSEQUAL. Values above 7
        // send nothing, even on reset.
        if (material.zBuffer == 0)
            w.rs(RS_ZENABLE, 0);
        else if (material.zBuffer <= 7)
        {
            w.rs(RS_ZENABLE, 1);
            w.rs(RS_ZFUNC, functions[material.zBuffer - 1]);
        }
    }
    if (reset || material.zWriteEnable != last.zWriteEnable)
        w.rs(RS_ZWRITEENABLE, material.zWriteEnable);
    if (reset || material.frontfaceCulling != last.frontfaceCulling || material.backfaceCulling != last.backfaceCulling)
        w.rs(RS_CULLMODE, material.frontfaceCulling ? CULL_CW : material.backfaceCulling ? CULL_CCW : CULL_NONE);
    if (reset || material.fogEnable != last.fogEnable)
        w.rs(RS_FOGENABLE, material.fogEnable);
    if (reset || material.normalizeNormals != last.normalizeNormals)
        w.rs(RS_NORMALIZENORMALS, material.normalizeNormals);
    if ((reset || material.colorMask != last.colorMask) && colorMask)
        w.rs(RS_COLORWRITEENABLE, u32((material.colorMask & 1) << 3) | u32((material.colorMask >> 1) & 7));
}

void samplerStates(const Material& material, const Material& last, bool reset, bool magAnisotropic,
                   bool minAnisotropic, u32 maxAnisotropy, StateCommands& out)
{
    Writer w(out);
    // Layer i of both materials is compared, and its commands go to stage i.
    for (u32 i = 0; i < material.getUsedLayerCount(); ++i)
    {
        const MaterialLayer& layer = material.layers[i];
        const MaterialLayer& lastLayer = last.layers[i];
        // The project's layers carry no level-of-detail bias: the runtime's default of 0 stands.
        if (reset || layer.wrapMode != lastLayer.wrapMode)
        {
            static const u32 modes[] = {TADDRESS_WRAP, TADDRESS_CLAMP, TADDRESS_CLAMP, TADDRESS_BORDER,
                                        TADDRESS_MIRROR};
            // wrapMode 0 wraps, 1 and 2 clamp, 3 uses the border colour, 4 mirrors, and 5 or more
            // wraps.
            const u32 mode = layer.wrapMode < 5 ? modes[layer.wrapMode] : TADDRESS_WRAP;
            w.sampler(i, SAMP_ADDRESSU, mode);
            w.sampler(i, SAMP_ADDRESSV, mode);
        }
        if (reset || layer.bilinearFilter != lastLayer.bilinearFilter ||
            layer.trilinearFilter != lastLayer.trilinearFilter ||
            layer.anisotropicFilter != lastLayer.anisotropicFilter)
        {
            // With no filtering asked, textures are sampled at the nearest texel with no mip
            // levels.
            if (!layer.bilinearFilter && !layer.trilinearFilter && layer.anisotropicFilter == 0)
            {
                w.sampler(i, SAMP_MINFILTER, TEXF_POINT);
                w.sampler(i, SAMP_MIPFILTER, TEXF_NONE);
                w.sampler(i, SAMP_MAGFILTER, TEXF_POINT);
            }
            else
            {
                // Anisotropy is used per direction only where the device supports it. The degree
                // is capped by the device, so a layer asking for 16 on a device with a maximum of
                // 8 sends 8.
                const bool anisotropic = layer.anisotropicFilter > 0;
                const u32 mag = anisotropic && magAnisotropic ? TEXF_ANISOTROPIC : TEXF_LINEAR;
                const u32 min = anisotropic && minAnisotropic ? TEXF_ANISOTROPIC : TEXF_LINEAR;
                if (mag == TEXF_ANISOTROPIC || min == TEXF_ANISOTROPIC)
                    w.sampler(i, SAMP_MAXANISOTROPY, std::min<u32>(layer.anisotropicFilter, maxAnisotropy));
                w.sampler(i, SAMP_MAGFILTER, mag);
                w.sampler(i, SAMP_MINFILTER, min);
                // Without trilinear filtering, the nearest mip level is used, even when bilinear
                // filtering is on.
                w.sampler(i, SAMP_MIPFILTER, layer.trilinearFilter ? TEXF_LINEAR : TEXF_POINT);
            }
        }
    }
}
} // namespace d3d
