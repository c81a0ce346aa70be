#include "tools/kitgen/Documents.h"
#include "tools/kitgen/TutorialContent.h"

#include "tools/kitgen/GamePlayScene.h"
#include "tools/kitgen/Level1.h"
#include "tools/kitgen/ObjectDocuments.h"
#include "tools/kitgen/PlayerScenes.h"
#include "tools/kitgen/SceneText.h"
#include "tools/kitgen/XmlText.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// Game-wide texts. Keys between percent signs in scene files and code are replaced by these; "#p"
// marks where an argument goes.
const std::vector<std::pair<std::string, std::string>> kTexts = {
    {"PunctuationMarks", "-.,;:!?"},
    {"IsCharWrapOn", "false"},
    {"TitleName", "Farrowdale"},
    {"ThousandsDelimiter", ","},
    {"Loading", "Loading..."},
    {"MainMenu_WelcomeTxt", "Welcome, #p!"},
    {"MainMenu_NewGame", "Play"},
    {"MainMenu_ChangePlayer", "Players"},
    {"MainMenu_Options", "Options"},
    {"MainMenu_Achievements", "Achievements"},
    {"MainMenu_Quit", "Quit"},
    {"GamePlay_LEVEL", "Level #p"},
    {"Level_End", "Level #p complete"},
    {"number_etaps", "Stages passed: #p"},
    {"Warning", "Warning"},
    {"OkBtn", "OK"},
    {"Yes", "Yes"},
    {"No", "No"},
    {"ProfilesDamaged", "The saved players could not be read, so the list of players starts afresh."},
    {"LevelNotPlayable", "Level #p could not be loaded: its files are missing or damaged. Back to the map."},
    {"SelectPlayer_WantDelete", "Do you really want to remove this player?"},
    {"Options_On", "On"},
    {"Options_Off", "Off"},
    {"Options_CantGoWindow", "The screen is too small to play in a window."},
    {"WarningTutorialRestart", "The tutorial setting applies when the level starts again."},
    {"AdventureModeDesc", "Adventure: build at your own pace and earn a medal for every level you finish in time."},
    {"HeroicModeDesc", "Heroic: shorter time limits for builders who know the valley well."},
    {"QuitConfirmation", "Do you really want to quit?"},
    {"QuitConfirmationTitle", "Leave the level"},
    {"RestartConfirmationTitle", "Start again"},
    {"QuitConfirmationRemoveProgress", "Do you really want to leave? What you built in this level will be lost."},
    {"RestartConfirmationRemoveProgress", "Do you really want to start again? What you built in this level will be lost."},
};

void dictionary(KitOutput& out)
{
    XmlText xml;
    xml.open("Dictionary");
    for (const auto& [key, value] : kTexts)
        xml.textElement("s", {{"n", key}}, value);
    for (const auto& [key, value] : playerSceneTexts())
        xml.textElement("s", {{"n", key}}, value);
    for (const auto& [key, value] : objectDocumentTexts())
        xml.textElement("s", {{"n", key}}, value);
    for (const auto& [key, value] : gamePlaySceneTexts())
        xml.textElement("s", {{"n", key}}, value);
    for (const auto& [key, value] : level1Texts())
        xml.textElement("s", {{"n", key}}, value);
    for (const auto& [key, value] : tutorialTexts())
        xml.textElement("s", {{"n", key}}, value);
    xml.close();
    out.addText("strings/Dictionary.xml", xml.str());
}

void globalConfig(KitOutput& out)
{
    XmlText xml;
    xml.open("GlobalConfig");
    const auto value = [&](const std::string& name, const std::string& v) { xml.leaf(name, {{"Value", v}}); };
    value("AllowDestroyFromLevel", "5");
    value("AllowQuestBoxFromLevel", "8");
    value("AllowUniqUpIncomeFromLevel", "7");
    value("AllowUniqUpGuestsFromLevel", "8");
    value("AllowUniqUp3FromLevel", "1");
    value("LevelCompletedProgressBarTime", "4000");
    // One setting for all 45 levels: the "Env1" environment atlas, its weather and music number 0.
    xml.open("Settings");
    xml.open("Setting", {{"Index", "0"}, {"Name", "Env1"}, {"Effect", "levels/common/Effects/Rain.xml"}});
    xml.leaf("Levels", {{"Start", "0"}, {"End", "44"}});
    xml.close();
    xml.close();
    value("HiglightImpendingTime", "2000");
    // Loading pictures by the level from which they may be shown ("scenes/Loading/" + name).
    xml.open("IntroSceneBackgrounds");
    xml.leaf("Setting", {{"Level", "0"}, {"Name", "Meadow.png"}});
    xml.leaf("Setting", {{"Level", "5"}, {"Name", "Riverside.png"}});
    xml.leaf("Setting", {{"Level", "15"}, {"Name", "Harvest.png"}});
    xml.close();
    value("ObjectivesGroupChangeTime", "3000");
    value("DistanceBetweenElementsInServeAreaHull", "15");
    value("DistanceImpendingPoinPath", "30");
    value("TimeClearImpendingPoinPath", "50");
    value("ServeAreaSplineRoundingFactor", "1");
    value("ServeAreaBuildingsShift", "20");
    value("ServeAreaHullShowDelay", "500");
    value("ServeAreaHullHideDelay", "2000");
    value("QuestDialogueMusicThrottleValue", "0.4");
    value("QuestDialogueSoundsThrottleValue", "0.6");
    value("SpeechSoundStartDelay", "200");
    value("SpeechSoundStopDelay", "500");
    value("TimeTutorialSkipDelay", "1000");
    value("RespawnDestroyPosition", "0,-24");
    value("RespawnProducePosition", "24,8");
    value("HighlightNextOnroadTime", "1000");
    value("WorkerStandTime", "3000");
    value("WorkerHappyTime", "3000");
    value("WorkerMagicWorkTime", "5000");
    value("EndLevelHappyTime", "3000");
    value("EndLevelLockClickTime", "1500");
    value("DirigibleSpeed", "40");
    value("DirigibleFirstArrivalTime", "20");
    value("DirigibleDelay", "60");
    // Explicitly opened and closed: its reader reads up to the closing tag.
    xml.open("EndStageModifiers");
    xml.close();
    value("QuestObjectiveHint", "QuestObjectiveHint");
    xml.close();
    out.addText("levels/common/GlobalConfig.xml", xml.str());
}

void logos(KitOutput& out)
{
    XmlText xml;
    xml.open("Logos");
    xml.leaf("Logo", {{"Image", "logos/Engine.png"},
                      {"Time", "2500"},
                      {"Skippable", "true"},
                      {"Stretched", "false"},
                      {"BgColor", "ff1f3324"}});
    xml.leaf("Logo", {{"Image", "logos/Title.png"},
                      {"Time", "3000"},
                      {"Skippable", "true"},
                      {"Stretched", "true"},
                      {"BgColor", "ff000000"}});
    xml.close();
    out.addText("logos/Logos.xml", xml.str());
}

struct Emitter
{
    std::string type;
    std::vector<Prop> props;
};

// Emitters found by name by the particle-system nodes; every lifetime and rate is above zero. Their
// pictures are Common atlas frames, named relative to this file.
void particles(KitOutput& out)
{
    const std::vector<Emitter> emitters = {
        {"PointEmitter",
         {{"string", "Name", "Sparkles"},
          {"atlasTexture", "AtlasTexture", "Common/Sparkle.png"},
          {"vector2d", "PPSRange", "8;12"},
          {"vector2d", "LifeTimeRange", "600;1200"},
          {"vector2d", "VelocityYRange", "-40;-10"},
          {"vector2d", "AngVelocityRange", "-90;90"},
          {"color", "ColorEnd", "00ffffff"},
          {"vector2d", "ScaleRange", "0.9;0.2"},
          {"vector2d", "RadiusRange", "4;30"}}},
        {"PointEmitter",
         {{"string", "Name", "Smoke"},
          {"atlasTexture", "AtlasTexture", "Common/Smoke.png"},
          {"vector2d", "PPSRange", "3;5"},
          {"vector2d", "LifeTimeRange", "2500;3500"},
          {"vector2d", "VelocityXRange", "4;14"},
          {"vector2d", "VelocityYRange", "-40;-24"},
          {"vector2d", "AngVelocityRange", "-20;20"},
          {"color", "ColorStart", "b0ffffff"},
          {"color", "ColorEnd", "00ffffff"},
          {"vector2d", "ScaleRange", "0.4;1.5"},
          {"vector2d", "StartScaleTimeRange", "150;300"},
          {"vector2d", "RadiusRange", "0;4"}}},
        {"RectangleEmitter",
         {{"string", "Name", "Coins"},
          {"atlasTexture", "AtlasTexture", "Common/Coin.png"},
          {"vector2d", "PPSRange", "10;14"},
          {"vector2d", "LifeTimeRange", "800;1100"},
          {"vector2d", "VelocityXRange", "-30;30"},
          {"vector2d", "VelocityYRange", "-150;-100"},
          {"vector2d", "AccelerationYRange", "220;260"},
          {"vector2d", "AngVelocityRange", "-180;180"},
          {"color", "ColorEnd", "40ffffff"},
          {"vector2d", "XRange", "0;20"},
          {"vector2d", "YRange", "0;4"}}},
        {"RectangleEmitter",
         {{"string", "Name", "Leaves"},
          {"atlasTexture", "AtlasTexture", "Common/Leaf.png"},
          {"vector2d", "PPSRange", "2;4"},
          {"vector2d", "LifeTimeRange", "4000;6000"},
          {"string", "ColorsRange", "00ffffff;ffffffff;ffffffff;00ffffff"},
          {"vector2d", "VelocityXRange", "15;35"},
          {"vector2d", "VelocityYRange", "20;40"},
          {"vector2d", "VelocityRotationAngleRange", "-20;20"},
          {"vector2d", "AngleRange", "0;360"},
          {"vector2d", "AngVelocityRange", "-60;60"},
          {"vector2d", "XRange", "0;500"},
          {"vector2d", "YRange", "0;10"}}},
        {"EllipseEmitter",
         {{"string", "Name", "Fireflies"},
          {"atlasTexture", "AtlasTexture", "Common/Glow.png"},
          {"vector2d", "PPSRange", "4;6"},
          {"vector2d", "LifeTimeRange", "1800;2600"},
          {"vector2d", "VelocityXRange", "-12;12"},
          {"vector2d", "VelocityYRange", "-12;12"},
          {"color", "ColorStart", "ffffef90"},
          {"color", "ColorEnd", "00ffef90"},
          {"vector2d", "ScaleRange", "0.4;0.15"},
          {"vector2d", "XRange", "40;70"},
          {"vector2d", "YRange", "20;35"}}},
        {"PointEmitter",
         {{"string", "Name", "Dust"},
          {"atlasTexture", "AtlasTexture", "Common/Dust.png"},
          {"vector2d", "PPSRange", "6;10"},
          {"vector2d", "LifeTimeRange", "700;1200"},
          {"vector2d", "VelocityXRange", "-40;40"},
          {"vector2d", "VelocityYRange", "-30;-5"},
          {"color", "ColorStart", "c0ffffff"},
          {"color", "ColorEnd", "00ffffff"},
          {"vector2d", "ScaleRange", "0.5;1.3"},
          {"vector2d", "RadiusRange", "0;16"}}},
    };
    XmlText xml;
    xml.open("ParticleCollection");
    for (const Emitter& emitter : emitters)
    {
        xml.open("ParticleEmitter", {{"Type", emitter.type}});
        xml.open("Properties");
        for (const Prop& p : emitter.props)
            xml.leaf(p.type, {{"Name", p.name}, {"Value", p.value}});
        xml.close();
        xml.close();
    }
    xml.close();
    out.addText("scenes/ParticleCollection.xml", xml.str());
}

// The level's rain, read by the weather node.
void rain(KitOutput& out)
{
    XmlText xml;
    xml.open("WeatherParticle");
    const auto value = [&](const std::string& name, const std::string& v) { xml.leaf(name, {{"Value", v}}); };
    value("EmitRectangleXSize", "-100 1124");
    value("EmitRectangleYSize", "-10 0");
    value("CenterPoint", "700 3000");
    value("ParticleVelRange", "520 680");
    value("ParticleAccRange", "0 0");
    value("ParticleAngularVelocityRange", "0 0");
    value("ParticleNormalDeltaRange", "0 3");
    value("ParticleNormalDeltaPeriodRange", "500 900");
    value("ParticleLifetimeRange", "1100 1500");
    value("PPS", "160");
    xml.open("ParticleTimeline");
    for (const char* axis : {"ScaleX", "ScaleY"})
    {
        xml.open(axis);
        xml.leaf("k", {{"T", "0"}, {"V", "1"}});
        xml.leaf("k", {{"T", "1"}, {"V", "1"}});
        xml.close();
    }
    xml.open("ColorA");
    xml.leaf("k", {{"T", "0"}, {"V", "0"}});
    xml.leaf("k", {{"T", "0.15"}, {"V", "0.7"}});
    xml.leaf("k", {{"T", "0.85"}, {"V", "0.7"}});
    xml.leaf("k", {{"T", "1"}, {"V", "0"}});
    xml.close();
    xml.close();
    value("Texture", "scenes/Common/Raindrop.png");
    xml.close();
    out.addText("levels/common/Effects/Rain.xml", xml.str());
}

void readme(KitOutput& out)
{
    out.addText("README.md",
                "# The sample content kit\n"
                "\n"
                "Everything in this folder is made by `tools/kitgen` from code: the pictures are painted\n"
                "procedurally, the sounds and music are synthesised, the videos are rendered and encoded, and the\n"
                "bitmap fonts are rendered from the DejaVu fonts of the Debian package `fonts-dejavu-core`\n"
                "(Bitstream Vera and DejaVu font licence; the glyph pictures are renderings of those fonts).\n"
                "Nothing here is taken from another game.\n"
                "\n"
                "Do not edit these files by hand: change the generator and run\n"
                "\n"
                "    build/tools/kitgen/kitgen assets\n"
                "\n"
                "A test runs the generator and checks that its output equals this folder byte for byte.\n"
                "The build packs this folder into `assets.qca` (the `assets_qca` target).\n"
                "\n"
                "Conventions:\n"
                "- Atlas frames are named from the asset root (\"scenes/Common/ButtonGreenNormal.png\"); scene\n"
                "  files in `scenes/` name them relative to themselves (\"Common/ButtonGreenNormal.png\"), a\n"
                "  level's files in `levels/levelN/` likewise (\"../../scenes/Env1/GrassTile.png\").\n"
                "- A level N is its folder `levels/levelN/` (\"Level.qscn\", \"Templates.qscn\",\n"
                "  \"LevelConfiguration.xml\") and its sound pack \"sounds/SoundPackLevelN.xml\".\n"
                "- Animation frames end in four digits (\"WorkerWalk0000.png\" to \"WorkerWalk0003.png\").\n"
                "- Depth: scene content stays below 800; message-box templates draw at 800 to 830; the game\n"
                "  cursor draws at 10000.\n");
}
} // namespace

void makeDocuments(KitOutput& out)
{
    dictionary(out);
    globalConfig(out);
    logos(out);
    particles(out);
    rain(out);
    readme(out);
    makeObjectDocuments(out);
}
