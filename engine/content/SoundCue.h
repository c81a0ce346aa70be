// What the game plays by name: a set of interchangeable sounds (variants) with a group, a volume,
// a loop flag and fades. The sound manager keeps one registered cue per name as a prototype; each
// play clones it with clones of its variants, and that clone is the playing instance the manager
// updates, fades and drops when it ends.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class CContentManager;
class CSoundManager;
class ISound;
class IXMLReader;

enum SoundCueFade : s32
{
    SCF_none = 0,
    SCF_in = 1,
    SCF_out = 2,
};

class SoundCue : public CEventListener
{
public:
    // A stop after less play than this ends the cue at once instead of fading it.
    static constexpr s32 kMinPlayBeforeFadeMs = 50;

    explicit SoundCue(NameId name);
    // One variant, loaded from path (relative to the file being read) when the content manager's
    // sound processor has an audio driver.
    SoundCue(CContentManager* content, const StringW& path, s32 group, NameId name);
    ~SoundCue() override;
    SoundCue(const SoundCue&) = delete;
    SoundCue& operator=(const SoundCue&) = delete;

    // Offers events (the cue's end) to the pre- and post-handlers only.
    bool onEvent(CEvent* event) override { return dispatchEvent(event, nullptr); }

    // Reads the attributes of the current "SoundCue" element and its "Sound" children up to the
    // element's end. Sounds that do not load are left out.
    void readXML(IXMLReader* reader, CContentManager* content);
    // A new cue with the same settings for manager, with clones of the variants that clone.
    SoundCue* clone(CSoundManager* manager) const;

    // On a registered cue: a new playing instance (owned by the manager's playing list, no
    // reference for the caller), or null when the manager refuses or no variant starts.
    SoundCue* play(s32 fadeInMs);
    // On an instance: advances the fades and, when the variant ended, loops or ends.
    void update(s32 elapsedMs);
    // Fades out when asked, played long enough and not paused; otherwise stops at once.
    void stop(s32 fadeOutMs);
    void pause(bool paused);
    // 0 no variant sounds, 1 paused, 2 otherwise.
    s32 getState() const;
    f32 getPosition() const;
    // Recomputes the effective volume and gives it to every variant.
    void updateVolume();
    // Stops and lets go of every variant: the audio driver that made them is going.
    void releaseVariants();

    NameId getName() const { return name; }
    s32 getGroup() const { return group; }
    void setGroup(s32 value) { group = value; }
    f32 getVolume() const { return volume; }
    void setVolume(f32 value) { volume = value; }
    f32 getEffectiveVolume() const { return effectiveVolume; }
    bool isLooping() const { return loop; }
    void setLoop(bool value) { loop = value; }
    bool tracksPlayStates() const { return trackPlayStates; }
    void setTrackPlayStates(bool value) { trackPlayStates = value; }
    CSoundManager* getManager() const { return manager; }
    void setManager(CSoundManager* value) { manager = value; }
    s32 getPlayedTime() const { return playedTime; }
    s32 getFadeState() const { return fadeState; }
    s32 getFadePosition() const { return fadePosition; }
    s32 getFadeDuration() const { return fadeDuration; }
    // Takes a reference.
    void addVariant(ISound* sound);
    u32 getVariantCount() const { return variants.getSize(); }
    ISound* getVariant(u32 index) const { return variants[index]; }
    // -1 when none sounds.
    s32 getCurrentIndex() const { return current; }

private:
    // Starts a variant while none is current: the only one (looping with the cue), or one drawn
    // from the engine's generator.
    bool startVariant();
    ISound* currentVariant() const { return current >= 0 ? variants[u32(current)] : nullptr; }
    void loadVariant(CContentManager* content, const StringW& path);

    CSoundManager* manager = nullptr; // not a reference
    NameId name;
    s32 group = -1;
    f32 volume = 1.0f;
    f32 effectiveVolume = 1.0f;
    bool loop = false;
    bool trackPlayStates = false;
    s32 playedTime = 0;
    s32 fadeState = SCF_none;
    s32 fadePosition = 0;
    s32 fadeDuration = 0;
    Array<ISound*> variants; // one reference each
    s32 current = -1;
};
