// A level-like tree read from scene-file text: the walk grid "WGrid" beside "SplineRoads" with its
// road splines, through a factory that knows both classes.
#pragma once

#include "game/nodes/SplineNode.h"
#include "game/world/WalkGridNode.h"
#include "tests/game/support/SceneText.h"

#include <string>

// One road spline child of "SplineRoads"; extra is more property elements.
inline std::string roadXml(const std::string& vertices, const std::string& extra = "",
                           const char* type = "GSplineNode")
{
    return std::string("<SceneNode Type=\"") + type + "\"><Properties><string Name=\"Vertices\" Value=\"" +
           vertices + "\"/>" + extra + "</Properties></SceneNode>";
}

// The grid's property elements, then the roads (none: no "SplineRoads" node at all).
inline std::string levelXml(const std::string& gridProperties, const std::string& roads,
                            bool withRoadsNode = true, const std::string& roadsProperties = "")
{
    std::string text = "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"GWGridNode\"><Properties>"
                       "<string Name=\"Name\" Value=\"WGrid\"/>" +
                       gridProperties + "</Properties></SceneNode>";
    if (withRoadsNode)
        text += "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"SplineRoads\"/>" +
                roadsProperties + "</Properties>" + roads + "</SceneNode>";
    return text + "</SceneNode>";
}

struct LoadedLevel
{
    RefPtr<BaseNode> root;
    GWGridNode* grid = nullptr;
};

inline LoadedLevel loadLevel(const std::string& text)
{
    RefPtr<CNodeFactory> factory(new CNodeFactory());
    factory->registerNodeClass(StringW(u"GSplineNode"), &createNodeOf<GSplineNode>);
    factory->registerNodeClass(StringW(u"GWGridNode"), &createNodeOf<GWGridNode>);
    LoadedLevel level;
    level.root = parseSceneText(text, factory.get());
    if (level.root && level.root->getChildCount() > 0)
        level.grid = nodeCast<GWGridNode>(level.root->getChildren()[0]);
    return level;
}

// The grid's marks as text, one line per row: "x" road, "." none.
inline std::string marksText(const GWGridNode& grid)
{
    std::string text;
    for (s32 row = 0; row < grid.getRows(); ++row)
    {
        for (s32 column = 0; column < grid.getColumns(); ++column)
            text += grid.getCellMark(column, row) == GWGridNode::kRoad ? 'x' : '.';
        text += '\n';
    }
    return text;
}
