// GSpriteProxyNode: the image loaded by path under the prefix the node was created with.
#include "game/nodes/SpriteProxyNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/property/PropertySet.h"

GSpriteProxyNode::GSpriteProxyNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SpriteNode(ref, parentNode, manager)
{
    // The prefix is the content manager's top prefix at the moment the node is created; a node
    // without an owner keeps an empty prefix.
    if (ref.owner)
        pathPrefix = ref.owner->getTopPathPrefix();
}

GSpriteProxyNode::~GSpriteProxyNode() = default;

const PropertyTable& GSpriteProxyNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        SpriteNode::getPropertyTable(),
        {
            makeAccessorRow<&GSpriteProxyNode::getProxyAtlasTexture, &GSpriteProxyNode::setProxyAtlasTexture>(
                "ProxyAtlasTexture"),
        });
    return table;
}

BaseNode* GSpriteProxyNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GSpriteProxyNode>(this, parentNode, manager);
}

const StringW& GSpriteProxyNode::getTypeName() const
{
    static const StringW name(u"GSpriteProxyNode");
    return name;
}

const StringW& GSpriteProxyNode::getClassName() const
{
    return getTypeName();
}

s32 GSpriteProxyNode::getTypeId() const
{
    return TypeId;
}

bool GSpriteProxyNode::isKindOf(s32 id) const
{
    // Also answers to every id that SpriteNode accepts, so the node counts as a SpriteNode.
    return id == TypeId || SpriteNode::isKindOf(id);
}

void GSpriteProxyNode::copyFrom(const BaseNode* other)
{
    SpriteNode::copyFrom(other);
    if (const GSpriteProxyNode* proxy = nodeCast<GSpriteProxyNode>(other))
    {
        // The prefix is copied before the path is loaded, so setProxyAtlasTexture resolves the
        // path against the source's folder, not the copy's.
        pathPrefix = proxy->pathPrefix;
        // A source without a path shows its "AtlasTexture", which the sprite's copy has taken;
        // loading the empty path would clear it.
        if (proxy->proxyAtlasTexture.empty())
            proxyAtlasTexture = proxy->proxyAtlasTexture;
        else
            setProxyAtlasTexture(proxy->proxyAtlasTexture);
    }
}

void GSpriteProxyNode::setProxyAtlasTexture(const StringW& path)
{
    // The path is stored even when there is no content manager and nothing is loaded.
    proxyAtlasTexture = path;
    CContentManager* manager = getSource().owner;
    if (!manager)
        return;
    // Pushed only for this one load and popped right after, so the manager's prefix stack ends as
    // it began.
    manager->pushPathPrefix(pathPrefix);
    CContentObject* loaded = manager->load(CAtlasTexture::kContentType, path, true);
    manager->popPathPrefix();
    // A failed load, or content of another type, gives null, and setAtlasTexture then clears the
    // sprite's image.
    CAtlasTexture* atlas = dynamic_cast<CAtlasTexture*>(loaded);
    setAtlasTexture(atlas);
    if (loaded)
        loaded->drop();
}

void GSpriteProxyNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    SpriteNode::saveProperties(properties);
    if (!proxyAtlasTexture.empty())
        properties->setStringW("ProxyAtlasTexture", proxyAtlasTexture);
}

void GSpriteProxyNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    SpriteNode::loadProperties(properties);
    if (PropertyRef value = properties->get("ProxyAtlasTexture"))
        setProxyAtlasTexture(propertyToWideText(value.get()));
}
