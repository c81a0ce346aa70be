// ListNode: the item-node pool and its layout, the index arithmetic of scrolling and wrapping, the
// slider and step buttons, keyboard selection and what presses and hovers on item nodes do.
#include "engine/core/Logger.h"
#include "engine/core/MathUtil.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/SliderNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"

#include <algorithm>

namespace
{
// Whole cells of size along total, 0 for a size that is not positive, at most the pool's limit.
s32 cellCount(f32 total, f32 size)
{
    // The negated test also sends a NaN size to 0. For example, total 100 and size 30 give 3.33
    // cells, which is cut to 3 below.
    if (!(size > 0.0f))
        return 0;
    const f32 cells = total / size;
    if (!(cells >= 1.0f))
        return 0;
    // Capping before the cast keeps a huge quotient, as from a tiny size, from overflowing the
    // s32.
    if (cells >= f32(ListNode::kMaxItemNodes))
        return ListNode::kMaxItemNodes;
    return s32(cells);
}

const NameId& focusState()
{
    static const NameId name("Focus");
    return name;
}

const NameId& checkBoxName()
{
    static const NameId name("CheckBox");
    return name;
}
} // namespace

// Index arithmetic.

void ListNode::getLineCounts(s32& perLine, s32& visibleLines, s32& totalLines) const
{
    // perLine is how many items share one scroll line, and visibleLines is how many lines the grid
    // shows. Orientation 1 is one row of columns, 2 fills each column with rows items, 3 fills
    // each row with columns items, and any other value is one column of rows.
    switch (Orientation)
    {
    case 1:
        perLine = 1;
        visibleLines = columns;
        break;
    case 2:
        perLine = rows;
        visibleLines = columns;
        break;
    case 3:
        perLine = columns;
        visibleLines = rows;
        break;
    default:
        perLine = 1;
        visibleLines = rows;
        break;
    }
    const s32 n = getItemsCount();
    // Rounded up: 10 items at 3 per line make 4 lines, the last one partly filled.
    totalLines = perLine > 0 ? (n + perLine - 1) / perLine : 0;
}

s32 ListNode::wrapIndex(s32 index) const
{
    const s32 n = getItemsCount();
    if (n <= 0)
        return 0;
    // With 5 items, index 7 becomes 4 in a plain list and 2 in a circular one, and -1 becomes 0 or
    // 4.
    if (index >= 0 && index < n)
        return index;
    if (!Circular)
        return index < 0 ? 0 : n - 1;
    const s32 wrapped = index % n;
    return wrapped < 0 ? wrapped + n : wrapped;
}

s32 ListNode::clampTopItem(s32 t) const
{
    // A circular list may start at any item, so only wrapping applies.
    if (Circular)
        return wrapIndex(t);
    if (getItemsCount() <= 0 || columns * rows <= 0 || t < 0)
        return 0;
    s32 perLine, visibleLines, totalLines;
    getLineCounts(perLine, visibleLines, totalLines);
    // The last top item shows the final line at the bottom. With 10 items, orientation 3, columns
    // 3 and rows 2, there are 4 lines and last is (4-2)*3 = 6. A t that is not a multiple of
    // perLine is kept as it is.
    const s32 last = std::max(0, (totalLines - visibleLines) * perLine);
    return std::min(t, last);
}

s32 ListNode::getItemSlot(s32 index) const
{
    const s32 n = getItemsCount();
    if (n == 0)
        return -1;
    const s32 nodeCount = getItemNodeCount();
    // When the window does not wrap, the slot is a plain difference that may fall outside
    // 0..nodeCount-1; callers check the range.
    if (TopItem + nodeCount < n || (TopItem <= index && index < n))
        return index - TopItem;
    // The visible window runs past the last item and on from the first.
    if (index < 0)
        return -1;
    // With 10 items, TopItem 8 and 4 nodes, wrapEnd is 2: index 9 takes slot 1, index 0 slot 2,
    // index 1 slot 3, and index 5 gets -1.
    const s32 wrapEnd = (TopItem + nodeCount) % n;
    return index < wrapEnd ? nodeCount + index - wrapEnd : -1;
}

// The pool of item nodes.

void ListNode::updateGridSize()
{
    // Without an Element, columns and rows keep their earlier values.
    if (Element)
    {
        const Vector3 element = Element->getBounds();
        const Vector3 bounds = getBounds();
        columns = cellCount(bounds.x, element.x);
        rows = cellCount(bounds.y, element.y);
    }
    // Orientation 0 is always one column and 1 always one row, whatever fits.
    if (Orientation == 0)
        columns = 1;
    else if (Orientation == 1)
        rows = 1;
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // The product is taken in s64 so that two large counts cannot overflow. Rows are cut until
    // columns*rows fits the pool; for example, 5 columns get kMaxItemNodes/5 rows.
    if (s64(columns) * rows > kMaxItemNodes)
    {
        CLogger::getInstance()->log(String("List \"") + Name.getName() + "\" has room for " +
                                        String(columns) + " x " + String(rows) + " item nodes; only " +
                                        String(kMaxItemNodes) + " are made",
                                    2);
        rows = std::max(1, kMaxItemNodes / std::max(columns, 1));
    }
}

void ListNode::buildItemNodes()
{
    updateGridSize();
    if (!itemContainer)
        return;
    // The old nodes go before the Element check, so an absent Element leaves the container empty.
    itemContainer->removeAllChildren();
    if (!Element)
        return;
    const s32 count = columns * rows;
    for (s32 i = 0; i < count; ++i)
    {
        BaseNode* node = Element->clone(itemContainer, sceneManager);
        // A failed clone is skipped, which leaves fewer nodes than cells; positionItems then
        // places none.
        if (!node)
            continue;
        // The child's index in the container is its slot, which getItemNode and itemSlotOf rely
        // on; the names run Element0, Element1 and so on.
        node->setName(NameId(String("Element") + String(i)));
        node->setVisible(true);
        node->setCanBeHit(true);
    }
    positionItems();
}

void ListNode::positionItems()
{
    if (columns * rows == 0 || !Element)
        return;
    const s32 nodeCount = getItemNodeCount();
    auto place = [this](s32 slot, f32 x, f32 y)
    {
        if (BaseNode* node = getItemNode(slot))
        {
            node->setPosition(Vector3(x, y, 0.0f));
            node->markTransformDirty();
        }
    };
    f32 x = 0.0f;
    f32 y = 0.0f;
    switch (Orientation)
    {
    case 0:
        // Too few nodes to fill the column: none are moved.
        if (nodeCount < rows)
            return;
        for (s32 i = 0; i < rows; ++i)
        {
            place(i, 0.0f, y);
            const f32 height = Element->getBounds().y;
            y += height;
            // The gap goes after slot SeparationItemIndex. With height 20, index 1 and
            // SeparatorWidth 0.5, the nodes sit at y 0, 20, 50, 70.
            if (i == SeparationItemIndex)
                y += SeparatorWidth * height;
        }
        break;
    case 1:
        if (nodeCount < columns)
            return;
        for (s32 i = 0; i < columns; ++i)
        {
            place(i, x, 0.0f);
            const f32 width = Element->getBounds().x;
            x += width;
            if (i == SeparationItemIndex)
                x += SeparatorWidth * width;
        }
        break;
    default:
    {
        if (nodeCount < columns * rows || columns <= 0 || rows < 1)
            return;
        const Vector3 cell = Element->getBounds();
        for (s32 c = 0; c < columns; ++c)
        {
            for (s32 r = 0; r < rows; ++r)
            {
                // Orientation 2 numbers the slots down each column, any other value across each
                // row. With 3 columns and 2 rows, cell (c=1, r=0) is slot 2 or slot 1.
                const s32 slot = Orientation == 2 ? c * rows + r : r * columns + c;
                place(slot, f32(c) * cell.x, f32(r) * cell.y);
            }
        }
        break;
    }
    }
}

void ListNode::layoutItems()
{
    const s32 selectedSlot = getItemSlot(SelectedItem);
    const s32 n = getItemsCount();
    const s32 nodeCount = getItemNodeCount();
    for (s32 i = 0; i < nodeCount; ++i)
    {
        RefPtr<BaseNode> node = RefPtr<BaseNode>::shared(getItemNode(i));
        if (!node)
            break;
        // Slot i shows item TopItem+i. Past the end, it wraps to the first items only in a
        // circular list with fewer nodes than items; otherwise the node is hidden.
        s32 b = TopItem + i;
        if (b >= n)
        {
            if (!(Circular && nodeCount < n))
            {
                node->setVisible(false);
                continue;
            }
            b %= n;
        }
        node->setVisible(true);
        const ListItem* item = itemAt(b);
        ControlNode* control = nodeCast<ControlNode>(node.get());
        if (control)
            control->setTemplateName(item->templateName);
        const Array<BaseNode*>& parts = node->getChildren();
        for (u32 j = 0; j < textChildIndexes.getSize(); ++j)
        {
            const u32 at = u32(textChildIndexes[j]);
            TextNode* text = at < parts.getSize() ? nodeCast<TextNode>(parts[at]) : nullptr;
            if (!text)
                continue;
            text->setText(j < item->texts.getSize() ? item->texts[j] : StringW());
            // Broken and laid out anew for the new text.
            text->setWordWrap(text->getWordWrap());
        }
        // Images pair up the same way; a missing image is set as null.
        for (u32 j = 0; j < imageChildIndexes.getSize(); ++j)
        {
            const u32 at = u32(imageChildIndexes[j]);
            if (SpriteNode* sprite = at < parts.getSize() ? nodeCast<SpriteNode>(parts[at]) : nullptr)
                sprite->setAtlasTexture(j < item->images.getSize() ? item->images[j] : nullptr);
        }
        if (control)
            control->setEnabled(item->enabled);
        // A selected item off screen has a slot outside the loop's range, so no node gets the
        // Focus state.
        if (i == selectedSlot)
            node->setStateRecursive(focusState(), nullptr, 1);
        if (CheckBoxNode* box = nodeCast<CheckBoxNode>(node->findChild(checkBoxName(), 1)))
            box->setChecked(item->checked);
    }
    positionItems();
    updateSlider();
    updateNavButtons();
}

void ListNode::updateSlider()
{
    if (!Slider)
        return;
    s32 perLine, visibleLines, totalLines;
    getLineCounts(perLine, visibleLines, totalLines);
    if (visibleLines == 0 || perLine == 0 || totalLines == 0)
        return;
    Slider->setMinValue(0.0f);
    // The value is the line of the top item: TopItem 7 with 3 per line gives 2, with the page
    // spanning visibleLines of totalLines.
    Slider->setMaxValue(f32(totalLines));
    Slider->setValue(f32(TopItem / perLine));
    Slider->setPageSize(f32(visibleLines));
}

void ListNode::updateNavButtons()
{
    if (Circular)
        return;
    if (ControlNode* prev = nodeCast<ControlNode>(PrevButton))
        prev->setEnabled(TopItem != 0);
    if (ControlNode* next = nodeCast<ControlNode>(NextButton))
        next->setEnabled(clampTopItem(TopItem + 1) != TopItem);
}

// Scrolling and selection.

void ListNode::setTopItem(s32 t)
{
    TopItem = clampTopItem(t);
    // When every item has a node, the list never scrolls.
    if (getItemNodeCount() >= getItemsCount())
        TopItem = 0;
    layoutItems();
    // The selection is applied again without scrolling, so focus follows the node that now shows
    // the selected item.
    selectItem(SelectedItem, false);
    updateSlider();
}

void ListNode::selectItem(s32 index, bool scroll)
{
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    const s32 old = SelectedItem;
    SelectedItem = wrapIndex(index);
    const s32 slot = getItemSlot(SelectedItem);
    // The selected item has no visible node, so focus leaves any item node that holds it.
    if (slot < 0 || slot >= getItemNodeCount())
    {
        ControlNode* holder = focusHolder.get();
        if (holder && holder->isFocused() && isAncestorOf(holder))
            holder->setFocused(false);
        if (scroll)
            setTopItem(SelectedItem);
    }
    else if (focused)
    {
        ControlNode* node = nodeCast<ControlNode>(getItemNode(slot));
        if (node && !node->isFocused())
            node->setFocused(true);
    }
    // Posted once per change, after the recursive call above.
    if (SelectedItem != old)
        postToParent(new CListSelectionEvent(this, SelectedItem));
}

void ListNode::scrollTo(s32 t)
{
    setTopItem(t);
    // t is the requested top, so it may differ from the clamped TopItem; selectItem wraps or
    // clamps it.
    if (IsSelectWhileListingOn)
        selectItem(t, false);
}

void ListNode::focusDefaultObject()
{
    selectItem(SelectedItem, true);
}

// Input.

bool ListNode::onKeyDown(CEvent* event)
{
    auto* key = eventCast<CKeyDownEvent>(event);
    if (!key)
        return ControlNode::onKeyDown(event);
    // The step follows the grid numbering. In orientation 2, codes 37 and 39 move a whole column
    // (rows items), and in orientation 3, codes 38 and 40 move a whole row.
    s32 step = 0;
    const u32 code = key->virtualKey;
    switch (Orientation)
    {
    case 0:
        step = code == 38 ? -1 : code == 40 ? 1 : 0;
        break;
    case 1:
        step = code == 37 ? -1 : code == 39 ? 1 : 0;
        break;
    case 2:
        step = code == 37 ? -rows : code == 38 ? -1 : code == 39 ? rows : code == 40 ? 1 : 0;
        break;
    default:
        step = code == 37 ? -1 : code == 38 ? -columns : code == 39 ? 1 : code == 40 ? columns : 0;
        break;
    }
    if (step != 0)
    {
        // In a plain list, wrapIndex clamps at the ends, so the target equals the selection and
        // the key falls through below.
        const s32 target = wrapIndex(SelectedItem + step);
        if (target != SelectedItem)
        {
            selectItem(target, true);
            return true;
        }
    }
    // Other keys, and a step stopped at the end of the list, navigate between controls.
    return ControlNode::onKeyDown(event);
}

s32 ListNode::itemSlotOf(const BaseNode* node) const
{
    if (!node || !itemContainer || node->getParent() != itemContainer)
        return -1;
    // The child's index in the container is its slot.
    return itemContainer->getChildren().linearSearch(const_cast<BaseNode*>(node));
}

bool ListNode::onChildPressed(CEvent* event)
{
    auto* pressedEvent = eventCast<CControlPressedEvent>(event);
    BaseNode* control = pressedEvent ? pressedEvent->control : nullptr;
    if (!control)
        return false;
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    const s32 oldSelected = SelectedItem;
    const s32 oldTop = TopItem;
    // One scroll line of items, as in getLineCounts.
    const s32 step = Orientation == 2 ? rows : Orientation == 3 ? columns : 1;
    bool handled = true;
    const s32 ownSlot = itemSlotOf(control);
    // Only one of the two is ever set: the parent is looked up only when the control is not an
    // item node itself.
    const s32 parentSlot = ownSlot < 0 ? itemSlotOf(control->getParent()) : -1;
    CheckBoxNode* box = nodeCast<CheckBoxNode>(control);
    if (control == PrevButton || control == NextButton)
    {
        // Prev and Next scroll by one line, and scrollTo may also select.
        scrollTo(clampTopItem(control == PrevButton ? TopItem - step : TopItem + step));
    }
    else if (parentSlot >= 0 && box && control->getName() == checkBoxName())
    {
        const s32 index = wrapIndex(TopItem + parentSlot);
        if (ListItem* item = editItem(index))
            item->checked = box->isChecked();
        postToParent(new CListItemCheckEvent(this, index, box->isChecked()));
    }
    else if (ownSlot >= 0 || parentSlot >= 0)
    {
        if (!items.isEmpty())
        {
            // Set directly: no selection event and no focus change.
            SelectedItem = wrapIndex(TopItem + std::max(ownSlot, parentSlot));
            postToParent(new CListItemPressedEvent(this, SelectedItem, control->getName()));
        }
    }
    else
    {
        // A control deeper inside an item node, or not the list's at all.
        handled = false;
    }
    // Scrolling or selecting in any branch also tells the parent the list's value changed.
    if (SelectedItem != oldSelected || TopItem != oldTop)
        postToParent(new CValueChangedEvent(this));
    return handled;
}

bool ListNode::onSliderChanged(CEvent* event)
{
    auto* changed = eventCast<CValueChangedEvent>(event);
    if (!changed || !Slider || changed->sender != Slider)
        return false;
    s32 perLine, visibleLines, totalLines;
    getLineCounts(perLine, visibleLines, totalLines);
    // The slider's value counts lines: 2.7 with 3 per line gives top item 6.
    const s64 t = s64(truncateToInt(Slider->getValue())) * perLine;
    // The product is clamped in s64 before narrowing, so a huge slider value cannot overflow.
    scrollTo(s32(std::clamp<s64>(t, -kMaxItems, kMaxItems)));
    return true;
}

bool ListNode::onChildClicked(CEvent* event)
{
    auto* clicked = eventCast<CClickedEvent>(event);
    BaseNode* control = clicked ? clicked->control : nullptr;
    // A click of an item node stops at the list; the step buttons' go on.
    return itemSlotOf(control) >= 0;
}

bool ListNode::onChildHovered(CEvent* event)
{
    auto* hovered = eventCast<CHoveredEvent>(event);
    // A hover names the hovered node in target, while an unhover below names it in sender.
    const s32 slot = itemSlotOf(hovered ? hovered->target : nullptr);
    if (slot < 0)
        return false;
    if (!items.isEmpty())
        postToParent(new CListItemHoverEvent(this, wrapIndex(TopItem + slot)));
    return true;
}

bool ListNode::onChildUnhovered(CEvent* event)
{
    auto* unhovered = eventCast<CUnhoveredEvent>(event);
    const s32 slot = itemSlotOf(unhovered ? unhovered->sender : nullptr);
    if (slot < 0)
        return false;
    if (!items.isEmpty())
        postToParent(new CListItemUnhoverEvent(this, wrapIndex(TopItem + slot)));
    return true;
}
