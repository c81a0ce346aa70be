// Sample level 1: its configuration with objectives, its sound packs, its level scene and templates,
// the build-list and hire buttons it adds to the common template collection, its texts and the art
// the other atlases lack.
#pragma once

#include "tools/kitgen/AtlasBuilder.h"
#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/SceneText.h"

#include <string>
#include <utility>
#include <vector>

// "levels/level1/LevelConfiguration.xml", "sounds/SoundPackLevel1.xml", "sounds/CommonPhrases.xml"
// and their sound files.
void makeLevel1Documents(KitOutput& out);
// "levels/level1/Level.qscn" and "levels/level1/Templates.qscn".
void makeLevel1Scenes(KitOutput& out);
// The items of "scenes/TemplateCollection.qscn" the level's descriptions name: the cottages'
// build-list buttons and the hire offer's button.
std::vector<SceneNodeText> level1CollectionTemplates();
// Dictionary entries: the objective texts and the level's goal texts.
const std::vector<std::pair<std::string, std::string>>& level1Texts();

// Pictures the level needs beyond the shared ones.
void addLevel1CharacterFrames(AtlasBuilder& atlas);
void addLevel1BuildingFrames(AtlasBuilder& atlas);
void addLevel1EnvironmentFrames(AtlasBuilder& atlas);
// A picture of the level as the play screen shows it, for looking at the layout.
void addLevel1Mockup(KitOutput& out);
// Pieces of the level's art the mock-up shows again.
Canvas paintLevel1Scaffold(int stage);
Canvas paintLevel1BrokenOverlay();
Canvas paintLevel1WorkerFacing(int frame, bool front);

// The layout shared by the level scene, its mock-up and the tests' expectations.
namespace level1
{
struct Spot
{
    const char* name;
    double x, y; // the top-left corner of the building on the field
};
constexpr double kFieldWidth = 1024, kFieldHeight = 768;
constexpr double kCellSize = 32;
constexpr double kBuildingWidth = 160, kBuildingHeight = 144;
// Where the workers stand at a building, from its corner: on the road in front of it.
constexpr double kArrivalX = 80, kArrivalY = 160;
const std::vector<Spot>& places();
const Spot& office();
} // namespace level1
