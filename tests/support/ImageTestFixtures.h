// Small images made on the fly for the image tests: PNG and JPEG files encoded here, ".qimg" and ".jpga"
// containers assembled here, and memory files over them.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <utility>
#include <vector>

class IReadFile;
class CSoftwareImage;

using Bytes = std::vector<u8>;

struct PngFixture
{
    PngFixture(u32 w, u32 h, int type, int depth, Bytes pixelRows, Bytes paletteEntries = {}, Bytes trns = {})
        : width(w), height(h), colorType(type), bitDepth(depth), rows(std::move(pixelRows)),
          palette(std::move(paletteEntries)), transparency(std::move(trns))
    {
    }

    u32 width = 2;
    u32 height = 2;
    int colorType = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    int bitDepth = 8;
    Bytes rows;         // packed PNG rows, no filter bytes
    Bytes palette;      // r, g, b per entry
    Bytes transparency; // the tRNS chunk's bytes
    bool interlaced = false;
};

Bytes encodePng(const PngFixture& fixture);
// Three samples per pixel, or one when grey.
Bytes encodeJpeg(u32 width, u32 height, const Bytes& samples, int quality = 95, bool grey = false);
// A width x height JPEG of one flat colour.
Bytes flatJpeg(u32 width, u32 height, u8 r, u8 g, u8 b);

struct QimgTrailer
{
    u16 marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    u8 alphaEncoding = 0;
    u8 colourEncoding = 2;
    u8 imageFlag = 0;
    u16 format = 4;
    u16 version = 0x103;
};

Bytes makeQimg(const Bytes& colourPart, const Bytes& alphaPart, const QimgTrailer& trailer);
// A raw ".qimg" part: width, height and the pixel bytes as given.
Bytes rawPart(u32 width, u32 height, const Bytes& pixels);
Bytes makeJpga(const Bytes& colourJpeg, const Bytes& alphaJpeg, u32 version = 256);

// A memory read file over a copy of the bytes; the caller owns the reference.
IReadFile* openBytes(const Bytes& bytes, const char* name);

void putU16(Bytes& out, u16 value);
void putU32(Bytes& out, u32 value);
