#include "tools/kitgen/MapScenes.h"

#include "tools/kitgen/GamePlayScene.h"
#include "tools/kitgen/MapArt.h"
#include "tools/kitgen/SceneText.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const std::string kCommon = "../atlases/Common.xml";
const std::string kMapAtlas = "../atlases/MapMenu.xml";
const std::string kButtonFont = "../fonts/Button.qfnt";
const std::string kTextFont = "../fonts/Text.qfnt";
const std::string kBodyFont = "../fonts/Body.qfnt";
const std::string kCaptionFont = "../fonts/Caption.qfnt";
const std::string kTitleFont = "../fonts/Title.qfnt";
const uint32_t kInk = 0xFF4A3520;

SceneNodeText button(const std::string& name, const std::string& templateName, const std::string& caption, double x,
                     double y, double z)
{
    SceneNodeText b("ButtonNode", name);
    b.position(x, y, z).prop("string", "TemplateName", templateName);
    if (!caption.empty())
        b.prop("stringw", "Text", caption);
    return b;
}

SceneNodeText panel(const std::string& name, double x, double y, double z, double width, double height)
{
    return nineGrid(name, "Common/PanelParchment.png", x, y, z, width, height, vec2(26, 26), vec2(26, 30));
}

// The stage of a screen that slides in from below and back: a control, as only controls pass the
// pointer and the keys on to the controls inside them.
SceneNodeText slidingStage(double height)
{
    SceneNodeText stage("ControlNode", "Scene");
    stage.bounds(1024, 768);
    const auto slide = [](double from, double to, int ms) {
        return keyFrames({{"vector3d", "Position", vec3(0, from, 0)}},
                         {{0, 0, -1, {vec3(0, from, 0)}}, {ms, 0, -1, {vec3(0, to, 0)}}});
    };
    stage.state({"NavTo", {slide(height, 0, 250)}});
    stage.state({"NavToSlide", {slide(height, 0, 250)}});
    stage.state({"NavBackFrom", {slide(0, height, 200)}});
    stage.state({"NavFromSlide", {slide(0, height, 200)}});
    return stage;
}

SceneNodeText dim()
{
    SceneNodeText d = screenDim(0, 0, 0, 0x90201008);
    for (const char* in : {"NavTo", "NavToSlide"})
        d.state({in, {fade(0x00FFFFFF, 0xFFFFFFFF, 200)}});
    for (const char* out : {"NavBackFrom", "NavFromSlide"})
        d.state({out, {fade(0xFFFFFFFF, 0x00FFFFFF, 200)}});
    return d;
}

// A screen above another: the scene root at depth z with the dimmed screen, and its sliding stage
// holding the parchment panel. The stage goes into the scene once filled.
struct PanelScreen
{
    SceneNodeText scene;
    SceneNodeText stage;
};

PanelScreen panelScreen(const std::string& type, const std::string& name, double z, double x, double y,
                        double width, double height)
{
    PanelScreen screen{sceneRoot(type, name, z), slidingStage(768)};
    screen.scene.uses(kCommon);
    screen.scene.child(dim());
    screen.stage.child(panel("Panel", x, y, 10, width, height));
    return screen;
}

void videoScene(KitOutput& out)
{
    SceneNodeText scene = sceneRoot("GVideoScene", "VideoScene", 900);
    SceneNodeText stage("BaseNode", "Scene");
    stage.bounds(1024, 768);
    stage.child(rectangle("Backdrop", 0, 0, 0, 1024, 768, 0xFF000000, 0));
    // Each clip fills the screen; its state starts it, so that the scene can tell at once whether it plays.
    const struct
    {
        const char* name;
        const char* file;
        double scale;
    } clips[] = {{"Clip1", "../videos/Clip1.ogv", 1024.0 / 320.0}, {"Clip2", "../videos/Clip2.ogv", 1024.0 / 200.0}};
    for (const auto& clip : clips)
    {
        SceneNodeText node("GVideoNode", clip.name);
        node.position(0, 0, 1).prop("vector3d", "Scale", vec3(clip.scale, clip.scale, 1));
        node.prop("filePath", "VideoFile", clip.file).prop("bool", "PlaySound", "true");
        node.state({std::string("Play") + clip.name, {setProps("StartAnimator", {{"bool", "Play", "true"}})}});
        stage.child(node);
    }
    scene.child(stage);
    out.addText("scenes/VideoScene.qscn", scene.document());
}

void inGameMenu(KitOutput& out)
{
    auto [scene, stage] = panelScreen("GInGameMenuScene", "InGameMenuScene", 400, 352, 110, 320, 560);
    SceneNodeText number("BaseNode", "LevelNumber");
    number.position(352, 130, 11).bounds(320, 48);
    number.child(text("Text", kCaptionFont, "", 0, 0, 0, 320, 48, 2, 2, kInk));
    stage.child(number);
    const struct
    {
        const char* name;
        const char* templateName;
        const char* caption;
    } buttons[] = {{"ResumeButton", "ButtonGreen", "Resume"},   {"RestartButton", "ButtonWood", "Restart"},
                   {"OptionsButton", "ButtonWood", "Options"},  {"ReturnToMapButton", "ButtonBlue", "Map"},
                   {"MainMenuButton", "ButtonBlue", "Main menu"}, {"ExitGameButton", "ButtonRed", "Quit"}};
    std::vector<SceneNodeText> column;
    for (int i = 0; i < 6; ++i)
        column.push_back(button(buttons[i].name, buttons[i].templateName, buttons[i].caption, 392, 196 + i * 76, 12));
    // The arrows move the focus up and down the column; the menu starts on Resume.
    chainNavigation({&column[0], &column[1], &column[2], &column[3], &column[4], &column[5]}, true);
    for (const SceneNodeText& entry : column)
        stage.child(entry);
    stage.prop("string", "DefaultFocusObjectName", "ResumeButton");
    scene.prop("string", "DefaultFocusObjectName", "Scene");
    scene.child(stage);
    out.addText("scenes/InGameMenuScene.qscn", scene.document());
}

void selectMode(KitOutput& out)
{
    auto [scene, stage] = panelScreen("GSelectModeScene", "SelectModeScene", 500, 232, 150, 560, 470);
    stage.child(text("Title", kCaptionFont, "Choose your way", 232, 172, 11, 560, 48, 2, 2, kInk));
    const struct
    {
        const char* label;
        const char* button;
        const char* caption;
        double y;
    } modes[] = {{"AdventureModeLabel", "AdventureModeButton", "Adventure", 250},
                 {"HeroicModeLabel", "HeroicModeButton", "Heroic", 320}};
    // Up and Down walk the two modes and OK; the focus starts on OK, which Enter also means here.
    const auto modeButton = [](const char* name, double y) {
        return button(name, "Options_OnOffButtonRed", "%Options_Off%", 612, y, 11);
    };
    SceneNodeText modeButtons[] = {modeButton(modes[0].button, modes[0].y), modeButton(modes[1].button, modes[1].y)};
    SceneNodeText ok = button("OkButton", "ButtonGreen", "%OkBtn%", 392, 536, 11);
    chainNavigation({&modeButtons[0], &modeButtons[1], &ok}, true);
    for (int i = 0; i < 2; ++i)
    {
        SceneNodeText label("ControlNode", modes[i].label);
        label.position(282, modes[i].y, 11).bounds(280, 52);
        label.child(text("Text", kTextFont, modes[i].caption, 0, 0, 0, 280, 52, 0, 2, kInk));
        stage.child(label);
        stage.child(modeButtons[i]);
    }
    SceneNodeText description = text("TextDescription", kTextFont, "", 272, 390, 11, 480, 130, 2, 2, kInk);
    description.prop("bool", "WordWrap", "true");
    stage.child(description);
    stage.child(ok);
    stage.prop("string", "DefaultFocusObjectName", "OkButton");
    scene.prop("string", "DefaultFocusObjectName", "Scene");
    scene.child(stage);
    out.addText("scenes/SelectModeScene.qscn", scene.document());
}

void levelCompleted(KitOutput& out)
{
    // As the other panel screens: a picture behind the dimming, the parchment panel and its title on
    // the ribbon; music after the fanfare, and stars flying from the result when the level is won.
    SceneNodeText scene = sceneRoot("GLevelCompletedScene", "LevelCompletedScene", 400);
    scene.uses(kCommon);
    SceneNodeText backdrop = sprite("Backdrop", "Loading/Harvest.png", 0, 0, 0);
    backdrop.bounds(1024, 768).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    scene.child(backdrop);
    scene.child(dim());
    SceneNodeText stage = slidingStage(768);
    stage.child(panel("Panel", 192, 140, 10, 640, 480));
    stage.child(nineGrid("Ribbon", "Common/Ribbon.png", 302, 112, 11, 420, 64, vec2(44, 20), vec2(44, 20)));
    stage.child(text("TitleText", kCaptionFont, "", 342, 116, 12, 340, 48, 2, 2, 0xFFFFF6DC));

    // The bar fills over the configured time; a checkpoint marker stands where each stage ends.
    SceneNodeText bar("GProgressBarWithCheckpointsNode", "TimeProgressBar");
    bar.position(262, 230, 11).bounds(500, 32);
    bar.prop("float", "MinValue", "0").prop("float", "MaxValue", "1").prop("float", "Value", "0");
    bar.prop("int", "KnobType", "1");
    bar.child(nineGrid("SlidingArea", "Common/ProgressBg.png", 0, 0, 0, 500, 32, vec2(16, 16), vec2(16, 16)));
    SceneNodeText knob = nineGrid("Knob", "Common/ProgressFillGreen.png", 0, 0, 1, 0, 32, vec2(16, 16), vec2(16, 16));
    knob.state({"WithTime", {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", "Common/ProgressFillGold.png"}})}});
    knob.state({"WithoutTime", {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", "Common/ProgressFillGreen.png"}})}});
    bar.child(knob);
    SceneNodeText checkpoint("BaseNode", "Checkpoint");
    checkpoint.position(0, -8, 2).bounds(32, 48);
    SceneNodeText flag = sprite("Flag", "Common/IconStar.png", -16, 0, 0);
    flag.state({"PassedOk", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}})}});
    flag.state({"PassedFail", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFF505050)}})}});
    checkpoint.child(flag);
    checkpoint.child(text("Text", kTextFont, "", -16, 40, 1, 32, 28, 2, 0, kInk));
    bar.child(checkpoint);
    // The screen's music: the bar gets its look when the screen is set up; the music waits for the
    // fanfare the level's end plays.
    SceneNodeText music("SoundNode", "Music");
    music.prop("string", "SoundCueName", "ResultsMusic").prop("bool", "Play", "false").prop("int", "FadeOutTime", "500");
    for (const char* look : {"WithTime", "WithoutTime"})
        music.state({look, {delay(2300), setProps("EndAnimator", {{"bool", "Play", "true"}})}});
    bar.child(music);
    stage.child(bar);

    SceneNodeText numbers("ControlNode", "NumbersControl");
    numbers.position(192, 300, 11).bounds(640, 48);
    SceneNodeText count = text("Nomber", kTextFont, "", 0, 0, 0, 640, 48, 2, 2, kInk);
    count.state({"PassedOk", {keyFrames({{"vector3d", "Scale", vec3(1, 1, 1)}},
                                        {{0, 0, -1, {vec3(1.15, 1.15, 1)}}, {250, 0, -1, {vec3(1, 1, 1)}}})}});
    count.state({"PassedFail", {fade(0xFF802020, 0xFFFFFFFF, 300)}});
    numbers.child(count);
    stage.child(numbers);

    stage.child(button("OkButton", "ButtonGreen", "%OkBtn%", 392, 520, 11));
    stage.prop("string", "DefaultFocusObjectName", "OkButton");
    scene.prop("string", "DefaultFocusObjectName", "Scene");
    // The result: a gold star when at least half of the stages were passed, else a grey one.
    SceneNodeText result = sprite("Result", "Common/IconStar.png", 464, 372, 12);
    result.prop("vector3d", "Scale", vec3(2, 2, 1)).tint(0x00FFFFFF);
    result.state({"Star", {fade(0x00FFFFFF, 0xFFFFFFFF, 400)}});
    result.state({"Fail", {fade(0x00505050, 0xFF505050, 400)}});
    std::string sparks = "Result";
    const struct
    {
        double x, y;
        uint32_t colour;
        int delayMs;
    } bursts[] = {{512, 420, 0xFFFFD24A, 200}, {300, 400, 0xFFFF7A5A, 600}, {724, 400, 0xFF8AD0FF, 900}};
    for (size_t i = 0; i < std::size(bursts); ++i)
    {
        const std::string name = "ResultSparks" + std::to_string(i + 1);
        scene.child(fireworks(name, "Star", bursts[i].x, bursts[i].y, 13, bursts[i].colour, bursts[i].delayMs));
        sparks += ";" + name;
    }
    scene.state({"Star", {setStates("StartAnimator", "Star", sparks)}});
    scene.state({"Fail", {setStates("StartAnimator", "Fail", "Result")}});
    scene.child(stage);
    scene.child(result);
    out.addText("scenes/LevelCompletedScene.qscn", scene.document());
}

// The map: pages of five level buttons on a large circle whose centre lies below the screen; each
// page turns about that centre (its PivotPoint), 24 degrees from the next, and carries its piece of
// the map picture under its buttons.
SceneNodeText levelButton(int level)
{
    const Point centre = mapRing::markerCentre(level % mapRing::kButtonsPerPage);
    SceneNodeText b("GMapLocationButton", "Level" + std::to_string(level + 1));
    b.position(centre.x - 32, centre.y - 36, 1).bounds(64, 72);
    b.prop("string", "TemplateName", "MapLocationHit");
    // The marker only shows the button's looks: the pointer's hits, presses and the focus belong to the
    // button.
    SceneNodeText marker("ControlNode", "LevelMarker");
    marker.bounds(64, 72).prop("string", "TemplateName", "MapLevelMarker").prop("bool", "CanBeHit", "false");
    marker.prop("bool", "WantFocus", "false");
    // The map gives its progress states to the button's children, so they live on the marker.
    marker.state({"Locked", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}})}});
    marker.state({"Passed", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}})}});
    marker.state({"FirstPassed", {fade(0xFFFFE080, 0xFFFFFFFF, 600)}});
    marker.state({"LastUnlocked", {fade(0x00FFFFFF, 0xFFFFFFFF, 400)}});
    b.child(marker);
    return b;
}

void mapScene(KitOutput& out)
{
    SceneNodeText scene("GMapScene", "MapNewScene");
    scene.bounds(1024, 768).uses(kCommon).uses(kMapAtlas);
    SceneNodeText stage("SceneNode", "Scene");
    stage.bounds(1024, 768);
    SceneNodeText background = sprite("Background", "MapMenu/MapBackground.png", 0, 0, 0);
    background.bounds(1024, 768).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    stage.child(background);
    // The frame over the turning pages, under the buttons.
    SceneNodeText frame = sprite("Frame", "MapMenu/MapFrame.png", 0, 0, 15);
    frame.prop("bool", "CanBeHit", "false");
    stage.child(frame);

    // The arrows: Left and Right walk the levels along the road, a page's last button leading to the
    // next page and the ends to the scroll buttons; Down leads to the row of buttons at the bottom and
    // Up back to the road. Only siblings name each other, so a key the focused button has no
    // neighbour for falls to its page, then to the scroller.
    SceneNodeText scroller("GCircleScrollNode", "SettingsScroller");
    // The ring wraps a page round from one end to the other well off the screen: the screen's
    // corners lie 35 degrees from the top, and a page reaches 12 degrees either side of its own.
    scroller.position(0, 0, 10).bounds(1024, 768).prop("float", "BaseAngle", num(mapRing::kPageAngle));
    scroller.prop("float", "AngleThreshold", "50").prop("string", "DefaultFocusObjectName", "Page1");
    std::vector<SceneNodeText> pages;
    for (int page = 0; page < mapRing::kPages; ++page)
    {
        // Controls, so that the pointer reaches the level buttons on them.
        SceneNodeText p("ControlNode", "Page" + std::to_string(page + 1));
        p.position(512, mapRing::kRadius, 0).bounds(1, 1).prop("vector2d", "PivotPoint", vec2(0, mapRing::kRadius));
        p.prop("string", "DefaultFocusObjectName", "LocationButtons");
        SceneNodeText picture = sprite("Picture", "MapMenu/MapPage.png", mapRing::kPictureX, mapRing::kPictureY, 0);
        picture.prop("bool", "CanBeHit", "false");
        p.child(picture);
        SceneNodeText buttons("ControlNode", "LocationButtons");
        buttons.position(0, 0, 1);
        std::vector<SceneNodeText> levels;
        for (int i = 0; i < mapRing::kButtonsPerPage; ++i)
            levels.push_back(levelButton(page * mapRing::kButtonsPerPage + i));
        buttons.prop("string", "DefaultFocusObjectName", levels.front().getName());
        addChained(buttons, levels, false);
        p.child(buttons);
        pages.push_back(p);
    }
    addChained(scroller, pages, false);

    SceneNodeText scrollLeft = button("LeftScrollButton", "SliderArrowLeft", "", 16, 360, 20);
    SceneNodeText scrollRight = button("RightScrollButton", "SliderArrowRight", "", 972, 360, 20);
    chainNavigation({&scrollLeft, &scroller, &scrollRight}, false);
    SceneNodeText menuButton = button("MenuButton", "ButtonBlue", "Menu", 24, 680, 20);
    SceneNodeText modeButton = button("SelectModeButton", "ButtonWood", "Mode", 392, 680, 20);
    SceneNodeText playButton = button("PlayButton", "ButtonGreen", "Play", 760, 680, 20);
    chainNavigation({&menuButton, &modeButton, &playButton}, false);
    scrollLeft.prop("string", "NavDownObjectName", "MenuButton");
    scroller.prop("string", "NavDownObjectName", "PlayButton");
    scrollRight.prop("string", "NavDownObjectName", "PlayButton");
    for (SceneNodeText* bottom : {&menuButton, &modeButton, &playButton})
        bottom->prop("string", "NavUpObjectName", "SettingsScroller");
    stage.child(scroller);
    stage.child(scrollLeft);
    stage.child(scrollRight);

    SceneNodeText hintNode("BaseNode", "HintNode");
    hintNode.position(0, 0, 30).bounds(1024, 768);
    // The level's label above its marker, narrow enough to leave the neighbouring markers clear.
    // The grid keeps the frame's round corners and lines whole, and the sign is tall enough for a
    // line of text between the frame's lines (inside them from 13 pixels at the top to 17 at the
    // bottom, under its shadow); lower, the frame squeezes the text and a tall letter joins its
    // top and bottom lines.
    SceneNodeText hint("BaseNode", "Hint1");
    hint.bounds(110, 52).prop("vector2d", "PivotPoint", vec2(55, 58));
    hint.child(nineGrid("Bg", "Common/PanelParchment.png", 0, 0, 0, 110, 52, vec2(22, 22), vec2(22, 26)));
    hint.child(text("LevelText", kBodyFont, "", 0, 0, 1, 110, 50, 2, 2, kInk));
    hint.state({"Appear", {fade(0x00FFFFFF, 0xFFFFFFFF, 150)}});
    hint.state({"Disappear", {fade(0xFFFFFFFF, 0x00FFFFFF, 150)}});
    hintNode.child(hint);
    stage.child(hintNode);

    stage.child(menuButton);
    stage.child(modeButton);
    stage.child(playButton);
    // The map starts on Play, which plays the selected level.
    stage.prop("string", "DefaultFocusObjectName", "PlayButton");
    scene.prop("string", "DefaultFocusObjectName", "Scene");
    scene.child(stage);
    out.addText("scenes/MapNewScene.qscn", scene.document());
}
} // namespace

void makeMapScenes(KitOutput& out)
{
    videoScene(out);
    inGameMenu(out);
    selectMode(out);
    levelCompleted(out);
    mapScene(out);
    out.addPng("scenes/MapMenu/MapPage.png", paintMapPage());
    out.addPng("scenes/MapMenu/MapFrame.png", paintMapFrame(1024, 768));
}
