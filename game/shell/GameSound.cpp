// The game's sound calls. The application has no sound manager yet: every call is a no-op.
#include "game/shell/GameSound.h"

void playSoundCue(NameId) {}

void pauseSoundGroup(bool, s32) {}

void stopSoundGroup(s32) {}

void setSoundGroupDefaults(s32, u32, s32, s32, s32) {}

bool hasSoundManager()
{
    return false;
}

f32 GSoundManagerVolumes::getGroupVolume(s32)
{
    return 1.0f;
}

void GSoundManagerVolumes::setGroupVolume(f32, s32) {}
