// GObjectNode: configuration links, own stock and the screen rectangle of level objects.
#include "game/world/ObjectNode.h"

#include "engine/core/Scheduler.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"
#include "game/world/GameLevelScene.h"
#include "game/world/StockAmounts.h"

GObjectNode::GObjectNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
    // The scheduled hook's interval is fixed at construction; onTimer simply hands the elapsed
    // time to update().
    setInterval(30);
}

GObjectNode::~GObjectNode()
{
    stock.clear();
    setScheduler(nullptr);
}

BaseNode* GObjectNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GObjectNode>(this, parentNode, manager);
}

const StringW& GObjectNode::getTypeName() const
{
    static const StringW name(u"GObjectNode");
    return name;
}

const StringW& GObjectNode::getClassName() const
{
    return getTypeName();
}

s32 GObjectNode::getTypeId() const
{
    return TypeId;
}

bool GObjectNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

void GObjectNode::updateAbsoluteTransform()
{
    ControlNode::updateAbsoluteTransform();
    // Without a bound render rectangle, the node's own bounds and transform give the rectangle.
    const BaseNode* source = renderRect ? renderRect : this;
    const Vector3 bounds = source->getBounds();
    const Matrix4& m = source->getAbsoluteTransform();
    // Indices 12 and 13 of the matrix hold the translation, and 0, 1, 4 and 5 the 2D axes.
    // Example: bounds (100, 50), scale 2 and translation (10, 20) give left 10, top 20, right 210
    // and bottom 120.
    screenRect.left = m[12];
    screenRect.top = m[13];
    screenRect.right = bounds.x * m[0] + bounds.y * m[4] + m[12];
    screenRect.bottom = bounds.x * m[1] + bounds.y * m[5] + m[13];
}

void GObjectNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    // The stock is copied only when the source is itself an object node; otherwise this node keeps
    // its own.
    if (const GObjectNode* object = nodeCast<GObjectNode>(other))
        stock = object->stock;
}

bool GObjectNode::onTimer(u32 elapsedMs)
{
    return update(elapsedMs);
}

bool GObjectNode::update(u32)
{
    return true;
}

void GObjectNode::setLevelScene(GGameLevelScene* level)
{
    if (!level)
        return;
    levelScene = level;
    levelConfig = level->getLevelConfig();
    objectsConfig = level->getObjectsConfig();
}

void GObjectNode::bindRenderRect()
{
    static const NameId names[] = {NameId("RenderRect"), NameId("Bg"), NameId("bg")};
    // Cleared first so that, when no name matches, the rectangle falls back to the node itself.
    renderRect = nullptr;
    for (const NameId& name : names)
    {
        // The first name found wins; the search for each name is given depth 2.
        renderRect = findChild(name, 2);
        if (renderRect)
            break;
    }
    updateAbsoluteTransform();
}

NameId GObjectNode::getLevelWorkerName() const
{
    return levelScene && levelConfig ? levelConfig->workerCharacter : NameId();
}

NameId GObjectNode::getLevelPlayerName() const
{
    return levelScene && levelConfig ? levelConfig->playerCharacter : NameId();
}

bool GObjectNode::isLevelPersonage(NameId name) const
{
    if (!levelConfig)
        return false;
    // Linear scan of the level's starting personages, comparing only the personage name.
    for (const PersonageCount& personage : levelConfig->initialPersonages)
    {
        if (personage.personage == name)
            return true;
    }
    return false;
}

bool GObjectNode::isResourceName(NameId name) const
{
    using namespace GameNames;
    if (name == Materials || name == Gold || name == Money)
        return true;
    const NameId player = getLevelPlayerName();
    const NameId worker = getLevelWorkerName();
    if ((!player.isEmpty() && name == player) || (!worker.isEmpty() && name == worker))
        return true;
    if (name == Guests || name == BurstMoney || name == Stone || name == Food || name == Crystal ||
        name == BurstGold)
        return true;
    return isLevelPersonage(name);
}

s32 GObjectNode::getItemCount(NameId name) const
{
    return stock.findValue(name);
}

bool GObjectNode::hasAnyItem(const Map<NameId, s32>& required) const
{
    for (const auto& entry : required)
    {
        // True as soon as one required amount is met, and an empty requirement map gives false.
        // Example: required {Gold 5, Stone 3} against a stock of Gold 2 and Stone 3 gives true
        // through Stone.
        if (getItemCount(entry.key) >= entry.value)
            return true;
    }
    return false;
}

bool GObjectNode::isStockEmpty() const
{
    for (const auto& entry : stock)
    {
        // Entries at 0 or below count as empty, so a stock drained by takeAllItems reads as empty.
        if (entry.value > 0)
            return false;
    }
    return true;
}

bool GObjectNode::takeAllItems(Map<NameId, s32>& target)
{
    for (auto& entry : stock)
    {
        // Indexing the target creates a 0 entry for names it lacks. Own entries stay in the stock
        // at 0 rather than being removed.
        s32& total = target[entry.key];
        total = addSaturated(total, entry.value);
        entry.value = 0;
    }
    return true;
}

void GObjectNode::addItem(NameId name, s32 amount)
{
    // Negative amounts take away; the sum goes through addSaturated, so repeated additions do not
    // wrap.
    s32& own = stock[name];
    own = addSaturated(own, amount);
}

void GObjectNode::addItems(const Map<NameId, s32>& amounts)
{
    for (const auto& entry : amounts)
        addItem(entry.key, entry.value);
}
