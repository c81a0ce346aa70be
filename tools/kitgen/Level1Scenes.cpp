// Level 1's scene ("levels/level1/Level.qscn": ground, road, walk grid, the town hall and three
// plots) and its templates ("levels/level1/Templates.qscn": one per building description, the
// construction, the worker, the route point and the markers the buildings clone), with the two
// buttons its descriptions name in the common template collection.
#include "tools/kitgen/Level1.h"
#include "tools/kitgen/TutorialContent.h"

#include <string>
#include <vector>

namespace
{
const std::string kLevelFolderToRoot = "../../";
const std::string kBodyFont = "../../fonts/Body.qfnt";
const std::string kSmallFont = "../../fonts/Small.qfnt";

// Frames named from a level folder.
std::string art(const std::string& frame)
{
    return kLevelFolderToRoot + "scenes/" + frame;
}

std::string numbered(const std::string& name, int frame)
{
    return name + "000" + std::to_string(frame) + ".png";
}

// A picture that follows a loop of frames, each shown for step milliseconds.
StateItem frameLoop(const std::vector<std::string>& frames, int step)
{
    std::vector<Key> keys;
    for (size_t i = 0; i < frames.size(); ++i)
        keys.push_back({i == 0 ? 0 : step, -1, -1, {frames[i]}});
    keys.push_back({step, -1, 0, {frames[0]}});
    return keyFrames({{"atlasTexture", "AtlasTexture", frames[0]}}, keys);
}

StateItem picture(const std::string& frame)
{
    return setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", frame}});
}

StateItem shown(bool visible)
{
    return setProps("StartAnimator", {{"bool", "Visible", visible ? "true" : "false"}});
}

// A state that sets its properties and ends after a moment, so that whoever waits for it goes on.
NodeState brief(const std::string& name, std::vector<StateItem> items, int milliseconds = 100)
{
    items.push_back(delay(milliseconds));
    return NodeState(name, items);
}

std::vector<std::string> walkFrames(const std::string& direction)
{
    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(art(numbered("Characters/WorkerWalk" + direction, i)));
    return frames;
}

// The look of a building: its picture (the shared 192 x 176 frames) standing on the bottom middle of
// the 160 x 144 box.
SceneNodeText buildingPicture(const std::string& frame, double width, double height)
{
    SceneNodeText s = sprite("Picture", art(frame), (level1::kBuildingWidth - width) / 2,
                             level1::kBuildingHeight - height, 0);
    // A re-clicked building hops; an accepted order flashes it.
    s.state({"Jump", {keyFrames({{"vector3d", "Position", vec3((level1::kBuildingWidth - width) / 2,
                                                                 level1::kBuildingHeight - height, 0)}},
                                {{0, -1, -1, {vec3((level1::kBuildingWidth - width) / 2, level1::kBuildingHeight - height, 0)}},
                                 {120, 0, -1, {vec3((level1::kBuildingWidth - width) / 2, level1::kBuildingHeight - height - 10, 0)}},
                                 {160, 0, -1, {vec3((level1::kBuildingWidth - width) / 2, level1::kBuildingHeight - height, 0)}}})}});
    s.state({"Reflect", {fade(0xFFFFF0B0, 0xFFFFFFFF, 300)}});
    return s;
}

SceneNodeText selector()
{
    SceneNodeText s = sprite("Selector", art("Env1/SelectorRing.png"), 0, level1::kBuildingHeight - 40, -1);
    s.prop("bool", "Visible", "false");
    s.state({"Focus", {shown(true), fade(0x80FFFFFF, 0xFFFFFFFF, 200)}});
    s.state({"KillFocus", {shown(false)}});
    s.state({"Normal", {shown(false)}});
    return s;
}

// The bar over a building at work: its knob shows the task's progress, its sign what the building
// gives or needs.
SceneNodeText progressBar()
{
    SceneNodeText bar("GProgressBarWithSignNode", "ProgressBar");
    bar.position(30, -10, 20).bounds(100, 20);
    bar.child(nineGrid("SlidingArea", art("Common/ProgressBg.png"), 0, 0, 0, 100, 20, vec2(8, 8), vec2(8, 8)));
    bar.child(nineGrid("Knob", art("Common/ProgressFillGreen.png"), 0, 0, 1, 100, 20, vec2(8, 8), vec2(8, 8)));
    SceneNodeText area("BaseNode", "ScalingSignArea");
    area.position(20, 0, 0).bounds(60, 20);
    bar.child(area);
    SceneNodeText sign = sprite("Sign", art("Common/IconGold.png"), -30, -8, 2);
    const std::pair<const char*, const char*> icons[] = {{"IncomeIcon", "IconGold"},    {"RepairIcon", "IconStone"},
                                                         {"MaterialIcon", "IconMaterials"}, {"CrystalIcon", "IconCrystal"},
                                                         {"FoodIcon", "IconFood"},     {"PutOutFireIcon", "IconStar"}};
    for (const auto& [state, icon] : icons)
    {
        sign.state({state, {picture(art(std::string("Common/") + icon + ".png")), shown(true)}});
        bar.state({state, {delay(10)}});
    }
    bar.child(sign);
    return bar;
}

// What every building template holds: the picture, the selector and the progress bar, with the
// states the building and its orders set.
SceneNodeText buildingTemplate(const std::string& name, const std::string& frame, double width, double height)
{
    SceneNodeText t("BaseNode", name);
    t.bounds(level1::kBuildingWidth, level1::kBuildingHeight);
    t.child(selector());
    t.child(buildingPicture(frame, width, height));
    t.child(progressBar());
    t.state(brief("Reflect", {}));
    t.state(brief("Jump", {}));
    t.state(brief("Focus", {}));
    t.state(brief("KillFocus", {}));
    t.state(brief("Done", {shown(true)}));
    t.state(brief("AfterBuild", {fade(0x00FFFFFF, 0xFFFFFFFF, 400)}, 400));
    t.state(brief("Build", {}, 600));
    // The environment of the level's setting: no change of look in this one.
    t.state(brief("Env1", {}));
    return t;
}

// The building's level in stars over it: none over an empty plot, one over a cottage, two over a
// stone cottage, in a row centred over the bar of its work; resting on Upgrade blinks the next
// level's stars. The building sets one of the states on the stars, named after the level.
SceneNodeText levelStars(SceneNodeText building)
{
    const double size = 30;
    const double middle = level1::kBuildingWidth / 2;
    SceneNodeText stars("BaseNode", "StarIcons");
    stars.position(0, -40, 25).bounds(level1::kBuildingWidth, size);
    const struct
    {
        const char* name;
        int level; // the level whose row the star belongs to
        double x;
    } parts[] = {{"OneStar", 1, middle - size / 2}, {"FirstOfTwo", 2, middle - size}, {"SecondOfTwo", 2, middle}};
    const StateItem blink = keyFrames({{"color", "TintColor", argb(0xFFFFFFFF)}},
                                      {{0, -1, -1, {argb(0xFFFFFFFF)}}, {250, -1, -1, {argb(0x40FFFFFF)}},
                                       {250, -1, 0, {argb(0xFFFFFFFF)}}});
    const StateItem steady = setProps("StartAnimator", {{"color", "TintColor", argb(0xFFFFFFFF)}});
    for (const auto& part : parts)
    {
        SceneNodeText star = sprite(part.name, art("Common/IconStar.png"), part.x, 0, 0);
        star.prop("vector3d", "Scale", vec3(size / 48, size / 48, 1)).prop("bool", "Visible", "false");
        for (int level = 0; level <= 2; ++level)
        {
            const std::string number = std::to_string(level);
            const bool inRow = level == part.level;
            star.state({"Star" + number, {shown(inRow), steady}});
            star.state({"BuyStar" + number, {shown(inRow), steady}});
            star.state({"FlashingStar" + number, {shown(inRow), inRow ? blink : steady}});
        }
        stars.child(star);
    }
    building.child(stars);
    return building;
}

SceneNodeText textIn(const std::string& holder, double x, double y, double width)
{
    SceneNodeText h("BaseNode", holder);
    h.position(x, y, 30).bounds(width, 24);
    h.child(text("Text", kBodyFont, "", 0, 0, 1, width, 24, 2, 2, 0xFFFFF6DC));
    return h;
}

SceneNodeText officeTemplate()
{
    SceneNodeText t = buildingTemplate("MajorOffice", "Buildings/TownHall.png", 192, 176);
    // The count of free workers; an order refused for want of them makes it blink red and swell
    // about its middle (its pivot: the box stands at 20;-34).
    SceneNodeText workers("BaseNode", "WorkersAmount");
    workers.position(50, -22, 30).bounds(60, 24).prop("vector2d", "PivotPoint", vec2(30, 12));
    workers.child(text("Text", kBodyFont, "", 0, 0, 1, 60, 24, 2, 2, 0xFFFFF6DC));
    workers.child(text("IncomeWorkersText", kSmallFont, "", 60, 0, 1, 60, 24, 0, 2, 0xFFFFF6DC));
    workers.child(sprite("Icon", art("Common/IconWorkers.png"), -24, -4, 1));
    // The state is named after the level's worker kind, as the hall plays it for each kind it lacks.
    std::vector<Key> blinks;
    for (int i = 0; i < 6; ++i)
        blinks.push_back({i == 0 ? 0 : 200, -1, -1, {argb(i % 2 == 0 ? 0xFFFF3020 : 0xFFFFFFFF)}});
    const StateItem swell = keyFrames({{"vector3d", "Scale", vec3(1, 1, 1)}},
                                      {{0, -1, -1, {vec3(1, 1, 1)}}, {200, 0, -1, {vec3(1.6, 1.6, 1)}},
                                       {400, 0, -1, {vec3(1.6, 1.6, 1)}}, {400, 0, -1, {vec3(1, 1, 1)}}});
    workers.state({"Worker1Highlight", {keyFrames({{"color", "TintColor", argb(0xFFFFFFFF)}}, blinks), swell}});
    t.child(workers);
    SceneNodeText animation = textIn("WorkersAmountAnimation", 20, -60, 60);
    animation.prop("bool", "Visible", "false");
    animation.state({"Show", {shown(true), fade(0xFFFFFFFF, 0x00FFFFFF, 900)}});
    animation.state({"Hide", {shown(false)}});
    t.child(animation);
    SceneNodeText income = textIn("ObjectsIncomeControl", 90, -60, 60);
    income.prop("bool", "Visible", "false");
    income.state({"ObjectIncome", {shown(true), fade(0xFFFFFFFF, 0x00FFFFFF, 1200)}});
    income.state({"HideIncome", {shown(false)}});
    t.child(income);
    SceneNodeText burst("BaseNode", "GoldBurst");
    burst.position(70, 20, 40);
    burst.child(sprite("Coin", art("Common/IconGold.png"), 0, 0, 0));
    t.child(burst);
    SceneNodeText tools("BaseNode", "Tools");
    tools.position(4, 100, 30);
    const char* toolNames[] = {"QuestHammer", "QuestAxe", "QuestPickAxe", "QuestGardenScissors"};
    for (int i = 0; i < 4; ++i)
    {
        SceneNodeText tool("ControlNode", toolNames[i]);
        tool.position(i * 22, 0, 0).bounds(20, 20).prop("bool", "Visible", "false");
        tool.state({"Enable", {shown(true)}});
        tool.state({"Disable", {shown(false)}});
        tools.child(tool);
    }
    t.child(tools);
    SceneNodeText container("BaseNode", "CharacterContainer");
    container.position(80, 140, 0);
    t.child(container);
    SceneNodeText hiring("GEllipseProgressBarNode", "WorkersProgressBar");
    hiring.position(120, -40, 30).bounds(32, 32).prop("bool", "Visible", "false");
    hiring.state({"WorkersProgressAppear", {shown(true), fade(0x00FFFFFF, 0xFFFFFFFF, 200)}});
    hiring.state({"WorkersProgressDisappear", {fade(0xFFFFFFFF, 0x00FFFFFF, 200)}});
    t.child(hiring);
    // The office's display states, each short so that the office goes on.
    for (const char* state : {"TeleportIn", "TeleportOut", "TeleportReady", "TeleportReset", "HideIncome", "ObjectIncome",
                              "BurstGold", "WorkersProgressAppear", "WorkersProgressDisappear", "HappyAll", "HideAll",
                              "Show", "Hide", "Happy"})
        t.state(brief(state, {}));
    return t;
}

// The construction laid over a building while it is built: its bar, the scaffold rising and falling
// in three stages, and up to three workers hammering. Every state ends, or the build would stall.
SceneNodeText construction()
{
    SceneNodeText t("BaseNode", "Construction");
    t.bounds(level1::kBuildingWidth, level1::kBuildingHeight);
    SceneNodeText bar("ProgressBarNode", "ProgressBar");
    bar.position(30, -10, 20).bounds(100, 20);
    bar.child(nineGrid("SlidingArea", art("Common/ProgressBg.png"), 0, 0, 0, 100, 20, vec2(8, 8), vec2(8, 8)));
    bar.child(nineGrid("Knob", art("Common/ProgressFillGreen.png"), 0, 0, 1, 100, 20, vec2(8, 8), vec2(8, 8)));
    t.child(bar);
    SceneNodeText site = sprite("Scaffold", art(numbered("Buildings/Scaffold", 0)), 0, 0, 1);
    const int step = 400;
    for (int i = 0; i < 3; ++i)
    {
        const std::string pre = "PreBuild" + std::to_string(i + 1);
        const std::string post = "PostBuild" + std::to_string(i + 1);
        site.state({pre, {picture(art(numbered("Buildings/Scaffold", i))), shown(true)}});
        site.state({post, {picture(art(numbered("Buildings/Scaffold", 2 - i))), fade(0xFFFFFFFF, 0xA0FFFFFF, step)}});
        t.state(brief(pre, {}, step));
        t.state(brief(post, {}, step));
    }
    site.state({"End", {fade(0xA0FFFFFF, 0x00FFFFFF, 300)}});
    t.state(brief("Build", {}, 600));
    t.state(brief("End", {}, 300));
    t.child(site);
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "Worker" + std::to_string(i + 1);
        std::vector<std::string> frames;
        for (int f = 0; f < 4; ++f)
            frames.push_back(art(numbered(i == 1 ? "Characters/WorkerWorkLeft" : "Characters/WorkerWork", (f + i) % 4)));
        SceneNodeText worker = sprite(name, frames[0], 20 + i * 44, 84, 3);
        worker.prop("bool", "Visible", "false");
        worker.state({name, {shown(true), frameLoop(frames, 150)}});
        worker.state({"End", {shown(false)}});
        t.state(brief(name, {}, 100));
        t.child(worker);
    }
    return t;
}

// The worker: "Body" walks in eight directions, stands, holds, is happy and hammers facing each
// side; "CarryIcon" shows what it carries. The node's Position is at its feet.
SceneNodeText worker()
{
    SceneNodeText t("BaseNode", "Worker1");
    t.bounds(48, 64);
    SceneNodeText body = sprite("Body", art(numbered("Characters/WorkerIdle", 0)), -24, -60, 0);
    const std::pair<const char*, const char*> walks[] = {
        {"MoveRight", ""},        {"MoveRightUp", ""},     {"MoveUp", "Up"},          {"MoveLeftUp", "Left"},
        {"MoveLeft", "Left"},     {"MoveLeftDown", "Left"}, {"MoveDown", "Down"},     {"MoveRightDown", ""}};
    for (const auto& [state, direction] : walks)
        body.state({state, {frameLoop(walkFrames(direction), 120)}});
    body.state({"Stand", {picture(art(numbered("Characters/WorkerIdle", 0)))}});
    body.state({"Hold", {picture(art(numbered("Characters/WorkerIdle", 1)))}});
    body.state({"Happy", {frameLoop({art(numbered("Characters/WorkerIdle", 0)), art(numbered("Characters/WorkerIdle", 1))}, 200)}});
    const std::pair<const char*, const char*> works[] = {
        {"WorkRightHammer", "Characters/WorkerWork"}, {"WorkUpHammer", "Characters/WorkerWork"},
        {"WorkLeftHammer", "Characters/WorkerWorkLeft"}, {"WorkDownHammer", "Characters/WorkerWorkLeft"}};
    for (const auto& [state, base] : works)
    {
        std::vector<std::string> frames;
        for (int i = 0; i < 4; ++i)
            frames.push_back(art(numbered(base, i)));
        body.state({state, {frameLoop(frames, 140)}});
    }
    t.child(body);
    SceneNodeText carry = sprite("CarryIcon", art("Common/IconGold.png"), -12, -90, 1);
    carry.prop("vector3d", "Scale", vec3(0.6, 0.6, 1)).prop("bool", "Visible", "false");
    carry.state({"Gold", {picture(art("Common/IconGold.png"))}});
    carry.state({"Materials", {picture(art("Common/IconMaterials.png"))}});
    t.child(carry);
    return t;
}

SceneNodeText routePoint()
{
    SceneNodeText t("BaseNode", "Point");
    t.bounds(24, 24);
    SceneNodeText dot = sprite("Dot", art("Env1/RoutePoint.png"), -12, -12, 0);
    dot.state({"PointNorm", {picture(art("Env1/RoutePoint.png"))}});
    dot.state({"PointDisable", {picture(art("Env1/RoutePointDisabled.png"))}});
    t.child(dot);
    t.state({"PointNorm", {}});
    t.state({"PointDisable", {}});
    return t;
}

std::vector<SceneNodeText> markers()
{
    std::vector<SceneNodeText> result;
    SceneNodeText workersText("BaseNode", "WorkersText");
    workersText.position(80, -30, 40).bounds(60, 24);
    workersText.child(text("Text", kBodyFont, "", -30, 0, 0, 60, 24, 2, 2, 0xFFFFF6DC));
    result.push_back(workersText);

    SceneNodeText burst("BaseNode", "GoldBurst");
    burst.bounds(32, 32);
    SceneNodeText coin = sprite("Coin", art("Common/IconGold.png"), 64, 20, 50);
    coin.state({"BurstGold", {keyFrames({{"vector3d", "Position", vec3(64, 20, 50)}},
                                        {{0, -1, -1, {vec3(64, 20, 50)}}, {600, 0, -1, {vec3(64, -30, 50)}}}),
                              fade(0xFFFFFFFF, 0x00FFFFFF, 600)}});
    burst.child(coin);
    burst.state(brief("BurstGold", {}, 600));
    burst.state(brief("Show", {}, 600));
    result.push_back(burst);

    SceneNodeText unreachable("BaseNode", "UnreachableMarker");
    unreachable.bounds(40, 40);
    SceneNodeText sign = sprite("Sign", art("Buildings/BrokenSign.png"), 56, 10, 40);
    sign.state({"Show", {shown(true)}});
    sign.state({"Hide", {shown(false)}});
    unreachable.child(sign);
    result.push_back(unreachable);

    // A place or house outside every tower's serve area shows its licence marker. The level has no
    // tower, so a mark would stand over every plot and house and tell nothing: the marker draws
    // nothing.
    SceneNodeText license("BaseNode", "License");
    license.bounds(32, 32);
    license.state(brief("Appear", {}, 300));
    license.state(brief("Disappear", {}, 300));
    result.push_back(license);

    // A broken building: cracks and a plank over it and the bubble asking for a repair. The
    // building plays "Appear" and "Disappear" on the icon's children and forgets the icon when the
    // repair is done: the parts hide themselves.
    SceneNodeText repair("BaseNode", "RepairIcon");
    repair.bounds(level1::kBuildingWidth, level1::kBuildingHeight);
    SceneNodeText damage = sprite("Damage", art("Buildings/BrokenOverlay.png"), 0, 0, 5);
    SceneNodeText bubble = sprite("Bubble", art("Buildings/BrokenSign.png"), 56, -44, 45);
    bubble.state({"Show", {keyFrames({{"vector3d", "Position", vec3(56, -44, 45)}},
                                     {{0, -1, -1, {vec3(56, -44, 45)}}, {400, 0, -1, {vec3(56, -50, 45)}},
                                      {400, 0, 0, {vec3(56, -44, 45)}}})}});
    for (SceneNodeText* part : {&damage, &bubble})
    {
        part->state({"Appear", {shown(true), fade(0x00FFFFFF, 0xFFFFFFFF, 300)}});
        part->state({"Disappear", {fade(0xFFFFFFFF, 0x00FFFFFF, 300),
                                   setProps("EndAnimator", {{"bool", "Visible", "false"}})}});
    }
    repair.child(damage);
    repair.child(bubble);
    result.push_back(repair);
    return result;
}

void templates(KitOutput& out)
{
    SceneNodeText root("TemplateCollectionNode", "Templates");
    for (const char* atlas : {"Common", "Buildings", "Characters1", "Env1"})
        root.uses(kLevelFolderToRoot + "atlases/" + atlas + ".xml");
    root.child(levelStars(buildingTemplate("BuildingPlace", "Buildings/BuildPlace.png", 192, 176)));
    root.child(officeTemplate());
    root.child(levelStars(buildingTemplate("Cottage1", "Buildings/House1.png", 192, 176)));
    root.child(levelStars(buildingTemplate("Cottage2", "Buildings/House2.png", 192, 176)));
    root.child(construction());
    SceneNodeText constructionSelector = sprite("ConstructionSelector", art("Env1/SelectorRing.png"), 0,
                                                level1::kBuildingHeight - 40, -1);
    constructionSelector.state({"Focus", {shown(true)}});
    constructionSelector.state({"KillFocus", {shown(false)}});
    root.child(constructionSelector);
    root.child(worker());
    root.child(routePoint());
    // The window slot that on-road locations clone for their requests.
    for (const SceneNodeText& slot : windowSlotTemplates())
        root.child(slot);
    for (const SceneNodeText& marker : markers())
        root.child(marker);
    out.addText("levels/level1/Templates.qscn", root.document());
}

SceneNodeText buildingNode(const std::string& type, const level1::Spot& spot, const std::string& templateName)
{
    SceneNodeText b(type, spot.name);
    b.position(spot.x, spot.y, 100 + spot.y / 10).bounds(level1::kBuildingWidth, level1::kBuildingHeight);
    b.prop("string", "TemplateName", templateName);
    b.prop("bool", "Visible", "true").prop("bool", "Enabled", "true").prop("bool", "CanBeHit", "true");
    b.state(brief("Build", {}, 600));
    return b;
}

void levelScene(KitOutput& out)
{
    SceneNodeText level("GGameLevelScene", "Level");
    level.bounds(level1::kFieldWidth, level1::kFieldHeight);
    for (const char* atlas : {"Common", "Buildings", "Characters1", "Env1"})
        level.uses(kLevelFolderToRoot + "atlases/" + atlas + ".xml");
    SceneNodeText scene("ControlNode", "Scene");
    scene.bounds(level1::kFieldWidth, level1::kFieldHeight);

    SceneNodeText ground("BaseNode", "Ground");
    const double roadY = level1::office().y + level1::kBuildingHeight;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column)
            ground.child(sprite("Grass" + std::to_string(row * 8 + column), art("Env1/GrassTile.png"), column * 128,
                                row * 128, 0));
    for (int column = 0; column < 8; ++column)
        ground.child(sprite("Road" + std::to_string(column), art("Env1/RoadH.png"), column * 128, roadY - 64, 1));
    const struct
    {
        const char* name;
        const char* frame;
        double x, y;
    } scenery[] = {{"Tree1", "Tree1", 40, 90},   {"Tree2", "Tree2", 900, 120}, {"Pine1", "Pine", 250, 520},
                   {"Pine2", "Pine", 700, 560},  {"Rock1", "Rock", 480, 600},  {"Bush1", "Bush", 120, 560},
                   {"Flowers1", "Flowers", 860, 620}, {"Fence1", "Fence", 560, 520}};
    for (const auto& s : scenery)
        ground.child(sprite(s.name, art(std::string("Env1/") + s.frame + ".png"), s.x, s.y, 2 + s.y / 100));
    scene.child(ground);

    SceneNodeText grid("GWGridNode", "WGrid");
    grid.bounds(level1::kFieldWidth, level1::kFieldHeight).prop("vector2d", "CellSize", vec2(level1::kCellSize, level1::kCellSize));
    scene.child(grid);

    // The road runs through the arrival point of the office and of every plot.
    SceneNodeText roads("BaseNode", "SplineRoads");
    SceneNodeText road("GSplineNode", "MainRoad");
    road.prop("string", "Vertices", "-16;" + num(roadY) + "," + num(level1::kFieldWidth + 16) + ";" + num(roadY));
    road.prop("bool", "Visible", "true");
    roads.child(road);
    scene.child(roads);

    SceneNodeText buildings("ControlNode", "Buildings");
    buildings.child(buildingNode("GMajorOfficeNode", level1::office(), "MajorOffice"));
    for (const level1::Spot& spot : level1::places())
        buildings.child(buildingNode("GBuildingNode", spot, "BuildingPlace"));
    scene.child(buildings);
    scene.child(SceneNodeText("ControlNode", "OnRoadLocations"));
    scene.child(SceneNodeText("BaseNode", "Effects"));
    level.child(scene);
    out.addText("levels/level1/Level.qscn", level.document());
}

// A build-list or offer button: a round wooden face with a picture from the shared atlases. The
// picture is not the button's "Image" part: a build-list row, a lock button without an image of its
// own, would blank it.
SceneNodeText pictureButton(const std::string& name, const std::string& frame, double pictureWidth, double pictureHeight)
{
    const auto look = [](const std::string& base) {
        return "Common/" + base + ".png";
    };
    SceneNodeText t("BaseNode", name);
    t.bounds(80, 80);
    SceneNodeText bg = sprite("Bg", look("RoundButtonNormal"), 8, 8, 0);
    const std::pair<const char*, const char*> states[] = {
        {"Normal", "RoundButtonNormal"},         {"Focus", "RoundButtonNormal"},       {"KillFocus", "RoundButtonNormal"},
        {"NormalKillHover", "RoundButtonNormal"}, {"FocusKillHover", "RoundButtonNormal"}, {"KillPressed", "RoundButtonNormal"},
        {"NormalHover", "RoundButtonHover"},     {"FocusHover", "RoundButtonHover"},   {"Press", "RoundButtonPressed"},
        {"Pressed", "RoundButtonPressed"},       {"NormalDisable", "RoundButtonDisabled"}, {"FocusDisable", "RoundButtonDisabled"}};
    for (const auto& [state, face] : states)
    {
        std::vector<StateItem> items{picture(look(face))};
        if (std::string(state) == "Press")
            items.push_back(delay(120));
        bg.state({state, items});
    }
    t.child(bg);
    SceneNodeText image = sprite("Picture", frame, 16, 14, 1);
    image.bounds(pictureWidth, pictureHeight).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    for (const auto& [state, face] : states)
        image.state({state, {setProps("StartAnimator", {{"color", "TintColor",
                                                         argb(std::string(face) == "RoundButtonDisabled" ? 0x90FFFFFF
                                                                                                        : 0xFFFFFFFF)}})}});
    t.child(image);
    return t;
}
} // namespace

namespace level1
{
const std::vector<Spot>& places()
{
    static const std::vector<Spot> spots = {{"Place1", 300, 296}, {"Place2", 520, 296}, {"Place3", 740, 296}};
    return spots;
}

const Spot& office()
{
    static const Spot spot{"MajorOffice", 60, 296};
    return spot;
}
} // namespace level1

std::vector<SceneNodeText> level1CollectionTemplates()
{
    return {pictureButton("BuildCottage1Button", "Buildings/House1.png", 48, 44),
            pictureButton("BuildCottage2Button", "Buildings/House2.png", 48, 44),
            pictureButton("HireWorkerButton", "Characters/WorkerIdle0000.png", 36, 48)};
}

void makeLevel1Scenes(KitOutput& out)
{
    templates(out);
    levelScene(out);
}
