// The built-in material types' device states and the material's common states as plain data:
// the Direct3D 8 and 9 drivers replay the same lists with their own calls. The numbers are the
// ones both runtimes share (each driver checks them against its own header).
#pragma once

#include "engine/core/Types.h"
#include "engine/video/Material.h"

#include <vector>

namespace d3d
{
enum : u32
{
    // Texture stage states.
    TSS_COLOROP = 1, TSS_COLORARG1 = 2, TSS_COLORARG2 = 3, TSS_ALPHAOP = 4, TSS_ALPHAARG1 = 5, TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11, TSS_TEXTURETRANSFORMFLAGS = 24,
    TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_MODULATE2X = 5, TOP_MODULATE4X = 6, TOP_ADD = 7,
    TOP_ADDSIGNED = 8, TOP_BLENDDIFFUSEALPHA = 12,
    TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2,
    TTFF_DISABLE = 0, TTFF_COUNT2 = 2,
    TCI_CAMERASPACENORMAL = 0x10000, TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    // Render states.
    RS_ZENABLE = 7, RS_FILLMODE = 8, RS_SHADEMODE = 9, RS_ZWRITEENABLE = 14, RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_CULLMODE = 22, RS_ZFUNC = 23, RS_ALPHAREF = 24, RS_ALPHAFUNC = 25,
    RS_ALPHABLENDENABLE = 27, RS_FOGENABLE = 28, RS_SPECULARENABLE = 29, RS_STENCILENABLE = 52, RS_STENCILFAIL = 53, RS_STENCILZFAIL = 54, RS_STENCILPASS = 55, RS_STENCILFUNC = 56,
    RS_STENCILREF = 57, RS_STENCILMASK = 58, RS_STENCILWRITEMASK = 59, RS_LIGHTING = 137, RS_COLORVERTEX = 141, RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145, RS_SPECULARMATERIALSOURCE = 146, RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148, RS_POINTSIZE = 154, RS_COLORWRITEENABLE = 168,
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9, BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5, CMP_NOTEQUAL = 6, CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
    STENCILOP_KEEP = 1, STENCILOP_INCRSAT = 4, STENCILOP_DECRSAT = 5,
    FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3,
    SHADE_FLAT = 1, SHADE_GOURAUD = 2,
    CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3,
    MCS_MATERIAL = 0, MCS_COLOR1 = 1,
    // Sampler settings (Direct3D 9's sampler-state numbers; Direct3D 8 sends them as stage states).
    SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7,
    SAMP_MAXANISOTROPY = 10,
    TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4,
    TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3,
};

struct StateCommand
{
    enum Kind : u8
    {
        TextureStage, // stage, state, value
        Render,       // state, value
        TextureMatrix, // stage's texture matrix: value 0 identity, 1 the sphere map
        Sampler,      // stage, SAMP_ number, value
    };
    Kind kind;
    u32 stage;
    u32 state;
    u32 value;
};
using StateCommands = std::vector<StateCommand>;

enum TextureMatrixKind : u32
{
    TM_identity = 0,
    TM_sphere_map = 1,
};

// Whether a built-in renderer draws material type `type` (types 27 and 28 draw as 26).
bool hasBuiltInRenderer(s32 type);
bool builtInTransparent(s32 type);
// The material's depth writes are switched off for these types.
bool builtInDepthWriteOff(s32 type);
// The type's states go again when these material parameters change.
bool builtInParametersChanged(s32 type, const Material& material, const Material& last);
// States sent on a change of type or parameters; `direct3d8` leaves stage 1's alpha operation
// alone for the vertex-alpha type.
void builtInStates(s32 type, const Material& material, bool direct3d8, StateCommands& out);
// States sent on every material set, after the ones above.
void builtInStatesAlways(s32 type, StateCommands& out);
// States that undo the type's when another type follows.
void builtInUnsetStates(s32 type, StateCommands& out);

// The immediate image draws' fixed states, sent when they take over the device (after the view,
// world and projection become identity). On Direct3D 8 every stage wraps and specular light is
// left alone.
void immediate2DBaseStates(bool direct3d8, StateCommands& out);
// The immediate image draws' states of one draw: colour and alpha sources and blending. Direct3D 8
// filters the texture by its nearest texel.
void immediate2DStates(bool alpha, bool texture, bool alphaChannel, bool direct3d8, StateCommands& out);

// Stencil shadow volumes: the states sent when the volumes take over the device (after its
// transformations, with every stage unbound), then the stencil test of the depth-fail or the
// depth-pass method, sent when the method changes. The volumes count into the stencil buffer only;
// the colour buffer stays as it is.
void shadowVolumeBaseStates(StateCommands& out);
void shadowVolumeMethodStates(bool zFail, StateCommands& out);
// Each volume is drawn twice: first front faces counting up, then back faces counting down (the
// depth-fail method counts where the depth test fails, with the faces turned round).
void shadowVolumeDrawStates(bool zFail, bool first, StateCommands& out);
// The shadow fill over the whole viewport where the stencil counted, blended when a corner is
// translucent.
void shadowFillStates(bool alpha, StateCommands& out);

// The material's common render states after its colours (which each driver sends itself):
// colour sources, fill, shading, lighting, depth, culling, fog, normals, colour mask
// (`colorMask`: the device can mask) and point size.
void basicRenderStates(const Material& material, const Material& last, bool reset, bool colorMask,
                       StateCommands& out);
// Each used layer's addressing and filters. `magAnisotropic`/`minAnisotropic`: the device filters so.
void samplerStates(const Material& material, const Material& last, bool reset, bool magAnisotropic,
                   bool minAnisotropic, u32 maxAnisotropy, StateCommands& out);
} // namespace d3d
