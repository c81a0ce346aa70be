/*
 * Edits text held by the template's "Text" node, with the caret kept as a line and a column in
 * that node's laid-out lines and drawn by a "Cursor" child of it. A key press passes the input
 * delay, the mask and the length limit, then changes the text node directly. The caret is then
 * rebuilt from a raw character position, because the lines may break differently after the change.
 * edited() copies the node's text back into Text, moves the cursor and posts a value-changed
 * event. Column -1 means before a line's first character; column c means after character c.
 */
#include "engine/nodes/EditNode.h"

#include "engine/core/CharClass.h"
#include "engine/core/Timer.h"
#include "engine/nodes/TextNode.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneHost.h"

namespace
{
constexpr wchar kLineFeed = 10;

// Real milliseconds of the application's clock; false without an application.
bool readRealTime(u32& now)
{
    ISceneHost* host = getSceneHost();
    CTimer* timer = host ? host->getTimer() : nullptr;
    if (!timer)
        return false;
    now = timer->getRealTime();
    return true;
}
} // namespace

EditNode::EditNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
    // With no parts bound yet, this only stores an empty text.
    setText(StringW());
}

EditNode::~EditNode()
{
    releaseParts();
}

const PropertyTable& EditNode::getPropertyTable() const
{
    static const PropertyTable table =
        buildPropertyTable(ControlNode::getPropertyTable(),
                           {
                               makeAccessorRow<&EditNode::getText, &EditNode::setText>("Text"),
                               makeFieldRow<&EditNode::MaxTextLength>("MaxTextLength"),
                               makeAccessorRow<&EditNode::getInputMask, &EditNode::setInputMask>("InputMask"),
                           });
    return table;
}

BaseNode* EditNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<EditNode>(this, parentNode, manager);
}

const StringW& EditNode::getTypeName() const
{
    static const StringW name("EditNode");
    return name;
}

const StringW& EditNode::getClassName() const
{
    return getTypeName();
}

s32 EditNode::getTypeId() const
{
    return TypeId;
}

bool EditNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

// Text, mask and caret.

void EditNode::setText(const StringW& text)
{
    Text = text;
    if (!textPart)
        return;
    textPart->setText(text);
    // After the last character, wherever the text's lines break.
    setCaretPosition(s32(textPart->getText().length()));
    placeCaret();
    u32 now = 0;
    // Stamps the time of the set; key presses are ignored until inputDelay milliseconds have
    // passed since then.
    if (readRealTime(now))
        lastSetTime = now;
}

void EditNode::setInputMask(const String& mask)
{
    InputMask = mask;
    // An empty mask gives -1, which lets any character through that acceptsChar does not always
    // reject.
    if (mask.empty())
    {
        maskFlags = -1;
        return;
    }
    // Letters not listed here add nothing. For example, "x" leaves the flags at 0, and that
    // rejects every character.
    maskFlags = 0;
    for (u32 i = 0; i < mask.length(); ++i)
    {
        switch (mask[i])
        {
        case '0':
            maskFlags |= kMaskDigits;
            break;
        case 'A':
        case 'a':
            maskFlags |= kMaskLetters;
            break;
        case 'S':
        case 's':
            maskFlags |= kMaskBlanks;
            break;
        case 'R':
        case 'r':
            maskFlags |= kMaskLineBreaks;
            break;
        case 'T':
        case 't':
            maskFlags |= kMaskTab;
            break;
        default:
            break;
        }
    }
}

bool EditNode::acceptsChar(u32 c) const
{
    // Both carriage return and line feed need the line-break letter when a mask is set.
    if (c == 13 || c == kLineFeed)
        return maskFlags == -1 || (maskFlags & kMaskLineBreaks);
    // A tab is accepted by either the tab letter or the blank letter.
    if (c == 9)
        return maskFlags == -1 || (maskFlags & (kMaskTab | kMaskBlanks));
    // Other control characters (Escape, Ctrl with a letter) and halves of surrogate pairs never
    // become part of the text, whatever the mask.
    if (c < 32 || c == 127 || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (maskFlags == -1)
        return true;
    // Characters pass when any enabled class matches. For example, "0a" accepts "7" and "q" but
    // not a space.
    return ((maskFlags & kMaskDigits) && isDigitChar(c)) || ((maskFlags & kMaskLetters) && isAlphaChar(c)) ||
           ((maskFlags & kMaskBlanks) && isBlankChar(c));
}

s32 EditNode::lineCount() const
{
    // Counts the lines as the text node laid them out, not as line feeds in Text.
    return textPart ? s32(textPart->getLines().getSize()) : 0;
}

s32 EditNode::lineLength(s32 line) const
{
    if (!textPart || line < 0 || line >= lineCount())
        return 0;
    return s32(textPart->getLines()[u32(line)].length());
}

void EditNode::clampCaret()
{
    // With no lines, caretLine goes to -1 and then back to 0. Because lineLength(0) is 0,
    // caretColumn ends at -1.
    const s32 last = lineCount() - 1;
    if (caretLine > last)
        caretLine = last;
    if (caretLine < 0)
        caretLine = 0;
    // The column can be at most the last character of the line, because column c places the caret
    // after character c.
    if (caretColumn >= lineLength(caretLine))
        caretColumn = lineLength(caretLine) - 1;
    if (caretColumn < -1)
        caretColumn = -1;
}

s32 EditNode::caretPosition() const
{
    return textPart ? textPart->getRawIndex(caretLine, caretColumn) + 1 : 0;
}

void EditNode::setCaretPosition(s32 position)
{
    if (textPart)
        textPart->getLineColumnOf(position, caretLine, caretColumn);
}

void EditNode::placeCaret()
{
    if (!cursorPart || !textPart)
        return;
    // A caret at column -1 is drawn at the left edge of the line's first character; any other
    // column uses the right edge of that character.
    const Rectf caret = textPart->getCaretRect(caretLine, caretColumn < 0 ? 0 : caretColumn);
    const f32 x = caretColumn < 0 ? caret.left : caret.right;
    cursorPart->setPosition(Vector3(x, textPart->getLineY(caretLine), 0.0f));
    cursorPart->markTransformDirty();
}

bool EditNode::inputDelayRunning() const
{
    u32 now = 0;
    if (!readRealTime(now))
        return false;
    // The sum is done in 64 bits so that a late lastSetTime plus the delay does not wrap. A
    // negative delay counts as 0, which still blocks keys in the same millisecond as the set.
    return u64(lastSetTime) + u64(inputDelay < 0 ? 0 : inputDelay) >= u64(now);
}

bool EditNode::edited()
{
    // Called only after textPart was checked. Text is refreshed from the node, so both hold the
    // same characters after each edit.
    Text = textPart->getText();
    placeCaret();
    RefPtr<CEvent> changed(new CValueChangedEvent(this));
    queueEventToParent(DELIVER_HANDLE_THEN_UP, changed.get());
    return true;
}

// Input.

void EditNode::setFocused(bool value)
{
    ControlNode::setFocused(value);
    // The cursor is visible only while the node has focus.
    if (cursorPart)
        cursorPart->setVisible(focused);
}

bool EditNode::onMouseLeftDown(CEvent* event)
{
    if (!ControlNode::onMouseLeftDown(event))
        return false;
    auto* down = eventCast<CMouseLeftDownEvent>(event);
    if (!textPart || !down)
        return true;
    // Layout is refreshed before the hit test so that line positions match what is shown.
    textPart->refreshIfDirty();
    // A singular transform leaves the point as it is.
    Matrix4 inverse;
    // The screen point is moved into the text node's own space before it is hit-tested.
    textPart->getAbsoluteTransform().getInverse(inverse);
    Vector2 point(f32(down->x), f32(down->y));
    inverse.transformVect2D(point);
    // Sets caretLine and caretColumn directly from the character under the point.
    textPart->getCharPosAt(point, caretLine, caretColumn);
    placeCaret();
    return true;
}

bool EditNode::onKeyDown(CEvent* event)
{
    auto* key = eventCast<CKeyDownEvent>(event);
    if (!key)
        return ControlNode::onKeyDown(event);
    if (!textPart || inputDelayRunning())
        return true;
    // Holds a reference for the whole handler, so the node stays alive even if the edit leads to
    // its other references being dropped.
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    // Brings a caret left behind by a text change back within the current lines before any key
    // uses it.
    clampCaret();
    const s32 length = lineLength(caretLine);
    switch (key->virtualKey)
    {
    case 8: // Backspace: the character left of the caret, or the break before the line.
    {
        // At the very start there is nothing to erase, and no event is posted.
        if (caretLine == 0 && caretColumn < 0)
            return true;
        // The caret is rebuilt from the raw position because erasing can rewrap the lines. For
        // example, position 5 with one character removed gives 4.
        const s32 position = caretPosition();
        const s32 before = s32(textPart->getText().length());
        textPart->eraseCharAt(caretLine, caretColumn);
        // At the join of two lines the caret stays where the erased break was.
        setCaretPosition(position - (before - s32(textPart->getText().length())));
        return edited();
    }
    case 13: // Enter
    {
        // The limit counts every character, line feeds included; a full text refuses a new line.
        if ((MaxTextLength != -1 && s32(Text.length()) >= MaxTextLength) || !acceptsChar(kLineFeed))
            return true;
        const s32 position = caretPosition();
        // Inserts after the caret's character, then moves the caret one raw position past the new
        // line feed.
        textPart->insertCharAt(kLineFeed, caretLine, caretColumn + 1);
        setCaretPosition(position + 1);
        return edited();
    }
    case 35: // End
        caretColumn = length - 1;
        placeCaret();
        return true;
    case 36: // Home
        caretColumn = -1;
        placeCaret();
        return true;
    case 37: // Left: stepping off a later line's first character goes to the end of the line before.
        if (--caretColumn < 0)
        {
            caretColumn = -1;
            if (caretLine > 0)
            {
                --caretLine;
                caretColumn = lineLength(caretLine) - 1;
            }
        }
        placeCaret();
        return true;
    case 38: // Up
        if (caretLine == 0)
            return ControlNode::onKeyDown(event);
        --caretLine;
        // The column is kept where the line above is long enough; otherwise it moves to that
        // line's last character.
        if (caretColumn >= lineLength(caretLine))
            caretColumn = lineLength(caretLine) - 1;
        placeCaret();
        return true;
    case 39: // Right: at a line's end, to the start of the next.
        // Moving from a line's last column to the next line gives column -1, which is before that
        // line's first character.
        if (caretColumn + 1 < length)
            ++caretColumn;
        else if (caretLine + 1 < lineCount())
        {
            ++caretLine;
            caretColumn = -1;
        }
        placeCaret();
        return true;
    case 40: // Down
        if (caretLine + 1 >= lineCount())
            return ControlNode::onKeyDown(event);
        ++caretLine;
        if (caretColumn >= 0 && caretColumn >= lineLength(caretLine))
            caretColumn = lineLength(caretLine) - 1;
        placeCaret();
        return true;
    case 46: // Delete: the character right of the caret.
    {
        const s32 position = caretPosition();
        textPart->eraseCharAt(caretLine, caretColumn + 1);
        setCaretPosition(position);
        return edited();
    }
    default:
        break;
    }
    // Keys with no character, or with one the mask refuses, go to the control's own handling.
    const u32 c = key->character;
    if (c == 0 || !acceptsChar(c))
        return ControlNode::onKeyDown(event);
    // A full text swallows the key without changing anything.
    if (MaxTextLength != -1 && s32(Text.length()) >= MaxTextLength)
        return true;
    const s32 position = caretPosition();
    // For example, a caret at position 3 inserts the new character as the fourth one and ends at
    // position 4.
    textPart->insertCharAt(wchar(c), caretLine, caretColumn + 1);
    setCaretPosition(position + 1);
    return edited();
}

bool EditNode::onKeyUp(CEvent* event)
{
    return ControlNode::onKeyUp(event);
}

// Template, copies and properties.

void EditNode::releaseParts()
{
    dropReference(textPart);
    dropReference(cursorPart);
}

void EditNode::instantiateTemplate()
{
    if (!sceneManager)
        return;
    ControlNode::instantiateTemplate();
    releaseParts();
    if (templateRoot)
    {
        // The parts are looked up by name in the template root; without a "Text" node, no key
        // edits anything.
        textPart = nodeCast<TextNode>(templateRoot->findChild(NameId("Text"), 1));
        if (textPart)
        {
            textPart->grab();
            // The cursor is searched under the text node, not the template root, so its position
            // stays in the text node's space.
            cursorPart = textPart->findChild(NameId("Cursor"), 1);
            if (cursorPart)
            {
                cursorPart->grab();
                cursorPart->setVisible(focused);
            }
        }
    }
    // Pushes the stored text into the new part and puts the caret after its last character.
    setText(Text);
}

void EditNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    const EditNode* edit = nodeCast<EditNode>(other);
    if (!edit || edit == this)
        return;
    setText(edit->Text);
    // Copied as is; -1 means no limit.
    MaxTextLength = edit->MaxTextLength;
    setInputMask(edit->InputMask);
}

void EditNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    // Only values that differ from the defaults are written.
    if (!Text.empty())
        properties->setStringW("Text", Text);
    if (MaxTextLength != -1)
        properties->setInt("MaxTextLength", MaxTextLength);
    if (!InputMask.empty())
        properties->setString("InputMask", InputMask);
}

void EditNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    if (PropertyRef value = properties->get("Text"))
        setText(propertyToWideText(value.get()));
    // Stored without checks; any value other than -1 acts as a limit.
    if (PropertyRef value = properties->get("MaxTextLength"))
        MaxTextLength = getIntValue(value.get());
    if (PropertyRef value = properties->get("InputMask"))
        setInputMask(propertyToText(value.get()));
}
