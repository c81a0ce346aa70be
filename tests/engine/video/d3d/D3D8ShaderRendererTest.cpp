// The Direct3D 8 shader materials: assembly programs through the Direct3D 9 helper library's
// assembler, their registration, and the vertex shader kept across draws.
#include "D3D8TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D8Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using d3d8test::runtime;

namespace
{
// The vertex program multiplies v0 by the 4x4 matrix in c0 to c3, copies v2 to the diffuse output
// and copies v3 to texture coordinate 0.
const char* const kVertex = "vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v2\nmov oT0, v3\n";
// The pixel program outputs constant c0 as the colour.
const char* const kPixel = "ps.1.1\nmov r0, c0\n";

// Counts the two callback entry points and keeps the last user data passed to setConstants.
class Callback : public IShaderCallback
{
public:
    void onMaterialSet(const Material&) override { ++materialsSet; }
    void setConstants(IMaterialRendererServices*, s32 data) override
    {
        ++constantsSet;
        userData = data;
    }
    int materialsSet = 0;
    int constantsSet = 0;
    s32 userData = 0;
};

class D3D8ShaderRendererTest : public d3d8test::DriverTest
{
protected:
    void SetUp() override
    {
        // The callback exists before the driver is made and is dropped before the driver's
        // teardown, so this reference is released once per test.
        callback = new Callback;
        DriverTest::SetUp();
    }
    void TearDown() override
    {
        callback->drop();
        DriverTest::TearDown();
    }

    Callback* callback = nullptr;
};

TEST_F(D3D8ShaderRendererTest, ProgramsAreAssembledAndRegisteredAfterTheBuiltInTypes)
{
    runtime().log.clear();
    // The user data 7 given here must come back through setConstants, as checked below.
    const s32 type = driver->addShaderMaterial(kVertex, kPixel, callback, MT_solid, 7);
    ASSERT_GE(type, s32(BuiltInMaterialTypeCount)) << logged.getText();
    std::vector<std::string> created = runtime().log.find("CreateVertexShader");
    ASSERT_EQ(created.size(), 1u);
    // The whole vertex program is assembled into exactly one CreateVertexShader call.
    EXPECT_EQ(created.front(), "CreateVertexShader ptr ptr ptr 0");
    EXPECT_EQ(runtime().log.find("CreatePixelShader").size(), 1u);
    // Shader types are numbered in order of registration, so the next one is type + 1. A null
    // pixel program and a null callback are accepted.
    EXPECT_EQ(driver->addShaderMaterial(kVertex, nullptr, nullptr, MT_solid, 0), type + 1);

    // Drawn twice: the program goes back before each draw, since the driver sends its vertex format.
    Material material;
    material.type = type;
    driver->setMaterial(material);
    runtime().log.clear();
    ASSERT_TRUE(driver->set3DRenderMode());
    ASSERT_TRUE(driver->set3DRenderMode());
    const std::vector<std::string> setShader = runtime().log.find("SetVertexShader");
    ASSERT_EQ(setShader.size(), 3u); // the material's set, then one per draw
    EXPECT_EQ(setShader[0], setShader[1]);
    EXPECT_EQ(setShader[1], setShader[2]);
    // onMaterialSet runs once for the one material set, while setConstants runs on each
    // set3DRenderMode, hence 1 and 2.
    EXPECT_EQ(callback->materialsSet, 1);
    EXPECT_EQ(callback->constantsSet, 2);
    EXPECT_EQ(callback->userData, 7);

    // Another type unsets the pixel shader and leaves the vertex shader for the driver's format.
    driver->setMaterial(Material());
    runtime().log.clear();
    ASSERT_TRUE(driver->set3DRenderMode());
    // Switching to a built-in type sends only one SetPixelShader call, with 0, and that is the
    // whole pixel-shader traffic.
    EXPECT_EQ(runtime().log.find("SetPixelShader"), std::vector<std::string>{"SetPixelShader 0"});
}

// Positions already in clip space: the program's matrix is the identity.
class IdentityCallback : public IShaderCallback
{
public:
    void onMaterialSet(const Material&) override {}
    void setConstants(IMaterialRendererServices* services, s32) override
    {
        // The identity in c0 to c3 makes m4x4 pass the positions through unchanged: four
        // registers, sixteen floats.
        static const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        services->setVertexShaderConstant(identity, 0, 4);
    }
};

// The declaration reads the records in their own order: the colour after the position, the normal
// last; a record read in another layout draws another colour.
TEST_F(D3D8ShaderRendererTest, AShaderMaterialDrawsItsRecordsColour)
{
    IdentityCallback* identity = new IdentityCallback;
    // This pixel program writes v0, the interpolated diffuse colour, so the drawn colour is the
    // record's own.
    const s32 type = driver->addShaderMaterial(kVertex, "ps.1.1\nmov r0, v0\n", identity, MT_solid, 0);
    // The test's own reference is released right after registering.
    identity->drop();
    ASSERT_GE(type, s32(BuiltInMaterialTypeCount)) << logged.getText();
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    Material material;
    material.type = type;
    // With lighting, the z buffer and culling off, coverage and colour depend only on the shader
    // and the records.
    material.lighting = false;
    material.zBuffer = 0;
    material.backfaceCulling = false;
    driver->setMaterial(material);
    ASSERT_TRUE(driver->set3DRenderMode());
    const Color colour(0xFF30A0E0);
    const Vector3 normal(0, 0, 1);
    // The quad spans -0.5 to 0.5 in clip space around the centre.
    const NormalsVertex corners[4] = {{Vector3(-0.5f, 0.5f, 0.5f), colour, Vector2(0, 0), normal},
                                      {Vector3(0.5f, 0.5f, 0.5f), colour, Vector2(1, 0), normal},
                                      {Vector3(0.5f, -0.5f, 0.5f), colour, Vector2(1, 1), normal},
                                      {Vector3(-0.5f, -0.5f, 0.5f), colour, Vector2(0, 1), normal}};
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    runtime().log.clear();
    driver->drawVertexPrimitiveList(corners, 4, indices, 2, VT_normals, IT_16bit, PT_triangles);
    EXPECT_EQ(runtime().log.find("DrawIndexedPrimitiveUP").size(), 1u);
    const std::vector<u32> pixels = d3d8test::readBackBuffer(driver->getDevice());
    EXPECT_TRUE(driver->endScene());
    ASSERT_EQ(pixels.size(), size_t(d3dtest::kWidth * d3dtest::kHeight));
    // The centre pixel must show the record's colour, which proves the colour was read from its
    // own place in the record.
    EXPECT_EQ(pixels[size_t(d3dtest::kHeight / 2 * d3dtest::kWidth + d3dtest::kWidth / 2)] & 0xFFFFFF, 0x30A0E0u);
    // (2, 2) lies outside the quad and keeps the black clear.
    EXPECT_EQ(pixels[size_t(2 * d3dtest::kWidth + 2)] & 0xFFFFFF, 0u);
}

TEST_F(D3D8ShaderRendererTest, FailuresAreLoggedAndNotRegistered)
{
    const u32 count = driver->getMaterialRendererCount();
    // An unknown instruction makes the call return -1 and log the assembler's failure.
    EXPECT_EQ(driver->addShaderMaterial("vs.1.1\nnot_an_instruction r0\n", nullptr, nullptr, MT_solid, 0), -1);
    EXPECT_TRUE(logged.contains("Vertex shader compilation failed: ")) << logged.getText();
    EXPECT_EQ(driver->addShaderMaterial(nullptr, "ps.1.1\nbogus r0\n", nullptr, MT_solid, 0), -1);
    EXPECT_TRUE(logged.contains("Pixel shader compilation failed:"));
    // Neither failure adds a renderer.
    EXPECT_EQ(driver->getMaterialRendererCount(), count);

    // Without the assembler: a logged refusal.
    logged.clear();
    // Hides the assembler entry point, so the lookup fails and the vertex shader is never created.
    d3dtest::hideShaderHelper(true);
    EXPECT_EQ(driver->addShaderMaterial(kVertex, kPixel, nullptr, MT_solid, 0), -1);
    EXPECT_TRUE(logged.contains("Could not load shader function D3DXAssembleShader")) << logged.getText();
    EXPECT_TRUE(logged.contains("Could not create vertex shader."));
    EXPECT_EQ(driver->getMaterialRendererCount(), count);
}
} // namespace
