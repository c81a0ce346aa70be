// The base of every object on the level's playing field (buildings, on-road locations, characters,
// the dirigible): links to the level and its two configurations, an own stock of named amounts, the
// screen rectangle used for hits and bounds, and a scheduled hook that derived classes register
// with the level's scheduler.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/ScheduledObject.h"
#include "engine/scene/ControlNode.h"
#include "game/nodes/GameTypeIds.h"

class GGameLevelScene;
class GLevelConfig;
class GObjectsConfig;

// {left, top, right, bottom} in screen coordinates.
struct ScreenRect
{
    f32 left = 0.0f;
    f32 top = 0.0f;
    f32 right = 0.0f;
    f32 bottom = 0.0f;
};

class GObjectNode : public ControlNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = GAME_TYPE_OBJECT_NODE;

    GObjectNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GObjectNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Then the screen rectangle of the render rectangle (or the node): its two corners as
    // transformed, in that order, never swapped.
    void updateAbsoluteTransform() override;
    // Then the stock of another object node.
    void copyFrom(const BaseNode* other) override;

    // The hook does nothing here and stays registered; derived classes replace it.
    bool onTimer(u32 elapsedMs) override;
    virtual bool update(u32 elapsedMs);

    // Null changes nothing; else keeps the level (not held) and its two configurations as they are now.
    virtual void setLevelScene(GGameLevelScene* level);
    GGameLevelScene* getLevelScene() const { return levelScene; }
    GLevelConfig* getLevelConfig() const { return levelConfig; }
    GObjectsConfig* getObjectsConfig() const { return objectsConfig; }

    // The child "RenderRect", else "Bg", else "bg", each searched two levels down; then the screen
    // rectangle is brought up to date.
    void bindRenderRect();
    BaseNode* getRenderRectNode() const { return renderRect; }
    const ScreenRect& getRenderRect() const { return screenRect; }

    // The level configuration's worker and player character names; -1 without one.
    NameId getLevelWorkerName() const;
    NameId getLevelPlayerName() const;
    bool isLevelPersonage(NameId name) const;
    // Plain resources and the level's characters, as opposed to collected items.
    bool isResourceName(NameId name) const;

    // The own stock. Reading creates no entry; additions create one at 0 and saturate.
    s32 getItemCount(NameId name) const;
    bool hasAnyItem(const Map<NameId, s32>& required) const;
    bool isStockEmpty() const;
    // Adds every own amount to the target's entry of that name and sets the own amount to 0.
    bool takeAllItems(Map<NameId, s32>& target);
    void addItem(NameId name, s32 amount);
    void addItems(const Map<NameId, s32>& amounts);
    const Map<NameId, s32>& getStock() const { return stock; }

protected:
    GGameLevelScene* levelScene = nullptr; // not held
    GLevelConfig* levelConfig = nullptr;   // the level's; not held
    GObjectsConfig* objectsConfig = nullptr;
    Map<NameId, s32> stock;
    BaseNode* renderRect = nullptr; // a child
    ScreenRect screenRect;
};
