// The system cursor over the main window: visibility with a show count of the engine's own,
// position in client coordinates, and colour cursors made from engine images.
#pragma once

#include "engine/scene/CursorControl.h"

struct SDL_Cursor;
struct SDL_Window;

class CCursorControlWin32 : public ICursorControl
{
public:
    explicit CCursorControlWin32(SDL_Window* window);
    ~CCursorControlWin32() override;

    // Changes the show count by one step only when the visibility changes, then puts the cursor
    // where it is so that the window hears of it.
    void setVisible(bool visible) override;
    bool isVisible() const override { return visible; }
    void setPosition(const Position2D<s32>& position) override;
    Position2D<s32> getPosition() const override { return {x, y}; }
    void updatePosition() override;
    Array<Position2D<s32>> getPositions() const override { return positions; }
    const Array<Position2D<s32>>& getPositionsRef() const override { return positions; }
    void setCursorImage(const CSoftwareImage* image, s32 hotspotX, s32 hotspotY) override;
    // Reads an image file the engine's codecs know (hotspot at its top-left corner); the arrow
    // when that fails.
    void loadCursor(const StringW& path) override;

    // The process's cursor show count: the cursor shows while it is 0 or more.
    static s32 getShowCount();

    // A new window for the same control (a video reset that makes the window again): the
    // visibility and the cursor image carry over. Null while there is no window.
    void setWindow(SDL_Window* newWindow);

private:
    void setPositionList(s32 newX, s32 newY);
    void useCursor(SDL_Cursor* cursor);
    void useArrow();

    s32 x = 0;
    s32 y = 0;
    // What each source said at the last update; a source is taken only when it changed.
    Position2D<s32> lastFromEvents{-1 << 30, -1 << 30};
    Position2D<s32> lastFromScreen{-1 << 30, -1 << 30};
    Array<Position2D<s32>> positions;
    bool visible = true;
    SDL_Window* window;
    // The cursor made here that is in use; freed when replaced.
    SDL_Cursor* cursor = nullptr;
};
