/*
 * Checks the OpenAL driver's two kinds of sound against its pools of sources and buffers. Static
 * sounds share one buffer among their clones; streamed sounds hold a queue of buffers that is
 * refilled on update events. Each test builds its own driver without an update thread, so nothing
 * refills unless the test sends updates itself through pump, driver->update or onEvent. The null
 * backend plays in real time, so tests sleep or pump with timeouts and compare positions in
 * milliseconds. Pool counts before and after each step show which calls take sources and buffers
 * and which give them back.
 */
#include "OpenALTestSupport.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace
{
// Wraps the driver's count of unused sources; a full pool equals COpenALAudioDriver::MaxSources.
u32 freeSources(COpenALAudioDriver* driver)
{
    return driver->getFreeSourceCount();
}
} // namespace

TEST_F(OpenALTest, StaticClonesShareOneBufferAndPlayOnSourcesOfTheirOwn)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    RefPtr<ISound> prototype = makeSound(driver.get(), makeSimpleWav(2, 44100, 16, 44100));
    ASSERT_NE(asStatic(prototype.get()), nullptr);
    // Loading a static sound takes exactly one buffer from the pool.
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers - 1);
    prototype->setVolume(0.25f);
    prototype->setLoop(true);

    // Clones copy the prototype's volume and loop flag but take no buffer of their own, as the
    // unchanged buffer count below shows.
    RefPtr<ISound> a(static_cast<ISound*>(prototype->clone()));
    RefPtr<ISound> b(static_cast<ISound*>(prototype->clone()));
    EXPECT_EQ(a->getVolume(), 0.25f);
    EXPECT_TRUE(b->getLoop());
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers - 1);
    // A clone holds no source until it plays; each play then takes one from the pool, two in all
    // here.
    EXPECT_EQ(a->getState(), SS_stopped);
    ASSERT_TRUE(a->play());
    ASSERT_TRUE(b->play());
    EXPECT_EQ(a->getState(), SS_playing);
    EXPECT_EQ(b->getState(), SS_playing);
    EXPECT_NE(asStatic(a.get())->getALSource(), asStatic(b.get())->getALSource());
    EXPECT_EQ(freeSources(driver.get()), COpenALAudioDriver::MaxSources - 2);

    // Played again while playing: the same source starts over.
    const ALuint source = asStatic(a.get())->getALSource();
    ASSERT_TRUE(a->play());
    EXPECT_EQ(asStatic(a.get())->getALSource(), source);
    ALint offset = -1;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    // At 44100 frames a second, 4410 frames are 100 ms, so a replayed source reports an offset
    // near zero rather than wherever the first play had reached.
    EXPECT_LT(offset, 4410);

    a->pause(true);
    EXPECT_EQ(a->getState(), SS_paused);
    a->pause(false);
    EXPECT_EQ(a->getState(), SS_playing);
    a->stop();
    EXPECT_EQ(a->getState(), SS_stopped);
    // Stopping hands a's source back at once, while b still holds the other.
    EXPECT_EQ(freeSources(driver.get()), COpenALAudioDriver::MaxSources - 1);
    b.reset();
    a.reset();
    // Releasing the last reference gives back a source even when the sound, like b, is still
    // playing.
    EXPECT_EQ(freeSources(driver.get()), COpenALAudioDriver::MaxSources);
    prototype.reset();
    // The shared buffer returns only after the clones and then the prototype are all released.
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);
}

TEST_F(OpenALTest, ResumingASoundingSoundDoesNotStartItOver)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    RefPtr<ISound> sound = makeSound(driver.get(), makeSimpleWav(1, 44100, 16, 44100));
    ASSERT_TRUE(sound->play());
    // 120 ms of real-time play on the null backend moves the sample offset past 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ALint before = 0, after = 0;
    alGetSourcei(asStatic(sound.get())->getALSource(), AL_SAMPLE_OFFSET, &before);
    // Calling pause(false) on a sound that is already playing must leave the source running, so
    // the offset read afterwards can only be at or past the one read before.
    sound->pause(false);
    alGetSourcei(asStatic(sound.get())->getALSource(), AL_SAMPLE_OFFSET, &after);
    EXPECT_GT(before, 0);
    EXPECT_GE(after, before);
}

TEST_F(OpenALTest, TheSourcePoolNeverDrains)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // Sounds that end by themselves, sounds that are stopped, sounds that stay held: more
    // plays than the pool has sources.
    RefPtr<ISound> blip = makeSound(driver.get(), makeSimpleWav(1, 192000, 16, 2000));
    // The threshold is lowered only after the blip is made, so the blip stays a static sound and
    // only the second sound streams.
    driver->setStreamingThreshold(0);
    RefPtr<ISound> stream = makeSound(driver.get(), makeSimpleWav(1, 192000, 16, 30000));
    ASSERT_NE(asStatic(blip.get()), nullptr);
    ASSERT_NE(asStream(stream.get()), nullptr);

    std::vector<RefPtr<ISound>> held;
    // At 192 kHz the blip's 2000 frames last about 10 ms and the stream's 30000 about 156 ms.
    // Three times the pool's size in plays means sources must be recycled for the loop to get
    // through.
    for (u32 round = 0; round < 3 * COpenALAudioDriver::MaxSources; ++round)
    {
        RefPtr<ISound> copy(static_cast<ISound*>(blip->clone()));
        ASSERT_TRUE(copy->play()) << round;
        // Copies stay referenced in held, so a source can come back only when the driver notices
        // the sound has ended, not through destruction.
        held.push_back(copy);
        // Every eighth round replays the stream. On rounds 0, 16, 32 and so on it is stopped at
        // once; on rounds 8, 24 and so on the block below waits for it to end by itself.
        if (round % 8 == 0)
        {
            ASSERT_TRUE(stream->play()) << round;
            if (round % 16 == 0)
                stream->stop();
        }
        if (round % 16 == 8)
        {
            ASSERT_TRUE(pump(driver.get(), [&] { return stream->getState() == SS_stopped; })) << round;
        }
        // Ended sounds give their sources back on the next update.
        if (freeSources(driver.get()) < 4)
        {
            // Below 4 free sources, updates are pumped until more than 8 are free, so the next
            // play finds a source.
            ASSERT_TRUE(pump(driver.get(), [&] { return freeSources(driver.get()) > 8; })) << round;
        }
    }
    ASSERT_TRUE(pump(driver.get(),
                     [&]
                     {
                         // At the end every source is back, and only the blip prototype's buffer
                         // is still out; the stream has returned all of its buffers.
                         return freeSources(driver.get()) == COpenALAudioDriver::MaxSources &&
                                driver->getFreeBufferCount() == COpenALAudioDriver::MaxBuffers - 1;
                     }));
    // Each copy ended by itself and now reports stopped.
    for (const RefPtr<ISound>& copy : held)
        EXPECT_EQ(copy->getState(), SS_stopped);
}

TEST_F(OpenALTest, StreamPlaysToItsEndAndCountsItsPosition)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    driver->setStreamingThreshold(0);
    // 50000 frames at 192 kHz: buffers of 22050, 22050 and 5900 frames, about 0.26 s.
    RefPtr<ISound> sound = makeSound(driver.get(), makeSimpleWav(1, 192000, 16, 50000));
    COpenALStreamedSound* stream = asStream(sound.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(sound->getState(), SS_stopped);
    ASSERT_TRUE(sound->play());
    EXPECT_EQ(sound->getState(), SS_playing);
    // Playing takes BufferCount buffers for the stream's queue, on top of a source.
    EXPECT_EQ(driver->getFreeBufferCount(),
              COpenALAudioDriver::MaxBuffers - COpenALStreamedSound::BufferCount);

    f32 lastPosition = 0.0f;
    bool grew = false;
    ASSERT_TRUE(pump(driver.get(),
                     [&]
                     {
                         const f32 position = sound->getPosition();
                         // grew records that the position rose at least once between two polls,
                         // without requiring every poll to rise.
                         grew = grew || position > lastPosition;
                         lastPosition = position;
                         return sound->getState() == SS_stopped;
                     }));
    EXPECT_TRUE(grew);
    // Source and buffers go back when the stream ends.
    EXPECT_EQ(stream->getALSource(), 0u);
    EXPECT_EQ(freeSources(driver.get()), COpenALAudioDriver::MaxSources);
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);
    // A finished stream's position is reset to 0.
    EXPECT_EQ(sound->getPosition(), 0.0f);

    // And it plays again.
    ASSERT_TRUE(sound->play());
    EXPECT_TRUE(pump(driver.get(), [&] { return sound->getState() == SS_stopped; }));
}

TEST_F(OpenALTest, PausedStreamKeepsItsTime)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    driver->setStreamingThreshold(0);
    RefPtr<ISound> sound = makeSound(driver.get(), makeSimpleWav(1, 44100, 16, 44100));
    ASSERT_TRUE(sound->play());
    // Position is in milliseconds; this waits until 50 ms have played.
    ASSERT_TRUE(pump(driver.get(), [&] { return sound->getPosition() >= 50.0f; }));
    sound->pause(true);
    EXPECT_EQ(sound->getState(), SS_paused);
    const f32 paused = sound->getPosition();
    // Ten updates of 20 ms while paused must leave the position where it was.
    for (int i = 0; i < 10; ++i)
    {
        CUpdateEvent update(20);
        driver->onEvent(&update);
    }
    EXPECT_EQ(sound->getPosition(), paused);
    sound->pause(false);
    EXPECT_EQ(sound->getState(), SS_playing);
    CUpdateEvent update(20);
    driver->onEvent(&update);
    // One 20 ms update after resuming adds exactly 20 to the position.
    EXPECT_EQ(sound->getPosition(), paused + 20.0f);
}

TEST_F(OpenALTest, APausedStreamWaitsWithItsQueueUntilResumed)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // Reads OpenAL's own state for the stream's source, which is checked separately from the
    // sound's getState.
    auto sourceState = [](COpenALStreamedSound* stream)
    {
        ALint state = 0;
        alGetSourcei(stream->getALSource(), AL_SOURCE_STATE, &state);
        return state;
    };

    // Paused before its first fill, on a new source or on one an earlier sound left stopped: the
    // refills while it waits keep the whole sound, which plays from its start once resumed.
    for (bool reused : {false, true})
    {
        SCOPED_TRACE(reused ? "reused source" : "new source");
        if (reused)
        {
            // Starting and stopping a source before handing it back leaves a source in the pool
            // that OpenAL reports as stopped.
            const ALuint source = driver->takeSource();
            alSourcePlay(source);
            alSourceStop(source);
            driver->returnSource(source);
        }
        // 30000 frames at 192 kHz, 156 ms: the first fill queues all of it.
        RefPtr<SilenceDecoder> decoder(new SilenceDecoder(30000, 192000, false));
        RefPtr<COpenALStreamedSound> stream(new COpenALStreamedSound(ContentRef(), driver.get(), decoder.get(),
                                                                     COpenALAudioDriver::FramesPerStreamBuffer));
        ASSERT_TRUE(stream->play());
        stream->pause(true);
        // Five 30 ms updates, 150 ms in all, would cover almost the whole 156 ms sound had it been
        // playing; while paused, the position stays 0.
        for (int i = 0; i < 5; ++i)
            driver->update(30);
        EXPECT_EQ(stream->getState(), SS_paused);
        EXPECT_EQ(stream->getPosition(), 0.0f);
        stream->pause(false);
        // Resuming starts the OpenAL source itself, not only the sound's state.
        EXPECT_EQ(sourceState(stream.get()), AL_PLAYING);
        f32 reached = 0.0f;
        EXPECT_TRUE(pump(driver.get(),
                         [&]
                         {
                             reached = std::max(reached, stream->getPosition());
                             return stream->getState() == SS_stopped;
                         }));
        // Reaching over 100 ms shows the queue kept the sound's start instead of playing or
        // dropping it during the pause.
        EXPECT_GT(reached, 100.0f);
    }

    // Paused after it ran dry: it stays silent until resumed, then starts again with new buffers.
    driver->setStreamingThreshold(0);
    // 192000 frames at 192 kHz last one second, longer than the four queued buffers (about 459
    // ms). Without updates the source runs dry and stops.
    RefPtr<ISound> sound = makeSound(driver.get(), makeSimpleWav(1, 192000, 16, 192000));
    COpenALStreamedSound* stream = asStream(sound.get());
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(sound->play());
    // No further updates follow, so nothing refills until the source has stopped.
    driver->update(10);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (sourceState(stream) != AL_STOPPED && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(sourceState(stream), AL_STOPPED);
    sound->pause(true);
    // 600 ms of update while paused must neither refill nor restart the source.
    driver->update(600);
    EXPECT_NE(sourceState(stream), AL_PLAYING);
    EXPECT_EQ(sound->getState(), SS_paused);
    sound->pause(false);
    driver->update(10);
    EXPECT_EQ(sourceState(stream), AL_PLAYING);
    // 4 × 22050 frames × 1000 / 192000 = 459.375 ms, the four buffers that played before it ran
    // dry.
    EXPECT_NEAR(sound->getPosition(), 4.0f * 22050.0f * 1000.0f / 192000.0f, 0.01f);
}

TEST_F(OpenALTest, LoopingStreamRewindsToFillEveryBuffer)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // 1000 frames loop: each buffer of 22050 frames takes 23 rewinds.
    RefPtr<SilenceDecoder> decoder(new SilenceDecoder(1000, 192000, false));
    RefPtr<COpenALStreamedSound> stream(new COpenALStreamedSound(ContentRef(), driver.get(), decoder.get(),
                                                                 COpenALAudioDriver::FramesPerStreamBuffer));
    stream->setLoop(true);
    ASSERT_TRUE(stream->play());
    driver->update(0);
    // With 1000 frames per pass, buffer one needs 22 rewinds to reach 23000 ≥ 22050 frames and
    // leaves 950. Buffers two to four start with 950, 900 and 850 frames left and each still needs
    // 22 rewinds. That gives 4 × 22 plus one more rewind.
    EXPECT_EQ(decoder->rewinds, 1u + 4u * 22u);
    ALint queued = 0;
    alGetSourcei(stream->getALSource(), AL_BUFFERS_QUEUED, &queued);
    // The source holds a full queue of four buffers.
    EXPECT_EQ(queued, 4);
    // It keeps sounding well past its own length.
    ASSERT_TRUE(pump(driver.get(), [&] { return stream->getPosition() > 600.0f; }));
    EXPECT_EQ(stream->getState(), SS_playing);
}

TEST_F(OpenALTest, StreamsThatHaveNothingToPlayEnd)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    struct Case
    {
        const char* what;
        u32 frames;
        bool emptyAfterRewind;
        bool loop;
    };
    // In the first case every rewind after the first yields nothing, so the loop must end rather
    // than rewind forever. The other two decoders have no frames at all, though setLength is given
    // 1.
    const Case cases[] = {
        {"a looping decoder that yields nothing after a rewind", 30000, true, true},
        {"a decoder that yields nothing at all", 0, false, false},
        {"a looping decoder that yields nothing at all", 0, false, true},
    };
    for (const Case& c : cases)
    {
        RefPtr<SilenceDecoder> decoder(new SilenceDecoder(c.frames, 192000, c.emptyAfterRewind));
        RefPtr<COpenALStreamedSound> stream(new COpenALStreamedSound(
            ContentRef(), driver.get(), decoder.get(), COpenALAudioDriver::FramesPerStreamBuffer));
        stream->setLoop(c.loop);
        ASSERT_TRUE(stream->play()) << c.what;
        EXPECT_TRUE(pump(driver.get(), [&] { return stream->getState() == SS_stopped; })) << c.what;
        EXPECT_FALSE(stream->isPlaying()) << c.what;
        // An ended stream gives its source back.
        EXPECT_EQ(freeSources(driver.get()), COpenALAudioDriver::MaxSources) << c.what;
    }
    // No format: nothing plays.
    CLogCapture log;
    RefPtr<COpenALStreamedSound> noDecoder(
        new COpenALStreamedSound(ContentRef(), driver.get(), nullptr, 22050));
    EXPECT_FALSE(noDecoder->play());
    EXPECT_TRUE(log.contains("ERR: Failed to play streamed sound"));
}

TEST_F(OpenALTest, AStreamThatRanDryStartsAgainWhenRefilled)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    driver->setStreamingThreshold(0);
    // Buffers of 22050 frames at 192 kHz last 115 ms: without refills four run out soon.
    RefPtr<ISound> sound = makeSound(driver.get(), makeSimpleWav(1, 192000, 16, 192000));
    ASSERT_TRUE(sound->play());
    driver->update(10);
    const ALuint source = asStream(sound.get())->getALSource();
    ALint state = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (alGetSourcei(source, AL_SOURCE_STATE, &state),
           state != AL_STOPPED && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(state, AL_STOPPED);
    driver->update(600);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_EQ(sound->getState(), SS_playing);
    // The late refill found all four buffers played, and the position counts all four.
    EXPECT_NEAR(sound->getPosition(), 4.0f * 22050.0f * 1000.0f / 192000.0f, 0.01f);
}

TEST_F(OpenALTest, StreamCloneIsANewStreamOfTheSameFile)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // mkstemp replaces the X's with a unique name and creates the file. Only the name is needed,
    // so the descriptor is closed at once.
    char name[] = "/tmp/qrn_stream_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(writeBytes(name, makeSimpleWav(1, 44100, 16, 2000)));

    // Streamed although it is short: the clone stays a stream.
    driver->setStreamingThreshold(0);
    RefPtr<ISound> sound(driver->createSound(StringW(name), ContentRef(nullptr, StringW(name))));
    // The default threshold is restored before clone, so the clone streams because its original
    // streams, not because of the threshold.
    driver->setStreamingThreshold(COpenALAudioDriver::DefaultStreamingThreshold);
    ASSERT_NE(asStream(sound.get()), nullptr);
    sound->setVolume(0.5f);
    sound->setLoop(true);
    RefPtr<ISound> copy(static_cast<ISound*>(sound->clone()));
    ASSERT_NE(asStream(copy.get()), nullptr);
    // The clone is a new sound object with the same content reference and copied volume and loop.
    EXPECT_NE(copy, sound);
    EXPECT_EQ(copy->getVolume(), 0.5f);
    EXPECT_TRUE(copy->getLoop());
    EXPECT_TRUE(copy->getSource() == sound->getSource());
    ASSERT_TRUE(copy->play());
    EXPECT_TRUE(pump(driver.get(), [&] { return copy->getPosition() > 0.0f; }));
    // Deletes the temporary file once the copy has started.
    std::remove(name);

    // Without a path there is nothing to open again.
    RefPtr<ISound> pathless = makeSound(driver.get(), makeSimpleWav(1, 44100, 16, 200000));
    // 200000 frames are enough to stream under the default threshold.
    ASSERT_NE(asStream(pathless.get()), nullptr);
    EXPECT_EQ(pathless->clone(), nullptr);
}
