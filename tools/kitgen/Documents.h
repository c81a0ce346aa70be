// The kit's documents: the dictionary, the global and logos configurations, the particle collection,
// the rain settings and the asset folder's README.
#pragma once

#include "tools/kitgen/KitOutput.h"

void makeDocuments(KitOutput& out);
