// The level's weather effect as the level drives it: made once when the level is first shown,
// switched on by weather requests and off when their time runs out. The particle node class lives
// with the game's nodes; these three functions are the level's only contact with it.
#pragma once

#include "engine/core/String.h"

class BaseNode;

// A new weather node, child of the level, at (0, 0) and depth 5000, disabled, configured from the
// effect file; the level, as its parent, holds it.
BaseNode* createLevelWeather(BaseNode* level, const StringW& effectPath);
void setLevelWeatherEnabled(BaseNode* weather, bool enabled);
bool isLevelWeatherEnabled(const BaseNode* weather);
