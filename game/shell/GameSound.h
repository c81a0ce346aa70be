// The game's calls into the application's sound manager, in one place: cues played by name, and
// the group volumes, pauses, stops and defaults the game object manages. Every call does nothing
// while the application has no sound manager.
#pragma once

#include "engine/core/NameId.h"
#include "engine/core/Types.h"
#include "game/shell/VolumeFades.h"

class CContentManager;
class StringW;

// Plays the cue from its start (not only when idle), with its group's fade-in.
void playSoundCue(NameId cue);
// Stops the first playing instance of the cue with its group's fade-out.
void stopSoundCue(NameId cue);
// The same with its own fade-out.
void stopSoundCue(NameId cue, s32 fadeOutMs);
void pauseSoundGroup(bool paused, s32 group);
// Stops every playing cue of the group at once.
void stopSoundGroup(s32 group);
// The limit, the policy when full and the default fades of a group.
void setSoundGroupDefaults(s32 group, u32 limit, s32 policy, s32 fadeInMs, s32 fadeOutMs);
bool hasSoundManager();
// Plays the cue only when no instance of it plays already (music that goes on without a restart).
void playSoundCueIfIdle(NameId cue);
// Unregisters every cue of the group and drops its playing instances.
void removeSoundGroupCues(s32 group);
// True while a cue of the group plays.
bool isSoundGroupPlaying(s32 group);
// Loads the sound pack at path through the content manager and registers its cues; a missing
// pack is skipped.
void registerSoundPack(CContentManager* contents, const StringW& path);
// Gives the game nodes their cue calls (play a new instance, stop the first playing one).
void installNodeSoundHooks();
// Gives video nodes their sound: the video file's sound track as a cue of group 0, registered
// under the node's cue name on its first play.
void installVideoSoundStarter();

// The sound manager's group volumes, for the volume fades.
class GSoundManagerVolumes : public IGroupVolumes
{
public:
    f32 getGroupVolume(s32 group) override;
    void setGroupVolume(f32 volume, s32 group) override;
};
