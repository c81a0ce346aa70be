// The display's gamma ramp as 256 16-bit entries per colour channel: built from a gamma,
// brightness and contrast, and a channel's gamma estimated back from a ramp.
#pragma once

#include "engine/core/Types.h"

constexpr u32 kGammaRampSize = 256;

// gamma <= 0 flattens the curve (every entry takes the brightness offset over full scale).
// contrast 0 and brightness 0 with gamma 1 give the straight ramp 0 .. 65535.
void computeGammaRamp(u16 ramp[kGammaRampSize], f32 gamma, f32 brightness, f32 contrast);

// The mean of ln(entry / 65535) / ln(i / 256) over the entries that are neither 0 nor 65535,
// inverted; 1 when no entry counts.
f32 estimateGamma(const u16 ramp[kGammaRampSize]);
