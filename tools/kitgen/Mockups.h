// Mock-ups of a few screens put together from the kit's pictures and faces the way the scene files
// arrange them, for judging the look before the nodes that draw them exist. Not part of the kit.
#pragma once

#include "tools/kitgen/KitOutput.h"

void addMockups(KitOutput& out);
