// Shared by the Theora decoder and video node tests: an application whose driver makes lockable
// textures (optionally padded to powers of two, optionally with a small size limit), the kit's
// videos, and Ogg pages re-sealed with a fresh checksum after a test edits a header.
#pragma once

#include "engine/app/NullApplication.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/Texture.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string kitVideoPath(const char* name)
{
    return std::string(QRN_SOURCE_DIR) + "/assets/videos/" + name;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A texture over a buffer of its own that tests read back.
class LockableTexture : public ITexture
{
public:
    LockableTexture(const Dimension2D<u32>& original, const Dimension2D<u32>& stored)
        : originalSize(original), size(stored), pixels(std::size_t(stored.width) * stored.height, 0u)
    {
    }
    void* lock(bool) override { return pixels.data(); }
    void unlock() override { ++uploads; }
    const Dimension2D<u32>& getOriginalSize() const override { return originalSize; }
    const Dimension2D<u32>& getSize() const override { return size; }
    s32 getDriverType() const override { return 3; }
    ColorFormat getColorFormat() const override { return ColorFormat::A8R8G8B8; }
    u32 getPitch() const override { return size.width * 4; }
    bool hasMipMaps() const override { return false; }
    void regenerateMipMapLevels() override {}
    bool isRenderTarget() const override { return false; }
    CSoftwareImage* getImage() const override { return nullptr; }
    void dropImage() override {}
    bool isFrameBufferObject() const override { return false; }
    void bindRTT() override {}
    void unbindRTT() override {}

    u32 pixel(u32 x, u32 y) const { return pixels[std::size_t(y) * size.width + x]; }

    Dimension2D<u32> originalSize;
    Dimension2D<u32> size;
    std::vector<u32> pixels;
    int uploads = 0;
};

class LockingDriver : public CNullVideoDriver
{
public:
    LockingDriver() : CNullVideoDriver(CApplicationParams{}, nullptr)
    {
        for (s32 i = 0; i < BuiltInMaterialTypeCount; ++i)
            addAndDropMaterialRenderer(i, new CMaterialRenderer());
    }
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override
    {
        if (!image)
            return nullptr;
        Dimension2D<u32> stored = image->getSize();
        if (powerOfTwo)
            stored = Dimension2D<u32>(roundUp(stored.width), roundUp(stored.height));
        last = new LockableTexture(image->getSize(), stored);
        // As a real driver does: the texture starts as the image's copy.
        if (image->getData() && image->getFormat() == ColorFormat::A8R8G8B8)
        {
            for (u32 y = 0; y < image->getHeight(); ++y)
                std::memcpy(&last->pixels[std::size_t(y) * stored.width],
                            image->getData() + std::size_t(y) * image->getPitch(), std::size_t(image->getWidth()) * 4);
        }
        ++made;
        return last;
    }
    u32 getMaximalTextureSize() const override { return maxTextureSize; }

    static u32 roundUp(u32 v)
    {
        u32 p = 1;
        while (p < v)
            p <<= 1;
        return p;
    }

    bool powerOfTwo = false;
    u32 maxTextureSize = 4096;
    LockableTexture* last = nullptr; // the node holds it
    int made = 0;
};

// The current application for one test, with a LockingDriver.
class VideoApplication : public CNullApplication
{
public:
    VideoApplication() : CNullApplication(CApplicationParams())
    {
        CApplication::setInstance(this);
        releaseVideoDriver();
        driver = new LockingDriver();
        installVideoDriver(driver);
    }
    ~VideoApplication() override { CApplication::setInstance(nullptr); }

    IReadFile* open(const std::string& path) { return getFileSystem()->createAndOpenFile(StringW(path.c_str())); }
    // Bytes as an in-memory file; the file keeps its own copy.
    IReadFile* openBytes(const std::string& bytes)
    {
        void* copy = new u8[bytes.size() ? bytes.size() : 1];
        std::memcpy(copy, bytes.data(), bytes.size());
        return getFileSystem()->createMemoryReadFile(copy, s32(bytes.size()), StringW(u"edited.ogv"), true);
    }

    LockingDriver* driver; // the application holds it
};

// The Ogg checksum (polynomial 0x04C11DB7, no reflection, initial 0).
inline uint32_t oggChecksum(const unsigned char* data, std::size_t size)
{
    uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Recomputes the checksum of the page starting at offset.
inline void resealPage(std::string& bytes, std::size_t offset)
{
    unsigned char* page = reinterpret_cast<unsigned char*>(&bytes[offset]);
    const std::size_t segments = page[26];
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i)
        length += page[27 + i];
    for (int i = 22; i < 26; ++i)
        page[i] = 0;
    const uint32_t crc = oggChecksum(page, length);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = u8(crc >> (8 * i));
}

// Writes a big-endian field of the Theora identification header in the file's first page.
inline void patchTheoraHeader(std::string& bytes, std::size_t fieldOffset, uint64_t value, int byteCount)
{
    const std::size_t packet = 27 + std::size_t(u8(bytes[26]));
    for (int i = 0; i < byteCount; ++i)
        bytes[packet + fieldOffset + std::size_t(i)] = char(u8(value >> (8 * (byteCount - 1 - i))));
    resealPage(bytes, 0);
}
