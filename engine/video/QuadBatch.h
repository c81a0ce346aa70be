// The driver's 2D renderer: collects textured quads (or small geometries) of one material and
// draws them with one indexed call. Storage is allocated once; adding a quad never allocates.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"

class IVideoDriver;
class GeometryBuffer;

// One quad as nodes hand it over: the vertices top-left, top-right, bottom-right, bottom-left, so
// that the shared index pattern makes the triangles (0, 1, 2) and (0, 2, 3).
struct QuadRecord
{
    const Material* material = nullptr;
    StandardVertex vertices[4];
};

class QuadBatch : public CRefCounted
{
public:
    static constexpr u32 VertexCapacity = 4096;
    static constexpr u32 IndexCapacity = 6144;
    static constexpr u32 QuadIndexCapacity = 6144;

    // The driver owns the batch; the batch keeps a plain pointer back.
    explicit QuadBatch(IVideoDriver* driver);
    ~QuadBatch() override;

    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Switches the driver to 2D and discards anything pending (callers flush first).
    void begin();
    void end();
    // Draws what is pending, if anything, and empties the batch.
    void flush();
    void addQuad(const QuadRecord& quad);
    // Corners and texture coordinates in the order top-left, top-right, bottom-right, bottom-left.
    void addQuad(const Material& material, const Vector2 positions[4], const Vector2 tcoords[4], f32 z,
                 Color color);
    // A geometry too large for an empty batch is drawn on its own, in order, after a flush.
    void addGeometry(const GeometryBuffer* geometry);

    const Material& getMaterial() const { return material; }
    s32 getPrimitiveType() const { return primitiveType; }
    bool isQuadMode() const { return quadMode; }
    u32 getPrimitiveCount() const { return primitiveCount; }
    u32 getVertexCount() const { return vertexCount; }
    u32 getIndexCount() const { return indexCount; }
    const u16* getQuadIndices() const { return quadIndices; }

private:
    // Flushes and takes the material when a quad cannot join the pending run.
    void startQuadRun(const Material& quadMaterial);

    IVideoDriver* driver;
    Material material;
    s32 primitiveType = PT_triangles;
    bool quadMode = true;
    u32 primitiveCount = 0;
    StandardVertex* vertices;
    u32 vertexCount = 0;
    u16* indices;
    u32 indexCount = 0;
    u16* quadIndices;
};
