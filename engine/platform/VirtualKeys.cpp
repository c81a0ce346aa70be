/*
 * Maps an SDL scancode and keycode to a virtual-key number and an extended flag. getVirtualKey
 * tries its cases in a fixed order. Letters come first, by the typed keycode. Next come letters,
 * digits and function keys, computed from scancode ranges. Then the keypad table is read, choosing
 * its column by Num Lock. Last, the general table is searched. A scancode that none of these
 * matches gives VK_NONE, not extended.
 */
#include "engine/platform/VirtualKeys.h"

#include <SDL.h>

namespace
{
struct ScancodeEntry
{
    SDL_Scancode scancode;
    u32 virtualKey;
    // True for keys flagged as extended in key messages. Keypad Enter shares VK_RETURN with the
    // main Return key, and the right Control and Alt share their left keys' numbers, so only this
    // flag tells them apart.
    bool extended;
};

// Keys named by their position. Letters and the keypad are handled before this table.
constexpr ScancodeEntry kScancodes[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},
    {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, true},
    {SDL_SCANCODE_HOME, VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, true},
    {SDL_SCANCODE_END, VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, true},
    {SDL_SCANCODE_UP, VK_UP, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, true},
    {SDL_SCANCODE_HELP, VK_HELP, false},
    {SDL_SCANCODE_SELECT, VK_SELECT, false},
    {SDL_SCANCODE_EXECUTE, VK_EXECUTE, false},
    {SDL_SCANCODE_SLEEP, VK_SLEEP, false},
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, true},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, true},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN, true},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, true},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, true},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, true},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_LALT, VK_MENU, false},
    {SDL_SCANCODE_RALT, VK_MENU, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, true},
};

// The keypad's digit keys and its point: digits with Num Lock on, the navigation keys they are
// labelled with otherwise.
struct KeypadEntry
{
    SDL_Scancode scancode;
    // VK_NUMPAD0 plus the digit, or VK_DECIMAL for the point.
    u32 withNumLock;
    u32 withoutNumLock;
};

// KP_7 gives 0x67 with Num Lock on and VK_HOME (0x24) with it off. Entries are always returned as
// not extended, unlike the dedicated navigation block in kScancodes.
constexpr KeypadEntry kKeypad[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT},  {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},   {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},      {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};
} // namespace

// The keycode is tested before the scancode, so the key that types 'a' on the current layout gives
// VK_A (0x41) wherever it sits.
VirtualKeyInfo getVirtualKey(s32 scancode, s32 keycode, bool numLock)
{
    // Letters follow the layout, as the typed letter names the key; a layout whose keys type no
    // Latin letter falls back to the key's position.
    if (keycode >= 'a' && keycode <= 'z')
        return {u32(VK_A + (keycode - 'a')), false};
    // When the keycode is no Latin lowercase letter, the position among SDL's contiguous A–Z
    // scancodes is used. For example, SDL_SCANCODE_C gives VK_A + 2 = 0x43.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {u32(VK_A + (scancode - SDL_SCANCODE_A)), false};
    // The digit row by position: some layouts type symbols there without Shift.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {u32(VK_0 + 1 + (scancode - SDL_SCANCODE_1)), false};
    // SDL numbers the 0 key after 9, so it cannot share the 1–9 range above. Its VK_0 is the first
    // of the virtual-key digits.
    if (scancode == SDL_SCANCODE_0)
        return {VK_0, false};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {u32(VK_F1 + (scancode - SDL_SCANCODE_F1)), false};
    // SDL's F13–F24 block does not follow F12, so it gets its own range. The virtual keys do
    // continue on: F13 gives 0x70 + 12 = 0x7C.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return {u32(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13)), false};
    for (const KeypadEntry& entry : kKeypad)
        if (entry.scancode == scancode)
            return {numLock ? entry.withNumLock : entry.withoutNumLock, false};
    // A linear search where the first match wins. Backslash and the non-US hash key both map to
    // VK_OEM_5.
    for (const ScancodeEntry& entry : kScancodes)
        if (entry.scancode == scancode)
            return {entry.virtualKey, entry.extended};
    // Any unmatched scancode gives VK_NONE and false, by the struct's defaults.
    return {};
}
