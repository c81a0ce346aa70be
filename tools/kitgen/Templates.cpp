/*
 * Builds the three template collection scenes of the kit: the shared controls, plus the
 * play-screen, menu or map templates each collection adds. Every control is a tree of
 * SceneNodeText parts whose looks are set per engine control state through addControlStates and
 * controlStates, mapping twelve state names to four looks. Message boxes, buttons, check box,
 * slider, progress bar and edit box are assembled from the sprite, nineGrid and text helpers, with
 * animated states for pressing, ticking, fading and blinking. makeTemplateCollections copies the
 * shared list before adding each collection's extra templates, and writes each list as one
 * document.
 */
#include "tools/kitgen/Scenes.h"

#include "tools/kitgen/GamePlayScene.h"
#include "tools/kitgen/Level1.h"
#include "tools/kitgen/PlayerScenes.h"
#include "tools/kitgen/SceneText.h"
#include "tools/kitgen/TutorialContent.h"

#include <map>

namespace
{
const std::string kButtonFont = "../fonts/Button.qfnt";
const std::string kTextFont = "../fonts/Text.qfnt";
const std::string kBodyFont = "../fonts/Body.qfnt";
const std::string kCaptionFont = "../fonts/Caption.qfnt";
const uint32_t kInk = 0xFF4A3520;
const uint32_t kCream = 0xFFFFF6DC;
const uint32_t kGreyText = 0xFF8A847C;

// The control states of the engine's buttons, each with the look it shows.
enum class Look
{
    Normal,
    Hover,
    Pressed,
    Disabled,
};

// Twelve state names mapped to four looks; several states, such as Focus and KillPressed, share
// the Normal look.
const std::vector<std::pair<std::string, Look>>& controlStates()
{
    static const std::vector<std::pair<std::string, Look>> states = {
        {"Normal", Look::Normal},          {"Focus", Look::Normal},        {"KillFocus", Look::Normal},
        {"NormalKillHover", Look::Normal}, {"FocusKillHover", Look::Normal}, {"KillPressed", Look::Normal},
        {"NormalHover", Look::Hover},      {"FocusHover", Look::Hover},      {"Press", Look::Pressed},
        {"Pressed", Look::Pressed},        {"NormalDisable", Look::Disabled}, {"FocusDisable", Look::Disabled}};
    return states;
}

// Gives a template part one state per control state, each setting the properties of its look. The
// "Press" state lasts a moment, so that the press shows before the click is reported.
void addControlStates(SceneNodeText& node, const std::map<Look, std::vector<Prop>>& looks)
{
    // Each look used by a state must be in looks: map::at throws std::out_of_range for a missing
    // one, so every caller gives all four.
    for (const auto& [state, look] : controlStates())
    {
        // Each state simply sets the look's properties through StartAnimator.
        NodeState s{state, {setProps("StartAnimator", looks.at(look))}};
        if (state == "Press")
            s.items.push_back(delay(120));
        node.state(s);
    }
}

std::string frame(const std::string& name)
{
    return "Common/" + name + ".png";
}

// A pill button: the nine-grid face and the caption, which moves down with the pressed face.
SceneNodeText pillButton(const std::string& name, const std::string& colour, double width, double height,
                         const std::string& font, const std::string& normalLook = "Normal")
{
    // The outer node only sizes the button; the face and the caption are its children.
    SceneNodeText t("BaseNode", name);
    t.bounds(width, height);
    // The face starts on normalLook's picture; passing "Disabled" makes Options_OnOffButtonDisable
    // show ButtonRedDisabled as its normal face.
    SceneNodeText face = nineGrid("Bg", frame("Button" + colour + normalLook), 0, 0, 0, width, height, vec2(22, 22),
                                  vec2(22, 26));
    addControlStates(face, {{Look::Normal, {{"atlasTexture", "AtlasTexture", frame("Button" + colour + normalLook)}}},
                            {Look::Hover, {{"atlasTexture", "AtlasTexture", frame("Button" + colour + "Hover")}}},
                            {Look::Pressed, {{"atlasTexture", "AtlasTexture", frame("Button" + colour + "Pressed")}}},
                            {Look::Disabled, {{"atlasTexture", "AtlasTexture", frame("Button" + colour + "Disabled")}}}});
    t.child(face);
    // The caption is inset 8 units each side, with width - 16 and height - 6.
    SceneNodeText caption = text("Text", font, "", 8, 0, 2, width - 16, height - 6, 2, 2, 0xFFFFFFFF);
    const auto at = [&](double y, uint32_t colour) {
        return std::vector<Prop>{{"vector3d", "Position", vec3(8, y, 2)}, {"color", "TintColor", argb(colour)}};
    };
    // Pressing drops the caption 3 units with the face and tints it off-white; a disabled caption
    // turns greyish.
    addControlStates(caption, {{Look::Normal, at(0, 0xFFFFFFFF)},
                               {Look::Hover, at(0, 0xFFFFFFFF)},
                               {Look::Pressed, at(3, 0xFFF0F0F0)},
                               {Look::Disabled, at(0, 0xFFD8D4CC)}});
    t.child(caption);
    return t;
}

// A sprite part whose picture follows the control states.
SceneNodeText lookSprite(const std::string& name, const std::string& base, double x, double y, double z)
{
    SceneNodeText s = sprite(name, frame(base + "Normal"), x, y, z);
    addControlStates(s, {{Look::Normal, {{"atlasTexture", "AtlasTexture", frame(base + "Normal")}}},
                         {Look::Hover, {{"atlasTexture", "AtlasTexture", frame(base + "Hover")}}},
                         {Look::Pressed, {{"atlasTexture", "AtlasTexture", frame(base + "Pressed")}}},
                         {Look::Disabled, {{"atlasTexture", "AtlasTexture", frame(base + "Disabled")}}}});
    return s;
}

// A round wooden button showing the button's Image (or a fixed icon).
SceneNodeText roundButton(const std::string& name, const std::string& icon)
{
    SceneNodeText t("BaseNode", name);
    t.bounds(64, 64);
    t.child(lookSprite("Bg", "RoundButton", 0, 0, 0));
    // An empty icon gives the image no picture at all.
    SceneNodeText image = sprite("Image", icon.empty() ? "" : frame(icon), 14, 13, 1);
    image.bounds(36, 36).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    const auto at = [](double y, uint32_t colour) {
        return std::vector<Prop>{{"vector3d", "Position", vec3(14, y, 1)}, {"color", "TintColor", argb(colour)}};
    };
    // The icon sits 14, 13 in the 64 by 64 button, moves down 2 units when pressed and turns
    // partly transparent when disabled.
    addControlStates(image, {{Look::Normal, at(13, 0xFFFFFFFF)},
                             {Look::Hover, at(13, 0xFFFFFFFF)},
                             {Look::Pressed, at(15, 0xFFFFFFFF)},
                             {Look::Disabled, at(13, 0x90FFFFFF)}});
    t.child(image);
    return t;
}

SceneNodeText checkBox()
{
    SceneNodeText t("BaseNode", "CheckBox");
    t.bounds(300, 40);
    SceneNodeText box = sprite("Bg", frame("CheckBoxNormal"), 0, 0, 0);
    // The check box has its own 17 states, including the checked ones, each naming its box
    // picture.
    const std::vector<std::pair<std::string, std::string>> looks = {
        {"Normal", "CheckBoxNormal"},
        {"Focus", "CheckBoxNormal"},
        {"KillFocus", "CheckBoxNormal"},
        {"NormalKillHover", "CheckBoxNormal"},
        {"FocusKillHover", "CheckBoxNormal"},
        {"NormalHover", "CheckBoxHover"},
        {"FocusHover", "CheckBoxHover"},
        {"NormalDisable", "CheckBoxDisabled"},
        {"FocusDisable", "CheckBoxDisabled"},
        {"NormalCheck", "CheckBoxCheckedNormal"},
        {"FocusCheck", "CheckBoxCheckedNormal"},
        {"NormalCheckKillHover", "CheckBoxCheckedNormal"},
        {"FocusCheckKillHover", "CheckBoxCheckedNormal"},
        {"NormalCheckHover", "CheckBoxCheckedHover"},
        {"FocusCheckHover", "CheckBoxCheckedHover"},
        {"NormalCheckDisable", "CheckBoxCheckedDisabled"},
        {"FocusCheckDisable", "CheckBoxCheckedDisabled"}};
    // The plain check draws its tick over the empty box, so that the tick can grow in: a goal's box
    // is ticked when the goal is met, and its line stays until this state ends.
    for (const auto& [state, picture] : looks)
        box.state({state, {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture",
                                                       frame(state == "NormalCheck" ? "CheckBoxNormal" : picture)}})}});
    // Press only waits 80 ms before the click is reported.
    box.state({"Press", {delay(80)}});
    t.child(box);
    SceneNodeText tick = sprite("Tick", frame("CheckTick"), 20, 20, 1);
    tick.prop("vector2d", "PivotPoint", vec2(20, 20)).prop("bool", "CanBeHit", "false").tint(0x00FFFFFF);
    // In every state but NormalCheck the tick is fully transparent; only the checked states draw a
    // tick as part of the box picture.
    for (const auto& [state, picture] : looks)
        if (state != "NormalCheck")
            tick.state({state, {setProps("StartAnimator", {{"color", "TintColor", argb(0x00FFFFFF)}})}});
    // It springs up from a fifth of its size and fades in, then holds a second.
    tick.state({"NormalCheck",
                {keyFrames({{"vector3d", "Scale", vec3(0.2, 0.2, 1)}},
                           {{0, -1, -1, {vec3(0.2, 0.2, 1)}}, {300, 29, -1, {vec3(1, 1, 1)}}, {1000, 0, -1, {vec3(1, 1, 1)}}}),
                 fade(0x00FFFFFF, 0xFFFFFFFF, 200)}});
    tick.state({"Press", {delay(80)}});
    t.child(tick);
    // The label is grey in the disabled states, checked or not, and ink-coloured otherwise.
    SceneNodeText label = text("Text", kBodyFont, "", 50, 0, 1, 250, 40, 1, 2, kInk);
    for (const auto& [state, picture] : looks)
        label.state({state, {setProps("StartAnimator", {{"color", "TintColor",
                                                         argb(picture.find("Disabled") != std::string::npos ? kGreyText
                                                                                                            : kInk)}})}});
    t.child(label);
    return t;
}

SceneNodeText slider()
{
    SceneNodeText t("BaseNode", "Slider");
    t.bounds(320, 40);
    // The arrows are buttons of their own, drawn by the SliderArrowLeft and SliderArrowRight
    // templates that commonTemplates also lists.
    SceneNodeText previous("ButtonNode", "PrevButton");
    previous.position(0, 6, 1).prop("string", "TemplateName", "SliderArrowLeft");
    SceneNodeText next("ButtonNode", "NextButton");
    next.position(292, 6, 1).prop("string", "TemplateName", "SliderArrowRight");
    // The 252-wide track spans from 34 to 286, between the 28-wide arrows at 0 and 292, and the
    // knob starts at its left end.
    t.child(nineGrid("SlidingArea", frame("SliderTrack"), 34, 10, 0, 252, 20, vec2(10, 10), vec2(10, 10)));
    SceneNodeText knob = lookSprite("Knob", "SliderKnob", 34, 4, 2);
    knob.bounds(32, 32);
    t.child(knob);
    t.child(previous);
    t.child(next);
    return t;
}

SceneNodeText arrowButton(const std::string& name, const std::string& base)
{
    SceneNodeText t("BaseNode", name);
    t.bounds(28, 28);
    t.child(lookSprite("Bg", base, 0, 0, 0));
    return t;
}

SceneNodeText progressBar()
{
    SceneNodeText t("BaseNode", "ProgressBar");
    t.bounds(300, 28);
    t.child(nineGrid("SlidingArea", frame("ProgressBg"), 0, 0, 0, 300, 28, vec2(12, 12), vec2(12, 12)));
    // The fill is a second nine-grid named Knob over the full bar, one depth above the background.
    t.child(nineGrid("Knob", frame("ProgressFillGreen"), 0, 0, 1, 300, 28, vec2(12, 12), vec2(12, 12)));
    return t;
}

SceneNodeText editBox()
{
    SceneNodeText t("BaseNode", "EditBox");
    t.bounds(320, 48);
    t.child(nineGrid("Bg", frame("FrameInset"), 0, 0, 0, 320, 48, vec2(14, 14), vec2(14, 14)));
    SceneNodeText caret = sprite("Cursor", frame("TextCaret"), 0, 2, 1);
    // The caret blinks as its default state; being a child of the text, it moves with it.
    caret.prop("string", "DefaultState", "Blink");
    caret.state({"Blink",
                 {keyFrames({{"color", "TintColor", "ffffffff"}},
                            {{0, -1, -1, {"ffffffff"}}, {500, -1, -1, {"00ffffff"}}, {500, -1, 0, {"ffffffff"}}})}});
    SceneNodeText content = text("Text", kTextFont, "", 14, 6, 1, 292, 36, 1, 2, kInk);
    content.child(caret);
    t.child(content);
    return t;
}

// The message boxes: a dimmed screen, a parchment panel with a ribbon title, the body text and the
// buttons, all above the scene that opened them (their parts sit at depth 800 and more).
SceneNodeText messageBox(const std::string& name, const std::vector<std::string>& buttonTemplates)
{
    const double width = 480, height = 270;
    SceneNodeText t("BaseNode", name);
    t.bounds(width, height);
    // Every part fades in to its own colour when the box arrives and out when it leaves.
    const auto appear = [](SceneNodeText& node, uint32_t colour = 0xFFFFFFFF) {
        node.state({"NavTo", {fade(colour & 0x00FFFFFF, colour, 180)}});
        node.state({"NavBackFrom", {fade(colour, colour & 0x00FFFFFF, 150)}});
    };
    // Offsets of -272 and -249 place the dim so the 480 by 270 box sits centred in a 1024 by 768
    // screen.
    SceneNodeText dim = screenDim(-(1024 - width) / 2, -(768 - height) / 2, 800, 0x80201008);
    appear(dim);
    t.child(dim);
    SceneNodeText panel = nineGrid("Panel", frame("PanelParchment"), 0, 0, 810, width, height, vec2(26, 26),
                                   vec2(26, 30));
    appear(panel);
    t.child(panel);
    SceneNodeText ribbon = nineGrid("Ribbon", frame("Ribbon"), 70, -26, 815, width - 140, 64, vec2(44, 20),
                                    vec2(44, 20));
    appear(ribbon);
    t.child(ribbon);
    SceneNodeText title = text("TitleText", kCaptionFont, "", 100, -22, 820, width - 200, 48, 2, 2, kCream);
    appear(title, kCream);
    t.child(title);
    SceneNodeText body = text("BodyText", kTextFont, "", 40, 50, 820, width - 80, 130, 2, 2, kInk);
    body.prop("bool", "WordWrap", "true");
    appear(body, kInk);
    t.child(body);
    const double buttonWidth = 180, gap = 24;
    // The buttons are centred as a row: two buttons take 384 units, so they start at x 48 and 252,
    // and a single one at 150; all sit 88 units above the panel's bottom.
    const double total = double(buttonTemplates.size()) * buttonWidth + double(buttonTemplates.size() - 1) * gap;
    for (size_t i = 0; i < buttonTemplates.size(); ++i)
    {
        SceneNodeText button("ButtonNode", "Button");
        button.position((width - total) / 2 + double(i) * (buttonWidth + gap), height - 88, 825);
        button.prop("string", "TemplateName", buttonTemplates[i]);
        appear(button);
        t.child(button);
    }
    return t;
}

// Templates shared by the three collections.
std::vector<SceneNodeText> commonTemplates()
{
    return {
        messageBox("MessageBox1Button", {"MsgBoxButtonGreen"}),
        messageBox("MessageBox2Buttons", {"MsgBoxButtonGreen", "MsgBoxButtonRed"}),
        pillButton("MsgBoxButtonGreen", "Green", 180, 60, kButtonFont),
        pillButton("MsgBoxButtonRed", "Red", 180, 60, kButtonFont),
        pillButton("Options_OnOffButtonGreen", "Green", 130, 52, kButtonFont),
        pillButton("Options_OnOffButtonRed", "Red", 130, 52, kButtonFont),
        pillButton("Options_OnOffButtonDisable", "Red", 130, 52, kButtonFont, "Disabled"),
        pillButton("ButtonGreen", "Green", 240, 64, kButtonFont),
        pillButton("ButtonBlue", "Blue", 240, 64, kButtonFont),
        pillButton("ButtonRed", "Red", 240, 64, kButtonFont),
        pillButton("ButtonWood", "Wood", 240, 64, kButtonFont),
        pillButton("ButtonSmall", "Blue", 150, 48, kBodyFont),
        roundButton("IconButton", ""),
        roundButton("BackButton", "IconBack"),
        checkBox(),
        slider(),
        arrowButton("SliderArrowLeft", "ArrowLeft"),
        arrowButton("SliderArrowRight", "ArrowRight"),
        progressBar(),
        editBox(),
    };
}

// The level marker of the map: its marker picture, a medal, the level number and the point the map's
// hint points at, with one state for every marker state of the map's location buttons.
SceneNodeText mapLevelMarker()
{
    // The marker's parts: the picture at 4, 4, a medal at 36, 36 shown at 60% size, the number,
    // and a 1 by 1 hint point at the top middle.
    SceneNodeText t("BaseNode", "MapLevelMarker");
    t.bounds(64, 72);
    SceneNodeText marker = sprite("Marker", "MapMenu/MarkerOpen.png", 4, 4, 0);
    SceneNodeText medal = sprite("Medal", "", 36, 36, 2);
    medal.prop("vector3d", "Scale", vec3(0.6, 0.6, 1));
    // The map turns the number about its centre to keep it upright.
    SceneNodeText number = text("Text", kCaptionFont, "", 32, 30, 1, 56, 44, 2, 2, kCream);
    number.prop("vector2d", "PivotPoint", vec2(28, 22));
    SceneNodeText hint("BaseNode", "HintTarget");
    hint.position(32, 0, 0).bounds(1, 1);
    const std::vector<std::pair<std::string, std::string>> looks = {
        {"", "MarkerOpen"}, {"Hover", "MarkerHover"}, {"Pressed", "MarkerSelected"}};
    // Twelve states are made, rank followed by the look's suffix: "Default", "DefaultHover", ...,
    // "GoldPressed".
    const std::vector<std::pair<std::string, std::string>> ranks = {
        {"Default", ""}, {"Bronze", "MedalBronze"}, {"Silver", "MedalSilver"}, {"Gold", "MedalGold"}};
    for (const auto& [rank, medalFrame] : ranks)
        for (const auto& [suffix, picture] : looks)
        {
            const std::string state = rank + suffix;
            // The Default rank and every Pressed state use the look's own picture; other ranked
            // states show MarkerHover when hovered and MarkerDone otherwise, so "Silver" shows
            // MarkerDone and "SilverPressed" MarkerSelected.
            const std::string markerFrame = rank == "Default" || suffix == "Pressed" ? picture
                                            : suffix == "Hover"                      ? "MarkerHover"
                                                                                     : "MarkerDone";
            // Each state also sets Scale to 1, restoring full size after the LastUnlocked pop-up's
            // scaling.
            marker.state({state, {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", "MapMenu/" + markerFrame + ".png"},
                                                             {"vector3d", "Scale", vec3(1, 1, 1)}})}});
            // The medal shows only for a rank with a medal picture; Default hides it.
            std::vector<Prop> medalProps{{"bool", "Visible", medalFrame.empty() ? "false" : "true"}};
            if (!medalFrame.empty())
                medalProps.push_back({"atlasTexture", "AtlasTexture", "Common/" + medalFrame + ".png"});
            medal.state({state, {setProps("StartAnimator", medalProps)}});
            number.state({state, {setProps("StartAnimator", {{"color", "TintColor", argb(kCream)}})}});
        }
    marker.state({"Unavailable", {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", "MapMenu/MarkerLocked.png"},
                                                             {"vector3d", "Scale", vec3(1, 1, 1)}})}});
    medal.state({"Unavailable", {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    // A locked level hides its medal and makes its number fully transparent.
    number.state({"Unavailable", {setProps("StartAnimator", {{"color", "TintColor", "00ffffff"}})}});
    // A newly opened level pops up: the marker grows from nothing past its size and settles.
    marker.state({"LastUnlocked",
                  {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", "MapMenu/MarkerSelected.png"}}),
                   keyFrames({{"vector3d", "Scale", vec3(0, 0, 1)}},
                             {{0, -1, -1, {vec3(0, 0, 1)}}, {400, 0, -1, {vec3(1.25, 1.25, 1)}}, {250, 0, -1, {vec3(1, 1, 1)}}})}});
    medal.state({"LastUnlocked", {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    // The number fades in over 650 ms while the marker pops up.
    number.state({"LastUnlocked", {fade(kCream & 0x00FFFFFF, kCream, 650)}});
    t.child(marker);
    t.child(medal);
    t.child(number);
    t.child(hint);
    return t;
}

// The map's location button itself: only an invisible area the size of its marker, so that the
// pointer finds the button (its marker shows the looks and takes no hits).
SceneNodeText mapLocationHit()
{
    // The hit area is an empty text node the size of the marker.
    SceneNodeText t("BaseNode", "MapLocationHit");
    t.bounds(64, 72);
    t.child(text("HitArea", kCaptionFont, "", 0, 0, 0, 64, 72, 2, 2, kCream));
    return t;
}

// Wraps the templates in one TemplateCollectionNode named Templates and returns its text.
std::string collection(const std::vector<SceneNodeText>& templates)
{
    SceneNodeText root("TemplateCollectionNode", "Templates");
    for (const SceneNodeText& t : templates)
        root.child(t);
    return root.document();
}
} // namespace

void makeTemplateCollections(KitOutput& out)
{
    // Shared templates first; each collection below copies this list before adding its own.
    std::vector<SceneNodeText> templates = commonTemplates();
    // The play screen loads with the common collection: its lists' templates live there only.
    std::vector<SceneNodeText> common = templates;
    for (const SceneNodeText& t : gamePlayTemplates())
        common.push_back(t);
    for (const SceneNodeText& item : level1CollectionTemplates())
        common.push_back(item);
    for (const SceneNodeText& item : tutorialTemplates())
        common.push_back(item);
    out.addText("scenes/TemplateCollection.qscn", collection(common));
    // The menu copy is taken before the map templates are pushed, so the map marker and hit area
    // appear only in the map collection.
    std::vector<SceneNodeText> menu = templates;
    menu.push_back(playerListTemplate());
    out.addText("scenes/TemplateCollection_menu.qscn", collection(menu));
    templates.push_back(mapLevelMarker());
    templates.push_back(mapLocationHit());
    out.addText("scenes/TemplateCollection_map.qscn", collection(templates));
}
