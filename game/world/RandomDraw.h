// Draws of the level world from the shared generator, for ranges read from the configuration.
#pragma once

#include "engine/core/Types.h"
#include "game/shell/GameUtilities.h"

// An integer in [first, second], the ends taken in order whatever the document said; first without
// a generator.
s32 drawInRange(const IntPair& range);
// A float in [0, 1); 0 without a generator.
f32 drawUnitFloat();
