// The application's control of the system mouse cursor over its window.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Dimension2D.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class CSoftwareImage;

class ICursorControl : public virtual CRefCounted
{
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Client coordinates of the window.
    virtual void setPosition(const Position2D<s32>& position) = 0;
    // The position of the last update or set, not the live one.
    virtual Position2D<s32> getPosition() const = 0;
    // Samples the live position.
    virtual void updatePosition() = 0;
    virtual Array<Position2D<s32>> getPositions() const = 0;
    virtual const Array<Position2D<s32>>& getPositionsRef() const = 0;
    // No image restores the standard arrow.
    virtual void setCursorImage(const CSoftwareImage* image, s32 hotspotX, s32 hotspotY) = 0;
    virtual void loadCursor(const StringW& path) { (void)path; }
};
