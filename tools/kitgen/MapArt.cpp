#include "tools/kitgen/MapArt.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace palette;

namespace
{
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// A hair wider than half a page, so that neighbouring pieces overlap instead of leaving a seam.
constexpr float kHalfAngle = float(mapRing::kPageAngle * 0.5 + 0.15);
// Where the road crosses from one page to the next, from the circle's centre.
constexpr double kRoadCrossing = 1170.0;

// Picture pixels to page coordinates and on to the circle: radius and angle (degrees, clockwise
// from the top).
struct Polar
{
    float r;
    float angle;
};

Polar polarAt(float u, float v)
{
    const double x = double(u) + mapRing::kPictureX;
    const double dy = mapRing::kRadius - (double(v) + mapRing::kPictureY);
    return {float(std::sqrt(x * x + dy * dy)), float(std::atan2(x, dy) / kDegree)};
}

Point pictureAt(double radius, double angle)
{
    return {float(radius * std::sin(angle * kDegree) - mapRing::kPictureX),
            float(mapRing::kRadius - radius * std::cos(angle * kDegree) - mapRing::kPictureY)};
}

// Inside the page's sector: negative distance in pixels.
float sectorDistance(float u, float v)
{
    const Polar p = polarAt(u, v);
    const float side = p.r * float(std::sin((std::fabs(p.angle) - kHalfAngle) * kDegree));
    return std::max({side, float(mapRing::kInner) - p.r, p.r - float(mapRing::kOuter)});
}

Shape sector()
{
    return {sectorDistance, 0.0f, 0.0f, float(mapRing::kPictureWidth), float(mapRing::kPictureHeight)};
}

// Noise that repeats from one page edge to the other: the pieces join without a seam.
float ringNoise(float radius, float angle, float scale, uint32_t seed)
{
    const float arc = float(mapRing::kRadius * mapRing::kPageAngle * kDegree);
    const float along = float(mapRing::kRadius * angle * kDegree);
    const float w = std::clamp((angle + float(mapRing::kPageAngle) * 0.5f) / float(mapRing::kPageAngle), 0.0f, 1.0f);
    return fractalNoise(along / scale, radius / scale, 3, seed) * (1.0f - w) +
           fractalNoise((along - arc) / scale, radius / scale, 3, seed) * w;
}

Rgba groundAt(float u, float v)
{
    const Polar p = polarAt(u, v);
    const float n = ringNoise(p.r, p.angle, 70.0f, 41);
    Rgba ground = mix(hex(0x9CC86C), hex(0x6EA84C), n);
    // Darker woodland towards the hills at the top, a paler meadow towards the fields below.
    const float hills = std::clamp((p.r - 1330.0f) / 160.0f, 0.0f, 1.0f);
    ground = mix(ground, mix(hex(0x5E9442), hex(0x4A7E36), n), hills * 0.8f);
    const float meadow = std::clamp((1000.0f - p.r) / 200.0f, 0.0f, 1.0f);
    ground = mix(ground, hex(0xB4D47E), meadow * 0.35f);
    return ground;
}

// The road's course: a smooth curve through the markers, continued to the neighbouring pages' last
// and first markers so that it meets their roads where the pages join.
std::vector<Point> roadCourse()
{
    std::vector<Point> keys;
    const auto slotPolar = [](int slot, double pageShift) {
        const Point at = mapRing::markerCentre(slot);
        const double radius = std::sqrt(double(at.x) * at.x + (mapRing::kRadius - at.y) * (mapRing::kRadius - at.y));
        const double angle = std::atan2(double(at.x), mapRing::kRadius - at.y) / kDegree + pageShift;
        return pictureAt(radius, angle);
    };
    keys.push_back(slotPolar(3, -mapRing::kPageAngle));
    keys.push_back(slotPolar(4, -mapRing::kPageAngle));
    keys.push_back(pictureAt(kRoadCrossing, -mapRing::kPageAngle * 0.5));
    for (int slot = 0; slot < mapRing::kButtonsPerPage; ++slot)
        keys.push_back(slotPolar(slot, 0.0));
    keys.push_back(pictureAt(kRoadCrossing, mapRing::kPageAngle * 0.5));
    keys.push_back(slotPolar(0, mapRing::kPageAngle));
    keys.push_back(slotPolar(1, mapRing::kPageAngle));
    // Catmull-Rom between the inner keys.
    std::vector<Point> course;
    for (size_t i = 1; i + 2 < keys.size(); ++i)
        for (int step = 0; step < 16; ++step)
        {
            const float t = float(step) / 16.0f, t2 = t * t, t3 = t2 * t;
            const Point &p0 = keys[i - 1], &p1 = keys[i], &p2 = keys[i + 1], &p3 = keys[i + 2];
            const auto blend = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
            };
            course.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    course.push_back(keys[keys.size() - 2]);
    return course;
}

float distanceToCourse(const std::vector<Point>& course, float x, float y)
{
    float best = 1e9f;
    for (size_t i = 0; i + 1 < course.size(); ++i)
        best = std::min(best, capsule(course[i].x, course[i].y, course[i + 1].x, course[i + 1].y, 0).distance(x, y));
    return best;
}

void drawRoad(Canvas& c, const std::vector<Point>& course)
{
    const Shape clip = sector();
    for (const auto& [radius, colour] : {std::pair{11.0f, roadDark}, std::pair{8.0f, road}})
        for (size_t i = 0; i + 1 < course.size(); ++i)
            c.fill(intersect(capsule(course[i].x, course[i].y, course[i + 1].x, course[i + 1].y, radius), clip), colour);
}

void drawTree(Canvas& c, float x, float y, float size)
{
    c.shadow(circle(x + 2, y + 2, size), 0, 0, 3, withAlpha(shadow, 0.35f));
    c.fill(roundRect(x - 1.5f, y, x + 1.5f, y + size * 1.2f, 0.5f), woodDark);
    c.fill(circle(x, y - size * 0.3f, size), radial(x - size * 0.3f, y - size * 0.7f, size * 1.4f, hex(0x7CBC52), hex(0x3C7430)));
    c.stroke(circle(x, y - size * 0.3f, size), 1.0f, withAlpha(woodOutline, 0.6f));
}

// Things a piece shows, at a radius and an angle of the page; none near its side edges, so that
// nothing is cut where the pieces join.
void drawScenery(Canvas& c, const std::vector<Point>& course)
{
    // Hills along the top, behind the woods.
    for (int i = 0; i < 5; ++i)
    {
        const Point at = pictureAt(1480.0 + 30.0 * (i % 2), -8.0 + 4.0 * i);
        const Shape hill = ellipse(at.x, at.y, 70 + 10 * float(i % 3), 34);
        c.fill(intersect(hill, sector()), litPaint(at.y - 34, at.y + 34, hex(0x6E9A4E), 0.3f));
        c.stroke(intersect(hill, sector()), 1.2f, withAlpha(hex(0x3E5E2E), 0.6f));
    }
    // Ploughed and ripe fields below the road.
    for (int i = 0; i < 4; ++i)
    {
        const double angle = -7.0 + 4.6 * i;
        const Point at = pictureAt(880.0 + 40.0 * (i % 2), angle);
        const float turn = float(angle * kDegree);
        const float cs = std::cos(turn), sn = std::sin(turn), hw = 38, hh = 24;
        std::vector<Point> corners;
        for (const auto& [dx, dy] : {std::pair{-hw, -hh}, std::pair{hw, -hh}, std::pair{hw, hh}, std::pair{-hw, hh}})
            corners.push_back({at.x + dx * cs - dy * sn, at.y + dx * sn + dy * cs});
        const Shape field = polygon(corners);
        c.fill(field, i % 2 ? hex(0xE2C264) : hex(0xB68A56));
        c.grain(field, 0.15f, 4, uint32_t(50 + i));
        c.stroke(field, 1.2f, withAlpha(woodDark, 0.5f));
    }
    // Woods: small trees kept off the road and the markers.
    int tree = 0;
    for (int group = 0; group < 6; ++group)
    {
        const double radius = group < 3 ? 1330.0 : 1000.0;
        const double centre = -8.0 + 8.0 * (group % 3);
        for (int i = 0; i < 9; ++i, ++tree)
        {
            const double angle = centre + (hashUnit(tree, 1, 61) - 0.5) * 6.0;
            const Point at = pictureAt(radius + (hashUnit(tree, 2, 61) - 0.5) * 90.0, angle);
            if (std::fabs(angle) > mapRing::kPageAngle * 0.5 - 1.5 || distanceToCourse(course, at.x, at.y) < 46)
                continue;
            drawTree(c, at.x, at.y, 7 + 3 * hashUnit(tree, 3, 61));
        }
    }
}
} // namespace

Point mapRing::markerCentre(int slot)
{
    const double angle = (-kPageAngle * 0.5 + (slot + 0.5) * kPageAngle / kButtonsPerPage) * kDegree;
    // A winding road: the markers sit at alternating distances from the centre.
    const double distance = kRadius - 330.0 - ((slot % 2) ? 90.0 : 0.0) - (slot == 2 ? 40.0 : 0.0);
    return {float(distance * std::sin(angle)), float(kRadius - distance * std::cos(angle))};
}

Canvas paintMapPage()
{
    Canvas c(mapRing::kPictureWidth, mapRing::kPictureHeight);
    c.paintAll([](float u, float v) {
        Rgba ground = groundAt(u, v);
        // Outside the piece the ground's colour stays, all but transparent: a texture filtered at the
        // piece's edge then blends towards that colour instead of towards black, which drew a dark
        // line where two pages meet.
        ground.a = std::clamp(0.5f - sectorDistance(u, v), 1.0f / 255.0f, 1.0f);
        return ground;
    });
    const std::vector<Point> course = roadCourse();
    drawScenery(c, course);
    drawRoad(c, course);
    return c;
}

Canvas paintMapFrame(int width, int height)
{
    const float w = float(width), h = float(height);
    Canvas c(width, height);
    const Shape inner = roundRect(14, 14, w - 14, h - 14, 10);
    c.fill(subtract(roundRect(0, 0, w, h, 0), inner), woodPaint(0, h, wood, 12));
    c.innerGlow(inner, 10, withAlpha(shadow, 0.4f));
    c.stroke(inner, 2.0f, woodOutline);
    // A compass in the north-east corner, clear of the markers and of the buttons along the foot.
    const float cx = w - 80, cy = 80;
    c.shadow(circle(cx, cy, 40), 0, 2, 4, withAlpha(shadow, 0.4f));
    c.fill(circle(cx, cy, 40), withAlpha(parchmentLight, 0.9f));
    c.stroke(circle(cx, cy, 40), 2.0f, wood);
    c.fill(polygon({{cx, cy - 36}, {cx + 8, cy}, {cx, cy + 36}, {cx - 8, cy}}), woodDark);
    c.fill(polygon({{cx - 36, cy}, {cx, cy - 8}, {cx + 36, cy}, {cx, cy + 8}}), withAlpha(wood, 0.8f));
    c.fill(polygon({{cx, cy - 36}, {cx + 8, cy}, {cx - 8, cy}}), red);
    return c;
}
