// A closed polygon in the node's own space: an invisible shape that game code tests points against
// (serve areas, smoke areas), hit-testable through its shape and drawn as an outline on request.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"

class PolygonNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 5;

    struct BoundingBox
    {
        f32 minX = 0.0f;
        f32 minY = 0.0f;
        f32 maxX = 0.0f;
        f32 maxY = 0.0f;
    };

    PolygonNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~PolygonNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // The screen point taken into the polygon's space and tested there.
    bool hitTest(const Vector2& point) override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;

    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Even-odd test of p in the polygon's own space; points outside the bounding box are out.
    bool containsPoint(const Vector2& p) const;
    // Removes vertices whose detour (|AB| + |BC| - |AC|) is below tolerance, never below 3 vertices.
    void optimize(f32 tolerance);
    void updateBoundingBox();

    const Array<StandardVertex>& getVertices() const { return vertices; }
    // Replaces the vertices (z, u and v 0, the line colour) and updates the bounding box.
    void setVertices(const Array<Vector2>& points);
    const BoundingBox& getBoundingBox() const { return boundingBox; }
    const Material& getMaterial() const { return material; }
    bool isVisibleInGame() const { return visibleInGame; }
    void setVisibleInGame(bool value) { visibleInGame = value; }
    bool getShowVertices() const { return showVertices; }
    void setShowVertices(bool value) { showVertices = value; }
    bool getAutoAdjust() const { return autoAdjust; }
    f32 getOptimizationTolerance() const { return optimizationTolerance; }
    void setOptimizationTolerance(f32 value) { optimizationTolerance = value; }

private:
    Array<StandardVertex> vertices;
    bool visibleInGame = false;
    bool showVertices = false;
    bool autoAdjust = false;
    Material material;
    BoundingBox boundingBox;
    Color markerColor{0xFF00FF00u};
    Color lineColor{0xFFFFFFFFu};
    f32 optimizationTolerance = 1.0f;
};
