/*
 * Uploads a software image into an OpenGL texture. When the driver can't store other sizes it pads
 * the image to power-of-two sides, and it converts the pixels to the driver's format. Mip levels
 * come either from GL's automatic generation or from scaling the kept image. Each GL step is
 * bracketed by the driver's bindForTextureWork and restoreStage0. Locking copies level 0 into a
 * kept software image, and unlocking writes it back unless a lock was read-only. Render targets
 * made by the protected constructor get their storage elsewhere and are filled by copying from the
 * frame buffer.
 */
#include "engine/video/opengl/OpenGLTexture.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentRef.h"
#include "engine/video/opengl/OpenGLDriver.h"

#include <cstring>
#include <vector>

namespace
{
// Gives the smallest power of two not below value, stopping at 0x80000000. For example, 0 and 1
// give 1, 5 gives 8, 64 stays 64, and anything above 0x80000000 gives 0x80000000.
u32 nextPowerOfTwo(u32 value)
{
    u32 power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}
} // namespace

void flipImageRows(u8* data, u32 pitch, u32 height)
{
    if (!data || height < 2)
        return;
    std::vector<u8> row(pitch);
    // Swaps row pairs from the outside in through one spare row. Height 4 swaps 0 with 3 and 1
    // with 2; with height 5 the middle row 2 stays. Offsets are computed in size_t so they don't
    // wrap in 32 bits.
    for (u32 top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        u8* a = data + size_t(top) * pitch;
        u8* b = data + size_t(bottom) * pitch;
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
}

COpenGLTexture::COpenGLTexture(CSoftwareImage* source, COpenGLDriver* owner)
    : driver(owner), image(source), mipMaps(owner->getTextureCreationFlag(TCF_create_mip_maps))
{
    // The name is made even when image is null. The image reference is taken before uploading and
    // released right after the upload (level 0 and any scaled levels) under the drop-image flag.
    glGenTextures(1, &textureName);
    if (!image)
        return;
    image->grab();
    uploadTexture(image);
    if (driver->getTextureCreationFlag(TCF_drop_image))
        dropImage();
}

COpenGLTexture::COpenGLTexture(const Dimension2D<u32>& size, COpenGLDriver* owner)
    : driver(owner), imageSize(size), textureSize(size), renderTarget(true)
{
}

COpenGLTexture::~COpenGLTexture()
{
    // textureMemory is 0 unless an upload went through, so only what uploadTexture added is
    // subtracted.
    driver->forgetTexture(this);
    if (textureName)
        glDeleteTextures(1, &textureName);
    driver->removeTextureMemory(textureMemory);
    if (image)
        image->drop();
    if (lockImage)
        lockImage->drop();
}

bool COpenGLTexture::setGLFormats(ColorFormat format)
{
    switch (format)
    {
    // With GL_BGRA and a REV packed type, the bits from the top read alpha, red, green, blue, the
    // same order as the format's name.
    case ColorFormat::A1R5G5B5:
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        pixelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        return true;
    case ColorFormat::A4R4G4B4:
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        pixelType = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        return true;
    case ColorFormat::R5G6B5:
        // The same bits as red 5, green 6, blue 5 from the top; the reversed order with GL_BGR is
        // a combination OpenGL refuses.
        internalFormat = GL_RGB;
        pixelFormat = GL_RGB;
        pixelType = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case ColorFormat::R8G8B8:
        internalFormat = GL_RGB;
        pixelFormat = GL_RGB;
        pixelType = GL_UNSIGNED_BYTE;
        return true;
    case ColorFormat::A8R8G8B8:
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        // Both choices read memory bytes as B, G, R, A on little-endian machines; the REV packed
        // type describes the same pixel as a 32-bit value with alpha in the top byte.
        pixelType = driver->getExtensions().version >= 102 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
        return true;
    }
    String line("Unsupported texture format: ");
    line.append(String(s32(format)));
    CLogger::getInstance()->log(line, 3);
    return false;
}

void COpenGLTexture::uploadTexture(CSoftwareImage* source)
{
    imageSize = source->getSize();
    // A zero side or missing pixels leaves imageSize set but uploads nothing, and textureMemory
    // stays 0.
    if (imageSize.width == 0 || imageSize.height == 0 || !source->getData())
    {
        CLogger::getInstance()->log("Invalid size of image for OpenGL Texture.", 3);
        return;
    }
    // Without non-power-of-two support each side rounds up on its own, so a 100x60 image is stored
    // as 128x64.
    if (driver->queryFeature(VF_texture_non_power_of_two))
        textureSize = imageSize;
    else
        textureSize = Dimension2D<u32>(nextPowerOfTwo(imageSize.width), nextPowerOfTwo(imageSize.height));
    colorFormat = driver->getTextureFormat(source->getFormat());

    CSoftwareImage* upload = nullptr;
    // Three ways to get the pixels GL receives: the source itself when size and format already
    // fit, a converted copy at the same size, or a larger zeroed image the source is copied into.
    // The first branch grabs so that the single drop at the end balances every branch.
    if (textureSize == imageSize && colorFormat == source->getFormat())
    {
        upload = source;
        upload->grab();
    }
    else if (textureSize == imageSize)
        upload = new CSoftwareImage(ContentRef(), colorFormat, source);
    else
    {
        // Padded with transparent black; nodes scale their coordinates by image / stored size.
        upload = new CSoftwareImage(ContentRef(), colorFormat, textureSize);
        // When allocation failed the copy is skipped, and the check below logs and returns.
        if (upload->getData())
        {
            std::memset(upload->getData(), 0, size_t(upload->getDataSize()));
            source->copyTo(upload, nullptr);
        }
    }
    if (!upload->getData())
    {
        CLogger::getInstance()->log("Invalid size of image for OpenGL Texture.", 3);
        upload->drop();
        return;
    }

    setGLFormats(colorFormat);
    driver->bindForTextureWork(textureName);
    // Automatic generation must be on before level 0 is sent below, because GL rebuilds the levels
    // whenever level 0 changes. Otherwise the levels are scaled from the kept image first.
    if (mipMaps && driver->queryFeature(VF_mip_map_auto_update))
    {
        glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
        automaticMipMaps = true;
    }
    else
    {
        automaticMipMaps = false;
        uploadMipMapLevels();
    }
    // A mipmapped min filter needs the levels that one of the two paths above provides; without
    // mip maps plain linear filtering is used.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipMaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A pitch that isn't a multiple of 4 needs byte alignment; for example, 5 pixels of 3 bytes
    // make 15. This also resets the 1 that the mip-level path set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, upload->getPitch() % 4 != 0 ? 1 : 4);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, GLsizei(upload->getWidth()), GLsizei(upload->getHeight()),
                 0, pixelFormat, pixelType, upload->getData());
    driver->restoreStage0();

    // Only level 0's data size is counted, padding included.
    textureMemory = u32(upload->getDataSize());
    driver->addTextureMemory(textureMemory);
    upload->drop();
}

void COpenGLTexture::uploadMipMapLevels()
{
    // There is nothing to do with GL-generated levels, without mip maps, once the image has been
    // dropped, or for a 1x1 texture.
    if (automaticMipMaps || !mipMaps || !image || (textureSize.width == 1 && textureSize.height == 1))
        return;
    const u32 bytesPerPixel = getBytesPerPixelFromFormat(colorFormat);
    std::vector<u8> level;
    u32 width = textureSize.width;
    u32 height = textureSize.height;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Halves each side down to 1 independently, so 8x2 gives levels 1 to 3 as 4x1, 2x1 and 1x1.
    // Each level is scaled from the whole kept image into a tightly packed buffer, which is why
    // the alignment is 1.
    for (GLint index = 1; width > 1 || height > 1; ++index)
    {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        level.resize(size_t(width) * height * bytesPerPixel);
        image->copyToBufferScaling(level.data(), width, height, colorFormat);
        glTexImage2D(GL_TEXTURE_2D, index, internalFormat, GLsizei(width), GLsizei(height), 0, pixelFormat,
                     pixelType, level.data());
    }
}

void COpenGLTexture::regenerateMipMapLevels()
{
    driver->bindForTextureWork(textureName);
    uploadMipMapLevels();
    driver->restoreStage0();
}

void* COpenGLTexture::lock(bool readOnly)
{
    // Once any lock is read-only, unlock skips the write-back; unlock clears the flag.
    readOnlyLock = readOnlyLock || readOnly;
    // An image texture's kept copy is returned again without reading GL. A render target is read
    // back on every lock.
    if (lockImage && !renderTarget)
        return lockImage->getData();
    if (!lockImage)
        lockImage = new CSoftwareImage(ContentRef(), colorFormat, textureSize);
    // Allocation failure returns null and leaves no lock image.
    if (!lockImage->getData())
    {
        lockImage->drop();
        lockImage = nullptr;
        return nullptr;
    }

    // GL returns rows bottom first. For render targets the MESA extension packs them top first;
    // without it they are turned over in software. Image textures come back as stored.
    const bool packInvert = renderTarget && driver->getExtensions().has(GLE_MESA_pack_invert);
    driver->bindForTextureWork(textureName);
    if (packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glGetTexImage(GL_TEXTURE_2D, 0, pixelFormat, pixelType, lockImage->getData());
    if (packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    else if (renderTarget)
        flipImageRows(lockImage->getData(), lockImage->getPitch(), lockImage->getHeight());
    driver->restoreStage0();
    return lockImage->getData();
}

void COpenGLTexture::unlock()
{
    if (!lockImage)
        return;
    if (!readOnlyLock)
    {
        // A render target is turned back to bottom-first order before the write. The lock image is
        // kept for the next lock.
        if (renderTarget)
            flipImageRows(lockImage->getData(), lockImage->getPitch(), lockImage->getHeight());
        driver->bindForTextureWork(textureName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, lockImage->getPitch() % 4 != 0 ? 1 : 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(lockImage->getWidth()),
                        GLsizei(lockImage->getHeight()), pixelFormat, pixelType, lockImage->getData());
        driver->restoreStage0();
    }
    readOnlyLock = false;
}

u32 COpenGLTexture::getPitch() const
{
    return lockImage ? lockImage->getPitch() : 0;
}

void COpenGLTexture::dropImage()
{
    if (image)
        image->drop();
    image = nullptr;
}

void COpenGLTexture::bindRTT()
{
    // Only the viewport changes; drawing goes to the frame buffer, and unbindRTT copies its
    // lower-left textureSize rectangle in.
    glViewport(0, 0, GLsizei(textureSize.width), GLsizei(textureSize.height));
}

void COpenGLTexture::unbindRTT()
{
    copyFromFrameBuffer();
}

void COpenGLTexture::copyFromFrameBuffer()
{
    driver->bindForTextureWork(textureName);
    // Copies into the existing level 0, so the texture must already have storage of at least
    // textureSize.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(textureSize.width),
                        GLsizei(textureSize.height));
    driver->restoreStage0();
}
