// The lock, copy and unlock that the Direct3D 8 and 9 textures share, over either runtime's
// interfaces: a source includes its own runtime header first and names the types.
#pragma once

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"

#include <windows.h>

namespace d3d
{
// Level 0 of texture filled from source, in format; the whole image is scaled in when the texture
// was capped below its size (never garbage; textureSpan tells the two apart). Returns the level's
// size and pitch; false, logged with lockFailed or unlockFailed, when the level cannot be locked or
// unlocked.
template <typename Desc, typename Locked, typename Texture>
bool uploadLevel0(Texture* texture, CSoftwareImage* source, ColorFormat format, const char* lockFailed,
                  const char* unlockFailed, Dimension2D<u32>& size, s32& pitch)
{
    if (!texture || !source)
        return false;
    Desc desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return false;
    size = Dimension2D<u32>(desc.Width, desc.Height);
    Locked locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        CLogger::getInstance()->log(lockFailed, 3);
        return false;
    }
    pitch = locked.Pitch;
    const Dimension2D<u32>& imageSize = source->getSize();
    if (size.width < imageSize.width || size.height < imageSize.height)
        source->copyToBufferScaling(locked.pBits, size.width, size.height, format, u32(pitch));
    else
        source->copyToBuffer(locked.pBits, size.width, size.height, format, u32(pitch));
    if (FAILED(texture->UnlockRect(0)))
    {
        CLogger::getInstance()->log(unlockFailed, 3);
        return false;
    }
    return true;
}

// Mip level `level` (1 or more) of texture made from the level above it: both are locked and
// filter (upper desc, upper rect, lower desc, lower rect) writes the lower. Returns both levels'
// descriptions for the chain's end; false, logged, when a level cannot be got, locked or unlocked.
template <typename Surface, typename Desc, typename Locked, typename Texture, typename Filter>
bool fillMipLevel(Texture* texture, u32 level, Filter filter, Desc& upperDesc, Desc& lowerDesc)
{
    auto log = [](const char* text) { CLogger::getInstance()->log(text, 2); };
    Surface* upper = nullptr;
    Surface* lower = nullptr;
    if (FAILED(texture->GetSurfaceLevel(level - 1, &upper)) || !upper)
    {
        log("Could not get upper surface level for mip map generation");
        return false;
    }
    if (FAILED(texture->GetSurfaceLevel(level, &lower)) || !lower)
    {
        upper->Release();
        log("Could not get lower surface level for mip map generation");
        return false;
    }
    upper->GetDesc(&upperDesc);
    lower->GetDesc(&lowerDesc);
    Locked upperRect{}, lowerRect{};
    if (FAILED(upper->LockRect(&upperRect, nullptr, 0)))
    {
        upper->Release();
        lower->Release();
        log("Could not lock upper texture for mip map generation");
        return false;
    }
    if (FAILED(lower->LockRect(&lowerRect, nullptr, 0)))
    {
        upper->UnlockRect();
        upper->Release();
        lower->Release();
        log("Could not lock lower texture for mip map generation");
        return false;
    }
    if (upperDesc.Format != lowerDesc.Format)
        log("Cannot copy mip maps with different formats.");
    else
        filter(upperDesc, upperRect, lowerDesc, lowerRect);
    bool ok = SUCCEEDED(upper->UnlockRect());
    ok = SUCCEEDED(lower->UnlockRect()) && ok;
    upper->Release();
    lower->Release();
    return ok;
}
// Level 0 of texture as a surface, without a reference held for the caller; null when it cannot be got.
template <typename Surface, typename Texture>
Surface* levelZeroSurface(Texture* texture)
{
    Surface* surface = nullptr;
    if (!texture || FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface)
        return nullptr;
    surface->Release();
    return surface;
}

// The pixels of texture's level 0, locked with flags. A render target is read through a
// system-memory copy of its level 0: made once by makeCopy (desc, &readSurface), refreshed by
// copyLevel (level, readSurface) at every lock. Null, logged with failed, when a step fails.
template <typename Surface, typename Desc, typename Locked, typename Texture, typename MakeCopy, typename CopyLevel>
void* lockLevel0(Texture* texture, bool renderTarget, DWORD flags, Surface*& readSurface, MakeCopy makeCopy,
                 CopyLevel copyLevel, const char* failed)
{
    if (!texture)
        return nullptr;
    Locked locked{};
    bool ok = true;
    if (!renderTarget)
        ok = SUCCEEDED(texture->LockRect(0, &locked, nullptr, flags));
    else
    {
        Desc desc{};
        Surface* level = nullptr;
        ok = SUCCEEDED(texture->GetLevelDesc(0, &desc));
        if (ok && !readSurface)
            ok = makeCopy(desc, &readSurface);
        if (ok)
            ok = SUCCEEDED(texture->GetSurfaceLevel(0, &level)) && level;
        if (ok)
        {
            ok = copyLevel(level, readSurface);
            level->Release();
        }
        if (ok)
            ok = SUCCEEDED(readSurface->LockRect(&locked, nullptr, flags));
    }
    if (!ok)
    {
        CLogger::getInstance()->log(failed, 3);
        return nullptr;
    }
    return locked.pBits;
}

template <typename Texture, typename Surface>
void unlockLevel0(Texture* texture, bool renderTarget, Surface* readSurface)
{
    if (!texture)
        return;
    if (!renderTarget)
        texture->UnlockRect(0);
    else if (readSurface)
        readSurface->UnlockRect();
}
} // namespace d3d
