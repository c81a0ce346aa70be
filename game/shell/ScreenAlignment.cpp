// Game screen alignment, game size and aspect-ratio choice.
#include "game/shell/ScreenAlignment.h"

#include <cmath>

// uiRatio always comes from the base 1024 x 768 size, in wide mode too. The three cases are chosen
// by diff, the relative distance of the screen ratio from it.
GScreenAlignment computeScreenAlignment(s32 width, s32 height)
{
    GScreenAlignment result;
    const f32 uiWidth = f32(kBaseGameSize.width);
    const f32 uiHeight = f32(kBaseGameSize.height);
    result.uiRatio = uiWidth / uiHeight;
    if (width <= 0 || height <= 0)
    {
        // No picture to fit (a minimised window): nothing is drawn, so nothing needs bars.
        result.scale = Vector3(0.0f, 0.0f, 1.0f);
        return result;
    }
    const f32 uiRatio = result.uiRatio;
    const f32 screenRatio = f32(width) / f32(height);
    // The ratio is a float, the fits are taken from it in double: 1024 / (4/3) gives 767.
    const s32 heightFit = s32(f64(width) / f64(uiRatio));
    const s32 widthFit = s32(f64(height) * f64(uiRatio));
    const f32 diff = std::fabs(screenRatio - uiRatio) / uiRatio;
    result.screenRatio = screenRatio;
    result.diff = diff;

    if (diff < 0.1f)
    {
        // For 1280 x 1024 (ratio 1.25), diff is 0.0625, so the picture is stretched unevenly and
        // both bars have zero width at the screen edges.
        result.scale = Vector3(f32(width) / uiWidth, f32(height) / uiHeight, 1.0f);
        result.firstBar = Recti(0, 0, 0, height);
        result.secondBar = Recti(width, 0, width, height);
    }
    else if (widthFit > width)
    {
        // For 1024 x 1024, widthFit is 1365 > 1024, so the scale is 1 and heightFit is 767. y is
        // (1024 - 767) / 2 = 128.5, giving bars over rows 0..128 and 895..1024.
        const f32 s = f32(width) / uiWidth;
        const f32 y = f32(height - heightFit) * 0.5f;
        result.position = Vector3(0.0f, y, 0.0f);
        result.scale = Vector3(s, s, 1.0f);
        result.firstBar = Recti(0, 0, width, s32(y));
        result.secondBar = Recti(0, s32(y) + heightFit, width, height);
    }
    else
    {
        // For 1920 x 1080, widthFit is 1440, the scale is 1.40625 and x is 240. The bars do not
        // cover that 240-pixel margin. A 16:10 area is 1728 wide, leaving about 96 pixels each
        // side, which ceil plus 1 rounds up to cover the partial pixel.
        const f32 s = f32(height) / uiHeight;
        const f32 x = f32(width - widthFit) * 0.5f;
        result.position = Vector3(x, 0.0f, 0.0f);
        result.scale = Vector3(s, s, 1.0f);
        const f32 t = (screenRatio - 1.6f) / screenRatio;
        const f32 v = f32(width) * t * 0.5f;
        const s32 bar = s32(std::ceil(v)) + 1;
        result.firstBar = Recti(0, 0, bar, height);
        result.secondBar = Recti(width - bar, 0, width, height);
    }
    return result;
}

// With the wide width of 1228, a desktop of 1248 is refused and 1249 allowed.
bool isWideModeAllowed(bool autoWideMode, s32 desktopWidth)
{
    return autoWideMode && desktopWidth > kWideGameSize.width + 20;
}

Dimension2D<s32> chooseGameSize(bool autoWideMode, s32 desktopWidth)
{
    return isWideModeAllowed(autoWideMode, desktopWidth) ? kWideGameSize : kBaseGameSize;
}

// A height of 0 or below gives 0. The strict comparison keeps the smaller index on a tie. 1280 x
// 800 gives 2, 1366 x 768 (about 1.7786) gives 3, and 1.4 gives 0, being nearer 4:3 than 3:2.
u32 getAspectRatioIndex(s32 width, s32 height)
{
    static const f32 ratios[4] = {1.3333334f, 1.5f, 1.6f, 1.7777778f};
    if (height <= 0)
        return 0;
    const f32 r = f32(width) / f32(height);
    if (r < ratios[0])
        return 0;
    if (r > ratios[3])
        return 3;
    u32 best = 0;
    for (u32 i = 1; i < 4; ++i)
    {
        if (std::fabs(r - ratios[i]) < std::fabs(r - ratios[best]))
            best = i;
    }
    return best;
}
