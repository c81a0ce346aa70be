// Play, stop, pause, volume, loop and destruction on the main thread while the update thread
// refills the same streams. Run under ThreadSanitizer by scripts/test.
#include "OpenALTestSupport.h"

#include "engine/core/Random.h"

TEST_F(OpenALTest, StressPlayAndStopWhileTheUpdateThreadRefills)
{
    RefPtr<COpenALAudioDriver> driver = makeDriver(true);
    ASSERT_NE(driver, nullptr);
    driver->setStreamingThreshold(0);
    // Buffers of 22050 frames at 192 kHz last 115 ms, so refills come often.
    const SoundBytes shortSound = makeSimpleWav(1, 192000, 16, 30000);
    const SoundBytes longSound = makeSimpleWav(2, 192000, 16, 200000);
    CRandom random;
    random.seed(19);

    std::vector<RefPtr<ISound>> sounds;
    auto remake = [&](size_t index)
    {
        sounds[index] = makeSound(driver.get(), index % 2 ? longSound : shortSound);
        ASSERT_NE(asStream(sounds[index].get()), nullptr);
    };
    sounds.resize(12);
    for (size_t i = 0; i < sounds.size(); ++i)
        remake(i);

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // At least that long and that many operations: a loaded machine (or the thread sanitizer) makes
    // fewer operations per second, never a shorter test.
    u32 operations = 0;
    while (operations < 200 || std::chrono::steady_clock::now() < end)
    {
        ISound* sound = sounds[random.nextMT() % sounds.size()].get();
        switch (random.nextMT() % 9)
        {
        case 0:
        case 1:
            sound->play();
            break;
        case 2:
            sound->stop();
            break;
        case 3:
            sound->pause(random.nextMT() % 2 == 0);
            break;
        case 4:
            sound->setVolume(random.nextFloat01());
            break;
        case 5:
            sound->setLoop(random.nextMT() % 2 == 0);
            break;
        case 6:
            EXPECT_GE(sound->getPosition(), 0.0f);
            EXPECT_LE(sound->getState(), SS_playing);
            break;
        case 7:
            remake(random.nextMT() % sounds.size());
            break;
        default:
            std::this_thread::sleep_for(std::chrono::microseconds(random.nextMT() % 3000));
            break;
        }
        ++operations;
    }
    sounds.clear();
    EXPECT_EQ(driver->getFreeSourceCount(), COpenALAudioDriver::MaxSources);
    EXPECT_EQ(driver->getFreeBufferCount(), COpenALAudioDriver::MaxBuffers);
}
