/*
 * Gives each built-in material type a renderer and publishes the two constant texture matrices.
 * For each type that d3d::hasBuiltInRenderer accepts, registerD3D9MaterialRenderers creates a
 * CBuiltInRenderer. It then lets two later sprite types share type 26's object. On each material
 * change, a renderer collects its type's commands into a d3d::StateCommands list, replays it
 * through the driver, then hands the common states to the services.
 */
#include "engine/video/d3d/D3D9MaterialRenderers.h"

#include "engine/core/Logger.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3DMaterialStates.h"

#include <cmath>

namespace
{
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
// D3D applies this matrix to row vectors. It scales x by 0.5 and y by -0.5, and the last row adds
// 0.5 to both. A normal component of -1 therefore maps to 0 and one of 1 maps to 1, with v
// flipped.
const D3DMATRIX kSphereMap = {{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}}};

// A built-in type's states on a change of type or parameters, then the material's common states.
class CBuiltInRenderer : public CD3D9MaterialRenderer
{
public:
    CBuiltInRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, s32 type)
        : CD3D9MaterialRenderer(device, driver), type(type)
    {
    }

    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        d3d::StateCommands states;
        // The full state set is written only when needed: on a reset, on a type change, or when
        // this type's parameters differ from the last material's. The always-states are added on
        // every call.
        if (reset || material.type != last.type || d3d::builtInParametersChanged(type, material, last))
            d3d::builtInStates(type, material, false, states);
        d3d::builtInStatesAlways(type, states);
        driver->replayStates(states);
        // Depth write is turned off in the material itself before setBasicRenderStates runs, so
        // the common states written next carry it.
        if (d3d::builtInDepthWriteOff(type))
            const_cast<Material&>(material).zWriteEnable = false;
        services->setBasicRenderStates(material, last, reset);
    }

    void onUnsetMaterial() override
    {
        d3d::StateCommands states;
        d3d::builtInUnsetStates(type, states);
        driver->replayStates(states);
    }

    bool isTransparent() const override { return d3d::builtInTransparent(type); }

private:
    s32 type;
};
} // namespace

// This is the base behaviour for every renderer but the high-level shader one.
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
    // The loop stops below MT_sprite_2t_alpha_modulate_color_add. Within that range,
    // hasBuiltInRenderer decides which types get a renderer.
    for (s32 type = 0; type < MT_sprite_2t_alpha_modulate_color_add; ++type)
        if (d3d::hasBuiltInRenderer(type))
            driver->addAndDropMaterialRenderer(type, new CBuiltInRenderer(device, driver, type));
    // Game nodes draw with types 27 and 28 too; they share type 26's renderer rather than draw
    // with whatever state the previous material left, or through an empty entry.
    CMaterialRenderer* twoTextureSprite = driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate);
    // Both extra entries point at the one object the driver already holds for type 26, so no new
    // renderer is made.
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color_add, twoTextureSprite);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color2, twoTextureSprite);
}
