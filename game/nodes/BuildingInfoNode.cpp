// GBuildingInfoNode: binding the panel's parts and the flowing layout of header, message and lines.
#include "game/nodes/BuildingInfoNode.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/TextNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Returns true for an empty string, since the loop never runs, and for a string made only of
// space, tab, CR and LF. Any other character, other whitespace included, counts as content.
bool isBlank(const StringW& text)
{
    for (u32 i = 0; i < text.length(); ++i)
    {
        const wchar c = text[i];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

// Every caller gets vertical alignment 1; only the horizontal value and word wrap differ.
void setTextLayout(TextNode* node, s32 horizontal, bool wrap)
{
    node->setTextHAlign(horizontal);
    node->setTextVAlign(1);
    node->setWordWrap(wrap);
}

// x snapped down to a multiple of step by its whole part.
f32 snap(f32 x, s32 step)
{
    // Subtracts the remainder of the whole part, so the fraction is kept. With x 37.6 and step 8,
    // trunc gives 37, fmod gives 5, and the result is 32.6. For negative x, trunc and fmod follow
    // the sign of x: -3.5 with step 2 gives -3.5 - (-1) = -2.5.
    return x - std::fmod(std::trunc(x), f32(step));
}
} // namespace

// Lines are made in this fixed order, which is the order flowLayout places them. postLoad builds
// each line's child names from these same names.
GBuildingInfoNode::GBuildingInfoNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    for (const char* name : {"Gold", "Materials", "Food", "Crystal", "Guests"})
    {
        BuildingInfoLine line;
        line.name = NameId(name);
        lines.append(line);
    }
}

GBuildingInfoNode::~GBuildingInfoNode() = default;

// cloneNodeAs builds the copy; the panel's own fields come across through copyFrom.
BaseNode* GBuildingInfoNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GBuildingInfoNode>(this, parentNode, manager);
}

// The static string lives for the whole program, so the reference stays valid.
const StringW& GBuildingInfoNode::getTypeName() const
{
    static const StringW name(u"GBuildingInfoNode");
    return name;
}

const StringW& GBuildingInfoNode::getClassName() const
{
    return getTypeName();
}

s32 GBuildingInfoNode::getTypeId() const
{
    return TypeId;
}

bool GBuildingInfoNode::isKindOf(s32 id) const
{
    // Matches only its own TypeId and 0; no other ids are claimed.
    return id == TypeId || id == 0;
}

// Layout is recomputed lazily here, after the base renderables are collected. The flag is cleared
// even if updateLayout returned early, so the next layout waits for a setter, copyFrom or postLoad
// to mark it again.
void GBuildingInfoNode::collectRenderables(Array<RenderEntry>& list)
{
    BaseNode::collectRenderables(list);
    if (layoutDirty)
    {
        updateLayout();
        layoutDirty = false;
    }
}

void GBuildingInfoNode::postLoad()
{
    BaseNode::postLoad();
    // Without a BuildingInfo child, nothing is bound and the layout is not marked dirty.
    BaseNode* container = findChild(NameId("BuildingInfo"), 1);
    if (!container)
        return;
    headerNode = nodeCast<TextNode>(container->findChild(NameId("HeaderText"), 1));
    messageNode = nodeCast<TextNode>(container->findChild(NameId("MessageText"), 1));
    for (BuildingInfoLine& line : lines)
    {
        const String& name = line.name.getName();
        // Child names are built from the line name: "Gold" looks up GoldText, GoldIcon and
        // GoldArrow. A missing child stays null, and the layout then skips that part.
        line.textNode = nodeCast<TextNode>(container->findChild(NameId(name + "Text"), 1));
        line.iconNode = container->findChild(NameId(name + "Icon"), 1);
        line.arrowNode = container->findChild(NameId(name + "Arrow"), 1);
    }
    // The spacer is hidden and serves only as a measure: its width gives the horizontal gaps and
    // the snap grid, its height the row gap. Without it these keep their previous values.
    if (BaseNode* spacer = container->findChild(NameId("Spacer"), 1))
    {
        spacer->setVisible(false);
        spacerWidth = spacer->getBounds().x;
        spacerHeight = spacer->getBounds().y;
        // A spacer narrower than 5 would give a step of 0, which cannot snap.
        snapStep = std::max(s32(spacerWidth / 5.0f), 1);
    }
    layoutDirty = true;
}

// Copies spacing and the lines, but the line node pointers still point into the source's children.
// They are nulled here and rebound only by postLoad.
void GBuildingInfoNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const GBuildingInfoNode* info = nodeCast<GBuildingInfoNode>(other);
    // Stops early for a source of another type and for self-copy, since copying lines onto
    // themselves and nulling them would lose this node's bindings.
    if (!info || info == this)
        return;
    spacerWidth = info->spacerWidth;
    spacerHeight = info->spacerHeight;
    snapStep = info->snapStep;
    lines = info->lines;
    for (BuildingInfoLine& line : lines)
    {
        line.textNode = nullptr;
        line.iconNode = nullptr;
        line.arrowNode = nullptr;
    }
    layoutDirty = true;
}

// Linear search by name; returns null for a name not in the list.
BuildingInfoLine* GBuildingInfoNode::findLine(NameId name)
{
    for (BuildingInfoLine& line : lines)
        if (line.name == name)
            return &line;
    return nullptr;
}

void GBuildingInfoNode::setHeaderVisible(bool value)
{
    headerVisible = value;
    layoutDirty = true;
}

void GBuildingInfoNode::setMessageVisible(bool value)
{
    messageVisible = value;
    layoutDirty = true;
}

// An unknown name changes nothing but still marks the layout dirty.
void GBuildingInfoNode::setLineVisible(NameId name, bool value)
{
    if (BuildingInfoLine* line = findLine(name))
        line->visible = value;
    layoutDirty = true;
}

void GBuildingInfoNode::setLineArrow(NameId name, bool value)
{
    if (BuildingInfoLine* line = findLine(name))
        line->arrow = value;
    layoutDirty = true;
}

void GBuildingInfoNode::setAllVisible(bool value)
{
    headerVisible = value;
    messageVisible = value;
    for (BuildingInfoLine& line : lines)
        line.visible = value;
    layoutDirty = true;
}

// Also turns off every arrow, but leaves all visibility flags as they were.
void GBuildingInfoNode::clearTexts()
{
    headerText = StringW();
    messageText = StringW();
    for (BuildingInfoLine& line : lines)
    {
        line.text = StringW();
        line.arrow = false;
    }
    layoutDirty = true;
}

void GBuildingInfoNode::setHeaderText(const StringW& text)
{
    headerText = text;
    layoutDirty = true;
}

void GBuildingInfoNode::setMessageText(const StringW& text)
{
    messageText = text;
    layoutDirty = true;
}

void GBuildingInfoNode::setLineText(NameId name, const StringW& text)
{
    if (BuildingInfoLine* line = findLine(name))
        line->text = text;
    layoutDirty = true;
}

// Moves the Guests line to the front, or to the back, of the list, which is the order flowLayout
// places lines in. Calling it again with the same value leaves Guests where it is, because it is
// erased and put back at the same end. guestsFirst also narrows the gap after the message.
void GBuildingInfoNode::setGuestsLineFirst(bool value)
{
    guestsFirst = value;
    layoutDirty = true;
    static const NameId guests("Guests");
    for (u32 i = 0; i < lines.getSize(); ++i)
    {
        if (lines[i].name != guests)
            continue;
        // Copied before erase, because lines[i] refers to a different element once the erase has
        // happened.
        BuildingInfoLine line = lines[i];
        lines.erase(i);
        if (value)
            lines.insert(line, 0);
        else
            lines.append(line);
        return;
    }
}

void GBuildingInfoNode::updateLayout()
{
    if (!layoutDirty)
        return;
    // Expansion is needed for the blank test. Without a dictionary, the method returns before
    // clearing layoutDirty.
    const CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    if (!dictionary)
        return;
    layoutDirty = false;
    const f32 width = Bounds.x;
    const f32 height = Bounds.y;
    const f32 depth = Bounds.z;

    if (headerNode)
    {
        // The blank test runs on the expanded text, so a key whose expansion is only whitespace
        // still hides the header. The expansion is cut at one character past the shown length.
        const bool blank = isBlank(dictionary->expandUpTo(headerText, TextNode::MaxShownLength + 1));
        headerNode->setText(headerText);
        // Measured at full panel size first, then shrunk to the measured text height, with depth
        // 100.
        headerNode->setBounds(Vector3(width, height, depth));
        setTextLayout(headerNode, 2, false);
        headerNode->setVisible(headerVisible && !headerText.empty() && !blank);
        headerNode->setBounds(Vector3(width, headerNode->getTextHeight(), 100.0f));
    }
    if (messageNode)
    {
        const bool blank = isBlank(dictionary->expandUpTo(messageText, TextNode::MaxShownLength + 1));
        messageNode->setText(messageText);
        // Measured unwrapped first, so getTextWidth gives the full single-line width.
        setTextLayout(messageNode, 1, false);
        messageNode->setVisible(messageVisible && !messageText.empty() && !blank);
        if (messageVisible)
        {
            // A message longer than the panel is wide wraps inside it, the spacer kept at its right.
            const f32 room = width - spacerWidth;
            // For example, width 300 and spacer 20 leave room 280: a text 350 wide gets bounds 280
            // and wraps, while a text 200 wide keeps width 200. When the spacer is wider than the
            // panel, room is not positive and the text never wraps.
            const bool wraps = room > 0.0f && messageNode->getTextWidth() > room;
            if (wraps)
            {
                messageNode->setBounds(Vector3(room, height, depth));
                messageNode->setWordWrap(true);
            }
            const f32 shownWidth = wraps ? room : messageNode->getTextWidth();
            messageNode->setBounds(Vector3(shownWidth, messageNode->getTextHeight(), 100.0f));
        }
    }
    static const NameId highlight("Highlight");
    static const NameId normal("Default");
    bool anyLine = false;
    for (BuildingInfoLine& line : lines)
    {
        // Counts the visible flag alone, even for a line with no text node or empty text, so such
        // a line still selects flowLayout.
        anyLine = anyLine || line.visible;
        TextNode* text = line.textNode;
        if (!text)
            continue;
        text->setText(line.text);
        setTextLayout(text, 1, false);
        // Icon and arrow follow the text's visibility, which needs both the flag and non-empty
        // text; the arrow also needs its own flag.
        text->setVisible(line.visible && !line.text.empty());
        text->setBounds(Vector3(text->getTextWidth(), text->getTextHeight(), 100.0f));
        text->setState(line.arrow ? highlight : normal, nullptr, NameId());
        if (line.iconNode)
            line.iconNode->setVisible(text->isVisible());
        if (line.arrowNode)
            line.arrowNode->setVisible(line.arrow && text->isVisible());
    }
    // With no visible line, the header, alone or with the message, is centered vertically instead
    // of flowed.
    if (anyLine)
    {
        flowLayout();
        return;
    }
    if (!headerNode || !headerNode->isVisible())
        return;
    if (!messageNode || !messageNode->isVisible())
    {
        headerNode->setBounds(Vector3(width, height, depth));
        setTextLayout(headerNode, 2, true);
        const f32 h = headerNode->getTextHeight();
        // For example, height 100 and h 30 put the header at y 35.
        headerNode->setPosition(Vector3(0.0f, (height - h) * 0.5f, 0.0f));
        headerNode->setBounds(Vector3(width, h, 100.0f));
        return;
    }
    headerNode->setBounds(Vector3(width, height, depth));
    messageNode->setBounds(Vector3(width, height, depth));
    setTextLayout(headerNode, 2, false);
    setTextLayout(messageNode, 2, true);
    const f32 hh = headerNode->getTextHeight();
    const f32 mh = messageNode->getTextHeight();
    // The header and message block is centered: height 120, hh 30 and mh 50 give top 20, so the
    // message sits at 50.
    const f32 top = (height - hh - mh) * 0.5f;
    headerNode->setPosition(Vector3(0.0f, top, 0.0f));
    headerNode->setBounds(Vector3(width, hh, 100.0f));
    messageNode->setPosition(Vector3(0.0f, top + hh, 0.0f));
    messageNode->setBounds(Vector3(width, mh, 100.0f));
}

// Puts the header at the top and the message below it, then packs each line as icon, text and
// optional arrow from left to right. A line starts a new row when it does not fit, and z rises
// 0.01 per layer so later rows draw in front.
void GBuildingInfoNode::flowLayout()
{
    const f32 width = Bounds.x;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 rowTop = 0.0f;
    if (headerNode && headerNode->isVisible())
    {
        headerNode->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        // rowTop is the message's own y, so the first lines sit on the message's row, to its
        // right.
        y = headerNode->getTextHeight() + spacerHeight;
        z = 0.01f;
        rowTop = y;
    }
    if (messageNode && messageNode->isVisible())
    {
        messageNode->setPosition(Vector3(0.0f, y, z));
        // After the message, the gap is a third of the spacer width when Guests comes first,
        // otherwise the full spacer width.
        x = messageNode->getTextWidth() + (guestsFirst ? spacerWidth / 3.0f : spacerWidth);
        // y is used only when a line wraps, so a wrapped row starts below the message.
        y += messageNode->getTextHeight() + spacerHeight;
        z += 0.01f;
    }
    for (const BuildingInfoLine& line : lines)
    {
        // A visible line without a text or icon node is skipped entirely; the arrow node is
        // optional.
        if (!line.visible || !line.textNode || !line.iconNode)
            continue;
        TextNode* text = line.textNode;
        BaseNode* icon = line.iconNode;
        const f32 th = text->getTextHeight();
        const f32 textWidth = text->getTextWidth();
        const Vector3 iconSize = icon->getBounds();
        // Centers the icon on the text, rounded to the nearest whole unit: icon 24 and text 16
        // give floor(4.5) = 4, so the icon sits at rowTop - 4.
        const f32 iconOff = std::floor((iconSize.y - th) * 0.5f + 0.5f);
        const f32 arrowOff =
            line.arrowNode ? std::floor((line.arrowNode->getBounds().y - th) * 0.5f + 0.5f) : 0.0f;
        // An arrow node whose flag is off takes no width and is not placed.
        const f32 arrowWidth = line.arrowNode && line.arrow ? line.arrowNode->getBounds().x : 0.0f;
        const f32 rowHeight = std::max(th, iconSize.y);
        // Strict fit test. Width 300, x 200, icon 24, text 60 and no arrow gives 284 < 300, so the
        // line fits; a text 80 wide would need 304 and wraps.
        if (width > x + iconSize.x + textWidth + arrowWidth)
        {
            icon->setPosition(Vector3(x, rowTop - iconOff, z));
            x += iconSize.x;
            text->setPosition(Vector3(x, rowTop, z));
            x += textWidth;
            if (arrowWidth != 0.0f)
            {
                line.arrowNode->setPosition(Vector3(x, rowTop - arrowOff, z));
                x += arrowWidth;
            }
            // The next x starts one spacer later, snapped down to the grid. y is reset from this
            // item alone, so the last item placed in a row sets where a wrap begins.
            x = snap(x + spacerWidth, snapStep);
            y = rowTop + rowHeight + spacerHeight;
        }
        else
        {
            // A wrapped line restarts at x 0 on a new row at y. Only wraps raise z, so items
            // sharing a row share a layer.
            icon->setPosition(Vector3(0.0f, y - iconOff, z));
            x = iconSize.x;
            text->setPosition(Vector3(x, y, z));
            x += textWidth;
            if (arrowWidth != 0.0f)
            {
                line.arrowNode->setPosition(Vector3(x, y - arrowOff, z));
                x += arrowWidth;
            }
            rowTop = y;
            x = snap(x + spacerWidth, snapStep);
            y += rowHeight + spacerHeight;
            z += 0.01f;
        }
    }
}
