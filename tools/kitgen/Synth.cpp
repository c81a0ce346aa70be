/*
 * Provides the kit's mono synthesis primitives, each adding its sound into a shared float buffer
 * at a start sample and growing the buffer when the sound runs past its end. addBell, addTone,
 * addPluck, addKnock and addNoise only add, so callers layer several of them before shaping the
 * whole buffer with addRoom and then normalise. Noise comes from a hash of the sample index and a
 * seed, never from a random generator, so every output repeats exactly. parseTune turns tune text
 * into timed MIDI notes for the sequencing code that calls these.
 */
#include "tools/kitgen/Synth.h"

#include "tools/kitgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
const float kTwoPi = 6.28318530718f;

// Doubles hashUnit's value and subtracts one; a value from 0 to 1 becomes -1 to 1.
float noiseSample(uint32_t index, uint32_t seed)
{
    return hashUnit(int(index), 17, seed) * 2.0f - 1.0f;
}

// Only grows the buffer, zero-filled; existing samples are kept.
void ensure(Samples& out, size_t size)
{
    if (out.size() < size)
        out.resize(size, 0.0f);
}
} // namespace

// Equal temperament from A4: noteFrequency(81) is 880 Hz, noteFrequency(60) about 261.6 Hz.
float noteFrequency(float midi)
{
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

void addBell(Samples& out, size_t start, float frequency, float seconds, float gain, const std::vector<float>& ratios)
{
    const size_t count = size_t(seconds * kSampleRate);
    ensure(out, start + count);
    for (size_t i = 0; i < count; ++i)
    {
        const float t = float(i) / kSampleRate;
        float value = 0.0f;
        for (size_t k = 0; k < ratios.size(); ++k)
        {
            // Higher partials die faster; by the end of the bell the fundamental has fallen to
            // exp(-6), about 0.25%, of its start, and partial k is also divided by k + 1.
            const float decay = std::exp(-t * (3.0f + 2.5f * float(k)) / seconds * 2.0f);
            value += std::sin(kTwoPi * frequency * ratios[k] * t) * decay / float(k + 1);
        }
        // A 3 ms linear attack avoids a click at the bell's start.
        const float attack = std::min(1.0f, t / 0.003f);
        out[start + i] += value * gain * attack;
    }
}

void addTone(Samples& out, size_t start, float frequency, float seconds, float gain, float attack, float release,
             float vibrato, float brightness)
{
    // The release is added after seconds, so the sound is seconds + release long.
    const size_t count = size_t((seconds + release) * kSampleRate);
    ensure(out, start + count);
    float phase = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const float t = float(i) / kSampleRate;
        float envelope = std::min(1.0f, t / attack);
        // Past seconds the envelope falls linearly to zero over the release.
        if (t > seconds)
            envelope *= std::max(0.0f, 1.0f - (t - seconds) / release);
        // A 5.2 Hz vibrato fades in over the first 0.3 s; the phase is accumulated so the pitch
        // can change without jumps.
        const float wobble = 1.0f + vibrato * std::sin(kTwoPi * 5.2f * t) * std::min(1.0f, t / 0.3f);
        phase += kTwoPi * frequency * wobble / kSampleRate;
        // Brightness mixes in the second and third harmonics at half and a quarter of its value.
        const float value = std::sin(phase) + brightness * 0.5f * std::sin(2.0f * phase) +
                            brightness * 0.25f * std::sin(3.0f * phase);
        out[start + i] += value * envelope * gain;
    }
}

void addPluck(Samples& out, size_t start, float frequency, float seconds, float gain, uint32_t seed, float damping)
{
    // The delay line is one period of the pitch: at 440 Hz, 22050 / 440 rounds to 50 samples; it
    // is never shorter than 2.
    const size_t period = std::max<size_t>(2, size_t(float(kSampleRate) / frequency + 0.5f));
    std::vector<float> line(period);
    for (size_t i = 0; i < period; ++i)
        line[i] = noiseSample(uint32_t(i), seed);
    const size_t count = size_t(seconds * kSampleRate);
    ensure(out, start + count);
    size_t position = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t nextIndex = (position + 1) % period;
        const float value = line[position];
        // Averaging each sample with the next one, times damping, is the Karplus-Strong string:
        // high frequencies die first and damping sets how long it rings.
        line[position] = (line[position] + line[nextIndex]) * 0.5f * damping;
        position = nextIndex;
        // The last 400 samples (about 18 ms) fade out linearly so a cut note does not click.
        const float fade = i + 400 > count ? float(count - i) / 400.0f : 1.0f;
        out[start + i] += value * gain * fade;
    }
}

void addKnock(Samples& out, size_t start, float fromHz, float toHz, float seconds, float gain, uint32_t seed)
{
    const size_t count = size_t(seconds * kSampleRate);
    ensure(out, start + count);
    float phase = 0.0f, filtered = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const float t = float(i) / kSampleRate;
        // The pitch glides from fromHz to toHz with a time constant of 1/60 s.
        const float frequency = toHz + (fromHz - toHz) * std::exp(-t * 60.0f);
        phase += kTwoPi * frequency / kSampleRate;
        const float body = std::sin(phase) * std::exp(-t * 6.0f / seconds);
        // A one-pole smoothing of the noise softens the click, which dies within a few
        // milliseconds.
        filtered += (noiseSample(uint32_t(i), seed) - filtered) * 0.5f;
        const float click = filtered * std::exp(-t * 400.0f);
        out[start + i] += (body + 0.6f * click) * gain;
    }
}

void addNoise(Samples& out, size_t start, float seconds, float gain, float cutoffHz, uint32_t seed)
{
    const size_t count = size_t(seconds * kSampleRate);
    ensure(out, start + count);
    // The one-pole coefficient for the cutoff: higher cutoff gives alpha nearer 1 and brighter
    // noise.
    const float alpha = 1.0f - std::exp(-kTwoPi * cutoffHz / kSampleRate);
    float filtered = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const float t = float(i) / float(count);
        filtered += (noiseSample(uint32_t(i), seed) - filtered) * alpha;
        // A half sine over the whole duration, zero at both ends.
        const float envelope = std::sin(3.14159265f * t);
        out[start + i] += filtered * envelope * gain;
    }
}

void addRoom(Samples& samples, float mix, bool wrap)
{
    // At 22050 Hz the echo delays are 948, 1565 and 2491 samples.
    const size_t delays[3] = {size_t(0.043f * kSampleRate), size_t(0.071f * kSampleRate),
                              size_t(0.113f * kSampleRate)};
    const size_t n = samples.size();
    Samples wet(n, 0.0f);
    // Each echo feeds back into the later ones. A wrapping room runs twice, so that echoes of the end
    // reach the start with the values of the first run.
    for (int pass = 0; pass < (wrap ? 2 : 1); ++pass)
        for (size_t i = 0; i < n; ++i)
        {
            float value = 0.0f;
            for (size_t d : delays)
            {
                // Without wrapping, echoes that would come from before the start are left out.
                if (i < d && !wrap)
                    continue;
                // With wrapping, a delay reaching before the start reads from the end of the
                // buffer instead.
                const size_t source = i >= d ? i - d : i + n - d;
                value += (samples[source] + wet[source] * 0.3f) * 0.2f;
            }
            wet[i] = value;
        }
    for (size_t i = 0; i < n; ++i)
        samples[i] += wet[i] * mix;
}

void normalise(Samples& samples, float peak)
{
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // A silent buffer is left as it is.
    if (loudest <= 0.0f)
        return;
    for (float& s : samples)
        s *= peak / loudest;
}

Samples silence(float seconds)
{
    return Samples(size_t(seconds * kSampleRate), 0.0f);
}

// Parsing: each whitespace-separated token is a name and an optional ":beats" (1 beat if absent);
// a rest only advances the beat.
std::vector<Note> parseTune(const std::string& text, float startBeat)
{
    static const int offsets[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    float beat = startBeat;
    while (in >> token)
    {
        const size_t colon = token.find(':');
        const std::string name = token.substr(0, colon);
        const float beats = colon == std::string::npos ? 1.0f : std::stof(token.substr(colon + 1));
        if (name != "r" && !name.empty())
        {
            // The letter gives the semitone within the octave and the octave number follows: "F#4"
            // is 5 + 1 + 12 * 5 = 66, "A4" is 69.
            int pitch = offsets[name[0] - 'A'];
            size_t i = 1;
            if (i < name.size() && name[i] == '#')
                ++pitch, ++i;
            else if (i < name.size() && name[i] == 'b')
                --pitch, ++i;
            const int octave = std::stoi(name.substr(i));
            notes.push_back(Note{beat, beats, float(12 * (octave + 1) + pitch)});
        }
        beat += beats;
    }
    return notes;
}

Samples bellChime(const std::vector<float>& pitches, float step, float ring, float peak, float room)
{
    // Long enough for every strike plus the last bell's full ring.
    Samples s = silence(step * float(pitches.size()) + ring);
    for (size_t i = 0; i < pitches.size(); ++i)
        addBell(s, size_t(step * float(i) * kSampleRate), noteFrequency(pitches[i]), ring, 0.5f);
    addRoom(s, room, false);
    normalise(s, peak);
    return s;
}
