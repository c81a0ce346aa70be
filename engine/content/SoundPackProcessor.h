// Content "sndp": sound packs. Saving writes nothing and says so.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IFileSystem;

class CSoundPackProcessor : public IContentProcessor
{
public:
    explicit CSoundPackProcessor(IFileSystem* fileSystem);
    ~CSoundPackProcessor() override;

    u32 getContentType() const override { return ContentType::SoundPack; }
    // The pack, even without cues; null when the file cannot be read as XML.
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

private:
    IFileSystem* fileSystem = nullptr;
};
