// The play screen of a level ("scenes/GamePlayScene.qscn"): the stage the level is shown in, the
// upper panel with the stock counters and the time bar, and the order panel with its pages; the
// list templates it asks for; and its texts.
#pragma once

#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/SceneText.h"

#include <string>
#include <utility>
#include <vector>

// The order panel's place on the screen: a strip along the bottom, right of the Goals and Menu
// buttons (150 wide at x 10) with its frame. The tutorial points into it.
inline constexpr double kPanelX = 192;
inline constexpr double kPanelY = 600;
inline constexpr double kPanelWidth = 800;
inline constexpr double kPanelHeight = 160;
// The upper panel's counters start with the gold's icon (kCounterIcon square) at kCountersX;
// the Goals button (150 x 48) sits left of the order panel. The tutorial points at both.
inline constexpr double kCountersX = 240;
inline constexpr double kCountersY = 4;
inline constexpr double kCounterIcon = 36;
inline constexpr double kGoalsButtonX = 10, kGoalsButtonY = 640;

void makeGamePlayScene(KitOutput& out);
// A burst of stars that flies apart from (x, y) when the node gets the state, after delayMs.
SceneNodeText fireworks(const std::string& name, const std::string& state, double x, double y, double z,
                        uint32_t colour, int delayMs);
// The templates of the play screen's lists, the goals list among them, for the common collection.
std::vector<SceneNodeText> gamePlayTemplates();
const std::vector<std::pair<std::string, std::string>>& gamePlaySceneTexts();
