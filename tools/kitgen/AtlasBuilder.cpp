/*
 * Packs trimmed pictures into atlas pages. add trims each picture's transparent rows and columns,
 * keeps them as margins and stores the frame in add order. write sorts the frames tallest first
 * and places them on shelves with kGap around each. It rounds each page's used extent up to a
 * power of two and adds the pages as PNGs. It then adds an XML description that lists the page
 * files and every frame by name. contactSheet puts the margins back to show every frame at full
 * size.
 */
#include "tools/kitgen/AtlasBuilder.h"

#include "tools/kitgen/XmlText.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Transparent pixels between frames; the ring next to each frame repeats its edge pixels, so that
// filtering at the frame's border never reaches a neighbour.
constexpr int kGap = 2;

// Gives the smallest power of two not below value; any value of 1 or less gives 1, and 300 gives
// 512.
int powerOfTwoAtLeast(int value)
{
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

// A row is empty when every pixel's 8-bit alpha, the top byte of argb, is 0, so alpha that rounds
// to 0 also counts as empty.
bool rowEmpty(const Canvas& c, int y)
{
    for (int x = 0; x < c.width(); ++x)
        if (c.argb(x, y) >> 24)
            return false;
    return true;
}

bool columnEmpty(const Canvas& c, int x)
{
    for (int y = 0; y < c.height(); ++y)
        if (c.argb(x, y) >> 24)
            return false;
    return true;
}

// Where a frame landed: its index in frames, its page, and the top-left of the picture itself,
// already kGap inside its slot.
struct Placement
{
    size_t frame;
    int page, x, y;
};
} // namespace

AtlasBuilder::AtlasBuilder(std::string atlasName, std::string framePrefix, int maxPageSize)
    : name(std::move(atlasName)), prefix(std::move(framePrefix)), maxPage(maxPageSize)
{
}

std::string AtlasBuilder::add(const std::string& frame, const Canvas& picture)
{
    Frame entry;
    entry.name = prefix + frame;
    int top = 0, bottom = picture.height(), left = 0, right = picture.width();
    // Rows are trimmed from the top and bottom, then columns from both sides, each loop stopping
    // when it meets the opposite edge.
    while (top < bottom && rowEmpty(picture, top))
        ++top;
    while (bottom > top && rowEmpty(picture, bottom - 1))
        --bottom;
    while (left < right && columnEmpty(picture, left))
        ++left;
    while (right > left && columnEmpty(picture, right - 1))
        --right;
    // top reaches bottom only when every row is empty, and then every column is too.
    if (top == bottom)
    {
        // A wholly transparent picture keeps one pixel, so that it still has a place on the page.
        top = left = 0;
        bottom = right = 1;
    }
    entry.picture = picture.crop(left, top, right - left, bottom - top);
    entry.left = left;
    entry.top = top;
    // The right and bottom margins are counted from the far edge: in a 64-wide picture whose last
    // visible column is 49, right is 50, so the margin is 14.
    entry.right = picture.width() - right;
    entry.bottom = picture.height() - bottom;
    // A repeated name is only reported; both frames are still stored, packed and written.
    for (const Frame& other : frames)
        if (other.name == entry.name)
            std::fprintf(stderr, "kitgen: frame %s added twice\n", entry.name.c_str());
    frames.push_back(std::move(entry));
    return prefix + frame;
}

bool AtlasBuilder::write(KitOutput& out) const
{
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The order is tallest first, then widest, then by name, so frames with distinct names pack
    // the same whatever order they were added in.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Frame& fa = frames[a];
        const Frame& fb = frames[b];
        if (fa.picture.height() != fb.picture.height())
            return fa.picture.height() > fb.picture.height();
        if (fa.picture.width() != fb.picture.width())
            return fa.picture.width() > fb.picture.width();
        return fa.name < fb.name;
    });

    // Shelf packing: rows of frames left to right, a new page when a row no longer fits.
    std::vector<Placement> placements;
    std::vector<std::pair<int, int>> pageExtents;
    int page = 0, x = 0, y = 0, shelf = 0, usedWidth = 0;
    for (size_t index : order)
    {
        const Canvas& p = frames[index].picture;
        // Each slot is the picture plus kGap on every side, so a 30x20 picture takes 34x24.
        const int w = p.width() + 2 * kGap, h = p.height() + 2 * kGap;
        if (w > maxPage || h > maxPage)
        {
            std::fprintf(stderr, "kitgen: frame %s is larger than a page\n", frames[index].name.c_str());
            return false;
        }
        // The slot would pass the right edge, so a new shelf starts below the tallest slot of the
        // current one.
        if (x + w > maxPage)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        // The shelf would pass the bottom, so the finished page's extent is recorded and packing
        // restarts at the top-left of the next page.
        if (y + h > maxPage)
        {
            pageExtents.emplace_back(usedWidth, y + shelf);
            ++page;
            x = y = 0;
            shelf = usedWidth = 0;
        }
        // This also holds for the first slot of a new shelf or page.
        placements.push_back(Placement{index, page, x + kGap, y + kGap});
        x += w;
        shelf = std::max(shelf, h);
        usedWidth = std::max(usedWidth, x);
    }
    // The last page's extent. With no frames, this is the only entry and it is (0, 0), which
    // becomes a 1x1 page.
    pageExtents.emplace_back(usedWidth, y + shelf);

    XmlText xml;
    xml.open("AtlasTextureCollection");
    for (size_t p = 0; p < pageExtents.size(); ++p)
    {
        const std::string file = name + "_" + std::to_string(p) + ".png";
        // Each axis is rounded up on its own, so a 600x200 extent gives a 1024x256 sheet.
        Canvas sheet(powerOfTwoAtLeast(pageExtents[p].first), powerOfTwoAtLeast(pageExtents[p].second));
        for (const Placement& place : placements)
        {
            if (place.page != int(p))
                continue;
            // An extrude of 1 fills the ring around the picture with copies of its edge pixels.
            sheet.place(frames[place.frame].picture, place.x, place.y, 1);
        }
        if (!out.addPng("atlases/" + file, sheet))
            return false;
        // The page leaves are written in page order, so the n-th "a" is page n of the "i"
        // attributes.
        xml.leaf("a", {{"f", file}});
    }

    // Frames are listed by name. "r" is left, top, right, bottom on the page, with right and
    // bottom one past the last pixel.
    std::vector<Placement> byName = placements;
    std::sort(byName.begin(), byName.end(),
              [&](const Placement& a, const Placement& b) { return frames[a.frame].name < frames[b.frame].name; });
    for (const Placement& place : byName)
    {
        const Frame& f = frames[place.frame];
        XmlAttributes attributes{{"n", f.name}, {"i", std::to_string(place.page)},
                                 {"r", std::to_string(place.x) + "," + std::to_string(place.y) + "," +
                                           std::to_string(place.x + f.picture.width()) + "," +
                                           std::to_string(place.y + f.picture.height())}};
        // Margins are written only when non-zero: "b" holds left and top, "a" holds right and
        // bottom.
        if (f.left || f.top)
            attributes.push_back({"b", std::to_string(f.left) + "," + std::to_string(f.top)});
        if (f.right || f.bottom)
            attributes.push_back({"a", std::to_string(f.right) + "," + std::to_string(f.bottom)});
        xml.leaf("t", attributes);
    }
    xml.close();
    out.addText("atlases/" + name + ".xml", xml.str());
    return true;
}

Canvas AtlasBuilder::contactSheet(int scale, int width) const
{
    std::vector<std::pair<int, int>> positions;
    // Frames flow left to right in add order with 8 px between them and around the sheet, wrapping
    // to a new shelf like write does.
    int x = 8, y = 8, shelf = 0;
    for (const Frame& f : frames)
    {
        const int w = (f.left + f.picture.width() + f.right) * scale;
        const int h = (f.top + f.picture.height() + f.bottom) * scale;
        if (x + w + 8 > width)
        {
            x = 8;
            y += shelf + 8;
            shelf = 0;
        }
        positions.emplace_back(x, y);
        x += w + 8;
        shelf = std::max(shelf, h);
    }
    Canvas sheet(width, y + shelf + 8);
    // A 16 px checkerboard of two greens, so that transparent and white parts stay visible.
    sheet.paintAll([](float px, float py) {
        const bool odd = (int(px) / 16 + int(py) / 16) % 2;
        return odd ? hex(0x8A9A7A) : hex(0x96A586);
    });
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const Frame& f = frames[i];
        const int w = (f.left + f.picture.width() + f.right), h = (f.top + f.picture.height() + f.bottom);
        Canvas full(w, h);
        // The trimmed picture goes back at its margins; extrude 0 leaves the margins transparent.
        full.place(f.picture, f.left, f.top, 0);
        sheet.draw(scale == 1 ? full : full.scaled(w * scale, h * scale), positions[i].first, positions[i].second);
    }
    return sheet;
}
