// The game's sound calls. The application has no sound manager yet: every call is a no-op.
#include "game/shell/GameSound.h"

#include "game/nodes/NodeSounds.h"

void playSoundCue(NameId) {}

void pauseSoundGroup(bool, s32) {}

void stopSoundGroup(s32) {}

void setSoundGroupDefaults(s32, u32, s32, s32, s32) {}

bool hasSoundManager()
{
    return false;
}

void playSoundCueIfIdle(NameId) {}

void removeSoundGroupCues(s32) {}

void registerSoundPack(CContentManager*, const StringW&) {}

void stopSoundCue(NameId) {}

void installNodeSoundHooks()
{
    GNodeSoundHooks hooks;
    hooks.play = &playSoundCue;
    hooks.stop = &stopSoundCue;
    setNodeSoundHooks(hooks);
}

f32 GSoundManagerVolumes::getGroupVolume(s32)
{
    return 1.0f;
}

void GSoundManagerVolumes::setGroupVolume(f32, s32) {}
