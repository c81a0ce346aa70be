// The kit's sounds: short interface and game effects, two looping music pieces (streamed), one WAV,
// and "sounds/SoundPack.xml" naming the cues.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/Synth.h"

void makeSounds(KitOutput& out);
// The Ogg stream serial number of a sound file of the kit, fixed by its path so that the bytes repeat.
uint32_t soundSerial(const std::string& path);
// A short plucked tune over a held chord, for a video's sound track.
Samples videoSoundtrack(float seconds, bool rising);
