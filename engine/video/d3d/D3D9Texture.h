// A texture of the Direct3D 9 driver: made from a software image (managed pool, its own mip maps)
// or an empty render target (default pool, remade empty by the driver around a device reset).
#pragma once

#include "engine/video/Texture.h"

#include <windows.h>

#include <d3d9.h>

class CD3D9Driver;
class CSoftwareImage;

class CD3D9Texture : public ITexture
{
public:
    CD3D9Texture(CSoftwareImage* image, CD3D9Driver* driver);
    // A render target; format is an engine colour code or one of d3d::RenderTargetFormat.
    CD3D9Texture(CD3D9Driver* driver, u32 width, u32 height, s32 format);
    ~CD3D9Texture() override;

    void* lock(bool readOnly = false) override;
    void unlock() override;
    const Dimension2D<u32>& getOriginalSize() const override { return requestedSize; }
    const Dimension2D<u32>& getSize() const override { return textureSize; }
    s32 getDriverType() const override { return 2; }
    ColorFormat getColorFormat() const override { return ColorFormat(colorFormat); }
    u32 getPitch() const override { return u32(pitch); }
    bool hasMipMaps() const override { return mipMaps; }
    void regenerateMipMapLevels() override;
    bool isRenderTarget() const override { return renderTarget; }
    CSoftwareImage* getImage() const override { return image; }
    void dropImage() override;
    bool isFrameBufferObject() const override { return false; }
    void bindRTT() override {}
    void unbindRTT() override {}

    IDirect3DTexture9* getD3DTexture() const { return texture; }
    // Level 0 of a render target, without a reference held for the caller; null otherwise.
    IDirect3DSurface9* getTargetSurface() const;

    // Around a device reset (render targets only).
    void releaseDeviceTexture();
    void recreateDeviceTexture();
    // The driver is going away before this texture.
    void forgetDriver() { driver = nullptr; }

private:
    bool createFromImage(CSoftwareImage* source);
    bool uploadImage(CSoftwareImage* source);
    bool buildMipLevels(u32 level);
    bool allocateRenderTarget();

    CSoftwareImage* image = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* readSurface = nullptr;
    CD3D9Driver* driver;
    Dimension2D<u32> textureSize;
    Dimension2D<u32> requestedSize;
    s32 pitch = 0;
    s32 colorFormat = 0;
    s32 targetFormat = 0;
    bool mipMaps = false;
    bool renderTarget = false;
};
