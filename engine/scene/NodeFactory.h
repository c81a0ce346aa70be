// Turns the class names that scene files give into new nodes and state animation items. Names are
// exact (case counts); the first registration of a name stays.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/Map.h"
#include "engine/core/SharedService.h"
#include "engine/core/String.h"
#include "engine/io/ContentRef.h"

class Base;
class BaseNode;

// Makes one node on the content reference, without parent or scene manager, holding one reference
// that belongs to the caller.
using NodeCreator = BaseNode* (*)(const ContentRef& ref);
// Makes one item holding one reference that belongs to the caller.
using AnimationItemCreator = Base* (*)();

template <class T> BaseNode* createNodeOf(const ContentRef& ref)
{
    return new T(ref, nullptr, nullptr);
}

template <class T> Base* createAnimationItemOf()
{
    return new T();
}

class CNodeFactory : public CEventListener
{
public:
    // Registers the engine's node classes and animation items.
    CNodeFactory();
    ~CNodeFactory() override;

    // A name already present keeps its creator; a null creator is ignored.
    void registerNodeClass(const StringW& name, NodeCreator creator);
    void registerAnimationItem(const StringW& name, AnimationItemCreator creator);

    // A new node holding one reference, or null for a name nobody registered.
    BaseNode* createNode(const StringW& className, const ContentRef& ref) const;
    // A new item holding one reference, or null. Items get their content reference when they read
    // their XML, so ref goes to no creator.
    Base* createAnimationItem(const StringW& itemName, const ContentRef& ref) const;

    bool hasNodeClass(const StringW& name) const { return nodeClasses.contains(name); }
    bool hasAnimationItem(const StringW& name) const { return animationItems.contains(name); }

private:
    Map<StringW, NodeCreator> nodeClasses;
    Map<StringW, AnimationItemCreator> animationItems;
};

// The service registry's factory, for code below the application; null before start-up.
inline CNodeFactory* getSharedNodeFactory()
{
    return SharedService<CNodeFactory>::get();
}
