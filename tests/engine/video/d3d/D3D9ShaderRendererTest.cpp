// The Direct3D 9 shader materials: assembly and high-level programs through the shader helper
// library, their registration, constants by register and by name, and what they leave bound.
#include "D3D9TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/Texture.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "tests/engine/video/ReferenceFrames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using d3dtest::runtime;

namespace
{
// Assembly pixel program that outputs constant register c0, so the drawn colour is whatever the
// callback puts in register 0.
const char* const kAsmPixel = "ps_2_0\nmov oC0, c0\n";
// Assembly vertex program that transforms the position by the four registers from c0 and passes
// the vertex colour through, for materials that need both stages.
const char* const kAsmVertex = "vs_1_1\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nmov oD0, v1\n";
// High-level pixel program whose colour comes from the variable colour, which the tests set by
// name rather than by register.
const char* const kHlslPixel = "float4 colour;\nfloat4 main() : COLOR { return colour; }\n";
const char* const kHlslVertex =
    "float4x4 transform;\nfloat4 tint;\n"
    "struct Out { float4 pos : POSITION; float4 color : COLOR0; };\n"
    "Out main(float4 pos : POSITION, float4 color : COLOR0) { Out o; o.pos = mul(pos, transform);"
    " o.color = color * tint; return o; }\n";
// Indices into the driver's compilation target tables. The refusal test shows that 4 and -1 are
// out of range for vertex targets, and 8 and -1 for pixel targets.
constexpr s32 kVs20 = 1;
constexpr s32 kPs20 = 4;

// Counts material changes and forwards constant setting to whatever the test stored in set, so a
// test that needs no constants can still register this callback.
class Callback : public IShaderCallback
{
public:
    void onMaterialSet(const Material&) override { ++materialsSet; }
    void setConstants(IMaterialRendererServices* services, s32 userData) override
    {
        if (set)
            set(services, userData);
    }
    std::function<void(IMaterialRendererServices*, s32)> set;
    int materialsSet = 0;
};

class D3D9ShaderRendererTest : public ::testing::Test
{
protected:
    // reset() runs before create so the device comes through freshly cleared proxies. The log is
    // cleared afterwards so each test sees only its own calls, not the creation traffic.
    void SetUp() override
    {
        d3dtest::reset();
        driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(d3dtest::windowedParams(), nullptr));
        ASSERT_NE(driver, nullptr);
        callback = new Callback;
        runtime().log.clear();
    }
    void TearDown() override
    {
        callback->drop();
        if (driver)
            driver->drop();
        d3dtest::reset();
    }

    static Material flat(s32 type) { return referenceframes::material(type); }

    // A frame with one quad over the whole target in 2D, drawn with the material; the centre pixel's RGB.
    u32 drawnColour(s32 type)
    {
        EXPECT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
        driver->setMaterial(flat(type));
        // In 2D mode the quad's corners are target pixels, so (0,0) to (w,h) covers the whole
        // target.
        EXPECT_TRUE(driver->set2DRenderMode());
        const f32 w = f32(d3dtest::kWidth), h = f32(d3dtest::kHeight);
        const Color white(0xFFFFFFFF);
        const StandardVertex vertices[4] = {{Vector3(0, 0, 0), white, Vector2(0, 0)},
                                            {Vector3(w, 0, 0), white, Vector2(1, 0)},
                                            {Vector3(w, h, 0), white, Vector2(1, 1)},
                                            {Vector3(0, h, 0), white, Vector2(0, 1)}};
        // Two triangles, 0-1-2 and 0-2-3, split the quad along the diagonal from the top-left to
        // the bottom-right corner.
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver->drawVertexPrimitiveList(vertices, 4, indices, 2, VT_standard, IT_16bit, PT_triangles);
        std::vector<u32> pixels = d3dtest::readBackBuffer(driver->getDevice());
        EXPECT_TRUE(driver->endScene());
        // A failed read-back gives an empty vector. 0xDEADBEEF has its top byte set, so it can
        // never equal a masked pixel: the caller's comparison fails instead of the code indexing
        // out of range.
        if (pixels.size() != size_t(d3dtest::kWidth * d3dtest::kHeight))
            return 0xDEADBEEF;
        // The centre pixel in the row-major buffer is row kHeight/2, column kWidth/2; for a 4 by 2
        // target that is 1*4+2 = 6. The mask drops alpha, so the expected colours read 0xRRGGBB.
        return pixels[size_t(d3dtest::kHeight / 2 * d3dtest::kWidth + d3dtest::kWidth / 2)] & 0xFFFFFF;
    }

    // GetVertexShader adds a reference to what it returns, so it is released at once; the pointer
    // is only compared, never dereferenced.
    IDirect3DVertexShader9* boundVertexShader()
    {
        IDirect3DVertexShader9* shader = nullptr;
        driver->getDevice()->GetVertexShader(&shader);
        if (shader)
            shader->Release();
        return shader;
    }

    CD3D9Driver* driver = nullptr;
    Callback* callback = nullptr;
    CLogCapture logged;
};

TEST_F(D3D9ShaderRendererTest, WithoutTheHelperLibraryNothingIsRegistered)
{
    // reset() reinstalls the lookup so that helper functions the driver may already have resolved
    // are forgotten, and only then is the helper library hidden. The driver is still the one
    // created in SetUp.
    d3dtest::reset();
    runtime().hideD3DX = true;
    const u32 count = driver->getMaterialRendererCount();
    EXPECT_EQ(driver->addShaderMaterial(kAsmVertex, nullptr, callback, MT_solid, 0), -1);
    EXPECT_EQ(driver->addShaderMaterial(nullptr, kAsmPixel, callback, MT_solid, 0), -1);
    EXPECT_EQ(driver->addHighLevelShaderMaterial(nullptr, "main", 0, kHlslPixel, "main", kPs20, callback, MT_solid, 0),
              -1);
    EXPECT_EQ(driver->getMaterialRendererCount(), count);
    const std::string text = logged.getText();
    // Each missing helper function is reported once, although assembly is attempted twice (for the
    // vertex and the pixel program). Each stage's failed creation is also reported once.
    EXPECT_EQ(d3dtest::countOf(text, "Could not load shader function D3DXAssembleShader from dll, shaders disabled: "
                                     "d3dx9_30.dll"),
              1u)
        << text;
    EXPECT_EQ(d3dtest::countOf(text, "Could not load shader function D3DXCompileShader from dll, shaders disabled: "
                                     "d3dx9_30.dll"),
              1u);
    EXPECT_EQ(d3dtest::countOf(text, "Could not create vertex shader."), 1u);
    EXPECT_EQ(d3dtest::countOf(text, "Could not create pixel shader."), 1u);
}

// Both kinds are registered after the built-in types, in turn, and return their type; a constant set
// by register (assembly) or by name (high-level) from the callback gives the drawn colour.
TEST_F(D3D9ShaderRendererTest, ProgramsAreRegisteredInTurnAndDrawTheirConstantColour)
{
    const u32 count = driver->getMaterialRendererCount();
    // New types are appended after the built-in ones, so the first one added takes the current
    // count as its type.
    ASSERT_GE(count, u32(BuiltInMaterialTypeCount));
    int userDataSeen = -1;
    callback->set = [&userDataSeen](IMaterialRendererServices* services, s32 userData)
    {
        userDataSeen = userData;
        const f32 green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        // Register 0 is the one kAsmPixel copies to its output, so green here becomes the drawn
        // colour.
        services->setPixelShaderConstant(green, 0, 1);
    };
    // The user data 7 given at registration is the value setConstants later receives.
    const s32 assembly = driver->addShaderMaterial(nullptr, kAsmPixel, callback, MT_solid, 7);
    ASSERT_EQ(assembly, s32(count)) << logged.getText();
    EXPECT_EQ(drawnColour(assembly), 0x00FF00u);
    EXPECT_EQ(userDataSeen, 7);
    EXPECT_GT(callback->materialsSet, 0);

    Callback* named = new Callback;
    bool accepted = false;
    named->set = [&accepted](IMaterialRendererServices* services, s32)
    {
        const f32 red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        accepted = services->setPixelShaderConstant("colour", red, 4);
    };
    const s32 highLevel =
        driver->addHighLevelShaderMaterial(nullptr, "main", 0, kHlslPixel, "main", kPs20, named, MT_solid, 0);
    // Only the test's own reference is dropped here. The draw below still calls named, as the
    // accepted flag confirms.
    named->drop();
    ASSERT_EQ(highLevel, assembly + 1) << logged.getText();
    EXPECT_EQ(drawnColour(highLevel), 0xFF0000u);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(driver->getMaterialRendererCount(), count + 2);
}

TEST_F(D3D9ShaderRendererTest, TargetsOutsideTheirTablesAndBadProgramsAreRefused)
{
    const u32 count = driver->getMaterialRendererCount();
    struct Case
    {
        s32 vertexTarget, pixelTarget;
        const char* message;
    };
    // Each case puts one target just outside its table while the other stays valid, so the logged
    // message must name the stage whose target is wrong.
    for (const Case& c : {Case{4, kPs20, "Invalid HLSL vertex shader compilation target"},
                          Case{-1, kPs20, "Invalid HLSL vertex shader compilation target"},
                          Case{kVs20, 8, "Invalid HLSL pixel shader compilation target"},
                          Case{kVs20, -1, "Invalid HLSL pixel shader compilation target"}})
    {
        logged.clear();
        EXPECT_EQ(driver->addHighLevelShaderMaterial(kHlslVertex, "main", c.vertexTarget, kHlslPixel, "main",
                                                     c.pixelTarget, callback, MT_solid, 0),
                  -1);
        EXPECT_TRUE(logged.contains(c.message)) << c.vertexTarget << " " << c.pixelTarget;
    }

    logged.clear();
    // An unknown instruction makes assembly fail, and the failure text is logged after the prefix.
    EXPECT_EQ(driver->addShaderMaterial("vs_1_1\nbogus r0\n", nullptr, callback, MT_solid, 0), -1);
    EXPECT_TRUE(logged.contains("Vertex shader compilation failed: ")) << logged.getText();
    EXPECT_EQ(driver->addShaderMaterial(nullptr, "ps_2_0\nbogus r0\n", callback, MT_solid, 0), -1);
    EXPECT_TRUE(logged.contains("Pixel shader compilation failed:"));
    // The undeclared identifier makes the high-level pixel program fail to compile.
    EXPECT_EQ(driver->addHighLevelShaderMaterial(nullptr, "main", 0, "float4 main() : COLOR { return nothing; }",
                                                 "main", kPs20, callback, MT_solid, 0),
              -1);
    EXPECT_TRUE(logged.contains("HLSL pixel shader compilation failed:"));
    // No refused program took a type, so the renderer count is unchanged.
    EXPECT_EQ(driver->getMaterialRendererCount(), count);
}

TEST_F(D3D9ShaderRendererTest, VariablesByNameReachOnlyTheHighLevelProgramOfTheCurrentMaterial)
{
    const s32 highLevel =
        driver->addHighLevelShaderMaterial(kHlslVertex, "main", kVs20, kHlslPixel, "main", kPs20, callback, MT_solid, 0);
    const s32 assembly = driver->addShaderMaterial(kAsmVertex, kAsmPixel, callback, MT_solid, 0);
    ASSERT_GE(highLevel, 0) << logged.getText();
    ASSERT_GE(assembly, 0) << logged.getText();
    const f32 tint[4] = {1, 1, 1, 1};

    driver->setMaterial(flat(highLevel));
    // Cleared after setMaterial so that only the constant call below is found in the log.
    runtime().log.clear();
    EXPECT_TRUE(driver->setVertexShaderConstant("tint", tint, 4));
    const std::vector<std::string> sent = runtime().log.find("SetVertexShaderConstantF");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(sent[0].size() - 6), " ptr 1");
    // The register the compiler chose for it is the one listed.
    const std::string tintRegister = sent[0].substr(25, sent[0].size() - 31);
    // A name missing from the table fails and lists every available variable with its first
    // register and count. The begin listed for tint must match the register actually sent.
    EXPECT_FALSE(driver->setVertexShaderConstant("missing", tint, 4));
    EXPECT_TRUE(logged.contains("HLSL Variable to set not found: 'missing'. Available variables are:"));
    EXPECT_TRUE(logged.contains(("  'tint' Registers:[begin:" + tintRegister + ", count:1]").c_str())) << logged.getText();
    EXPECT_TRUE(logged.contains("  'transform' Registers:[begin:"));
    // transform is a 4x4 matrix, so it spans four registers.
    EXPECT_TRUE(logged.contains(", count:4]"));
    // The pixel program has its own table.
    EXPECT_FALSE(driver->setPixelShaderConstant("tint", tint, 4));
    // colour is declared in the pixel program, so setting it in the pixel table succeeds.
    EXPECT_TRUE(driver->setPixelShaderConstant("colour", tint, 4));

    // Neither an assembly material nor a built-in one has a named-variable table, so both refuse
    // with the same message.
    for (s32 type : {assembly, s32(MT_solid)})
    {
        logged.clear();
        driver->setMaterial(flat(type));
        EXPECT_FALSE(driver->setVertexShaderConstant("tint", tint, 4));
        EXPECT_TRUE(logged.contains("Invalid material to set variable in.")) << type;
    }
}

TEST_F(D3D9ShaderRendererTest, TransparencyFollowsTheBaseMaterial)
{
    // A null callback is accepted. Transparency is taken from the base type: vertex alpha makes
    // the new type transparent, while solid or no base (-1) does not.
    const s32 overBlend = driver->addShaderMaterial(nullptr, kAsmPixel, nullptr, MT_trans_vertex_alpha, 0);
    const s32 overSolid = driver->addShaderMaterial(nullptr, kAsmPixel, nullptr, MT_solid, 0);
    const s32 overNone = driver->addShaderMaterial(nullptr, kAsmPixel, nullptr, -1, 0);
    ASSERT_GE(overBlend, 0);
    EXPECT_TRUE(driver->getMaterialRenderer(u32(overBlend))->isTransparent());
    EXPECT_FALSE(driver->getMaterialRenderer(u32(overSolid))->isTransparent());
    EXPECT_FALSE(driver->getMaterialRenderer(u32(overNone))->isTransparent());
}

// Applied again in 2D and 3D without an unset in between, the renderer never takes its own shader for
// the one to restore: a built-in material afterwards draws with no vertex shader bound.
TEST_F(D3D9ShaderRendererTest, ARoundTripThroughTwoDimensionsLeavesNoShaderForTheBuiltInMaterial)
{
    // Vertex program only: the pixel target 0 goes with a null pixel program.
    const s32 type =
        driver->addHighLevelShaderMaterial(kHlslVertex, "main", kVs20, nullptr, "main", 0, callback, MT_solid, 0);
    ASSERT_GE(type, 0) << logged.getText();
    ASSERT_TRUE(driver->beginScene(true, true, Color(0)));
    driver->setMaterial(flat(type));
    ASSERT_TRUE(driver->set3DRenderMode());
    IDirect3DVertexShader9* own = boundVertexShader();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(driver->set2DRenderMode());
    // The second set3DRenderMode applies the renderer again without an unset in between, and its
    // own shader must still be bound afterwards.
    ASSERT_TRUE(driver->set3DRenderMode());
    EXPECT_EQ(boundVertexShader(), own);
    // An image draw has fixed states of its own: the material's renderer leaves first.
    CSoftwareImage* image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(4, 4));
    ITexture* texture = driver->createDeviceDependentTexture(image);
    image->drop();
    driver->draw2DImage(texture, Position2D<s32>(0, 0), Recti(0, 0, 4, 4), nullptr, Color(0xFFFFFFFF), false);
    texture->drop();
    EXPECT_EQ(boundVertexShader(), nullptr);
    // The image draw unbound the material's shader, so returning to 3D applies the material's
    // renderer anew.
    ASSERT_TRUE(driver->set3DRenderMode());
    EXPECT_EQ(boundVertexShader(), own);

    driver->setMaterial(flat(MT_solid));
    ASSERT_TRUE(driver->set3DRenderMode());
    // Had the renderer saved its own shader as the one to restore during the round trip, MT_solid
    // would find it still bound here.
    EXPECT_EQ(boundVertexShader(), nullptr);
    EXPECT_TRUE(driver->endScene());
}
} // namespace
