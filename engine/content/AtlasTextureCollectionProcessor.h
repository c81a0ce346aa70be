// Content "atxc": an atlas description, read so that its frames land in the content cache.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IFileSystem;

class CAtlasTextureCollectionProcessor : public IContentProcessor
{
public:
    explicit CAtlasTextureCollectionProcessor(IFileSystem* fileSystem);
    ~CAtlasTextureCollectionProcessor() override;

    u32 getContentType() const override { return ContentType::AtlasCollection; }
    // The collection, also when the document held nothing; null when no reader could be made.
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager* manager, CContentObject* object, IWriteFile* file,
              const void* options) override;
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

private:
    IFileSystem* fileSystem = nullptr;
};
