/*
 * Wraps each built-in material type in a renderer that sends that type's shared state lists
 * through the driver, then registers the renderers by type number. On a material change the full
 * list goes out only when the type, the reset flag or the type's parameters changed, while the
 * per-draw list goes out every time. On unset, the type's undo list is sent.
 */
#include "engine/video/d3d/D3D8MaterialRenderers.h"

#include "engine/video/MaterialRenderer.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3DMaterialStates.h"

namespace
{
class CD3D8BuiltInRenderer : public CMaterialRenderer
{
public:
    CD3D8BuiltInRenderer(CD3D8Driver* driver, s32 type) : driver(driver), type(type) {}

    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        d3d::StateCommands states;
        if (reset || material.type != last.type || d3d::builtInParametersChanged(type, material, last))
            d3d::builtInStates(type, material, true, states);
        d3d::builtInStatesAlways(type, states);
        driver->replayStates(states);
        // For types that never write depth, the flag is cleared on the referenced material itself
        // before the common states are set, so setBasicRenderStates sees zWriteEnable false.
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
    CD3D8Driver* driver; // owns its renderers
    s32 type;
};
} // namespace

void registerD3D8MaterialRenderers(CD3D8Driver* driver)
{
    // The loop stops before the type filled below, so the two shared types get no renderer of
    // their own.
    for (s32 type = 0; type < MT_sprite_2t_alpha_modulate_color_add; ++type)
        if (d3d::hasBuiltInRenderer(type))
            driver->addAndDropMaterialRenderer(type, new CD3D8BuiltInRenderer(driver, type));
    // Types 27 and 28 draw with type 26's renderer, never with the previous material's states.
    CMaterialRenderer* twoTextureSprite = driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color_add, twoTextureSprite);
    driver->addMaterialRenderer(MT_sprite_2t_alpha_modulate_color2, twoTextureSprite);
}
