#include "tools/kitgen/TutorialContent.h"

#include "tools/kitgen/Canvas.h"
#include "tools/kitgen/GamePlayScene.h"
#include "tools/kitgen/Icons.h"
#include "tools/kitgen/Level1.h"
#include "tools/kitgen/XmlText.h"

#include <string>
#include <vector>

namespace
{
const std::string kBodyFont = "../fonts/Body.qfnt";
const std::string kSmallFont = "../fonts/Small.qfnt";
const uint32_t kInk = 0xFF4A3520;

// The hint icons, named with the case the hint panels ask for, and the resources they show: the
// counters' own pictures, so that a cost reads as the counter it takes from.
const struct
{
    const char* resource;
    const char* file;
} kHintIcons[] = {{"Gold", "IconGold.png"},           {"Guests", "IconGuests.png"},     {"Crystal", "iconCrystal.png"},
                  {"Food", "iconFood.png"},           {"Materials", "IconMaterials.png"}, {"Stone", "IconStone.png"},
                  {"Money", "IconMoney.png"},         {"QuestHammer", "IconHammer.png"},
                  // The sample level's worker kind: an order's workers show beside its costs.
                  {"Worker1", "IconWorker.png"}};

std::string hintIcon(const std::string& file, const std::string& folder)
{
    return folder + "GameHint/" + file;
}

// Dark all round with a clear centre: the hole node stretches the border to the screen's edges.
Canvas paintHole()
{
    Canvas result(48, 48);
    result.fill(subtract(roundRect(0, 0, 48, 48, 0), roundRect(16, 16, 32, 32, 6)), withAlpha(hex(0x05070C), 0.62f));
    return result;
}

// An arrow pointing left, its tip at the picture's left edge.
Canvas paintArrow()
{
    Canvas c(64, 40);
    const Shape arrow = polygon({{2, 20}, {26, 2}, {26, 12}, {62, 12}, {62, 28}, {26, 28}, {26, 38}});
    c.shadow(arrow, 1, 2, 3, withAlpha(hex(0x000000), 0.5f));
    c.fill(arrow, linear(0, 0, hex(0xFFE070), 0, 40, hex(0xE09020)));
    c.stroke(arrow, 2, hex(0x7A4A10));
    return c;
}

// The sign between two groups of a hint row: a plus before the costs, an arrow before what an order
// makes, on a small parchment disk that sits over the meeting of two cells.
Canvas paintGroupSign(bool arrow)
{
    Canvas c(22, 22);
    const Shape disk = circle(11, 11, 9.5f);
    c.shadow(disk, 0, 1, 2, withAlpha(hex(0x000000), 0.4f));
    c.fill(disk, radial(9, 8, 12, hex(0xFFF8E6), hex(0xE8D4AC)));
    c.stroke(disk, 1.5f, hex(0x7A4A10));
    const Rgba ink = hex(0x4A3520);
    if (arrow)
        c.fill(polygon({{5, 9.5f}, {11, 9.5f}, {11, 6}, {17, 11}, {11, 16}, {11, 12.5f}, {5, 12.5f}}), ink);
    else
    {
        c.fill(roundRect(5.5f, 9.5f, 16.5f, 12.5f, 1), ink);
        c.fill(roundRect(9.5f, 5.5f, 12.5f, 16.5f, 1), ink);
    }
    return c;
}

// The advisor's bust: a round face over shoulders.
Canvas paintAdvisor()
{
    Canvas c(120, 150);
    c.fill(roundRect(14, 84, 106, 150, 30), linear(0, 84, hex(0x3C6A9C), 0, 150, hex(0x22406A)));
    c.fill(circle(60, 56, 34), radial(52, 46, 40, hex(0xF8D8B8), hex(0xD8A47C)));
    c.fill(circle(48, 54, 4), hex(0x3A2A20));
    c.fill(circle(72, 54, 4), hex(0x3A2A20));
    c.stroke(capsule(50, 72, 70, 72, 1), 2, hex(0x8A4A3A));
    c.fill(roundRect(24, 16, 96, 36, 12), hex(0x6A4020));
    return c;
}

Canvas paintSun()
{
    Canvas c(72, 72);
    c.fill(star(36, 36, 34, 24, 12), withAlpha(hex(0xFFD860), 0.8f));
    c.fill(circle(36, 36, 20), radial(30, 30, 24, hex(0xFFF4B0), hex(0xF0B030)));
    return c;
}

// One of the four tutorial dialogs: the darkening, the sun, the advisor on the ground of the
// level's environment, and the hint window with its text, skip button and arrow.
SceneNodeText tutorialDialog(const std::string& name, bool small, bool quest)
{
    const double width = small ? 360 : 520;
    const double height = small ? 120 : 180;
    SceneNodeText dialog("GDialogNode", name);
    dialog.bounds(width, height).prop("bool", "Visible", "false");
    // Wherever the step puts the dialog, the darkening covers the screen and the strips beside it.
    SceneNodeText dim = rectangle("Darkening", -2048, -1536, -10, 5 * 1024, 5 * 768, 0xA0000000, 0);
    dim.prop("bool", "Visible", "false").prop("bool", "CanBeHit", "false");
    dialog.child(dim);
    SceneNodeText sun = sprite("SOLAR", "Tutorial/Sun.png", quest ? width - 40 : -40, -40, 2);
    sun.prop("bool", "CanBeHit", "false");
    dialog.child(sun);
    SceneNodeText character("BaseNode", "Character");
    character.position(quest ? -130 : width + 10, height - 150, 1).bounds(120, 150).prop("bool", "CanBeHit", "false");
    SceneNodeText ground = rectangle("ground", -10, 130, 0, 140, 24, 0xFF5C8A3A, 0xFF3C5A24);
    // The level's environment, by the setting's name.
    ground.state({"Env1", {setProps("StartAnimator", {{"color", "FillColor", argb(0xFF5C8A3A)}})}});
    character.child(ground);
    character.child(sprite("Advisor", "Tutorial/Advisor.png", 0, 0, 1));
    dialog.child(character);

    SceneNodeText window("ControlNode", "HintWindow");
    window.bounds(width, height).position(0, 0, 3);
    window.child(nineGrid("Bg", "Common/PanelParchment.png", 0, 0, 0, width, height, vec2(26, 26), vec2(26, 30)));
    SceneNodeText body = text("Text", small ? kSmallFont : kBodyFont, "", 24, 18, 1, width - 48,
                              height - (small ? 40 : 70), 0, 0, kInk);
    body.prop("bool", "WordWrap", "true");
    window.child(body);
    SceneNodeText skip("ButtonNode", "SkipTutorialButton");
    skip.position(width - 170, height - 60, 2).prop("string", "TemplateName", "ButtonSmall");
    skip.prop("stringw", "Text", "%GamePlay_SkipTutorialBtn%");
    if (small)
        skip.prop("bool", "Visible", "false");
    window.child(skip);
    // Shown with the skip question only: declines it.
    SceneNodeText resume("ButtonNode", "ResumeTutorialButton");
    resume.position(width - 330, height - 60, 2).prop("string", "TemplateName", "ButtonSmall");
    resume.prop("stringw", "Text", "%GamePlay_TutorialResume%").prop("bool", "Visible", "false");
    window.child(resume);
    window.child(sprite("Arrow", "Tutorial/Arrow.png", quest ? width - 10 : -54, height / 2 - 20, 2));
    dialog.child(window);
    dialog.state({"NavTo", {fade(0x00FFFFFF, 0xFFFFFFFF, 250)}});
    return dialog;
}

SceneNodeText tutorialArrow()
{
    SceneNodeText arrow("BaseNode", "TutorialArrowNew");
    arrow.bounds(64, 40);
    SceneNodeText picture = sprite("Picture", "Tutorial/Arrow.png", 0, -20, 0);
    // The picture points left; its tip sits on the arrow's position.
    const struct
    {
        const char* state;
        double angle;
    } turns[] = {{"ArrowLeft", 0}, {"ArrowUp", 90}, {"ArrowRight", 180}, {"ArrowDown", 270}};
    for (const auto& turn : turns)
        picture.state({turn.state, {setProps("StartAnimator", {{"vector3d", "Rotation", vec3(0, 0, turn.angle)}}),
                                    keyFrames({{"vector3d", "Scale", vec3(1, 1, 1)}},
                                              {{0, 0, -1, {vec3(1, 1, 1)}},
                                               {400, 0, -1, {vec3(1.15, 1.15, 1)}},
                                               {400, 0, 0, {vec3(1, 1, 1)}}})}});
    arrow.child(picture);
    return arrow;
}

SceneNodeText tutorialHole()
{
    SceneNodeText hole("GNineGridHoleNode", "TutorialHole");
    // Over the whole screen and the strips beside it on a wide window.
    hole.position(-256, -128, 1300).bounds(1536, 1024);
    hole.prop("atlasTexture", "AtlasTexture", "Tutorial/Hole.png");
    hole.prop("vector2d", "TopLeftDelta", vec2(16, 16)).prop("vector2d", "BottomRightDelta", vec2(16, 16));
    hole.prop("bool", "CanBeHit", "false");
    return hole;
}

// The picture of a resource or item, chosen by a state named after it.
SceneNodeText iconPicture(const std::string& name, const std::string& folder, double size)
{
    SceneNodeText picture = sprite(name, hintIcon(kHintIcons[0].file, folder), 0, 0, 1);
    picture.bounds(size, size).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    for (const auto& icon : kHintIcons)
        picture.state({icon.resource, {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", hintIcon(icon.file, folder)}})}});
    return picture;
}

const uint32_t kLacking = 0xFFFF7060;

// A text's tint is its colour: an enabled amount keeps the ink, a picture its own colours. A cost
// the level still lacks when an order is refused blinks between a hot red and its own look for a
// second, then keeps the look of a cost it lacks.
SceneNodeText enabledLook(SceneNodeText node, uint32_t enabled = 0xFFFFFFFF)
{
    node.state({"Enabled", {setProps("StartAnimator", {{"color", "TintColor", argb(enabled)}})}});
    node.state({"Disabled", {setProps("StartAnimator", {{"color", "TintColor", argb(kLacking)}})}});
    const uint32_t hot = 0xFFFF2010;
    std::vector<Key> blinks;
    for (int i = 0; i < 6; ++i)
        blinks.push_back({i == 0 ? 0 : 160, -1, -1, {argb(i % 2 == 0 ? hot : enabled)}});
    blinks.push_back({160, -1, -1, {argb(kLacking)}});
    node.state({"Highlight", {keyFrames({{"color", "TintColor", argb(hot)}}, blinks)}});
    return node;
}

// Behind a cost cell: a yellow glow that a refused order lights when the level lacks the cost; it
// blinks for a second and goes. The cell's looks of a cost paid or lacking take it away at once.
SceneNodeText refusalFlare(double x, double y, double z, double width, double height)
{
    SceneNodeText flare = rectangle("Flare", x, y, z, width, height, 0xFFFFD848, 0xFFE04010);
    flare.prop("bool", "Visible", "false");
    std::vector<Key> blinks;
    for (int i = 0; i < 6; ++i)
        blinks.push_back({i == 0 ? 0 : 160, -1, -1, {argb(i % 2 == 0 ? 0xE0FFFFFF : 0x50FFFFFF)}});
    blinks.push_back({160, -1, -1, {argb(0x00FFFFFF)}});
    flare.state({"Highlight", {setProps("StartAnimator", {{"bool", "Visible", "true"}}),
                               keyFrames({{"color", "TintColor", argb(0xE0FFFFFF)}}, blinks),
                               setProps("EndAnimator", {{"bool", "Visible", "false"}})}});
    for (const char* look : {"Enabled", "Disabled"})
        flare.state({look, {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    return flare;
}

// The row stands just above the control it tells of, which lies on the order panel: its parts lift
// it over the panel's board and rows (kHintLift above the row), so the panel never covers it.
constexpr double kHintLift = 30;

SceneNodeText hintCell()
{
    SceneNodeText cell("BaseNode", "GameHint1");
    cell.bounds(64, 56);
    // The parchment's picture ends in its shadow: drawn taller than the cell, its sheet holds the
    // amount (on a sheet of the cell's height the amount stood on the sheet's edge, half hidden).
    cell.child(nineGrid("Bg", "Common/PanelParchment.png", 0, 0, kHintLift, 64, 68, vec2(12, 12), vec2(12, 12)));
    cell.child(refusalFlare(4, 4, kHintLift + 0.5, 56, 56));
    cell.child(enabledLook(text("Text", kSmallFont, "", 4, 34, kHintLift + 2, 56, 20, 2, 2, kInk), kInk));
    // The cells are tiles of their own, so nothing divides two cells of one group; where groups
    // meet, the cell before the next group shows its sign over the meeting of the two cells
    // (centred on its right edge, where a widened cell moves it).
    SceneNodeText splits = sprite("Splits", hintIcon("SignPlus.png", ""), 64, 17, kHintLift + 3);
    splits.prop("vector2d", "ImagePivotPoint", vec2(11, 0)).prop("bool", "Visible", "false");
    splits.prop("bool", "CanBeHit", "false");
    const std::pair<const char*, const char*> signs[] = {{"PlusEnable", "SignPlus.png"}, {"ArrowEnable", "SignArrow.png"}};
    for (const auto& [state, picture] : signs)
        splits.state({state, {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", hintIcon(picture, "")},
                                                         {"bool", "Visible", "true"}})}});
    cell.child(splits);
    SceneNodeText icon("ControlNode", "Icon");
    icon.position(16, 2, kHintLift + 2).bounds(32, 32);
    icon.child(iconPicture("Picture", "", 32));
    cell.child(icon);
    return cell;
}

SceneNodeText hintMainArrow()
{
    // The arrow hangs below the row, its tip at the control: turned to point down, the picture
    // reaches up from its position by its length. The arrow is taller than its picture, so that the
    // row's sheet stands clear of the order panel's board above the control.
    SceneNodeText arrow("BaseNode", "GameHintMainArrow");
    arrow.bounds(24, 40);
    SceneNodeText picture = sprite("Picture", "Tutorial/Arrow.png", 4, 40, kHintLift + 1);
    picture.prop("vector3d", "Rotation", vec3(0, 0, 270)).prop("vector3d", "Scale", vec3(0.4, 0.4, 1));
    arrow.child(picture);
    return arrow;
}

SceneNodeText questItemSlot()
{
    SceneNodeText slot("BaseNode", "QuestItem");
    slot.bounds(56, 56);
    SceneNodeText bg("BaseNode", "Bg");
    bg.bounds(56, 56);
    SceneNodeText picture = iconPicture("Picture", "", 48);
    picture.position(4, 4, 1);
    picture.state({"Combining", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFE890)}})}});
    picture.state({"NotCombining", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}})}});
    bg.child(rectangle("Frame", 0, 0, 0, 56, 56, 0x60FFF6DC, 0xFF9C7A50));
    bg.child(picture);
    slot.child(bg);
    slot.child(text("AmountText", kSmallFont, "", 26, 36, 3, 28, 18, 2, 2, kInk));
    return slot;
}

// A step of the script. Hole steps keep the darkening off: the dialog's own layer would cover the hole.
// A step without a text shows no window: it only waits, or asks the level for something.
struct Step
{
    std::string text;
    double x = 260, y = 120;
    bool darkening = false;
    bool tip = false;
    bool small = false;
    double holeX = 0, holeY = 0, holeW = 0, holeH = 0;
    double arrowX = 0, arrowY = 0, arrowAngle = -1;
    std::vector<XmlAttributes> actions;
};

// An arrow turned up lies this far left of its position, one turned down this far right of it;
// their tips lie this far above it.
constexpr double kArrowTurnedX = 20, kArrowUpTip = 20, kArrowDownTip = 24;
// A button of the order panel is 48 high.
constexpr double kOrderButtonHalf = 24;

// Where the tutorial points: level 1's first plot, the order panel's buttons and rows, the counters.
struct ScriptPoints
{
    double placeX, placeY;
    // The place page's first group button and the first row of the apartments' build list.
    double buttonX, buttonY, rowX, rowY, rowContentX;
    // A building's "UpgradeButton" and "RepairButton" (the latter on the houses button's spot).
    double upgradeX, upgradeY;
    // Arrows under the gold counter and over the Goals button.
    double goldX, goldY, goalsX, goalsY;
};

ScriptPoints scriptPoints()
{
    const level1::Spot& place = level1::places()[0];
    ScriptPoints p{};
    p.placeX = place.x + level1::kBuildingWidth / 2;
    p.placeY = place.y + level1::kBuildingHeight / 2;
    p.buttonX = kPanelX + 10 + 75;
    p.buttonY = kPanelY + 10 + 24;
    p.rowX = kPanelX + 20 + 300;
    p.rowY = kPanelY + 20 + 32;
    // The arrow points at the row's picture and name, on its left.
    p.rowContentX = kPanelX + 20 + 135;
    p.upgradeX = kPanelX + 180 + 75;
    p.upgradeY = p.buttonY;
    // Up, under the gold's icon and amount; down, onto the Goals button's top.
    p.goldX = kCountersX + 30 + kArrowTurnedX;
    p.goldY = kCountersY + kCounterIcon + 2 + kArrowUpTip;
    p.goalsX = kGoalsButtonX + 75 - kArrowTurnedX;
    p.goalsY = kGoalsButtonY - 2 + kArrowDownTip;
    return p;
}

// The steps, in order. A step that waits for no press (a timer, a control or a list item) ends
// after its reading time. The steps that wait for the player's building press or for a building
// hold a long timer as well, so that they stay up until then; the timer ends them should that
// never come.
std::vector<Step> tutorialSteps()
{
    const ScriptPoints p = scriptPoints();
    const std::string firstPlace = level1::places()[0].name;
    const XmlAttributes playerTime = {{"Type", "Timed"}, {"Time", "120000"}};
    // Longer than any level: a timer that only keeps a step from counting as one that waits for
    // no press, so the next window shows neither its skip button nor its own arrow (which would
    // point at whatever lies beside it).
    const XmlAttributes noReadingEnd = {{"Type", "Timed"}, {"Time", "3600000"}};
    std::vector<Step> steps;
    steps.push_back({"%Tutorial_Level1_Welcome%", 252, 200, true, false, false, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "MouseClick"}}}});
    steps.push_back({"%Tutorial_Level1_Place%", 420, 90, false, false, false, p.placeX, p.placeY, 200, 180,
                     p.placeX + 100, p.placeY, 0, {{{"Type", "BuildingPress"}, {"Places", firstPlace}}, playerTime}});
    steps.push_back({"%Tutorial_Level1_Houses%", 300, 300, false, false, false, p.buttonX, p.buttonY, 190, 80,
                     p.buttonX + 95, p.buttonY, 0, {{{"Type", "ControlPress"}, {"Controls", "ApartmentButton"}}}});
    steps.push_back({"%Tutorial_Level1_Cottage%", 300, 300, false, false, false, p.rowX, p.rowY, 620, 84,
                     p.rowContentX, p.rowY - 42, 270,
                     {{{"Type", "ListItemPress"}, {"List", "ApartmentBuildList"}, {"Indices", "0"}}}});
    steps.push_back({"%Tutorial_Level1_Wait%", 300, 120, false, false, true, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "BuildingCompleted"}, {"Buildings", "Cottage1"}}, playerTime}});
    // The tip names the houses' gold: it waits, tutorial or not, until a house stands, and points
    // at the gold counter.
    steps.push_back({"", 0, 0, false, true, false, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "BuildingCompletedOrExist"}, {"Buildings", "Cottage1;Cottage2"}}, noReadingEnd}});
    steps.push_back({"%Tutorial_Level1_Tip%", 236, 120, false, true, true, 0, 0, 0, 0, p.goldX,
                     p.goldY, 90, {{{"Type", "Timed"}, {"Time", "6000"}}}});
    // The goals: the upgrade (the level's materials always leave enough for one), the break, the
    // repair, then the gold.
    steps.push_back({"%Tutorial_Level1_Select%", 420, 90, false, false, false, p.placeX, p.placeY, 200, 180,
                     p.placeX + 100, p.placeY, 0, {{{"Type", "BuildingPress"}, {"Places", firstPlace}}, playerTime}});
    // The order buttons' arrows point down from above: beside a button they would cover the next one.
    const double downOntoButton = kArrowDownTip - kOrderButtonHalf - 2;
    steps.push_back({"%Tutorial_Level1_Upgrade%", 300, 300, false, false, false, p.upgradeX, p.upgradeY, 190, 80,
                     p.upgradeX - kArrowTurnedX, p.upgradeY + downOntoButton, 270,
                     {{{"Type", "ControlPress"}, {"Controls", "UpgradeButton"}}, playerTime}});
    steps.push_back({"%Tutorial_Level1_UpgradeWait%", 300, 120, false, false, true, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "BuildingCompleted"}, {"Buildings", "Cottage2"}}, playerTime}});
    // A house breaks only after ten seconds of rest: the step lasts that long, then the next one
    // asks the level to break the stone cottage.
    steps.push_back({"%Tutorial_Level1_Wear%", 300, 120, false, false, true, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "Timed"}, {"Time", "11000"}}}});
    steps.push_back({"", 0, 0, false, false, false, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "GenerateBrokenBuildingRequest"}, {"BuildingTypes", "Cottage2"}}, noReadingEnd}});
    steps.push_back({"%Tutorial_Level1_Broken%", 420, 90, false, false, false, p.placeX, p.placeY, 200, 180,
                     p.placeX + 100, p.placeY, 0, {{{"Type", "BuildingPress"}, {"Buildings", "Cottage2"}}, playerTime}});
    steps.push_back({"%Tutorial_Level1_Repair%", 300, 300, false, false, false, p.buttonX, p.buttonY, 190, 80,
                     p.buttonX - kArrowTurnedX, p.buttonY + downOntoButton, 270,
                     {{{"Type", "ControlPress"}, {"Controls", "RepairButton"}}, playerTime}});
    steps.push_back({"%Tutorial_Level1_RepairWait%", 300, 120, false, false, true, 0, 0, 0, 0, 0, 0, -1,
                     {{{"Type", "BuildingCompleted"}, {"Buildings", "Cottage2"}}, playerTime}});
    steps.push_back({"%Tutorial_Level1_Gold%", 30, 434, false, false, true, 0, 0, 0, 0,
                     p.goalsX, p.goalsY, 270, {{{"Type", "Timed"}, {"Time", "8000"}}}});
    return steps;
}

std::string tutorialScript()
{
    XmlText xml;
    xml.open("Tutorial");
    for (const Step& step : tutorialSteps())
    {
        const bool shown = !step.text.empty();
        xml.open("Hint", {{"Darkening", step.darkening ? "true" : "false"},
                          {"Tip", step.tip ? "true" : "false"},
                          {"SmallWindow", step.small ? "true" : "false"},
                          {"Brunhale", shown ? "true" : "false"}});
        if (!step.tip)
            xml.leaf("IsTutorial");
        if (shown)
        {
            xml.leaf("Position", {{"Value", vec3(step.x, step.y, 1400)}});
            xml.leaf("Text", {{"Value", step.text}});
        }
        if (step.holeW > 0)
            xml.leaf("Hole", {{"Position", vec2(step.holeX, step.holeY)}, {"Size", vec2(step.holeW, step.holeH)}});
        if (step.arrowAngle >= 0)
        {
            xml.open("Arrows");
            xml.leaf("Arrow", {{"Position", vec3(step.arrowX, step.arrowY, 1450)},
                               {"Rotation", std::to_string(int(step.arrowAngle))}});
            xml.close();
        }
        xml.open("Actions");
        for (const XmlAttributes& action : step.actions)
            xml.leaf("Action", action);
        xml.close();
        xml.close();
    }
    xml.close();
    return xml.str();
}
} // namespace

void makeTutorialContent(KitOutput& out)
{
    out.addText("levels/level1/Tutorial.xml", tutorialScript());
    for (const auto& icon : kHintIcons)
        out.addPng(hintIcon(icon.file, "scenes/"), resourceIcon(icon.resource, 32));
    out.addPng(hintIcon("SignPlus.png", "scenes/"), paintGroupSign(false));
    out.addPng(hintIcon("SignArrow.png", "scenes/"), paintGroupSign(true));
    out.addPng("scenes/Tutorial/Hole.png", paintHole());
    out.addPng("scenes/Tutorial/Arrow.png", paintArrow());
    out.addPng("scenes/Tutorial/Advisor.png", paintAdvisor());
    out.addPng("scenes/Tutorial/Sun.png", paintSun());
}

std::vector<SceneNodeText> tutorialTemplates()
{
    return {tutorialDialog("TutorialWindow", false, false),
            tutorialDialog("TutorialWindowQuest", false, true),
            tutorialDialog("TutorialWindowSmall", true, false),
            tutorialDialog("TutorialWindowQuestSmall", true, true),
            tutorialArrow(),
            tutorialHole(),
            hintCell(),
            hintMainArrow(),
            questItemSlot()};
}

std::vector<SceneNodeText> windowSlotTemplates()
{
    // Level templates live in the level folder: pictures are named from there.
    const std::string folder = "../../scenes/";
    SceneNodeText item("BaseNode", "SlotItem");
    item.bounds(48, 48);
    item.child(iconPicture("Picture", folder, 48));
    item.child(text("AmountText", "../../fonts/Small.qfnt", "", 24, 30, 3, 28, 18, 2, 2, kInk));

    SceneNodeText slot("GWindowSlotNode", "SlotHint");
    slot.bounds(64, 64);
    slot.child(nineGrid("Bg", folder + "Common/PanelParchment.png", 0, 0, 0, 64, 64, vec2(12, 12), vec2(12, 12)));
    SceneNodeText area("BaseNode", "HitArea");
    area.bounds(64, 64);
    slot.child(area);
    SceneNodeText shown("ControlNode", "Item");
    shown.position(8, 8, 1).bounds(48, 48).prop("string", "TemplateName", "SlotItem");
    slot.child(shown);
    const struct
    {
        const char* state;
        uint32_t tint;
    } looks[] = {{"Think", 0x80FFFFFF},     {"SlotNormal", 0xFFFFFFFF}, {"Hover", 0xFFFFF0C0},
                 {"KillHover", 0xFFFFFFFF}, {"Highlight", 0xFFFFE070},  {"KillHighlight", 0xFFFFFFFF},
                 {"QuestItemPress", 0xFFE0D0B0}, {"End", 0x00FFFFFF}};
    for (const auto& look : looks)
        slot.state({look.state, {setProps("StartAnimator", {{"color", "TintColor", argb(look.tint)}})}});
    return {item, slot};
}

SceneNodeText inventoryNode()
{
    SceneNodeText inventory("GInventoryNode", "Inventory");
    inventory.position(600, 98, 3).bounds(300, 56);
    // The slots the level may need, in a row from the left.
    for (int i = 0; i < 5; ++i)
    {
        SceneNodeText slot("ControlNode", "QuestItem" + std::to_string(i + 1));
        slot.position(i * 60.0, 0, 1).bounds(56, 56).prop("string", "TemplateName", "QuestItem");
        inventory.child(slot);
    }
    return inventory;
}

SceneNodeText buildingHintNode()
{
    SceneNodeText hint("GBaseHintsNode", "BuildingHint");
    hint.position(0, 0, 80).bounds(260, 150).prop("bool", "Visible", "false");
    hint.child(nineGrid("Bg", "Common/PanelParchment.png", 0, 0, 0, 260, 150, vec2(26, 26), vec2(26, 30)));
    hint.child(text("Title", kBodyFont, "", 12, 8, 1, 236, 26, 2, 2, kInk));
    SceneNodeText items("BaseNode", "Items");
    items.position(12, 40, 1);
    for (int i = 0; i < 4; ++i)
    {
        SceneNodeText slot("BaseNode", "Item" + std::to_string(i + 1));
        slot.position(i * 60.0, 0, 0).bounds(56, 56);
        slot.child(refusalFlare(0, -2, 0.5, 56, 58));
        // The picture centred over its amount.
        slot.child(enabledLook(iconPicture("Picture", "", 32).position(12, 0, 1)));
        slot.child(enabledLook(text("Text", kSmallFont, "", 0, 34, 1, 56, 20, 2, 2, kInk), kInk));
        items.child(slot);
    }
    hint.child(items);
    SceneNodeText icons("BaseNode", "BuildingIcons");
    icons.position(12, 104, 1).bounds(236, 32);
    hint.child(icons);
    SceneNodeText iconText = text("IconTextTemplate", kSmallFont, "", 0, 0, 1, 80, 32, 0, 2, kInk);
    iconText.prop("bool", "Visible", "false");
    hint.child(iconText);
    return hint;
}

const std::vector<std::pair<std::string, std::string>>& tutorialTexts()
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"GamePlay_SkipTutorialBtn", "Skip"},
        {"GamePlay_SkipTutorialMsg", "Skip the rest of the tutorial? You can switch it on again in the options."},
        {"GamePlay_TutorialContinue", "Yes, skip"},
        {"GamePlay_TutorialResume", "No, go on"},
        {"Tutorial_Level1_Welcome", "Welcome to Farrowdale! The town is yours to build. Click to go on."},
        {"Tutorial_Level1_Place", "This empty plot waits for a house. Click it."},
        {"Tutorial_Level1_Houses", "Houses are built from this group. Open it."},
        {"Tutorial_Level1_Cottage", "Choose the cottage: the workers will build it."},
        {"Tutorial_Level1_Wait", "The workers are on their way. Wait until the cottage stands."},
        {"Tutorial_Level1_Tip", "Tip: finished houses bring gold. Watch the counters at the top."},
        {"Tutorial_Level1_Select", "Your cottage stands. Click it to open its page."},
        {"Tutorial_Level1_Upgrade", "Upgrade rebuilds the cottage in stone: a stone cottage brings more gold. Press Upgrade."},
        {"Tutorial_Level1_UpgradeWait", "The workers are on their way. Wait until the stone cottage stands."},
        {"Tutorial_Level1_Wear", "Well done! Houses wear, though: now and then one breaks. Keep an eye on your stone cottage."},
        {"Tutorial_Level1_Broken", "Your stone cottage has broken: see the cracks and the \"!\". Click it."},
        {"Tutorial_Level1_Repair", "Press Repair: a worker goes out to mend it."},
        {"Tutorial_Level1_RepairWait", "The worker is on the way. Wait until the house is mended."},
        {"Tutorial_Level1_Gold", "Well done! The goals ask for 110 gold saved as well: your houses earn it. Goals shows what is left."},
    };
    return texts;
}
