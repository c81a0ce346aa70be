// Level 1's configuration (workers, starting stock, the cottage that breaks now and then, the
// objectives), its sound packs with their synthesised sounds, and its texts.
#include "tools/kitgen/Level1.h"

#include "tools/kitgen/OggEncoding.h"
#include "tools/kitgen/SoundKit.h"
#include "tools/kitgen/Synth.h"
#include "tools/kitgen/XmlText.h"

#include <cstdint>
#include <string>

namespace
{
// Converts a time in seconds to a sample index by multiplying by kSampleRate and truncating toward
// zero, so fractional samples are dropped.
size_t at(float seconds)
{
    return size_t(seconds * kSampleRate);
}

// Builds the level configuration with nested opens, each ended by a matching close. Six elements
// are opened, and InitResources and RandomEvents are closed right after their leaves.
void levelConfiguration(KitOutput& out)
{
    XmlText xml;
    xml.open("Level");
    xml.leaf("Description", {{"Value", "%Level1_Description%"}});
    xml.leaf("Workers", {{"Name", "Worker1"}, {"Value", "3"}});
    // The materials build a cottage on every plot and upgrade one of them, in any order; the gold
    // goal lies above the start, so it is earned.
    xml.open("InitResources");
    xml.leaf("Gold", {{"Value", "100"}});
    xml.leaf("Materials", {{"Value", "120"}});
    xml.close();
    // A stone cottage breaks now and then, so the repair goal always finds one to mend. A house
    // breaks only after ten seconds of rest; the period, longer than an income period (15 s),
    // lets a stone cottage earn between its breaks, or a town of one would never save the gold.
    xml.open("RandomEvents");
    // Both ranges are low;high pairs in milliseconds: the first break falls 15 to 20 s into the
    // level, and later breaks come every 20 to 30 s.
    xml.leaf("Event", {{"Type", "RegularBrokenBuildingRequest"},
                       {"BuildingTypes", "Cottage2"},
                       {"FirstTimeRange", "15000;20000"},
                       {"PeriodRange", "20000;30000"}});
    xml.close();
    xml.open("Objectives");
    xml.open("Stage");
    xml.open("ObjectivesGroup", {{"Time", "300"}, {"Hint", "%Level1_Hint%"}});
    xml.leaf("Objective", {{"Type", "Gold"}, {"Value", "110"}, {"InfoStr", "%Obj_Level1Gold%"}});
    xml.leaf("Objective", {{"Type", "HaveTypedBuildingsCount"},
                           {"BuildingTypes", "Cottage2"},
                           {"Value", "1"},
                           {"InfoStr", "%Obj_Level1StoneCottage%"}});
    xml.leaf("Objective", {{"Type", "TypedHistoryActionsCount"},
                           {"Action", "Repair"},
                           {"Value", "1"},
                           {"InfoStr", "%Obj_Level1Repair%"}});
    // These four closes unwind ObjectivesGroup, Stage, Objectives and Level, in that order.
    // Dropping one leaves the document unbalanced.
    xml.close();
    xml.close();
    xml.close();
    xml.close();
    out.addText("levels/level1/LevelConfiguration.xml", xml.str());
}

// Four knocks, 0.22 s apart at 0, 0.22, 0.44 and 0.66 s, all inside the 0.9 s buffer. Odd steps
// sound at 85% of the pitch, so pitch 320 alternates 320 and 272 Hz. Each knock gets its own seed,
// seed to seed+3.
Samples steps(float pitch, uint32_t seed)
{
    Samples s = silence(0.9f);
    for (int i = 0; i < 4; ++i)
        addKnock(s, at(0.22f * float(i)), pitch * (i % 2 ? 0.85f : 1.0f), pitch * 0.5f, 0.07f, 0.6f, seed + uint32_t(i));
    normalise(s, 0.5f);
    return s;
}

Samples crack()
{
    Samples s = silence(0.7f);
    addKnock(s, 0, 700.0f, 120.0f, 0.25f, 0.9f, 51);
    addNoise(s, at(0.02f), 0.45f, 0.5f, 2500.0f, 52);
    addKnock(s, at(0.18f), 400.0f, 90.0f, 0.2f, 0.6f, 53);
    normalise(s, 0.7f);
    return s;
}

// Thin wrapper that passes every argument through to bellChime and fixes its last one at 0.4.
Samples bells(const std::vector<float>& pitches, float step, float ring, float peak)
{
    return bellChime(pitches, step, ring, peak, 0.4f);
}

Samples salute()
{
    Samples s = silence(2.4f);
    for (int i = 0; i < 5; ++i)
    {
        addKnock(s, at(0.35f * float(i)), 180.0f, 50.0f, 0.4f, 0.9f, 60 + uint32_t(i));
        addNoise(s, at(0.35f * float(i) + 0.05f), 0.6f, 0.3f, 4000.0f, 70 + uint32_t(i));
    }
    normalise(s, 0.7f);
    return s;
}

// Forty claps, one every 0.045 s, with 0 to 0.02 s of jitter from i % 3. The last clap, i = 39,
// lands at 1.755 s. Pitches cycle from 2400 to 3600 Hz through i % 5, over a noise bed that fills
// the whole 2 s.
Samples applause()
{
    Samples s = silence(2.0f);
    for (int i = 0; i < 40; ++i)
        addKnock(s, at(0.045f * float(i) + 0.01f * float(i % 3)), 2400.0f + 300.0f * float(i % 5), 1500.0f, 0.03f, 0.4f,
                 80 + uint32_t(i));
    addNoise(s, 0, 2.0f, 0.15f, 5000.0f, 79);
    normalise(s, 0.6f);
    return s;
}

// Noise fills the whole buffer. The cutoff sets how bright it sounds: 1800 for rain and 900 for
// fire.
Samples longNoise(float seconds, float cutoff, uint32_t seed)
{
    Samples s = silence(seconds);
    addNoise(s, 0, seconds, 0.6f, cutoff, seed);
    normalise(s, 0.5f);
    return s;
}

// A 70 Hz tone with a 105 Hz tone at half its level, both held for the whole 2 s.
Samples hum()
{
    Samples s = silence(2.0f);
    addTone(s, 0, 70.0f, 2.0f, 0.5f, 0.3f, 0.6f, 0.01f, 0.4f);
    addTone(s, 0, 105.0f, 2.0f, 0.25f, 0.3f, 0.6f, 0.01f, 0.2f);
    normalise(s, 0.5f);
    return s;
}

// The level's music: a plucked tune over held chords, one seamless loop.
Samples gameMusic()
{
    // At 104 beats a minute a beat is about 0.577 s and a bar about 2.31 s. Four chords played
    // twice give eight bars, about 18.46 s. The buffer has 3 s extra so that tails can ring before
    // they are folded back.
    const float beat = 60.0f / 104.0f;
    const std::vector<std::vector<float>> chords = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}};
    const float bar = beat * 4.0f;
    const float length = bar * float(chords.size()) * 2.0f;
    Samples s = silence(length + 3.0f);
    for (int round = 0; round < 2; ++round)
        for (size_t c = 0; c < chords.size(); ++c)
        {
            // The bar index is round × 4 + c, so chord 2 of the second round starts at bar 6.
            const float start = bar * float(size_t(round) * chords.size() + c);
            for (float pitch : chords[c])
                addTone(s, at(start), noteFrequency(pitch), bar, 0.06f, 0.2f, 0.4f, 0.002f, 0.3f);
            addPluck(s, at(start), noteFrequency(chords[c][0] - 12.0f), bar, 0.3f, uint32_t(c) + 90);
        }
    // The note lengths in each half add up to 16 beats. Together that is 32 beats, the same eight
    // bars as the chords, so tune and chords end together.
    const std::vector<Note> tune = parseTune("E5:1 G5:1 C6:2 A5:1 G5:1 F5:2 D5:1 F5:1 B5:2 G5:2 C5:2 "
                                             "E5:1 D5:1 C5:2 A4:1 C5:1 F5:2 G5:1 B4:1 D5:2 C5:4");
    // Each pluck rings 0.4 s past its written length. Notes near the end spill into the extra
    // buffer and are folded back below.
    for (const Note& note : tune)
        addPluck(s, at(note.beat * beat), noteFrequency(note.pitch), note.beats * beat + 0.4f, 0.35f,
                 uint32_t(note.pitch) + 100);
    // Fold what rings past the end back to the start.
    const size_t end = at(length);
    // A sample past the end is added to the sample the same distance from the start, so sample end
    // + 10 lands on sample 10. The tails then carry on as the loop restarts. Normalising after the
    // fold keeps the summed samples within the peak.
    for (size_t i = end; i < s.size(); ++i)
        s[i - end] += s[i];
    s.resize(end);
    normalise(s, 0.6f);
    return s;
}

// One effect cue: its name, the number written as GroupID, and its file relative to "sounds/".
struct LevelCue
{
    const char* name;
    int group;
    const char* file;
};

void soundPacks(KitOutput& out)
{
    // Each sound is written under "sounds/". Its stream serial comes from soundSerial applied to
    // the file name.
    const auto ogg = [&](const std::string& file, const Samples& samples, float quality) {
        out.addBytes("sounds/" + file, encodeOggVorbis(samples, kSampleRate, quality, soundSerial(file)));
    };
    ogg("Level1/Steps.ogg", steps(320.0f, 40), 0.2f);
    ogg("Level1/StepsLight.ogg", steps(520.0f, 44), 0.2f);
    ogg("Level1/Crack.ogg", crack(), 0.2f);
    ogg("Level1/Upgrade.ogg", bells({67, 72, 76, 79}, 0.09f, 0.6f, 0.7f), 0.2f);
    ogg("Level1/Hire.ogg", bells({72, 79}, 0.12f, 0.4f, 0.6f), 0.2f);
    ogg("Level1/Magic.ogg", bells({84, 88, 91, 96, 91}, 0.05f, 0.5f, 0.6f), 0.2f);
    ogg("Level1/Salute.ogg", salute(), 0.2f);
    ogg("Level1/Applause.ogg", applause(), 0.2f);
    ogg("Level1/TimeOver.ogg", bells({55, 51, 48}, 0.25f, 0.9f, 0.7f), 0.2f);
    ogg("Level1/Rain.ogg", longNoise(3.0f, 1800.0f, 120), 0.2f);
    ogg("Level1/Fire.ogg", longNoise(1.5f, 900.0f, 121), 0.2f);
    // Destroy reuses the crack sound, so Crack.ogg and Destroy.ogg hold the same samples.
    ogg("Level1/Destroy.ogg", crack(), 0.2f);
    ogg("Level1/Hum.ogg", hum(), 0.2f);
    // The music is encoded at quality 0.1, lower than the 0.2 used for the effects.
    ogg("Music/GameMusic1.ogg", gameMusic(), 0.1f);

    // Group 2: the level's effects, which the results screen pauses with the music's group 3.
    const LevelCue cues[] = {
        {"RunWorker", 2, "Level1/Steps.ogg"},       {"RunTobin", 2, "Level1/Steps.ogg"},
        {"RunCat", 2, "Level1/StepsLight.ogg"},     {"RunMirela", 2, "Level1/StepsLight.ogg"},
        {"Broken", 2, "Level1/Crack.ogg"},          {"UpgradedHouse", 2, "Level1/Upgrade.ogg"},
        {"ObjectToMajor", 2, "Level1/Hire.ogg"},    {"WorkersTrained", 2, "Level1/Hire.ogg"},
        {"Salute", 2, "Level1/Salute.ogg"},         {"Applause", 2, "Level1/Applause.ogg"},
        {"TimeOver", 2, "Level1/TimeOver.ogg"},     {"Rain", 2, "Level1/Rain.ogg"},
        {"Destroying", 2, "Level1/Destroy.ogg"},    {"Dirigible", 2, "Level1/Hum.ogg"},
        {"Fire", 2, "Level1/Fire.ogg"},             {"AntimagicTaken", 2, "Level1/Magic.ogg"},
        {"AntimagicUsed", 2, "Level1/Magic.ogg"},
    };
    XmlText xml;
    xml.open("SoundPack");
    // The music cue sits alone in group 1, loops, and is given StreamingType 1.
    xml.open("SoundCue", {{"Name", "GameMusicSetting0"}, {"GroupID", "1"}, {"Vol", "0.8"}, {"Loop", "true"},
                          {"StreamingType", "1"}});
    xml.leaf("Sound", {{"Filename", "Music/GameMusic1.ogg"}});
    xml.close();
    // Every effect cue gets volume 0.8 and no Loop attribute, so none of them repeats.
    for (const LevelCue& cue : cues)
    {
        xml.open("SoundCue", {{"Name", cue.name}, {"GroupID", std::to_string(cue.group)}, {"Vol", "0.8"}});
        xml.leaf("Sound", {{"Filename", cue.file}});
        xml.close();
    }
    xml.close();
    out.addText("sounds/SoundPackLevel1.xml", xml.str());

    // The spoken phrases of the advisor: none recorded yet, the pack is opened for every level.
    XmlText phrases;
    phrases.open("SoundPack");
    phrases.comment("Voice cues go here, in group 3.");
    phrases.close();
    out.addText("sounds/CommonPhrases.xml", phrases.str());
}
} // namespace

// The static list is built on the first call. The reference returned stays valid for the rest of
// the program.
const std::vector<std::pair<std::string, std::string>>& level1Texts()
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"Obj_Income", "Earn #p gold a day"},
        {"Obj_IncomeFull", "Earn an income of #p gold a day"},
        {"Obj_Workers", "Have #p workers"},
        {"Obj_HaveGuests", "House #p guests"},
        {"Obj_Happiness", "Make #p people happy"},
        {"MoneyDollar", "$#p"},
        {"Level1_Description", "A clearing by the river: the first cottages of the valley."},
        {"Level1_Hint", "Click an empty plot, then the cottage button, to build."},
        {"Obj_Level1Gold", "Save 110 gold"},
        {"Obj_Level1StoneCottage", "Turn a cottage into a stone cottage"},
        {"Obj_Level1Repair", "Repair a broken cottage"},
    };
    return texts;
}

// Writes the level configuration first, then the sound files and both sound packs.
void makeLevel1Documents(KitOutput& out)
{
    levelConfiguration(out);
    soundPacks(out);
}
