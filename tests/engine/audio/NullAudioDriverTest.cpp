/*
 * Checks the null audio driver: it plays nothing, yet it keeps a streaming threshold, opens sounds
 * by path, holds its services and takes part in event routing. The helper types make this visible.
 * SilentSound gives the probe a non-null sound to return. ProbeAudioDriver records what reaches
 * the file form of createSound and the update hook before passing on. HandlesEverything takes
 * every event it sees. TempFile provides a real file on disk for the path form to open.
 */
#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/io/ContentRef.h"
#include "engine/io/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// A sound that never plays and keeps no volume or loop setting; it exists only so the probe can
// hand back a non-null sound whose source and content fields come from the ContentRef passed
// through.
class SilentSound : public ISound
{
public:
    explicit SilentSound(const ContentRef& ref) : ISound(ref) {}
    s32 getState() const override { return SS_stopped; }
    bool play() override { return false; }
    void stop() override {}
    void pause(bool) override {}
    f32 getVolume() const override { return 1.0f; }
    void setVolume(f32) override {}
    bool getLoop() const override { return false; }
    void setLoop(bool) override {}
};

// Records what reaches the file form of createSound and what the update hook sees.
class ProbeAudioDriver : public CNullAudioDriver
{
public:
    using CNullAudioDriver::CNullAudioDriver;

    // Counts the call, copies the file's name and notes its reference count at that moment, so the
    // test can tell whether the path form passed a file held only by the driver; the new sound
    // belongs to the caller.
    ISound* createSound(IReadFile* file, const ContentRef& ref) override
    {
        ++fileCalls;
        fileName = file ? std::u16string(file->getFileName().c_str()) : u"";
        // A null file is recorded as 0 references and an empty name.
        fileRefsDuringCall = file ? file->getRefCount() : 0;
        return new SilentSound(ref);
    }
    using CNullAudioDriver::createSound;

    // Adds each update's step before delegating, so a step total that does not change shows an
    // event was taken before reaching this hook.
    bool onUpdateEvent(CUpdateEvent* event) override
    {
        steps += event->step;
        return CNullAudioDriver::onUpdateEvent(event);
    }

    int fileCalls = 0;
    std::u16string fileName;
    s32 fileRefsDuringCall = 0;
    u32 steps = 0;
};

// Counts every event and reports it handled; as a pre-handler, its true return stops the event
// from going further.
class HandlesEverything : public CEventListener
{
public:
    bool onEvent(CEvent*) override
    {
        ++seen;
        return true;
    }
    int seen = 0;
};

// Makes a unique file under /tmp with mkstemp, then fills it with bytes that are not a sound; the
// probe's file form never reads them. The destructor removes the file.
struct TempFile
{
    TempFile()
    {
        char name[] = "/tmp/qrn_sound_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
        // The temporary stream writes and closes at the end of this statement, before any test
        // opens the path.
        std::ofstream(path, std::ios::binary) << "not really a sound";
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};
} // namespace

TEST(NullAudioDriver, PlaysNothing)
{
    // A null file system and loader registry are accepted here, because nothing is loaded.
    RefPtr<CNullAudioDriver> driver(new CNullAudioDriver(CAudioDriverParams(), nullptr, nullptr));
    EXPECT_STREQ(driver->getInfo().c_str(), "Null audio device");
    driver->setActive(true);
    // The null driver stays inactive whatever it is told.
    EXPECT_FALSE(driver->isActive());
    EXPECT_EQ(driver->createSound(static_cast<IReadFile*>(nullptr), ContentRef()), nullptr);
    EXPECT_EQ(driver->createSound(StringW("anything.ogg"), ContentRef()), nullptr);
    CUpdateEvent update(20);
    // Both return false, so the event is left unhandled for other listeners.
    EXPECT_FALSE(driver->onUpdateEvent(&update));
    EXPECT_FALSE(driver->onEvent(&update));
}

TEST(NullAudioDriver, StreamingThreshold)
{
    RefPtr<CNullAudioDriver> driver(new CNullAudioDriver(CAudioDriverParams(), nullptr, nullptr));
    EXPECT_EQ(driver->getStreamingThreshold(), 262144u);

    struct Case
    {
        u32 threshold;
        u64 decodedBytes;
        bool streams;
    };
    // A sound streams only when its decoded size is strictly greater than the threshold: 262145 >
    // 262144 streams, 262144 does not.
    const Case cases[] = {
        {262144, 262144, false}, // equal to the threshold: decoded whole
        {262144, 262145, true},
        {0, 1, true}, // 0 streams every non-empty sound
        {0, 0, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, false}, // none stream
        {0xFFFFFFFFu, 1000000, false},
    };
    for (const Case& c : cases)
    {
        driver->setStreamingThreshold(c.threshold);
        EXPECT_EQ(driver->getStreamingThreshold(), c.threshold);
        EXPECT_EQ(driver->shouldStream(c.decodedBytes), c.streams) << c.threshold << " " << c.decodedBytes;
    }
}

TEST(NullAudioDriver, PathFormOpensThroughTheFileSystem)
{
    RefPtr<IFileSystem> files(new CFileSystem());
    RefPtr<ProbeAudioDriver> driver(new ProbeAudioDriver(CAudioDriverParams(), files.get(), nullptr));

    // A missing file never reaches the file form.
    EXPECT_EQ(driver->createSound(StringW("no/such/sound.wav"), ContentRef()), nullptr);
    EXPECT_EQ(driver->fileCalls, 0);

    TempFile file;
    // Path id 42 is checked later on the sound, which proves the ref reaches the file form
    // unchanged.
    const ContentRef ref(nullptr, 42);
    RefPtr<ISound> sound(driver->createSound(StringW(file.path.c_str()), ref));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(driver->fileCalls, 1);
    EXPECT_EQ(driver->fileName, std::u16string(StringW(file.path.c_str()).c_str()));
    EXPECT_EQ(driver->fileRefsDuringCall, 1); // the driver's own reference, released afterwards
    EXPECT_EQ(sound->getSource().pathId, 42);
    EXPECT_EQ(sound->getContentType(), ContentType::Sound);
    // Sounds made this way are marked uncached and start at position 0.
    EXPECT_EQ(sound->getFlags(), ContentSharing::Uncached);
    EXPECT_EQ(sound->getPosition(), 0.0f);
}

TEST(NullAudioDriver, HoldsItsServicesUntilDestroyed)
{
    RefPtr<IFileSystem> files(new CFileSystem());
    RefPtr<CSoundLoaderRegistry> loaders(new CSoundLoaderRegistry());
    CNullAudioDriver* driver = new CNullAudioDriver(CAudioDriverParams{1, 1}, files.get(), loaders.get());
    // The driver starts with one reference; its constructor takes one on each service, which
    // raises each service from 1 to 2.
    EXPECT_EQ(driver->getRefCount(), 1);
    EXPECT_EQ(files->getRefCount(), 2);
    EXPECT_EQ(loaders->getRefCount(), 2);
    EXPECT_EQ(driver->getFileSystem(), files.get());
    EXPECT_EQ(driver->getSoundLoaderRegistry(), loaders.get());
    // drop returns true when it destroyed the driver, and destruction releases both services back
    // to the test's single reference.
    EXPECT_TRUE(driver->drop());
    EXPECT_EQ(files->getRefCount(), 1);
    EXPECT_EQ(loaders->getRefCount(), 1);
}

TEST(NullAudioDriver, UpdateEventsReachTheUpdateHook)
{
    RefPtr<ProbeAudioDriver> driver(new ProbeAudioDriver(CAudioDriverParams(), nullptr, nullptr));
    RefPtr<CUpdateEvent> update(new CUpdateEvent(15));
    RefPtr<CRenderEvent> render(new CRenderEvent());

    // onEvent sends the update event to onUpdateEvent (steps 15); the render event adds nothing;
    // neither is handled.
    EXPECT_FALSE(driver->onEvent(update.get()));
    EXPECT_FALSE(driver->onEvent(render.get()));
    EXPECT_EQ(driver->steps, 15u);
    // The application offers an event only to listeners whose mask shares a bit with its category.
    EXPECT_NE(driver->getEventMask() & update->getCategoryMask(), 0u);

    // Pre-handlers come first and can take the event.
    RefPtr<HandlesEverything> pre(new HandlesEverything());
    driver->addPreHandler(pre.get());
    // The pre-handler takes the event, so onEvent returns true and the update hook never runs:
    // steps stays 15.
    EXPECT_TRUE(driver->onEvent(update.get()));
    EXPECT_EQ(driver->steps, 15u);
    EXPECT_EQ(pre->seen, 1);
    driver->removePreHandler(pre.get());
}
