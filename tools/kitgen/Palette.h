// The kit's colours: warm parchment and wood for panels, green and blue accents, readable text tones.
#pragma once

#include "tools/kitgen/Canvas.h"

namespace palette
{
// Light, mid and dark tones of parchment and of wood.
inline const Rgba parchmentLight = hex(0xFBF0D5);
inline const Rgba parchment = hex(0xF1DDB0);
inline const Rgba parchmentDark = hex(0xDCC08A);
inline const Rgba woodLight = hex(0xB27B45);
inline const Rgba wood = hex(0x8E5A2E);
inline const Rgba woodDark = hex(0x6A4020);
inline const Rgba woodOutline = hex(0x3B2412);
inline const Rgba ink = hex(0x4A3520);
inline const Rgba cream = hex(0xFFF6DC);
inline const Rgba shadow = hex(0x2A1808);

// Light, mid and dark tones of each accent. Mockups.cpp draws the Play and Yes buttons and the
// loading bar in green, and the Quit and No buttons in red.
inline const Rgba green = hex(0x5FA83A);
inline const Rgba greenLight = hex(0x93D25E);
inline const Rgba greenDark = hex(0x2F6B1E);
inline const Rgba blue = hex(0x3F86C4);
inline const Rgba blueLight = hex(0x7DBBEA);
inline const Rgba blueDark = hex(0x1F4E7A);
inline const Rgba red = hex(0xC4553A);
inline const Rgba redLight = hex(0xEB8A6C);
inline const Rgba redDark = hex(0x7A2A1A);
inline const Rgba grey = hex(0x9C968C);
inline const Rgba greyLight = hex(0xC9C3B7);
inline const Rgba greyDark = hex(0x5E5A52);

// Light and dark pairs of gold, silver and bronze.
inline const Rgba gold = hex(0xF2C94C);
inline const Rgba goldDark = hex(0xA87A16);
inline const Rgba silver = hex(0xD3D8DF);
inline const Rgba silverDark = hex(0x7C8694);
inline const Rgba bronze = hex(0xD08C4C);
inline const Rgba bronzeDark = hex(0x7E4A1E);

// Colours named for sky, grass, soil, road, water and stone, each with a lighter or darker partner
// where one is given.
inline const Rgba sky = hex(0x8CC8EC);
inline const Rgba skyLight = hex(0xDDF1FB);
inline const Rgba grass = hex(0x79B84A);
inline const Rgba grassDark = hex(0x4E8A2E);
inline const Rgba soil = hex(0xB08A5A);
inline const Rgba road = hex(0xCDAE7E);
inline const Rgba roadDark = hex(0xA98A5E);
inline const Rgba water = hex(0x5AA6D6);
inline const Rgba stone = hex(0xA7A49E);
inline const Rgba stoneDark = hex(0x6E6B66);
} // namespace palette
