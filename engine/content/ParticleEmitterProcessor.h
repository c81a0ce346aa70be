// Content "pemt": one particle emitter from its file, made through the emitter factory. A named
// emitter is cached under its name as well as under its path.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class IFileSystem;

class CParticleEmitterProcessor : public IContentProcessor
{
public:
    explicit CParticleEmitterProcessor(IFileSystem* fileSystem);
    ~CParticleEmitterProcessor() override;

    u32 getContentType() const override { return ContentType::ParticleEmitter; }
    // The first "ParticleEmitter" of a type the factory knows; null when the element closes or the
    // document ends first.
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager* manager, CContentObject* object, IWriteFile* file,
              const void* options) override;
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

private:
    IFileSystem* fileSystem = nullptr;
};
