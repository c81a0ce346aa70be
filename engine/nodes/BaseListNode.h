// The data half of the list control: the item records, the orientation, the selection, the parts
// found in its template ("Element", "PrevButton", "NextButton", "Slider") and the container that
// holds the item nodes cloned from the Element. ListNode gives it layout, scrolling and input.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/scene/ControlNode.h"

class CAtlasTexture;
class SliderNode;

// One item of a list. Copies share the images, the user data and the object.
struct ListItem
{
    ListItem() = default;
    ListItem(const ListItem& other);
    ListItem& operator=(const ListItem&) = delete;
    ~ListItem();

    void setUserData(CRefCounted* data);
    void setObject(CRefCounted* value);

    Array<StringW> texts;         // text j shows in the item node's j-th "Text" child
    Array<CAtlasTexture*> images; // one reference each; image j in the j-th "Image" child
    NameId templateName;          // given to the item node at every layout
    bool checked = false;         // mirrored into the item node's "CheckBox"
    bool enabled = true;
    CRefCounted* userData = nullptr; // one reference
    CRefCounted* object = nullptr;   // one reference
};

class BaseListNode : public ControlNode
{
public:
    static constexpr s32 TypeId = 14;

    BaseListNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~BaseListNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    bool onEvent(CEvent* event) override;
    // The children, then the step buttons, the slider (not for keys) and the item nodes.
    bool forwardEventDown(s32 mode, CEvent* event) override;
    // Binds the parts anew; only while linked to a scene manager.
    void instantiateTemplate() override;
    // Copies the settings and the items; the parts and item nodes come from the template.
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    virtual void buildItemNodes();
    virtual bool onChildClicked(CEvent* event);
    virtual bool onChildPressed(CEvent* event);
    virtual bool onChildHovered(CEvent* event);
    virtual bool onChildUnhovered(CEvent* event);
    virtual bool onSliderChanged(CEvent* event);

    // 0 one column, 1 one row, 2 grid filled column by column, 3 grid filled row by row; others
    // give 0. Rebuilds the item nodes.
    void setOrientation(s32 value);
    s32 getOrientation() const { return Orientation; }
    bool isCircular() const { return Circular; }
    void setCircular(bool value) { Circular = value; }
    bool isSelectWhileListingOn() const { return IsSelectWhileListingOn; }
    void setSelectWhileListingOn(bool value) { IsSelectWhileListingOn = value; }
    s32 getColumns() const { return columns; }
    s32 getRows() const { return rows; }

    BaseNode* getItemContainer() const { return itemContainer; }
    BaseNode* getElement() const { return Element; }
    BaseNode* getPrevButton() const { return PrevButton; }
    BaseNode* getNextButton() const { return NextButton; }
    SliderNode* getSlider() const { return Slider; }

protected:
    // Queues one of the list events to the parent.
    void postToParent(CEvent* event);

    // Owned; null until an item is first changed (reads see a default item), so a large count
    // costs one pointer per item.
    Array<ListItem*> items;
    s32 Orientation = 0;
    bool Circular = true;
    s32 SelectedItem = 0;
    bool IsSelectWhileListingOn = false;
    BaseNode* itemContainer = nullptr; // one reference; also a (ghost) child
    s32 columns = 0;
    s32 rows = 0;
    BaseNode* Element = nullptr;    // one reference
    BaseNode* PrevButton = nullptr; // one reference
    BaseNode* NextButton = nullptr; // one reference
    SliderNode* Slider = nullptr;   // one reference

private:
    void releaseParts();
};
