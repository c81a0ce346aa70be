/*
 * Tests the Material value type: its defaults, which fields take part in equality, how copying
 * treats layers, and the lookup of built-in type names. Layer textures are fake pointers from
 * fakeTexture, because materials only compare them and never use them. Only the first
 * usedLayerCount layers are compared or copied by assignment. Texture matrices are compared by
 * pointer, so separately allocated matrices differ even when their values are equal.
 */
#include "FakeTexture.h"

#include "engine/video/Material.h"

#include <gtest/gtest.h>

// Checks the defaults field by field. The default usedLayerCount of 4 is why a change to layers[3]
// counts in the next test.
TEST(Material, DefaultsMatchTheTable)
{
    Material m;
    EXPECT_EQ(m.type, MT_solid);
    EXPECT_EQ(m.ambientColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.emissiveColor.color, 0u);
    EXPECT_EQ(m.thickness, 1.0f);
    EXPECT_EQ(m.usedLayerCount, 4);
    EXPECT_EQ(m.colorMask, 15);
    EXPECT_EQ(m.colorMaterial, 1);
    EXPECT_TRUE(m.gouraudShading && m.lighting && m.zWriteEnable && m.backfaceCulling);
    EXPECT_FALSE(m.frontfaceCulling || m.wireframe || m.additiveBlending);
    EXPECT_EQ(m.zBuffer, 1);
    EXPECT_EQ(m.antiAliasing, 5);
    EXPECT_TRUE(m.layers[0].bilinearFilter);
    EXPECT_EQ(m.layers[0].textureMatrix, nullptr);
}

TEST(Material, EveryComparedFieldMakesMaterialsDiffer)
{
    struct Case
    {
        const char* field;
        void (*change)(Material&);
    };
    // The layer matrix case only calls the non-const getTextureMatrix. That call allocates a
    // matrix, and its pointer then differs from the null pointer in a.
    const Case cases[] = {
        {"type", [](Material& m) { m.type = MT_sprite_color_add; }},
        {"ambient", [](Material& m) { m.ambientColor = Color(1u); }},
        {"diffuse", [](Material& m) { m.diffuseColor = Color(1u); }},
        {"emissive", [](Material& m) { m.emissiveColor = Color(1u); }},
        {"specular", [](Material& m) { m.specularColor = Color(1u); }},
        {"shininess", [](Material& m) { m.shininess = 2.0f; }},
        {"typeParam", [](Material& m) { m.typeParam = 0.5f; }},
        {"typeParam2", [](Material& m) { m.typeParam2 = 0.5f; }},
        {"thickness", [](Material& m) { m.thickness = 3.0f; }},
        {"wireframe", [](Material& m) { m.wireframe = true; }},
        {"pointCloud", [](Material& m) { m.pointCloud = true; }},
        {"gouraud", [](Material& m) { m.gouraudShading = false; }},
        {"lighting", [](Material& m) { m.lighting = false; }},
        {"zBuffer", [](Material& m) { m.zBuffer = 0; }},
        {"zWrite", [](Material& m) { m.zWriteEnable = false; }},
        {"backface", [](Material& m) { m.backfaceCulling = false; }},
        {"frontface", [](Material& m) { m.frontfaceCulling = true; }},
        {"fog", [](Material& m) { m.fogEnable = true; }},
        {"normalize", [](Material& m) { m.normalizeNormals = true; }},
        {"additive", [](Material& m) { m.additiveBlending = true; }},
        {"antiAliasing", [](Material& m) { m.antiAliasing = 0; }},
        {"colorMask", [](Material& m) { m.colorMask = 7; }},
        {"usedLayerCount", [](Material& m) { m.usedLayerCount = 1; }},
        {"colorMaterial", [](Material& m) { m.colorMaterial = 0; }},
        {"layer texture", [](Material& m) { m.layers[3].texture = fakeTexture(1); }},
        {"layer wrap", [](Material& m) { m.layers[0].wrapMode = 1; }},
        {"layer bilinear", [](Material& m) { m.layers[1].bilinearFilter = false; }},
        {"layer trilinear", [](Material& m) { m.layers[0].trilinearFilter = true; }},
        {"layer anisotropic", [](Material& m) { m.layers[0].anisotropicFilter = 4; }},
        {"layer fifth byte", [](Material& m) { m.layers[0].reserved = 1; }},
        {"layer matrix", [](Material& m) { m.layers[2].getTextureMatrix(); }},
    };
    for (const Case& c : cases)
    {
        Material a;
        Material b;
        // Equality is checked before each change, so a failing case cannot come from unequal
        // defaults.
        EXPECT_FALSE(a != b) << c.field;
        c.change(b);
        // Both directions are checked, so neither operand order hides a field.
        EXPECT_TRUE(a != b) << c.field;
        EXPECT_TRUE(b != a) << c.field;
    }
}

// Both materials use one layer, so a texture in layer 1 and a matrix allocated in layer 3 are
// ignored, and the materials compare equal.
TEST(Material, LayersBeyondTheUsedCountAreNotCompared)
{
    Material a;
    Material b;
    a.usedLayerCount = b.usedLayerCount = 1;
    b.layers[1].texture = fakeTexture(2);
    b.layers[3].getTextureMatrix();
    EXPECT_TRUE(a == b);
}

TEST(Material, TextureMatricesCompareByPointer)
{
    Material a;
    Material b;
    // Each setTextureMatrix gives its layer its own Matrix4 allocation.
    a.layers[0].setTextureMatrix(Matrix4());
    b.layers[0].setTextureMatrix(Matrix4());
    // Equal values in separate allocations still differ.
    EXPECT_TRUE(a != b);
    // Copy construction also allocates a matrix of its own, so the copy is unequal to its source.
    Material c = a;
    EXPECT_NE(c.layers[0].textureMatrix, a.layers[0].textureMatrix);
    EXPECT_TRUE(c != a);
}

// Assignment copies the scalar fields but only the source layers below usedLayerCount. Here layer
// 0 takes texture 1, layers 1 to 3 keep textures 11, 12 and 13, and the source's texture 2 in
// layer 1 is not copied.
TEST(Material, AssignmentCopiesOnlyTheSourcesUsedLayers)
{
    Material target;
    for (u32 i = 0; i < 4; ++i)
        target.layers[i].texture = fakeTexture(10 + i);
    Material source;
    source.type = MT_sprite_color_modulate;
    source.usedLayerCount = 1;
    source.layers[0].texture = fakeTexture(1);
    source.layers[1].texture = fakeTexture(2);
    source.zBuffer = 0;

    target = source;
    EXPECT_EQ(target.type, MT_sprite_color_modulate);
    EXPECT_EQ(target.usedLayerCount, 1);
    EXPECT_EQ(target.zBuffer, 0);
    EXPECT_EQ(target.layers[0].texture, fakeTexture(1));
    for (u32 i = 1; i < 4; ++i)
        EXPECT_EQ(target.layers[i].texture, fakeTexture(10 + i));

    // Copy construction starts from default layers.
    Material copy(source);
    // The copy's layer 1 stays at its default null, not the source's texture 2.
    EXPECT_EQ(copy.layers[0].texture, fakeTexture(1));
    EXPECT_EQ(copy.layers[1].texture, nullptr);

    // Self-assignment leaves layer 0 unchanged.
    target = target;
    EXPECT_EQ(target.layers[0].texture, fakeTexture(1));
}

TEST(Material, LayerAssignmentOwnsItsMatrix)
{
    Matrix4 scale;
    // Changing element 0 to 2 makes the matrix differ from identity, so copied values can be
    // checked.
    scale[0] = 2.0f;

    MaterialLayer withMatrix;
    withMatrix.setTextureMatrix(scale);

    // Target without a matrix allocates one of its own.
    MaterialLayer target;
    target = withMatrix;
    ASSERT_NE(target.textureMatrix, nullptr);
    EXPECT_NE(target.textureMatrix, withMatrix.textureMatrix);
    EXPECT_EQ(target.getTextureMatrix()[0], 2.0f);

    // Both with a matrix: values copied into the existing one.
    Matrix4* kept = target.textureMatrix;
    scale[0] = 3.0f;
    withMatrix.setTextureMatrix(scale);
    target = withMatrix;
    EXPECT_EQ(target.textureMatrix, kept);
    EXPECT_EQ(target.getTextureMatrix()[0], 3.0f);

    // Source without a matrix frees the target's.
    target = MaterialLayer();
    EXPECT_EQ(target.textureMatrix, nullptr);
    // The cast selects the const overload, which reads identity while textureMatrix stays null.
    EXPECT_TRUE(static_cast<const MaterialLayer&>(target).getTextureMatrix().isIdentity());
}

// Names come from a per-type lookup. Type 29 is past the last built-in type and -1 is below the
// first, and both give null.
TEST(Material, BuiltInTypeNames)
{
    EXPECT_STREQ(getBuiltInMaterialTypeName(MT_solid), "solid");
    EXPECT_STREQ(getBuiltInMaterialTypeName(MT_lightmap_m4), "lightmap_m4");
    EXPECT_STREQ(getBuiltInMaterialTypeName(MT_sprite_color_modulate), "sprite_color_modulate");
    EXPECT_STREQ(getBuiltInMaterialTypeName(MT_sprite_2t_alpha_modulate_color2),
                 "sprite_2t_alpha_modulate_color2");
    EXPECT_EQ(getBuiltInMaterialTypeName(29), nullptr);
    EXPECT_EQ(getBuiltInMaterialTypeName(-1), nullptr);
}
