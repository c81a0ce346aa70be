/*
 * Synthesises every sound of the kit in memory, encodes each to Ogg Vorbis (one WAV) under
 * "sounds/", and then writes "sounds/SoundPack.xml" naming the cues that play them. Each effect is
 * a small recipe of Synth calls on a silent buffer, finished by normalise to a fixed peak. The
 * three music pieces go through renderSong, which turns a Song's melody text and chord list into a
 * seamless loop at one loudness. Every noise seed and Ogg serial is fixed, so a rebuild produces
 * the same bytes.
 */
#include "tools/kitgen/SoundKit.h"

#include "tools/kitgen/OggEncoding.h"
#include "tools/kitgen/Synth.h"
#include "tools/kitgen/XmlText.h"

#include <cmath>
#include <string>

namespace
{
// Converts seconds to a sample index at kSampleRate, truncating: at(0.5f) is 11025.
size_t at(float seconds)
{
    return size_t(seconds * kSampleRate);
}

// Two clicks built from one recipe: the knock glides from 1.5 times pitch down to pitch and a bell
// rings at twice pitch; a different seed gives each variant its own noise.
Samples click(float pitch, uint32_t seed)
{
    Samples s = silence(0.12f);
    addKnock(s, 0, pitch * 1.5f, pitch, 0.09f, 0.8f, seed);
    addBell(s, 0, pitch * 2.0f, 0.08f, 0.15f, {1.0f});
    normalise(s, 0.7f);
    return s;
}

// A short high bell with its octave partial, kept quiet at a 0.35 peak.
Samples over()
{
    Samples s = silence(0.06f);
    addBell(s, 0, 2600.0f, 0.05f, 0.5f, {1.0f, 2.0f});
    normalise(s, 0.35f);
    return s;
}

// A low thud gliding from 240 to 110 Hz, with a burst of noise low-passed at 600 Hz laid over it.
Samples missed()
{
    Samples s = silence(0.25f);
    addKnock(s, 0, 240.0f, 110.0f, 0.22f, 0.9f, 5);
    addNoise(s, 0, 0.12f, 0.25f, 600.0f, 6);
    normalise(s, 0.6f);
    return s;
}

// Every chime of the kit uses the same echo mix of 0.5.
Samples chime(const std::vector<float>& pitches, float step, float ring, float peak)
{
    return bellChime(pitches, step, ring, peak, 0.5f);
}

// MIDI 60, 64, 67 and 72 are struck 0.12 s apart as a flute-like tone plus a pluck; a held
// five-note chord then lands at 0.55 s with a bell two octaves above its root (84).
Samples fanfare()
{
    Samples s = silence(2.2f);
    const float steps[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i)
    {
        addTone(s, at(0.12f * float(i)), noteFrequency(steps[i]), 0.1f, 0.3f, 0.01f, 0.08f, 0.0f, 0.6f);
        addPluck(s, at(0.12f * float(i)), noteFrequency(steps[i]), 0.6f, 0.4f, uint32_t(i) + 3);
    }
    // Each chord tone is held 1 s with a 0.5 s release and a slight vibrato.
    for (float pitch : {60.0f, 64.0f, 67.0f, 72.0f, 76.0f})
        addTone(s, at(0.55f), noteFrequency(pitch), 1.0f, 0.18f, 0.03f, 0.5f, 0.004f, 0.7f);
    addBell(s, at(0.55f), noteFrequency(84), 1.2f, 0.25f);
    addRoom(s, 0.6f, false);
    normalise(s, 0.8f);
    return s;
}

// Two bells 70 ms apart with inharmonic partials (1, 1.47 and 2.9 times the frequency).
Samples coins()
{
    Samples s = silence(0.4f);
    addBell(s, 0, 2100.0f, 0.3f, 0.5f, {1.0f, 1.47f, 2.9f});
    addBell(s, at(0.07f), 2650.0f, 0.3f, 0.45f, {1.0f, 1.47f, 2.9f});
    normalise(s, 0.6f);
    return s;
}

// Four knocks 0.3 s apart, even ones gliding 1900 to 1200 Hz and odd ones 1500 to 900 Hz; 1.3 s
// leaves room for the last knock at 0.9 s.
Samples ticking()
{
    Samples s = silence(1.3f);
    for (int i = 0; i < 4; ++i)
        addKnock(s, at(0.3f * float(i)), i % 2 ? 1500.0f : 1900.0f, i % 2 ? 900.0f : 1200.0f, 0.06f, 0.7f,
                 uint32_t(i) + 20);
    normalise(s, 0.6f);
    return s;
}

// Three blows 0.24 s apart, each a knock with a metallic bell on top.
Samples hammering()
{
    Samples s = silence(0.8f);
    for (int i = 0; i < 3; ++i)
    {
        addKnock(s, at(0.24f * float(i)), 900.0f, 500.0f, 0.12f, 0.8f, uint32_t(i) + 30);
        addBell(s, at(0.24f * float(i)), 1800.0f, 0.1f, 0.12f, {1.0f, 2.3f});
    }
    normalise(s, 0.6f);
    return s;
}

// A chord's notes from its root and quality, voiced around octave 3 and 4.
std::vector<float> chord(float root, bool minor)
{
    return {root, root + (minor ? 3.0f : 4.0f), root + 7.0f};
}

// The root-mean-square level every song keeps to (about -22.5 dB of full scale).
constexpr float kSongLoudness = 0.075f;

// A looping piece: its tempo and metre, one chord per bar, and the melody in parseTune's text
// format.
struct Song
{
    float bpm;
    int beatsPerBar;
    std::vector<std::pair<float, bool>> chords; // one per bar: root pitch, minor
    std::string melody;
    bool waltz; // oom-pah-pah accompaniment; otherwise a walking bass and held pads
};

// Renders a song as a seamless loop: notes ringing past the end are folded back to the start.
Samples renderSong(const Song& song)
{
    // Seconds per beat: 108 bpm gives about 0.556 s.
    const float beat = 60.0f / song.bpm;
    // The loop's length is set by the chord list, not by the melody: 16 bars of 3 beats at 108 bpm
    // is 48 beats, about 26.7 s.
    const float length = beat * float(song.beatsPerBar) * float(song.chords.size());
    // Four extra seconds catch notes that ring past the loop's end, to be folded back below.
    Samples s = silence(length + 4.0f);
    // One running seed gives every pluck its own reproducible noise.
    uint32_t seed = 1;
    for (const Note& note : parseTune(song.melody))
    {
        // In a waltz the melody is plucked and rings 0.6 s past its written length; otherwise it
        // is a tone held for 90% of the note.
        if (song.waltz)
            addPluck(s, at(note.beat * beat), noteFrequency(note.pitch), note.beats * beat + 0.6f, 0.5f, seed++,
                     0.997f);
        else
            addTone(s, at(note.beat * beat), noteFrequency(note.pitch), note.beats * beat * 0.9f, 0.22f, 0.04f, 0.12f,
                    0.006f, 0.25f);
    }
    for (size_t bar = 0; bar < song.chords.size(); ++bar)
    {
        const float start = float(bar * size_t(song.beatsPerBar)) * beat;
        const std::vector<float> notes = chord(song.chords[bar].first, song.chords[bar].second);
        // Waltz accompaniment: the root an octave down on beat one, then the three chord notes
        // plucked on beats two and three (k is 1 and 2).
        if (song.waltz)
        {
            addPluck(s, at(start), noteFrequency(notes[0] - 12.0f), beat * 1.2f, 0.45f, seed++, 0.995f);
            for (int k = 1; k < 3; ++k)
                for (float pitch : notes)
                    addPluck(s, at(start + beat * float(k)), noteFrequency(pitch), beat * 0.8f, 0.16f, seed++, 0.99f);
        }
        else
        {
            for (float pitch : notes)
                addTone(s, at(start), noteFrequency(pitch), beat * float(song.beatsPerBar) * 0.95f, 0.06f, 0.3f, 0.3f,
                        0.0f, 0.1f);
            // The walking bass steps root, fifth, octave, fifth, one step per beat, repeating
            // every four beats.
            const float walk[4] = {0.0f, 7.0f, 12.0f, 7.0f};
            for (int k = 0; k < song.beatsPerBar; ++k)
                addPluck(s, at(start + beat * float(k)), noteFrequency(notes[0] - 12.0f + walk[k % 4]), beat * 0.9f,
                         0.35f, seed++, 0.993f);
        }
    }
    // The loop keeps exactly at(length) samples; everything after it is the ringing tail.
    Samples loop(s.begin(), s.begin() + std::ptrdiff_t(at(length)));
    // Each tail sample is added at its distance past the end, so a note sounding across the seam
    // continues at the loop's start.
    for (size_t i = loop.size(); i < s.size(); ++i)
        loop[i - loop.size()] += s[i];
    addRoom(loop, 0.35f, true);
    normalise(loop, 0.7f);
    // The songs play at one loudness: held chords fill a song far more than plucked notes do, so
    // the peak alone let one song sound several decibels louder than the others.
    double energy = 0.0;
    for (float sample : loop)
        energy += double(sample) * double(sample);
    const float rms = loop.empty() ? 0.0f : float(std::sqrt(energy / double(loop.size())));
    // Only louder songs are scaled down to kSongLoudness; a quieter song keeps its 0.7 peak.
    if (rms > kSongLoudness)
        for (float& sample : loop)
            sample *= kSongLoudness / rms;
    return loop;
}

Samples menuMusic()
{
    // MIDI numbers of the chord roots, written as note names for the chord list.
    const float G = 55, C = 48, D = 50, E = 52, A = 57;
    Song song{108.0f, 3,
              {{G, false}, {C, false}, {D, false}, {G, false}, {E, true}, {C, false}, {D, false}, {G, false},
               {G, false}, {C, false}, {A, true}, {D, false}, {E, true}, {C, false}, {D, false}, {G, false}},
              "B4:1 D5:1 B4:1 C5:1.5 B4:0.5 A4:1 A4:1 F#4:1 A4:1 G4:3 "
              "B4:1 E5:1 D5:1 C5:1 E5:1 C5:1 D5:1.5 C5:0.5 A4:1 G4:2 D4:1 "
              "D5:1 G5:1 D5:1 E5:1 D5:1 C5:1 C5:1 B4:1 A4:1 A4:2 D5:1 "
              "B4:1 G4:1 E4:1 E4:1 G4:1 C5:1 F#4:1.5 G4:0.5 A4:1 G4:3",
              true};
    return renderSong(song);
}

Samples mapMusic()
{
    const float D = 50, G = 55, A = 57, B = 47;
    Song song{96.0f, 4,
              {{D, false}, {G, false}, {A, false}, {D, false}, {B, true}, {G, false}, {A, false}, {D, false}},
              "F#5:1 A5:1 F#5:1 D5:1 G5:1.5 F#5:0.5 E5:2 E5:1 C#5:1 E5:1 A5:1 F#5:3 D5:1 "
              "D5:1 F#5:1 B5:1 A5:1 G5:1 F#5:1 E5:1 D5:1 C#5:1.5 D5:0.5 E5:1 C#5:1 D5:4",
              false};
    return renderSong(song);
}

// The results screen's tune: a light waltz after the level's fanfare.
Samples resultsMusic()
{
    const float C = 48, F = 53, G = 55, A = 57;
    Song song{126.0f, 3,
              {{C, false}, {F, false}, {G, false}, {C, false}, {A, true}, {F, false}, {G, false}, {C, false}},
              "E5:1 G5:1 C6:1 A5:1.5 G5:0.5 F5:1 D5:1 F5:1 B5:1 C6:3 "
              "E5:1 G5:1 E5:1 A5:1 C6:1 A5:1 F5:1 A5:1 D5:1 E5:3",
              true};
    return renderSong(song);
}

// One cue of SoundPack.xml; group and streaming are written as numbers, and files lists the sounds
// the cue may play.
struct Cue
{
    std::string name;
    int group;
    float volume;
    bool loop;
    int streaming;
    std::vector<std::string> files;
};
} // namespace

// The 32-bit FNV-1a hash of the path's bytes, so that each file gets a stable serial of its own.
uint32_t soundSerial(const std::string& path)
{
    uint32_t hash = 2166136261u;
    for (char c : path)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    // Clearing the top bit keeps the serial within a non-negative 32-bit signed integer.
    return hash & 0x7FFFFFFFu;
}

// Four plucks 0.45 s apart from 0.4 s, G4 B4 D5 G5 (67 to 79) when rising and the reverse
// otherwise, over a G major chord (55, 59, 62).
Samples videoSoundtrack(float seconds, bool rising)
{
    Samples s = silence(seconds);
    const std::vector<float> notes = rising ? std::vector<float>{67, 71, 74, 79} : std::vector<float>{79, 74, 71, 67};
    for (size_t i = 0; i < notes.size(); ++i)
        addPluck(s, at(0.4f + 0.45f * float(i)), noteFrequency(notes[i]), 1.2f, 0.5f, uint32_t(i) + 40);
    // The chord starts at 0.2 s and holds for seconds minus 1 plus its 0.6 s release, so it ends
    // 0.2 s before the track does.
    for (float pitch : {55.0f, 59.0f, 62.0f})
        addTone(s, at(0.2f), noteFrequency(pitch), seconds - 1.0f, 0.08f, 0.5f, 0.6f, 0.0f, 0.1f);
    // Cuts the plucks' tails so the track is exactly the requested length.
    s.resize(at(seconds));
    addRoom(s, 0.4f, false);
    normalise(s, 0.6f);
    return s;
}

void makeSounds(KitOutput& out)
{
    // Writes under "sounds/" but hashes the file name without that prefix for the serial.
    const auto ogg = [&](const std::string& file, const Samples& samples, float quality) {
        out.addBytes("sounds/" + file, encodeOggVorbis(samples, kSampleRate, quality, soundSerial(file)));
    };
    ogg("ButtonClick1.ogg", click(1150.0f, 1), 0.3f);
    ogg("ButtonClick2.ogg", click(1000.0f, 2), 0.3f);
    out.addBytes("sounds/ButtonOver.wav", encodeWav(over(), kSampleRate));
    ogg("ButtonMissed.ogg", missed(), 0.3f);
    ogg("SoundVolumeChange.ogg", chime({81}, 0.0f, 0.45f, 0.6f), 0.3f);
    ogg("NewLevel.ogg", chime({72, 76, 79, 84}, 0.11f, 0.7f, 0.75f), 0.3f);
    ogg("Checkpoint.ogg", chime({79, 86}, 0.14f, 0.5f, 0.7f), 0.3f);
    ogg("ObjectiveComplete.ogg", chime({76, 79, 83, 88, 91}, 0.07f, 0.6f, 0.7f), 0.3f);
    ogg("LevelCompleted.ogg", fanfare(), 0.3f);
    ogg("Income.ogg", coins(), 0.3f);
    ogg("AlmostEnd.ogg", ticking(), 0.3f);
    ogg("Building.ogg", hammering(), 0.3f);
    // The tutorial window's arrival and the quest items taken out of and put into their slots.
    ogg("TutorialWindow.ogg", chime({74, 81}, 0.09f, 0.5f, 0.6f), 0.3f);
    ogg("ObjectTakeOut.ogg", chime({79}, 0.0f, 0.3f, 0.5f), 0.3f);
    ogg("ObjectPutIn.ogg", chime({84, 79}, 0.06f, 0.35f, 0.55f), 0.3f);
    // Music is encoded at quality 0.1, below the 0.3 of the effects.
    ogg("Music/MenuMusic.ogg", menuMusic(), 0.1f);
    ogg("Music/MapMusic.ogg", mapMusic(), 0.1f);
    ogg("Music/ResultsMusic.ogg", resultsMusic(), 0.1f);

    // Filenames are relative to the "sounds/" folder and must match the names written above;
    // ButtonClick has two files to choose between.
    const std::vector<Cue> cues = {
        {"ButtonClick", 0, 0.9f, false, 0, {"ButtonClick1.ogg", "ButtonClick2.ogg"}},
        {"ButtonOver", 0, 0.6f, false, 2, {"ButtonOver.wav"}},
        {"ButtonMissed", 0, 0.8f, false, 0, {"ButtonMissed.ogg"}},
        {"SoundVolumeChange", 0, 1.0f, false, 0, {"SoundVolumeChange.ogg"}},
        {"NewLevel", 0, 1.0f, false, 0, {"NewLevel.ogg"}},
        {"Checkpoint", 0, 1.0f, false, 0, {"Checkpoint.ogg"}},
        {"ObjectiveComplete", 0, 1.0f, false, 0, {"ObjectiveComplete.ogg"}},
        {"LevelCompleted", 0, 1.0f, false, 0, {"LevelCompleted.ogg"}},
        {"Income", 2, 0.8f, false, 0, {"Income.ogg"}},
        {"AlmostEnd", 0, 1.0f, false, 0, {"AlmostEnd.ogg"}},
        {"Building", 2, 0.8f, false, 0, {"Building.ogg"}},
        {"TutorialWindow", 0, 0.9f, false, 0, {"TutorialWindow.ogg"}},
        {"ObjectTakeOut", 0, 0.8f, false, 0, {"ObjectTakeOut.ogg"}},
        {"ObjectPutIn", 0, 0.8f, false, 0, {"ObjectPutIn.ogg"}},
        {"MenuMusic", 1, 0.8f, true, 1, {"Music/MenuMusic.ogg"}},
        {"MapMusic", 1, 0.8f, true, 1, {"Music/MapMusic.ogg"}},
        {"ResultsMusic", 1, 0.8f, true, 1, {"Music/ResultsMusic.ogg"}},
    };
    XmlText xml;
    xml.open("SoundPack");
    for (const Cue& cue : cues)
    {
        XmlAttributes attributes{{"Name", cue.name}, {"GroupID", std::to_string(cue.group)}, {"Vol", num(cue.volume)}};
        // Loop and StreamingType appear only when set; a streaming value of 0 writes no attribute.
        if (cue.loop)
            attributes.push_back({"Loop", "true"});
        if (cue.streaming)
            attributes.push_back({"StreamingType", std::to_string(cue.streaming)});
        xml.open("SoundCue", attributes);
        for (const std::string& file : cue.files)
            xml.leaf("Sound", {{"Filename", file}});
        xml.close();
    }
    xml.close();
    out.addText("sounds/SoundPack.xml", xml.str());
}
