// A container for fields with many children: while the render list is collected, only those
// direct children whose area on screen meets the screen add themselves, so off-screen children
// and their subtrees cost nothing. Object nodes are judged by their render rectangle; a nested
// view always passes and culls its own children.
#pragma once

#include "engine/core/Rect.h"
#include "engine/scene/ControlNode.h"
#include "game/nodes/GameTypeIds.h"

class GOptimizedViewNode : public ControlNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_OPTIMIZED_VIEW_NODE;

    GOptimizedViewNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GOptimizedViewNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // The children that pass isChildOnScreen, in child order; neither the template content nor
    // ChildrenClipped take part.
    void collectRenderables(Array<RenderEntry>& list) override;

    // The child's screen rectangle, put in order, overlaps the screen strictly (touching is not
    // enough). Other children than object nodes are boxed by their four transformed corners
    // when their transform turns or skews them.
    static bool isChildOnScreen(BaseNode* child, const Rectf& screen);
    // (0, 0, width, height) of the application's video driver; empty without one.
    static Rectf getScreenRect();
};
