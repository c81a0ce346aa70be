// The text entry control: its template's "Text" child shows the text and that child's "Cursor"
// child marks the caret. Typing edits the text node in place, limited by a length and an input mask
// of character classes; every edit posts the value-changed event. Keys are ignored for a short
// while after the text is set from code, measured on the application's clock.
#pragma once

#include "engine/core/String.h"
#include "engine/scene/ControlNode.h"

class TextNode;

class EditNode : public ControlNode
{
public:
    static constexpr s32 TypeId = 13;

    // Mask flags.
    static constexpr s32 kMaskDigits = 1;
    static constexpr s32 kMaskLetters = 2;
    static constexpr s32 kMaskBlanks = 4;
    static constexpr s32 kMaskLineBreaks = 0x10;
    static constexpr s32 kMaskTab = 0x20;

    EditNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~EditNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void copyFrom(const BaseNode* other) override;
    // The Cursor shows while the control has the focus.
    void setFocused(bool value) override;
    // Binds the Text and Cursor parts anew and shows the text in them.
    void instantiateTemplate() override;
    bool onMouseLeftDown(CEvent* event) override;
    bool onKeyDown(CEvent* event) override;
    bool onKeyUp(CEvent* event) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Shows the text with the caret after it and restarts the input delay; posts nothing.
    void setText(const StringW& text);
    const StringW& getText() const { return Text; }
    // -1: no limit. The current text is not shortened.
    void setMaxTextLength(s32 value) { MaxTextLength = value; }
    s32 getMaxTextLength() const { return MaxTextLength; }
    // Letters: '0' digits, 'A' letters, 'S' blanks, 'R' line breaks, 'T' tab (either case); others
    // are ignored. The empty mask accepts every character.
    void setInputMask(const String& mask);
    const String& getInputMask() const { return InputMask; }
    s32 getMaskFlags() const { return maskFlags; }
    bool acceptsChar(u32 c) const;

    s32 getCaretLine() const { return caretLine; }
    s32 getCaretColumn() const { return caretColumn; }
    TextNode* getTextPart() const { return textPart; }
    BaseNode* getCursorPart() const { return cursorPart; }
    s32 getInputDelay() const { return inputDelay; }
    void setInputDelay(s32 milliseconds) { inputDelay = milliseconds; }

    // Moves the Cursor part to the caret.
    void placeCaret();

protected:
    TextNode* textPart = nullptr;     // one reference
    BaseNode* cursorPart = nullptr;   // one reference
    s32 caretLine = 0;
    s32 caretColumn = -1;
    u32 lastSetTime = 0;
    StringW Text;
    s32 MaxTextLength = -1;
    String InputMask;
    s32 maskFlags = -1;
    s32 inputDelay = 100;

private:
    void releaseParts();
    s32 lineLength(s32 line) const;
    s32 lineCount() const;
    // Keeps the caret on a line that exists and within it: the text node may have broken its
    // lines anew since the caret was placed.
    void clampCaret();
    // The number of characters before the caret, and the caret put after that many.
    s32 caretPosition() const;
    void setCaretPosition(s32 position);
    // True while keys are still ignored after setText.
    bool inputDelayRunning() const;
    // Copies the text back, moves the cursor and posts the value-changed event.
    bool edited();
};
