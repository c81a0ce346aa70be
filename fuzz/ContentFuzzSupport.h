// What the content-document fuzz targets share: a content manager with the engine's processors whose
// file system serves one small PNG for every name it is asked for (so page and texture references in
// the documents load without touching the disk), and a driver that makes textures from images.
#pragma once

#include "DiscardLog.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/Texture.h"

#include <cstring>
#include <vector>

namespace fuzzsupport
{

// A texture with only a size: lock gives null and there is no image, so loaders can ask for
// dimensions but never touch pixels.
class ImageTexture : public ITexture
{
public:
    explicit ImageTexture(const Dimension2D<u32>& imageSize) : size(imageSize) {}
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const Dimension2D<u32>& getOriginalSize() const override { return size; }
    const Dimension2D<u32>& getSize() const override { return size; }
    s32 getDriverType() const override { return 3; }
    ColorFormat getColorFormat() const override { return ColorFormat(4); }
    u32 getPitch() const override { return size.width * 4; }
    bool hasMipMaps() const override { return false; }
    void regenerateMipMapLevels() override {}
    bool isRenderTarget() const override { return false; }
    CSoftwareImage* getImage() const override { return nullptr; }
    void dropImage() override {}
    bool isFrameBufferObject() const override { return false; }
    void bindRTT() override {}
    void unbindRTT() override {}

private:
    Dimension2D<u32> size;
};

class TexturingDriver : public CNullVideoDriver
{
public:
    TexturingDriver() : CNullVideoDriver(CApplicationParams{}, nullptr) {}
    // Each image becomes a size-only texture; a null image gives null.
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override
    {
        return image ? new ImageTexture(image->getSize()) : nullptr;
    }
    s32 getDriverType() const override { return 3; }
};

class OnePictureFileSystem : public CFileSystem
{
public:
    explicit OnePictureFileSystem(std::vector<u8> picture) : png(std::move(picture)) {}
    // The path is ignored, so every name opens the same picture. Each open gets its own heap copy,
    // handed to the read file the same way the targets hand over their inputs.
    IReadFile* createAndOpenFile(const StringW& path) override
    {
        u8* copy = new u8[png.size()];
        std::memcpy(copy, png.data(), png.size());
        return new CMemoryReadFile(copy, s32(png.size()), path, true);
    }

private:
    std::vector<u8> png;
};

struct World
{
    World()
    {
        // Logging is silenced before any setup step can write a line, and the registry is created
        // before its image codecs are used.
        discardLog();
        CServiceRegistry::getInstance();

        // A 16x8 grey image is encoded through the codecs into a memory file, then read back as
        // exactly getSize bytes for the file system to serve.
        RefPtr<CSoftwareImage> image(
            new CSoftwareImage(ContentRef(), ColorFormat(4), Dimension2D<u32>(16, 8)));
        image->fill(Color(0xFF808080u));
        RefPtr<CMemoryFile> file(new CMemoryFile(StringW(u"p.png"), 1024));
        CServiceRegistry::getInstance()->getImageCodecs()->writeImage(image.get(), file.get(), nullptr);
        std::vector<u8> png(size_t(file->getSize()));
        file->seek(0);
        file->read(png.data(), s32(png.size()));

        // The processors manager is built last because it takes the driver and the file system.
        driver.reset(new TexturingDriver());
        fileSystem.reset(new OnePictureFileSystem(std::move(png)));
        processors.reset(new CContentProcessorsManager(driver.get(), nullptr, fileSystem.get()));
    }

    // Loads the bytes as content of type through a fresh content manager; the result is released.
    void load(u32 type, const uint8_t* data, size_t size, const char16_t* name)
    {
        // A fresh manager for each input keeps one input's cached content from affecting how the
        // next one loads. An empty input still allocates one byte.
        RefPtr<CContentManager> manager(
            new CContentManager(driver.get(), fileSystem.get(), processors.get()));
        u8* copy = new u8[size ? size : 1];
        std::memcpy(copy, data, size);
        RefPtr<IReadFile> file(new CMemoryReadFile(copy, s32(size), StringW(name), true));
        RefPtr<CContentObject> object(manager->loadFromFile(type, file.get()));
        object.reset();
        manager->clearCache();
    }

    RefPtr<IVideoDriver> driver;
    RefPtr<CFileSystem> fileSystem;
    RefPtr<CContentProcessorsManager> processors;
};

inline World& world()
{
    // Built once on the first call and shared by every later input in the process.
    static World instance;
    return instance;
}

} // namespace fuzzsupport
