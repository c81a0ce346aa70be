// The kit's tutorial and hint content: level 1's tutorial script, the tutorial dialogs, arrow, hole
// and hint cells of the common template collection, the quest-item slot and the window slot of
// on-road locations, the play screen's inventory and building hint, the hint icons and the texts.
#pragma once

#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/SceneText.h"

#include <string>
#include <utility>
#include <vector>

// "levels/level1/Tutorial.xml" and the pictures the templates below name.
void makeTutorialContent(KitOutput& out);
// The tutorial dialogs, arrow and hole, the hint cell and arrow, and the inventory's item slot.
std::vector<SceneNodeText> tutorialTemplates();
// "SlotHint", the window slot on-road locations clone, and the item it shows, for a level's templates.
std::vector<SceneNodeText> windowSlotTemplates();
// The play screen's quest-item inventory (under "UpperPanel") and building hint (for "GameMenu", once
// the game registers the hint panel's class).
SceneNodeText inventoryNode();
SceneNodeText buildingHintNode();
const std::vector<std::pair<std::string, std::string>>& tutorialTexts();
