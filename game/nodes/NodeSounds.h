// Sound cues that game nodes play and stop by name. The nodes sit below the game object, which owns
// the sound calls: it installs them here at start-up. Until then every call does nothing.
#pragma once

#include "engine/core/NameId.h"

struct GNodeSoundHooks
{
    // Starts a new instance of the cue with its group's fade-in.
    void (*play)(NameId cue) = nullptr;
    // Stops the first playing instance of the cue with its group's fade-out.
    void (*stop)(NameId cue) = nullptr;
};

void setNodeSoundHooks(const GNodeSoundHooks& hooks);
void playNodeSoundCue(NameId cue);
void stopNodeSoundCue(NameId cue);
