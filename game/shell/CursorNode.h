// The game's own mouse cursor: a node that loads "scenes/Cursor.qscn" (whose node states are the
// cursor shapes, "DefaultCursor" first), follows the mouse on every tick of its scheduler and is
// drawn by the game object after all scenes, in window pixels whatever the game screen's scale.
// The player may prefer the system arrow ("WindowsCursor"); outside the window the system arrow
// always shows.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/ScheduledObject.h"
#include "engine/scene/SceneNode.h"
#include "game/nodes/GameTypeIds.h"

class GCursorNode : public SceneNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = GAME_TYPE_CURSOR_NODE;

    GCursorNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GCursorNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // The children as the base collects them, then the cursor itself at depth 10000, so that a
    // cursor inside a scene tree draws above it.
    void collectRenderables(Array<RenderEntry>& list) override;
    // Draws the children in one batch of their own.
    void render(IVideoDriver* driver, u32 pass) override;

    // Joins the scheduler, loads the cursor scene once, takes the player's choice of arrow and
    // follows the mouse at once.
    void attachToScheduler(CScheduler* scheduler);
    // Switches the cursor scene to the state; nothing without a cursor scene.
    void setCursorState(NameId state);
    void restorePreviousState();
    void setDefaultCursor();
    void setUseWindowsCursor(bool on);
    // Follows the mouse; always stays scheduled.
    bool onTimer(u32 elapsedMs) override;

    BaseNode* getCursorScene() const { return cursorScene; }
    bool usesWindowsCursor() const { return useWindowsCursor; }
    bool isInsideWindow() const { return insideWindow; }
    NameId getCurrentState() const { return currentState; }

private:
    void setInsideWindow(bool inside);
    // Which of the system arrow and the drawn cursor show.
    void updateSystemCursor();

    BaseNode* cursorScene = nullptr; // a child; the children hold the reference
    bool useWindowsCursor = false;
    bool insideWindow = false;
    NameId currentState;
    NameId previousState;
    // States in which the system arrow may stand in for the drawn cursor.
    Array<NameId> systemCursorStates;
};
