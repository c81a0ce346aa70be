// Spline2D: Hermite evaluation, Catmull-Rom tangents, the arc-length table and resampling.
#include "game/nodes/Spline2D.h"

#include <cmath>

namespace
{
f32 distance(const Vector2& a, const Vector2& b)
{
    return (a - b).getLength();
}

bool isPositiveFinite(f32 value)
{
    return value > 0.0f && std::isfinite(value);
}
} // namespace

void Spline2D::addPoint(const Vector2& point)
{
    points.append(point);
    dirty = true;
}

void Spline2D::clear()
{
    points.clear();
    tangents.clear();
    lengthTable.clear();
}

Vector2 Spline2D::getPoint(u32 index) const
{
    return index < points.getSize() ? points[index] : Vector2();
}

void Spline2D::setRoundingFactor(f32 factor)
{
    // std::clamp lets NaN through; such a factor would make every tangent NaN.
    if (!std::isfinite(factor))
        factor = 1.0f;
    factor = factor < 1.0f ? 1.0f : (factor > 10.0f ? 10.0f : factor);
    tangentScale = 1.0f / factor;
    dirty = true;
}

void Spline2D::recompute()
{
    const u32 n = points.getSize();
    if (n < 2)
    {
        closed = false;
        return;
    }
    closed = points[0] == points[n - 1];
    const f32 k = tangentScale;
    tangents.clear();
    for (u32 i = 0; i < n; ++i)
        tangents.append(Vector2());
    tangents[0] = closed ? (points[1] - points[n - 2]) * (k * 0.5f) : (points[1] - points[0]) * (k * 0.5f);
    for (u32 i = 1; i + 1 < n; ++i)
        tangents[i] = (points[i + 1] - points[i - 1]) * (k * 0.5f);
    tangents[n - 1] = closed ? tangents[0] : (points[n - 1] - points[n - 2]) * (k * 0.5f);
}

// The Hermite blend of segment i at s strictly inside (0, 1); tangents are current.
inline Vector2 Spline2D::blend(u32 segment, f32 s) const
{
    const f32 s2 = s * s;
    const f32 s3 = s2 * s;
    const f32 h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const f32 h01 = 3.0f * s2 - 2.0f * s3;
    const f32 h10 = s3 - 2.0f * s2 + s;
    const f32 h11 = s3 - s2;
    return points[segment] * h00 + points[segment + 1] * h01 + tangents[segment] * h10 +
           tangents[segment + 1] * h11;
}

Vector2 Spline2D::pointOnSegment(u32 segment, f32 s)
{
    recomputeIfDirty();
    const u32 n = points.getSize();
    if (n < 2 || segment >= n - 1)
        return Vector2();
    if (!(s > 1e-6f))
        return points[segment];
    if (s >= 0.999999f)
        return points[segment + 1];
    return blend(segment, s);
}

Vector2 Spline2D::getPointAt(f32 t)
{
    const u32 n = points.getSize();
    if (n < 2)
        return Vector2();
    // NaN fails the first test and gives the first point.
    if (!(t > 1e-6f))
        return points[0];
    if (t >= 0.999999f)
        return points[n - 1];
    // x is positive here, so truncation is the floor (and needs no library call).
    const f32 x = t * f32(n - 1);
    const u32 segment = u32(x);
    const f32 s = x - f32(segment);
    // The walk grid samples roads through here: the common case evaluates in place.
    if (!dirty && segment < n - 1 && s > 1e-6f && s < 0.999999f)
        return blend(segment, s);
    return pointOnSegment(segment, s);
}

Vector2 Spline2D::getTangentAt(f32 t)
{
    const u32 n = points.getSize();
    if (n < 2)
        return Vector2();
    u32 segment = 0;
    f32 s = 0.0f;
    if (t >= 0.999999f)
    {
        segment = n - 2;
        s = 1.0f;
    }
    else if (t > 1e-6f)
    {
        const f32 x = t * f32(n - 1);
        segment = u32(std::floor(x));
        s = x - f32(segment);
        if (segment > n - 2)
        {
            segment = n - 2;
            s = 1.0f;
        }
    }
    recomputeIfDirty();
    const f32 s2 = s * s;
    return points[segment] * (6.0f * s2 - 6.0f * s) + points[segment + 1] * (6.0f * s - 6.0f * s2) +
           tangents[segment] * (3.0f * s2 - 4.0f * s + 1.0f) + tangents[segment + 1] * (3.0f * s2 - 2.0f * s);
}

void Spline2D::buildLengthTable(f32 step)
{
    // A step of 0 makes dt 0 and then NaN, and t would never reach 1.
    if (points.getSize() < 2 || !isPositiveFinite(step))
        return;
    const Vector2 end = points.getLast();
    lengthTable.clear();
    lengthTable.append(SplineLengthEntry{0.0f, 0.0f});
    f32 t = 0.0f;
    f32 dt = 0.01f;
    f32 total = 0.0f;
    Vector2 prev = points[0];
    for (;;)
    {
        Vector2 q = getPointAt(t + dt);
        f32 d = distance(prev, q);
        if (std::fabs(d - step) > 0.3f)
        {
            dt = step * dt / d;
            q = getPointAt(t + dt);
            d = distance(prev, q);
        }
        t += dt;
        total += d;
        // NaN stops here too; so does a table at its cap.
        if (!(t < 1.0f) || lengthTable.getSize() >= kMaxLengthEntries - 1)
        {
            lengthTable.append(SplineLengthEntry{lengthTable.getLast().length + distance(prev, end), 1.0f});
            return;
        }
        lengthTable.append(SplineLengthEntry{total, t});
        dt = dt * step / d;
        prev = q;
    }
}

void Spline2D::resample(f32 spacing)
{
    if (points.getSize() < 2 || !isPositiveFinite(spacing))
        return;
    Spline2D copy(*this);
    copy.recompute();
    copy.dirty = false;
    copy.buildLengthTable(spacing / 1.6f);
    const Array<SplineLengthEntry>& table = copy.lengthTable;
    if (table.getSize() < 2)
        return;

    points.clear();
    tangents.clear();
    lengthTable.clear();
    points.append(copy.points[0]);

    const f32 total = table.getLast().length - 0.1f;
    // Compared as a float first: the quotient may be negative, NaN or too large for an int.
    const f32 quotient = total / spacing;
    s32 count = 0;
    if (quotient >= 1.0f)
        count = quotient < f32(kMaxResampledPoints) ? s32(quotient) : kMaxResampledPoints;
    if (count > 0)
    {
        const f32 segment = total / f32(count);
        f32 target = segment;
        u32 j = 0;
        for (s32 k = 0; k < count; ++k)
        {
            while (j < table.getSize() && table[j].length < target)
                ++j;
            if (j == 0 || j >= table.getSize() - 1)
                break;
            const SplineLengthEntry& a = table[j - 1];
            const SplineLengthEntry& b = table[j];
            const f32 t = a.t + (b.t - a.t) / (b.length - a.length) * (target - a.length);
            points.append(copy.getPointAt(t));
            target += segment;
        }
    }
    points.append(copy.points.getLast());
    dirty = true;
    recompute();
}
