// A progress value shown as a filled sector of the ellipse inscribed in the node's rectangle,
// sweeping clockwise from twelve o'clock: a triangle fan in one colour, built on every draw.
#pragma once

#include "engine/core/Color.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"
#include "game/nodes/GameTypeIds.h"

class GEllipseProgressBarNode : public BaseProgressBarNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_ELLIPSE_PROGRESS_BAR_NODE;

    GEllipseProgressBarNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GEllipseProgressBarNode() override;

    // "FillColor" only: "MaxVerticesCount" is a scene-file setting.
    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // The node's own entry when its absolute alpha is not 0, then the children's.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // Only the node's base part and the two settings: the range and the control settings are not
    // copied, saved or loaded.
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    Color getFillColor() const { return fillColor; }
    void setFillColor(Color value) { fillColor = value; }
    s32 getMaxVerticesCount() const { return maxVerticesCount; }
    void setMaxVerticesCount(s32 value) { maxVerticesCount = value; }
    const Array<StandardVertex>& getFanVertices() const { return fanVertices; }

    // Builds the fan of the current value into fanVertices; false when there is nothing to draw.
    bool buildFan();

private:
    Color fillColor{0xFFFFFFFFu};
    s32 maxVerticesCount = 32;
    Array<StandardVertex> fanVertices;
    Material fillMaterial;
};
