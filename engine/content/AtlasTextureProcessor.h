// Content "atex" from a file: one atlas frame covering a whole image texture.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IVideoDriver;

// Makes "atex" content from files only: save always returns false, and the held driver follows
// device release and creation events.
class CAtlasTextureProcessor : public IContentProcessor
{
public:
    explicit CAtlasTextureProcessor(IVideoDriver* videoDriver);
    ~CAtlasTextureProcessor() override;

    u32 getContentType() const override { return ContentType::AtlasTexture; }
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}
    bool onVideoDriverReleased(CEvent* event) override;
    bool onVideoDriverCreated(CEvent* event) override;

    // Null after a driver is released, until the next creation event arrives.
    IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    IVideoDriver* videoDriver = nullptr;
};
