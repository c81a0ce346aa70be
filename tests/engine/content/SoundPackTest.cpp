/*
 * Loads a sound pack from a scratch XML file through a content world wired to a fake audio driver.
 * It checks the cues' settings and variants, how they register with a sound manager, and what a
 * world without a driver gives. kPack puts five cues inside SoundPack and a sixth after its end.
 * It mixes spellings of boolean attributes, repeats one name, and names one file that is never
 * written and one in a sibling folder.
 */
#include "engine/content/SoundPack.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "tests/support/ContentTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

namespace
{

const char* const kPack = R"(<?xml version="1.0"?>
<SoundPack>
  <SoundCue Name="Click" GroupID="2" Vol="0.5" Loop="true" TrackPlayStates="true">
    <Sound Filename="click.wav"/>
    <Sound Filename="missing.wav"/>
    <Sound Filename="../shared/knock.ogg"/>
  </SoundCue>
  <SoundCue Name="Music" GroupID="1" Loop="True" StreamingType="1"><Sound Filename="music.ogg"/></SoundCue>
  <SoundCue Name="Voice" Loop="1" TrackPlayStates="TRUE" StreamingType="2"><Sound Filename="voice.wav"/></SoundCue>
  <SoundCue Name="Empty"/>
  <SoundCue Name="Click" GroupID="5"><Sound Filename="click.wav"/></SoundCue>
</SoundPack>
<SoundCue Name="After"/>
)";

class SoundPackTest : public ::testing::Test
{
protected:
    // Members start in declaration order, so audio exists before world is handed it.
    SoundPackTest() : audio(new FakeAudioDriver()), world(nullptr, audio.get())
    {
        folder.write("sounds/pack.xml", kPack);
        // missing.wav is left out on purpose, so its variant fails to load.
        for (const char* file : {"sounds/click.wav", "sounds/music.ogg", "sounds/voice.wav", "shared/knock.ogg"})
            folder.write(file, "any bytes: the fake driver makes a sound of every file");
    }

    RefPtr<SoundPack> load(const char16_t* path)
    {
        return RefPtr<SoundPack>(loadContentAs<SoundPack>(world.manager.get(), StringW(path), false));
    }

    ScratchFolder folder;
    RefPtr<FakeAudioDriver> audio;
    ContentWorld world;
};

TEST_F(SoundPackTest, ReadsCuesWithTheirSettingsAndTheVariantsThatLoad)
{
    // A threshold other than the ones the streaming types ask for, so its restoration can be seen
    // afterwards.
    audio->setStreamingThreshold(1000);
    RefPtr<SoundPack> pack = load(u"sounds/pack.xml");
    ASSERT_TRUE(pack);
    const Array<SoundCue*>& cues = pack->getCues();
    // The reader stops at the end of "SoundPack".
    ASSERT_EQ(cues.getSize(), 5u);

    const struct
    {
        const char* name;
        s32 group;
        f32 volume;
        bool loop;
        bool track;
        u32 variants;
    } expected[] = {
        {"Click", 2, 0.5f, true, true, 2},    // the missing file is left out
        {"Music", 1, 1.0f, false, false, 1},  // "True" is not "true"
        {"Voice", -1, 1.0f, false, false, 1}, // neither is 1, nor "TRUE"
        {"Empty", -1, 1.0f, false, false, 0},
        {"Click", 5, 1.0f, false, false, 1},
    };
    // The assertion above fixed the count at 5, matching expected's length, so expected[i] stays
    // in range.
    for (u32 i = 0; i < cues.getSize(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(cues[i]->getName(), NameId(e.name));
        EXPECT_EQ(cues[i]->getGroup(), e.group);
        EXPECT_FLOAT_EQ(cues[i]->getVolume(), e.volume);
        EXPECT_EQ(cues[i]->isLooping(), e.loop);
        EXPECT_EQ(cues[i]->tracksPlayStates(), e.track);
        EXPECT_EQ(cues[i]->getVariantCount(), e.variants);
    }
    // Paths are relative to the pack's folder.
    EXPECT_EQ(static_cast<FakeSound*>(cues[0]->getVariant(1))->file, "shared/knock.ogg");
    // StreamingType 1 loads with threshold 0, type 2 with the largest; the driver's own comes back.
    EXPECT_EQ(audio->thresholdsSeen, "1000;1000;0;4294967295;");
    // Loading leaves the driver at the threshold it had before.
    EXPECT_EQ(audio->getStreamingThreshold(), 1000u);

    // A shared pack: the cached one comes back.
    EXPECT_EQ(load(u"sounds/pack.xml").get(), pack.get());
}

TEST_F(SoundPackTest, RegistersItsCuesFirstNameFirst)
{
    RefPtr<SoundPack> pack = load(u"sounds/pack.xml");
    ASSERT_TRUE(pack);
    RefPtr<CSoundManager> manager(new CSoundManager(audio.get(), nullptr));
    pack->registerCues(manager.get());
    // Of the two cues named Click, the first one read is the one registered.
    ASSERT_EQ(manager->getCue(NameId("Click")), pack->getCues()[0]);
    EXPECT_EQ(manager->getCue(NameId("Click"))->getManager(), manager.get());
    // The later duplicate is not taken, so it gets no manager.
    EXPECT_EQ(pack->getCues()[4]->getManager(), nullptr);
    // A cue with no variants still registers.
    EXPECT_NE(manager->getCue(NameId("Empty")), nullptr);
}

TEST_F(SoundPackTest, WithoutAnAudioDriverCuesHaveNoVariantsAndSavingWritesNothing)
{
    // A world built without an audio driver.
    ContentWorld silent;
    RefPtr<SoundPack> pack(loadContentAs<SoundPack>(silent.manager.get(), StringW(u"sounds/pack.xml"), false));
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->getCues().getSize(), 5u);
    for (SoundCue* cue : pack->getCues())
        EXPECT_EQ(cue->getVariantCount(), 0u);
    // Saving this pack through the driverless manager fails.
    EXPECT_FALSE(silent.manager->save(ContentType::SoundPack, pack.get(), StringW(u"copy.xml"), nullptr));

    // A file that is no XML gives no pack.
    folder.write("broken.xml", std::string("\0\0\0", 3));
    // Either no pack or a pack with no cues is accepted.
    RefPtr<SoundPack> broken(loadContentAs<SoundPack>(silent.manager.get(), StringW(u"broken.xml"), false));
    EXPECT_TRUE(!broken || broken->getCues().isEmpty());
}

TEST_F(SoundPackTest, ACueFromAFileHasThatOneVariant)
{
    // The prefix makes "click.wav" resolve to sounds/click.wav. It is popped right after the
    // constructor, which resolves the file.
    world.manager->pushPathPrefix(StringW(u"sounds/pack.xml"));
    RefPtr<SoundCue> cue(new SoundCue(world.manager.get(), StringW(u"click.wav"), 3, NameId("One")));
    world.manager->popPathPrefix();
    EXPECT_EQ(cue->getGroup(), 3);
    EXPECT_EQ(cue->getVariantCount(), 1u);
    // With no manager, the file is not loaded and the cue has no variants.
    RefPtr<SoundCue> none(new SoundCue(nullptr, StringW(u"click.wav"), 3, NameId("None")));
    EXPECT_EQ(none->getVariantCount(), 0u);
}

} // namespace
