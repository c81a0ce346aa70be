// A node that draws one atlas image stretched over any four corner points of its local space: the
// image becomes a grid of vertices placed by a bilinear map (the default) or a perspective map
// ("Perspective"), drawn as one triangle strip. Scene files use it for warped and foreshortened art.
#pragma once

#include "engine/core/Array.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"
#include "game/nodes/GameTypeIds.h"

class CAtlasTexture;

class GDistortionSpriteNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_DISTORTION_SPRITE_NODE;

    GDistortionSpriteNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GDistortionSpriteNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // The node's own entry when it has a drawable texture and its absolute alpha is not 0, then
    // the children's, clipped or not.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // Even-odd rule over the corner polygon, in local space.
    bool hitTest(const Vector2& point) override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    CAtlasTexture* getTexture() const { return texture; }
    void setTexture(CAtlasTexture* value);
    const Vector2& getGridSize() const { return gridSize; }
    // Each component rounded to a whole number and clamped to 3..15.
    void setGridSize(const Vector2& value);
    bool getFlipX() const { return flipX; }
    void setFlipX(bool value);
    bool getFlipY() const { return flipY; }
    void setFlipY(bool value);
    bool getAdditiveBlending() const { return material.additiveBlending; }
    void setAdditiveBlending(bool value) { material.additiveBlending = value; }
    const Vector2& getUpperLeftPoint() const { return upperLeftPoint; }
    void setUpperLeftPoint(const Vector2& value) { setCorner(upperLeftPoint, value); }
    const Vector2& getUpperRightPoint() const { return upperRightPoint; }
    void setUpperRightPoint(const Vector2& value) { setCorner(upperRightPoint, value); }
    const Vector2& getLowerLeftPoint() const { return lowerLeftPoint; }
    void setLowerLeftPoint(const Vector2& value) { setCorner(lowerLeftPoint, value); }
    const Vector2& getLowerRightPoint() const { return lowerRightPoint; }
    void setLowerRightPoint(const Vector2& value) { setCorner(lowerRightPoint, value); }
    bool getPerspective() const { return perspective; }
    void setPerspective(bool value);
    bool getRenderBackSide() const { return renderBackSide; }
    void setRenderBackSide(bool value);
    // Stored and copied only; the grid is not drawn as a wireframe.
    bool getShowGrid() const { return showGrid; }
    void setShowGrid(bool value) { showGrid = value; }
    bool getReset() const { return false; }
    // True: the corners become the texture's untrimmed size (and Bounds take it), or the default
    // square without a texture.
    void reset(bool value);

    const Material& getMaterial() const { return material; }
    const Array<StandardVertex>& getVertices() const { return vertices; }
    const Array<u16>& getIndices() const { return indices; }
    // How many times the map was solved, so that callers can see caching at work.
    u32 getSolveCount() const { return solveCount; }

private:
    void setCorner(Vector2& corner, const Vector2& value);
    bool hasDrawableTexture() const;
    void rebuildCaches();
    void buildGrid();
    void computePositions();
    void computeTexCoords();
    bool gridMatchesVertices() const;

    CAtlasTexture* texture = nullptr;
    Vector2 gridSize{5.0f, 5.0f};
    Vector2 upperLeftPoint{0.0f, 0.0f};
    Vector2 upperRightPoint{100.0f, 0.0f};
    Vector2 lowerLeftPoint{0.0f, 100.0f};
    Vector2 lowerRightPoint{100.0f, 100.0f};
    Material material;
    Material gridMaterial;
    Array<StandardVertex> vertices;
    Array<u16> indices;
    bool gridDirty = true;
    bool positionsDirty = true;
    bool texCoordsDirty = true;
    bool showGrid = false;
    bool perspective = false;
    bool renderBackSide = false;
    bool flipX = false;
    bool flipY = false;
    // This node's own last solved maps: a singular system keeps the previous one.
    f32 perspectiveMap[8] = {};
    f32 bilinearMap[2][4] = {};
    u32 solveCount = 0;
};
