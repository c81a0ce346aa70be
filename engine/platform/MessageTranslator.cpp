/*
 * Translates SDL events into the engine's window messages, appending zero or more WindowMessage
 * values to the caller's array for each event. translate dispatches on the event type and uses
 * isOurs to drop events of other windows; window events go to translateWindowEvent and key events
 * go to translateKey. A key-down may look at the next queued event. When that event is text input
 * for this window, its first unit becomes the key's character, any further units follow as WM_CHAR
 * messages, and translate returns true so the caller drops the event. Text input that no key-down
 * merged becomes WM_CHAR messages on its own.
 */
#include "engine/platform/MessageTranslator.h"

#include "engine/platform/SystemText.h"
#include "engine/platform/VirtualKeys.h"

#include <SDL.h>

#include <cmath>

namespace
{
// Only the type and the two parameters are set; every other field stays as WindowMessage's default
// construction leaves it.
WindowMessage makeMessage(u32 message, u32 wParam = 0, u32 lParam = 0)
{
    WindowMessage result;
    result.message = message;
    result.wParam = wParam;
    result.lParam = lParam;
    return result;
}

// The character the key types when no text-input event brings one: the control characters that
// a keyboard layout gives for these keys, which SDL does not report as text.
wchar getControlCharacter(u32 virtualKey, bool control, bool alt)
{
    // Backspace depends on Control, while Tab, Return and Escape give the same code whatever
    // modifiers are held.
    switch (virtualKey)
    {
    case VK_BACK:
        return control ? 0x7F : 0x08;
    case VK_TAB:
        return 0x09;
    case VK_RETURN:
        return 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    default:
        break;
    }
    // With Control and without Alt, each letter maps to its position from 1 to 26: VK_A gives 1
    // and VK_A + 2 gives 3. Holding Alt as well means the letter types nothing here.
    if (control && !alt && virtualKey >= VK_A && virtualKey < VK_A + 26)
        return wchar(virtualKey - VK_A + 1);
    // 0 means the key carries no character in its key message.
    return 0;
}

// Typed text from the first skipped units on, one WM_CHAR a UTF-16 unit.
void appendCharacters(const char* utf8, u32 skipped, Array<WindowMessage>& out)
{
    // The whole text is converted first, so skipped counts units of the converted string, not
    // UTF-8 bytes.
    const StringW text = fromUtf8(utf8);
    for (u32 i = skipped; i < text.length(); ++i)
    {
        // The unit goes into both wParam and character, so a handler reading either one sees it.
        WindowMessage message = makeMessage(WM_CHAR, text[i]);
        message.character = text[i];
        out.append(message);
    }
}

VirtualKeyInfo lookUp(const SDL_Keysym& keysym)
{
    return getVirtualKey(s32(keysym.scancode), s32(keysym.sym), (keysym.mod & KMOD_NUM) != 0);
}
} // namespace

wchar getFirstUtf16Unit(const char* utf8)
{
    if (!utf8)
        return 0;
    const u8* p = reinterpret_cast<const u8*>(utf8);
    u32 c = p[0];
    u32 extra = 0;
    // A byte below 0x80 is a complete character and is its own unit.
    if (c < 0x80)
        return wchar(c);
    // The lead byte gives the sequence length and its payload bits: 110xxxxx has one continuation
    // byte, 1110xxxx two and 11110xxx three. A stray continuation byte or any other lead gives
    // U+FFFD.
    if ((c & 0xE0) == 0xC0)
    {
        c &= 0x1F;
        extra = 1;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        c &= 0x0F;
        extra = 2;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        c &= 0x07;
        extra = 3;
    }
    else
        return 0xFFFD;
    for (u32 i = 1; i <= extra; ++i)
    {
        // Each continuation byte must match 10xxxxxx. A NUL terminator fails this test, so a
        // truncated sequence stops here instead of reading past the string.
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        // For example, E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Values beyond the Unicode range and surrogate code points encoded directly are not
    // characters.
    if (c >= 0x110000 || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    // Only the high surrogate fits in one unit: U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D.
    if (c >= 0x10000)
        return wchar(0xD800 + ((c - 0x10000) >> 10));
    return wchar(c);
}

u32 CMessageTranslator::getRaiseEventType()
{
    // Registered once; SDL hands out user event numbers without needing to be initialised.
    static const u32 type = SDL_RegisterEvents(1);
    return type;
}

bool CMessageTranslator::translate(const SDL_Event& event, const SDL_Event* next,
                                   Array<WindowMessage>& out) const
{
    // Only the key branch can return true; every other branch returns false, so the caller never
    // drops the following event for them.
    switch (event.type)
    {
    case SDL_QUIT:
        // A request to end from outside (a signal): unlike the window's button, nothing may keep
        // the program running.
        out.append(makeMessage(WM_APP_TERMINATE));
        return false;
    case SDL_TEXTINPUT:
        // Text that no key-down took: a key the engine has no number for, a compose sequence, an
        // input method or an on-screen keyboard.
        if (isOurs(event.text.windowID))
            appendCharacters(event.text.text, 0, out);
        return false;
    case SDL_WINDOWEVENT:
        if (isOurs(event.window.windowID))
            translateWindowEvent(event, out);
        return false;
    case SDL_DISPLAYEVENT:
        // Only connections and disconnections are reported. The message carries display 0's
        // desktop mode: bits per pixel in wParam, and width and height packed into lParam.
        if (event.display.event == SDL_DISPLAYEVENT_CONNECTED ||
            event.display.event == SDL_DISPLAYEVENT_DISCONNECTED)
        {
            SDL_DisplayMode mode{};
            SDL_GetDesktopDisplayMode(0, &mode);
            out.append(
                makeMessage(WM_DISPLAYCHANGE, SDL_BITSPERPIXEL(mode.format), makeLongParam(mode.w, mode.h)));
        }
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!isOurs(event.key.windowID))
            return false;
        return translateKey(event, next, out);
    case SDL_MOUSEMOTION:
        if (isOurs(event.motion.windowID))
            out.append(makeMessage(WM_MOUSEMOVE, 0, makePointParam(event.motion.x, event.motion.y)));
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (!isOurs(event.button.windowID))
            return false;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        u32 message = WM_NULL;
        switch (event.button.button)
        {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            return false; // the side buttons mean nothing to the engine
        }
        out.append(makeMessage(message, 0, makePointParam(event.button.x, event.button.y)));
        return false;
    }
    case SDL_MOUSEWHEEL:
    {
        if (!isOurs(event.wheel.windowID))
            return false;
        // preciseY keeps fractional scrolls. Flipped devices report the opposite sign, so the
        // value is negated to keep positive meaning away from the user.
        f32 notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // 120 units a notch, positive away from the user; horizontal scrolling has no message here.
        const s32 units = s32(std::lround(notches * 120.0f));
        // A scroll that rounds to zero sends nothing: 0.004 notches gives 0.48 units, which rounds
        // to 0.
        if (units == 0)
            return false;
        // The delta travels as a signed 16-bit value in wParam's high word, so it is clamped
        // first. For example, -1.5 notches gives -180, stored as 0xFF4C.
        const s32 clamped = units < -32768 ? -32768 : units > 32767 ? 32767 : units;
        out.append(makeMessage(WM_MOUSEWHEEL, u32(u16(s16(clamped))) << 16,
                               makePointParam(event.wheel.mouseX, event.wheel.mouseY)));
        return false;
    }
    default:
        // User event types are numbers handed out at run time, not constants, so the raise type is
        // matched here, after every fixed case. Its window ID is not checked.
        if (event.type == getRaiseEventType())
            out.append(makeMessage(WM_APP_RAISE));
        return false;
    }
}

void CMessageTranslator::translateWindowEvent(const SDL_Event& event, Array<WindowMessage>& out) const
{
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_EXPOSED:
        out.append(makeMessage(WM_PAINT));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.append(makeMessage(WM_SIZE, SIZE_RESTORED,
                               makeLongParam(u32(event.window.data1), u32(event.window.data2))));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.append(makeMessage(WM_SIZE, SIZE_MINIMIZED));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.append(makeMessage(WM_SIZE, SIZE_MAXIMIZED));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.append(makeMessage(WM_SIZE, SIZE_RESTORED));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // On gaining focus the application-level activation comes before the window's. Losing
        // focus sends them in the reverse order, after the capture change.
        out.append(makeMessage(WM_ACTIVATEAPP, 1));
        out.append(makeMessage(WM_ACTIVATE, WA_ACTIVE));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Another window takes the input, and with it the mouse capture.
        out.append(makeMessage(WM_CAPTURECHANGED));
        out.append(makeMessage(WM_ACTIVATE, WA_INACTIVE));
        out.append(makeMessage(WM_ACTIVATEAPP, 0));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.append(makeMessage(WM_SYSCOMMAND, SC_CLOSE));
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
    {
        SDL_DisplayMode mode{};
        // data1 holds the index of the display the window moved to, and that display's desktop
        // mode is reported.
        SDL_GetDesktopDisplayMode(event.window.data1, &mode);
        out.append(
            makeMessage(WM_DISPLAYCHANGE, SDL_BITSPERPIXEL(mode.format), makeLongParam(mode.w, mode.h)));
        break;
    }
    default:
        break;
    }
}

bool CMessageTranslator::translateKey(const SDL_Event& event, const SDL_Event* next,
                                      Array<WindowMessage>& out) const
{
    const SDL_Keysym& keysym = event.key.keysym;
    const VirtualKeyInfo key = lookUp(keysym);
    // A key with no virtual-key number sends no key message. Any text it types still arrives as
    // its own text-input event, which is then not merged.
    if (key.virtualKey == VK_NONE)
        return false;
    const bool down = event.type == SDL_KEYDOWN;
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool control = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;

    bool merged = false;
    wchar character = 0;
    if (down)
    {
        // A text-input event for this window queued directly after the key-down is taken as the
        // text this key typed.
        if (next && next->type == SDL_TEXTINPUT && isOurs(next->text.windowID))
        {
            character = getFirstUtf16Unit(next->text.text);
            merged = true;
        }
        else
            character = getControlCharacter(key.virtualKey, control, alt);
    }

    // Keys pressed with Alt (and without Control) are system keys, as are F10 and Alt itself. The
    // right Alt that types a character is the layout's AltGr, an ordinary key.
    const bool leftAlt = (keysym.mod & KMOD_LALT) != 0;
    const bool rightAlt = (keysym.mod & KMOD_RALT) != 0;
    // Right Alt counts as AltGr only when it produced text and left Alt is not also held. The key
    // then stays an ordinary key-down that carries its character.
    const bool altGrTyping = rightAlt && !leftAlt && merged;
    bool system = (alt && !control && !altGrTyping) || key.virtualKey == VK_F10;
    // Releasing Alt becomes a system key-up whatever the other modifiers are, unless Control is
    // held.
    if (!down && key.virtualKey == VK_MENU && !control)
        system = true;

    u32 lParam = 1;
    if (key.extended)
        lParam |= KEY_LPARAM_EXTENDED;
    if (system && alt)
        lParam |= KEY_LPARAM_CONTEXT;
    // A release sets both the previous-state and transition flags. An auto-repeat sets only
    // previous-state, marking the key as already down.
    if (!down)
        lParam |= KEY_LPARAM_PREVIOUS | KEY_LPARAM_TRANSITION;
    else if (event.key.repeat)
        lParam |= KEY_LPARAM_PREVIOUS;

    WindowMessage message;
    message.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    message.wParam = key.virtualKey;
    message.lParam = lParam;
    // System keys never carry a character, so Alt shortcuts type nothing even when text was
    // merged.
    message.character = system ? 0 : character;
    message.keyState =
        u8((shift ? KEY_STATE_SHIFT : 0) | (control ? KEY_STATE_CONTROL : 0) | (alt ? KEY_STATE_ALT : 0));
    out.append(message);
    // An input method may commit several characters with one key.
    if (merged && !system)
        appendCharacters(next->text.text, 1, out);
    // The result is true whenever next was used, even when a system key discarded its text, so the
    // caller must drop next in that case too.
    return merged;
}
