// A sprite whose image scene files may name by a content path, "ProxyAtlasTexture", resolved
// against the folder of the scene file that created the node, also when the path is set later
// (by a state or a copy) while no scene is loading any more.
#pragma once

#include "engine/nodes/SpriteNode.h"
#include "game/nodes/GameTypeIds.h"

class GSpriteProxyNode : public SpriteNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_SPRITE_PROXY_NODE;

    // Notes the content manager's current path prefix.
    GSpriteProxyNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GSpriteProxyNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // A copy loads the source's path from the source's folder.
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Loads the image under the noted prefix; a path that does not load clears the image.
    void setProxyAtlasTexture(const StringW& path);
    const StringW& getProxyAtlasTexture() const { return proxyAtlasTexture; }
    const StringW& getPathPrefix() const { return pathPrefix; }

private:
    StringW pathPrefix;
    StringW proxyAtlasTexture;
};
