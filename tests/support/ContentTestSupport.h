// Shared by the texture, font, particle and content-value tests: a scratch folder that is the current
// folder while it exists, a video driver that makes simple textures, PNG files made with the engine's
// own writer, and a content manager with the engine's processors over the disk.
#pragma once

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/RefCounted.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryFile.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A fresh folder below the system's temporary folder, the current folder for its lifetime.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "qrn-tex-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        root = pattern;
        previous = fs::current_path().string();
        fs::current_path(root);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::current_path(previous, error);
        std::filesystem::remove_all(root, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes bytes to a path relative to the folder, creating the folders on the way.
    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path target = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string root;
    std::string previous;
};

// A texture that keeps its image until dropImage, sized as a driver without non-power-of-two support
// would make it; maxSize (when not 0) caps each side, as a device with a size limit does.
class KeepingTexture : public ITexture
{
public:
    KeepingTexture(CSoftwareImage* source, bool powerOfTwo, u32 maxSize = 0)
        : image(source), original(source->getSize())
    {
        image->grab();
        size = powerOfTwo ? Dimension2D<u32>(roundUp(original.width), roundUp(original.height)) : original;
        if (maxSize)
            size = Dimension2D<u32>(std::min(size.width, maxSize), std::min(size.height, maxSize));
        ++alive;
    }
    ~KeepingTexture() override
    {
        dropImage();
        --alive;
    }

    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const Dimension2D<u32>& getOriginalSize() const override { return original; }
    const Dimension2D<u32>& getSize() const override { return size; }
    s32 getDriverType() const override { return 3; }
    ColorFormat getColorFormat() const override { return ColorFormat(4); }
    u32 getPitch() const override { return size.width * 4; }
    bool hasMipMaps() const override { return false; }
    void regenerateMipMapLevels() override {}
    bool isRenderTarget() const override { return false; }
    CSoftwareImage* getImage() const override { return image; }
    void dropImage() override
    {
        if (image)
            image->drop();
        image = nullptr;
    }
    bool isFrameBufferObject() const override { return false; }
    void bindRTT() override {}
    void unbindRTT() override {}

    static inline int alive = 0;

private:
    static u32 roundUp(u32 v)
    {
        u32 p = 1;
        while (p < v)
            p <<= 1;
        return p;
    }

    CSoftwareImage* image;
    Dimension2D<u32> original;
    Dimension2D<u32> size;
};

// The null driver with textures: what a real driver hands the content pipeline.
class TexturingDriver : public CNullVideoDriver
{
public:
    explicit TexturingDriver(s32 type = 3, bool powerOfTwo = true)
        : CNullVideoDriver(CApplicationParams{}, nullptr), driverType(type), roundToPowerOfTwo(powerOfTwo)
    {
    }
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override
    {
        if (!image)
            return nullptr;
        ++texturesMade;
        return new KeepingTexture(image, roundToPowerOfTwo, maxTextureSize);
    }
    s32 getDriverType() const override { return driverType; }

    s32 driverType;
    bool roundToPowerOfTwo;
    u32 maxTextureSize = 0;
    int texturesMade = 0;
};

// The bytes of a width x height A8R8G8B8 PNG of one colour, written by the engine's PNG writer.
inline std::string pngBytes(u32 width, u32 height, u32 argb = 0xFF336699u)
{
    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ContentRef(), ColorFormat(4), Dimension2D<u32>(width, height)));
    image->fill(Color(argb));
    RefPtr<CMemoryFile> file(new CMemoryFile(StringW(u"page.png"), 4096));
    if (!CServiceRegistry::getInstance()->getImageCodecs()->writeImage(image.get(), file.get(), nullptr))
        throw std::runtime_error("cannot write a PNG");
    std::string bytes(size_t(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), s32(bytes.size()));
    return bytes;
}

// A content manager over the current folder with the engine's processors, a texturing driver and
// the given audio driver (none by default).
struct ContentWorld
{
    explicit ContentWorld(IVideoDriver* video = nullptr, IAudioDriver* audio = nullptr)
    {
        driver = video ? RefPtr<IVideoDriver>::shared(video) : RefPtr<IVideoDriver>(new TexturingDriver());
        fileSystem.reset(new CFileSystem());
        processors.reset(new CContentProcessorsManager(driver.get(), audio, fileSystem.get()));
        manager.reset(new CContentManager(driver.get(), fileSystem.get(), processors.get()));
    }
    ~ContentWorld()
    {
        // Cached objects go before the processors that made them.
        if (manager)
            manager->clearCache();
    }

    RefPtr<IVideoDriver> driver;
    RefPtr<CFileSystem> fileSystem;
    RefPtr<CContentProcessorsManager> processors;
    RefPtr<CContentManager> manager;
};
