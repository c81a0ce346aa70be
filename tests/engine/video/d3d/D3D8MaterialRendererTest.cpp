// The Direct3D 8 driver's built-in renderers and common material states, on Wine's runtime.
#include "D3D8TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/d3d/D3D8Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using d3d8test::runtime;

namespace
{
// Builds the text the call log records for a SetTextureStageState call, each number in decimal, so
// that expected lists can be compared line for line with the log.
std::string tss(int stage, int state, unsigned value)
{
    return "SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " + std::to_string(value);
}

// Builds the logged text of a SetRenderState call the same way: the state, then the value, both in
// decimal.
std::string rs(int state, unsigned value)
{
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}

class D3D8MaterialRendererTest : public d3d8test::DriverTest
{
protected:
    // The state calls of one material set, in order.
    std::vector<std::string> apply(Material& material, const Material& last, bool reset = false)
    {
        // The log is cleared first, so the returned list holds only what this one onSetMaterial
        // call sends.
        runtime().log.clear();
        // The renderer is looked up by the material's type; a null renderer fails the expectation
        // and leaves the returned list empty.
        CMaterialRenderer* renderer = driver->getMaterialRenderer(u32(material.type));
        EXPECT_NE(renderer, nullptr) << material.type;
        if (renderer)
            renderer->onSetMaterial(material, last, reset, driver);
        std::vector<std::string> found;
        // Keeps only lines that begin with one of the four state-setting call names (rfind at
        // position 0 is a prefix test), in log order, so draw and resource calls drop out.
        for (const std::string& line : runtime().log.lines)
            for (const char* name : {"SetRenderState ", "SetTextureStageState ", "SetTransform ", "SetMaterial "})
                if (line.rfind(name, 0) == 0)
                    found.push_back(line);
        return found;
    }
};

TEST_F(D3D8MaterialRendererTest, TypeStatesGoToTheDirect3D8DeviceInOrder)
{
    Material last;
    Material material;
    material.type = MT_trans_add;
    // Copying last's z-write setting makes the two materials differ only in type, so every
    // expected call comes from the type's renderer.
    material.zWriteEnable = last.zWriteEnable;
    std::vector<std::string> calls = apply(material, last);
    const std::vector<std::string> transAdd = {
        tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE),    tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),    tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
        tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE),     rs(D3DRS_ALPHABLENDENABLE, 1),
        rs(D3DRS_SRCBLEND, D3DBLEND_ONE),           rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR),
        rs(D3DRS_ZWRITEENABLE, 0)};
    // Vector equality checks both the calls and their order.
    EXPECT_EQ(calls, transAdd);
    EXPECT_TRUE(driver->getMaterialRenderer(MT_trans_add)->isTransparent());

    // Types 27 and 28 draw with type 26's renderer; the other built-in types have none.
    EXPECT_EQ(driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_add),
              driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate));
    EXPECT_EQ(driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color2),
              driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate));
    EXPECT_EQ(driver->getMaterialRenderer(MT_lightmap), nullptr);
}

TEST_F(D3D8MaterialRendererTest, VertexAlphaLeavesStageOneAlphaAsItWas)
{
    Material last;
    Material material;
    material.type = MT_trans_vertex_alpha;
    // Unlike the additive type, stage 0 takes its alpha from the diffuse colour, and stage 1 gets
    // only a colour-op call.
    const std::vector<std::string> calls = apply(material, last);
    const std::vector<std::string> expected = {
        tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE),  tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),  tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),  tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
        rs(D3DRS_ALPHABLENDENABLE, 1),            rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
        rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), rs(D3DRS_ZWRITEENABLE, 0)};
    EXPECT_EQ(calls, expected);
}

TEST_F(D3D8MaterialRendererTest, SamplerSettingsAreStageStatesAndAntialiasingSendsNothing)
{
    Material last;
    Material material;
    material.type = MT_solid;
    material.layers[0].wrapMode = 1; // clamp
    material.layers[0].bilinearFilter = true;
    // last has clamp and bilinear filtering; material then differs only in wrap mode and trilinear
    // filtering, so the sampler calls are expected as the final five entries.
    last = material;
    material.layers[0].wrapMode = 4; // mirror
    material.layers[0].trilinearFilter = true;
    std::vector<std::string> calls = apply(material, last);
    const std::vector<std::string> samplers = {
        tss(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR), tss(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR),
        tss(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), tss(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR),
        tss(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR)};
    // Guards the subtraction from calls.end() below, which would step before the start of a
    // shorter list.
    ASSERT_GE(calls.size(), samplers.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - samplers.size(), calls.end()), samplers);

    // Only the anti-alias mode changes: the solid type's own two states, nothing else.
    last = material;
    // XOR with 7 always yields a different value: 0 becomes 7, and 7 becomes 0.
    material.antiAliasing = u8(last.antiAliasing ^ 7);
    calls = apply(material, last);
    EXPECT_EQ(calls, (std::vector<std::string>{tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE), rs(D3DRS_ALPHABLENDENABLE, 0)}));
}

TEST_F(D3D8MaterialRendererTest, DrawingAppliesTheMaterialOnceAndUndoesTheTypeOnChange)
{
    Material sphere;
    sphere.type = MT_sphere_map;
    driver->setMaterial(sphere);
    // Clearing here shows that the sphere map's states go out with set3DRenderMode, not with
    // setMaterial.
    runtime().log.clear();
    ASSERT_TRUE(driver->set3DRenderMode());
    EXPECT_EQ(runtime().log.find("SetTransform 16").size(), 1u); // the sphere-map texture matrix
    runtime().log.clear();
    // The same material a second time sends no stage states at all, so a material is applied only
    // once.
    ASSERT_TRUE(driver->set3DRenderMode());
    EXPECT_TRUE(runtime().log.find("SetTextureStageState").empty());

    Material solid;
    driver->setMaterial(solid);
    runtime().log.clear();
    ASSERT_TRUE(driver->set3DRenderMode());
    // The sphere map's texture coordinates and matrix are put back first.
    ASSERT_FALSE(runtime().log.lines.empty());
    EXPECT_EQ(runtime().log.lines.front(), tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE));
}

TEST_F(D3D8MaterialRendererTest, ConstantsByRegisterAndNoneByName)
{
    const f32 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    runtime().log.clear();
    // Three is the start register and two the register count; the log shows the data only as
    // "ptr".
    driver->setVertexShaderConstant(data, 3, 2);
    driver->setPixelShaderConstant(data, 1, 1);
    // Null data sends nothing, which is why only one pixel-shader call is expected.
    driver->setPixelShaderConstant(nullptr, 1, 1);
    EXPECT_EQ(runtime().log.find("SetVertexShaderConstant"), std::vector<std::string>{"SetVertexShaderConstant 3 ptr 2"});
    EXPECT_EQ(runtime().log.find("SetPixelShaderConstant"), std::vector<std::string>{"SetPixelShaderConstant 1 ptr 1"});
    EXPECT_FALSE(driver->setVertexShaderConstant("scale", data, 4));
    EXPECT_FALSE(driver->setPixelShaderConstant("scale", data, 4));
    // Each refused by-name call logs the message once, so there are two messages in all.
    EXPECT_EQ(d3dtest::countOf(logged.getText(), "Cannot set constant, no HLSL supported in D3D8"), 2u);
}
} // namespace
