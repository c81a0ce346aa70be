// The hint panels: the building hint's cost slots, its yield row and title, and the production
// hint's row of cells with its placement inside the hint frame.
#include "game/objectives/HintsNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/MathUtil.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameUtilities.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorkerNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Made on first use. costStateFor returns these names, and refreshCostStates compares against
// disabledName.
const NameId& enabledName()
{
    static const NameId name("Enabled");
    return name;
}

const NameId& disabledName()
{
    static const NameId name("Disabled");
    return name;
}

// Digits in comma-separated groups, so 12500 reads 12,500.
StringW grouped(s32 value)
{
    return formatGroupedInteger(value, u',');
}

// The node's absolute translation in the local space of another node; the origin when that
// node's transformation cannot be inverted.
Vector3 translationIn(BaseNode* node, BaseNode* space)
{
    // Both transforms are refreshed first, or a node moved since its last refresh would be
    // measured at its old place.
    node->refreshIfDirty();
    space->refreshIfDirty();
    const Matrix4& absolute = node->getAbsoluteTransform();
    Vector3 point(absolute[12], absolute[13], absolute[14]);
    Matrix4 inverse;
    if (!space->getAbsoluteTransform().getInverse2D(inverse))
        return Vector3();
    inverse.transformVector(point);
    return point;
}

// The widest laid-out line of a text node.
f32 widestLine(const TextNode* text)
{
    // Zero for a node with no laid-out lines.
    f32 widest = 0.0f;
    for (f32 width : text->getLineWidths())
        widest = std::max(widest, width);
    return widest;
}

void setWidth(BaseNode* node, f32 width)
{
    const Vector3 bounds = node->getBounds();
    node->setBounds(Vector3(width, bounds.y, bounds.z));
}

void setX(BaseNode* node, f32 x)
{
    const Vector3 position = node->getPosition();
    node->setPosition(Vector3(x, position.y, position.z));
}
} // namespace

GBaseHintsNode::GBaseHintsNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
}

GBaseHintsNode::~GBaseHintsNode() = default;

BaseNode* GBaseHintsNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GBaseHintsNode>(this, parentNode, manager);
}

const StringW& GBaseHintsNode::getTypeName() const
{
    static const StringW name(u"GBaseHintsNode");
    return name;
}

const StringW& GBaseHintsNode::getClassName() const
{
    return getTypeName();
}

s32 GBaseHintsNode::getTypeId() const
{
    return TypeId;
}

bool GBaseHintsNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

BaseNode* GBaseHintsNode::directChild(const char* name) const
{
    return findChild(NameId(name), 1);
}

// Null when the name has no slot or the slot's node no longer exists.
BaseNode* GBaseHintsNode::getItemNode(NameId name) const
{
    auto found = itemNodes.find(name);
    return found != itemNodes.end() ? found->value.get() : nullptr;
}

// The base panel places nothing in a frame, so the second argument is unused here.
void GBaseHintsNode::setLinks(GGameLevelScene* levelScene, BaseNode*)
{
    level = levelScene;
}

// The second map, the produced amounts, is used only by GHintsNode.
void GBaseHintsNode::showItems(BaseNode* anchor, const Map<NameId, s32>& costs, const Map<NameId, s32>&)
{
    this->anchor.assign(anchor);
    items = costs;
    // Slots of an earlier, longer cost list must not be painted for this one.
    itemNodes.clear();
    BaseNode* slots = directChild("Items");
    if (!slots)
        return;
    static const NameId oneIcon("OneIcon");
    static const NameId normal("Normal");
    // OneIcon is chosen by entry count, so a single entry of amount 0 still selects it.
    slots->setStateRecursive(costs.getSize() == 1 ? oneIcon : normal, nullptr, 1);

    static const NameId textName("Text");
    const Array<BaseNode*>& slotNodes = slots->getChildren();
    // Only the slots this list fills show: the rest would show a default icon or an
    // earlier, longer list's amounts.
    for (BaseNode* slot : slotNodes)
        slot->setVisible(false);
    u32 index = 0;
    for (const auto& cost : costs)
    {
        if (index >= slotNodes.getSize())
            break;
        // The slot is taken before the amount is tested, so a cost of 0 or less leaves its slot
        // hidden and a gap in the row; costs beyond the last slot are not shown.
        BaseNode* slot = slotNodes[index++];
        if (cost.value <= 0)
            continue;
        slot->setVisible(true);
        slot->setStateRecursive(cost.key, nullptr, 2);
        if (TextNode* amount = nodeCast<TextNode>(slot->findChild(textName, 1)))
            amount->setText(grouped(cost.value));
        // Slots are found again by cost name when their state is restyled.
        itemNodes[cost.key] = NodeWeakPtr<BaseNode>(slot);
    }

    BaseNode* background = directChild("Bg");
    if (background && parent && anchor)
    {
        // The background, at the panel's origin, is centred over the anchor with its bottom edge
        // on the anchor's top.
        const Vector3 p = translationIn(anchor, parent);
        const Vector3 bg = background->getBounds();
        // For example, a background 200 wide over an anchor 60 wide shifts the panel left by
        // round(140 / 2) = 70, and the panel rises by the background's height.
        setPosition(Vector3(p.x - f32(roundToInt((bg.x - anchor->getBounds().x) / 2.0f)), p.y - bg.y, p.z));
    }
    setVisible(true);
    hidden = false;
    // The building icons row is emptied here, so fillForBuilding must come after showItems.
    clearIcons();
    applyCostStates();
}

// hidden also stops applyCostStates and refreshCostStates from restyling the slots.
void GBaseHintsNode::hide()
{
    setVisible(false);
    hidden = true;
}

// Each passing test gives Enabled, tried in order. Player1 passes whenever a magic worker exists.
// A quest element needs exactly the amount among that worker's items. A character name needs the
// major office workers. The last test, a level stock of at least the amount, applies to every
// name, so a cost of 50 with 30 in stock is Disabled. Without a level the state is empty, which
// applyCostStates leaves alone.
NameId GBaseHintsNode::costStateFor(NameId name, s32 amount) const
{
    if (!level)
        return NameId();
    GWorkerNode* player = level->getMagicWorker();
    static const NameId player1("Player1");
    if (name == player1 && player)
        return enabledName();
    if (isQuestElementType(name) && player && player->getItemCount(name) == amount)
        return enabledName();
    if (level->isCharacterName(name) && level->hasMajorOfficeWorkers(name, amount))
        return enabledName();
    if (level->getResourceAmount(name) >= amount)
        return enabledName();
    return disabledName();
}

void GBaseHintsNode::applyCostStates()
{
    if (hidden)
        return;
    for (const auto& item : items)
    {
        if (item.value <= 0)
            continue;
        const NameId state = costStateFor(item.key, item.value);
        BaseNode* slot = getItemNode(item.key);
        if (slot && !state.isEmpty())
            slot->setStateRecursive(state, nullptr, 1);
    }
}

// Only unaffordable slots switch to Highlight; the others keep the state applyCostStates gave
// them. Affordability is asked again, so it follows the current stock.
void GBaseHintsNode::refreshCostStates()
{
    if (hidden)
        return;
    static const NameId highlight("Highlight");
    for (const auto& item : items)
    {
        if (item.value <= 0 || costStateFor(item.key, item.value) != disabledName())
            continue;
        if (BaseNode* slot = getItemNode(item.key))
            slot->setStateRecursive(highlight, nullptr, 1);
    }
}

void GBaseHintsNode::setTitle(const StringW& text)
{
    if (TextNode* title = nodeCast<TextNode>(directChild("Title")))
        title->setText(text);
}

void GBaseHintsNode::clearIcons()
{
    if (BaseNode* icons = directChild("BuildingIcons"))
        icons->removeAllChildren();
}

void GBaseHintsNode::placeRowElement(BaseNode* icons, BaseNode* element)
{
    // The element itself is skipped, so it can be placed whether or not it is already in the row.
    const Array<BaseNode*>& row = icons->getChildren();
    BaseNode* last = nullptr;
    for (BaseNode* child : row)
        if (child != element)
            last = child;
    if (!last)
    {
        element->setPosition(Vector3(0.0f, 0.0f, 0.01f));
        return;
    }
    const Vector3 position = last->getPosition();
    // Each element starts at the previous one's right edge: after one at x 40 and 24 wide, the
    // next sits at x 64, and 0.01 further in z.
    element->setPosition(Vector3(position.x + last->getBounds().x, 0.0f, position.z + 0.01f));
}

void GBaseHintsNode::addIcon(const StringW& imagePath)
{
    BaseNode* icons = directChild("BuildingIcons");
    GGameApplication* game = GGameApplication::getInstance();
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    if (!icons || !contents)
        return;
    // Loading may yield another content type. Only an atlas texture becomes a sprite, and the
    // loaded object is dropped either way.
    CContentObject* loaded = contents->load(ContentType::AtlasTexture, imagePath, false);
    if (!loaded)
        return;
    if (loaded->getContentType() == ContentType::AtlasTexture)
    {
        SpriteNode* sprite = new SpriteNode(ContentRef(), nullptr, sceneManager);
        sprite->setAtlasTexture(static_cast<CAtlasTexture*>(loaded));
        placeRowElement(icons, sprite);
        icons->addChild(sprite);
        // Releases the reference taken by new.
        sprite->drop();
    }
    loaded->drop();
}

void GBaseHintsNode::addIconText(const StringW& text)
{
    BaseNode* icons = directChild("BuildingIcons");
    // A template of another class is a data error: the row gets nothing.
    TextNode* templateText = nodeCast<TextNode>(directChild("IconTextTemplate"));
    if (!icons || !templateText)
        return;
    // A clone is used so the template itself stays in place; a clone that is not a TextNode adds
    // nothing.
    TextNode* label = nodeCast<TextNode>(templateText->clone(nullptr, sceneManager));
    if (!label)
        return;
    label->setText(text);
    const Vector3 bounds = label->getBounds();
    // The label's width becomes its widest line, so the next element starts right after the text.
    label->setBounds(Vector3(widestLine(label), bounds.y, 0.0f));
    label->setVisible(true);
    placeRowElement(icons, label);
    icons->addChild(label);
    label->drop();
}

void GBaseHintsNode::centerIcons()
{
    BaseNode* icons = directChild("BuildingIcons");
    if (!icons)
        return;
    f32 sum = 0.0f;
    for (BaseNode* element : icons->getChildren())
        sum += element->getBounds().x;
    // For example, a panel 300 wide with elements 180 wide in total moves each element by 60,
    // centring the row when it started at x 0 as placeRowElement lays it.
    const f32 shift = (getBounds().x - sum) / 2.0f;
    for (BaseNode* element : icons->getChildren())
        setX(element, element->getPosition().x + shift);
}

void GBaseHintsNode::fillForBuilding(GBuildingNode* building, BuildingDescription* description)
{
    if (!building || !description)
        return;
    clearIcons();
    const StringW gold(u"scenes/GameHint/IconGold.png");
    const StringW guests(u"scenes/GameHint/IconGuests.png");
    const StringW crystal(u"scenes/GameHint/iconCrystal.png");
    const StringW food(u"scenes/GameHint/iconFood.png");
    const StringW materials(u"scenes/GameHint/IconMaterials.png");
    const StringW hammer(u"scenes/GameHint/IconHammer.png");
    // By the description's own name, as every other part of the game tells these buildings apart.
    const NameId type = description->name;
    // The order of the calls is the row's left-to-right order. A building that matches no branch
    // gets an empty row but still a title.
    if (description->kind == BuildingKind_Apartment)
    {
        if (description->incomeGold > 0)
        {
            addIcon(gold);
            addIconText(StringW(u"+") + grouped(building->computeIncome(description)) + StringW(u" "));
        }
        if (description->guestsCount > 0)
        {
            addIcon(guests);
            addIconText(StringW(u"+") + grouped(description->guestsCount));
        }
    }
    else if (description->kind == BuildingKind_Service)
    {
        addIcon(gold);
        addIconText(StringW(u"x 5"));
    }
    else if (isMarketType(type))
    {
        addIconText(StringW(u"+"));
        addIcon(gold);
        addIconText(StringW(u" +"));
        addIcon(crystal);
        addIconText(StringW(u" +"));
        addIcon(food);
        addIconText(StringW(u" +"));
        addIcon(materials);
    }
    else if (isLumberMillType(type))
    {
        addIconText(StringW(u"+"));
        addIcon(materials);
    }
    else if (isFarmType(type))
    {
        addIconText(StringW(u"+"));
        addIcon(food);
    }
    else if (isSmithyType(type))
    {
        addIconText(StringW(u"+"));
        addIcon(hammer);
    }
    else if (isTreasuryType(type))
    {
        addIcon(crystal);
        addIconText(StringW(u" +10%"));
    }
    else if (isFastFoodType(type) || isTentMiraclesType(type))
    {
        addIcon(crystal);
        addIconText(StringW(u" +") + StringW(description->guestsBonus) + StringW(u" \\ "));
        addIcon(guests);
        addIconText(StringW(u" 1"));
    }
    setTitle(StringW(u"%") + widenText(description->displayName) + StringW(u"%"));
    // Centred last, once every element has its width.
    centerIcons();
}

// The production hint's holder.

GHintsHolderNode::GHintsHolderNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GHolderNode(ref, parentNode, manager)
{
}

GHintsHolderNode::~GHintsHolderNode() = default;

BaseNode* GHintsHolderNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GHintsHolderNode>(this, parentNode, manager);
}

const StringW& GHintsHolderNode::getTypeName() const
{
    static const StringW name(u"GHintsHolderNode");
    return name;
}

const StringW& GHintsHolderNode::getClassName() const
{
    return getTypeName();
}

s32 GHintsHolderNode::getTypeId() const
{
    return TypeId;
}

bool GHintsHolderNode::isKindOf(s32 id) const
{
    return id == TypeId || GHolderNode::isKindOf(id);
}

// The last child is the arrow; the others are cells laid left to right.
void GHintsHolderNode::layoutRow(BaseNode* anchor)
{
    const u32 count = children.getSize();
    // Without an anchor, a child or a parent, nothing is laid out.
    if (!anchor || count == 0 || !parent)
        return;
    BaseNode* arrow = children[count - 1];
    // The cells overlap by one unit; the width counts them whole.
    f32 rowWidth = 0.0f;
    f32 rowHeight = 0.0f;
    for (u32 i = 0; i + 1 < count; ++i)
    {
        BaseNode* cell = children[i];
        if (i == 0)
            cell->setPosition(Vector3());
        else
        {
            const BaseNode* previous = children[i - 1];
            // Each cell starts one unit left of the previous right edge: cells 40 and 50 wide sit
            // at x 0 and 39, yet rowWidth sums to 90.
            cell->setPosition(Vector3(previous->getPosition().x + previous->getBounds().x - 1.0f, 0.0f, 0.0f));
        }
        const Vector3 bounds = cell->getBounds();
        rowWidth += bounds.x;
        rowHeight = std::max(rowHeight, bounds.y);
    }
    const Vector3 arrowSize = arrow->getBounds();
    // The arrow is centred across the row at y equal to rowHeight, and the bounds take its height
    // as well.
    arrow->setPosition(Vector3(rowWidth / 2.0f - arrowSize.x / 2.0f, rowHeight, 0.0f));
    setBounds(Vector3(rowWidth, rowHeight + arrowSize.y, 0.0f));

    BaseNode* frame = hintFrame.get();
    // Without a frame the row keeps its own layout and is not moved onto the anchor.
    if (!frame)
        return;
    const f32 height = getBounds().y;
    const Vector3 p = translationIn(anchor, parent);
    // Placed at the uncentred x first, so that q, its place in the frame, can be tested against
    // the frame's edges.
    setPosition(Vector3(p.x, p.y - height, p.z + 1.0f));
    refreshIfDirty();
    const Vector3 q = translationIn(this, frame);
    const Vector3 anchorSize = anchor->getBounds();
    const f32 frameWidth = frame->getBounds().x;
    // q.x - centring is the centred row's left edge in frame space; a row 200 wide over an anchor
    // 60 wide gives a centring of 70.
    const f32 centring = rowWidth / 2.0f - anchorSize.x / 2.0f;
    f32 x = p.x - f32(roundToInt(centring));
    f32 y = p.y - height;
    if (q.y < 0.0f)
    {
        // No room above: the row hangs below the anchor, the arrow pointing up between them.
        arrow->setRotation(Vector3(arrow->getRotation().x, arrow->getRotation().y, 180.0f));
        // The turned arrow is shifted by its own width, and the row's y ends at p.y plus the
        // anchor's and the arrow's heights, rounded.
        arrow->setPosition(Vector3(arrow->getPosition().x + arrowSize.x, 0.0f, 0.0f));
        y += f32(roundToInt(height + anchorSize.y + arrowSize.y));
    }
    else if (q.x - centring < 0.0f)
    {
        // Past the frame's left edge, the row's left edge aligns with the anchor's and the arrow
        // moves to the row's start.
        arrow->setPosition(Vector3(0.0f, arrow->getPosition().y, 0.0f));
        x = p.x;
    }
    else if (q.x + rowWidth - centring > frameWidth)
    {
        // Past the right edge, the right edges align. With q.x 700, a row 200 wide, an anchor 60
        // wide and a frame 800 wide, 700 + 200 - 70 = 830 is too far, so x moves to p.x - 140.
        arrow->setPosition(Vector3(rowWidth - arrowSize.x, arrow->getPosition().y, 0.0f));
        x = p.x - f32(roundToInt(rowWidth - anchorSize.x));
    }
    setPosition(Vector3(x, y, p.z + 1.0f));
    refreshIfDirty();
}

// The production hint.

GHintsNode::GHintsNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseHintsNode(ref, parentNode, manager)
{
}

GHintsNode::~GHintsNode() = default;

BaseNode* GHintsNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GHintsNode>(this, parentNode, manager);
}

const StringW& GHintsNode::getTypeName() const
{
    static const StringW name(u"GHintsNode");
    return name;
}

const StringW& GHintsNode::getClassName() const
{
    return getTypeName();
}

s32 GHintsNode::getTypeId() const
{
    return TypeId;
}

bool GHintsNode::isKindOf(s32 id) const
{
    return id == TypeId || GBaseHintsNode::isKindOf(id);
}

void GHintsNode::setLinks(GGameLevelScene* levelScene, BaseNode* hintFrame)
{
    GBaseHintsNode::setLinks(levelScene, hintFrame);
    // A second call keeps the one holder and only moves its frame.
    if (!holder)
    {
        GHintsHolderNode* made = new GHintsHolderNode(ContentRef(), this, sceneManager);
        // Made here at run time: a saved scene or a copy of this node must not carry it.
        made->setGhost(true);
        holder.assign(made);
        made->drop();
    }
    holder->setHintFrame(hintFrame);
}

// Does nothing before setLinks has made the holder.
void GHintsNode::setHintsHolder(BaseNode* frame)
{
    if (GHintsHolderNode* row = holder.get())
        row->setHintFrame(frame);
}

void GHintsNode::hide()
{
    GBaseHintsNode::hide();
}

// Nothing is added when the GameHint1 template is missing or will not clone.
void GHintsNode::makeCell(TemplateCollectionNode* templates, const StringW& text, NameId state, NameId name)
{
    GHintsHolderNode* row = holder.get();
    BaseNode* cellTemplate = templates->getTemplate(NameId("GameHint1"));
    BaseNode* cell = cellTemplate ? cellTemplate->clone(row, sceneManager) : nullptr;
    if (!cell)
        return;
    cell->setStateRecursive(state, nullptr, 1);
    cell->setVisible(true);
    if (TextNode* label = nodeCast<TextNode>(cell->findChild(NameId("Text"), 1)))
    {
        label->setText(text);
        const f32 textWidth = widestLine(label);
        // The text needs 20% more than its own width. Text 50 wide wants 60, so a cell 48 wide
        // widens to 60, its divider moves to x 60 and the label is centred.
        const f32 wanted = textWidth + textWidth * 0.2f;
        if (cell->getBounds().x < wanted)
        {
            // The cell widens to the text; its background and divider follow.
            setWidth(cell, wanted);
            if (BaseNode* background = cell->findChild(NameId("Bg"), 1))
                setWidth(background, wanted);
            if (BaseNode* splits = cell->findChild(NameId("Splits"), 1))
                setX(splits, wanted);
            setX(label, (wanted - label->getBounds().x) / 2.0f);
        }
    }
    if (ControlNode* icon = nodeCast<ControlNode>(cell->findChild(NameId("Icon"), 1)))
    {
        CTemplateCollectionChangedEvent changed(templates);
        if (!icon->onEvent(&changed))
            icon->forwardEventDown(1, &changed);
        icon->setStateRecursive(name, nullptr, 1);
        // Centred in the possibly widened cell and offset by its pivot.
        setX(icon, (cell->getBounds().x - icon->getBounds().x) / 2.0f + icon->getPivotPoint().x);
    }
    // A later cell with the same name replaces the earlier entry.
    itemNodes[name] = NodeWeakPtr<BaseNode>(cell);
}

// Styles the cells from k to the row's current end as one group. With 5 cells and k 2, cell 2
// becomes LeftCell, cell 3 CenterCell and cell 4 RightCell. A group of fewer than two cells keeps
// its template state.
void GHintsNode::setCells(s32 k)
{
    GHintsHolderNode* row = holder.get();
    if (!row || k < 0 || row->getChildCount() < u32(k) + 2)
        return;
    static const NameId left("LeftCell");
    static const NameId centre("CenterCell");
    static const NameId right("RightCell");
    const Array<BaseNode*>& cells = row->getChildren();
    const u32 last = cells.getSize() - 1;
    cells[u32(k)]->setStateRecursive(left, nullptr, 1);
    for (u32 i = u32(k) + 1; i < last; ++i)
        cells[i]->setStateRecursive(centre, nullptr, 1);
    cells[last]->setStateRecursive(right, nullptr, 1);
}

void GHintsNode::showItems(BaseNode* anchor, const Map<NameId, s32>& costs, const Map<NameId, s32>& produced)
{
    GHintsHolderNode* row = holder.get();
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    // Missing the holder, the anchor or the template collection leaves the row as it was.
    if (!row || !anchor || !templates)
        return;
    this->anchor.assign(anchor);
    row->removeAllChildren();
    itemNodes.clear();
    items = costs;

    // Quest tools first, whatever their amount.
    for (const auto& cost : costs)
        if (isQuestToolItem(cost.key))
            makeCell(templates, grouped(cost.value), costStateFor(cost.key, cost.value), cost.key);
    // The quest tools form the first group, whatever their amount, even 0.
    setCells(0);
    const u32 firstCost = row->getChildCount();
    for (const auto& cost : costs)
        if (!isQuestToolItem(cost.key) && cost.value != 0)
            makeCell(templates, grouped(cost.value), costStateFor(cost.key, cost.value), cost.key);
    // Where tools and costs meet, the last tool cell shows PlusEnable; without tools no plus is
    // drawn.
    if (firstCost > 0 && firstCost < row->getChildCount())
        row->getChildren()[firstCost - 1]->setStateRecursive(NameId("PlusEnable"), nullptr, 1);
    setCells(s32(firstCost));
    const u32 firstProduct = row->getChildCount();
    static const NameId produce("Produce");
    for (const auto& product : produced)
        if (product.value > 0)
            makeCell(templates, StringW(u"+") + grouped(product.value), produce, product.key);
    // The last cell before the products shows ArrowEnable, replacing the RightCell state that
    // setCells gave it.
    if (firstProduct > 0 && firstProduct < row->getChildCount())
        row->getChildren()[firstProduct - 1]->setStateRecursive(NameId("ArrowEnable"), nullptr, 1);
    setCells(s32(firstProduct));

    // Added last, because layoutRow takes the last child for the arrow.
    if (BaseNode* arrowTemplate = templates->getTemplate(NameId("GameHintMainArrow")))
        if (BaseNode* arrow = arrowTemplate->clone(row, sceneManager))
            arrow->setVisible(true);
    row->layoutRow(anchor);

    const Vector3 position = getPosition();
    // Only the depth is set here; x and y stay as they were.
    setPosition(Vector3(position.x, position.y, 2900.0f));
    setVisible(true);
    hidden = false;
    // Only the main arrow: nothing to show.
    if (row->getChildCount() == 1)
        setVisible(false);
}
