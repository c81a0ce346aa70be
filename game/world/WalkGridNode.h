// The level's map of where characters may walk: a parallelogram grid of cells over the node's Bounds
// (row r shifted right by skew x r pixels). Rasterising the road splines of its sibling "SplineRoads"
// marks every cell a road passes through and stores, per road cell, the offset from the cell's centre
// to the road, so that paths placed at centre plus offset follow the drawn road.
#pragma once

#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"

#include <vector>

struct CellOffset
{
    s8 dx = 0;
    s8 dy = 0;
};

class GWGridNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_W_GRID_NODE;
    // Marks of the cells: a road passes through, or none.
    static constexpr u8 kRoad = 0;
    static constexpr u8 kNoRoad = 255;
    // More cells than this make an empty grid: the path search takes about 40 bytes a cell.
    static constexpr s64 kMaxCells = s64(1) << 20;

    GWGridNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GWGridNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    // Sizes the grid from Bounds and the cell size; every cell without road. Cell sizes below 1 or
    // not finite, Bounds not finite or not positive, and grids past kMaxCells give a 0 x 0 grid
    // with a log line.
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Marks the cells of the visible spline roads among the children of the parent's "SplineRoads".
    void rasteriseRoads();

    // The grid's skew, not the node's transform skew: clamped to [-10, 10] (NaN: 0).
    f32 getSkew() const { return skew; }
    void setSkew(f32 value);
    f32 getSkewInEffect() const { return skewInEffect; }
    Vector2 getCellSize() const { return Vector2(cellWidth, cellHeight); }
    void setCellSize(const Vector2& value);
    f32 getCellWidth() const { return cellWidth; }
    f32 getCellHeight() const { return cellHeight; }
    bool getShowGrid() const { return showGrid; }
    void setShowGrid(bool value) { showGrid = value; }

    s32 getColumns() const { return columns; }
    s32 getRows() const { return rows; }
    u32 getCellCount() const { return u32(cells.size()); }
    // kNoRoad outside the grid.
    u8 getCellMark(s32 column, s32 row) const;
    // (0, 0) outside the grid (negative column or row included) or past the stored offsets.
    CellOffset getCellOffset(s32 column, s32 row) const;

private:
    void makeEmpty(const char* reason);
    void finishCell(s32 cell, const Vector2& best, f32 halfW, f32 halfH, std::vector<u8>& visits);

    f32 cellWidth = 32.0f;
    f32 cellHeight = 32.0f;
    std::vector<u8> cells;
    std::vector<CellOffset> offsets;
    bool showGrid = true;
    s32 columns = 0;
    s32 rows = 0;
    f32 skew = 0.0f;
    f32 skewInEffect = 0.0f;
};
