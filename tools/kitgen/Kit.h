// The whole sample content kit: every picture, font, sound, video and document, made in memory.
#pragma once

#include "tools/kitgen/KitOutput.h"

#include <string>

// False when a part could not be made (a font face missing, an encoder failing); a message is printed.
bool buildKit(KitOutput& out);
// Contact sheets of every atlas, enlarged, for looking at the art (not part of the kit).
bool buildContactSheets(KitOutput& out);
