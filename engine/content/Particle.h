// One live particle: written by its emitter, advanced and drawn by the particle-system node.
#pragma once

#include "engine/core/Types.h"

struct Particle
{
    f32 positionX = 0.0f;
    f32 positionY = 0.0f;
    // Units per second.
    f32 velocityX = 0.0f;
    f32 velocityY = 0.0f;
    // Units per second squared.
    f32 accelerationX = 0.0f;
    f32 accelerationY = 0.0f;
    // Degrees, degrees per second, degrees per second squared.
    f32 angle = 0.0f;
    f32 angularVelocity = 0.0f;
    f32 angularAcceleration = 0.0f;
    f32 scale = 0.0f;
    // The scale reached at the end of the grow-in.
    f32 baseScale = 0.0f;
    // Milliseconds.
    f32 growInTimeLeft = 0.0f;
    f32 growInTime = 0.0f;
    // Scale units per second after the grow-in.
    f32 scaleSpeed = 0.0f;
    // Channels 0 to 1, and their change per second.
    f32 colorR = 0.0f;
    f32 colorG = 0.0f;
    f32 colorB = 0.0f;
    f32 colorA = 0.0f;
    f32 colorSpeedR = 0.0f;
    f32 colorSpeedG = 0.0f;
    f32 colorSpeedB = 0.0f;
    f32 colorSpeedA = 0.0f;
    // Milliseconds.
    u32 age = 0;
    u32 lifetime = 0;
};
