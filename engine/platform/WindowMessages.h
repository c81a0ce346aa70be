// The window messages the application's window procedure handles, as numbered by the desktop
// window protocol the engine was first written for. The SDL events of the window are turned into
// these (MessageTranslator.h) so that one handler decides what each means for the engine.
#pragma once

#include "engine/core/Types.h"

enum WindowMessageId : u32
{
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ACTIVATEAPP = 0x001C,
    WM_DISPLAYCHANGE = 0x007E,
    WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_CAPTURECHANGED = 0x0215,
    // Our own: another start of the program asks this one to show its window.
    WM_APP_RAISE = 0x8001,
    // Our own: the process is asked to end (a signal), unlike the window's close button.
    WM_APP_TERMINATE = 0x8002,
};

// WM_SIZE kinds (wParam).
enum : u32
{
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SIZE_MAXHIDE = 4,
};

// WM_ACTIVATE states (low word of wParam); the high word is the minimised flag.
enum : u32
{
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
};

// WM_SYSCOMMAND commands (wParam AND 0xFFF0).
enum : u32
{
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// Bits of a key message's lParam.
enum : u32
{
    KEY_LPARAM_REPEAT_MASK = 0x0000FFFFu,
    KEY_LPARAM_EXTENDED = 1u << 24,
    KEY_LPARAM_CONTEXT = 1u << 29,  // Alt held
    KEY_LPARAM_PREVIOUS = 1u << 30, // the key was down already (auto-repeat)
    KEY_LPARAM_TRANSITION = 1u << 31,
};

// Modifier state that travels with a key message: what the keyboard-state table holds for the
// shift, control and menu (Alt) keys when the key event happened.
enum : u8
{
    KEY_STATE_SHIFT = 1,
    KEY_STATE_CONTROL = 2,
    KEY_STATE_ALT = 4,
};

struct WindowMessage
{
    u32 message = WM_NULL;
    u32 wParam = 0;
    u32 lParam = 0;
    // Key messages: the UTF-16 unit the key typed (0 when none) and the modifier state; WM_CHAR:
    // a typed unit that came without a key of its own.
    wchar character = 0;
    u8 keyState = 0;
};

// lParam of mouse messages: signed 16-bit client coordinates, x in the low word.
inline u32 makePointParam(s32 x, s32 y)
{
    // Far outside the window a coordinate saturates rather than wrapping to the other side.
    auto word = [](s32 v) { return u32(u16(s16(v < -32768 ? -32768 : v > 32767 ? 32767 : v))); };
    return word(x) | (word(y) << 16);
}

inline s32 getParamX(u32 lParam)
{
    return s16(u16(lParam & 0xFFFFu));
}

inline s32 getParamY(u32 lParam)
{
    return s16(u16(lParam >> 16));
}

inline u32 makeLongParam(u32 low, u32 high)
{
    return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
