// The game's calls into the application's sound manager, in one place: cues played by name, and
// the group volumes, pauses, stops and defaults the game object manages. Every call does nothing
// while the application has no sound manager.
#pragma once

#include "engine/core/NameId.h"
#include "engine/core/Types.h"
#include "game/shell/VolumeFades.h"

// Plays the cue from its start (not only when idle), with its group's fade-in.
void playSoundCue(NameId cue);
void pauseSoundGroup(bool paused, s32 group);
// Stops every playing cue of the group at once.
void stopSoundGroup(s32 group);
// The limit, the policy when full and the default fades of a group.
void setSoundGroupDefaults(s32 group, u32 limit, s32 policy, s32 fadeInMs, s32 fadeOutMs);
bool hasSoundManager();

// The sound manager's group volumes, for the volume fades.
class GSoundManagerVolumes : public IGroupVolumes
{
public:
    f32 getGroupVolume(s32 group) override;
    void setGroupVolume(f32 volume, s32 group) override;
};
