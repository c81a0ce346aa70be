// How the game screen (1024 x 768 scene units, 1228 x 768 in wide mode) fits the driver's screen:
// the scene manager's position and scale and the black bars beside or above and below the picture,
// the game size chosen for a desktop, and the aspect-ratio state scene files lay themselves out by.
#pragma once

#include "engine/core/Dimension2D.h"
#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3.h"

struct GScreenAlignment
{
    Vector3 position;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Recti firstBar;  // left or top
    Recti secondBar; // right or bottom
    f32 screenRatio = 0.0f;
    f32 uiRatio = 0.0f;
    f32 diff = 0.0f;
};

// A screen within a tenth of the 4:3 ratio is stretched over the whole screen; a narrower one is
// scaled to its width with bars above and below; a wider one is scaled to its height, centred,
// with bars outside a centred 16:10 area.
GScreenAlignment computeScreenAlignment(s32 width, s32 height);

constexpr Dimension2D<s32> kBaseGameSize{1024, 768};
constexpr Dimension2D<s32> kWideGameSize{1228, 768};

// Wide mode needs "AutoWideMode" and a desktop wider than the wide screen plus 20 pixels.
bool isWideModeAllowed(bool autoWideMode, s32 desktopWidth);
Dimension2D<s32> chooseGameSize(bool autoWideMode, s32 desktopWidth);

// The desktop below this height (and at it) runs the game in full screen only.
constexpr s32 kFullScreenOnlyHeight = 850;

// 0 "Ratio_4/3", 1 "Ratio_3/2", 2 "Ratio_16/10", 3 "Ratio_16/9": the nearest of the four ratios,
// the smaller on a tie; below 4:3 and above 16:9 the outer ones.
u32 getAspectRatioIndex(s32 width, s32 height);
