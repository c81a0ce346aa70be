/*
 * Exercises the OpenAL audio driver through the OpenALTest fixture and its helpers makeDriver,
 * makeSound, asStream, asStatic and pump. The tests cover several areas: opening a device and
 * reporting it, the source and buffer name pools, and the streaming threshold that decides between
 * a streamed and a wholly decoded sound. They also cover a stream that claims more length than it
 * holds, refilling from the driver's own update thread, and sounds that outlive their driver. A
 * last test checks that no driver is returned when no device opens.
 */
#include "OpenALTestSupport.h"

#include "engine/core/Logger.h"

TEST_F(OpenALTest, OpensTheDefaultDeviceWithFullPools)
{
    // Captures log text for as long as it lives, so the check below sees only messages from the
    // driver's start.
    CLogCapture log;
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // The first choice is the default device: a start with working sound logs no error.
    EXPECT_FALSE(log.contains("ERR: ")) << log.getText();
    EXPECT_TRUE(driver->isActive());
    EXPECT_FALSE(driver->usesUpdateThread());
    EXPECT_EQ(driver->getFreeSourceCount(), COpenALAudioDriver::MaxSources);
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);
    EXPECT_EQ(driver->getStreamingThreshold(), 262144u);

    // The info text starts with the device line, lists available devices and ends with a carriage
    // return.
    const std::string info = driver->getInfo().c_str();
    EXPECT_EQ(info.rfind("OpenAL\r Device: ", 0), 0u) << info;
    EXPECT_NE(info.find("\r Available devices: "), std::string::npos) << info;
    EXPECT_EQ(info.back(), '\r');

    // Unlike the null driver, this driver's activity follows setActive both ways.
    driver->setActive(false);
    EXPECT_FALSE(driver->isActive());
    driver->setActive(true);
    EXPECT_TRUE(driver->isActive());
}

TEST_F(OpenALTest, PoolsHandOutTheLastFreeNameAndTakeBuffersAllOrNothing)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    const ALuint first = driver->takeSource();
    const ALuint second = driver->takeSource();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // The pool hands out the most recently returned name first.
    driver->returnSource(second);
    EXPECT_EQ(driver->takeSource(), second);
    // A 0 name is ignored; first and second are still out, so two sources remain taken.
    driver->returnSource(0);
    EXPECT_EQ(driver->getFreeSourceCount(), COpenALAudioDriver::MaxSources - 2);

    ALuint names[COpenALAudioDriver::MaxBuffers];
    // Buffers are taken all or nothing: asking for more than the pool holds takes none.
    EXPECT_FALSE(driver->takeBuffers(COpenALAudioDriver::MaxBuffers + 1, names));
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);
    ASSERT_TRUE(driver->takeBuffers(COpenALAudioDriver::MaxBuffers, names));
    EXPECT_EQ(driver->getFreeBufferCount(), 0u);
    ALuint one = 0;
    EXPECT_FALSE(driver->takeBuffers(1, &one));
    names[3] = 0; // 0 names are ignored
    // All names come back except the zeroed one, which is skipped, so the free count ends one
    // short.
    driver->returnBuffers(COpenALAudioDriver::MaxBuffers, names);
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers - 1);
    // Sources go back before the driver is destroyed at the end of the test.
    driver->returnSource(first);
    driver->returnSource(second);
}

TEST_F(OpenALTest, ThresholdDecidesBetweenStreamingAndDecodingWhole)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // 1000 stereo 16-bit frames: 4000 bytes.
    const SoundBytes wav = makeSimpleWav(2, 44100, 16, 1000);
    struct Case
    {
        u32 threshold;
        bool streams;
    };
    // With 4000 decoded bytes, threshold 3999 streams (4000 > 3999), 4000 decodes whole, 0 always
    // streams and the largest value never does.
    for (const Case& c : {Case{3999, true}, Case{4000, false}, Case{0, true}, Case{0xFFFFFFFFu, false}})
    {
        driver->setStreamingThreshold(c.threshold);
        // Each pass builds a new sound from the same bytes under the current threshold; exactly
        // one of asStream and asStatic matches.
        RefPtr<ISound> sound = makeSound(driver.get(), wav);
        ASSERT_NE(sound, nullptr) << c.threshold;
        EXPECT_EQ(asStream(sound.get()) != nullptr, c.streams) << c.threshold;
        EXPECT_EQ(asStatic(sound.get()) != nullptr, !c.streams) << c.threshold;
        EXPECT_EQ(sound->getContentType(), ContentType::Sound);
    }
    driver->setStreamingThreshold(COpenALAudioDriver::DefaultStreamingThreshold);
    // At the default threshold, the longer Vorbis sound streams and the shorter one is decoded
    // whole.
    EXPECT_NE(asStream(makeSound(driver.get(), encodeVorbis({2, 44100, 70000}), "long.ogg").get()), nullptr);
    EXPECT_NE(asStatic(makeSound(driver.get(), encodeVorbis({1, 22050, 2000}), "short.ogg").get()), nullptr);

    // Nothing decodable, nothing made, nothing logged.
    CLogCapture log;
    // Bytes no loader takes, a 24-bit WAV and a null file all yield no sound, log nothing and
    // leave every buffer free.
    EXPECT_EQ(makeSound(driver.get(), SoundBytes(100, 1)), nullptr);
    EXPECT_EQ(makeSound(driver.get(), makeSimpleWav(2, 44100, 24, 100)), nullptr);
    EXPECT_EQ(driver->createSound(static_cast<IReadFile*>(nullptr), ContentRef()), nullptr);
    EXPECT_EQ(log.getText(), "");
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);
}

TEST_F(OpenALTest, AHostileLengthStreamsWhatTheFileHoldsAndEnds)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver();
    ASSERT_NE(driver, nullptr);
    // Several pages: the claimed length is the last page's.
    SoundBytes ogg = encodeVorbis({1, 96000, 96000});
    // Raising the last page's granule makes the stream claim far more frames than the data holds;
    // playback must still end when the data runs out.
    ASSERT_TRUE(setLastGranule(ogg, s64(1) << 29));
    RefPtr<ISound> sound = makeSound(driver.get(), ogg, "hostile.ogg");
    ASSERT_NE(asStream(sound.get()), nullptr);
    ASSERT_TRUE(sound->play());
    // pump drives the driver until the condition holds and reports whether it did.
    EXPECT_TRUE(pump(driver.get(), [&] { return sound->getState() == SS_stopped; }));
    // Once the stream ends, its source and buffers are back in the pools.
    EXPECT_EQ(driver->getFreeSourceCount(), COpenALAudioDriver::MaxSources);
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);

    // Decoded whole, the claimed size is asked for and not had: no sound, no crash.
    driver->setStreamingThreshold(0xFFFFFFFFu);
    SoundBytes absurd = encodeVorbis({1, 96000, 96000});
    ASSERT_TRUE(setLastGranule(absurd, s64(1) << 31));
    // Decoding whole would ask for the claimed size up front; the driver gives no sound in place
    // of that allocation.
    EXPECT_EQ(makeSound(driver.get(), absurd, "absurd.ogg"), nullptr);
}

TEST_F(OpenALTest, UpdateThreadRefillsWithoutUpdateEvents)
{
    // true selects a driver that refills streams on its own thread.
    RefPtr<COpenALAudioDriver> driver = makeDriver(true);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->usesUpdateThread());
    // Threshold 0 forces even this short sound to stream.
    driver->setStreamingThreshold(0);
    // 1.5 s of sound in buffers of about 0.23 s: it ends only when refilled.
    RefPtr<ISound> sound = makeSound(driver.get(), makeSimpleWav(1, 96000, 16, 144000));
    ASSERT_TRUE(sound->play());
    const auto start = std::chrono::steady_clock::now();
    // No update events are sent: only the driver's thread can refill the buffers, polled here for
    // up to 5 s.
    while (sound->getState() != SS_stopped &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sound->getState(), SS_stopped);
    // Taking longer than 1200 ms shows the sound played through its refills and did not stop after
    // the first buffers.
    EXPECT_GT(took, std::chrono::milliseconds(1200));
    EXPECT_EQ(driver->getFreeSourceCount(), COpenALAudioDriver::MaxSources);
}

TEST_F(OpenALTest, SoundsOutlivingTheirDriverDoNothing)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver(true);
    ASSERT_NE(driver, nullptr);
    RefPtr<ISound> whole = makeSound(driver.get(), makeSimpleWav(1, 44100, 16, 4000));
    driver->setStreamingThreshold(0);
    RefPtr<ISound> stream = makeSound(driver.get(), makeSimpleWav(1, 44100, 16, 100000));
    ASSERT_NE(asStatic(whole.get()), nullptr);
    ASSERT_NE(asStream(stream.get()), nullptr);
    ASSERT_TRUE(whole->play());
    ASSERT_TRUE(stream->play());
    // A clone of a playing whole sound plays on a source of its own.
    RefPtr<ISound> wholeClone(static_cast<ISound*>(whole->clone()));
    ASSERT_TRUE(wholeClone->play());
    // The sounds stay alive after the driver is released.
    driver.reset();

    // A new driver hands out the same names; the old sounds must leave its sources alone.
    RefPtr<COpenALAudioDriver> next = makeDriver();
    ASSERT_NE(next, nullptr);
    RefPtr<ISound> current = makeSound(next.get(), makeSimpleWav(1, 44100, 16, 44100));
    ASSERT_TRUE(current->play());
    // Every call on an orphaned sound does nothing: each stays stopped, play fails and clone
    // yields null.
    for (ISound* old : {whole.get(), wholeClone.get(), stream.get()})
    {
        EXPECT_EQ(old->getState(), SS_stopped);
        EXPECT_FALSE(old->play());
        old->pause(true);
        old->setVolume(0.5f);
        old->setLoop(true);
        old->stop();
        EXPECT_EQ(old->clone(), nullptr);
    }
    // Releasing the old sounds must not stop or free the new driver's source: current plays on and
    // one source stays taken.
    whole.reset();
    wholeClone.reset();
    stream.reset();
    EXPECT_EQ(current->getState(), SS_playing);
    EXPECT_EQ(next->getFreeSourceCount(), COpenALAudioDriver::MaxSources - 1);
}

TEST_F(OpenALTest, ADriverWithoutADeviceIsNotHandedOut)
{
    // OpenAL reads its backends once per process: the check runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child names an unknown OpenAL Soft backend so no device opens; it exits with 0 only if
    // no driver came back and both failed attempts were logged.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            CLogCapture log;
            RefPtr<COpenALAudioDriver> driver = makeDriver();
            const bool logged = log.contains("ERR: Failed to open the OpenAL \"Generic Software\" audio device") &&
                                log.contains("ERR: Failed to open the OpenAL best audio device");
            std::exit(driver == nullptr && logged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
