// A button that can be locked or marked as already upgraded (the pair of alternative upgrade
// buttons of a building's panel): either state disables it and shows "Locked" or "Upgraded".
#pragma once

#include "engine/nodes/ButtonNode.h"
#include "game/nodes/GameTypeIds.h"

class GLockButton : public ButtonNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_LOCK_BUTTON;

    GLockButton(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GLockButton() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // "Locked" wins over "Upgraded"; otherwise the control's own hover and focus states.
    void updateHoverVisual() override;
    void applyFocusState() override;

    void setLocked(bool value);
    void setUpgraded(bool value);
    // Neither flag, enabled and visible.
    void reset();

    bool isLocked() const { return locked; }
    bool isUpgraded() const { return upgraded; }

private:
    // True when a flag's state was shown.
    bool showFlagState();

    bool locked = false;
    bool upgraded = false;
};
