// TemplateCollectionNode: named templates and their instantiation.
#include "engine/scene/TemplateCollectionNode.h"

#include "engine/io/ContentObject.h"

TemplateCollectionNode::TemplateCollectionNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    flags = ContentSharing::Shared;
}

TemplateCollectionNode::~TemplateCollectionNode()
{
    // The map is moved out first, so templates is already empty while the references are dropped;
    // each drop then releases the reference taken in postLoad.
    Map<NameId, BaseNode*> released(std::move(templates));
    templates.clear();
    for (auto it = released.begin(); it != released.end(); ++it)
        it->value->drop();
}

BaseNode* TemplateCollectionNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<TemplateCollectionNode>(this, parentNode, manager);
}

const StringW& TemplateCollectionNode::getTypeName() const
{
    static const StringW name("TemplateCollectionNode");
    return name;
}

const StringW& TemplateCollectionNode::getClassName() const
{
    return getTypeName();
}

s32 TemplateCollectionNode::getTypeId() const
{
    return TypeId;
}

bool TemplateCollectionNode::isKindOf(s32 id) const
{
    // Id 0 also matches, besides this class's own id.
    return id == TypeId || id == 0;
}

void TemplateCollectionNode::postLoad()
{
    for (BaseNode* child : children)
    {
        // A later child with a name already indexed is neither grabbed nor added, so the first
        // child of a name keeps the entry; calling postLoad again indexes only new names.
        if (templates.contains(child->getName()))
            continue;
        child->grab();
        templates.insert(child->getName(), child);
    }
}

BaseNode* TemplateCollectionNode::getTemplate(NameId name) const
{
    return templates.findValue(name);
}

bool TemplateCollectionNode::instantiate(NameId name, BaseNode* target)
{
    if (!target)
        return false;
    // Holding target keeps it alive while its children and states are torn down.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(target);
    // The children list is copied and each child grabbed, so stopping their states can neither
    // free a child nor change the list being walked.
    Array<BaseNode*> held(target->getChildren());
    for (BaseNode* child : held)
        child->grab();
    for (BaseNode* child : held)
    {
        child->stopAllStates(false);
        child->drop();
    }
    target->stopAllStates(false);
    target->removeAllChildren();
    target->clearStates();
    // The empty name stops here with true, once target has been emptied.
    if (name.isEmpty())
        return true;
    BaseNode* source = getTemplate(name);
    // A missing template, or a target that is the template itself, returns false with target
    // already emptied.
    if (!source || source == target)
        return false;
    // The template stays held while its contents are cloned into target.
    RefPtr<BaseNode> keep = RefPtr<BaseNode>::shared(source);
    source->cloneContentsInto(target);
    target->setBounds(source->getBounds());
    return true;
}
