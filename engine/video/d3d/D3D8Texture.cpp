/*
 * Holds a Direct3D 8 texture of the driver, made either from a software image in the managed pool
 * or as a render target in the default pool. An image texture is created at a size and format the
 * device accepts, then level 0 is uploaded. When the driver's creation flag asks for it, the
 * smaller levels are box-filtered one from the next. Render targets register with the driver so
 * their default-pool texture can be released before a device reset and remade after, which
 * releaseDeviceTexture and recreateDeviceTexture do. The device, and the image while kept, are
 * referenced until the destructor.
 */
#include "engine/video/d3d/D3D8Texture.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3DFormats.h"
#include "engine/video/d3d/D3DTextureLevels.h"

namespace
{
void log(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}
} // namespace

CD3D8Texture::CD3D8Texture(CSoftwareImage* source, CD3D8Driver* owner) : image(source), driver(owner)
{
    if (image)
        image->grab();
    // Null when the driver has no device; createFromImage then fails and the failure is logged.
    device = driver->getDevice();
    if (device)
        device->AddRef();
    if (image)
    {
        if (createFromImage(image))
        {
            // Mip levels are built only after a successful upload, starting at level 1, since each
            // is filtered from the one above it.
            if (uploadImage(image) && driver->getTextureCreationFlag(TCF_create_mip_maps))
            {
                buildMipLevels(1);
                mipMaps = true;
            }
        }
        else
            log("Could not create DIRECT3D8 Texture.", 2);
    }
    // The image is dropped only after the upload, which reads it.
    if (driver->getTextureCreationFlag(TCF_drop_image))
        dropImage();
}

CD3D8Texture::CD3D8Texture(CD3D8Driver* owner, u32 width, u32 height)
    : driver(owner), textureSize(width, height), requestedSize(width, height), renderTarget(true)
{
    device = driver->getDevice();
    if (device)
        device->AddRef();
    // Only a target whose texture was made registers with the driver.
    if (allocateRenderTarget())
        driver->addRenderTarget(this);
}

CD3D8Texture::~CD3D8Texture()
{
    // Unregisters before releasing, so the driver's list never holds a texture being destroyed.
    if (renderTarget && driver)
        driver->removeRenderTarget(this);
    dropImage();
    if (texture)
        texture->Release();
    if (readSurface)
        readSurface->Release();
    if (device)
        device->Release();
}

void CD3D8Texture::dropImage()
{
    if (image)
        image->drop();
    image = nullptr;
}

void CD3D8Texture::setFormat(D3DFORMAT format, u32 width)
{
    colorFormat = d3d::fromD3DFormat(u32(format));
    // A format with no known byte size leaves the pitch as it was; width 256 at 4 bytes per pixel
    // gives a pitch of 1024.
    if (const u32 bytes = d3d::bytesPerPixel(u32(format)))
        pitch = s32(width * bytes);
}

bool CD3D8Texture::createFromImage(CSoftwareImage* source)
{
    if (!device)
        return false;
    requestedSize = source->getSize();
    u32 width = 0, height = 0;
    // textureSizeFor fits the image size to the device's power-of-two, square and maximum-width
    // limits; requestedSize keeps the image's own size.
    d3d::textureSizeFor(requestedSize.width, requestedSize.height,
                        driver->queryFeature(VF_texture_non_power_of_two), driver->queryFeature(VF_texture_non_square),
                        driver->getCaps().MaxTextureWidth, &width, &height);
    D3DFORMAT format = D3DFORMAT(d3d::textureFormatFor(s32(driver->getTextureFormat(source->getFormat()))));
    // Zero levels asks Direct3D for the full chain down to 1 x 1; one level means no mip maps.
    const UINT levels = driver->getTextureCreationFlag(TCF_create_mip_maps) ? 0 : 1;
    if (FAILED(device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture)))
    {
        // On failure, A8R8G8B8 falls back once to A1R5G5B5 and R8G8B8 to R5G6B5; any other format
        // gives up at once.
        if (format == D3DFMT_A8R8G8B8)
            format = D3DFMT_A1R5G5B5;
        else if (format == D3DFMT_R8G8B8)
            format = D3DFMT_R5G6B5;
        else
            return false;
        if (FAILED(device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture)))
        {
            texture = nullptr;
            return false;
        }
    }
    // The format actually created, not the one asked for, sets colorFormat and pitch for the
    // upload.
    setFormat(format, width);
    return true;
}

bool CD3D8Texture::uploadImage(CSoftwareImage* source)
{
    return d3d::uploadLevel0<D3DSURFACE_DESC, D3DLOCKED_RECT>(texture, source, ColorFormat(colorFormat),
                                                               "Could not lock D3D8 Texture.",
                                                               "Could not unlock D3D8 Texture.", textureSize, pitch);
}

bool CD3D8Texture::buildMipLevels(u32 level)
{
    // True for level 0, which holds the upload; false for any other level when there is no
    // texture.
    if (!texture || level == 0)
        return level == 0;
    if (level >= texture->GetLevelCount())
        return true;
    // The filter is chosen by the upper level's format; any other format is logged and its lower
    // level left unfilled.
    auto filter = [](const D3DSURFACE_DESC& upper, const D3DLOCKED_RECT& upperRect, const D3DSURFACE_DESC& lower,
                     const D3DLOCKED_RECT& lowerRect)
    {
        const u8* from = static_cast<const u8*>(upperRect.pBits);
        u8* to = static_cast<u8*>(lowerRect.pBits);
        if (upper.Format == D3DFMT_A8R8G8B8)
            d3d::boxFilter32(from, upper.Width, upper.Height, upperRect.Pitch, to, lower.Width, lower.Height,
                             lowerRect.Pitch);
        else if (upper.Format == D3DFMT_A1R5G5B5)
            d3d::boxFilter1555Truncated(from, upper.Width, upper.Height, upperRect.Pitch, to, lower.Width,
                                        lower.Height, lowerRect.Pitch);
        else if (upper.Format == D3DFMT_R5G6B5)
            d3d::boxFilter16(from, upper.Width, upper.Height, upperRect.Pitch, to, lower.Width, lower.Height,
                             lowerRect.Pitch, false);
        else
            log("Unsupported mipmap format, cannot copy.", 2);
    };
    D3DSURFACE_DESC upperDesc{}, lowerDesc{};
    // Recursion ends once the lower level is 1 x 1: a 256 x 64 texture fills levels 1 to 8, from
    // 128 x 32 down to 1 x 1.
    if (!d3d::fillMipLevel<IDirect3DSurface8, D3DSURFACE_DESC, D3DLOCKED_RECT>(texture, level, filter,
                                                                               upperDesc, lowerDesc))
        return false;
    // The chain goes on to 1 x 1, a long thin texture too: a level left unfilled would keep
    // whatever the runtime put in it.
    if (lowerDesc.Width > 1 || lowerDesc.Height > 1)
        return buildMipLevels(level + 1);
    return true;
}

void CD3D8Texture::regenerateMipMapLevels()
{
    if (mipMaps)
        buildMipLevels(1);
}

bool CD3D8Texture::allocateRenderTarget()
{
    if (!device)
        return false;
    u32 width = 0, height = 0;
    d3d::textureSizeFor(requestedSize.width, requestedSize.height,
                        driver->queryFeature(VF_texture_non_power_of_two), driver->queryFeature(VF_texture_non_square),
                        driver->getCaps().MaxTextureWidth, &width, &height);
    // The size is recomputed from requestedSize on each call, so a target remade after a reset
    // keeps its size.
    textureSize = Dimension2D<u32>(width, height);
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
    {
        log("Could not create RenderTarget texture: could not get BackBuffer.", 2);
        return false;
    }
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    backBuffer->Release();
    // The back buffer's format is reused, with X8R8G8B8 swapped for A8R8G8B8 so the target keeps
    // an alpha channel.
    const D3DFORMAT format = desc.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : desc.Format;
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture)))
    {
        texture = nullptr;
        log("Could not create render target texture", 1);
        return false;
    }
    setFormat(format, width);
    return true;
}

void CD3D8Texture::releaseDeviceTexture()
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

void CD3D8Texture::recreateDeviceTexture()
{
    // Image textures are never remade here, and a target that still has its texture is left as it
    // is.
    if (renderTarget && !texture)
        allocateRenderTarget();
}

IDirect3DSurface8* CD3D8Texture::getTargetSurface() const
{
    // Only render targets give a surface to draw into; image textures return null.
    return renderTarget ? d3d::levelZeroSurface<IDirect3DSurface8>(texture) : nullptr;
}

void* CD3D8Texture::lock(bool readOnly)
{
    IDirect3DDevice8* owner = device;
    // For a render target, the callbacks let the shared lock copy level 0 into readSurface, which
    // stays held until the destructor releases it.
    return d3d::lockLevel0<IDirect3DSurface8, D3DSURFACE_DESC, D3DLOCKED_RECT>(
        texture, renderTarget, readOnly ? D3DLOCK_READONLY : 0, readSurface,
        [owner](const D3DSURFACE_DESC& desc, IDirect3DSurface8** copy)
        { return SUCCEEDED(owner->CreateImageSurface(desc.Width, desc.Height, desc.Format, copy)); },
        [owner](IDirect3DSurface8* level, IDirect3DSurface8* copy)
        { return SUCCEEDED(owner->CopyRects(level, nullptr, 0, copy, nullptr)); },
        "Could not lock DIRECT3D8 Texture.");
}

void CD3D8Texture::unlock()
{
    // Unlocks whichever level or copy lock used.
    d3d::unlockLevel0(texture, renderTarget, readSurface);
}
