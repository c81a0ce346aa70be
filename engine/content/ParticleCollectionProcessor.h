// Content "prtc": a file of particle emitters, each named one cached under its name.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IFileSystem;

// Reads and writes particle collections through the file system it was given.
class CParticleCollectionProcessor : public IContentProcessor
{
public:
    // Grabs fileSystem when it is not null.
    explicit CParticleCollectionProcessor(IFileSystem* fileSystem);
    ~CParticleCollectionProcessor() override;

    u32 getContentType() const override { return ContentType::ParticleCollection; }
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager* manager, CContentObject* object, IWriteFile* file,
              const void* options) override;
    // Cache events are ignored.
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

private:
    // Counted reference taken in the constructor and given back in the destructor; may be null.
    IFileSystem* fileSystem = nullptr;
};
