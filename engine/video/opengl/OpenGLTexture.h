// An OpenGL texture made from a software image (every image, font page and atlas), and the base
// of the frame-buffer render targets.
#pragma once

#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <GL/gl.h>

class COpenGLDriver;

// Turns rows top to bottom in place (OpenGL's read-backs start at the bottom row).
void flipImageRows(u8* data, u32 pitch, u32 height);

class COpenGLTexture : public ITexture
{
public:
    // Uploads image; keeps a reference to it unless the driver's drop-image flag is set.
    COpenGLTexture(CSoftwareImage* image, COpenGLDriver* driver);
    ~COpenGLTexture() override;
    COpenGLTexture(const COpenGLTexture&) = delete;
    COpenGLTexture& operator=(const COpenGLTexture&) = delete;

    // Image textures return their rows in storage order (top row first); render targets, stored
    // bottom row first, are turned over on the way out and back on the way in.
    void* lock(bool readOnly = false) override;
    void unlock() override;
    const Dimension2D<u32>& getOriginalSize() const override { return imageSize; }
    const Dimension2D<u32>& getSize() const override { return textureSize; }
    s32 getDriverType() const override { return VDT_opengl; }
    ColorFormat getColorFormat() const override { return colorFormat; }
    u32 getPitch() const override;
    bool hasMipMaps() const override { return mipMaps; }
    void regenerateMipMapLevels() override;
    bool isRenderTarget() const override { return renderTarget; }
    CSoftwareImage* getImage() const override { return image; }
    void dropImage() override;
    bool isFrameBufferObject() const override { return false; }
    // Rendering into a plain texture draws into the frame buffer and copies it in at the end.
    void bindRTT() override;
    void unbindRTT() override;

    GLuint getOpenGLTextureName() const { return textureName; }
    void setIsRenderTarget(bool value) { renderTarget = value; }

protected:
    // For the frame-buffer textures, which make their own storage.
    COpenGLTexture(const Dimension2D<u32>& size, COpenGLDriver* driver);

    // Copies the frame buffer's lower-left corner into level 0.
    void copyFromFrameBuffer();

    COpenGLDriver* driver;
    CSoftwareImage* image = nullptr;     // one reference held, or null
    CSoftwareImage* lockImage = nullptr; // one reference held, or null
    Dimension2D<u32> imageSize;
    Dimension2D<u32> textureSize;
    u32 textureMemory = 0;
    ColorFormat colorFormat = ColorFormat::A8R8G8B8;
    GLuint textureName = 0;
    GLint internalFormat = GL_RGBA;
    GLenum pixelFormat = GL_BGRA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    bool mipMaps = false;
    bool renderTarget = false;
    bool automaticMipMaps = false;
    bool readOnlyLock = false;

private:
    void uploadTexture(CSoftwareImage* source);
    // Levels 1 and up from the kept image, into the bound texture.
    void uploadMipMapLevels();
    // False (with its log line) for a format without GL formats; the previous ones stay.
    bool setGLFormats(ColorFormat format);
};
