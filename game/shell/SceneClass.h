// The identity every game scene class answers in the same way: its type id and class name, the
// is-kind-of test through GBaseSceneNode, and clone as a copy of its own class. A scene class
// derives from GSceneClass<Itself, its type id> and names itself in kClassName.
#pragma once

#include "game/shell/BaseSceneNode.h"

template <class Derived, s32 Id> class GSceneClass : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = Id;

    GSceneClass(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager)
        : GBaseSceneNode(ref, parent, sceneManager)
    {
    }

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override
    {
        return cloneNodeAs<Derived>(static_cast<const Derived*>(this), parent, sceneManager);
    }
    const StringW& getTypeName() const override
    {
        static const StringW name(Derived::kClassName);
        return name;
    }
    const StringW& getClassName() const override { return getTypeName(); }
    s32 getTypeId() const override { return Id; }
    bool isKindOf(s32 id) const override { return id == Id || GBaseSceneNode::isKindOf(id); }
};
