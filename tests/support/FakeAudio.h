// An audio driver for tests that makes sounds without a device: every file becomes a FakeSound
// whose state the test sets (ending it as a real sound would end by itself), so that cues get
// variants where the null driver would give none. Every sound that starts is written to the play
// log, so a test reads which cues played, in order.
#pragma once

#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/io/ReadFile.h"

#include <string>
#include <vector>

class FakeSound : public ISound
{
public:
    explicit FakeSound(const ContentRef& ref, std::string fileName = {})
        : ISound(ref, ContentSharing::Prototype), file(std::move(fileName))
    {
        ++alive;
    }
    ~FakeSound() override { --alive; }

    CContentObject* clone() const override
    {
        FakeSound* copy = new FakeSound(getSource(), file);
        copy->volume = volume;
        copy->loop = loop;
        copy->refusePlay = refusePlay;
        return copy;
    }
    s32 getState() const override { return state; }
    bool play() override
    {
        if (refusePlay)
            return false;
        state = SS_playing;
        ++plays;
        playLog().push_back(file);
        return true;
    }
    void stop() override { state = SS_stopped; }
    void pause(bool paused) override
    {
        if (state != SS_stopped)
            state = paused ? SS_paused : SS_playing;
    }
    f32 getVolume() const override { return volume; }
    void setVolume(f32 value) override { volume = value; }
    bool getLoop() const override { return loop; }
    void setLoop(bool value) override { loop = value; }

    // Ends as a sound that played to its end.
    void end() { state = SS_stopped; }

    // The file of each sound played, in order, over every fake sound of the process.
    static std::vector<std::string>& playLog()
    {
        static std::vector<std::string> log;
        return log;
    }

    std::string file;
    s32 state = SS_stopped;
    f32 volume = 1.0f;
    bool loop = false;
    bool refusePlay = false; // as a sound that finds no free source
    int plays = 0;
    static inline int alive = 0;
};

class FakeAudioDriver : public CNullAudioDriver
{
public:
    FakeAudioDriver() : CNullAudioDriver(CAudioDriverParams{}, nullptr, nullptr) {}

    using CNullAudioDriver::createSound;
    ISound* createSound(IReadFile* file, const ContentRef& ref) override
    {
        if (!file)
            return nullptr;
        ++soundsMade;
        thresholdsSeen += std::to_string(getStreamingThreshold()) + ";";
        return new FakeSound(ref, String(file->getFileName().c_str()).c_str());
    }

    int soundsMade = 0;
    // The streaming threshold at each creation, joined by ';'.
    std::string thresholdsSeen;
};

// The variant a cue instance plays, as a FakeSound.
template <class Cue> FakeSound* playingVariant(const Cue* cue)
{
    return cue && cue->getCurrentIndex() >= 0
               ? static_cast<FakeSound*>(cue->getVariant(u32(cue->getCurrentIndex())))
               : nullptr;
}

// The play log as the names of the files played, without folder and extension, joined by ';': with
// one file per cue named after the cue, the cue names.
inline std::string playedNames()
{
    std::string names;
    for (const std::string& file : FakeSound::playLog())
    {
        size_t start = file.find_last_of("/\\");
        start = start == std::string::npos ? 0 : start + 1;
        size_t end = file.find_last_of('.');
        end = end == std::string::npos || end < start ? file.size() : end;
        names += file.substr(start, end - start) + ";";
    }
    return names;
}
