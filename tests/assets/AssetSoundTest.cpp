// The kit's sound pack loads through the content manager on the OpenAL driver (OpenAL Soft's silent
// backend) and its cues play through the sound manager as the game plays them.
#include "tests/assets/AssetTestSupport.h"
#include "tests/support/ContentTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/content/SoundPack.h"
#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{

class Listener : public CEventListener
{
public:
    bool forwardEventDown(s32, CEvent* event) override
    {
        stopped += event->getTypeId() == CSoundStoppedEvent::TypeId;
        return false;
    }
    int stopped = 0;
};

TEST(KitSounds, ThePackPlaysThroughTheSoundManagerOnOpenAL)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    CLogCapture quiet;
    ScratchFolder folder;
    ContentWorld world;
    ASSERT_TRUE(world.fileSystem->addFileArchive(wideText(kitFolder()), nullptr));
    RefPtr<COpenALAudioDriver> driver(COpenALAudioDriver::create(
        CAudioDriverParams{1, 1}, world.fileSystem.get(), CServiceRegistry::getInstance()->getSoundLoaders()));
    ASSERT_TRUE(driver);
    // As the application announces a new driver: the content processors take it.
    RefPtr<CEvent> created(new CAudioDriverCreatedEvent(driver.get()));
    world.processors->deliverEvent(DELIVER_HANDLE_THEN_DOWN, created.get());

    // The common pack and those the loading scene opens for level 1: every cue with every variant.
    for (const char* path : {"sounds/SoundPackLevel1.xml", "sounds/CommonPhrases.xml", "sounds/SoundPack.xml"})
    {
        RefPtr<SoundPack> each(loadContentAs<SoundPack>(world.manager.get(), wideText(path), false));
        ASSERT_TRUE(each) << path;
        const XmlElement described = readKitXml(path);
        ASSERT_EQ(each->getCues().getSize(), described.children.size()) << path;
        for (u32 i = 0; i < each->getCues().getSize(); ++i)
            EXPECT_EQ(each->getCues()[i]->getVariantCount(), described.children[i].children.size())
                << described.children[i].attr("Name");
    }
    RefPtr<SoundPack> pack(loadContentAs<SoundPack>(world.manager.get(), StringW(u"sounds/SoundPack.xml"), false));
    ASSERT_TRUE(pack);

    RefPtr<Listener> application(new Listener());
    RefPtr<CSoundManager> sounds(new CSoundManager(driver.get(), application.get()));
    pack->registerCues(sounds.get());
    SoundCue* music = sounds->getCue(NameId("MenuMusic"));
    ASSERT_NE(music, nullptr);
    // The music streams (StreamingType 1); the button sound is decoded whole (StreamingType 2).
    EXPECT_EQ(music->getVariant(0)->getFlags(), ContentSharing::Uncached);
    EXPECT_EQ(sounds->getCue(NameId("ButtonOver"))->getVariant(0)->getFlags(), ContentSharing::Prototype);
    EXPECT_EQ(driver->getStreamingThreshold(), u32(CNullAudioDriver::DefaultStreamingThreshold));

    sounds->getCue(NameId("ButtonClick"))->setTrackPlayStates(true);
    RefPtr<SoundCue> click = RefPtr<SoundCue>::shared(sounds->play(NameId("ButtonClick"), false, 0));
    ASSERT_TRUE(click);
    EXPECT_EQ(click->getState(), SS_playing);
    RefPtr<SoundCue> song = RefPtr<SoundCue>::shared(sounds->play(NameId("MenuMusic"), true, 0));
    ASSERT_TRUE(song);

    // The click is short: it ends within seconds and the application hears of it; the music loops on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (application->stopped == 0 && std::chrono::steady_clock::now() < end)
    {
        CUpdateEvent update(20);
        driver->onEvent(&update);
        sounds->onEvent(&update);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(application->stopped, 1);
    EXPECT_EQ(click->getState(), SS_stopped);
    EXPECT_EQ(song->getState(), SS_playing);
    EXPECT_TRUE(sounds->isCuePlaying(NameId("MenuMusic")));

    // The driver goes: every sound lets go of it first.
    RefPtr<CEvent> released(new CAudioDriverReleasedEvent());
    sounds->onEvent(released.get());
    world.processors->deliverEvent(DELIVER_HANDLE_THEN_DOWN, released.get());
    world.manager->clearCache();
    EXPECT_EQ(song->getState(), SS_stopped);
    EXPECT_EQ(driver->getFreeSourceCount(), COpenALAudioDriver::MaxSources);
    EXPECT_EQ(driver->getRefCount(), 1);
}

// Every song of the kit (the looping cues of the music group) plays at about one loudness, so that
// no screen's music is much louder than another's.
TEST(KitSounds, TheSongsPlayAtOneLoudness)
{
    ScratchFolder folder;
    ContentWorld world;
    ASSERT_TRUE(world.fileSystem->addFileArchive(wideText(kitFolder()), nullptr));
    std::vector<std::pair<std::string, double>> songs;
    for (const char* path : {"sounds/SoundPack.xml", "sounds/SoundPackLevel1.xml"})
        for (const XmlElement& cue : readKitXml(path).children)
        {
            if (cue.attr("GroupID") != "1" || cue.attr("Loop") != "true")
                continue;
            for (const XmlElement& sound : cue.children)
            {
                const std::string file = "sounds/" + sound.attr("Filename");
                RefPtr<IReadFile> read(world.fileSystem->createAndOpenFile(wideText(file.c_str())));
                ASSERT_TRUE(read) << file;
                RefPtr<COggDecoder> decoder(new COggDecoder(read.get()));
                ASSERT_GT(decoder->getTotalFrames(), 0u) << file;
                std::vector<s16> buffer(4096 * u32(decoder->getChannels()));
                double energy = 0.0;
                u64 count = 0;
                while (u32 frames = decoder->read(buffer.data(), 4096))
                    for (u32 i = 0; i < frames * u32(decoder->getChannels()); ++i, ++count)
                        energy += double(buffer[i]) * double(buffer[i]);
                ASSERT_GT(count, 0u) << file;
                songs.push_back({file, 20.0 * std::log10(std::sqrt(energy / double(count)) / 32768.0)});
            }
        }
    ASSERT_GE(songs.size(), 3u);
    const auto [quietest, loudest] = std::minmax_element(
        songs.begin(), songs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LT(loudest->second - quietest->second, 2.0)
        << loudest->first << " " << loudest->second << " dB against " << quietest->first << " " << quietest->second << " dB";
}

} // namespace
