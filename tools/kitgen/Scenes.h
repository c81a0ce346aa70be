// The start-up scene files (logos, loading screen, cursor) and the template collections of the kit.
#pragma once

#include "tools/kitgen/KitOutput.h"

void makeStartupScenes(KitOutput& out);
void makeTemplateCollections(KitOutput& out);
