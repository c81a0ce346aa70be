// The level map's ring and its pictures. The map is a turning ring of pages on a large circle whose
// centre lies below the screen; each page holds five level markers and carries its own piece of the
// map, so that a marker keeps its place on the picture however the ring turns. Every page shows the
// same piece: its road enters and leaves at the same distance from the centre, so the pieces join.
#pragma once

#include "tools/kitgen/Canvas.h"

namespace mapRing
{
// Page coordinates: the top of the circle is (0, 0), its centre (0, kRadius), the page's pivot.
inline constexpr double kRadius = 1500.0;
inline constexpr double kPageAngle = 24.0;
inline constexpr int kButtonsPerPage = 5;
inline constexpr int kPages = 9;
// The band of the circle a page's picture covers: the whole screen, whatever the ring's turn.
inline constexpr double kInner = 720.0;
inline constexpr double kOuter = 1600.0;
// The picture's top-left corner in page coordinates and its size.
inline constexpr int kPictureWidth = 666;
inline constexpr int kPictureHeight = 896;
inline constexpr double kPictureX = -333.0;
inline constexpr double kPictureY = -100.0;

// The centre of the marker of a page's slot (0 to 4), in page coordinates.
Point markerCentre(int slot);
} // namespace mapRing

// One page's piece of the map: meadows, fields, woods and hills with the road through its markers.
Canvas paintMapPage();
// The wooden frame around the map and a compass, transparent inside.
Canvas paintMapFrame(int width, int height);
