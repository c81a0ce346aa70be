// GVolumeFades: linear group-volume fades.
#include "game/shell/VolumeFades.h"

#include <cmath>

void GVolumeFades::fade(IGroupVolumes& volumes, f32 target, s32 group, s32 duration)
{
    // Read from the group itself, so a running fade restarts from wherever it has got to.
    const f32 start = volumes.getGroupVolume(group);
    const f32 change = target - start;
    const bool noChange = std::fabs(change) <= 1e-6f;
    for (u32 i = 0; i < fades.getSize(); ++i)
    {
        if (fades[i].group != group)
            continue;
        // A fade to the current volume cancels the group's running fade, leaving the volume where
        // it is.
        if (noChange)
            fades.eraseUnordered(i);
        else
            fades[i] = Fade{duration, 0, group, start, change};
        // At most one record per group: the first match is updated and the search ends.
        return;
    }
    if (!noChange)
        fades.append(Fade{duration, 0, group, start, change});
}

void GVolumeFades::advance(IGroupVolumes& volumes, s32 step)
{
    u32 i = 0;
    while (i < fades.getSize())
    {
        Fade& fade = fades[i];
        fade.elapsed += step;
        if (fade.elapsed < fade.duration)
        {
            // Linear: start 0.2, change 0.6, duration 1000, elapsed 250 sets 0.2 + 0.6 × 0.25 =
            // 0.35.
            volumes.setGroupVolume(fade.start + fade.change * (f32(fade.elapsed) / f32(fade.duration)), fade.group);
            ++i;
            continue;
        }
        // The exact end volume is set; a duration of 0 or less finishes on the first advance.
        volumes.setGroupVolume(fade.start + fade.change, fade.group);
        // The last record moves into this place and is advanced in the same pass.
        fades.eraseUnordered(i);
    }
}
