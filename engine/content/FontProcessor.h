// Content "font": a bitmap-font description (root "Font" of type "Bitmap").
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IFileSystem;
class IVideoDriver;

class CFontProcessor : public IContentProcessor
{
public:
    CFontProcessor(IFileSystem* fileSystem, IVideoDriver* videoDriver);
    ~CFontProcessor() override;

    u32 getContentType() const override { return ContentType::Font; }
    // Null unless a "Font" element of type "Bitmap" comes before a closing "Font".
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}
    bool onVideoDriverReleased(CEvent* event) override;
    bool onVideoDriverCreated(CEvent* event) override;

    IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    IFileSystem* fileSystem = nullptr;
    IVideoDriver* videoDriver = nullptr;
};
