// A level object that walks a path of points at a constant speed, facing one of eight directions by
// the matching animation state, and stands when it arrives. Its "Body" (a child of the template
// content) takes the same states. The worker derives from it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/Vector2.h"
#include "game/world/ObjectNode.h"

// The direction sector of a screen vector (y grows downward): 0 right, 2 up, 4 left, 6 down, 8 right
// again; -1 for an angle of exactly 360 degrees.
s32 directionSector(const Vector2& vector);

class GCharacterNode : public GObjectNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_CHARACTER_NODE;
    static constexpr s32 kDefaultSpeed = 350;

    GCharacterNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GCharacterNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Then the body's own states, one level down; the body's result when it is bound.
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override;
    void copyFrom(const BaseNode* other) override;
    void instantiateTemplate() override;
    // Then the hook moves to the level's own scheduler, so that pausing the level stops the walk.
    void setLevelScene(GGameLevelScene* level) override;
    bool update(u32 elapsedMs) override;

    // {x, y, x + w, y + h}: the position and the body's (else the node's) bounds.
    virtual ScreenRect getCharacterBounds() const;
    // The path goal first unless keepOrder is false (then start first). False with fewer than 2 points.
    virtual bool followPath(const Array<Vector2>& points, bool keepOrder);
    virtual void useDefaultMoveAnimations();
    virtual void setSpeed(s32 pixelsPerSecond) { speed = pixelsPerSecond; }
    virtual void turnToward(const Vector2& vector);
    virtual void onWalkStarted() {}
    virtual void onWalkFinished() {}

    // A path found on the level's walk grid; without a grid or a path the walk ends at once.
    bool walkTo(const Vector2& from, const Vector2& to);
    void stop();

    s32 getSpeed() const { return speed; }
    const Array<Vector2>& getPath() const { return path; }
    u32 getPathCount() const { return path.getSize(); }
    s32 getCurrentSector() const { return currentSector; }
    NameId getCurrentAnimation() const { return currentAnimation; }
    BaseNode* getBody() const { return body; }
    // The level's worker speed factor; one that is not above 0 or not finite counts as 1.
    f32 getSpeedFactor() const;

protected:
    void clearPath() { path.clear(); }
    // The position with the depth key: lower on the screen draws in front, ties broken by x.
    void placeAt(const Vector2& point);

    const NameId* directionTable = nullptr;
    s32 speed = kDefaultSpeed;
    Array<Vector2> path;
    f32 progress = 0.0f;
    NameId currentAnimation;
    s32 currentSector = -1;
    BaseNode* body = nullptr; // in the template content
};
