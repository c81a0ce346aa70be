/*
 * Wraps a Direct3D 9 texture made in one of two ways. From a software image, it creates a
 * managed-pool texture, uploads level 0, and can build the mip chain by box filtering in software.
 * As a render target, it creates a one-level default-pool texture that the driver tracks and that
 * can be released and re-created around device loss. Both kinds hold a reference on the device,
 * and lock/unlock work on level 0. Render targets are read through a system-memory copy kept in
 * readSurface until unlock.
 */
#include "engine/video/d3d/D3D9Texture.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3DFormats.h"
#include "engine/video/d3d/D3DTextureLevels.h"

namespace
{
void log(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}
} // namespace

CD3D9Texture::CD3D9Texture(CSoftwareImage* source, CD3D9Driver* owner) : image(source), driver(owner)
{
    // The image is grabbed while the texture keeps it; dropImage releases it.
    if (image)
        image->grab();
    device = driver->getDevice();
    if (device)
        device->AddRef();
    if (image)
    {
        // Upload happens only if the texture was created, and the mip chain is built only after a
        // successful upload, starting from level 1.
        if (createFromImage(image))
        {
            bool uploaded = uploadImage(image);
            if (uploaded && driver->getTextureCreationFlag(TCF_create_mip_maps))
            {
                buildMipLevels(1);
                mipMaps = true;
            }
        }
        else
            log("Could not create DIRECT3D9 Texture.", 2);
    }
    // The image is dropped whenever the flag is set, even if creation or upload failed.
    if (driver->getTextureCreationFlag(TCF_drop_image))
        dropImage();
}

CD3D9Texture::CD3D9Texture(CD3D9Driver* owner, u32 width, u32 height, s32 format)
    : driver(owner), textureSize(width, height), requestedSize(width, height), targetFormat(format),
      renderTarget(true)
{
    device = driver->getDevice();
    if (device)
        device->AddRef();
    // Only a successfully allocated target is registered. The destructor still asks the driver to
    // remove any render target.
    if (allocateRenderTarget())
        driver->addRenderTarget(this);
}

CD3D9Texture::~CD3D9Texture()
{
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

void CD3D9Texture::dropImage()
{
    if (image)
        image->drop();
    image = nullptr;
}

bool CD3D9Texture::createFromImage(CSoftwareImage* source)
{
    if (!device)
        return false;
    requestedSize = source->getSize();
    u32 width = 0, height = 0;
    // The device size is worked out from the requested size, the two feature flags and the maximum
    // texture width.
    d3d::textureSizeFor(requestedSize.width, requestedSize.height,
                        driver->queryFeature(VF_texture_non_power_of_two), driver->queryFeature(VF_texture_non_square),
                        driver->getCaps().MaxTextureWidth, &width, &height);
    s32 code = s32(driver->getTextureFormat(source->getFormat()));
    D3DFORMAT format = D3DFORMAT(d3d::textureFormatFor(code));
    // A level count of 0 asks Direct3D for the full chain down to 1 x 1.
    UINT levels = driver->getTextureCreationFlag(TCF_create_mip_maps) ? 0 : 1;
    HRESULT result = device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
    if (FAILED(result))
    {
        // On failure, one retry uses the 16-bit format of the same kind: A8R8G8B8 becomes
        // A1R5G5B5, and R8G8B8 becomes R5G6B5. Other formats give up at once.
        if (format == D3DFMT_A8R8G8B8)
            format = D3DFMT_A1R5G5B5;
        else if (format == D3DFMT_R8G8B8)
            format = D3DFMT_R5G6B5;
        else
            return false;
        result = device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
        if (FAILED(result))
        {
            texture = nullptr;
            return false;
        }
    }
    // colorFormat records the format actually created, which the upload and the mip filter use.
    colorFormat = d3d::fromD3DFormat(u32(format));
    return true;
}

bool CD3D9Texture::uploadImage(CSoftwareImage* source)
{
    return d3d::uploadLevel0<D3DSURFACE_DESC, D3DLOCKED_RECT>(texture, source, ColorFormat(colorFormat),
                                                               "Could not lock D3D9 Texture.",
                                                               "Could not unlock D3D9 Texture.", textureSize, pitch);
}

bool CD3D9Texture::buildMipLevels(u32 level)
{
    if (level == 0)
        return true;
    if (!texture)
        return false;
    // A one-level texture (1 x 1) has no level to fill.
    if (level >= texture->GetLevelCount())
        return true;
    const bool alpha1555 = colorFormat == 0;
    auto filter = [alpha1555](const D3DSURFACE_DESC& upper, const D3DLOCKED_RECT& upperRect,
                              const D3DSURFACE_DESC& lower, const D3DLOCKED_RECT& lowerRect)
    {
        const u8* from = static_cast<const u8*>(upperRect.pBits);
        u8* to = static_cast<u8*>(lowerRect.pBits);
        // 32-bit levels use boxFilter32 and both 16-bit formats use boxFilter16. Any other format
        // is logged and its level is left unfilled.
        if (upper.Format == D3DFMT_A8R8G8B8)
            d3d::boxFilter32(from, upper.Width, upper.Height, upperRect.Pitch, to, lower.Width, lower.Height,
                             lowerRect.Pitch);
        else if (upper.Format == D3DFMT_R5G6B5 || upper.Format == D3DFMT_A1R5G5B5)
            d3d::boxFilter16(from, upper.Width, upper.Height, upperRect.Pitch, to, lower.Width, lower.Height,
                             lowerRect.Pitch, alpha1555);
        else
            log("Unsupported mipmap format, cannot copy.", 2);
    };
    D3DSURFACE_DESC upperDesc{}, lowerDesc{};
    // Each call fills one level from the level above it and returns both descriptions. For 256 x
    // 64, the calls fill 128 x 32 at level 1 and go on down to 1 x 1 at level 8.
    if (!d3d::fillMipLevel<IDirect3DSurface9, D3DSURFACE_DESC, D3DLOCKED_RECT>(texture, level, filter,
                                                                               upperDesc, lowerDesc))
        return false;
    // The chain goes on to 1 x 1 (a long thin texture too), and never asks for a level below it.
    if (lowerDesc.Width > 1 || lowerDesc.Height > 1)
        return buildMipLevels(level + 1);
    return true;
}

void CD3D9Texture::regenerateMipMapLevels()
{
    // Only a texture whose chain was built at creation gets its levels rebuilt.
    if (mipMaps)
        buildMipLevels(1);
}

bool CD3D9Texture::allocateRenderTarget()
{
    if (!device)
        return false;
    u32 width = 0, height = 0;
    d3d::textureSizeFor(requestedSize.width, requestedSize.height,
                        driver->queryFeature(VF_texture_non_power_of_two), driver->queryFeature(VF_texture_non_square),
                        driver->getCaps().MaxTextureWidth, &width, &height);
    textureSize = Dimension2D<u32>(width, height);
    D3DFORMAT format;
    // RTF_back_buffer takes the driver's current color format instead of a fixed one.
    if (targetFormat == d3d::RTF_back_buffer)
    {
        colorFormat = s32(driver->getColorFormat());
        format = driver->getD3DColorFormat();
    }
    else
    {
        colorFormat = targetFormat;
        format = D3DFORMAT(d3d::toD3DFormat(targetFormat));
    }
    // The pitch is computed from the width and the bytes per pixel, not read from a lock.
    pitch = s32(width * d3d::bytesPerPixel(u32(format)));
    HRESULT result =
        device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr);
    if (FAILED(result))
    {
        texture = nullptr;
        if (result == D3DERR_INVALIDCALL)
            log("Could not create render target texture: Invalid Call", 1);
        else if (result == D3DERR_OUTOFVIDEOMEMORY)
            log("Could not create render target texture: Out of Video Memory", 1);
        else if (result == E_OUTOFMEMORY)
            log("Could not create render target texture: Out of Memory", 1);
        else
            log("Could not create render target texture", 1);
        return false;
    }
    return true;
}

void CD3D9Texture::releaseDeviceTexture()
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

void CD3D9Texture::recreateDeviceTexture()
{
    // Only a render target with no texture is re-created; managed textures need no re-creation.
    if (renderTarget && !texture)
        allocateRenderTarget();
}

IDirect3DSurface9* CD3D9Texture::getTargetSurface() const
{
    // Only render targets expose their level-0 surface.
    return renderTarget ? d3d::levelZeroSurface<IDirect3DSurface9>(texture) : nullptr;
}

void* CD3D9Texture::lock(bool readOnly)
{
    // The device pointer is copied into a local so the two lambdas capture only that pointer.
    IDirect3DDevice9* owner = device;
    return d3d::lockLevel0<IDirect3DSurface9, D3DSURFACE_DESC, D3DLOCKED_RECT>(
        texture, renderTarget, readOnly ? D3DLOCK_READONLY : 0, readSurface,
        [owner](const D3DSURFACE_DESC& desc, IDirect3DSurface9** copy)
        {
            // The copy matches the target's size and format in system memory. GetRenderTargetData
            // fills it, since a default-pool render target cannot be locked directly.
            return SUCCEEDED(owner->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                D3DPOOL_SYSTEMMEM, copy, nullptr));
        },
        [owner](IDirect3DSurface9* level, IDirect3DSurface9* copy)
        { return SUCCEEDED(owner->GetRenderTargetData(level, copy)); },
        "Could not lock DIRECT3D9 Texture.");
}

void CD3D9Texture::unlock()
{
    // readSurface is passed along with the texture so the copy made for a render target can be
    // handled at unlock.
    d3d::unlockLevel0(texture, renderTarget, readSurface);
}
