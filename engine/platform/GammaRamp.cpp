#include "engine/platform/GammaRamp.h"

#include <cmath>

void computeGammaRamp(u16 ramp[kGammaRampSize], f32 gamma, f32 brightness, f32 contrast)
{
    const f32 scale = 1.0f / (255.0f - contrast * 127.5f);
    const f32 exponent = gamma > 0.0f ? 1.0f / gamma : 0.0f;
    // Clamped before the integer conversion: a brightness far outside -4 .. 4 saturates every entry
    // anyway, and converting a huge float to an integer is undefined.
    f64 offset = std::trunc(f64(brightness) * 16383.75);
    if (!(offset > -200000.0))
        offset = -200000.0;
    else if (offset > 200000.0)
        offset = 200000.0;

    for (u32 i = 0; i < kGammaRampSize; ++i)
    {
        const f32 curve = std::pow(f32(i) * scale, exponent);
        // A contrast of 2 or more makes the scale infinite or negative: the curve is then not a
        // number or infinite, and saturates like any other out-of-range value.
        f64 value = std::floor(f64(curve) * 65535.0 + 0.5);
        if (std::isnan(value))
            value = 0.0;
        value += offset;
        if (value >= 65535.0)
            ramp[i] = 65535;
        else if (value < 0.0)
            ramp[i] = 0;
        else
            ramp[i] = u16(value);
    }
}

f32 estimateGamma(const u16 ramp[kGammaRampSize])
{
    f64 sum = 0.0;
    u32 count = 0;
    for (u32 i = 1; i < kGammaRampSize; ++i)
    {
        const u32 entry = ramp[i];
        if (entry == 0 || entry == 65535)
            continue;
        sum += std::log(f64(entry) / 65535.0) / std::log(f64(i) / 256.0);
        ++count;
    }
    if (count == 0 || sum == 0.0)
        return 1.0f;
    return f32(1.0 / (sum / count));
}
