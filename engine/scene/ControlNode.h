// The node of everything that takes input: focus, hover, press and click driven by the mouse and
// the keyboard, arrow-key navigation between sibling controls, visual states played on its
// children, and a template root filled from the scene manager's template collection.
#pragma once

#include "engine/scene/BaseNode.h"

class ControlNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 6;

    ControlNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~ControlNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    bool hitTest(const Vector2& point) override;
    void setSceneLinks(BaseNode* sceneManager, BaseNode* scene) override;
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override;
    void stopChildrenStates(bool finish) override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;
    bool onReapplyTemplate(CEvent* event) override;
    bool onTemplateCollectionChanged(CEvent* event) override;
    bool onDictionaryChanged(CEvent* event) override;
    bool onStateStarted(CEvent* event) override;
    bool onStateFinished(CEvent* event) override;
    bool onEvent(CEvent* event) override;
    bool forwardEventDown(s32 mode, CEvent* event) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    virtual void setFocused(bool value);
    virtual void setEnabled(bool value);
    virtual void setHoverTrack(bool value);
    virtual void setHovered(bool value);
    virtual void setPressed(bool value);
    virtual bool click();
    virtual void instantiateTemplate();
    virtual void enterPressState();
    virtual void applyHoverState();
    virtual void applyPressState();
    virtual void updateHoverVisual();
    virtual void applyFocusState();
    virtual void refreshVisualState();
    virtual void focusDefaultObject();
    virtual bool onHoverRequest(CEvent* event);
    virtual bool onUnhoverRequest(CEvent* event);
    virtual bool onFocusRequest(CEvent* event);
    virtual bool onUnfocusRequest(CEvent* event);
    virtual bool onPressRequest(CEvent* event);
    virtual bool onReleaseRequest(CEvent* event);
    virtual bool onPressFinished(CEvent* event);
    virtual bool onMouseMove(CEvent* event);
    virtual bool onMouseLeftDown(CEvent* event);
    virtual bool onMouseLeftUp(CEvent* event);
    virtual bool onKeyDown(CEvent* event);
    virtual bool onKeyUp(CEvent* event);

    // The visual state to try when a node lacks the given one; the empty name when none.
    static NameId fallbackState(NameId name);

    // Values outside 0 to 3 are ignored.
    void setPressMode(s32 mode);
    s32 getPressMode() const { return PressMode; }
    void setTemplateName(NameId name);
    NameId getTemplateName() const { return TemplateName; }
    bool isEnabled() const { return Enabled; }
    bool isVisibleAndEnabled() const { return Visible && Enabled; }
    bool isFocused() const { return focused; }
    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    bool isClickPending() const { return clickPending; }
    bool getHoverTrack() const { return HoverTrack; }
    bool getWantFocus() const { return WantFocus; }
    void setWantFocus(bool value) { WantFocus = value; }
    bool getFocusOnHover() const { return IsFocusOnHover; }
    void setFocusOnHover(bool value) { IsFocusOnHover = value; }
    NameId getDefaultFocusObjectName() const { return DefaultFocusObjectName; }
    void setDefaultFocusObjectName(NameId name) { DefaultFocusObjectName = name; }
    // direction: 0 left, 1 right, 2 down, 3 up.
    NameId getNavObjectName(u32 direction) const;
    void setNavObjectName(u32 direction, NameId name);
    ControlNode* getTemplateRoot() const { return templateRoot; }
    ControlNode* getFocusHolder() const { return focusHolder.get(); }
    // True when this control is a proper ancestor of node (a ghost's owner counts as its parent).
    bool isAncestorOf(const BaseNode* node) const;
    // Before a pointer move goes through root: ends the hover of every pointer-tracked control at
    // or below root that the pointer no longer hits. A move stops at the first control that takes
    // it, and none reaches the inside of a hidden control, so a hover could otherwise outlive the
    // pointer and swallow the control's next one. The leaves of controls of scene managers nested
    // below root are delivered at once, before the move starts any new hover.
    static void endMissedHovers(BaseNode* root, CEvent* move);

protected:
    // True for input that must not reach the control's inner parts: the control is invisible, not
    // hittable or disabled.
    bool blocksInput(const CEvent* event) const;

    NameId DefaultFocusObjectName;
    NameId NavLeftObjectName;
    NameId NavRightObjectName;
    NameId NavDownObjectName;
    NameId NavUpObjectName;
    NameId TemplateName;
    ControlNode* templateRoot = nullptr; // one reference
    NodeWeakPtr<ControlNode> focusHolder;
    bool WantFocus = true;
    bool focused = false;
    bool Enabled = true;
    bool HoverTrack = true;
    bool hovered = false;
    bool IsFocusOnHover = false;
    bool pressed = false;
    bool clickPending = false;
    s32 PressMode = 0;

private:
    bool isHit(CEvent* event);
    void playVisual(const char* name);
    void queueOwn(CEvent* event);
};
