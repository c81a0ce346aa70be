/*
 * Produces the whole content kit into one KitOutput. It fills seven atlases first, then bakes the
 * fonts and paints the full-size pictures, then runs the sound, video, document and scene
 * generators. buildContactSheets rebuilds the same atlas list to write preview sheets, so both
 * entry points see identical frames.
 */
#include "tools/kitgen/Kit.h"

#include "tools/kitgen/AtlasBuilder.h"
#include "tools/kitgen/Documents.h"
#include "tools/kitgen/FontBaker.h"
#include "tools/kitgen/GamePlayScene.h"
#include "tools/kitgen/Icons.h"
#include "tools/kitgen/Landscape.h"
#include "tools/kitgen/Level1.h"
#include "tools/kitgen/MainMenuScene.h"
#include "tools/kitgen/MapScenes.h"
#include "tools/kitgen/MenuArt.h"
#include "tools/kitgen/Mockups.h"
#include "tools/kitgen/Palette.h"
#include "tools/kitgen/PlayerScenes.h"
#include "tools/kitgen/Scenes.h"
#include "tools/kitgen/SoundKit.h"
#include "tools/kitgen/TutorialContent.h"
#include "tools/kitgen/UiArt.h"
#include "tools/kitgen/VideoKit.h"
#include "tools/kitgen/WorldArt.h"

#include <vector>

namespace
{
// Each atlas is created with emplace_back and filled through back() before the next one is added;
// moving a fill call below a later emplace_back would put its frames in the wrong atlas. The Level
// 1 frames go into the shared Characters, Buildings and Env atlases, and "Characters1" writes
// below scenes/Characters/.
std::vector<AtlasBuilder> atlases()
{
    std::vector<AtlasBuilder> result;
    result.emplace_back("Common", "scenes/Common/");
    addInterfaceFrames(result.back());
    addIconFrames(result.back());
    addParticleFrames(result.back());
    result.emplace_back("MainMenu", "scenes/MainMenu/");
    addMainMenuFrames(result.back());
    result.emplace_back("MapMenu", "scenes/MapMenu/");
    addMapMenuFrames(result.back());
    result.emplace_back("GameMenu", "scenes/GameMenu/");
    addGameMenuFrames(result.back());
    result.emplace_back("Characters1", "scenes/Characters/");
    addCharacterFrames(result.back());
    addLevel1CharacterFrames(result.back());
    result.emplace_back("Buildings", "scenes/Buildings/");
    addBuildingFrames(result.back());
    addLevel1BuildingFrames(result.back());
    result.emplace_back("Env1", "scenes/Env1/");
    addEnvironmentFrames(result.back());
    addLevel1EnvironmentFrames(result.back());
    return result;
}

bool fonts(KitOutput& out)
{
    const Rgba outline = palette::woodOutline;
    const Rgba shade = withAlpha(palette::shadow, 0.55f);
    // Only Button, Caption and Title carry the outline and shade colours; the three plain styles
    // leave those fields zero or empty.
    const std::vector<FontStyle> fontStyles = {
        {"Small", "DejaVuSans.ttf", 14, 0.0f, {}, 0.0f, {}, 0},
        {"Body", "DejaVuSans.ttf", 18, 0.0f, {}, 0.0f, {}, 0},
        {"Text", "DejaVuSans.ttf", 24, 0.0f, {}, 0.0f, {}, 0},
        {"Button", "DejaVuSans-Bold.ttf", 24, 2.0f, outline, 2.0f, shade, 0},
        {"Caption", "DejaVuSerif-Bold.ttf", 32, 2.5f, outline, 2.0f, shade, 0},
        {"Title", "DejaVuSerif-Bold.ttf", 48, 3.0f, outline, 3.0f, shade, 1},
    };
    // Stops at the first style that fails to bake, so the styles after it are not made.
    for (const FontStyle& style : fontStyles)
        if (!bakeFont(style, out))
            return false;
    return true;
}

bool pictures(KitOutput& out)
{
    // ok stays on the right of each &&, so every picture is still painted and added after an
    // earlier one fails, and the result reports whether any failed.
    bool ok = true;
    LandscapeLook meadow;
    meadow.seed = 21;
    LandscapeLook riverside;
    riverside.seed = 22;
    riverside.river = true;
    riverside.village = false;
    riverside.warmth = 0.25f;
    riverside.sunX = 0.3f;
    LandscapeLook harvest;
    harvest.seed = 23;
    harvest.wheat = true;
    harvest.warmth = 0.8f;
    harvest.sunX = 0.2f;
    harvest.sunY = 0.3f;
    ok = out.addPng("scenes/Loading/Meadow.png", paintLandscape(1024, 768, meadow)) && ok;
    ok = out.addPng("scenes/Loading/Riverside.png", paintLandscape(1024, 768, riverside)) && ok;
    ok = out.addPng("scenes/Loading/Harvest.png", paintLandscape(1024, 768, harvest)) && ok;
    addLoadingBarFiles(out);
    LandscapeLook menu;
    menu.seed = 24;
    menu.warmth = 0.1f;
    ok = out.addPng("scenes/MainMenu/Background.png", paintLandscape(1024, 768, menu)) && ok;
    ok = out.addPng("scenes/MapMenu/MapBackground.png", paintMap(1024, 768)) && ok;
    ok = out.addPng("logos/Engine.png", paintEngineLogo(512, 256)) && ok;
    ok = out.addPng("logos/Title.png", paintTitleCard(1024, 768)) && ok;
    return ok;
}
} // namespace

// The atlases, fonts and pictures can fail and end the build early; with || short-circuiting, a
// font failure skips the pictures too. The generators after them return nothing here, so reaching
// them means the build reports true.
bool buildKit(KitOutput& out)
{
    for (const AtlasBuilder& atlas : atlases())
        if (!atlas.write(out))
            return false;
    if (!fonts(out) || !pictures(out))
        return false;
    makeSounds(out);
    makeVideos(out);
    makeDocuments(out);
    makeStartupScenes(out);
    makeTemplateCollections(out);
    makeMainMenuScene(out);
    makePlayerScenes(out);
    makeMapScenes(out);
    makeGamePlayScene(out);
    makeLevel1Documents(out);
    makeLevel1Scenes(out);
    makeTutorialContent(out);
    return true;
}

// Writes one PNG per atlas, named after the atlas, and tries every atlas even after one fails; the
// mockups are added without a result to check.
bool buildContactSheets(KitOutput& out)
{
    bool ok = true;
    for (const AtlasBuilder& atlas : atlases())
        ok = out.addPng(atlas.getName() + ".png", atlas.contactSheet(2, 1600)) && ok;
    addMockups(out);
    addLevel1Mockup(out);
    return ok;
}
