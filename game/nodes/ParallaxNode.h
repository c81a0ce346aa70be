// A container that gives a flat picture depth: each direct child is a layer that slides, when the
// view point moves, in proportion to its depth (Position z) over the camera distance. The main
// menu points it at the mouse so that the background follows the pointer.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/scene/ControlNode.h"
#include "game/nodes/GameTypeIds.h"

#include <vector>

class GParallaxNode : public ControlNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_PARALLAX_NODE;

    GParallaxNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GParallaxNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // The direct children present now become the layers, centred.
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Every layer centred in the node on whole pixels.
    void centerLayers();
    // View angles in radians: each layer leaves its centre by |z tan angle|, away from the view
    // for positive depths and towards it for negative ones.
    void setViewAngles(const Vector2& angles, bool snapToPixels);
    // The eye moved by offset local pixels from the node's centre.
    void setViewOffset(const Vector2& offset, bool snapToPixels);
    // The eye over a point of the window (client pixels).
    void scrollToScreenPoint(s32 x, s32 y);

    f32 getCameraDistance() const { return cameraDistance; }
    void setCameraDistance(f32 value) { cameraDistance = value; }
    f32 getStartVelocity() const { return startVelocity; }
    f32 getAcceleration() const { return acceleration; }
    u32 getLayerCount() const { return u32(layers.size()); }

private:
    // Held weakly: a layer removed later is simply skipped.
    std::vector<NodeWeakPtr<BaseNode>> layers;
    f32 cameraDistance = 500.0f;
    // Stored, saved and copied; nothing reads them.
    f32 startVelocity = 70.0f;
    f32 acceleration = 20.0f;
};
