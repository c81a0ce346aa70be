// A picture of level 1 as the play screen shows it: the field with its road, the town hall, a broken
// stone cottage on one plot, the scaffold on another, the third plot empty, workers on the road and
// the goals.
#include "tools/kitgen/Level1.h"

#include "tools/kitgen/Palette.h"
#include "tools/kitgen/Typeface.h"
#include "tools/kitgen/UiArt.h"
#include "tools/kitgen/WorldArt.h"

#include <string>

using namespace palette;

namespace
{
void write(Canvas& target, const std::string& text, int size, float x, float baseline, const Rgba& colour)
{
    Typeface type(dejaVuFolder() + "/DejaVuSans.ttf", size);
    TextStyle style;
    style.fill = solid(colour);
    type.draw(target, text, x, baseline, style);
}

// The plot's picture at the bottom middle of its box, as the templates place it.
void standOn(Canvas& field, const Canvas& picture, const level1::Spot& spot)
{
    field.draw(picture, int(spot.x + (level1::kBuildingWidth - picture.width()) / 2),
               int(spot.y + level1::kBuildingHeight - picture.height()));
}
} // namespace

void addLevel1Mockup(KitOutput& out)
{
    Canvas field(static_cast<int>(level1::kFieldWidth), static_cast<int>(level1::kFieldHeight));
    field.paintAll([](float x, float y) {
        return mix(grass, grassDark, 0.35f * fractalNoise(x / 90.0f, y / 90.0f, 3, 44));
    });
    const float roadY = float(level1::office().y + level1::kBuildingHeight);
    field.fill(roundRect(-10, roadY - 18, 1034, roadY + 18, 12), road);
    field.stroke(roundRect(-10, roadY - 18, 1034, roadY + 18, 12), 2.0f, roadDark);
    for (int i = 0; i < 4; ++i)
        field.draw(paintTree(96, 128, 11 + uint32_t(i), i % 2 == 1), 40 + i * 260, 540 + (i % 2) * 40);

    // The grid cells the workers walk: the road's cells, marked faintly.
    for (double x = 0; x < level1::kFieldWidth; x += level1::kCellSize)
    {
        const float cy = float(int(roadY / level1::kCellSize) * level1::kCellSize);
        field.stroke(roundRect(float(x), cy, float(x + level1::kCellSize), cy + float(level1::kCellSize), 0), 1.0f,
                     withAlpha(cream, 0.25f));
    }

    // The town hall; a stone cottage, broken; a cottage being built with its workers; an empty plot.
    const auto& places = level1::places();
    standOn(field, paintBuilding("TownHall"), level1::office());
    standOn(field, paintBuilding("House2"), places[0]);
    field.draw(paintLevel1BrokenOverlay(), int(places[0].x), int(places[0].y));
    field.draw(paintLevel1Scaffold(1), int(places[1].x), int(places[1].y));
    for (int i = 0; i < 2; ++i)
        field.draw(paintWorkerSide(i, true), int(places[1].x) + 30 + i * 60, int(places[1].y) + 80);
    standOn(field, paintBuilding("BuildPlace"), places[2]);
    // Workers on the road: one walking away, one towards the viewer, one along it.
    field.draw(paintLevel1WorkerFacing(0, false), 250, int(roadY) - 60);
    field.draw(paintLevel1WorkerFacing(1, true), 480, int(roadY) - 60);
    field.draw(paintWorkerSide(2, false), 700, int(roadY) - 60);

    // The goals panel in the top left corner.
    field.draw(parchmentPanel(300, 150), 16, 16);
    write(field, "Level 1", 22, 36, 50, ink);
    write(field, "Save 110 gold        55/110", 16, 36, 82, ink);
    write(field, "Build a stone cottage  0/1", 16, 36, 108, ink);
    write(field, "Repair a broken cottage 0/1", 16, 36, 134, ink);
    out.addPng("mockups/Level1.png", field);
}
