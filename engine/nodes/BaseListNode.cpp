/*
 * Base of the list controls: it owns the ListItem records, a ghost container child that holds the
 * item nodes, and references to the template parts Element, PrevButton, NextButton and Slider.
 * instantiateTemplate takes those parts after ControlNode builds the template, and releaseParts
 * lets them go, both there and in the destructor. forwardEventDown offers each event to the base
 * class, then to the parts, then to each item node. The child handlers and buildItemNodes do
 * nothing here and answer false; copyFrom copies the list fields and items, and the property
 * methods save and load the list fields.
 */
#include "engine/nodes/BaseListNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/nodes/SliderNode.h"
#include "engine/property/PropertySet.h"

namespace
{
// Holds the item nodes. It is a ghost child (neither saved nor cloned) that the list draws with its
// children; the list hands events to the item nodes itself, so the container passes none down.
class ItemContainer : public BaseNode
{
public:
    using BaseNode::BaseNode;
    bool forwardEventDown(s32, CEvent*) override { return false; }
};

// The template's child of that name with a reference taken for the list, or null; releaseParts
// drops it again.
BaseNode* takePart(BaseNode* root, const char* name)
{
    BaseNode* part = root->findChild(NameId(name), 1);
    if (part)
        part->grab();
    return part;
}
} // namespace

// Items.

ListItem::ListItem(const ListItem& other)
    : texts(other.texts), templateName(other.templateName), checked(other.checked), enabled(other.enabled)
{
    // Each image gets its own reference for the copy, and null entries are kept, so the copy has
    // as many images as the original.
    for (CAtlasTexture* image : other.images)
    {
        if (image)
            image->grab();
        images.append(image);
    }
    setUserData(other.userData);
    setObject(other.object);
}

// Drops the references the item holds on its images, user data and object.
ListItem::~ListItem()
{
    for (CAtlasTexture* image : images)
    {
        if (image)
            image->drop();
    }
    dropReference(userData);
    dropReference(object);
}

void ListItem::setUserData(CRefCounted* data)
{
    holdReference(userData, data);
}

void ListItem::setObject(CRefCounted* value)
{
    holdReference(object, value);
}

// The list.

BaseListNode::BaseListNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
    IsFocusOnHover = true;
    // Created without a parent or scene manager of its own and attached with addChild; the
    // destructor drops the reference from new.
    itemContainer = new ItemContainer(ContentRef(ref.owner, StringW("ItemContainer")), nullptr, nullptr);
    addChild(itemContainer);
    itemContainer->setGhost(true);
}

BaseListNode::~BaseListNode()
{
    releaseParts();
    if (itemContainer)
    {
        // The item nodes are detached before the container itself is removed and its reference
        // dropped; the ListItem records belong to the list and are deleted.
        itemContainer->removeAllChildren();
        removeChild(itemContainer);
        dropReference(itemContainer);
    }
    for (ListItem* item : items)
        delete item;
    items.clear();
}

const PropertyTable& BaseListNode::getPropertyTable() const
{
    // Orientation goes through its accessors, so a value set through the table is clamped and
    // rebuilds the item nodes, as a call to setOrientation does.
    static const PropertyTable table = buildPropertyTable(
        ControlNode::getPropertyTable(),
        {
            makeFieldRow<&BaseListNode::Circular>("Circular"),
            makeAccessorRow<&BaseListNode::getOrientation, &BaseListNode::setOrientation>("Orientation"),
            makeFieldRow<&BaseListNode::IsSelectWhileListingOn>("IsSelectWhileListingOn"),
        });
    return table;
}

const EventMap& BaseListNode::getEventMap()
{
    static const EventMap map =
        buildEventMap(&ControlNode::getEventMap(),
                      {
                          {65, &callEventMethod<BaseListNode, &BaseListNode::onChildClicked>},
                          {67, &callEventMethod<BaseListNode, &BaseListNode::onChildPressed>},
                          {57, &callEventMethod<BaseListNode, &BaseListNode::onChildHovered>},
                          {59, &callEventMethod<BaseListNode, &BaseListNode::onChildUnhovered>},
                          {68, &callEventMethod<BaseListNode, &BaseListNode::onSliderChanged>},
                      });
    return map;
}

BaseNode* BaseListNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<BaseListNode>(this, parentNode, manager);
}

const StringW& BaseListNode::getTypeName() const
{
    static const StringW name("BaseListNode");
    return name;
}

const StringW& BaseListNode::getClassName() const
{
    return getTypeName();
}

s32 BaseListNode::getTypeId() const
{
    return TypeId;
}

bool BaseListNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

bool BaseListNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

void BaseListNode::setOrientation(s32 value)
{
    // Values outside 0..3 fall back to 0: 2 stays 2, while 5 and -1 become 0.
    Orientation = value >= 0 && value <= 3 ? value : 0;
    buildItemNodes();
}

// Does nothing here; setOrientation calls it after each change.
void BaseListNode::buildItemNodes() {}

bool BaseListNode::onChildClicked(CEvent*)
{
    return false;
}

bool BaseListNode::onChildPressed(CEvent*)
{
    return false;
}

bool BaseListNode::onChildHovered(CEvent*)
{
    return false;
}

bool BaseListNode::onChildUnhovered(CEvent*)
{
    return false;
}

bool BaseListNode::onSliderChanged(CEvent*)
{
    return false;
}

void BaseListNode::postToParent(CEvent* event)
{
    RefPtr<CEvent> held(event);
    queueEventToParent(DELIVER_HANDLE_THEN_UP, event);
}

// Events and parts.

bool BaseListNode::forwardEventDown(s32 mode, CEvent* event)
{
    // The base class gets the event first; the parts and items see it only when the base did not
    // take it.
    if (ControlNode::forwardEventDown(mode, event))
        return true;
    // A hidden or disabled list keeps input from its parts and items, as from its children.
    if (!event || blocksInput(event))
        return false;
    auto deliver = [&](BaseNode* node)
    {
        // A node gets only events whose category is in its event mask.
        if (!node || !(node->getEventMask() & event->getCategoryMask()))
            return false;
        // The node is held during delivery, so a handler that releases it does not destroy it
        // mid-call.
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(node);
        return node->deliverEvent(mode, event);
    };
    // Order of delivery: previous button, next button, slider, then the item nodes; the first node
    // that takes the event ends the search.
    if (deliver(PrevButton) || deliver(NextButton))
        return true;
    // Keyboard events skip the slider.
    if (!event->isKindOf(EVENT_ID_KEYBOARD) && deliver(Slider))
        return true;
    if (!itemContainer)
        return false;
    // A handler may rebuild the item nodes meanwhile.
    RefPtr<BaseNode> container = RefPtr<BaseNode>::shared(itemContainer);
    // The child count is read again on each pass, so the loop follows the container's current
    // children.
    for (u32 i = 0; i < container->getChildCount(); ++i)
    {
        if (deliver(container->getChildren()[i]))
            return true;
    }
    return false;
}

void BaseListNode::releaseParts()
{
    dropReference(Element);
    dropReference(PrevButton);
    dropReference(NextButton);
    dropReference(Slider);
}

void BaseListNode::instantiateTemplate()
{
    if (!sceneManager)
        return;
    ControlNode::instantiateTemplate();
    // The parts of an earlier template are released before the new ones are taken.
    releaseParts();
    if (!templateRoot)
        return;
    Element = takePart(templateRoot, "Element");
    PrevButton = takePart(templateRoot, "PrevButton");
    NextButton = takePart(templateRoot, "NextButton");
    // A child named Slider that is not a SliderNode is not taken.
    if (SliderNode* slider = nodeCast<SliderNode>(templateRoot->findChild(NameId("Slider"), 1)))
    {
        slider->grab();
        Slider = slider;
    }
    if (Element)
    {
        // Only its clones show.
        Element->setVisible(false);
        Element->setCanBeHit(false);
    }
}

// Copies and properties.

void BaseListNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    const BaseListNode* list = nodeCast<BaseListNode>(other);
    if (!list || list == this)
        return;
    SelectedItem = list->SelectedItem;
    Circular = list->Circular;
    Orientation = list->Orientation;
    IsSelectWhileListingOn = list->IsSelectWhileListingOn;
    // Items are appended to those already held, not put in their place: 2 here and 3 in other give
    // 5, with one reallocation for the sum. Each is copied with ListItem's copy constructor, and a
    // null entry stays null.
    if (!list->items.isEmpty())
        items.reallocate(items.getSize() + list->items.getSize());
    for (const ListItem* item : list->items)
        items.append(item ? new ListItem(*item) : nullptr);
}

void BaseListNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    // A property is written only when SelectedItem is non-zero, Circular is false, Orientation is
    // non-zero or IsSelectWhileListingOn is true.
    if (SelectedItem != 0)
        properties->setInt("SelectedItem", SelectedItem);
    if (!Circular)
        properties->setBool("Circular", false);
    if (Orientation != 0)
        properties->setInt("Orientation", Orientation);
    if (IsSelectWhileListingOn)
        properties->setBool("IsSelectWhileListingOn", true);
}

void BaseListNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    // A key missing from the set leaves the current value.
    if (PropertyRef value = properties->get("Circular"))
        Circular = getBoolValue(value.get());
    // Orientation is loaded through setOrientation, so it is clamped and the item nodes are
    // rebuilt.
    if (PropertyRef value = properties->get("Orientation"))
        setOrientation(getIntValue(value.get()));
    if (PropertyRef value = properties->get("IsSelectWhileListingOn"))
        IsSelectWhileListingOn = getBoolValue(value.get());
}
