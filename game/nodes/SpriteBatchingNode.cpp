// GSpriteBatchingNode: batched drawing for the sprites directly below it.
#include "game/nodes/SpriteBatchingNode.h"

#include "engine/nodes/SpriteNode.h"
#include "engine/property/PropertySet.h"

GSpriteBatchingNode::GSpriteBatchingNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
}

GSpriteBatchingNode::~GSpriteBatchingNode() = default;

const PropertyTable& GSpriteBatchingNode::getPropertyTable() const
{
    // One table for all instances; UseBatchingForChildren is a plain field row, so editing it
    // changes only the flag, and the children are not touched until the next postLoad.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeFieldRow<&GSpriteBatchingNode::useBatchingForChildren>("UseBatchingForChildren"),
        });
    return table;
}

BaseNode* GSpriteBatchingNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GSpriteBatchingNode>(this, parentNode, manager);
}

const StringW& GSpriteBatchingNode::getTypeName() const
{
    static const StringW name(u"GSpriteBatchingNode");
    return name;
}

const StringW& GSpriteBatchingNode::getClassName() const
{
    return getTypeName();
}

s32 GSpriteBatchingNode::getTypeId() const
{
    return TypeId;
}

bool GSpriteBatchingNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

void GSpriteBatchingNode::postLoad()
{
    BaseNode::postLoad();
    // The base step always runs first. With the flag off nothing more happens; with it on, each
    // direct child that nodeCast finds to be a SpriteNode is marked batched, and the children of
    // those children are not visited.
    if (!useBatchingForChildren)
        return;
    for (BaseNode* child : children)
        if (SpriteNode* sprite = nodeCast<SpriteNode>(child))
            sprite->setBatched(true);
}

void GSpriteBatchingNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    // A source that is not a GSpriteBatchingNode leaves the flag unchanged.
    if (const GSpriteBatchingNode* node = nodeCast<GSpriteBatchingNode>(other))
        useBatchingForChildren = node->useBatchingForChildren;
}

void GSpriteBatchingNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Written only when false, so a file without the key gives a fresh node the default, true.
    if (!useBatchingForChildren)
        properties->setBool("UseBatchingForChildren", false);
}

void GSpriteBatchingNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // An absent key keeps the current value.
    if (PropertyRef value = properties->get("UseBatchingForChildren"))
        useBatchingForChildren = getBoolValue(value.get());
}
