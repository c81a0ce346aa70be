// A driver texture made from a software image. The null driver makes none; each real driver has
// its own texture class.
#pragma once

#include "engine/core/Dimension2D.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/image/ColorFormat.h"

class CSoftwareImage;

class ITexture : public CRefCounted
{
public:
    // Level 0 pixels in the texture's colour format, or null when the lock failed.
    virtual void* lock(bool readOnly = false) = 0;
    // Ends a lock; a lock that was not read-only uploads the changed pixels.
    virtual void unlock() = 0;
    // The size of the image the texture was made from.
    virtual const Dimension2D<u32>& getOriginalSize() const = 0;
    // The size as stored: at least the image size, the picture in its upper-left corner, unless a
    // device capped it below the image (see textureSpan).
    virtual const Dimension2D<u32>& getSize() const = 0;
    virtual s32 getDriverType() const = 0;
    virtual ColorFormat getColorFormat() const = 0;
    // Bytes per row of the locked pixels.
    virtual u32 getPitch() const = 0;
    virtual bool hasMipMaps() const = 0;
    virtual void regenerateMipMapLevels() = 0;
    virtual bool isRenderTarget() const = 0;
    // The kept source image, or null once dropped; no reference added.
    virtual CSoftwareImage* getImage() const = 0;
    virtual void dropImage() = 0;
    virtual bool isFrameBufferObject() const = 0;
    virtual void bindRTT() = 0;
    virtual void unbindRTT() = 0;
};

// How many of the image's pixels span the texture's coordinates 0 to 1, per axis: the stored size
// where the image lies unscaled in the texture's upper-left corner (padded to a power of two or a
// square), the image's own size where the device capped the texture below the image in either
// direction and the whole image was scaled in. Image pixels divided by it are texture coordinates.
inline Vector2 textureSpan(const ITexture& texture)
{
    const Dimension2D<u32>& image = texture.getOriginalSize();
    const Dimension2D<u32>& stored = texture.getSize();
    const bool scaledIn = stored.width < image.width || stored.height < image.height;
    const Dimension2D<u32>& span = scaledIn ? image : stored;
    return Vector2(f32(span.width ? span.width : 1), f32(span.height ? span.height : 1));
}
