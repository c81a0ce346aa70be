// A scene of numbered pages ("Tab1", "Tab2", ...) with one button each ("Tab1Button", ...).
// Pressing a page's button makes it the active page: the old and new pages play the switch state
// named after the two tab numbers ("1To3"), the old page hides when its state has finished, and the
// pages are told through the tab events. Only the active page and the buttons take input, and the
// active page and its button draw above their siblings.
#pragma once

#include "engine/scene/SceneNode.h"

class TabSceneNode : public SceneNode
{
public:
    static constexpr s32 TypeId = 9;
    // More tabs than this in a file are not bound.
    static constexpr s32 kMaxTabs = 256;

    TabSceneNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~TabSceneNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Binds the pages and buttons by name.
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void collectRenderables(Array<RenderEntry>& list) override;
    // Shows the active page once templates are applied.
    bool onReapplyTemplate(CEvent* event) override;
    bool onStateFinished(CEvent* event) override;
    bool onEvent(CEvent* event) override;
    bool forwardEventDown(s32 mode, CEvent* event) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Event 65: passes on.
    virtual bool onTabButtonClicked(CEvent* event);
    // Event 67: the pressed button's tab is selected; passes on.
    virtual bool onTabButtonPressed(CEvent* event);

    // Makes tab index (0-based) the active one; nothing for an index without a page, or for the
    // active one unless forced (a forced re-select plays "Default" on every page).
    void selectTab(s32 index, bool force);
    void setActiveTabIndex(s32 index) { selectTab(index, false); }
    s32 getActiveTabIndex() const { return ActiveTabIndex; }
    s32 getTabsCount() const { return TabsCount; }
    // Takes effect at the next postLoad.
    void setTabsCount(s32 value) { TabsCount = value; }
    bool getHideTabButtonOnSelect() const { return HideTabButtonOnSelect; }
    void setHideTabButtonOnSelect(bool value) { HideTabButtonOnSelect = value; }

    // Null for an index without a page or button.
    BaseNode* getPage(s32 index) const;
    BaseNode* getButton(s32 index) const;
    // True while pages still play the switch state (input is blocked meanwhile).
    bool isSwitching() const { return !pendingPages.isEmpty(); }
    NameId getSwitchState() const { return switchState; }

protected:
    Array<BaseNode*> pages;   // one reference each, or null
    Array<BaseNode*> buttons; // one reference each, or null
    NameId switchState;
    Array<BaseNode*> pendingPages; // pages still to finish the switch state; no references
    s32 previousTab = -1;
    s32 lastPagePosition = -1;
    s32 lastButtonPosition = -1;
    s32 TabsCount = 0;
    s32 ActiveTabIndex = -1;
    bool HideTabButtonOnSelect = false;

private:
    void bindTabs();
    void releaseTabs();
    // Plays the switch state on the page; a page that finishes it without telling (it has no
    // children) counts as finished at once.
    void playSwitchState(BaseNode* page);
    void pageFinished(BaseNode* page);
    void setButtonVisible(s32 index, bool visible);
};
