// The game's single entry to sound: cues played and stopped by name, with per-group volumes,
// default fades, pausing and limits on how many cues of a group sound at once. It keeps the
// registered cues (prototypes) and the playing instances, advances them on every update and
// reports each one that ends as a sound-stopped event.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/Types.h"

class IAudioDriver;
class SoundCue;

// A playing cue instance has ended; it carries the instance (no reference).
class CSoundStoppedEvent : public CEventOf<88, EVENT_ID_SOUND>
{
public:
    explicit CSoundStoppedEvent(SoundCue* stoppedCue) : CEventOf(EVENT_CATEGORY_SOUND), cue(stoppedCue) {}
    SoundCue* cue;
};

// How a group behaves; created with these defaults the first time its group is asked for.
struct SoundGroupSettings
{
    // When the group is full: 0 refuse the new cue, 1 stop the oldest (with the group's
    // fade-out) and start the new one, anything else start it anyway.
    s32 policy = 0;
    s32 fadeOut = 0; // ms, used by stop when the caller gives 0, and by policy 1
    s32 fadeIn = 0;  // ms, used by play when the caller gives 0
    u32 limit = 0;   // counted cues at most; 0 for no limit
    f32 volume = 1.0f;
    bool paused = false;
    // A looping cue refused only because the volume was 0: it starts when the volume leaves 0
    // (music asked for while muted). Another play of the group or a stop of it forgets it.
    NameId waitingLoop;
};

class CSoundManager : public CEventListener
{
public:
    // Group -1 is the master group: its volume scales every cue.
    static constexpr s32 kMasterGroup = -1;

    // application: where the ends of cues that track their play states are posted (its own
    // onEvent, then its listeners); no reference is held to it.
    CSoundManager(IAudioDriver* driver, CEventListener* application);
    ~CSoundManager() override;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Update (19) advances the cues; the audio driver's release (13) lets go of every sound and the
    // driver, its creation (14) takes the new one. None is consumed.
    bool onEvent(CEvent* event) override;

    // The playing instance (no reference for the caller), or null: refused while the name plays
    // when onlyWhenNotPlaying, unknown name, refused by the group, no variant. Fade 0: the group's.
    SoundCue* play(NameId name, bool onlyWhenNotPlaying, s32 fadeInMs);
    // The first playing instance of the name; fade 0: the group's.
    void stop(NameId name, s32 fadeOutMs);
    // Every instance of the group (-1: all) stops at once; they leave at the next update.
    void stopGroup(s32 group);
    // A group other than -1 remembers the state; -1 pauses or resumes every instance only.
    void pauseGroup(bool paused, s32 group);
    bool isGroupPlaying(s32 group) const;
    bool isCuePlaying(NameId name) const;
    // False when the name is taken (the first registration stays); else takes a reference.
    bool addCue(SoundCue* cue);
    // Unregisters the group's cues and stops and drops its playing instances, without events.
    void removeGroupCues(s32 group);
    SoundGroupSettings& getGroupSettings(s32 group);
    f32 getGroupVolume(s32 group);
    void setGroupVolume(f32 volume, s32 group);
    void applyGroupVolume(s32 group);
    // Whether the cue's group lets it start now; may stop the group's oldest cue (policy 1).
    bool canPlay(SoundCue* cue);
    // Takes a reference.
    void addPlaying(SoundCue* instance);
    void update(s32 elapsedMs);

    IAudioDriver* getAudioDriver() const { return audioDriver; }
    // No reference added; null when the name is not registered.
    SoundCue* getCue(NameId name) const;
    const Array<SoundCue*>& getPlaying() const { return playing; }

private:
    bool onAudioDriverReleased();
    bool onAudioDriverCreated(CEvent* event);
    void finish(SoundCue* instance);

    IAudioDriver* audioDriver = nullptr;
    CEventListener* application;
    Map<s32, SoundGroupSettings> groups;
    Map<NameId, SoundCue*> cues;  // one reference each
    Array<SoundCue*> playing;     // one reference each, in start order
};
