// The play screen of a level ("scenes/GamePlayScene.qscn"): the stage the level is shown in, the
// upper panel with the stock counters and the time bar, and the order panel with its pages; the
// list templates it asks for; and its texts.
#pragma once

#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/SceneText.h"

#include <string>
#include <utility>
#include <vector>

void makeGamePlayScene(KitOutput& out);
// The templates of the play screen's lists, the goals list among them, for the common collection.
std::vector<SceneNodeText> gamePlayTemplates();
const std::vector<std::pair<std::string, std::string>>& gamePlaySceneTexts();
