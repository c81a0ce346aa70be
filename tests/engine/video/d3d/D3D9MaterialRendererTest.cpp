// The Direct3D 9 built-in material renderers and the common material states, on the call log.
#include "D3D9TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9MaterialRenderers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using d3dtest::runtime;

namespace
{
// Builds the exact text the test runtime logs for a texture stage state call. Expected lists are
// compared to logged lines by string equality, so the spacing and decimal form must match. Values
// are passed as long long so that enum constants and large raw values print as plain decimal.
std::string tss(int stage, int type, long long value)
{
    return "SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value);
}
std::string rs(int state, long long value)
{
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}
// Only the literal "ptr" stands for the matrix argument, so tests can check which transform slot
// was set and in what order, but not the matrix contents.
std::string transform(int state)
{
    return "SetTransform " + std::to_string(state) + " ptr";
}
std::string sampler(int stage, int type, long long value)
{
    return "SetSamplerState " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value);
}

// Each test gets a freshly reset runtime and a new windowed driver. SetUp clears the log, so the
// calls the driver makes during creation never reach a test's expectations.
class D3D9MaterialRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3dtest::reset();
        // If create returns null, ASSERT_NE ends SetUp early and the test body does not run.
        // TearDown's null check then skips drop.
        driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(d3dtest::windowedParams(), nullptr));
        ASSERT_NE(driver, nullptr);
        runtime().log.clear();
    }
    void TearDown() override
    {
        if (driver)
            driver->drop();
        // The runtime is reset again after drop, so whatever the driver logs while shutting down
        // cannot leak into the next test.
        d3dtest::reset();
    }

    // The state calls made since the last call of this, in order.
    std::vector<std::string> stateCalls()
    {
        // Keeps only the lines that start with one of the five state-call prefixes; rfind at
        // position 0 is a prefix test. The log is then cleared, so each later call of stateCalls
        // sees only calls made after this one.
        std::vector<std::string> found;
        for (const std::string& line : runtime().log.lines)
            for (const char* name : {"SetRenderState ", "SetTextureStageState ", "SetTransform ", "SetSamplerState ",
                                     "SetMaterial "})
                if (line.rfind(name, 0) == 0)
                    found.push_back(line);
        runtime().log.clear();
        return found;
    }

    // Clears the log first so the returned list holds only what this renderer's onSetMaterial
    // sent. EXPECT_NE is used instead of ASSERT, so a missing renderer is reported and an empty
    // list comes back while the calling loop goes on to the next case.
    std::vector<std::string> apply(Material& material, const Material& last, bool reset = false)
    {
        runtime().log.clear();
        CMaterialRenderer* renderer = driver->getMaterialRenderer(u32(material.type));
        EXPECT_NE(renderer, nullptr) << material.type;
        if (renderer)
            renderer->onSetMaterial(material, last, reset, driver);
        return stateCalls();
    }

    CD3D9Driver* driver = nullptr;
    // Captures logger output for the duration of the test. The shader-variable test checks its
    // text.
    CLogCapture logged;
};

// Stage 0 multiplies the texture by the diffuse colour with alpha disabled. This is the common
// prefix for solid, detail map, sphere map, both reflection lists and trans_add.
const std::vector<std::string> kModulateStageZero = {tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                                                     tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                                                     tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                                                     tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)};

// Takes a by value, so the caller's vector is copied before b is appended. The result keeps a's
// order first, then b's.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// For every built-in type, switching in from a different type must send an exact ordered list of
// calls and report the expected transparency. Re-applying the same material then sends only the
// states that type sends on every call.
TEST_F(D3D9MaterialRendererTest, EachTypeSendsItsStatesInOrderOnChange)
{
    // Ends the lists of the types expected to turn depth writes off, including trans_alphach_ref
    // even though that type is not transparent.
    const std::string zWriteOff = rs(D3DRS_ZWRITEENABLE, 0);
    // Stage 0 takes alpha from the texture alone and stage 1 is fully disabled. trans_alphach and
    // trans_alphach_ref share this list and differ only in the blend and alpha-test calls that
    // follow.
    const std::vector<std::string> alphaChannel = {
        tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE), tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        tss(0, D3DTSS_COLORARG2, D3DTA_CURRENT), tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
        tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE)};
    // Stage 1 modulates the second texture with the stage 0 result. It then sets the texture-1
    // transform and generates two-component coordinates from the camera-space reflection vector.
    const std::vector<std::string> reflection = join(
        kModulateStageZero,
        {tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE), tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
         tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT), transform(D3DTS_TEXTURE1),
         tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
         tss(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)});
    // Builds a sprite's expected calls. Blending is source alpha over inverse source alpha, and op
    // picks stage 0's colour operation. With twoTextures, explicit coordinate indices and a
    // modulating stage 1 are added. The first unused stage is then disabled, for example stage 2
    // when twoTextures is true.
    auto sprite = [](D3DTEXTUREOP op, bool twoTextures)
    {
        std::vector<std::string> calls = {rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                          rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)};
        if (twoTextures)
            calls.push_back(tss(0, D3DTSS_TEXCOORDINDEX, 0));
        calls = join(calls, {tss(0, D3DTSS_COLOROP, op), tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                             tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                             tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), tss(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)});
        if (twoTextures)
            calls = join(calls, {tss(1, D3DTSS_TEXCOORDINDEX, 1), tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE),
                                 tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE), tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT),
                                 tss(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE), tss(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
                                 tss(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT)});
        const int off = twoTextures ? 2 : 1;
        return join(calls, {tss(off, D3DTSS_COLOROP, D3DTOP_DISABLE), tss(off, D3DTSS_ALPHAOP, D3DTOP_DISABLE)});
    };
    struct Case
    {
        s32 type;
        std::vector<std::string> calls;
        bool transparent;
    };
    // The order within each list matters, since apply's result is compared with whole-vector
    // equality.
    const Case cases[] = {
        {MT_solid, join(kModulateStageZero, {tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE), rs(D3DRS_ALPHABLENDENABLE, 0)}),
         false},
        {MT_solid_2layer,
         {tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), tss(1, D3DTSS_TEXCOORDINDEX, 0),
          tss(1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA), rs(D3DRS_ALPHABLENDENABLE, 0)},
         false},
        {MT_detail_map,
         join(kModulateStageZero,
              {tss(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED), tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
               tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT), tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
               tss(1, D3DTSS_TEXCOORDINDEX, 1), rs(D3DRS_ALPHABLENDENABLE, 0)}),
         false},
        {MT_sphere_map,
         join(kModulateStageZero,
              {tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE), rs(D3DRS_ALPHABLENDENABLE, 0), transform(D3DTS_TEXTURE0),
               tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
               tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL)}),
         false},
        {MT_reflection_2layer, join(reflection, {rs(D3DRS_ALPHABLENDENABLE, 0)}), false},
        {MT_trans_add,
         join(kModulateStageZero,
              {tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE), rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_ONE),
               rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR), zWriteOff}),
         true},
        {MT_trans_alphach,
         join(alphaChannel, {rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                             rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), rs(D3DRS_ALPHAREF, 127),
                             rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL), rs(D3DRS_ALPHATESTENABLE, 1), zWriteOff}),
         true},
        {MT_trans_alphach_ref,
         join(alphaChannel, {rs(D3DRS_ALPHABLENDENABLE, 0), rs(D3DRS_ALPHAREF, 127),
                             rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL), rs(D3DRS_ALPHATESTENABLE, 1), zWriteOff}),
         false},
        {MT_trans_vertex_alpha,
         {tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE), tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
          tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
          tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE), rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
          rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), zWriteOff},
         true},
        {MT_trans_reflection_2layer,
         join(reflection, {rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                           rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)}),
         true},
        {MT_onetexture_blend,
         {rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_ZERO), rs(D3DRS_DESTBLEND, D3DBLEND_ZERO),
          tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE), tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
          tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE)},
         false},
        {MT_sprite_color_modulate, sprite(D3DTOP_MODULATE, false), true},
        {MT_sprite_color_add, sprite(D3DTOP_ADD, false), true},
        {MT_sprite_2t_alpha_modulate_color_modulate, sprite(D3DTOP_MODULATE, true), true},
        // Types 27 and 28 draw with type 26's renderer.
        {MT_sprite_2t_alpha_modulate_color_add, sprite(D3DTOP_MODULATE, true), true},
        {MT_sprite_2t_alpha_modulate_color2, sprite(D3DTOP_MODULATE, true), true},
    };
    // Each case gets fresh materials, so no state from an earlier case affects the
    // previous-material comparison.
    for (const Case& c : cases)
    {
        Material material;
        material.type = c.type;
        Material last;
        // MT_lightmap is not in the table, so every case switches in from MT_lightmap. The ternary
        // keeps the previous type different from c.type even if MT_lightmap were added.
        last.type = c.type == MT_lightmap ? MT_solid : MT_lightmap;
        EXPECT_EQ(apply(material, last), c.calls) << "type " << c.type;
        EXPECT_EQ(driver->getMaterialRenderer(u32(c.type))->isTransparent(), c.transparent) << c.type;
        // Unchanged, only the every-call states go out.
        Material same = material;
        // Only MT_solid resends its stage 1 disable and the blend-off state when nothing changed.
        // On failure, gtest streams the message only when the assertion fails, so front() is read
        // only when the list is non-empty.
        std::vector<std::string> again = apply(material, same);
        if (c.type == MT_solid)
            EXPECT_EQ(again, (std::vector<std::string>{tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
                                                       rs(D3DRS_ALPHABLENDENABLE, 0)}));
        else
            EXPECT_TRUE(again.empty()) << "type " << c.type << ": " << again.front();
    }
    // Compares renderer pointers, so both types must map to the very same renderer object, not
    // just equal behaviour.
    EXPECT_EQ(driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_add),
              driver->getMaterialRenderer(MT_sprite_2t_alpha_modulate_color_modulate));
    // These type values have no renderer registered, and getMaterialRenderer returns null for each
    // of them.
    for (s32 empty : {2, 8, 17, 22})
        EXPECT_EQ(driver->getMaterialRenderer(u32(empty)), nullptr) << empty;
}

// onUnsetMaterial must undo what the type set up. Texture-coordinate types turn transform flags
// off, put the coordinate index back to the stage number and reset the transform. The
// alpha-testing types turn alpha testing off. solid and trans_add send nothing.
TEST_F(D3D9MaterialRendererTest, LeavingATypeRestoresWhatItChanged)
{
    struct Case
    {
        s32 type;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {MT_sphere_map,
         {tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE), tss(0, D3DTSS_TEXCOORDINDEX, 0),
          transform(D3DTS_TEXTURE0)}},
        {MT_reflection_2layer,
         {tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE), tss(1, D3DTSS_TEXCOORDINDEX, 1),
          transform(D3DTS_TEXTURE1)}},
        {MT_trans_reflection_2layer,
         {tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE), tss(1, D3DTSS_TEXCOORDINDEX, 1),
          transform(D3DTS_TEXTURE1)}},
        {MT_trans_alphach, {rs(D3DRS_ALPHATESTENABLE, 0)}},
        {MT_trans_alphach_ref, {rs(D3DRS_ALPHATESTENABLE, 0)}},
        {MT_sprite_color_modulate, {rs(D3DRS_ALPHATESTENABLE, 0)}},
        {MT_sprite_2t_alpha_modulate_color_modulate, {rs(D3DRS_ALPHATESTENABLE, 0)}},
        {MT_solid, {}},
        {MT_trans_add, {}},
    };
    for (const Case& c : cases)
    {
        // Clears the log so that only the calls made by onUnsetMaterial are counted.
        runtime().log.clear();
        driver->getMaterialRenderer(u32(c.type))->onUnsetMaterial();
        EXPECT_EQ(stateCalls(), c.calls) << c.type;
    }
}

TEST_F(D3D9MaterialRendererTest, TypeParametersAndBlendFlagsResendWithoutATypeChange)
{
    // Alpha reference: 0 and 0.5 test >= 127, 1 tests 255.
    for (auto [parameter, reference] : {std::pair{0.0f, 127}, {0.5f, 127}, {1.0f, 255}, {0.25f, 63}})
    {
        // The listed pairs fit truncating typeParam times 255, with 0 giving 127. For example,
        // 0.25 gives 63.75, which is expected as 63.
        Material material;
        material.type = MT_trans_alphach;
        material.typeParam = parameter;
        Material last = material;
        // Only typeParam differs from the previous material, so the reference must be resent
        // without a type change.
        last.typeParam = -3.0f;
        std::vector<std::string> calls = apply(material, last);
        EXPECT_NE(std::find(calls.begin(), calls.end(), rs(D3DRS_ALPHAREF, reference)), calls.end()) << parameter;
        // The renderer writes into the material it is given: after trans_alphach is applied,
        // zWriteEnable is false.
        EXPECT_FALSE(material.zWriteEnable);
    }
    // One-texture blend: source colour over nothing is no blending; source alpha takes the texture's alpha.
    Material blend;
    blend.type = MT_onetexture_blend;
    Material last = blend;
    // 1024.0f carries 4 in bits 8 to 15 and 0 in bits 0 to 7. With it, blending is turned off in
    // the first call and stage 0's colour op comes next, at index 1, so no blend factors are sent.
    blend.typeParam = f32((4 << 8) | 0);
    std::vector<std::string> calls = apply(blend, last);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), rs(D3DRS_ALPHABLENDENABLE, 0));
    EXPECT_EQ(calls[1], tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    // Copying blend into last makes typeParam the only difference for the next apply.
    last = blend;
    // (2<<16)|(6<<8)|7 is 132615. With it, the expected calls are source-alpha blending,
    // MODULATE2X on stage 0 and alpha selected from the texture.
    blend.typeParam = f32((2 << 16) | (6 << 8) | 7);
    calls = apply(blend, last);
    EXPECT_EQ(calls, (std::vector<std::string>{rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                               rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
                                               tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
                                               tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                                               tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                                               tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
                                               tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
                                               tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE)}));
    // A sprite toggling additive blending switches its destination factor.
    Material sprite;
    sprite.type = MT_sprite_color_add;
    last = sprite;
    // Only additiveBlending changes. In the sprite list, index 2 is the destination blend call,
    // after the enable call and the source factor call.
    sprite.additiveBlending = true;
    calls = apply(sprite, last);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], rs(D3DRS_DESTBLEND, D3DBLEND_ONE));
    last = sprite;
    sprite.additiveBlending = false;
    calls = apply(sprite, last);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
}

// setBasicRenderStates compares the new material with the previous one and sends the render,
// sampler and material calls in a fixed order. A reset resends them regardless of the comparison.
TEST_F(D3D9MaterialRendererTest, CommonStatesFollowTheirOrderAndChanges)
{
    Material last;
    Material material;
    material.diffuseColor = Color(0xFF336699);
    material.colorMaterial = 5;
    material.wireframe = true;
    material.gouraudShading = false;
    material.lighting = false;
    // With zBuffer 6, ZENABLE is expected on with ZFUNC GREATER. Later, 0 turns depth testing off
    // with a single call.
    material.zBuffer = 6;
    material.zWriteEnable = false;
    material.frontfaceCulling = true;
    material.fogEnable = true;
    material.normalizeNormals = true;
    // A colorMask of 1 is expected as COLORWRITEENABLE 8, but only when the driver reports
    // VF_color_mask.
    material.colorMask = 1;
    // 0x40000000 is the IEEE-754 bit pattern of 2.0f, so the point size goes out as the float's
    // raw bits.
    material.thickness = 2.0f;
    material.usedLayerCount = 1;
    // With wrapMode 4, both the U and V addressing are expected as mirror.
    material.layers[0].wrapMode = 4;
    material.layers[0].bilinearFilter = false;
    // With bilinear off and trilinear on, all three filters are expected as linear.
    material.layers[0].trilinearFilter = true;
    runtime().log.clear();
    // last is a default Material and reset is false, so the expected list shows the exact order
    // for these field values.
    driver->setBasicRenderStates(material, last, false);
    std::vector<std::string> expected = {
        "SetMaterial ptr",
        rs(D3DRS_COLORVERTEX, 1),
        rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
        rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1),
        rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL),
        rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL),
        rs(D3DRS_FILLMODE, D3DFILL_WIREFRAME),
        rs(D3DRS_SHADEMODE, D3DSHADE_FLAT),
        rs(D3DRS_LIGHTING, 0),
        rs(D3DRS_ZENABLE, 1),
        rs(D3DRS_ZFUNC, D3DCMP_GREATER),
        rs(D3DRS_ZWRITEENABLE, 0),
        rs(D3DRS_CULLMODE, D3DCULL_CW),
        rs(D3DRS_FOGENABLE, 1),
        rs(D3DRS_NORMALIZENORMALS, 1),
    };
    if (driver->queryFeature(VF_color_mask))
        expected.push_back(rs(D3DRS_COLORWRITEENABLE, 8));
    expected.push_back(rs(D3DRS_POINTSIZE, 0x40000000));
    expected.push_back(sampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR));
    expected.push_back(sampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR));
    expected.push_back(sampler(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
    expected.push_back(sampler(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
    expected.push_back(sampler(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR));
    EXPECT_EQ(stateCalls(), expected);

    // Unchanged sends nothing; a reset sends all but the colour sources.
    driver->setBasicRenderStates(material, material, false);
    EXPECT_TRUE(stateCalls().empty());
    // A reset resends every state except the colour-vertex and material-source calls. It still
    // starts with SetMaterial and ends with the mip filter.
    driver->setBasicRenderStates(material, material, true);
    std::vector<std::string> reset = stateCalls();
    EXPECT_EQ(std::count(reset.begin(), reset.end(), rs(D3DRS_COLORVERTEX, 1)), 0);
    EXPECT_EQ(reset.front(), "SetMaterial ptr");
    EXPECT_EQ(reset.back(), sampler(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR));

    // All filters off is point sampling without mip levels; depth test off is one state.
    Material plain = material;
    plain.layers[0].trilinearFilter = false;
    plain.zBuffer = 0;
    driver->setBasicRenderStates(plain, material, false);
    EXPECT_EQ(stateCalls(), (std::vector<std::string>{rs(D3DRS_ZENABLE, 0), sampler(0, D3DSAMP_MINFILTER, D3DTEXF_POINT),
                                                      sampler(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
                                                      sampler(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT)}));
}

TEST_F(D3D9MaterialRendererTest, BuiltInRenderersRefuseShaderVariables)
{
    // dynamic_cast confirms that the solid renderer is a CD3D9MaterialRenderer before its
    // shader-variable method is called.
    auto* renderer = dynamic_cast<CD3D9MaterialRenderer*>(driver->getMaterialRenderer(MT_solid));
    ASSERT_NE(renderer, nullptr);
    const f32 value = 1.0f;
    EXPECT_FALSE(renderer->setShaderVariable(true, "x", &value, 1));
    // The driver-level call is refused as well. At least one of the two calls logs the checked
    // message.
    EXPECT_FALSE(driver->setPixelShaderConstant("x", &value, 1));
    EXPECT_TRUE(logged.contains("Invalid material to set variable in."));
}
} // namespace
