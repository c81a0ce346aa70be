// A small synthesiser for the kit's sounds: tones with partials and envelopes, plucked strings, filtered
// noise, a note sequencer for looping music and a light room echo. Mono, deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 22050;

using Samples = std::vector<float>;

// The frequency of a MIDI note number (69 is A4, 440 Hz).
float noteFrequency(float midi);

// Adds into out, starting at a sample position; the sound's own length is what it writes.
// A bell-like tone: partials at the given ratios of the frequency, each decaying exponentially.
void addBell(Samples& out, size_t start, float frequency, float seconds, float gain,
             const std::vector<float>& ratios = {1.0f, 2.76f, 5.4f});
// A soft tone with attack and release and an optional vibrato, for flutes and pads.
void addTone(Samples& out, size_t start, float frequency, float seconds, float gain, float attack, float release,
             float vibrato = 0.0f, float brightness = 0.3f);
// A plucked string (Karplus-Strong), its noise seeded.
void addPluck(Samples& out, size_t start, float frequency, float seconds, float gain, uint32_t seed,
              float damping = 0.996f);
// A short percussive knock: a sine falling in pitch with a noise click.
void addKnock(Samples& out, size_t start, float fromHz, float toHz, float seconds, float gain, uint32_t seed);
// Noise through a one-pole low-pass filter, with an envelope that rises and falls.
void addNoise(Samples& out, size_t start, float seconds, float gain, float cutoffHz, uint32_t seed);

// Bells struck one after another, step seconds apart, each ringing for ring seconds, in a room of the
// given echo mix, scaled to peak.
Samples bellChime(const std::vector<float>& pitches, float step, float ring, float peak, float room);

// Feedback echoes that wrap around the end, so that a loop's tail sounds at its start.
void addRoom(Samples& samples, float mix, bool wrap);
// Scales so that the loudest sample reaches peak.
void normalise(Samples& samples, float peak);
Samples silence(float seconds);

// A note of a tune: its start and length in beats and its MIDI pitch.
struct Note
{
    float beat;
    float beats;
    float pitch;
};

// Reads "pitch:beats pitch:beats ..." with pitches as names (C4, F#5, Bb3) or "r" for a rest.
std::vector<Note> parseTune(const std::string& text, float startBeat = 0.0f);
