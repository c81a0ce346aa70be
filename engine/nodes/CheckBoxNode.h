// A button with an IsChecked flag that every click inverts (posting a value-changed event), shown
// through its own visual states with their fallbacks.
#pragma once

#include "engine/nodes/ButtonNode.h"

class CheckBoxNode : public ButtonNode
{
public:
    static constexpr s32 TypeId = 12;

    CheckBoxNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~CheckBoxNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    bool click() override;
    void instantiateTemplate() override;
    void enterPressState() override;
    void applyHoverState() override;
    void applyPressState() override;
    void updateHoverVisual() override;
    void applyFocusState() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Posts nothing.
    void setChecked(bool value);
    bool isChecked() const { return IsChecked; }
    // Plays the state that IsChecked, Enabled, focus and hover choose.
    virtual void updateState();

    // The check-box states' fallbacks, then the control's.
    static NameId fallbackState(NameId name);
    // The interned "NormalCheck", which other code waits for.
    static NameId normalCheckState();

protected:
    bool IsChecked = false;

private:
    void play(NameId state);
};
