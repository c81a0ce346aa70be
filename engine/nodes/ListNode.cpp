// ListNode: identity, item operations, template binding, copies and properties. Layout, scrolling
// and input live in ListLayout.cpp.
#include "engine/nodes/ListNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/Logger.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/property/PropertySet.h"

#include <cmath>

ListNode::ListNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseListNode(ref, parentNode, manager)
{
}

ListNode::~ListNode() = default;

const PropertyTable& ListNode::getPropertyTable() const
{
    // Built once, on top of the base table. The accessor rows route property writes through the
    // same setters code uses, so clamping and layout happen.
    static const PropertyTable table = buildPropertyTable(
        BaseListNode::getPropertyTable(),
        {
            makeAccessorRow<&ListNode::getSelectedIndex, &ListNode::selectIndex>("SelectedItem"),
            makeAccessorRow<&ListNode::getTopItem, &ListNode::setTopItem>("TopItem"),
            makeAccessorRow<&ListNode::getItemsCount, &ListNode::setItemsCount>("ItemsCount"),
            makeAccessorRow<&ListNode::getStrings, &ListNode::setStrings>("Strings"),
            makeFieldRow<&ListNode::SeparationItemIndex>("SeparationItemIndex"),
            makeFieldRow<&ListNode::SeparatorWidth>("SeparatorWidth"),
        });
    return table;
}

BaseNode* ListNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<ListNode>(this, parentNode, manager);
}

const StringW& ListNode::getTypeName() const
{
    static const StringW name("ListNode");
    return name;
}

const StringW& ListNode::getClassName() const
{
    return getTypeName();
}

s32 ListNode::getTypeId() const
{
    return TypeId;
}

bool ListNode::isKindOf(s32 id) const
{
    return id == TypeId || BaseListNode::isKindOf(id);
}

// Items.

const ListItem* ListNode::itemAt(s32 index) const
{
    // An item slot left null has never been edited, and readers get this default item without
    // anything being allocated.
    static const ListItem unchanged;
    if (index < 0 || u32(index) >= items.getSize())
        return nullptr;
    const ListItem* item = items[u32(index)];
    return item ? item : &unchanged;
}

ListItem* ListNode::editItem(s32 index)
{
    if (index < 0 || u32(index) >= items.getSize())
        return nullptr;
    ListItem*& item = items[u32(index)];
    // Items are made on first write; out-of-range indexes get nullptr.
    if (!item)
        item = new ListItem();
    return item;
}

void ListNode::setItemsCount(s32 count)
{
    if (count < 0)
        count = 0;
    // An oversized count is logged and refused, and the list is left as it was.
    if (count > kMaxItems)
    {
        CLogger::getInstance()->log(String("List item count ") + String(count) + " refused; at most " +
                                        String(kMaxItems) + " items",
                                    2);
        return;
    }
    // One allocation for the whole growth; new items start as null slots.
    if (items.getSize() < u32(count))
        items.reallocate(u32(count));
    while (items.getSize() < u32(count))
        items.append(nullptr);
    // Items past the new count are deleted from the end.
    while (items.getSize() > u32(count))
    {
        ListItem* last = items.getLast();
        items.erase(items.getSize() - 1);
        delete last;
    }
    // This clamps TopItem against the new count and lays the nodes out. Through setTopItem's
    // selectItem it also wraps SelectedItem, which may post a selection event.
    setTopItem(TopItem);
}

void ListNode::setItemText(s32 index, s32 textIndex, const StringW& text)
{
    ListItem* item = textIndex < 0 ? nullptr : editItem(index);
    if (!item)
        return;
    // Missing texts are padded with empties: textIndex 2 on an item without texts makes three
    // entries.
    while (item->texts.getSize() <= u32(textIndex))
        item->texts.append(StringW());
    item->texts[u32(textIndex)] = text;
}

const StringW& ListNode::getItemText(s32 index, s32 textIndex) const
{
    static const StringW empty;
    const ListItem* item = itemAt(index);
    if (!item || textIndex < 0 || u32(textIndex) >= item->texts.getSize())
        return empty;
    return item->texts[u32(textIndex)];
}

void ListNode::setStrings(const Array<StringW>& strings)
{
    // A longer array asks for kMaxItems + 1, which setItemsCount refuses, keeping the old count.
    // Only as many strings as there are items are then written.
    setItemsCount(s32(strings.getSize() > u32(kMaxItems) ? u32(kMaxItems) + 1 : strings.getSize()));
    for (u32 i = 0; i < strings.getSize() && i < items.getSize(); ++i)
        setItemText(s32(i), 0, strings[i]);
    // setItemsCount lays out before the texts are set, so this shows them.
    layoutItems();
}

Array<StringW> ListNode::getStrings() const
{
    Array<StringW> strings;
    if (!items.isEmpty())
        strings.reallocate(items.getSize());
    for (const ListItem* item : items)
        strings.append(!item || item->texts.isEmpty() ? StringW() : item->texts[0]);
    return strings;
}

void ListNode::setItemTemplate(s32 index, NameId name)
{
    if (ListItem* item = editItem(index))
        item->templateName = name;
}

NameId ListNode::getItemTemplate(s32 index) const
{
    const ListItem* item = itemAt(index);
    return item ? item->templateName : NameId();
}

void ListNode::setItemChecked(s32 index, bool value)
{
    if (ListItem* item = editItem(index))
        item->checked = value;
}

bool ListNode::getItemChecked(s32 index) const
{
    const ListItem* item = itemAt(index);
    // Out of range gives false; a never-edited item answers with the default item's values.
    return item && item->checked;
}

void ListNode::setItemEnabled(s32 index, bool value)
{
    if (ListItem* item = editItem(index))
        item->enabled = value;
}

bool ListNode::getItemEnabled(s32 index) const
{
    const ListItem* item = itemAt(index);
    return item && item->enabled;
}

void ListNode::setItemUserData(s32 index, CRefCounted* data)
{
    if (ListItem* item = editItem(index))
        item->setUserData(data);
}

CRefCounted* ListNode::getItemUserData(s32 index) const
{
    const ListItem* item = itemAt(index);
    return item ? item->userData : nullptr;
}

void ListNode::setItemObject(s32 index, CRefCounted* object)
{
    if (ListItem* item = editItem(index))
        item->setObject(object);
}

CRefCounted* ListNode::getItemObject(s32 index) const
{
    const ListItem* item = itemAt(index);
    return item ? item->object : nullptr;
}

void ListNode::appendItemImage(s32 index, CAtlasTexture* image)
{
    ListItem* item = editItem(index);
    if (!item)
        return;
    // The item holds its own reference to each image it stores; a null image is stored as is and
    // clears the matching sprite in layoutItems.
    if (image)
        image->grab();
    item->images.append(image);
}

BaseNode* ListNode::getItemNode(s32 slot) const
{
    // slot is a child index of the item container, not an item index.
    if (!itemContainer || slot < 0 || u32(slot) >= itemContainer->getChildCount())
        return nullptr;
    return itemContainer->getChildren()[u32(slot)];
}

s32 ListNode::getItemNodeCount() const
{
    return itemContainer ? s32(itemContainer->getChildCount()) : 0;
}

// Template.

void ListNode::rebuildChildIndexes()
{
    textChildIndexes.clear();
    imageChildIndexes.clear();
    if (!Element)
        return;
    static const NameId textName("Text");
    static const NameId imageName("Image");
    const Array<BaseNode*>& parts = Element->getChildren();
    for (u32 i = 0; i < parts.getSize(); ++i)
    {
        // Indexes count among all of the Element's children, in order; layoutItems looks them up
        // in each item node's children.
        if (parts[i]->getName() == textName && nodeCast<TextNode>(parts[i]))
            textChildIndexes.append(s32(i));
        else if (parts[i]->getName() == imageName && nodeCast<SpriteNode>(parts[i]))
            imageChildIndexes.append(s32(i));
    }
}

void ListNode::instantiateTemplate()
{
    // Without a scene manager nothing is bound and the old nodes stay.
    if (!sceneManager)
        return;
    BaseListNode::instantiateTemplate();
    // Without an Element the old item nodes go too: nothing is shown.
    rebuildChildIndexes();
    buildItemNodes();
    if (Element)
        layoutItems();
}

// Copies and properties.

void ListNode::copyFrom(const BaseNode* other)
{
    BaseListNode::copyFrom(other);
    const ListNode* list = nodeCast<ListNode>(other);
    if (!list || list == this)
        return;
    // Copied as stored, with no clamping or layout.
    TopItem = list->TopItem;
    SeparationItemIndex = list->SeparationItemIndex;
    SeparatorWidth = list->SeparatorWidth;
}

void ListNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseListNode::saveProperties(properties);
    // Default values are not written, and SelectedItem is not saved here.
    if (TopItem != 0)
        properties->setInt("TopItem", TopItem);
    if (!items.isEmpty())
    {
        properties->setInt("ItemsCount", getItemsCount());
        // Only each item's first text is saved, through the Strings array.
        properties->setStringWArray("Strings", getStrings());
    }
    if (SeparationItemIndex >= 0)
        properties->setInt("SeparationItemIndex", SeparationItemIndex);
    if (std::fabs(SeparatorWidth) > 1e-6f)
        properties->setFloat("SeparatorWidth", SeparatorWidth);
}

void ListNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseListNode::loadProperties(properties);
    // The count first: the selection and the first visible item are clamped against it.
    if (PropertyRef value = properties->get("ItemsCount"))
        setItemsCount(getIntValue(value.get()));
    // Selecting with scroll comes before TopItem, so an explicit TopItem wins over the scroll.
    if (PropertyRef value = properties->get("SelectedItem"))
        selectItem(getIntValue(value.get()), true);
    if (PropertyRef value = properties->get("TopItem"))
        setTopItem(getIntValue(value.get()));
    // Strings come last and may change the item count again.
    if (PropertyRef value = properties->get("Strings"))
        setStrings(getStringWArrayValue(value.get()));
    if (PropertyRef value = properties->get("SeparationItemIndex"))
        SeparationItemIndex = getIntValue(value.get());
    if (PropertyRef value = properties->get("SeparatorWidth"))
        SeparatorWidth = getFloatValue(value.get());
}
