// A node that draws a solid rectangle of its own size, with an optional one-pixel outline, in the
// colours scene files give as "FillColor" and "BorderColor" (0: not drawn). Scenes use it for plain
// coloured panels and frames; it draws through the driver directly, not through the quad batch.
#pragma once

#include "engine/core/Color.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "game/nodes/GameTypeIds.h"

class GRectangleNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_RECTANGLE_NODE;

    GRectangleNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GRectangleNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // The node's own entry when its absolute alpha is not 0, then the children's, clipped or not.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    Color getBorderColor() const { return borderColor; }
    void setBorderColor(Color value) { borderColor = value; }
    Color getFillColor() const { return fillColor; }
    void setFillColor(Color value) { fillColor = value; }
    const Material& getMaterial() const { return material; }

private:
    Color borderColor{0u};
    Color fillColor{0u};
    Material material;
};
