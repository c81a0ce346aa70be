// A smooth curve through 2D control points: a cubic Hermite spline with Catmull-Rom tangents scaled
// by a rounding factor. Roads, spline movers and route markers evaluate it by a parameter t in
// [0, 1] running over all segments; a length table maps arc length to t for even resampling.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"

struct SplineLengthEntry
{
    f32 length = 0.0f;
    f32 t = 0.0f;
};

class Spline2D
{
public:
    // Bounds on the work one call may do, whatever the points and the step: a hostile scene file
    // must not make a table or a point list without end.
    static constexpr u32 kMaxLengthEntries = 1u << 16;
    static constexpr s32 kMaxResampledPoints = 1 << 16;

    void addPoint(const Vector2& point);
    // Empties points, tangents and the length table; the dirty flag stays as it is.
    void clear();

    u32 getPointCount() const { return points.getSize(); }
    const Array<Vector2>& getPoints() const { return points; }
    // Control point i, or (0, 0) past the end.
    Vector2 getPoint(u32 index) const;

    // Tangents scale by 1 / clamp(factor, 1, 10); a factor that is not finite acts as 1.
    void setRoundingFactor(f32 factor);
    f32 getTangentScale() const { return tangentScale; }

    // Closed when the first and last points are exactly equal; then both ends share one tangent.
    void recompute();
    bool isClosed() const { return closed; }
    bool isDirty() const { return dirty; }
    const Array<Vector2>& getTangents() const { return tangents; }

    // Point at local parameter s of segment i; (0, 0) for a segment past the end.
    Vector2 pointOnSegment(u32 segment, f32 s);
    // Fewer than two points give (0, 0). A parameter that is not a number evaluates as 0.
    Vector2 getPointAt(f32 t);
    // Derivative with respect to the local parameter of the segment t falls in.
    Vector2 getTangentAt(f32 t);

    // Arc length against t, sampled about every step units. Nothing for a step that is not a
    // finite number above 0.
    void buildLengthTable(f32 step);
    const Array<SplineLengthEntry>& getLengthTable() const { return lengthTable; }

    // Replaces the points by points about spacing apart along the curve, both ends kept. Nothing
    // for a spacing that is not a finite number above 0.
    void resample(f32 spacing);

private:
    Vector2 blend(u32 segment, f32 s) const;
    void recomputeIfDirty()
    {
        if (dirty)
        {
            recompute();
            dirty = false;
        }
    }

    bool closed = false;
    bool dirty = false;
    Array<Vector2> points;
    Array<Vector2> tangents;
    Array<SplineLengthEntry> lengthTable;
    f32 tangentScale = 1.0f;
};
