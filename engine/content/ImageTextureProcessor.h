// Content "itex": a whole image file made into a driver texture. It follows driver replacement: the
// textures of cached image textures are released with the old driver and made again with the new one.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IVideoDriver;

class CImageTextureProcessor : public IContentProcessor
{
public:
    // Takes a reference to the driver (null allowed).
    explicit CImageTextureProcessor(IVideoDriver* videoDriver);
    ~CImageTextureProcessor() override;

    s32 getOrder() const override { return 1; }
    u32 getContentType() const override { return ContentType::ImageTexture; }
    // Null without a driver, for an image that does not load, or when the driver makes no texture.
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    // Event 11 takes the textures away; event 12 with a real driver makes them again.
    void onCacheEvent(CEvent* event, ContentCacheMap& cache) override;
    bool onVideoDriverReleased(CEvent* event) override;
    bool onVideoDriverCreated(CEvent* event) override;

    IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    IVideoDriver* videoDriver = nullptr;
};
