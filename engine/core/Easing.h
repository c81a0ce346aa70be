// The 31 easing curves that shape every animated value, chosen by index in scene and animation
// files. Each maps a normalised time t to a value from begin to begin + change.
#pragma once

#include "engine/core/Types.h"

using EasingFunction = f32 (*)(f32 t, f32 begin, f32 change);

constexpr u32 EASING_COUNT = 31;

// Stored indices: the order is part of the file formats.
extern const EasingFunction EasingTable[EASING_COUNT];

// The curve of an index, null above 30.
EasingFunction getEasingFunction(u32 index);
// The curve's value; begin for an index above 30.
f32 evaluateEasing(u32 index, f32 t, f32 begin, f32 change);

f32 easeLinear(f32 t, f32 b, f32 c);
f32 easeQuadIn(f32 t, f32 b, f32 c);
f32 easeQuadOut(f32 t, f32 b, f32 c);
f32 easeQuadInOut(f32 t, f32 b, f32 c);
f32 easeCubicIn(f32 t, f32 b, f32 c);
f32 easeCubicOut(f32 t, f32 b, f32 c);
f32 easeCubicInOut(f32 t, f32 b, f32 c);
f32 easeQuartIn(f32 t, f32 b, f32 c);
f32 easeQuartOut(f32 t, f32 b, f32 c);
f32 easeQuartInOut(f32 t, f32 b, f32 c);
f32 easeQuintIn(f32 t, f32 b, f32 c);
f32 easeQuintOut(f32 t, f32 b, f32 c);
f32 easeQuintInOut(f32 t, f32 b, f32 c);
f32 easeExpoIn(f32 t, f32 b, f32 c);
f32 easeExpoOut(f32 t, f32 b, f32 c);
f32 easeExpoInOut(f32 t, f32 b, f32 c);
f32 easeSineIn(f32 t, f32 b, f32 c);
f32 easeSineOut(f32 t, f32 b, f32 c);
f32 easeSineInOut(f32 t, f32 b, f32 c);
f32 easeCircIn(f32 t, f32 b, f32 c);
f32 easeCircOut(f32 t, f32 b, f32 c);
f32 easeCircInOut(f32 t, f32 b, f32 c);
f32 easeElasticIn(f32 t, f32 b, f32 c);
f32 easeElasticOut(f32 t, f32 b, f32 c);
f32 easeElasticInOut(f32 t, f32 b, f32 c);
f32 easeBounceIn(f32 t, f32 b, f32 c);
f32 easeBounceOut(f32 t, f32 b, f32 c);
f32 easeBounceInOut(f32 t, f32 b, f32 c);
f32 easeBackIn(f32 t, f32 b, f32 c);
f32 easeBackOut(f32 t, f32 b, f32 c);
f32 easeBackInOut(f32 t, f32 b, f32 c);
