// A node whose children are named templates: controls fill their template roots with copies of
// them, and game code looks them up by name. Shared through the content cache.
#pragma once

#include "engine/scene/BaseNode.h"

class TemplateCollectionNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 22;

    TemplateCollectionNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~TemplateCollectionNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Indexes the children by Name; the first child of a name wins.
    void postLoad() override;

    BaseNode* getTemplate(NameId name) const;
    // Empties target, then fills it with clones of the template's children and states and gives it
    // the template's Bounds. The empty name leaves it empty (true); a missing template too (false).
    bool instantiate(NameId name, BaseNode* target);

private:
    Map<NameId, BaseNode*> templates; // one extra reference each
};
