/*
 * Holds the built-in material type names, the copy rules of texture layers and the material's copy
 * and inequality. A layer owns its texture matrix, allocating it on first non-const access and
 * deep-copying it on assignment. The material's copy and comparison go over the used layers only.
 */
#include "engine/video/Material.h"

namespace
{
// Indexed by MaterialType value, so the order must match the enum, with BuiltInMaterialTypeCount
// entries.
const char* const builtInMaterialTypeNames[BuiltInMaterialTypeCount] = {
    "solid",
    "solid_2layer",
    "lightmap",
    "lightmap_add",
    "lightmap_m2",
    "lightmap_m4",
    "lightmap_light",
    "lightmap_light_m2",
    "lightmap_light_m4",
    "detail_map",
    "sphere_map",
    "reflection_2layer",
    "trans_add",
    "trans_alphach",
    "trans_alphach_ref",
    "trans_vertex_alpha",
    "trans_reflection_2layer",
    "normalmap_solid",
    "normalmap_trans_add",
    "normalmap_trans_vertexalpha",
    "parallaxmap_solid",
    "parallaxmap_trans_add",
    "parallaxmap_trans_vertexalpha",
    "onetexture_blend",
    "sprite_color_modulate",
    "sprite_color_add",
    "sprite_2t_alpha_modulate_color_modulate",
    "sprite_2t_alpha_modulate_color_add",
    "sprite_2t_alpha_modulate_color2",
};
} // namespace

const char* getBuiltInMaterialTypeName(s32 type)
{
    // Negative and out-of-range types get null rather than a read outside the table.
    if (type < 0 || type >= BuiltInMaterialTypeCount)
        return nullptr;
    return builtInMaterialTypeNames[type];
}

MaterialLayer& MaterialLayer::operator=(const MaterialLayer& other)
{
    if (this == &other)
        return *this;
    texture = other.texture;
    // The matrix is copied by value, never by sharing the source's pointer: an existing matrix is
    // overwritten in place, a missing one is allocated, and a source without one frees this
    // layer's.
    if (!other.textureMatrix)
    {
        delete textureMatrix;
        textureMatrix = nullptr;
    }
    else if (textureMatrix)
        *textureMatrix = *other.textureMatrix;
    else
        textureMatrix = new Matrix4(*other.textureMatrix);
    wrapMode = other.wrapMode;
    bilinearFilter = other.bilinearFilter;
    trilinearFilter = other.trilinearFilter;
    anisotropicFilter = other.anisotropicFilter;
    reserved = other.reserved;
    return *this;
}

Matrix4& MaterialLayer::getTextureMatrix()
{
    // Any non-const access allocates, so a layer read through a non-const reference gains a matrix
    // and from then on compares unequal, by pointer, to layers without one.
    if (!textureMatrix)
        textureMatrix = new Matrix4();
    return *textureMatrix;
}

const Matrix4& MaterialLayer::getTextureMatrix() const
{
    // Const access never allocates; a layer without a matrix gets the shared identity.
    return textureMatrix ? *textureMatrix : Matrix4::identity();
}

void MaterialLayer::setTextureMatrix(const Matrix4& matrix)
{
    getTextureMatrix() = matrix;
}

u32 Material::getUsedLayerCount() const
{
    // Negative counts give 0 and counts above 4 give 4; for example 7 yields 4 and -2 yields 0.
    if (usedLayerCount <= 0)
        return 0;
    return usedLayerCount > s32(MaterialMaxTextures) ? MaterialMaxTextures : u32(usedLayerCount);
}

Material& Material::operator=(const Material& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    ambientColor = other.ambientColor;
    diffuseColor = other.diffuseColor;
    emissiveColor = other.emissiveColor;
    specularColor = other.specularColor;
    shininess = other.shininess;
    typeParam = other.typeParam;
    typeParam2 = other.typeParam2;
    thickness = other.thickness;
    // Only the source's used layers are copied: with usedLayerCount 2, layers 2 and 3 of this
    // material keep their old textures and matrices.
    for (u32 i = 0; i < other.getUsedLayerCount(); ++i)
        layers[i] = other.layers[i];
    usedLayerCount = other.usedLayerCount;
    colorMask = other.colorMask;
    colorMaterial = other.colorMaterial;
    wireframe = other.wireframe;
    pointCloud = other.pointCloud;
    gouraudShading = other.gouraudShading;
    lighting = other.lighting;
    zWriteEnable = other.zWriteEnable;
    backfaceCulling = other.backfaceCulling;
    frontfaceCulling = other.frontfaceCulling;
    fogEnable = other.fogEnable;
    normalizeNormals = other.normalizeNormals;
    additiveBlending = other.additiveBlending;
    zBuffer = other.zBuffer;
    antiAliasing = other.antiAliasing;
    return *this;
}

bool Material::operator!=(const Material& b) const
{
    // Any differing scalar field, usedLayerCount included, decides at once, so the layer loop runs
    // only when both counts are equal.
    if (type != b.type || ambientColor != b.ambientColor || diffuseColor != b.diffuseColor ||
        emissiveColor != b.emissiveColor || specularColor != b.specularColor || shininess != b.shininess ||
        typeParam != b.typeParam || typeParam2 != b.typeParam2 || thickness != b.thickness ||
        wireframe != b.wireframe || pointCloud != b.pointCloud || gouraudShading != b.gouraudShading ||
        lighting != b.lighting || zBuffer != b.zBuffer || zWriteEnable != b.zWriteEnable ||
        backfaceCulling != b.backfaceCulling || frontfaceCulling != b.frontfaceCulling ||
        fogEnable != b.fogEnable || normalizeNormals != b.normalizeNormals ||
        additiveBlending != b.additiveBlending || antiAliasing != b.antiAliasing ||
        colorMask != b.colorMask || usedLayerCount != b.usedLayerCount || colorMaterial != b.colorMaterial)
        return true;
    // Layers beyond the used count are not looked at, so materials that differ only there compare
    // equal.
    for (u32 i = 0; i < getUsedLayerCount(); ++i)
    {
        const MaterialLayer& x = layers[i];
        const MaterialLayer& y = b.layers[i];
        // Matrices compare by pointer: separately allocated equal matrices count as different.
        if (x.texture != y.texture || x.wrapMode != y.wrapMode || x.bilinearFilter != y.bilinearFilter ||
            x.trilinearFilter != y.trilinearFilter || x.anisotropicFilter != y.anisotropicFilter ||
            x.reserved != y.reserved || x.textureMatrix != y.textureMatrix)
            return true;
    }
    return false;
}
