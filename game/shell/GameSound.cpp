// The game's sound calls, on the sound manager of the installed application.
#include "game/shell/GameSound.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/content/SoundPack.h"
#include "engine/scene/SceneHost.h"
#include "game/nodes/NodeSounds.h"
#include "game/nodes/VideoNode.h"

namespace
{
CSoundManager* soundManager()
{
    // Asked on every call, so a sound manager that appears or goes later is followed.
    ISceneHost* host = getSceneHost();
    return host ? host->getSoundManager() : nullptr;
}
} // namespace

void playSoundCue(NameId cue)
{
    if (CSoundManager* manager = soundManager())
        manager->play(cue, false, 0);
}

void pauseSoundGroup(bool paused, s32 group)
{
    if (CSoundManager* manager = soundManager())
        manager->pauseGroup(paused, group);
}

void stopSoundGroup(s32 group)
{
    if (CSoundManager* manager = soundManager())
        manager->stopGroup(group);
}

void setSoundGroupDefaults(s32 group, u32 limit, s32 policy, s32 fadeInMs, s32 fadeOutMs)
{
    CSoundManager* manager = soundManager();
    if (!manager)
        return;
    // The group's settings are written in place; every call replaces all four values.
    SoundGroupSettings& settings = manager->getGroupSettings(group);
    settings.limit = limit;
    settings.policy = policy;
    settings.fadeIn = fadeInMs;
    settings.fadeOut = fadeOutMs;
}

bool hasSoundManager()
{
    return soundManager() != nullptr;
}

void playSoundCueIfIdle(NameId cue)
{
    if (CSoundManager* manager = soundManager())
        manager->play(cue, true, 0);
}

void removeSoundGroupCues(s32 group)
{
    if (CSoundManager* manager = soundManager())
        manager->removeGroupCues(group);
}

bool isSoundGroupPlaying(s32 group)
{
    const CSoundManager* manager = soundManager();
    return manager && manager->isGroupPlaying(group);
}

void registerSoundPack(CContentManager* contents, const StringW& path)
{
    CSoundManager* manager = soundManager();
    if (!manager || !contents)
        return;
    // The pack reference is released when the call returns, after its cues are registered.
    RefPtr<SoundPack> pack(loadContentAs<SoundPack>(contents, path, false));
    if (pack)
        pack->registerCues(manager);
}

void stopSoundCue(NameId cue)
{
    if (CSoundManager* manager = soundManager())
        manager->stop(cue, 0);
}

void stopSoundCue(NameId cue, s32 fadeOutMs)
{
    if (CSoundManager* manager = soundManager())
        manager->stop(cue, fadeOutMs);
}

namespace
{
// A video's sound track: the playing instance of its cue.
class GCueVideoSound : public IVideoSound
{
public:
    // The wrapper holds one reference on the playing cue from construction to destruction; copying
    // is deleted so that reference is dropped only once.
    explicit GCueVideoSound(SoundCue* playing) : cue(playing) { cue->grab(); }
    ~GCueVideoSound() override { cue->drop(); }
    GCueVideoSound(const GCueVideoSound&) = delete;
    GCueVideoSound& operator=(const GCueVideoSound&) = delete;

    f32 getPosition() const override { return cue->getPosition(); }
    // Only SS_paused counts; a cue in any other state reads as not paused.
    bool isPaused() const override { return cue->getState() == SS_paused; }
    void setPaused(bool paused) override { cue->pause(paused); }
    void stop() override { cue->stop(0); }

private:
    SoundCue* cue;
};

// The cue of a video file: its Vorbis track as one streamed variant, so that its position
// advances and the picture can follow it.
void registerVideoCue(CSoundManager* manager, CContentManager* contents, const StringW& path, NameId name)
{
    IAudioDriver* driver = manager->getAudioDriver();
    // The threshold is 0 only while the cue is built, so the video's track streams whatever its
    // size, then restored so later cues load as before. Without a driver the cue is built with no
    // change.
    const u32 threshold = driver ? driver->getStreamingThreshold() : 0;
    if (driver)
        driver->setStreamingThreshold(0);
    SoundCue* cue = new SoundCue(contents, path, 0, name);
    if (driver)
        driver->setStreamingThreshold(threshold);
    manager->addCue(cue);
    // The creation reference is dropped once the cue is handed to the manager.
    cue->drop();
}

IVideoSound* startVideoSound(const ContentRef& ref, const StringW& path, NameId cueName)
{
    CSoundManager* manager = soundManager();
    if (!manager)
        return nullptr;
    // The cue is made only on the first play of its name; a later call with the same name plays
    // the first registered cue, whatever its path. Without an owner nothing is registered and play
    // can return null.
    if (!manager->getCue(cueName) && ref.owner)
        registerVideoCue(manager, ref.owner, path, cueName);
    // Without a device (null audio, stepped runs) nothing plays and the video keeps its own clock.
    SoundCue* playing = manager->play(cueName, false, 0);
    // The caller owns the new wrapper; null when nothing plays.
    return playing ? new GCueVideoSound(playing) : nullptr;
}
} // namespace

void installVideoSoundStarter()
{
    GVideoNode::setSoundStarter(&startVideoSound);
}

void installNodeSoundHooks()
{
    GNodeSoundHooks hooks;
    hooks.play = &playSoundCue;
    hooks.stop = &stopSoundCue;
    setNodeSoundHooks(hooks);
}

f32 GSoundManagerVolumes::getGroupVolume(s32 group)
{
    CSoundManager* manager = soundManager();
    // Without a manager the fades read full volume, 1.0.
    return manager ? manager->getGroupVolume(group) : 1.0f;
}

void GSoundManagerVolumes::setGroupVolume(f32 volume, s32 group)
{
    // Without a manager the volume is dropped, not kept for later.
    if (CSoundManager* manager = soundManager())
        manager->setGroupVolume(volume, group);
}
