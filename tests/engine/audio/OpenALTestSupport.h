// A fixture for the OpenAL driver tests: OpenAL Soft's null backend (it consumes buffers in real
// time, so streams are made at high sample rates and tests wait in milliseconds), a file system
// and sound loaders, and helpers that drive the update by hand.
#pragma once

#include "AudioTestSupport.h"

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALStaticSound.h"
#include "engine/audio/OpenALStreamedSound.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/core/Logger.h"
#include "engine/io/ContentRef.h"
#include "engine/io/FileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

class OpenALTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never a real device in tests.
        setenv("ALSOFT_DRIVERS", "null", 1);
        files.reset(new CFileSystem());
        loaders.reset(new CSoundLoaderRegistry());
    }

    RefPtr<COpenALAudioDriver> makeDriver(bool updateThread = false)
    {
        return RefPtr<COpenALAudioDriver>(COpenALAudioDriver::create(
            CAudioDriverParams{1, updateThread ? 1u : 0u}, files.get(), loaders.get()));
    }

    RefPtr<ISound> makeSound(COpenALAudioDriver* driver, const SoundBytes& bytes,
                             const char* name = "sound.wav")
    {
        RefPtr<IReadFile> file = memoryFile(bytes, name);
        return RefPtr<ISound>(driver->createSound(file.get(), ContentRef()));
    }

    // Sends update events of stepMs (and waits as long) until done or timeoutMs passed;
    // true when done.
    static bool pump(COpenALAudioDriver* driver, const std::function<bool()>& done, u32 timeoutMs = 3000,
                     u32 stepMs = 5)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            CUpdateEvent update(stepMs);
            driver->onEvent(&update);
            std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        }
        return true;
    }

    static COpenALStreamedSound* asStream(ISound* sound)
    {
        return sound && sound->getFlags() == ContentSharing::Uncached
                   ? static_cast<COpenALStreamedSound*>(sound)
                   : nullptr;
    }
    static COpenALStaticSound* asStatic(ISound* sound)
    {
        return sound && sound->getFlags() == ContentSharing::Prototype
                   ? static_cast<COpenALStaticSound*>(sound)
                   : nullptr;
    }

    // Keeps the driver's expected messages out of the test output.
    CLogCapture quiet;
    RefPtr<IFileSystem> files;
    RefPtr<CSoundLoaderRegistry> loaders;
};

// A decoder of silence that can be told to deliver nothing after a rewind, or nothing at all.
class SilenceDecoder : public CSoundDecoder
{
public:
    SilenceDecoder(u32 frames, s32 rate, bool emptyAfterRewind)
        : total(frames), left(frames), emptyAfterRewind(emptyAfterRewind)
    {
        channels = 1;
        sampleRate = rate;
        format = SF_mono16;
        setLength(frames ? frames : 1);
    }
    bool rewind() override
    {
        ++rewinds;
        left = rewinds > 1 && emptyAfterRewind ? 0 : total;
        return true;
    }
    u32 read(void* buffer, u32 frames) override
    {
        const u32 count = frames < left ? frames : left;
        std::memset(buffer, 0, u64(count) * 2);
        left -= count;
        return count;
    }

    u32 total;
    u32 left;
    bool emptyAfterRewind;
    u32 rewinds = 0;
};
