// SDL events in, window messages out: no display needed.
#include "engine/platform/MessageTranslator.h"
#include "engine/platform/VirtualKeys.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds a fresh translator on each call, so no state carries over between checks. windowId
// defaults to 0, the same window id the make...Event helpers use by default. When merged is given,
// it receives translate's result: whether the next event was taken into the output.
Array<WindowMessage> translate(const SDL_Event& event, const SDL_Event* next = nullptr,
                               bool* merged = nullptr, u32 windowId = 0)
{
    CMessageTranslator translator;
    translator.setWindowId(windowId);
    Array<WindowMessage> out;
    const bool took = translator.translate(event, next, out);
    if (merged)
        *merged = took;
    return out;
}
} // namespace

// Maps scancode, keycode and NumLock state to virtual-key numbers. Digits and letters take their
// character codes (0 is 48, A is 65), function keys run from 112 for F1 to 123 for F12, and an
// unknown key gives 0 with no extended flag.
TEST(VirtualKeys, TableOfKeys)
{
    struct Case
    {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        bool numLock;
        u32 virtualKey;
        bool extended;
    };
    // Letters follow the keycode when it is a Latin letter and fall back to the scancode
    // otherwise. The digit row follows the scancode. Keypad keys depend on NumLock: with it on,
    // KP_7 is 0x67 and the period is VK_DECIMAL; with it off they act as Home and Delete. Extended
    // is set for the keypad's Enter, right Control and the navigation keys.
    const Case cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, 8, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, false, 9, false},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, 13, false},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, 13, true},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, 16, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, 17, true},
        {SDL_SCANCODE_LALT, SDLK_LALT, false, 18, false},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 27, false},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, false, 32, false},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, false, 33, true},
        {SDL_SCANCODE_END, SDLK_END, false, 35, true},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, false, 37, true},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, false, 40, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, false, 46, true},
        {SDL_SCANCODE_0, SDLK_0, false, 48, false},
        {SDL_SCANCODE_9, SDLK_9, false, 57, false},
        // A layout that types a symbol on the digit row keeps the digit's number.
        {SDL_SCANCODE_1, SDLK_AMPERSAND, false, 49, false},
        {SDL_SCANCODE_A, SDLK_a, false, 65, false},
        {SDL_SCANCODE_Z, SDLK_z, false, 90, false},
        // A layout with A and Q swapped: the key that types 'a' is VK 'A'.
        {SDL_SCANCODE_Q, SDLK_a, false, 65, false},
        // A layout whose letters are not Latin falls back to the key's position.
        {SDL_SCANCODE_F, SDL_Keycode(0x0430), false, 70, false},
        {SDL_SCANCODE_F1, SDLK_F1, false, 112, false},
        {SDL_SCANCODE_F12, SDLK_F12, false, 123, false},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, true, 0x67, false},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, false, VK_HOME, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, VK_DECIMAL, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, VK_DELETE, false},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, 0xBA, false},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, 0xC0, false},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, 0, false},
    };
    for (const Case& c : cases)
    {
        // One lookup per row; the scancode's name labels any failing row.
        const VirtualKeyInfo info = getVirtualKey(c.scancode, c.keycode, c.numLock);
        EXPECT_EQ(info.virtualKey, c.virtualKey) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(info.extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(MessageTranslator, KeyDownTakesTheTypedCharacterFromTheNextEvent)
{
    // Shift is held, and the text event right after it carries the typed 'A'.
    const SDL_Event down = makeKeyEvent(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    const SDL_Event text = makeTextEvent("A");
    bool merged = false;
    Array<WindowMessage> out = translate(down, &text, &merged);
    // The key-down and its text become a single message, not a key-down followed by a character
    // message.
    ASSERT_EQ(out.getSize(), 1u);
    EXPECT_TRUE(merged);
    EXPECT_EQ(out[0].message, u32(WM_KEYDOWN));
    EXPECT_EQ(out[0].wParam, 65u);
    EXPECT_EQ(out[0].character, u'A');
    EXPECT_EQ(out[0].keyState, KEY_STATE_SHIFT);
    // lParam holds only the 1 in its low bits: a first press without Alt sets no context,
    // extended, previous or transition bit.
    EXPECT_EQ(out[0].lParam, 1u);

    // Non-ASCII text becomes UTF-16; a character beyond 16 bits keeps its first unit.
    const SDL_Event eAcute = makeTextEvent("\xC3\xA9");
    // Two UTF-8 bytes give a single UTF-16 unit, 0x00E9.
    out = translate(makeKeyEvent(true, SDL_SCANCODE_2, SDLK_2), &eAcute);
    EXPECT_EQ(out[0].character, u'\u00E9');
    const SDL_Event emoji = makeTextEvent("\xF0\x9F\x98\x80");
    out = translate(makeKeyEvent(true, SDL_SCANCODE_2, SDLK_2), &emoji);
    // Four UTF-8 bytes need a surrogate pair, and the key message keeps the high unit, 0xD83D.
    EXPECT_EQ(out[0].character, 0xD83D);

    // Another event next is left alone; a key without text types nothing.
    const SDL_Event motion = makeMotionEvent(1, 2);
    // A motion event is not text, so merged stays false and the caller must still handle that
    // event itself.
    out = translate(makeKeyEvent(true, SDL_SCANCODE_F5, SDLK_F5), &motion, &merged);
    EXPECT_FALSE(merged);
    EXPECT_EQ(out[0].character, 0);
}

TEST(MessageTranslator, ControlCharactersOfKeysWithoutText)
{
    struct Case
    {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        Uint16 mod;
        wchar character;
    };
    // Keys that produce no text event still get a character. Backspace, Tab, both Enter keys and
    // Escape get their control codes. Control with a letter gives the letter's position in the
    // alphabet (C gives 3). Control with Backspace gives 0x7F, and an arrow key gives nothing.
    const Case cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27},
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 3},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, 0x7F},
        {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0},
    };
    for (const Case& c : cases)
    {
        // No next event is passed, so the character comes from the key alone.
        Array<WindowMessage> out = translate(makeKeyEvent(true, c.scancode, c.keycode, c.mod));
        ASSERT_EQ(out.getSize(), 1u);
        EXPECT_EQ(out[0].character, c.character) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(MessageTranslator, AltKeysAreSystemKeys)
{
    // Alt+Return: a system key-down with the context bit and nothing else set.
    Array<WindowMessage> out = translate(makeKeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
    // With Alt held, the message is a system key-down instead of WM_KEYDOWN.
    EXPECT_EQ(out[0].message, u32(WM_SYSKEYDOWN));
    EXPECT_EQ(out[0].wParam, 13u);
    EXPECT_EQ(out[0].lParam, 1u | KEY_LPARAM_CONTEXT);
    EXPECT_EQ(out[0].keyState, KEY_STATE_ALT);

    // Repeating while held sets the previous-state bit.
    out = translate(makeKeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 0, true));
    // The last argument of makeKeyEvent marks the event as an auto-repeat.
    EXPECT_EQ(out[0].lParam, 1u | KEY_LPARAM_CONTEXT | KEY_LPARAM_PREVIOUS);

    // The keypad's Enter is an extended key.
    out = translate(makeKeyEvent(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT));
    EXPECT_EQ(out[0].lParam, 1u | KEY_LPARAM_CONTEXT | KEY_LPARAM_EXTENDED);

    // Alt itself, F10 and their releases are system keys; Control with Alt is not.
    EXPECT_EQ(translate(makeKeyEvent(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT))[0].message,
              u32(WM_SYSKEYDOWN));
    EXPECT_EQ(translate(makeKeyEvent(false, SDL_SCANCODE_LALT, SDLK_LALT))[0].message, u32(WM_SYSKEYUP));
    EXPECT_EQ(translate(makeKeyEvent(true, SDL_SCANCODE_F10, SDLK_F10))[0].message, u32(WM_SYSKEYDOWN));
    // Alt together with Control does not make a system key, so X stays an ordinary key-down.
    EXPECT_EQ(translate(makeKeyEvent(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL))[0].message,
              u32(WM_KEYDOWN));

    // The right Alt that types a character is the layout's AltGr: an ordinary key with its text.
    const SDL_Event at = makeTextEvent("@");
    // Right Alt followed by a text event counts as AltGr: the result is a plain key-down carrying
    // the typed character.
    out = translate(makeKeyEvent(true, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), &at);
    EXPECT_EQ(out[0].message, u32(WM_KEYDOWN));
    EXPECT_EQ(out[0].character, u'@');
}

TEST(MessageTranslator, KeyUpCarriesTheReleaseBits)
{
    Array<WindowMessage> out = translate(makeKeyEvent(false, SDL_SCANCODE_A, SDLK_a));
    ASSERT_EQ(out.getSize(), 1u);
    EXPECT_EQ(out[0].message, u32(WM_KEYUP));
    // A release sets both the previous-state bit and the transition bit on top of the count of 1.
    EXPECT_EQ(out[0].lParam, 1u | KEY_LPARAM_PREVIOUS | KEY_LPARAM_TRANSITION);
    EXPECT_EQ(out[0].character, 0);
}

TEST(MessageTranslator, MouseAndWheel)
{
    // 70000 is outside the 16-bit range a coordinate has once packed into lParam.
    Array<WindowMessage> out = translate(makeMotionEvent(-5, 70000));
    ASSERT_EQ(out.getSize(), 1u);
    EXPECT_EQ(out[0].message, u32(WM_MOUSEMOVE));
    // getParamX reads the coordinate back as signed, so -5 survives the packing.
    EXPECT_EQ(getParamX(out[0].lParam), -5);
    EXPECT_EQ(getParamY(out[0].lParam), 32767); // saturates, never wraps

    const struct
    {
        Uint8 button;
        bool down;
        u32 message;
    } buttons[] = {{SDL_BUTTON_LEFT, true, WM_LBUTTONDOWN},   {SDL_BUTTON_LEFT, false, WM_LBUTTONUP},
                   {SDL_BUTTON_RIGHT, true, WM_RBUTTONDOWN},  {SDL_BUTTON_RIGHT, false, WM_RBUTTONUP},
                   {SDL_BUTTON_MIDDLE, true, WM_MBUTTONDOWN}, {SDL_BUTTON_MIDDLE, false, WM_MBUTTONUP}};
    // Each button's press and release map to their own message, with the position packed into
    // lParam.
    for (const auto& b : buttons)
    {
        out = translate(makeButtonEvent(b.down, b.button, 12, 34));
        ASSERT_EQ(out.getSize(), 1u);
        EXPECT_EQ(out[0].message, b.message);
        EXPECT_EQ(getParamX(out[0].lParam), 12);
        EXPECT_EQ(getParamY(out[0].lParam), 34);
    }
    // Extra buttons give no message at all.
    EXPECT_EQ(translate(makeButtonEvent(true, SDL_BUTTON_X1, 0, 0)).getSize(), 0u);

    out = translate(makeWheelEvent(1.0f, 7, 8));
    ASSERT_EQ(out.getSize(), 1u);
    EXPECT_EQ(out[0].message, u32(WM_MOUSEWHEEL));
    // The wheel delta sits in the high 16 bits of wParam. Casting to u16 and then s16 reads it as
    // signed, so one notch reads 120, and a flipped notch, stored as 0xFF88, reads -120.
    EXPECT_EQ(s16(u16(out[0].wParam >> 16)), 120);
    EXPECT_EQ(getParamX(out[0].lParam), 7);
    SDL_Event flipped = makeWheelEvent(1.0f, 0, 0);
    // A flipped wheel reverses the sign of the delta.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(s16(u16(translate(flipped)[0].wParam >> 16)), -120);
    EXPECT_EQ(translate(makeWheelEvent(0.0f, 0, 0)).getSize(), 0u); // horizontal only
}

TEST(MessageTranslator, WindowEvents)
{
    struct Case
    {
        Uint8 kind;
        std::vector<u32> messages;
        std::vector<u32> wParams;
    };
    // Each window event kind maps to an ordered list of messages and wParams, compared index by
    // index. Gaining focus activates the application before the window. Losing it first drops
    // capture, then deactivates the window, then the application. Size changes, restores and
    // maximizing all give WM_SIZE; moving and the pointer entering give nothing.
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, {WM_PAINT}, {0}},
        {SDL_WINDOWEVENT_MINIMIZED, {WM_SIZE}, {SIZE_MINIMIZED}},
        {SDL_WINDOWEVENT_RESTORED, {WM_SIZE}, {SIZE_RESTORED}},
        {SDL_WINDOWEVENT_MAXIMIZED, {WM_SIZE}, {SIZE_MAXIMIZED}},
        {SDL_WINDOWEVENT_SIZE_CHANGED, {WM_SIZE}, {SIZE_RESTORED}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, {WM_ACTIVATEAPP, WM_ACTIVATE}, {1, WA_ACTIVE}},
        {SDL_WINDOWEVENT_FOCUS_LOST, {WM_CAPTURECHANGED, WM_ACTIVATE, WM_ACTIVATEAPP}, {0, WA_INACTIVE, 0}},
        {SDL_WINDOWEVENT_CLOSE, {WM_SYSCOMMAND}, {SC_CLOSE}},
        {SDL_WINDOWEVENT_MOVED, {}, {}},
        {SDL_WINDOWEVENT_ENTER, {}, {}},
    };
    for (const Case& c : cases)
    {
        // The 640 by 480 data fields are passed, but only message and wParam are checked.
        Array<WindowMessage> out = translate(makeWindowEvent(c.kind, 0, 640, 480));
        ASSERT_EQ(out.getSize(), c.messages.size()) << int(c.kind);
        for (u32 i = 0; i < out.getSize(); ++i)
        {
            EXPECT_EQ(out[i].message, c.messages[i]) << int(c.kind);
            EXPECT_EQ(out[i].wParam, c.wParams[i]) << int(c.kind);
        }
    }

    // A quit request from outside (a signal) is no close button: it terminates.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    Array<WindowMessage> out = translate(quit);
    ASSERT_EQ(out.getSize(), 1u);
    EXPECT_EQ(out[0].message, u32(WM_APP_TERMINATE));
}

TEST(MessageTranslator, EventsOfOtherWindowsAndStrayTextAreLeftOut)
{
    // The translator belongs to window 4, so a key from window 9 gives no message while the same
    // key from window 4 gives one.
    EXPECT_EQ(
        translate(makeKeyEvent(true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 9), nullptr, nullptr, 4).getSize(),
        0u);
    EXPECT_EQ(translate(makeWindowEvent(SDL_WINDOWEVENT_CLOSE, 9), nullptr, nullptr, 4).getSize(), 0u);
    EXPECT_EQ(
        translate(makeKeyEvent(true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 4), nullptr, nullptr, 4).getSize(),
        1u);
    // Text addressed to another window is dropped as well.
    EXPECT_EQ(translate(makeTextEvent("x", 9), nullptr, nullptr, 4).getSize(), 0u);
}

TEST(MessageTranslator, TextWithoutItsKeyBecomesCharacterMessages)
{
    // An input method's text, a compose sequence's: one message a UTF-16 unit.
    Array<WindowMessage> out = translate(makeTextEvent("e\xC3\xAB\xF0\x9F\x98\x80"));
    // The three characters take one, one and two UTF-16 units: 'e', 0xEB, and the surrogate pair
    // 0xD83D, 0xDE00.
    ASSERT_EQ(out.getSize(), 4u);
    const wchar expected[] = {u'e', 0xEB, 0xD83D, 0xDE00};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(out[i].message, u32(WM_CHAR));
        EXPECT_EQ(out[i].character, expected[i]);
    }

    // A key whose text is longer than one unit: the key takes the first, the rest follow.
    const SDL_Event text = makeTextEvent("ab");
    bool merged = false;
    out = translate(makeKeyEvent(true, SDL_SCANCODE_A, SDLK_a), &text, &merged);
    EXPECT_TRUE(merged);
    // Two messages, not three: the 'a' rides only on the key-down and is not sent again as a
    // WM_CHAR.
    ASSERT_EQ(out.getSize(), 2u);
    EXPECT_EQ(out[0].message, u32(WM_KEYDOWN));
    EXPECT_EQ(out[0].character, u'a');
    EXPECT_EQ(out[1].message, u32(WM_CHAR));
    EXPECT_EQ(out[1].character, u'b');
}
