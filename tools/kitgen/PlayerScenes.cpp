/*
 * Builds the front-end scene files for player selection, name entry, options, credits, quit
 * confirmation and achievements, and writes each through KitOutput under "scenes/". Each scene is
 * a root from sceneRoot that holds one layer from panelLayer (dimmed screen, parchment panel,
 * title ribbon), and the scene adds its own controls to that layer. Arrow-key links are set on a
 * control by name before it is added, because child stores a copy. makePlayerScenes runs the six
 * makers, which share only the constants and helpers here. playerListTemplate builds the row
 * template that the selection list asks for as "PlayerList", and playerSceneTexts gives the
 * entries that the %key% captions refer to.
 */
#include "tools/kitgen/PlayerScenes.h"

#include <algorithm>

namespace
{
// These font paths are written as given into the Font property of each text node that uses them.
const std::string kButtonFont = "../fonts/Button.qfnt";
const std::string kTextFont = "../fonts/Text.qfnt";
const std::string kBodyFont = "../fonts/Body.qfnt";
const std::string kCaptionFont = "../fonts/Caption.qfnt";
const std::string kTitleFont = "../fonts/Title.qfnt";
// The colours are ARGB with alpha in the top byte, and all three are fully opaque.
const uint32_t kInk = 0xFF4A3520;
const uint32_t kCream = 0xFFFFF6DC;
const uint32_t kWarning = 0xFFB02818;

// Gives a picture's path in the Common folder: frame("Ribbon") gives "Common/Ribbon.png".
std::string frame(const std::string& name)
{
    return "Common/" + name + ".png";
}

// The states of a panel that covers the scene below: it fades in on arrival and out on leaving, by
// any of the ways the front end brings scenes and takes them away.
void fadeInAndOut(SceneNodeText& layer)
{
    // On arrival the tint's alpha goes from 0 to full over 200 ms, while RGB stays white, so only
    // the opacity changes.
    for (const char* in : {"NavTo", "NavToSlide", "NavBackTo", "NavBackToSlide"})
        layer.state({in, {fade(0x00FFFFFF, 0xFFFFFFFF, 200)}});
    // Leaving is quicker, 160 ms, going from full alpha back to none.
    for (const char* out : {"NavBackFrom", "NavBackFromSlide"})
        layer.state({out, {fade(0xFFFFFFFF, 0x00FFFFFF, 160)}});
}

// The layer "Scene" with the dimmed screen, the parchment panel and the ribbon with the title. It is a
// control, as only controls pass the pointer and the keys on to the controls inside them; its focus
// goes to the child named focus (when empty, to its last child that takes focus).
SceneNodeText panelLayer(const std::string& type, const std::string& focus, double x, double y, double width,
                         double height, const std::string& title)
{
    SceneNodeText layer(type, "Scene");
    // The layer's bounds are the whole 1024 x 768 screen.
    layer.bounds(1024, 768);
    if (!focus.empty())
        layer.prop("string", "DefaultFocusObjectName", focus);
    fadeInAndOut(layer);
    // The dim is added first, at depth 0, with alpha 0x90 over a dark brown, so the panel at depth
    // 5 and the ribbon at depth 8 draw over it.
    layer.child(screenDim(0, 0, 0, 0x90201008));
    layer.child(nineGrid("Panel", frame("PanelParchment"), x, y, 5, width, height, vec2(26, 26), vec2(26, 30)));
    // The ribbon is 80 px narrower than the panel but at most 420: a 560 panel gives min(480, 420)
    // = 420, and a 480 panel gives 400.
    const double ribbonWidth = std::min(width - 80, 420.0);
    // This centres the ribbon on the panel: for x 232 and width 560, ribbonX = 232 + (560 - 420) /
    // 2 = 302.
    const double ribbonX = x + (width - ribbonWidth) / 2;
    // Set 28 px above the panel's top edge, the 64-high ribbon straddles that edge.
    layer.child(nineGrid("Ribbon", frame("Ribbon"), ribbonX, y - 28, 8, ribbonWidth, 64, vec2(44, 20), vec2(44, 20)));
    // The title is inset 40 px from each end of the ribbon and centred both ways (2, 2) in cream,
    // above the ribbon at depth 9.
    layer.child(text("Title", kCaptionFont, title, ribbonX + 40, y - 24, 9, ribbonWidth - 80, 48, 2, 2, kCream));
    return layer;
}

// A control that takes its look from a named template, at depth 20. An empty caption writes no
// Text property.
SceneNodeText button(const std::string& type, const std::string& name, const std::string& templateName,
                     const std::string& caption, double x, double y, double width, double height)
{
    SceneNodeText b(type, name);
    b.position(x, y, 20).bounds(width, height);
    b.prop("string", "TemplateName", templateName);
    if (!caption.empty())
        b.prop("stringw", "Text", caption);
    return b;
}

// A 240 x 64 button whose template is "Button" plus the colour, so "Green" gives "ButtonGreen".
SceneNodeText pill(const std::string& name, const std::string& colour, const std::string& caption, double x, double y)
{
    return button("ButtonNode", name, "Button" + colour, caption, x, y, 240, 64);
}

// A caption aligned left (0) and centred vertically (2), 52 px high, in ink at depth 15.
SceneNodeText label(const std::string& name, const std::string& caption, double x, double y, double width)
{
    return text(name, kTextFont, caption, x, y, 15, width, 52, 0, 2, kInk);
}

void selectPlayer(KitOutput& out)
{
    SceneNodeText scene = sceneRoot("GSelectPlayerScene", "SelectPlayerScene", 500);
    // The 560-wide panel at x 232 is centred on the screen: 232 + 280 = 512.
    SceneNodeText layer = panelLayer("ControlNode", "PlayersList", 232, 60, 560, 660, "%SelectPlayer_Title%");
    SceneNodeText list("ListNode", "PlayersList");
    list.position(292, 118, 20).bounds(440, 380);
    list.prop("string", "TemplateName", "PlayerList").prop("bool", "Circular", "false");
    layer.child(list);
    // Left and Right move between the two player buttons, Down to OK and Up back.
    SceneNodeText newPlayer = pill("NewPlayerButton", "Blue", "%SelectPlayer_New%", 262, 528);
    SceneNodeText remove = pill("DeletePlayerButton", "Red", "%SelectPlayer_Delete%", 522, 528);
    SceneNodeText ok = pill("OkButton", "Green", "%OkBtn%", 392, 618);
    // This links only Left and Right between the two player buttons. OK sits alone in its own row,
    // so its Up and Down links are set by hand below.
    chainNavigation({&newPlayer, &remove}, false);
    newPlayer.prop("string", "NavDownObjectName", "OkButton");
    remove.prop("string", "NavDownObjectName", "OkButton");
    // Up from OK always goes to the left-hand button, whichever one Down came from.
    ok.prop("string", "NavUpObjectName", "NewPlayerButton");
    layer.child(newPlayer);
    layer.child(remove);
    layer.child(ok);
    scene.child(layer);
    out.addText("scenes/SelectPlayerScene.qscn", scene.document());
}

void nameEntry(KitOutput& out)
{
    SceneNodeText scene = sceneRoot("GSelectPlayerInputNameScene", "SelectPlayerInputNameScene", 600);
    SceneNodeText layer = panelLayer("ControlNode", "NameEdit", 252, 220, 520, 330, "%EnterName_Title%");
    layer.child(text("Prompt", kTextFont, "%EnterName_Prompt%", 292, 262, 15, 440, 40, 2, 2, kInk));
    SceneNodeText edit("EditNode", "NameEdit");
    edit.position(352, 312, 20).bounds(320, 48);
    // MaxTextLength caps a name at 16 characters.
    edit.prop("string", "TemplateName", "EditBox").prop("int", "MaxTextLength", "16");
    // Letters, digits and spaces.
    edit.prop("string", "InputMask", "A0S");
    layer.child(edit);
    // Hidden until a name is refused.
    SceneNodeText error = text("ErrorText", kBodyFont, "%EnterName_Error%", 292, 366, 15, 440, 40, 2, 2, kWarning);
    // The text starts with alpha zero (kWarning & 0x00FFFFFF = 0x00B02818), so it is invisible but
    // keeps its colour for the fade.
    error.tint(kWarning & 0x00FFFFFF);
    // Entering the "Error" state brings it to full opacity in 150 ms.
    error.state({"Error", {fade(kWarning & 0x00FFFFFF, kWarning, 150)}});
    layer.child(error);
    SceneNodeText ok = pill("OkButton", "Green", "%OkBtn%", 262, 440);
    SceneNodeText cancel = pill("CancelButton", "Red", "%Cancel%", 522, 440);
    chainNavigation({&ok, &cancel}, false);
    layer.child(ok);
    layer.child(cancel);
    scene.child(layer);
    out.addText("scenes/SelectPlayerInputNameScene.qscn", scene.document());
}

void options(KitOutput& out)
{
    SceneNodeText scene = sceneRoot("GOptionsScene", "OptionsScene", 500);
    SceneNodeText layer = panelLayer("ControlNode", "SoundSlider", 202, 44, 620, 690, "%Options_Title%");
    // Up and Down walk the column of settings down to the credits; Left and Right move between the
    // credits and Back.
    const std::vector<std::string> column = {"SoundSlider",      "MusicSlider",  "MuteSoundButton",
                                             "MuteMusicButton",  "FullscreenButton", "CursorButton",
                                             "TutorialButton",   "AutoWideButton", "CreditsButton"};
    // Takes the node by value, adds Up and Down names for its neighbours in column, and returns
    // that copy. For example, MusicSlider at index 1 gets Up SoundSlider and Down MuteSoundButton.
    // The first entry gets no Up and the last gets no Down.
    const auto navigable = [&column](SceneNodeText node) {
        const auto at = std::find(column.begin(), column.end(), node.getName()) - column.begin();
        if (at > 0)
            node.prop("string", "NavUpObjectName", column[size_t(at) - 1]);
        if (size_t(at) + 1 < column.size())
            node.prop("string", "NavDownObjectName", column[size_t(at) + 1]);
        return node;
    };
    // Labels form one column at x 246, and the sliders and switches start from x 470.
    const double labelX = 246, controlX = 470;
    double y = 100;
    for (const auto& [name, caption] : std::vector<std::pair<std::string, std::string>>{
             {"SoundSlider", "%Options_SoundVolume%"}, {"MusicSlider", "%Options_MusicVolume%"}})
    {
        // The 52-high label is raised 6 px so its centre matches the centre of the 40-high slider:
        // both lie at y + 20.
        layer.child(label(name + "Label", caption, labelX, y - 6, 220));
        SceneNodeText slider("SliderNode", name);
        slider.position(controlX, y, 20).bounds(320, 40);
        slider.prop("string", "TemplateName", "Slider");
        // Each slider runs from 0 to 100 in steps of 5.
        slider.prop("float", "MinValue", "0").prop("float", "MaxValue", "100").prop("float", "DeltaValue", "5");
        layer.child(navigable(slider));
        // The sliders sit at y 100 and 158. After the loop y is 216, and the extra 6 below puts
        // the first switch row at 222.
        y += 58;
    }
    y += 6;
    for (const auto& [name, caption] : std::vector<std::pair<std::string, std::string>>{
             {"MuteSoundButton", "%Options_Sound%"},
             {"MuteMusicButton", "%Options_Music%"},
             {"FullscreenButton", "%Options_FullScreen%"},
             {"CursorButton", "%Options_Cursor%"},
             {"TutorialButton", ""},
             {"AutoWideButton", "%Options_AutoWide%"}})
    {
        // The empty caption marks the tutorial row, whose caption is built as a control of its
        // own.
        if (caption.empty())
        {
            // The tutorial's caption is a control too: pressing it switches like the button.
            SceneNodeText tutorial("ControlNode", "TutorialLabel");
            tutorial.position(labelX, y, 20).bounds(220, 52);
            // The inner caption sits at 0, 0 relative to its control, so it fills that control's
            // 220 x 52 area.
            tutorial.child(label("Text", "%Options_Tutorial%", 0, 0, 220));
            layer.child(tutorial);
        }
        else
            layer.child(label(name + "Label", caption, labelX, y, 220));
        layer.child(navigable(
            button("ButtonNode", name, "Options_OnOffButtonGreen", "%Options_On%", controlX + 95, y, 130, 52)));
        // The switch rows are 62 apart: 222, 284, 346, 408, 470 and 532.
        y += 62;
    }
    // CreditsButton is last in column, so it gets Up to AutoWideButton and no Down.
    SceneNodeText creditsButton = navigable(pill("CreditsButton", "Blue", "%Options_Credits%", 242, 630));
    SceneNodeText back = pill("BackButton", "Wood", "%Back%", 542, 630);
    // column.size() - 2 is AutoWideButton, so Up from Back lands on the same switch as Up from
    // Credits.
    back.prop("string", "NavUpObjectName", column[column.size() - 2]);
    chainNavigation({&creditsButton, &back}, false);
    layer.child(creditsButton);
    layer.child(back);
    scene.child(layer);
    out.addText("scenes/OptionsScene.qscn", scene.document());
}

void credits(KitOutput& out)
{
    // Depth 650 puts it above the options root at 500, over which it is shown.
    SceneNodeText scene = sceneRoot("GCreditsScene", "CreditsScene", 650);
    // The panel of the options, which it is shown above, so that none of theirs shows around it.
    SceneNodeText layer = panelLayer("ControlNode", "BackButton", 202, 44, 620, 690, "%Credits_Title%");
    // The lines roll upwards through a clipped window, over and over.
    constexpr double windowHeight = 480;
    SceneNodeText window("BaseNode", "CreditsWindow");
    // With children clipped, lines outside the 500 x 480 window are not drawn, so the roll appears
    // only inside it.
    window.position(262, 110, 10).bounds(500, windowHeight).prop("bool", "ChildrenClipped", "true");
    SceneNodeText lines("BaseNode", "Credits");
    // The block starts in its Scrolling state as soon as it is shown.
    lines.prop("string", "DefaultState", "Scrolling");
    double y = 0;
    for (const auto& [key, font] : std::vector<std::pair<std::string, std::string>>{
             {"%TitleName%", kTitleFont},
             {"%Credits_Line1%", kTextFont},
             {"%Credits_Line2%", kBodyFont},
             {"%Credits_Line3%", kTextFont},
             {"%Credits_Line4%", kBodyFont},
             {"%Credits_Line5%", kTextFont},
             {"%Credits_Line6%", kBodyFont},
             {"%Credits_Line7%", kTextFont}})
    {
        // The title line is 90 px high and every other line is 60, each followed by a 40 px gap:
        // 130 + 7 × 100 gives y = 830.
        const double height = font == kTitleFont ? 90 : 60;
        lines.child(text("Line", font, key, 0, y, 12, 500, height, 2, 2, font == kTitleFont ? kCream : kInk));
        y += height + 40;
    }
    // The next pass enters from below as the last line leaves at the top, at 57.5 pixels a second.
    const double end = y - 40;
    // The trailing gap is dropped, so the block is 790 px high.
    lines.bounds(500, end);
    // The travel of 480 + 790 = 1270 px at 0.0575 px per ms gives int(22086.9...) = 22086 ms per
    // pass.
    const int passMs = int((windowHeight + end) / 0.0575);
    // The first key (t 0, linear) starts the block just below the window at y 480. The second key,
    // at passMs, has it fully above the window at -790, and its g of 0 sends it back to the first
    // key, so the roll repeats.
    lines.state({"Scrolling",
                 {keyFrames({{"vector3d", "Position", vec3(0, windowHeight, 0)}},
                            {{0, 0, -1, {vec3(0, windowHeight, 0)}}, {passMs, 0, 0, {vec3(0, -end, 0)}}})}});
    window.child(lines);
    layer.child(window);
    // This button's name matches the focus given to panelLayer, so focus starts on it.
    layer.child(pill("BackButton", "Wood", "%Back%", 392, 618));
    scene.child(layer);
    out.addText("scenes/CreditsScene.qscn", scene.document());
}

void quitConfirmation(KitOutput& out)
{
    // Depth 700 puts the question above every other scene made here.
    SceneNodeText scene = sceneRoot("GQuitConfirmationScene", "QuitConfirmationScene", 700);
    // The scene keeps its question only in a layer that is a scene node.
    SceneNodeText layer = panelLayer("SceneNode", "NoButton", 272, 249, 480, 270, "%Quit_Title%");
    SceneNodeText info = text("InfoText", kTextFont, "%QuitConfirmation%", 312, 290, 15, 400, 130, 2, 2, kInk);
    // WordWrap lets the question break across the 400 x 130 box.
    info.prop("bool", "WordWrap", "true");
    layer.child(info);
    // Left and Right move between the answers; the focus starts on the one that keeps playing.
    SceneNodeText yes = button("ButtonNode", "YesButton", "MsgBoxButtonGreen", "%Yes%", 320, 431, 180, 60);
    SceneNodeText no = button("ButtonNode", "NoButton", "MsgBoxButtonRed", "%No%", 524, 431, 180, 60);
    chainNavigation({&yes, &no}, false);
    layer.child(yes);
    layer.child(no);
    // The root's own default focus names its layer "Scene", whose default focus in turn is
    // NoButton.
    scene.prop("string", "DefaultFocusObjectName", "Scene");
    scene.child(layer);
    out.addText("scenes/QuitConfirmationScene.qscn", scene.document());
}

void achievements(KitOutput& out)
{
    // Unlike the other scenes, the root here is a plain SceneNode.
    SceneNodeText scene = sceneRoot("SceneNode", "AchievementsScene", 500);
    // With an empty focus name no DefaultFocusObjectName is written, so focus follows panelLayer's
    // rule for that case.
    SceneNodeText layer = panelLayer("ControlNode", "", 232, 120, 560, 480, "%Achievements_Title%");
    SceneNodeText note = text("Note", kTextFont, "%Achievements_None%", 282, 220, 15, 460, 200, 2, 2, kInk);
    note.prop("bool", "WordWrap", "true");
    layer.child(note);
    // The type here is "BackButtonNode" rather than "ButtonNode".
    layer.child(button("BackButtonNode", "BackButton", "ButtonWood", "%Back%", 392, 498, 240, 64));
    scene.child(layer);
    out.addText("scenes/AchievementsScene.qscn", scene.document());
}

// The look of one state of a list row: the highlight picture and how much of it shows.
std::vector<Prop> rowLook(const std::string& picture, uint32_t tint)
{
    // An alpha of 0 in the tint hides the highlight, and an alpha of FF shows it fully.
    return {{"atlasTexture", "AtlasTexture", frame(picture)}, {"color", "TintColor", argb(tint)}};
}
} // namespace

// The frame at -14 and 468 x 408 extends 14 px beyond the 440 x 380 list on every side. Rows of 38
// px give 380 / 38 = 10 visible rows.
SceneNodeText playerListTemplate()
{
    SceneNodeText t("BaseNode", "PlayerList");
    t.bounds(440, 380);
    t.child(nineGrid("Frame", frame("FrameInset"), -14, -14, 0, 468, 408, vec2(14, 14), vec2(14, 14)));
    SceneNodeText row("ControlNode", "Element");
    row.bounds(440, 38);
    SceneNodeText highlight = nineGrid("Bg", frame("ListItemSelected"), 0, 0, 1, 440, 38, vec2(10, 10), vec2(10, 10));
    // The highlight starts hidden, the same as in its Normal look.
    highlight.tint(0x00FFFFFF);
    // The unfocused states without hover keep the highlight hidden. Hovering over an unfocused row
    // shows the hover picture, and every focused or pressed state shows the selected picture
    // fully.
    const std::vector<std::pair<std::string, std::vector<Prop>>> looks = {
        {"Normal", rowLook("ListItemSelected", 0x00FFFFFF)},
        {"KillFocus", rowLook("ListItemSelected", 0x00FFFFFF)},
        {"NormalKillHover", rowLook("ListItemSelected", 0x00FFFFFF)},
        {"NormalHover", rowLook("ListItemHover", 0xFFFFFFFF)},
        {"Focus", rowLook("ListItemSelected", 0xFFFFFFFF)},
        {"FocusKillHover", rowLook("ListItemSelected", 0xFFFFFFFF)},
        {"FocusHover", rowLook("ListItemSelected", 0xFFFFFFFF)},
        {"Pressed", rowLook("ListItemSelected", 0xFFFFFFFF)}};
    for (const auto& [state, props] : looks)
        highlight.state({state, {setProps("StartAnimator", props)}});
    row.child(highlight);
    // The row text has no content, so no Text property is written. It sits 16 px in, left-aligned,
    // at depth 2 above the highlight.
    row.child(text("Text", kTextFont, "", 16, 0, 2, 408, 38, 0, 2, kInk));
    t.child(row);
    return t;
}

const std::vector<std::pair<std::string, std::string>>& playerSceneTexts()
{
    // This is a function-local static, so it is built on the first call and the same vector is
    // returned by reference afterwards.
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"Back", "Back"},
        {"Cancel", "Cancel"},
        {"SelectPlayer_Title", "Who is playing?"},
        {"SelectPlayer_New", "New player"},
        {"SelectPlayer_Delete", "Remove"},
        {"SelectPlayer_DeleteTitle", "Remove player"},
        {"SelectPlayer_WantDeleteName", "Do you really want to remove #p?"},
        {"EnterName_Title", "New player"},
        {"EnterName_Prompt", "Type your name:"},
        {"EnterName_Error", "That name cannot be used."},
        {"Options_Title", "Options"},
        {"Options_SoundVolume", "Sound volume"},
        {"Options_MusicVolume", "Music volume"},
        {"Options_Sound", "Sound"},
        {"Options_Music", "Music"},
        {"Options_FullScreen", "Full screen"},
        {"Options_Cursor", "System cursor"},
        {"Options_Tutorial", "Tutorial"},
        {"Options_AutoWide", "Wide window"},
        {"Options_Credits", "Credits"},
        {"Credits_Title", "Credits"},
        {"Credits_Line1", "A town-building game"},
        {"Credits_Line2", "Made with the QRN Game Engine"},
        {"Credits_Line3", "Pictures"},
        {"Credits_Line4", "Painted by code, stroke by stroke"},
        {"Credits_Line5", "Music and sounds"},
        {"Credits_Line6", "Synthesised note by note"},
        {"Credits_Line7", "Thank you for playing!"},
        {"Quit_Title", "Quit"},
        {"Achievements_Title", "Achievements"},
        {"Achievements_None", "Your medals show on the map: bronze, silver or gold on each level you have passed. "
                              "This valley has no other achievements yet."},
    };
    return texts;
}

// Each maker builds its own scene tree and adds its file to out. They share no state apart from
// the file's constants.
void makePlayerScenes(KitOutput& out)
{
    selectPlayer(out);
    nameEntry(out);
    options(out);
    credits(out);
    quitConfirmation(out);
    achievements(out);
}
