// GCharacterNode: walking a point path with the eight direction states.
#include "game/world/CharacterNode.h"

#include "engine/core/Scheduler.h"
#include "game/shell/LevelConfig.h"
#include "game/world/GameLevelScene.h"

#include <cmath>

namespace
{
const NameId* defaultDirectionTable()
{
    // Indexed by directionSector: the entries go counter-clockwise from right in 45-degree steps,
    // and entry 8 repeats right so that angles from 337.5 to 360 wrap around to it.
    static const NameId table[9] = {NameId("MoveRight"),    NameId("MoveRightUp"),  NameId("MoveUp"),
                                    NameId("MoveLeftUp"),   NameId("MoveLeft"),     NameId("MoveLeftDown"),
                                    NameId("MoveDown"),     NameId("MoveRightDown"), NameId("MoveRight")};
    return table;
}

const NameId& nameStand()
{
    static const NameId name("Stand");
    return name;
}
} // namespace

s32 directionSector(const Vector2& vector)
{
    static const f32 bounds[9] = {22.5f, 67.5f, 112.5f, 157.5f, 202.5f, 247.5f, 292.5f, 337.5f, 360.0f};
    // y is negated because screen y grows downward. Adding 2π moves the angle into [0, 2π), and
    // the multiply converts radians to degrees.
    f32 angle = std::atan2(-vector.y, vector.x);
    if (angle < 0.0f)
        angle += 6.2831855f;
    angle *= 57.2957763671875f;
    // The check on the negated condition also catches NaN, which falls to 0 degrees. A zero vector
    // gives atan2 of zeros, which is 0, so sector 0.
    if (!(angle >= 0.0f))
        angle = 0.0f;
    if (angle > 360.0f)
        angle = 360.0f;
    // The result is the first bound the angle falls below. For example, (1, -1) on screen gives 45
    // degrees, below 67.5, so sector 1 (MoveRightUp); 350 degrees gives sector 8. Only an angle of
    // exactly 360, which rounding can produce, misses every bound and returns -1.
    for (s32 i = 0; i < 9; ++i)
    {
        if (angle < bounds[i])
            return i;
    }
    return -1;
}

GCharacterNode::GCharacterNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager)
{
}

GCharacterNode::~GCharacterNode() = default;

BaseNode* GCharacterNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GCharacterNode>(this, parentNode, manager);
}

const StringW& GCharacterNode::getTypeName() const
{
    static const StringW name(u"GCharacterNode");
    return name;
}

const StringW& GCharacterNode::getClassName() const
{
    return getTypeName();
}

s32 GCharacterNode::getTypeId() const
{
    return TypeId;
}

bool GCharacterNode::isKindOf(s32 id) const
{
    return id == TypeId || GObjectNode::isKindOf(id);
}

void GCharacterNode::setStateRecursive(NameId name, StateFallback fallback, s32 depth)
{
    GObjectNode::setStateRecursive(name, fallback, depth);
    // The body only gets depth 1, whatever depth this node was called with.
    if (body)
        body->setStateRecursive(name, fallback, 1);
}

void GCharacterNode::copyFrom(const BaseNode* other)
{
    GObjectNode::copyFrom(other);
    // Only speed is copied. The path, progress, direction table and body are left as they are.
    if (const GCharacterNode* character = nodeCast<GCharacterNode>(other))
        speed = character->speed;
}

void GCharacterNode::instantiateTemplate()
{
    // body is cleared first, so a node without a scene manager, or whose template has no "Body",
    // keeps no pointer into old template content.
    body = nullptr;
    if (!getSceneManager())
        return;
    GObjectNode::instantiateTemplate();
    if (BaseNode* root = getTemplateRoot())
        body = root->findChild(NameId("Body"), 1);
}

void GCharacterNode::setLevelScene(GGameLevelScene* level)
{
    GObjectNode::setLevelScene(level);
    if (!levelScene)
        return;
    IScheduler* own = levelScene->getScheduler();
    if (getScheduler() != own)
        setScheduler(own);
}

f32 GCharacterNode::getSpeedFactor() const
{
    if (!levelScene || !levelConfig)
        return 1.0f;
    // A factor of 0 would stop every walk, a negative one walk backwards, an infinite one give NaN.
    const f32 factor = levelConfig->settings.workerSpeedFactor;
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

ScreenRect GCharacterNode::getCharacterBounds() const
{
    const Vector3& position = getPosition();
    const Vector3 size = body ? body->getBounds() : getBounds();
    return ScreenRect{position.x, position.y, position.x + size.x, position.y + size.y};
}

void GCharacterNode::placeAt(const Vector2& point)
{
    // z is the depth key: y plus a tiny x term plus the node's bound height. For example, the
    // point (100, 200) with a bound height of 50 gives z = 250.01.
    setPosition(Vector3(point.x, point.y, point.y + point.x * 0.0001f + getBounds().y));
    markTransformDirty();
}

void GCharacterNode::useDefaultMoveAnimations()
{
    directionTable = defaultDirectionTable();
}

void GCharacterNode::turnToward(const Vector2& vector)
{
    // Does nothing, not even updating currentSector, until a table is set, for example by
    // useDefaultMoveAnimations.
    if (!directionTable)
        return;
    currentSector = directionSector(vector);
    if (currentSector < 0 || currentSector > 8)
        return;
    const NameId entry = directionTable[currentSector];
    // The state is skipped when the entry is unchanged, so it is not set again for each segment
    // that keeps the same direction.
    if (entry == currentAnimation)
        return;
    currentAnimation = entry;
    setStateRecursive(entry, nullptr, 1);
}

bool GCharacterNode::followPath(const Array<Vector2>& points, bool keepOrder)
{
    // Clearing the animation makes the first turnToward of this walk set its state, even if it
    // matches the previous walk's.
    currentAnimation = NameId();
    if (points.getSize() < 2)
    {
        // A path too short to walk still fires both hooks, so listeners always see a walk begin
        // and end.
        onWalkStarted();
        onWalkFinished();
        return false;
    }
    path = points;
    // The path is kept goal first and walked from its end, so the last element is always the
    // current start point. Reversing turns a start-first list into that order.
    if (!keepOrder)
    {
        const u32 n = path.getSize();
        for (u32 i = 0; i < n / 2; ++i)
        {
            const Vector2 swap = path[i];
            path[i] = path[n - 1 - i];
            path[n - 1 - i] = swap;
        }
    }
    progress = 0.0f;
    const u32 last = path.getSize() - 1;
    placeAt(path[last]);
    turnToward(path[last - 1] - path[last]);
    onWalkStarted();
    return true;
}

bool GCharacterNode::walkTo(const Vector2& from, const Vector2& to)
{
    useDefaultMoveAnimations();
    Array<Vector2> points;
    if (levelScene)
        levelScene->findPath(from, to, points);
    if (!followPath(points, true))
        return false;
    // update(0) places the node on the path and drops leading zero-length segments, since no
    // distance is added to the progress.
    update(0);
    return true;
}

void GCharacterNode::stop()
{
    path.clear();
    // stop also fires onWalkFinished when no walk was running. Clearing the path makes later
    // update calls return early.
    setStateRecursive(nameStand(), nullptr, 1);
    currentAnimation = nameStand();
    onWalkFinished();
}

bool GCharacterNode::update(u32 elapsedMs)
{
    if (path.getSize() < 2)
        return true;
    // progress is measured in pixels. For example, speed 350 with factor 1 over 100 ms adds 35.
    progress += f32(speed) * getSpeedFactor() * f32(elapsedMs) * 0.001f;
    u32 last = path.getSize() - 1;
    Vector2 current = path[last];
    Vector2 next = path[last - 1];
    f32 length = (next - current).getLength();
    // Whole segments are consumed here and the leftover distance carries into the next one. The
    // facing only changes when a new segment begins.
    while (length <= progress)
    {
        progress -= length;
        path.erase(last);
        // When one point is left, the node lands exactly on it and stops.
        if (path.getSize() < 2)
        {
            placeAt(path[0]);
            stop();
            return true;
        }
        last = path.getSize() - 1;
        current = path[last];
        next = path[last - 1];
        length = (next - current).getLength();
        turnToward(next - current);
    }
    // Zero-length segments (duplicate points) contribute no step instead of dividing by zero.
    const Vector2 step = length > 0.0f ? (next - current) * (progress / length) : Vector2();
    placeAt(current + step);
    return true;
}
