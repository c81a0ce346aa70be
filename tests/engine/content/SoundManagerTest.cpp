#include "engine/content/SoundManager.h"

#include "engine/content/SoundCue.h"
#include "engine/core/Random.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Stands in for the application: its own handler first, then its listeners.
class RecordingApplication : public CEventListener
{
public:
    bool onEvent(CEvent* event) override
    {
        ownTypes.push_back(event->getTypeId());
        return false;
    }
    bool forwardEventDown(s32, CEvent* event) override
    {
        postedTypes.push_back(event->getTypeId());
        if (const CSoundStoppedEvent* stopped = eventCast<CSoundStoppedEvent>(event))
            postedCues.push_back(stopped->cue);
        return false;
    }
    std::vector<s32> ownTypes;
    std::vector<s32> postedTypes;
    std::vector<SoundCue*> postedCues;
};

class Recorder : public CEventListener
{
public:
    bool onEvent(CEvent* event) override
    {
        ++seen;
        return event->getTypeId() == CSoundStoppedEvent::TypeId;
    }
    int seen = 0;
};

class SoundManagerTest : public ::testing::Test
{
protected:
    SoundManagerTest()
        : audio(new FakeAudioDriver()), application(new RecordingApplication()),
          manager(new CSoundManager(audio.get(), application.get()))
    {
    }

    // A registered cue with `variants` fake sounds.
    SoundCue* addCue(const char* name, s32 group, u32 variants = 1, bool loop = false)
    {
        RefPtr<SoundCue> cue(new SoundCue(NameId(name)));
        cue->setGroup(group);
        cue->setLoop(loop);
        for (u32 i = 0; i < variants; ++i)
        {
            RefPtr<FakeSound> sound(new FakeSound(ContentRef(), std::to_string(i)));
            cue->addVariant(sound.get());
        }
        EXPECT_TRUE(manager->addCue(cue.get()));
        return cue.get();
    }
    void setGroup(s32 group, u32 limit, s32 policy, s32 fadeIn, s32 fadeOut)
    {
        SoundGroupSettings& settings = manager->getGroupSettings(group);
        settings.limit = limit;
        settings.policy = policy;
        settings.fadeIn = fadeIn;
        settings.fadeOut = fadeOut;
    }
    SoundCue* play(const char* name, s32 fadeIn = 0) { return manager->play(NameId(name), false, fadeIn); }

    RefPtr<FakeAudioDriver> audio;
    RefPtr<RecordingApplication> application;
    RefPtr<CSoundManager> manager;
};

TEST_F(SoundManagerTest, PlayClonesTheRegisteredCueAndDropsItWhenItEnds)
{
    SoundCue* prototype = addCue("Click", 0);
    SoundCue* instance = play("Click");
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, prototype);
    EXPECT_EQ(instance->getManager(), manager.get());
    EXPECT_EQ(instance->getState(), SS_playing);
    EXPECT_EQ(prototype->getCurrentIndex(), -1);
    EXPECT_TRUE(manager->isCuePlaying(NameId("Click")));
    EXPECT_TRUE(manager->isGroupPlaying(0));
    EXPECT_EQ(manager->play(NameId("Nothing"), false, 0), nullptr);
    // The first registration of a name stays.
    RefPtr<SoundCue> second(new SoundCue(NameId("Click")));
    EXPECT_FALSE(manager->addCue(second.get()));
    EXPECT_EQ(manager->getCue(NameId("Click")), prototype);

    RefPtr<Recorder> recorder(new Recorder());
    instance->addPreHandler(recorder.get());
    RefPtr<SoundCue> held = RefPtr<SoundCue>::shared(instance);
    manager->update(10);
    EXPECT_EQ(manager->getPlaying().getSize(), 1u);
    playingVariant(instance)->end();
    manager->update(10);
    EXPECT_TRUE(manager->getPlaying().isEmpty());
    EXPECT_EQ(held->getState(), SS_stopped);
    // The instance's own handlers hear of its end; it does not track play states, so the
    // application hears nothing.
    EXPECT_EQ(recorder->seen, 1);
    EXPECT_TRUE(application->ownTypes.empty());
    EXPECT_TRUE(application->postedTypes.empty());
}

TEST_F(SoundManagerTest, ACueThatTracksPlayStatesReachesTheApplicationInTheSameUpdate)
{
    addCue("Voice", 3)->setTrackPlayStates(true);
    SoundCue* instance = play("Voice");
    ASSERT_NE(instance, nullptr);
    playingVariant(instance)->end();
    manager->update(16);
    EXPECT_EQ(application->ownTypes, std::vector<s32>{88});
    EXPECT_EQ(application->postedTypes, std::vector<s32>{88});
    EXPECT_EQ(application->postedCues, std::vector<SoundCue*>{instance});
    RefPtr<CSoundStoppedEvent> event(new CSoundStoppedEvent(nullptr));
    EXPECT_TRUE(event->isKindOf(9));
    EXPECT_EQ(event->getCategoryMask(), u32(EVENT_CATEGORY_SOUND));
}

TEST_F(SoundManagerTest, GroupLimitsAndPolicies)
{
    // Music: one at a time, the new one fades in while the old one fades out.
    setGroup(1, 1, 1, 2000, 1000);
    addCue("MenuMusic", 1);
    addCue("MapMusic", 1);
    SoundCue* first = play("MenuMusic");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFadeState(), SCF_in);
    manager->update(100);
    SoundCue* second = play("MapMusic");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getFadeState(), SCF_out);
    EXPECT_EQ(first->getFadeDuration(), 1000);
    // A third one during that fade-out fades the second out: the fading one no longer counts.
    manager->update(100);
    SoundCue* third = play("MenuMusic");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->getFadeState(), SCF_out);
    EXPECT_EQ(third->getFadeState(), SCF_in);
    // The first had only the level its short fade-in reached to fade from: it is gone.
    EXPECT_EQ(manager->getPlaying().getSize(), 2u);

    // Effects: eight at most, the ninth refused; paused ones count, fading ones do not.
    setGroup(0, 8, 0, 0, 0);
    addCue("Hit", 0);
    std::vector<SoundCue*> hits;
    for (int i = 0; i < 8; ++i)
        hits.push_back(play("Hit"));
    hits[0]->pause(true);
    EXPECT_EQ(play("Hit"), nullptr);
    manager->update(100);
    hits[1]->stop(500);
    EXPECT_EQ(hits[1]->getFadeState(), SCF_out);
    EXPECT_NE(play("Hit"), nullptr);
    EXPECT_EQ(play("Hit"), nullptr);

    // Any other policy starts the cue anyway.
    setGroup(2, 1, 7, 0, 0);
    addCue("Bird", 2);
    EXPECT_NE(play("Bird"), nullptr);
    EXPECT_NE(play("Bird"), nullptr);
}

TEST_F(SoundManagerTest, VolumesReachRegisteredAndPlayingCues)
{
    SoundCue* click = addCue("Click", 0);
    click->setVolume(0.5f);
    SoundCue* music = addCue("Music", 1);
    SoundCue* playing = play("Music");
    manager->setGroupVolume(0.5f, 1);
    EXPECT_FLOAT_EQ(music->getEffectiveVolume(), 0.5f);
    EXPECT_FLOAT_EQ(playingVariant(playing)->volume, 0.5f);
    EXPECT_FLOAT_EQ(click->getEffectiveVolume(), 1.0f); // not yet recomputed: the group differs
    manager->setGroupVolume(0.8f, -1);
    EXPECT_FLOAT_EQ(click->getEffectiveVolume(), 0.4f);
    EXPECT_FLOAT_EQ(music->getEffectiveVolume(), 0.4f);
    EXPECT_FLOAT_EQ(playingVariant(playing)->volume, 0.4f);

    // A silent group refuses every play; giving its volume back starts nothing.
    manager->setGroupVolume(0.0f, 0);
    EXPECT_EQ(play("Click"), nullptr);
    manager->setGroupVolume(1.0f, 0);
    EXPECT_FALSE(manager->isGroupPlaying(0));
    EXPECT_NE(play("Click"), nullptr);
}

TEST_F(SoundManagerTest, MusicAskedForWhileMutedStartsWhenItsVolumeLeavesZero)
{
    addCue("MenuMusic", 1, 1, true);
    addCue("MapMusic", 1, 1, true);
    addCue("Jingle", 1);
    manager->setGroupVolume(0.0f, 1);
    EXPECT_EQ(manager->play(NameId("MenuMusic"), true, 0), nullptr);
    // The slider leaves 0: the music plays, at the new volume.
    manager->setGroupVolume(0.25f, 1);
    ASSERT_TRUE(manager->isCuePlaying(NameId("MenuMusic")));
    EXPECT_FLOAT_EQ(playingVariant(manager->getPlaying()[0])->volume, 0.25f);
    // Raised further, it goes on without a second instance.
    manager->setGroupVolume(0.0f, 1);
    manager->setGroupVolume(0.5f, 1);
    EXPECT_EQ(manager->getPlaying().getSize(), 1u);

    // What waits is the last loop asked for; a stop of the group, or a cue that does not loop,
    // leaves nothing waiting.
    manager->stopGroup(1);
    manager->update(20);
    struct Case
    {
        std::vector<const char*> asked;
        bool stopped;
        const char* starts;
    } cases[] = {
        {{"MenuMusic", "MapMusic"}, false, "MapMusic"},
        {{"MenuMusic"}, true, nullptr},
        {{"MenuMusic", "Jingle"}, false, nullptr},
    };
    for (const Case& c : cases)
    {
        manager->setGroupVolume(0.0f, 1);
        for (const char* name : c.asked)
            EXPECT_EQ(manager->play(NameId(name), true, 0), nullptr);
        if (c.stopped)
            manager->stopGroup(1);
        manager->setGroupVolume(1.0f, 1);
        ASSERT_EQ(manager->getPlaying().getSize(), c.starts ? 1u : 0u) << c.asked.back();
        if (c.starts)
        {
            EXPECT_EQ(manager->getPlaying()[0]->getName(), NameId(c.starts));
        }
        manager->stopGroup(1);
        manager->update(20);
    }
}

TEST_F(SoundManagerTest, FadesFollowTheClock)
{
    addCue("Music", 1);
    RefPtr<SoundCue> music = RefPtr<SoundCue>::shared(play("Music", 2000));
    FakeSound* variant = playingVariant(music.get());
    EXPECT_FLOAT_EQ(variant->volume, 0.0f);
    manager->update(500);
    EXPECT_FLOAT_EQ(variant->volume, 0.25f);
    manager->update(500);
    // Halfway through the fade-in, a 1000 ms fade-out starts at the level reached.
    music->stop(1000);
    EXPECT_EQ(music->getFadeState(), SCF_out);
    EXPECT_EQ(music->getFadePosition(), 500);
    EXPECT_EQ(music->getFadeDuration(), 1000);
    manager->update(250);
    EXPECT_FLOAT_EQ(variant->volume, 0.25f);
    // Still in the list while it fades: play only-when-not-playing is refused.
    EXPECT_EQ(manager->play(NameId("Music"), true, 0), nullptr);
    manager->update(250);
    EXPECT_EQ(variant->state, SS_stopped);
    EXPECT_TRUE(manager->getPlaying().isEmpty());

    // Full fade-in reaches the full volume and ends the fade.
    SoundCue* again = play("Music", 100);
    manager->update(150);
    EXPECT_EQ(again->getFadeState(), SCF_none);
    EXPECT_FLOAT_EQ(playingVariant(again)->volume, 1.0f);
}

TEST_F(SoundManagerTest, StopsAtOnceWhenFadingMakesNoSense)
{
    setGroup(0, 0, 0, 0, 300);
    addCue("Click", 0);
    const struct
    {
        const char* what;
        s32 playedMs;
        s32 fadeOut;
        bool paused;
        bool fades;
    } cases[] = {
        {"within the first 50 ms", 40, 500, false, false},
        {"fade-out 0", 200, 0, false, false},
        {"paused", 200, 500, true, false},
        {"played long enough", 50, 500, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundCue* cue = play("Click");
        ASSERT_NE(cue, nullptr);
        manager->update(c.playedMs);
        cue->pause(c.paused);
        cue->stop(c.fadeOut);
        EXPECT_EQ(cue->getFadeState() == SCF_out, c.fades);
        EXPECT_EQ(cue->getState() != SS_stopped, c.fades);
        manager->stopGroup(-1);
        manager->update(1);
    }
    // The manager's stop with 0 uses the group's fade-out.
    SoundCue* cue = play("Click");
    manager->update(100);
    manager->stop(NameId("Click"), 0);
    EXPECT_EQ(cue->getFadeDuration(), 300);
}

TEST_F(SoundManagerTest, LoopingCues)
{
    // One variant loops inside the sound and never ends by itself.
    addCue("Wind", 0, 1, true);
    SoundCue* single = play("Wind");
    EXPECT_TRUE(playingVariant(single)->loop);

    // Several variants: the cue starts another as each ends; each is drawn with the same chance.
    addCue("Steps", 0, 3, true);
    SoundCue* steps = play("Steps");
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i)
    {
        FakeSound* variant = playingVariant(steps);
        ASSERT_NE(variant, nullptr);
        EXPECT_FALSE(variant->loop);
        ++counts[std::stoi(variant->file)];
        variant->end();
        manager->update(10);
    }
    for (int count : counts)
        EXPECT_NEAR(count, 1000, 150);

    // A variant that cannot start ends the loop.
    for (u32 i = 0; i < steps->getVariantCount(); ++i)
        static_cast<FakeSound*>(steps->getVariant(i))->refusePlay = true;
    playingVariant(steps)->end();
    manager->update(10);
    manager->update(10);
    EXPECT_FALSE(manager->isCuePlaying(NameId("Steps")));
    EXPECT_TRUE(manager->isCuePlaying(NameId("Wind")));
}

TEST_F(SoundManagerTest, PausedGroups)
{
    addCue("Voice", 3);
    manager->pauseGroup(true, 3);
    SoundCue* voice = play("Voice");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getState(), SS_paused);
    manager->pauseGroup(false, 3);
    EXPECT_EQ(voice->getState(), SS_playing);
    // The master group pauses every cue and remembers nothing.
    manager->pauseGroup(true, -1);
    EXPECT_EQ(voice->getState(), SS_paused);
    EXPECT_FALSE(manager->getGroupSettings(-1).paused);
    EXPECT_FALSE(manager->getGroupSettings(3).paused);
}

TEST_F(SoundManagerTest, RemovingAGroupUnregistersItsCuesAndSilencesItsInstances)
{
    addCue("Voice", 3)->setTrackPlayStates(true);
    addCue("Click", 0);
    RefPtr<SoundCue> voice = RefPtr<SoundCue>::shared(play("Voice"));
    play("Click");
    manager->removeGroupCues(3);
    EXPECT_EQ(manager->getCue(NameId("Voice")), nullptr);
    EXPECT_NE(manager->getCue(NameId("Click")), nullptr);
    EXPECT_FALSE(manager->isGroupPlaying(3));
    EXPECT_EQ(voice->getManager(), nullptr);
    EXPECT_EQ(voice->getState(), SS_stopped);
    manager->update(10);
    EXPECT_TRUE(application->postedTypes.empty());
}

TEST_F(SoundManagerTest, TheDriversReleaseLetsGoOfEverySound)
{
    addCue("Click", 0);
    RefPtr<SoundCue> held = RefPtr<SoundCue>::shared(play("Click"));
    const int before = FakeSound::alive;
    EXPECT_EQ(audio->getRefCount(), 2);
    RefPtr<CEvent> released(new CAudioDriverReleasedEvent());
    EXPECT_FALSE(manager->onEvent(released.get()));
    EXPECT_EQ(manager->getAudioDriver(), nullptr);
    EXPECT_EQ(audio->getRefCount(), 1);
    EXPECT_EQ(FakeSound::alive, before - 2);
    EXPECT_EQ(held->getManager(), nullptr);
    EXPECT_EQ(held->getState(), SS_stopped);
    EXPECT_TRUE(manager->getPlaying().isEmpty());
    // The cue stays registered, silent until its pack is read again.
    EXPECT_EQ(play("Click"), nullptr);

    RefPtr<FakeAudioDriver> next(new FakeAudioDriver());
    RefPtr<CEvent> created(new CAudioDriverCreatedEvent(next.get()));
    manager->onEvent(created.get());
    EXPECT_EQ(manager->getAudioDriver(), next.get());
    RefPtr<CEvent> update(new CUpdateEvent(10));
    EXPECT_FALSE(manager->onEvent(update.get()));
}

} // namespace
