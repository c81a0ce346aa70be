// Content "isnd": sounds made by the audio driver. Cached sounds go with the driver that made them.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class CContentManager;
class IAudioDriver;

class CSoundProcessor : public IContentProcessor
{
public:
    explicit CSoundProcessor(IAudioDriver* audioDriver);
    ~CSoundProcessor() override;

    s32 getOrder() const override { return 1; }
    u32 getContentType() const override { return ContentType::Sound; }
    // Null without an audio driver or when the driver makes no sound.
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    // Event 13 releases every cached sound and empties the cache of the type.
    void onCacheEvent(CEvent* event, ContentCacheMap& cache) override;
    bool onAudioDriverReleased(CEvent* event) override;
    bool onAudioDriverCreated(CEvent* event) override;

    IAudioDriver* getAudioDriver() const { return audioDriver; }

private:
    IAudioDriver* audioDriver = nullptr;
};

// The audio driver that the content manager's "isnd" processor makes sounds with, or null.
IAudioDriver* getContentAudioDriver(CContentManager* manager);
