// Events: the base class, the engine's window, device, update, render and input events, and the
// checked downcast. Type ids and category bits are stable: replays store the input ids.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class IVideoDriver;
class IAudioDriver;

// Category bits; a listener sees an event only when its mask shares a bit with these.
enum EventCategory : u32
{
    EVENT_CATEGORY_DEVICE = 1,
    EVENT_CATEGORY_SYSTEM = 2,
    EVENT_CATEGORY_KEYBOARD = 4,
    EVENT_CATEGORY_MOUSE = 8,
    EVENT_CATEGORY_NODE = 32,
    EVENT_CATEGORY_SOUND = 64,
    EVENT_CATEGORY_GAME = 4096,
};

// Ids that no class instantiates; they appear only in is-kind-of chains.
enum EventBaseId : s32
{
    EVENT_ID_DEVICE = 1,
    EVENT_ID_SYSTEM = 2,
    EVENT_ID_INPUT = 3,
    EVENT_ID_KEYBOARD = 4,
    EVENT_ID_MOUSE = 5,
    EVENT_ID_NODE = 8,
    EVENT_ID_SOUND = 9,
};

class CEvent : public CRefCounted
{
public:
    // The same shared text, "#thisClassName", for every event class.
    virtual const StringW& getClassName() const;
    virtual s32 getTypeId() const = 0;
    // True for the class's own id, its ancestors' ids and 0.
    virtual bool isKindOf(s32 id) const = 0;

    u32 getCategoryMask() const { return categoryMask; }

protected:
    explicit CEvent(u32 category) : categoryMask(category) {}

    u32 categoryMask;
};

// An event class with its id and the ids of its ancestors. Classes of other subsystems (node and
// game events) derive from it the same way.
template <s32 Id, s32... Ancestors> class CEventOf : public CEvent
{
public:
    static constexpr s32 TypeId = Id;

    s32 getTypeId() const override { return Id; }
    bool isKindOf(s32 id) const override { return id == Id || id == 0 || ((id == Ancestors) || ...); }

protected:
    explicit CEventOf(u32 category) : CEvent(category) {}
};

// An event that is also a kind of Base (its ids include Base's): built on Base itself, so that
// eventCast<Base> on it reads a real Base.
template <typename Base, s32 Id> class CEventKindOf : public Base
{
public:
    static constexpr s32 TypeId = Id;
    using Base::Base;
    s32 getTypeId() const override { return Id; }
    bool isKindOf(s32 id) const override { return id == Id || Base::isKindOf(id); }
};

// The event as a T when it is one (its isKindOf holds for T's id), else null.
template <typename T> T* eventCast(CEvent* event)
{
    if (event && event->isKindOf(T::TypeId))
        return static_cast<T*>(event);
    return nullptr;
}

template <typename T> const T* eventCast(const CEvent* event)
{
    if (event && event->isKindOf(T::TypeId))
        return static_cast<const T*>(event);
    return nullptr;
}

// Device: drivers and display.

class CVideoDriverReleasedEvent : public CEventOf<11, EVENT_ID_DEVICE>
{
public:
    CVideoDriverReleasedEvent() : CEventOf(EVENT_CATEGORY_DEVICE) {}
};

class CVideoDriverCreatedEvent : public CEventOf<12, EVENT_ID_DEVICE>
{
public:
    explicit CVideoDriverCreatedEvent(IVideoDriver* newDriver)
        : CEventOf(EVENT_CATEGORY_DEVICE), driver(newDriver)
    {
    }
    IVideoDriver* driver; // no reference held
};

class CAudioDriverReleasedEvent : public CEventOf<13, EVENT_ID_DEVICE>
{
public:
    CAudioDriverReleasedEvent() : CEventOf(EVENT_CATEGORY_DEVICE) {}
};

class CAudioDriverCreatedEvent : public CEventOf<14, EVENT_ID_DEVICE>
{
public:
    explicit CAudioDriverCreatedEvent(IAudioDriver* newDriver)
        : CEventOf(EVENT_CATEGORY_DEVICE), driver(newDriver)
    {
    }
    IAudioDriver* driver; // no reference held
};

class CDisplayChangedEvent : public CEventOf<15, EVENT_ID_DEVICE>
{
public:
    CDisplayChangedEvent(s32 bits, s32 w, s32 h)
        : CEventOf(EVENT_CATEGORY_DEVICE), bitsPerPixel(bits), width(w), height(h)
    {
    }
    s32 bitsPerPixel;
    s32 width;
    s32 height;
};

class CWindowResizedEvent : public CEventOf<16, EVENT_ID_DEVICE>
{
public:
    CWindowResizedEvent(s32 w, s32 h) : CEventOf(EVENT_CATEGORY_DEVICE), width(w), height(h) {}
    s32 width;
    s32 height;
};

// System and window.

class CUpdateEvent : public CEventOf<19, EVENT_ID_SYSTEM>
{
public:
    explicit CUpdateEvent(u32 milliseconds = 1) : CEventOf(EVENT_CATEGORY_SYSTEM), step(milliseconds) {}
    u32 step; // milliseconds of this update
};

class CRenderEvent : public CEventOf<20, EVENT_ID_SYSTEM>
{
public:
    CRenderEvent() : CEventOf(EVENT_CATEGORY_SYSTEM) {}
};

class CWindowActivateEvent : public CEventOf<22, EVENT_ID_SYSTEM>
{
public:
    explicit CWindowActivateEvent(bool isActive) : CEventOf(EVENT_CATEGORY_SYSTEM), active(isActive) {}
    bool active;
};

class CApplicationActivateEvent : public CEventOf<23, EVENT_ID_SYSTEM>
{
public:
    explicit CApplicationActivateEvent(bool isActive) : CEventOf(EVENT_CATEGORY_SYSTEM), active(isActive) {}
    bool active;
};

class CEventSystemFlowCloseRequest : public CEventOf<24, EVENT_ID_SYSTEM>
{
public:
    CEventSystemFlowCloseRequest() : CEventOf(EVENT_CATEGORY_SYSTEM) {}
};

class CApplicationQuitEvent : public CEventOf<25, EVENT_ID_SYSTEM>
{
public:
    CApplicationQuitEvent() : CEventOf(EVENT_CATEGORY_SYSTEM) {}
};

// Mouse: client-area pixels of the main window.

template <s32 Id> class CMouseEventOf : public CEventOf<Id, EVENT_ID_MOUSE, EVENT_ID_INPUT>
{
public:
    CMouseEventOf(s32 nx, s32 ny, u32 nflags)
        : CEventOf<Id, EVENT_ID_MOUSE, EVENT_ID_INPUT>(EVENT_CATEGORY_MOUSE), x(nx), y(ny), flags(nflags)
    {
    }
    s32 x;
    s32 y;
    u32 flags;
};

class CMouseMoveEvent : public CMouseEventOf<26>
{
public:
    CMouseMoveEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseLeftDownEvent : public CMouseEventOf<27>
{
public:
    CMouseLeftDownEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseRightDownEvent : public CMouseEventOf<28>
{
public:
    CMouseRightDownEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseMiddleDownEvent : public CMouseEventOf<29>
{
public:
    CMouseMiddleDownEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseLeftUpEvent : public CMouseEventOf<30>
{
public:
    CMouseLeftUpEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseRightUpEvent : public CMouseEventOf<31>
{
public:
    CMouseRightUpEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseMiddleUpEvent : public CMouseEventOf<32>
{
public:
    CMouseMiddleUpEvent(s32 nx, s32 ny, u32 nflags) : CMouseEventOf(nx, ny, nflags) {}
};

class CMouseWheelEvent : public CMouseEventOf<36>
{
public:
    CMouseWheelEvent(s32 nx, s32 ny, u32 nflags, f32 notches) : CMouseEventOf(nx, ny, nflags), delta(notches)
    {
    }
    f32 delta; // wheel notches, positive away from the user
};

// Keyboard.

template <s32 Id> class CKeyEventOf : public CEventOf<Id, EVENT_ID_KEYBOARD, EVENT_ID_INPUT>
{
public:
    CKeyEventOf(u16 nCharacter, u32 nVirtualKey, bool nShift, bool nControl, u8 nReserved, bool nAlt)
        : CEventOf<Id, EVENT_ID_KEYBOARD, EVENT_ID_INPUT>(EVENT_CATEGORY_KEYBOARD), character(nCharacter),
          virtualKey(nVirtualKey), shift(nShift), control(nControl), reserved(nReserved), alt(nAlt)
    {
    }
    u16 character;  // UTF-16 unit the key produces, 0 when none
    u32 virtualKey; // Win32 virtual-key number (part of the replay format)
    bool shift;
    bool control;
    u8 reserved; // always 0
    bool alt;
};

class CKeyDownEvent : public CKeyEventOf<37>
{
public:
    CKeyDownEvent(u16 nCharacter, u32 nVirtualKey, bool nShift, bool nControl, u8 nReserved, bool nAlt)
        : CKeyEventOf(nCharacter, nVirtualKey, nShift, nControl, nReserved, nAlt)
    {
    }
};

class CKeyUpEvent : public CKeyEventOf<38>
{
public:
    CKeyUpEvent(u16 nCharacter, u32 nVirtualKey, bool nShift, bool nControl, u8 nReserved, bool nAlt)
        : CKeyEventOf(nCharacter, nVirtualKey, nShift, nControl, nReserved, nAlt)
    {
    }
};
