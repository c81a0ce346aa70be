// The installed cue calls of game nodes.
#include "game/nodes/NodeSounds.h"

namespace
{
GNodeSoundHooks installed;
} // namespace

void setNodeSoundHooks(const GNodeSoundHooks& hooks)
{
    installed = hooks;
}

void playNodeSoundCue(NameId cue)
{
    if (installed.play)
        installed.play(cue);
}

void stopNodeSoundCue(NameId cue)
{
    if (installed.stop)
        installed.stop(cue);
}
