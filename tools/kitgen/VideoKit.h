// The kit's two short videos: Theora pictures with a Vorbis sound track in one Ogg file each.
#pragma once

#include "tools/kitgen/KitOutput.h"

void makeVideos(KitOutput& out);
