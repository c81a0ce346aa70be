// The front-end scenes above the main menu: the player selection and name entry, the options, the
// credits, the quit question and the achievements; the player list's template and their texts.
#pragma once

#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/SceneText.h"

#include <string>
#include <utility>
#include <vector>

void makePlayerScenes(KitOutput& out);
// The list of players: a framed column of ten rows, the highlighted one marked.
SceneNodeText playerListTemplate();
// Dictionary entries of these scenes.
const std::vector<std::pair<std::string, std::string>>& playerSceneTexts();
