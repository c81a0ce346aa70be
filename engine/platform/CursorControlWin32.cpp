#include "engine/platform/CursorControlWin32.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"

#include <SDL.h>

#include <vector>

namespace
{
// The system keeps one count for the process: each show adds one, each hide takes one away.
s32 showCount = 0;

// Cursors larger than this are refused by most displays and would only cost memory.
constexpr u32 kMaxCursorSide = 256;
} // namespace

CCursorControlWin32::CCursorControlWin32(SDL_Window* cursorWindow) : window(cursorWindow) {}

CCursorControlWin32::~CCursorControlWin32()
{
    if (cursor)
    {
        // Put the arrow back before freeing the cursor in use.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor);
    }
}

s32 CCursorControlWin32::getShowCount()
{
    return showCount;
}

void CCursorControlWin32::setWindow(SDL_Window* newWindow)
{
    window = newWindow;
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // The system cursor belongs to the process, not the window; set it again all the same, so
    // that the new window starts with what the control says.
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    SDL_ShowCursor(showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    updatePosition();
}

void CCursorControlWin32::setVisible(bool newVisible)
{
    if (newVisible == visible)
        return;
    visible = newVisible;
    showCount += visible ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    updatePosition();
    setPosition({x, y});
}

void CCursorControlWin32::setPositionList(s32 newX, s32 newY)
{
    x = newX;
    y = newY;
    positions.clear();
    positions.append({newX, newY});
}

void CCursorControlWin32::setPosition(const Position2D<s32>& position)
{
    if (window)
        SDL_WarpMouseInWindow(window, position.x, position.y);
    setPositionList(position.x, position.y);
}

void CCursorControlWin32::updatePosition()
{
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Two sources, each taken when it changed: the window's own motion events, and the position on
    // the screen made relative to the window's client area. The screen position is a cache that
    // only raw device input and this process's own warps renew (another client's warp leaves it
    // behind); the motion events only come while the pointer is over the window.
    Position2D<s32> seen{x, y};
    Position2D<s32> fromEvents = lastFromEvents;
    if (SDL_GetMouseFocus() == window)
    {
        int insideX = 0, insideY = 0;
        SDL_GetMouseState(&insideX, &insideY);
        fromEvents = {insideX, insideY};
    }
    int screenX = 0, screenY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&screenX, &screenY);
    SDL_GetWindowPosition(window, &windowX, &windowY);
    const Position2D<s32> fromScreen{screenX - windowX, screenY - windowY};
    if (fromEvents != lastFromEvents)
        seen = fromEvents;
    else if (fromScreen != lastFromScreen)
        seen = fromScreen;
    lastFromEvents = fromEvents;
    lastFromScreen = fromScreen;
    setPositionList(seen.x, seen.y);
}

void CCursorControlWin32::useCursor(SDL_Cursor* made)
{
    SDL_SetCursor(made);
    if (cursor)
        SDL_FreeCursor(cursor);
    cursor = made;
}

void CCursorControlWin32::useArrow()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrow)
        useCursor(arrow);
}

void CCursorControlWin32::setCursorImage(const CSoftwareImage* image, s32 hotspotX, s32 hotspotY)
{
    if (!image)
        useArrow();
    else if (image->getData() && SDL_WasInit(SDL_INIT_VIDEO) && image->getWidth() > 0 &&
             image->getWidth() <= kMaxCursorSide && image->getHeight() > 0 &&
             image->getHeight() <= kMaxCursorSide)
    {
        const u32 width = image->getWidth();
        const u32 height = image->getHeight();
        std::vector<u32> pixels(size_t(width) * height);
        image->copyToBuffer(pixels.data(), width, height, ColorFormat::A8R8G8B8, width * 4);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(width), int(height), 32,
                                                                  int(width * 4), SDL_PIXELFORMAT_ARGB8888);
        if (surface)
        {
            const s32 hx = hotspotX < 0 ? 0 : hotspotX >= s32(width) ? s32(width) - 1 : hotspotX;
            const s32 hy = hotspotY < 0 ? 0 : hotspotY >= s32(height) ? s32(height) - 1 : hotspotY;
            // A cursor that cannot be made leaves the one in use.
            if (SDL_Cursor* made = SDL_CreateColorCursor(surface, hx, hy))
                useCursor(made);
            SDL_FreeSurface(surface);
        }
    }
    updatePosition();
}

void CCursorControlWin32::loadCursor(const StringW& path)
{
    CSoftwareImage* image = nullptr;
    if (IReadFile* file = createReadFile(path))
    {
        image = CServiceRegistry::getInstance()->getImageCodecs()->loadImage(file, ContentRef());
        file->drop();
    }
    if (image && image->getData())
        setCursorImage(image, 0, 0);
    else
        useArrow();
    if (image)
        image->drop();
}
