// One dynamic light of the fixed-function pipeline.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3.h"

enum LightType : s32
{
    LT_point = 0,
    LT_spot = 1,
    LT_directional = 2,
};

// A plain record: every field starts at zero (a point light at the origin).
struct Light
{
    ColorF ambientColor;
    ColorF diffuseColor;
    ColorF specularColor;
    f32 constantAttenuation = 0.0f;
    f32 linearAttenuation = 0.0f;
    f32 quadraticAttenuation = 0.0f;
    f32 radius = 0.0f;
    f32 outerCone = 0.0f; // degrees
    f32 innerCone = 0.0f; // degrees
    f32 falloff = 0.0f;
    u8 flag = 0; // not read by the drivers
    s32 type = LT_point;
    Vector3 position;
    Vector3 direction;
};
