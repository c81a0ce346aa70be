// The render material every drawing node hands to the driver, its texture layers and the
// built-in material types.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Types.h"

class ITextureHolder;

// Index into the driver's renderer registry. The sprite types 24 to 26 draw every sprite and text.
enum MaterialType : s32
{
    MT_solid = 0,
    MT_solid_2layer = 1,
    MT_lightmap = 2,
    MT_lightmap_add = 3,
    MT_lightmap_m2 = 4,
    MT_lightmap_m4 = 5,
    MT_lightmap_light = 6,
    MT_lightmap_light_m2 = 7,
    MT_lightmap_light_m4 = 8,
    MT_detail_map = 9,
    MT_sphere_map = 10,
    MT_reflection_2layer = 11,
    MT_trans_add = 12,
    MT_trans_alphach = 13,
    MT_trans_alphach_ref = 14,
    MT_trans_vertex_alpha = 15,
    MT_trans_reflection_2layer = 16,
    MT_normalmap_solid = 17,
    MT_normalmap_trans_add = 18,
    MT_normalmap_trans_vertexalpha = 19,
    MT_parallaxmap_solid = 20,
    MT_parallaxmap_trans_add = 21,
    MT_parallaxmap_trans_vertexalpha = 22,
    MT_onetexture_blend = 23,
    MT_sprite_color_modulate = 24,
    MT_sprite_color_add = 25,
    MT_sprite_2t_alpha_modulate_color_modulate = 26,
    MT_sprite_2t_alpha_modulate_color_add = 27,
    MT_sprite_2t_alpha_modulate_color2 = 28,
};

constexpr s32 BuiltInMaterialTypeCount = 29;
constexpr u32 MaterialMaxTextures = 4;

// The registry name of a built-in type; null outside 0 to 28.
const char* getBuiltInMaterialTypeName(s32 type);

// One texture layer. The layer does not hold its texture: the node owning the material keeps the
// texture alive. The texture matrix is private to the layer and allocated on first need.
struct MaterialLayer
{
    ITextureHolder* texture = nullptr; // an image texture of the content layer
    Matrix4* textureMatrix = nullptr;  // null means identity
    u8 wrapMode = 0;                   // 0 repeat, 1 clamp, 2 clamp to edge, 3 clamp to border, 4 mirrored
    bool bilinearFilter = true;
    bool trilinearFilter = false;
    u8 anisotropicFilter = 0; // 0 means 1
    u8 reserved = 0;          // copied and compared only

    MaterialLayer() = default;
    MaterialLayer(const MaterialLayer& other) { *this = other; }
    ~MaterialLayer() { delete textureMatrix; }
    MaterialLayer& operator=(const MaterialLayer& other);

    // Allocates the matrix (as the identity) when the layer has none yet.
    Matrix4& getTextureMatrix();
    // The identity when the layer has no matrix.
    const Matrix4& getTextureMatrix() const;
    void setTextureMatrix(const Matrix4& matrix);
};

struct Material
{
    s32 type = MT_solid;
    Color ambientColor{0xFFFFFFFF};
    Color diffuseColor{0xFFFFFFFF};
    Color emissiveColor{0x00000000};
    Color specularColor{0xFFFFFFFF}; // used only when shininess is not 0
    f32 shininess = 0.0f;
    f32 typeParam = 0.0f;
    f32 typeParam2 = 0.0f;
    f32 thickness = 1.0f; // point size and line width
    MaterialLayer layers[MaterialMaxTextures];
    s32 usedLayerCount = 4; // leading layers that are copied, compared and bound
    u8 colorMask = 15;      // bit 1 red, bit 2 green, bit 3 blue, bit 0 alpha
    u8 colorMaterial = 1;   // 0 none, 1 diffuse, 2 ambient, 3 emissive, 4 specular, 5 ambient and diffuse
    bool wireframe = false;
    bool pointCloud = false;
    bool gouraudShading = true;
    bool lighting = true;
    bool zWriteEnable = true;
    bool backfaceCulling = true;
    bool frontfaceCulling = false;
    bool fogEnable = false;
    bool normalizeNormals = false;
    bool additiveBlending = false;
    u8 zBuffer = 1;      // 0 off, 1 <=, 2 ==, 3 <, 4 !=, 5 >=, 6 >, 7 always
    u8 antiAliasing = 5; // 1|2 multisampling, 4 line smoothing, 8 point smoothing, 16 alpha to coverage

    Material() = default;
    Material(const Material& other) { *this = other; }
    // Layers at and above the source's usedLayerCount keep their previous contents.
    Material& operator=(const Material& other);

    // Field by field; layers by texture, settings and texture-matrix pointer.
    bool operator!=(const Material& other) const;
    bool operator==(const Material& other) const { return !(*this != other); }

    // usedLayerCount limited to 0..4, for loops over the layers.
    u32 getUsedLayerCount() const;
};
