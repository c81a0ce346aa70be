/*
 * Gathers 2D primitives that share one material into arrays allocated once, and hands them to the
 * driver in a single drawVertexPrimitiveList call. Quads write only their four vertices and draw
 * through a shared index pattern built in the constructor. Other geometry copies its vertices and
 * shifts its indices into a separate index array. A change of material, primitive type or mode, or
 * a full buffer, calls flush, which draws and zeroes the three counters. begin puts the driver
 * into 2D and drops anything pending; end flushes.
 */
#include "engine/video/QuadBatch.h"

#include "engine/video/GeometryBuffer.h"
#include "engine/video/VideoDriver.h"

#include <cstring>

// The three arrays live as long as the batch and are freed in the destructor. quadIndices is
// filled once: QuadIndexCapacity / 6 gives 1024 quads, whose largest index is 1023 * 4 + 3 = 4095.
// That index stays below VertexCapacity and fits in a u16.
QuadBatch::QuadBatch(IVideoDriver* owner)
    : driver(owner), vertices(new StandardVertex[VertexCapacity]), indices(new u16[IndexCapacity]),
      quadIndices(new u16[QuadIndexCapacity])
{
    // 0, 1, 2, 0, 2, 3 for every quad, raised by 4 per quad.
    for (u32 quad = 0; quad < QuadIndexCapacity / 6; ++quad)
    {
        const u16 v = u16(quad * 4);
        u16* q = quadIndices + quad * 6;
        q[0] = v;
        q[1] = u16(v + 1);
        q[2] = u16(v + 2);
        q[3] = v;
        q[4] = u16(v + 2);
        q[5] = u16(v + 3);
    }
}

QuadBatch::~QuadBatch()
{
    delete[] vertices;
    delete[] indices;
    delete[] quadIndices;
}

void QuadBatch::begin()
{
    driver->set2DRenderMode();
    vertexCount = 0;
    indexCount = 0;
    primitiveCount = 0;
}

void QuadBatch::end()
{
    flush();
}

void QuadBatch::flush()
{
    // With nothing pending there is no draw call, and the driver keeps its current material.
    if (primitiveCount == 0)
        return;
    driver->setMaterial(material);
    // In quad mode the vertices of quad i sit at 4i to 4i+3, so the first primitiveCount * 3
    // entries of quadIndices describe exactly the quads written so far.
    driver->drawVertexPrimitiveList(vertices, vertexCount, quadMode ? quadIndices : indices, primitiveCount,
                                    VT_standard, IT_16bit, primitiveType);
    vertexCount = 0;
    indexCount = 0;
    primitiveCount = 0;
}

void QuadBatch::startQuadRun(const Material& quadMaterial)
{
    // Leaving geometry mode always flushes, because geometry indices live in the indices array,
    // not in quadIndices.
    if (quadMaterial != material || !quadMode)
    {
        flush();
        material = quadMaterial;
        quadMode = true;
        primitiveType = PT_triangles;
    }
    // At most 1023 quads: the batch flushes when the next four would reach the capacity.
    if (vertexCount + 4 >= VertexCapacity)
        flush();
}

void QuadBatch::addQuad(const QuadRecord& quad)
{
    // A record without a material is ignored and nothing is flushed.
    if (!quad.material)
        return;
    startQuadRun(*quad.material);
    std::memcpy(vertices + vertexCount, quad.vertices, sizeof(quad.vertices));
    vertexCount += 4;
    // indexCount grows in quad mode too, though the draw reads quadIndices. Only addGeometry
    // checks it, and a geometry run always begins after a flush.
    indexCount += 6;
    primitiveCount += 2;
}

void QuadBatch::addQuad(const Material& quadMaterial, const Vector2 positions[4], const Vector2 tcoords[4],
                        f32 z, Color color)
{
    startQuadRun(quadMaterial);
    StandardVertex* v = vertices + vertexCount;
    for (u32 i = 0; i < 4; ++i)
    {
        // All four corners share one z and one colour; only position and texture coordinate
        // differ.
        v[i].pos = Vector3(positions[i].x, positions[i].y, z);
        v[i].color = color;
        v[i].tcoords = tcoords[i];
    }
    vertexCount += 4;
    indexCount += 6;
    primitiveCount += 2;
}

void QuadBatch::addGeometry(const GeometryBuffer* geometry)
{
    if (!geometry)
        return;
    // A geometry with at least the driver's maximal primitive count is skipped entirely, even if
    // it is pending nothing.
    if (geometry->primitiveCount >= driver->getMaximalPrimitiveCount())
        return;

    const u32 geometryVertices = geometry->getVertexCount();
    const u32 geometryIndices = geometry->getIndexCount();

    // Larger than an empty batch holds: draw it directly, keeping the drawing order.
    if (geometryVertices >= VertexCapacity || geometryIndices >= IndexCapacity)
    {
        flush();
        driver->setMaterial(geometry->material);
        // A geometry with no indices passes null, which the driver draws as a non-indexed list.
        driver->drawVertexPrimitiveList(
            geometry->getVertices(), geometryVertices, geometryIndices ? geometry->getIndices() : nullptr,
            geometry->primitiveCount, VT_standard, IT_16bit, geometry->primitiveType);
        return;
    }

    if (geometry->material != material || geometry->primitiveType != primitiveType || quadMode)
    {
        flush();
        material = geometry->material;
        quadMode = false;
        primitiveType = geometry->primitiveType;
    }
    // After the flush above both counts are zero, and the earlier size test guarantees the
    // geometry then fits. Example: 4000 pending vertices plus 100 gives 4100 >= 4096, so the batch
    // flushes first.
    if (vertexCount + geometryVertices >= VertexCapacity || indexCount + geometryIndices >= IndexCapacity)
        flush();

    // The offset is taken after any flush. With 100 pending vertices, source index 5 is stored as
    // 105; vertexCount stays below 4096, so the u16 cast cannot wrap.
    const u16 base = u16(vertexCount);
    if (geometryVertices)
        std::memcpy(vertices + vertexCount, geometry->getVertices(),
                    geometryVertices * sizeof(StandardVertex));
    const u16* source = geometry->getIndices();
    for (u32 i = 0; i < geometryIndices; ++i)
        indices[indexCount + i] = u16(source[i] + base);
    vertexCount += geometryVertices;
    indexCount += geometryIndices;
    primitiveCount += geometry->primitiveCount;
}
