// A scalable font face opened with FreeType: renders glyph coverage masks at a pixel size, gives the
// face's metrics and kerning, and draws text onto a canvas with an optional outline and shadow.
#pragma once

#include "tools/kitgen/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GlyphMask
{
    int left = 0;    // pixels from the pen to the mask's left edge
    int top = 0;     // pixels from the baseline up to the mask's top edge
    int width = 0;
    int height = 0;
    int advance = 0; // whole pixels
    std::vector<float> coverage;
};

struct TextStyle
{
    Paint fill = solid(Rgba{1.0f, 1.0f, 1.0f, 1.0f});
    float outline = 0.0f;
    Rgba outlineColour{};
    float shadowDx = 0.0f;
    float shadowDy = 0.0f;
    float shadowBlur = 0.0f;
    Rgba shadowColour{};
};

class Typeface
{
public:
    Typeface(const std::string& file, int pixelSize);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    bool isOpen() const;
    GlyphMask render(uint32_t character) const;
    int ascender() const;
    // Positive: pixels below the baseline.
    int descender() const;
    int lineHeight() const;
    // Whole pixels added between two characters; 0 without a pair.
    int kerning(uint32_t first, uint32_t second) const;
    int measure(const std::string& text) const;
    // Draws text with the pen starting at x on the baseline; returns the pen's end.
    float draw(Canvas& canvas, const std::string& text, float x, float baseline, const TextStyle& style) const;

    // The coverage grown by radius pixels in every direction (round), in a mask padded by pad.
    static std::vector<float> dilate(const std::vector<float>& mask, int width, int height, float radius);

private:
    struct Face;
    std::unique_ptr<Face> face;
};

// Where the Debian package fonts-dejavu-core installs its faces.
std::string dejaVuFolder();
