// The audio driver that plays nothing ("Null audio device"): audio type 0, and the base of the
// OpenAL driver, which inherits its services, its streaming threshold and its path form of
// createSound.
#pragma once

#include "engine/audio/AudioDriver.h"
#include "engine/core/ApplicationParams.h"

class IFileSystem;
class CSoundLoaderRegistry;

class CNullAudioDriver : public IAudioDriver
{
public:
    static constexpr u32 DefaultStreamingThreshold = 262144;

    // Takes one reference to each service; the parameters are read only by the OpenAL driver.
    CNullAudioDriver(const CAudioDriverParams& params, IFileSystem* fileSystem,
                     CSoundLoaderRegistry* loaders);
    ~CNullAudioDriver() override;

    void setActive(bool active) override;
    bool isActive() const override;
    void setStreamingThreshold(u32 bytes) override { streamingThreshold = bytes; }
    u32 getStreamingThreshold() const override { return streamingThreshold; }
    ISound* createSound(IReadFile* file, const ContentRef& ref) override;
    ISound* createSound(const StringW& path, const ContentRef& ref) override;
    String getInfo() const override;
    bool onUpdateEvent(CUpdateEvent* event) override;

    // Whether a sound of that decoded size streams (strictly above the threshold).
    bool shouldStream(u64 decodedBytes) const { return decodedBytes > streamingThreshold; }

    IFileSystem* getFileSystem() const { return fileSystem; }
    CSoundLoaderRegistry* getSoundLoaderRegistry() const { return soundLoaders; }

protected:
    IFileSystem* fileSystem;
    CSoundLoaderRegistry* soundLoaders;
    u32 streamingThreshold = DefaultStreamingThreshold;
};
