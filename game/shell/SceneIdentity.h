// The identity operations every game scene class writes the same way: clone through the common
// node pattern, the class name in both name slots, its type id, and is-kind-of for its own id and
// its base's ids. Used in the scene's source file, once per class.
#pragma once

#include "game/shell/BaseSceneNode.h"

// The class must itself declare TypeId and put QRN_GAME_SCENE_IDENTITY_DECLARATIONS() in its body;
// here Base is named explicitly instead of being fixed by the GSceneClass template. The name
// string is built once, on the first call, and both name getters return that same object. isKindOf
// answers its own id and otherwise defers to Base, so the test walks the chain only if each Base
// passes unknown ids on to its own base in turn. clone copies through cloneNodeAs<Class>.
#define QRN_GAME_SCENE_IDENTITY(Class, Base, NameText)                                                       \
    BaseNode* Class::clone(BaseNode* parentNode, BaseNode* manager) const                                     \
    {                                                                                                          \
        return cloneNodeAs<Class>(this, parentNode, manager);                                                  \
    }                                                                                                          \
    const StringW& Class::getTypeName() const                                                                  \
    {                                                                                                          \
        static const StringW name(NameText);                                                                   \
        return name;                                                                                           \
    }                                                                                                          \
    const StringW& Class::getClassName() const                                                                 \
    {                                                                                                          \
        return getTypeName();                                                                                  \
    }                                                                                                          \
    s32 Class::getTypeId() const                                                                               \
    {                                                                                                          \
        return TypeId;                                                                                         \
    }                                                                                                          \
    bool Class::isKindOf(s32 id) const                                                                         \
    {                                                                                                          \
        return id == TypeId || Base::isKindOf(id);                                                             \
    }

// The declarations that go with it, in the class body.
#define QRN_GAME_SCENE_IDENTITY_DECLARATIONS()                                                               \
    using BaseNode::clone;                                                                                     \
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;                                  \
    const StringW& getTypeName() const override;                                                               \
    const StringW& getClassName() const override;                                                              \
    s32 getTypeId() const override;                                                                            \
    bool isKindOf(s32 id) const override
