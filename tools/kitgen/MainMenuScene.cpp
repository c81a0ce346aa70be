/*
 * Builds the main menu scene as a tree of SceneNodeText nodes and writes it out as
 * scenes/MainMenuScene.qscn. makeMainMenuScene assembles a backdrop with a three-layer parallax
 * and a hidden credits panel, a control holding five menu buttons, and a welcome bubble. Each
 * helper returns a node configured through chained position, bounds and prop calls. States refer
 * to other nodes by name, so names such as "ParallaxBg" and "Credits" must stay in step with the
 * setStates calls that target them.
 */
#include "tools/kitgen/MainMenuScene.h"

#include "tools/kitgen/SceneText.h"

#include <string>
#include <vector>

namespace
{
const std::string kButtonFont = "../fonts/Button.qfnt";
const std::string kBodyFont = "../fonts/Body.qfnt";
const std::string kTextFont = "../fonts/Text.qfnt";
const std::string kCaptionFont = "../fonts/Caption.qfnt";
// Opaque ink colour, in the same 0xAARRGGBB form as the tints below, shared by every text in this
// scene.
const uint32_t kInk = 0xFF4A3520;

// A layer of the parallax: a full-screen holder at its depth (the parallax centres it).
SceneNodeText layer(const std::string& name, double width, double height, double depth)
{
    SceneNodeText node("BaseNode", name);
    node.position(0, 0, depth).bounds(width, height);
    return node;
}

// Only y varies: x 20 and the 240x64 size fit each button inside the 280-wide board, and the
// caption is a %key% placeholder passed as a wide string.
SceneNodeText menuButton(const std::string& name, const std::string& templateName, const std::string& caption, double y)
{
    SceneNodeText button("ButtonNode", name);
    button.position(20, y, 2).bounds(240, 64);
    button.prop("string", "TemplateName", templateName);
    button.prop("stringw", "Text", caption);
    return button;
}

// Fades a part in on arrival and on every return, and out when a scene slides over the menu.
void slideStates(SceneNodeText& node, double x, double y, double z)
{
    // Two keyframes: the start at time 0, then the target after ms, with y and z held fixed. For
    // the buttons, NavFromSlide moves x from 372 to 492 while the alpha drops from FF to 00.
    const auto move = [&](double fromX, uint32_t fromTint, double toX, uint32_t toTint, int ms) {
        return keyFrames({{"vector3d", "Position", vec3(fromX, y, z)}, {"color", "TintColor", argb(fromTint)}},
                         {{0, -1, -1, {vec3(fromX, y, z), argb(fromTint)}},
                          {ms, 4, -1, {vec3(toX, y, z), argb(toTint)}}});
    };
    node.state({"NavTo", {move(x, 0x00FFFFFF, x, 0xFFFFFFFF, 400)}});
    node.state({"NavFromSlide", {move(x, 0xFFFFFFFF, x + 120, 0x00FFFFFF, 300)}});
    node.state({"NavBackTo", {move(x + 120, 0x00FFFFFF, x, 0xFFFFFFFF, 300)}});
    // NavBackTo and NavBackToSlide share one motion, so a return always comes back from 120 px to
    // the right.
    node.state({"NavBackToSlide", {move(x + 120, 0x00FFFFFF, x, 0xFFFFFFFF, 300)}});
}

SceneNodeText parallaxBackground()
{
    SceneNodeText parallax("GParallaxNode", "ParallaxBg");
    parallax.position(0, 0, 0).bounds(1024, 768);
    parallax.prop("float", "CameraDistance", "500");
    // Far away: the landscape, a little larger than the screen so that its edges never show.
    SceneNodeText land = layer("Land", 1056, 800, 10);
    // Stretched to its 1056x800 layer, 32 px wider and taller than the screen, which leaves a 16
    // px margin on each edge once centred.
    SceneNodeText picture = sprite("Picture", "MainMenu/Background.png", 0, 0, 0);
    picture.bounds(1056, 800).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    land.child(picture);
    parallax.child(land);
    // Nearer: two clouds that drift across the sky.
    SceneNodeText clouds = layer("Clouds", 1024, 768, 30);
    const struct
    {
        const char* name;
        const char* frame;
        double x, y;
        int period;
    } drift[] = {{"Cloud1", "MainMenu/Cloud1.png", 120, 40, 60000}, {"Cloud2", "MainMenu/Cloud2.png", 640, 110, 45000}};
    for (const auto& c : drift)
    {
        SceneNodeText cloud = sprite(c.name, c.frame, c.x, c.y, 1);
        cloud.prop("string", "DefaultState", "Drift");
        // The period is split evenly between the two moves. Cloud1's 60000 gives 30000 ms out by
        // 180 px and 30000 ms back.
        cloud.state({"Drift",
                     {keyFrames({{"vector3d", "Position", vec3(c.x, c.y, 1)}},
                                {{0, -1, -1, {vec3(c.x, c.y, 1)}},
                                 {c.period / 2, 0, -1, {vec3(c.x + 180, c.y, 1)}},
                                 {c.period / 2, 0, 0, {vec3(c.x, c.y, 1)}}})}});
        clouds.child(cloud);
    }
    parallax.child(clouds);
    // Nearest: the title board.
    SceneNodeText front = layer("Front", 1024, 768, 50);
    front.child(sprite("Title", "MainMenu/TitleBoard.png", 232, 18, 1));
    parallax.child(front);
    // Dimmed while the credits or another scene cover it.
    parallax.state({"Dim", {fade(0xFFFFFFFF, 0xFF8C8C8C, 300)}});
    parallax.state({"Undim", {fade(0xFF8C8C8C, 0xFFFFFFFF, 300)}});
    return parallax;
}

SceneNodeText finalCredits()
{
    SceneNodeText credits("BaseNode", "FinalCredits");
    // Starts at alpha 00 and depth 100, above the parallax but invisible until Appear runs.
    credits.position(0, 0, 100).bounds(1024, 768).tint(0x00FFFFFF);
    // Appear fades the panel in and, in the same step, starts Scrolling on the node named
    // "Credits" below.
    credits.state({"Appear", {fade(0x00FFFFFF, 0xFFFFFFFF, 600), setStates("StartAnimator", "Scrolling", "Credits")}});
    credits.state({"Disappear", {fade(0xFFFFFFFF, 0x00FFFFFF, 600)}});
    credits.child(nineGrid("Panel", "MainMenu/MenuBoard.png", 262, 40, 0, 500, 688, vec2(26, 26), vec2(26, 30)));

    SceneNodeText lines("BaseNode", "Credits");
    lines.position(0, 700, 2).bounds(1024, 600);
    // Its end closes the credits: the scene listens for it.
    lines.prop("bool", "BubbleAnimStateEvents", "true");
    const struct
    {
        const char* text;
        const std::string* font;
        uint32_t colour;
    } entries[] = {{"Farrowdale", &kCaptionFont, kInk},
                   {"The valley thanks you!", &kTextFont, kInk},
                   {"", &kBodyFont, kInk},
                   {"Design, code, art and sound", &kBodyFont, kInk},
                   {"The Farrowdale team", &kTextFont, kInk},
                   {"", &kBodyFont, kInk},
                   {"Built on the QRN Game Engine", &kBodyFont, kInk},
                   {"Lettering from the DejaVu fonts", &kBodyFont, kInk},
                   {"", &kBodyFont, kInk},
                   {"Thank you for playing", &kCaptionFont, kInk}};
    // y grows by 48 for every entry, including empty ones, so blanks leave gaps. index grows too,
    // so the names skip: Line0, Line1, Line3 and so on.
    double y = 0;
    int index = 0;
    for (const auto& entry : entries)
    {
        if (entry.text[0] != '\0')
            lines.child(text("Line" + std::to_string(index), *entry.font, entry.text, 292, y, 1, 440, 44, 2, 2,
                             entry.colour));
        y += 48;
        ++index;
    }
    // Ten entries span 480 px. Over 16000 ms the column rises from y 700 to -520, which puts the
    // last line at -88, above the top edge.
    lines.state({"Scrolling",
                 {keyFrames({{"vector3d", "Position", vec3(0, 700, 2)}},
                            {{0, -1, -1, {vec3(0, 700, 2)}}, {16000, 0, -1, {vec3(0, -520, 2)}}})}});
    credits.child(lines);
    return credits;
}
} // namespace

void makeMainMenuScene(KitOutput& out)
{
    SceneNodeText menu("GMainMenuScene", "MainMenuScene");
    menu.bounds(1024, 768);

    SceneNodeText backdrop("BaseNode", "BgScene");
    backdrop.bounds(1024, 768);
    // Only the slide transitions dim or undim the background; plain NavTo and NavBackTo leave its
    // tint alone.
    backdrop.state({"NavFromSlide", {setStates("StartAnimator", "Dim", "ParallaxBg")}});
    backdrop.state({"NavBackToSlide", {setStates("StartAnimator", "Undim", "ParallaxBg")}});
    backdrop.child(parallaxBackground());
    backdrop.child(finalCredits());
    menu.child(backdrop);

    // A control, as only controls pass the pointer and the keys on to the controls inside them.
    SceneNodeText buttons("ControlNode", "Buttons");
    buttons.position(372, 230, 200).bounds(280, 456);
    slideStates(buttons, 372, 230, 200);
    buttons.child(nineGrid("Board", "MainMenu/MenuBoard.png", 0, 0, 0, 280, 456, vec2(26, 26), vec2(26, 30)));
    // The first four buttons sit 80 px apart. Quit, at 364, gets a wider gap and ends at 428,
    // inside the 456-high board.
    SceneNodeText entries[] = {menuButton("NewGameButton", "ButtonGreen", "%MainMenu_NewGame%", 28),
                               menuButton("ChangePlayerButton", "ButtonBlue", "%MainMenu_ChangePlayer%", 108),
                               menuButton("OptionsButton", "ButtonBlue", "%MainMenu_Options%", 188),
                               menuButton("AchievementsButton", "ButtonWood", "%MainMenu_Achievements%", 268),
                               menuButton("QuitButton", "ButtonRed", "%MainMenu_Quit%", 364)};
    // The arrows move the focus up and down the column; the menu starts on its first button.
    chainNavigation({&entries[0], &entries[1], &entries[2], &entries[3], &entries[4]}, true);
    for (const SceneNodeText& entry : entries)
        buttons.child(entry);
    // Focus runs in two steps: the menu focuses the Buttons control, which focuses NewGameButton.
    // Both names must match the nodes.
    buttons.prop("string", "DefaultFocusObjectName", "NewGameButton");
    menu.prop("string", "DefaultFocusObjectName", "Buttons");
    menu.child(buttons);

    SceneNodeText bubble("BaseNode", "Scene_bubl");
    bubble.position(24, 672, 200).bounds(360, 72);
    slideStates(bubble, 24, 672, 200);
    bubble.child(nineGrid("Board", "MainMenu/MenuBoard.png", 0, 0, 0, 360, 72, vec2(26, 26), vec2(26, 30)));
    // Created with empty text, inset 20,10 in the 360x72 board so that it ends 20 px short of the
    // right edge.
    bubble.child(text("WelcomeText", kTextFont, "", 20, 10, 1, 320, 52, 2, 2, kInk));
    menu.child(bubble);

    out.addText("scenes/MainMenuScene.qscn", menu.document());
}
