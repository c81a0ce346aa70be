// A node that leaves the scene tree once a named state has finished, on itself or on its children
// as a group; content uses it for effects that play once and go ("ForSelfDestruct").
#pragma once

#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"

class GSelfDestructNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_SELF_DESTRUCT_NODE;

    GSelfDestructNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GSelfDestructNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void copyFrom(const BaseNode* other) override;
    // Holds the node across its own dispatch: a handler may detach it from its last holder.
    bool onEvent(CEvent* event) override;
    // Event 77: the own state of that name ends the node when it does not listen to its children.
    bool onStateEnded(CEvent* event) override;
    // Event 84: the children's group state of that name ends the node.
    bool onStateFinished(CEvent* event) override;
    // Both properties are always written.
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    bool getListenToChildren() const { return listenToChildren; }
    void setListenToChildren(bool value) { listenToChildren = value; }
    NameId getDestructStateName() const { return destructStateName; }
    void setDestructStateName(NameId value) { destructStateName = value; }

private:
    // Leaves the parent; the last reference goes only after the running dispatch, so that nothing
    // up the stack uses a freed node. A node without a parent is left as it is.
    void detach();

    bool listenToChildren = true;
    NameId destructStateName{"ForSelfDestruct"};
};
