// The kit's objects configuration (buildings, workers, market) and the build-list tabs, with the
// dictionary entries of the buildings' display names.
#pragma once

#include "tools/kitgen/KitOutput.h"

#include <string>
#include <utility>
#include <vector>

void makeObjectDocuments(KitOutput& out);
const std::vector<std::pair<std::string, std::string>>& objectDocumentTexts();
