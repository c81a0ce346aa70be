// The kit's sounds: short interface and game effects, two looping music pieces (streamed), one WAV,
// and "sounds/SoundPack.xml" naming the cues.
#pragma once

#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/Synth.h"

void makeSounds(KitOutput& out);
// A short plucked tune over a held chord, for a video's sound track.
Samples videoSoundtrack(float seconds, bool rising);
