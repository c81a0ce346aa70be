// The list control: any number of items shown through a fixed pool of item nodes (as many clones of
// the template's "Element" as fit into the list's Bounds), laid out as a column, a row or a grid,
// scrolled by its step buttons, its slider or the keys, with one selected item. Game code fills it
// through the item operations; setting single items takes effect at the next layoutItems.
#pragma once

#include "engine/nodes/BaseListNode.h"

class ListNode : public BaseListNode
{
public:
    static constexpr s32 TypeId = 15;
    // Item counts above this, from a file or from code, are refused.
    static constexpr s32 kMaxItems = 100000;
    // The pool never grows beyond this many item nodes, whatever the element and bounds sizes.
    static constexpr s32 kMaxItemNodes = 1024;

    ListNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~ListNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void instantiateTemplate() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Layout, scrolling and input.
    void buildItemNodes() override;
    virtual void updateNavButtons();
    void focusDefaultObject() override;
    bool onKeyDown(CEvent* event) override;
    bool onChildClicked(CEvent* event) override;
    bool onChildPressed(CEvent* event) override;
    bool onChildHovered(CEvent* event) override;
    bool onChildUnhovered(CEvent* event) override;
    bool onSliderChanged(CEvent* event) override;

    // Refills every item node from the items starting at TopItem.
    void layoutItems();
    // Clamps t, lays out, re-selects without scrolling and updates the slider.
    void setTopItem(s32 t);
    s32 getTopItem() const { return TopItem; }
    // Selects the item (wrapped into range), moving the focus to its node or, with scroll, bringing
    // it into view; posts event 69 when the selection changed.
    void selectItem(s32 index, bool scroll);
    void selectIndex(s32 index) { selectItem(index, true); }
    s32 getSelectedIndex() const { return SelectedItem; }

    // Items. Out-of-range indexes change nothing and read as the neutral value.
    s32 getItemsCount() const { return s32(items.getSize()); }
    // Negative counts give 0; counts above kMaxItems are refused with a log line.
    void setItemsCount(s32 count);
    void setItemText(s32 index, s32 textIndex, const StringW& text);
    const StringW& getItemText(s32 index, s32 textIndex) const;
    void setStrings(const Array<StringW>& strings);
    Array<StringW> getStrings() const;
    void setItemTemplate(s32 index, NameId name);
    NameId getItemTemplate(s32 index) const;
    void setItemChecked(s32 index, bool value);
    bool getItemChecked(s32 index) const;
    void setItemEnabled(s32 index, bool value);
    bool getItemEnabled(s32 index) const;
    void setItemUserData(s32 index, CRefCounted* data);
    CRefCounted* getItemUserData(s32 index) const;
    void setItemObject(s32 index, CRefCounted* object);
    CRefCounted* getItemObject(s32 index) const;
    // Adds an image for the item's next "Image" child (one reference kept).
    void appendItemImage(s32 index, CAtlasTexture* image);
    // The item node in that slot, or null.
    BaseNode* getItemNode(s32 slot) const;
    s32 getItemNodeCount() const;

    s32 getSeparationItemIndex() const { return SeparationItemIndex; }
    void setSeparationItemIndex(s32 value) { SeparationItemIndex = value; }
    f32 getSeparatorWidth() const { return SeparatorWidth; }
    void setSeparatorWidth(f32 value) { SeparatorWidth = value; }

    // Index arithmetic, exposed for the game's list subclasses.
    s32 wrapIndex(s32 index) const;
    s32 clampTopItem(s32 t) const;
    // The slot whose node shows the item, or -1.
    s32 getItemSlot(s32 index) const;

protected:
    void updateGridSize();
    void positionItems();
    void updateSlider();
    // Items per line, visible lines and total lines for the current orientation and grid.
    void getLineCounts(s32& perLine, s32& visibleLines, s32& totalLines) const;
    // The item, a default one for an item never changed, or null out of range.
    const ListItem* itemAt(s32 index) const;
    // The item, made on first change, or null out of range.
    ListItem* editItem(s32 index);
    // Scrolls to t (from a step button or the slider), selecting it when listing selects.
    void scrollTo(s32 t);

    s32 TopItem = 0;
    s32 SeparationItemIndex = -1;
    f32 SeparatorWidth = 0.0f;
    Array<s32> imageChildIndexes;
    Array<s32> textChildIndexes;

private:
    void rebuildChildIndexes();
    // The slot of an item node, -1 for any other node.
    s32 itemSlotOf(const BaseNode* node) const;
};
