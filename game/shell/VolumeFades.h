// Fades of sound-group volumes over time, at most one per group: the game object starts them when
// the sound settings change or a voice ducks the music and advances them on every update.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"

// The group volumes a fade reads and writes (the sound manager's, or a test's).
class IGroupVolumes
{
public:
    virtual ~IGroupVolumes() = default;
    virtual f32 getGroupVolume(s32 group) = 0;
    virtual void setGroupVolume(f32 volume, s32 group) = 0;
};

class GVolumeFades
{
public:
    // Fades the group from its current volume to target in duration ms. A running fade of the
    // group restarts from where it is; a fade to the volume the group already has is dropped.
    void fade(IGroupVolumes& volumes, f32 target, s32 group, s32 duration);
    // Moves every fade on by step ms; finished fades set their end volume and go.
    void advance(IGroupVolumes& volumes, s32 step);

    bool isEmpty() const { return fades.isEmpty(); }
    u32 getCount() const { return fades.getSize(); }

private:
    struct Fade
    {
        s32 duration;
        s32 elapsed;
        s32 group;
        f32 start;
        f32 change;
    };

    Array<Fade> fades;
};
