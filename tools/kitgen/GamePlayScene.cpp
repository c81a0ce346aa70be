#include "tools/kitgen/GamePlayScene.h"
#include "tools/kitgen/TutorialContent.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const std::string kCommon = "../atlases/Common.xml";
const std::string kGameMenuAtlas = "../atlases/GameMenu.xml";
const std::string kBodyFont = "../fonts/Body.qfnt";
const std::string kSmallFont = "../fonts/Small.qfnt";
const std::string kTextFont = "../fonts/Text.qfnt";
const std::string kCaptionFont = "../fonts/Caption.qfnt";
const uint32_t kInk = 0xFF4A3520;
const uint32_t kCream = 0xFFF6E7C1;
const uint32_t kAlarm = 0xFFD03020;


// The resources the upper panel counts, left to right, each with its icon and a counter wide enough
// for its figure in digit groups ("GuestsText" carries its caption, "Guests: 12,345").
const struct
{
    const char* resource;
    const char* counter;
    const char* icon;
    double width;
} kCounters[] = {{"Gold", "GoldAmountText", "IconGold", 72},          {"Materials", "MaterialsAmountText", "IconMaterials", 66},
                 {"Guests", "GuestsText", "IconGuests", 132},         {"Stone", "StoneAmountText", "IconStone", 58},
                 {"Crystal", "CrystalAmountText", "IconCrystal", 58}, {"Food", "FoodAmountText", "IconFood", 58}};

// The counters' row (from kCountersX): the icons are drawn at three quarters of their 48 pixels, each
// counter starts a little after its icon and the next icon keeps clear of the counter before it.
const double kIconGap = 6;
const double kCounterGap = 16;

std::string commonFrame(const std::string& name)
{
    return "Common/" + name + ".png";
}

SceneNodeText control(const std::string& name, double x, double y, double z, double width, double height)
{
    SceneNodeText node("ControlNode", name);
    node.position(x, y, z).bounds(width, height);
    return node;
}

SceneNodeText button(const std::string& type, const std::string& name, const std::string& caption, double x, double y)
{
    SceneNodeText b(type, name);
    b.position(x, y, 5).prop("string", "TemplateName", "ButtonSmall");
    if (!caption.empty())
        b.prop("stringw", "Text", caption);
    return b;
}

// A short pulse of the scale: a counter that has just earned something.
StateItem pulse()
{
    return keyFrames({{"vector3d", "Scale", vec3(1, 1, 1)}},
                     {{0, 0, -1, {vec3(1, 1, 1)}}, {150, 0, -1, {vec3(1.3, 1.3, 1)}}, {300, 0, -1, {vec3(1, 1, 1)}}});
}

// A red flash: a resource an order lacks.
StateItem flash(uint32_t colour)
{
    return keyFrames({{"color", "TintColor", argb(colour)}},
                     {{0, 0, -1, {argb(kAlarm)}}, {250, 0, -1, {argb(colour)}}, {500, 0, -1, {argb(kAlarm)}},
                      {750, 0, -1, {argb(colour)}}});
}

SceneNodeText progressBar(const std::string& type, const std::string& name, double x, double y, double z, double width,
                          double height, const std::string& fill)
{
    SceneNodeText bar(type, name);
    bar.position(x, y, z).bounds(width, height);
    bar.prop("float", "MinValue", "0").prop("float", "MaxValue", "1").prop("float", "Value", "0");
    bar.child(nineGrid("SlidingArea", commonFrame("ProgressBg"), 0, 0, 0, width, height, vec2(10, 10), vec2(10, 10)));
    bar.child(nineGrid("Knob", commonFrame(fill), 0, 0, 1, width, height, vec2(10, 10), vec2(10, 10)));
    return bar;
}

// The time bar: its fill tells whether the level runs against the clock; one checkpoint marker per
// objectives group, flashing when the group's time runs short. The last marker stands at the bar's
// end, so the bar ends short of the panel's edge to leave room for the marker's time beside it.
SceneNodeText timeNode()
{
    SceneNodeText node = control("TimeNode", 660, 50, 2, 300, 24);
    SceneNodeText bar("GProgressBarWithCheckpointsNode", "TimeProgressBar");
    bar.position(0, 0, 0).bounds(300, 20);
    bar.prop("float", "MinValue", "0").prop("float", "MaxValue", "1").prop("float", "Value", "0");
    bar.prop("int", "KnobType", "1");
    // Without a time limit the level's time never runs: the bar would stand empty until the last
    // group ends, so only the groups' markers show.
    SceneNodeText track = nineGrid("SlidingArea", commonFrame("ProgressBg"), 0, 0, 0, 300, 20, vec2(10, 10), vec2(10, 10));
    track.state({"WithTime", {setProps("StartAnimator", {{"bool", "Visible", "true"}})}});
    track.state({"WithoutTime", {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    bar.child(track);
    SceneNodeText knob = nineGrid("Knob", commonFrame("ProgressFillGreen"), 0, 0, 1, 0, 20, vec2(10, 10), vec2(10, 10));
    knob.state({"WithTime", {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", commonFrame("ProgressFillGold")},
                                                        {"bool", "Visible", "true"}})}});
    knob.state({"WithoutTime", {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", commonFrame("ProgressFillGreen")},
                                                           {"bool", "Visible", "false"}})}});
    bar.child(knob);
    // The marker's star is centred on its point of the bar and on the bar's height.
    SceneNodeText checkpoint("BaseNode", "Checkpoint");
    checkpoint.position(0, -5, 2).bounds(30, 30);
    SceneNodeText flag = sprite("Flag", commonFrame("IconStar"), -15, 0, 0);
    flag.prop("vector3d", "Scale", vec3(0.625, 0.625, 1));
    flag.state({"PassedOk", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}})}});
    flag.state({"PassedFail", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFF505050)}})}});
    flag.state({"Flashed", {keyFrames({{"color", "TintColor", argb(0xFFFFFFFF)}},
                                      {{0, 0, -1, {argb(0xFFFFFFFF)}}, {300, 0, -1, {argb(kAlarm)}}, {600, 0, 0, {argb(0xFFFFFFFF)}}})}});
    checkpoint.child(flag);
    checkpoint.child(text("Time", kSmallFont, "", 17, 0, 1, 40, 30, 0, 2, kCream));
    bar.child(checkpoint);
    node.child(bar);
    return node;
}

// The gold display: this period's income, its progress and the burst that shows a payment.
SceneNodeText goldNode()
{
    // Below the developer overlay's two short lines in the corner.
    SceneNodeText gold = control("GoldNode", 20, 26, 2, 200, 56);
    gold.child(sprite("Icon", commonFrame("Coin"), 0, 4, 0));
    gold.child(text("IncomeText", kBodyFont, "", 40, 0, 1, 160, 28, 0, 2, kCream));
    gold.child(progressBar("ProgressBarNode", "ProgressBar", 40, 32, 1, 150, 16, "ProgressFillGold"));
    SceneNodeText burst("BaseNode", "GoldBurstController");
    burst.position(0, 56, 3).bounds(200, 30);
    SceneNodeText table("BaseNode", "IncomeTable");
    table.bounds(200, 30);
    SceneNodeText clipper("BaseNode", "Clipper");
    clipper.bounds(200, 30);
    SceneNodeText income = text("IncomeText", kBodyFont, "", 0, 0, 0, 200, 30, 0, 2, kCream);
    income.tint(0x00FFFFFF);
    income.state({"GoldBurst", {fade(0xFFFFFFFF, 0x00FFFFFF, 1200)}});
    clipper.child(income);
    table.child(clipper);
    burst.child(table);
    gold.child(burst);
    gold.state({"GoldBurst", {pulse()}});
    return gold;
}

SceneNodeText upperPanel()
{
    SceneNodeText panel = control("UpperPanel", 0, 0, 10, 1024, 96);
    // Tall enough for the bars' markers under the counters; the board's shadow ends below it.
    panel.child(nineGrid("Bg", commonFrame("PanelWood"), -40, -20, 0, 1104, 112, vec2(26, 26), vec2(26, 30)));
    panel.child(goldNode());
    double x = kCountersX;
    for (const auto& counter : kCounters)
    {
        SceneNodeText icon = sprite(std::string(counter.resource) + "Icon", commonFrame(counter.icon), x, kCountersY, 1);
        const double scale = kCounterIcon / 48;
        icon.prop("vector3d", "Scale", vec3(scale, scale, 1));
        // With its counter, the icon flashes red and swells.
        icon.state({std::string(counter.resource) + "Highlight",
                    {flash(0xFFFFFFFF),
                     keyFrames({{"vector3d", "Scale", vec3(scale, scale, 1)}},
                               {{0, -1, -1, {vec3(scale, scale, 1)}}, {150, 0, -1, {vec3(scale * 1.3, scale * 1.3, 1)}},
                                {150, 0, -1, {vec3(scale, scale, 1)}}})}});
        panel.child(icon);
        x += kCounterIcon + kIconGap;
        SceneNodeText amount =
            text(counter.counter, kBodyFont, "0", x, kCountersY, 2, counter.width, kCounterIcon, 0, 2, kCream);
        amount.state({std::string(counter.resource) + "Income", {pulse()}});
        // An order refused for want of it: the counter flashes red and swells.
        amount.state({std::string(counter.resource) + "Highlight", {flash(kCream), pulse()}});
        panel.child(amount);
        x += counter.width + kCounterGap;
    }
    // The bonus group's bar: the group's time running out.
    SceneNodeText attack = progressBar("GProgressBarWithSignNode", "AttackProgressBar", kCountersX, 50, 2, 300, 20,
                                       "ProgressFillBlue");
    attack.prop("bool", "Visible", "false");
    attack.child(sprite("Sign", commonFrame("Star"), -12, -1, 2));
    attack.state({"Start", {setProps("StartAnimator", {{"bool", "Visible", "true"}})}});
    attack.state({"End", {pulse(), setProps("EndAnimator", {{"bool", "Visible", "false"}})}});
    attack.state({"EndFail", {flash(0xFFFFFFFF), setProps("EndAnimator", {{"bool", "Visible", "false"}})}});
    panel.child(attack);
    panel.child(timeNode());
    // The quest-item inventory.
    panel.child(inventoryNode());
    return panel;
}

SceneNodeText list(const std::string& name, const std::string& templateName, double x, double y, double width,
                   double height)
{
    SceneNodeText l("ListNode", name);
    l.position(x, y, 5).bounds(width, height);
    l.prop("string", "TemplateName", templateName).prop("bool", "Circular", "false");
    return l;
}

// The selected building's figures; the spacer sets the step of the panel's flowing layout. Its
// texts wrap at its width and centre in it, so it must end clear of the panel's frame: at 780 on
// every page.
SceneNodeText buildingInfo(double x, double y, double width = 240)
{
    SceneNodeText info("GBuildingInfoNode", "BuildingInfoNode");
    info.position(x, y, 6).bounds(width, 130);
    SceneNodeText box("BaseNode", "BuildingInfo");
    box.bounds(width, 130);
    box.child(text("HeaderText", kBodyFont, "", 0, 0, 0, width, 24, 0, 2, kInk));
    box.child(text("MessageText", kSmallFont, "", 0, 24, 0, width, 20, 0, 2, kInk));
    for (const char* line : {"Gold", "Materials", "Food", "Crystal", "Guests"})
    {
        box.child(sprite(std::string(line) + "Icon", commonFrame("Coin"), 0, 0, 0));
        box.child(text(std::string(line) + "Text", kSmallFont, "", 0, 0, 0, 80, 20, 0, 2, kInk));
        box.child(sprite(std::string(line) + "Arrow", commonFrame("Star"), 0, 0, 0));
    }
    SceneNodeText spacer("BaseNode", "Spacer");
    spacer.bounds(40, 22);
    box.child(spacer);
    info.child(box);
    return info;
}

// A lock button's locked look: shown by "Locked" (and by the disabled looks when asked), taken away
// by the button's other looks ("Focus" only when asked: a list plays it on its selected row after
// the row's lock has been shown).
void showWhileLocked(SceneNodeText& lock, bool hideOnFocus, bool showWhileDisabled = false)
{
    lock.state({"Locked", {setProps("StartAnimator", {{"bool", "Visible", "true"}})}});
    for (const char* look : {"Normal", "Focus", "KillFocus", "NormalKillHover", "FocusKillHover", "KillPressed",
                             "NormalHover", "FocusHover", "Press", "Pressed", "NormalDisable", "FocusDisable"})
    {
        const bool disabled = std::string(look).find("Disable") != std::string::npos;
        if (hideOnFocus || std::string(look) != "Focus")
            lock.state({look, {setProps("StartAnimator", {{"bool", "Visible", disabled && showWhileDisabled ? "true" : "false"}})}});
    }
}

SceneNodeText page(const std::string& name)
{
    return control(name, 0, 0, 0, kPanelWidth, kPanelHeight);
}

SceneNodeText tabScene(const std::string& name, int tabs, double width, double height)
{
    SceneNodeText scene("TabSceneNode", name);
    scene.bounds(width, height).prop("int", "TabsCount", std::to_string(tabs));
    return scene;
}

// Page 1: the four build groups, each with its list of buildings to build.
SceneNodeText buildPage()
{
    SceneNodeText tab = page("Tab1");
    SceneNodeText groups = tabScene("SelectBuildingGroupTabScene", 4, kPanelWidth, kPanelHeight);
    const char* lists[] = {"ApartmentBuildList", "CommercialBuildList", "ServiceBuildList", "MunicipalBuildList"};
    for (int i = 0; i < 4; ++i)
    {
        SceneNodeText group = page("Tab" + std::to_string(i + 1));
        group.child(list(lists[i], "BuildList", 20, 20, 600, 120));
        group.child(button("ButtonNode", "BackToBuildButton", "%Back%", 640, 56));
        groups.child(group);
    }
    tab.child(groups);
    return tab;
}

// Page 2: materials to buy and workers to hire.
SceneNodeText resourcesPage()
{
    SceneNodeText tab = page("Tab2");
    SceneNodeText resources = tabScene("ResourcesTabScene", 2, kPanelWidth, kPanelHeight);
    SceneNodeText materials = page("Tab1");
    materials.child(list("MaterialsList", "ResourceList", 20, 20, 500, 120));
    materials.child(buildingInfo(540, 15));
    resources.child(materials);
    SceneNodeText workers = page("Tab2");
    workers.child(list("WorkersList", "ResourceList", 20, 20, 500, 90));
    workers.child(progressBar("GProgressBarWithSignNode", "ProgressBar", 20, 120, 5, 500, 20, "ProgressFillBlue"));
    workers.child(buildingInfo(540, 15));
    resources.child(workers);
    tab.child(resources);
    return tab;
}

// Page 3: the selected building, its orders and the running order's progress.
SceneNodeText buildingPage()
{
    SceneNodeText tab = page("Tab3");
    SceneNodeText hotel = control("HotelButtonsNode", 0, 0, 2, 520, kPanelHeight);
    hotel.child(button("ButtonNode", "RepairButton", "Repair", 10, 10));
    hotel.child(button("ButtonNode", "FireButton", "Put out", 10, 10));
    hotel.child(button("ButtonNode", "NeedLoadButton", "Load", 10, 10));
    hotel.child(button("GLockButton", "UpgradeButton", "Upgrade", 180, 10));
    hotel.child(button("GLockButton", "UniqUpgradeButton", "Special", 350, 10));
    hotel.child(button("GLockButton", "UniqUp1Button", "Income", 180, 90));
    hotel.child(button("GLockButton", "UniqUp2Button", "Guests", 350, 90));
    hotel.child(button("ButtonNode", "DestroyButton", "Pull down", 10, 90));
    // The order panel's looks for the building's problems, a finished repair and the upgrade
    // offers. Every refresh of the page enters them again (it refreshes with each change of the
    // stock) and cuts the one before short where it stands: each is a still look, the panel in
    // its place at its own size, never a pulse that would grow the buttons over the page.
    for (const char* look : {"Broken", "Fire", "NeedLoad", "Repaired", "SingleUpgrade", "NotSingleUpgrade"})
        hotel.state({look, {setProps("StartAnimator", {{"vector3d", "Position", vec3(0, 0, 2)},
                                                       {"vector3d", "Scale", vec3(1, 1, 1)}})}});
    tab.child(hotel);
    SceneNodeText joy = control("JoyButtonsNode", 0, 0, 2, 520, kPanelHeight);
    joy.child(button("ButtonNode", "DestroyButton", "Pull down", 10, 90));
    tab.child(joy);
    SceneNodeText progress = control("ProgressNode", 0, 0, 3, 520, kPanelHeight);
    progress.prop("bool", "Visible", "false");
    progress.child(text("Text", kBodyFont, "", 10, 10, 0, 500, 30, 0, 2, kInk));
    progress.child(text("HintText", kSmallFont, "", 10, 44, 0, 500, 40, 0, 0, kInk));
    progress.child(button("ButtonNode", "AbortButton", "Stop", 10, 96));
    tab.child(progress);
    tab.child(buildingInfo(540, 15));
    return tab;
}

// Page 4: the goals list and the level's figures.
SceneNodeText goalsPage()
{
    SceneNodeText tab = page("Tab4");
    SceneNodeText goals = control("GoalsNode", 0, 0, 2, 520, kPanelHeight);
    goals.child(text("Text", kBodyFont, "", 10, 4, 0, 500, 26, 0, 2, kInk));
    goals.child(list("List", "GoalsList", 10, 32, 500, 124));
    tab.child(goals);
    // The level number is a bare figure: its caption stands before it.
    tab.child(text("LevelCaption", kSmallFont, "%GamePlay_LevelCaption%", 540, 10, 2, 56, 26, 0, 2, kInk));
    tab.child(text("LevelNumberText", kSmallFont, "", 598, 10, 2, 192, 26, 0, 2, kInk));
    const char* texts[] = {"IncomeText", "GuestsText", "PossibleIncomeText", "PossibleGuestsText"};
    for (int i = 0; i < 4; ++i)
        tab.child(text(texts[i], kSmallFont, "", 540, 38 + i * 28, 2, 250, 26, 0, 2, kInk));
    return tab;
}

// The look of a group button with nothing the level allows: the button's grey face with the group's
// caption and why it is closed. A group button is disabled only while it is locked, so its disabled
// looks show the lock too.
SceneNodeText groupLock(const std::string& caption)
{
    SceneNodeText lock("BaseNode", "Lock");
    lock.position(0, 0, 3).bounds(150, 48);
    lock.child(nineGrid("Face", commonFrame("ButtonBlueDisabled"), 0, 0, 0, 150, 48, vec2(22, 22), vec2(22, 26)));
    lock.child(text("Caption", kBodyFont, caption, 8, 2, 1, 134, 24, 2, 2, 0xFFD8D4CC));
    lock.child(text("Reason", kSmallFont, "%GamePlay_BuildingLocked%", 8, 24, 1, 134, 18, 2, 2, 0xFFD8D4CC));
    showWhileLocked(lock, true, true);
    return lock;
}

// Page 5: an empty building place; the group buttons open the build lists. They start closed: the
// play screen opens a group whose tab lists a building the level allows, and a group the tabs
// leave empty stays closed.
SceneNodeText placePage()
{
    SceneNodeText tab = page("Tab5");
    const char* groups[] = {"ApartmentButton", "CommercialButton", "ServiceButton", "MunicipalButton"};
    const char* captions[] = {"Houses", "Trade", "Service", "Town"};
    // The second column stands clear of the tutorial's arrow, which points at a first-column button
    // from its right.
    for (int i = 0; i < 4; ++i)
    {
        SceneNodeText b = button("GLockButton", groups[i], captions[i], 10 + (i % 2) * 240, 10 + (i / 2) * 70);
        b.prop("bool", "Enabled", "false");
        b.state({"FirstShow", {pulse()}});
        b.state({"Hidden", {setProps("StartAnimator", {{"vector3d", "Scale", vec3(1, 1, 1)}})}});
        b.child(groupLock(captions[i]));
        tab.child(b);
    }
    tab.child(button("ButtonNode", "BackToBuildingButton", "%Back%", 410, 90));
    // Right of the Back button, narrower than on the other pages.
    tab.child(buildingInfo(566, 15, 214));
    return tab;
}

// Page 6: the market.
SceneNodeText marketPage()
{
    SceneNodeText tab = page("Tab6");
    tab.state({"Market", {fade(0x00FFFFFF, 0xFFFFFFFF, 200)}});
    tab.child(list("BuyList", "ResourceList", 10, 20, 250, 120));
    tab.child(list("SellList", "ResourceList", 270, 20, 250, 120));
    tab.child(buildingInfo(540, 15));
    return tab;
}

SceneNodeText actionsTabScene()
{
    SceneNodeText tabs = tabScene("ActionsTabScene", 6, kPanelWidth, kPanelHeight);
    tabs.position(kPanelX, kPanelY, 20);
    // The pages are taken by position: no other child may come before them.
    tabs.child(buildPage());
    tabs.child(resourcesPage());
    tabs.child(buildingPage());
    tabs.child(goalsPage());
    tabs.child(placePage());
    tabs.child(marketPage());
    return tabs;
}

SceneNodeText gameMenu()
{
    SceneNodeText menu = control("GameMenu", 0, 0, 500, 1024, 768);
    menu.uses(kCommon);
    menu.uses(kGameMenuAtlas);
    // The banner that announces the stages and the end of the level, each with its words.
    SceneNodeText banner = text("StageBanner", kCaptionFont, "", 212, 300, 30, 600, 60, 2, 2, kCream);
    banner.tint(0x00FFFFFF);
    menu.state({"StageStart", {setStates("StartAnimator", "StageStart", "StageBanner")}});
    menu.state({"StagePreEnd", {setStates("StartAnimator", "StagePreEnd", "StageBanner")}});
    menu.state({"StageCompleted", {setStates("StartAnimator", "StageCompleted", "StageBanner")}});
    menu.state({"NoGoldPassage", {setStates("StartAnimator", "NoGoldPassage", "StageBanner")}});
    // A level's start has its own panel: the stage's start needs no words of its own.
    banner.state({"StageStart", {fade(0x00FFFFFF, 0x00FFFFFF, 300)}});
    const std::pair<const char*, const char*> announcements[] = {{"StagePreEnd", "%GamePlay_StageDone%"},
                                                                 {"LvlPreEnd", "%GamePlay_LevelDone%"},
                                                                 {"StageCompleted", "%GamePlay_StageDone%"}};
    // Shown for three seconds: faded in, held, faded out.
    const StateItem shown = keyFrames({{"color", "TintColor", argb(0x00FFFFFF)}},
                                      {{0, 0, -1, {argb(0x00FFFFFF)}}, {300, -1, -1, {argb(0xFFFFFFFF)}},
                                       {2700, 0, -1, {argb(0xFFFFFFFF)}}, {3000, -1, -1, {argb(0x00FFFFFF)}}});
    for (const auto& [state, words] : announcements)
        banner.state({state, {setProps("StartAnimator", {{"stringw", "Text", words}}), shown}});
    banner.state({"NoGoldPassage", {setProps("StartAnimator", {{"stringw", "Text", "%GamePlay_NoGoldPassage%"}}),
                                    flash(0xFFFFFFFF)}});
    menu.child(banner);
    // The town celebrates the level's end: the banner and fireworks over the town until the results.
    const struct
    {
        double x, y;
        uint32_t colour;
        int delayMs;
    } bursts[] = {{300, 200, 0xFFFFD24A, 0},   {720, 170, 0xFFFF7A5A, 350}, {512, 250, 0xFF8AD0FF, 750},
                  {220, 320, 0xFFB8F070, 1200}, {820, 300, 0xFFFFD24A, 1550}, {420, 150, 0xFFFF9AE0, 1900}};
    std::string burstNames;
    for (size_t i = 0; i < std::size(bursts); ++i)
    {
        const std::string name = "Fireworks" + std::to_string(i + 1);
        menu.child(fireworks(name, "LvlPreEnd", bursts[i].x, bursts[i].y, 29, bursts[i].colour, bursts[i].delayMs));
        burstNames += (i ? ";" : "") + name;
    }
    menu.state({"LvlPreEnd", {setStates("StartAnimator", "LvlPreEnd", "StageBanner;" + burstNames)}});
    menu.child(upperPanel());
    // The order panel's background, hidden while the market shows its own.
    SceneNodeText background = nineGrid("TabBg", commonFrame("PanelParchment"), kPanelX - 16, kPanelY - 16, 19,
                                        kPanelWidth + 32, kPanelHeight + 32, vec2(26, 26), vec2(26, 30));
    background.state({"Show", {setProps("StartAnimator", {{"bool", "Visible", "true"}})}});
    background.state({"Hide", {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    menu.child(background);
    menu.state({"ShowTabBg", {setStates("StartAnimator", "Show", "TabBg")}});
    menu.state({"HideTabBg", {setStates("StartAnimator", "Hide", "TabBg")}});

    SceneNodeText start("ButtonNode", "StartLevelButton");
    start.position(362, 330, 40).prop("string", "TemplateName", "ButtonGreen").prop("stringw", "Text", "Play");
    SceneNodeText levelText = text("TextLevel", kCaptionFont, "", -180, -70, 1, 600, 50, 2, 2, kCream);
    levelText.state({"TimeOn", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFD24A)}})}});
    levelText.state({"TimeOff", {setProps("StartAnimator", {{"color", "TintColor", argb(kCream)}})}});
    start.child(levelText);
    start.state({"TimeOn", {setStates("StartAnimator", "TimeOn", "TextLevel")}});
    start.state({"TimeOff", {setStates("StartAnimator", "TimeOff", "TextLevel")}});
    menu.child(start);

    SceneNodeText next = button("ButtonNode", "NextStageButton", "Next stage", 860, 520);
    next.prop("bool", "Visible", "false");
    next.state({"Show", {setProps("StartAnimator", {{"bool", "Visible", "true"}})}});
    next.state({"Hide", {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    menu.child(next);
    menu.child(button("ButtonNode", "MenuButton", "Menu", 10, 700));
    menu.child(button("ButtonNode", "GoalsButton", "Goals", kGoalsButtonX, kGoalsButtonY));
    menu.child(actionsTabScene());
    // Where the hint windows open, on a 4:3 and on a wide screen.
    SceneNodeText holder("BaseNode", "HintHolder");
    holder.position(0, 0, 60).bounds(1024, 768);
    menu.child(holder);
    SceneNodeText wide("BaseNode", "HintHolderWide");
    wide.position(-128, 0, 60).bounds(1280, 768);
    menu.child(wide);
    // The building hint over the order buttons and build lists.
    menu.child(buildingHintNode());
    return menu;
}

} // namespace

SceneNodeText fireworks(const std::string& name, const std::string& state, double x, double y, double z,
                        uint32_t colour, int delayMs)
{
    SceneNodeText burst("BaseNode", name);
    burst.position(x, y, z).prop("bool", "CanBeHit", "false");
    const int sparks = 12;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < sparks; ++i)
    {
        const double angle = 2 * pi * i / sparks;
        const double reach = i % 2 ? 70 : 100;
        SceneNodeText spark = sprite("Spark" + std::to_string(i + 1), "Common/Star.png", -12, -12, 0);
        spark.tint(0x00FFFFFF).prop("bool", "CanBeHit", "false");
        const std::string centre = vec3(-12, -12, 0);
        const std::string out = vec3(-12 + reach * std::cos(angle), -12 + reach * std::sin(angle) + 20, 0);
        spark.state({state, {keyFrames({{"vector3d", "Position", centre}, {"color", "TintColor", argb(0x00FFFFFF)}},
                                       {{0, -1, -1, {centre, argb(colour & 0x00FFFFFF)}},
                                        {delayMs, 0, -1, {centre, argb(colour)}},
                                        {delayMs + 900, 0, -1, {out, argb(colour & 0x00FFFFFF)}}})}});
        burst.child(spark);
    }
    burst.state({state, {setStates("StartAnimator", state, "")}});
    return burst;
}

namespace
{
// A list template: the frame and one row of the given class, the row's parts given.
SceneNodeText listTemplate(const std::string& name, double width, double height, double rowHeight,
                           const std::vector<SceneNodeText>& parts, const std::string& rowType = "ControlNode")
{
    SceneNodeText t("BaseNode", name);
    t.bounds(width, height);
    SceneNodeText row(rowType, "Element");
    row.bounds(width, rowHeight);
    SceneNodeText highlight = nineGrid("Bg", commonFrame("ListItemHover"), 0, 0, 0, width, rowHeight, vec2(10, 10), vec2(10, 10));
    highlight.tint(0x00FFFFFF);
    highlight.state({"NormalHover", {setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}})}});
    highlight.state({"NormalKillHover", {setProps("StartAnimator", {{"color", "TintColor", argb(0x00FFFFFF)}})}});
    highlight.state({"Normal", {setProps("StartAnimator", {{"color", "TintColor", argb(0x00FFFFFF)}})}});
    row.child(highlight);
    for (const SceneNodeText& part : parts)
        row.child(part);
    t.child(row);
    return t;
}

// The new-building marker of a build-list row: hidden until the row shows a type the player has not
// seen yet, fading out once the player has looked at it.
SceneNodeText newBuildingMark()
{
    SceneNodeText mark = sprite("NewMark", commonFrame("Star"), 44, 0, 2);
    mark.prop("bool", "Visible", "false");
    const std::vector<Prop> shown = {{"bool", "Visible", "true"}, {"color", "TintColor", argb(0xFFFFFFFF)}};
    mark.state({"FirstShow", {setProps("StartAnimator", shown), pulse()}});
    mark.state({"Hidden", {setProps("StartAnimator", {{"bool", "Visible", "false"}})}});
    mark.state({"Hide",
                {fade(0xFFFFFFFF, 0x00FFFFFF, 300), setProps("EndAnimator", {{"bool", "Visible", "false"}})}});
    return mark;
}

// The look of a build-list row whose building the level does not allow yet: the picture shaded and
// a caption beside it.
SceneNodeText buildListLock()
{
    SceneNodeText lock("BaseNode", "Lock");
    lock.position(0, 0, 3).bounds(600, 64).prop("bool", "Visible", "false");
    lock.child(rectangle("Shade", 8, 8, 0, 64, 56, 0xA0302418, 0x00000000));
    lock.child(text("Caption", kSmallFont, "%GamePlay_BuildingLocked%", 90, 0, 1, 300, 64, 0, 2, kInk));
    showWhileLocked(lock, false);
    return lock;
}
} // namespace

std::vector<SceneNodeText> gamePlayTemplates()
{
    SceneNodeText check("CheckBoxNode", "GoalCheckBoxNode");
    check.position(0, 0, 1).prop("string", "TemplateName", "CheckBox");
    SceneNodeText item = sprite("Image", "", 4, 4, 1);
    item.bounds(56, 56).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    // A build-list row is a lock button: the play screen locks the types the level does not allow.
    return {
        listTemplate("GoalsList", 500, 124, 40, {check}),
        listTemplate("BuildList", 600, 120, 64,
                     {item, newBuildingMark(), text("Text", kSmallFont, "", 70, 0, 1, 200, 64, 0, 2, kInk),
                      buildListLock()},
                     "GLockButton"),
        listTemplate("ResourceList", 500, 120, 36,
                     {text("Text", kSmallFont, "", 10, 0, 1, 300, 36, 0, 2, kInk),
                      text("Price", kSmallFont, "", 320, 0, 1, 160, 36, 2, 2, kInk)}),
    };
}

void makeGamePlayScene(KitOutput& out)
{
    // The objectives find the play screen by its root's name.
    SceneNodeText scene = sceneRoot("GGamePlayScene", "GamePlayScene", 100);
    // The level is shown under this stage, below the game menu.
    SceneNodeText stage = control("Scene", 0, 0, 0, 1024, 768);
    stage.child(gameMenu());
    scene.child(stage);
    out.addText("scenes/GamePlayScene.qscn", scene.document());
}

const std::vector<std::pair<std::string, std::string>>& gamePlaySceneTexts()
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        // The income table writes the amount into it.
        {"Gold", "#p gold"},
        {"GamePlay_LevelCaption", "Level"},
        {"GuestsSign", "Guests: #p"},
        {"GamePlay_INCOME", "Income: #p"},
        {"GamePlay_GUESTS", "Guests: #p"},
        {"GamePlay_POSSIBLE_INCOME", "Possible income: #p"},
        {"GamePlay_POSSIBLE_GUESTS", "Possible guests: #p"},
        {"GamePlay_ServedGuests", "Served guests"},
        {"GamePlay_BrokenHint", "The building is broken: repair it."},
        {"GamePlay_FireHint", "The building is on fire: put it out."},
        {"GamePlay_NeedLoadHint", "The building waits for its load."},
        {"GamePlay_NeedGuestsHint", "The building needs guests."},
        {"GamePlay_NoRoadHint", "No road leads there yet."},
        {"GamePlay_BuildingLocked", "Not yet available"},
        {"GamePlay_StageDone", "Stage complete!"},
        {"GamePlay_LevelDone", "Well done! The town celebrates"},
        {"GamePlay_NoGoldPassage", "Some goals came too late"},
        {"InProgress_Building", "Building"},
        {"InProgress_BuildingHint", "The workers are building."},
        {"InProgress_Upgrade", "Upgrading"},
        {"InProgress_UpgradeHint", "The workers are improving the building."},
        {"InProgress_Producing", "Producing"},
        {"InProgress_ProducingHint", "The building is making its goods."},
        {"InProgress_Destroy", "Pulling down"},
        {"InProgress_DestroyHint", "The workers are clearing the place."},
        {"InProgress_Repare", "Repairing"},
        {"InProgress_RepareHint", "The workers are mending the building."},
        {"Hint_WorkersCantBuy", "No more workers can be hired now."},
        {"ResetStageConfirmationRemoveProgress", "Start this stage again? What you built in it will be lost."},
    };
    return texts;
}
