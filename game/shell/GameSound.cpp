// The game's sound calls, on the sound manager of the installed application.
#include "game/shell/GameSound.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/SoundManager.h"
#include "engine/content/SoundPack.h"
#include "engine/scene/SceneHost.h"
#include "game/nodes/NodeSounds.h"

namespace
{
CSoundManager* soundManager()
{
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
    RefPtr<SoundPack> pack(loadContentAs<SoundPack>(contents, path, false));
    if (pack)
        pack->registerCues(manager);
}

void stopSoundCue(NameId cue)
{
    if (CSoundManager* manager = soundManager())
        manager->stop(cue, 0);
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
    return manager ? manager->getGroupVolume(group) : 1.0f;
}

void GSoundManagerVolumes::setGroupVolume(f32 volume, s32 group)
{
    if (CSoundManager* manager = soundManager())
        manager->setGroupVolume(volume, group);
}
