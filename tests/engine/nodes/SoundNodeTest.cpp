#include "engine/nodes/SoundNode.h"
#include "NodeWorld.h"
#include "tests/support/FakeAudio.h"

#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneHost.h"

#include <gtest/gtest.h>

namespace
{

// The application as far as scenes see it: only its sound manager, on a driver that makes sounds.
class SoundHost : public ISceneHost
{
public:
    SoundHost() : audio(new FakeAudioDriver()), sounds(new CSoundManager(audio.get(), nullptr))
    {
        previous = getSceneHost();
        SharedService<ISceneHost>::install(this);
    }
    ~SoundHost() { SharedService<ISceneHost>::install(previous); }

    bool addListener(CEventListener*, s32) override { return false; }
    void removeListener(CEventListener*) override {}
    CScheduler* createScheduler() override { return new CScheduler(); }
    ICursorControl* getCursorControl() const override { return nullptr; }
    CTimer* getTimer() const override { return nullptr; }
    CSoundManager* getSoundManager() const override { return sounds.get(); }

    RefPtr<FakeAudioDriver> audio;
    RefPtr<CSoundManager> sounds;
    ISceneHost* previous;
};

class SoundNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        for (const char* name : {"Music", "Birds"})
        {
            RefPtr<SoundCue> cue(new SoundCue(NameId(name)));
            RefPtr<FakeSound> sound(new FakeSound(ContentRef(), name));
            cue->addVariant(sound.get());
            host.sounds->addCue(cue.get());
        }
        show();
        node = add<SoundNode>(scene, "sound");
    }

    void collect()
    {
        Array<RenderEntry> list;
        scene->collectRenderables(list);
        // The node draws nothing.
        for (const RenderEntry& entry : list)
            EXPECT_NE(entry.node, node);
    }
    u32 playing(const char* name) const
    {
        u32 count = 0;
        for (SoundCue* cue : host.sounds->getPlaying())
            count += cue->getName() == NameId(name) && cue->getState() == SS_playing && cue->getFadeState() != SCF_out;
        return count;
    }

    SoundHost host;
    SoundNode* node = nullptr;
};

TEST_F(SoundNodeTest, StartsAtTheFirstCollectionWhileVisible)
{
    ASSERT_NE(node->getSceneManager(), nullptr);
    // Play with no name plays nothing.
    node->setPlay(true);
    collect();
    EXPECT_EQ(node->getCue(), nullptr);

    // Hidden, it waits; shown, it starts with the next collection, once.
    node->setVisible(false);
    node->setSoundCueName(NameId("Music"));
    collect();
    EXPECT_EQ(node->getCue(), nullptr);
    node->setVisible(true);
    collect();
    collect();
    ASSERT_NE(node->getCue(), nullptr);
    EXPECT_EQ(playing("Music"), 1u);

    // Hiding does not stop it; the same name leaves it alone.
    node->setVisible(false);
    collect();
    node->setSoundCueName(NameId("Music"));
    EXPECT_EQ(playing("Music"), 1u);
    node->setVisible(true);

    // An unknown name plays nothing, and is tried again at every collection.
    node->setSoundCueName(NameId("Unknown"));
    EXPECT_EQ(playing("Music"), 0u);
    collect();
    EXPECT_EQ(node->getCue(), nullptr);
}

TEST_F(SoundNodeTest, PlayOffStopsWithTheFadeOutAndOnStartsANewInstance)
{
    node->setFadeOutTime(400);
    node->setSoundCueName(NameId("Music"));
    node->setPlay(true);
    SoundCue* first = node->getCue();
    ASSERT_NE(first, nullptr);
    host.sounds->update(100);

    node->setPlay(false);
    EXPECT_EQ(node->getCue(), first); // stays held
    EXPECT_EQ(first->getFadeState(), SCF_out);
    EXPECT_EQ(first->getFadeDuration(), 400);
    host.sounds->update(400);
    EXPECT_EQ(first->getState(), SS_stopped);
    collect();
    EXPECT_EQ(node->getCue(), first); // collection does not restart it

    node->setPlay(true);
    ASSERT_NE(node->getCue(), nullptr);
    EXPECT_NE(node->getCue(), first);
    EXPECT_EQ(playing("Music"), 1u);
    // Already playing: nothing new.
    SoundCue* second = node->getCue();
    node->setPlay(true);
    EXPECT_EQ(node->getCue(), second);

    // A new name stops the held cue with the fade-out and starts the new one.
    host.sounds->update(100);
    node->setSoundCueName(NameId("Birds"));
    EXPECT_EQ(second->getFadeState(), SCF_out);
    EXPECT_EQ(playing("Birds"), 1u);
    // The node's end stops its cue the same way.
    SoundCue* birds = node->getCue();
    host.sounds->update(100);
    scene->removeChild(node);
    node = nullptr;
    EXPECT_EQ(birds->getFadeState(), SCF_out);
}

TEST_F(SoundNodeTest, ACueLetGoOfByTheManagerIsDroppedAndStartedAnew)
{
    node->setSoundCueName(NameId("Music"));
    node->setPlay(true);
    RefPtr<SoundCue> old = RefPtr<SoundCue>::shared(node->getCue());
    ASSERT_TRUE(old);
    // The audio driver goes and comes back: the old instance is silent and detached.
    RefPtr<CEvent> released(new CAudioDriverReleasedEvent());
    host.sounds->onEvent(released.get());
    EXPECT_EQ(old->getVariantCount(), 0u);
    collect();
    EXPECT_EQ(old->getRefCount(), 1);
    EXPECT_EQ(node->getCue(), nullptr); // the registered cue lost its variants with the driver

    RefPtr<SoundCue> again(new SoundCue(NameId("Wind")));
    RefPtr<FakeSound> sound(new FakeSound(ContentRef(), "wind"));
    again->addVariant(sound.get());
    host.sounds->addCue(again.get());
    node->setSoundCueName(NameId("Wind"));
    ASSERT_NE(node->getCue(), nullptr);
    EXPECT_EQ(node->getCue()->getState(), SS_playing);
}

TEST_F(SoundNodeTest, PropertiesSaveLoadAndCopy)
{
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // Play always; the name and the fade-out only when set.
    EXPECT_TRUE(saved->get("Play"));
    EXPECT_FALSE(saved->get("SoundCueName"));
    EXPECT_FALSE(saved->get("FadeOutTime"));

    RefPtr<CPropertySet> values(new CPropertySet());
    values->setString("SoundCueName", "Birds");
    values->setInt("FadeOutTime", -5);
    values->setString("Play", "true"); // another type: false
    node->loadProperties(values.get());
    EXPECT_EQ(node->getSoundCueName(), NameId("Birds"));
    EXPECT_EQ(node->getFadeOutTime(), 0);
    EXPECT_FALSE(node->getPlay());
    node->setFadeOutTime(250);
    node->setPlay(true);

    saved = RefPtr<CPropertySet>(new CPropertySet());
    node->saveProperties(saved.get());
    EXPECT_EQ(saved->getText("SoundCueName"), String("Birds"));
    EXPECT_EQ(saved->getInt("FadeOutTime"), 250);
    EXPECT_TRUE(saved->getBool("Play"));

    // A copy in the scene (which holds it) starts its own instance.
    SoundNode* sound = nodeCast<SoundNode>(node->clone(scene, nullptr));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getSoundCueName(), NameId("Birds"));
    EXPECT_EQ(sound->getFadeOutTime(), 250);
    EXPECT_TRUE(sound->getPlay());
    collect();
    EXPECT_EQ(playing("Birds"), 2u);
    scene->removeChild(sound);
}

} // namespace
