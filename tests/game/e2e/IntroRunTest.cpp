// The video before level 1 in the real program: a new player's Play on the main menu loads the
// level and shows the video above it. Its first frames show nothing or its picture, never the
// memory behind a texture not yet filled; its sound plays on every start, on the real clock.
#include "GameProfiles.h"
#include "KitPoints.h"

#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/io/ContentRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
constexpr int kTimeout = 120000;
constexpr int kEsc = 27;

// From the logos to the main menu's Play: a new player goes to level 1, and the video plays once
// the level has loaded.
ReplayScript& playLevel1(ReplayScript& replay)
{
    return replay.wait(60).key(kEsc).wait(400).click(kNewGameX, kNewGameY);
}

// The share of the picture that its most common colour other than black covers.
double largestColourShare(const Screenshot& shot)
{
    std::unordered_map<uint32_t, size_t> counts;
    size_t largest = 0;
    for (uint32_t pixel : shot.pixels)
    {
        const uint32_t rgb = pixel & 0xFFFFFFu;
        if (rgb != 0)
            largest = std::max(largest, ++counts[rgb]);
    }
    return shot.pixels.empty() ? 0.0 : double(largest) / double(shot.pixels.size());
}

// Mean absolute level of 20 ms windows of 16-bit mono samples.
constexpr double kWindowSeconds = 0.02;
std::vector<double> envelope(const std::vector<int16_t>& samples, int rate)
{
    const size_t window = size_t(rate * kWindowSeconds);
    std::vector<double> levels;
    for (size_t start = 0; window && start + window <= samples.size(); start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += std::abs(double(samples[i]));
        levels.push_back(sum / double(window));
    }
    return levels;
}

// The samples of a wave file that OpenAL Soft wrote, 16-bit mono as its configuration asks; the
// data runs to the file's end when the header was not completed.
bool readWave(const std::string& path, std::vector<int16_t>& samples, int& rate)
{
    const std::string bytes = readWholeFile(path);
    auto u16at = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32at = [&](size_t at) { return uint32_t(u16at(at)) | uint32_t(u16at(at + 2)) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool formatOk = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = u32at(at + 4);
        if (bytes.compare(at, 4, "fmt ") == 0 && at + 24 <= bytes.size())
        {
            // Integer samples, plainly or as the extensible format's sub-format.
            const uint16_t tag = u16at(at + 8);
            const bool integer = tag == 1 || (tag == 0xFFFE && at + 34 <= bytes.size() && u16at(at + 32) == 1);
            formatOk = integer && u16at(at + 10) == 1 && u16at(at + 22) == 16;
            rate = int(u32at(at + 12));
        }
        if (bytes.compare(at, 4, "data") == 0)
        {
            if (!formatOk)
                return false;
            const size_t begin = at + 8;
            const size_t end = size && begin + size <= bytes.size() ? begin + size : bytes.size();
            samples.resize((end - begin) / 2);
            std::memcpy(samples.data(), bytes.data() + begin, samples.size() * 2);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// The sound track of a kit video, through the engine's own decoders, as 16-bit mono.
bool decodeTrack(const std::string& path, std::vector<int16_t>& samples, int& rate)
{
    RefPtr<CFileSystem> files(new CFileSystem());
    RefPtr<CSoundLoaderRegistry> loaders(new CSoundLoaderRegistry());
    RefPtr<IReadFile> file(files->createAndOpenFile(StringW(path.c_str())));
    RefPtr<CSoundDecoder> decoder(file ? loaders->createDecoder(file.get(), ContentRef()) : nullptr);
    if (!decoder || decoder->getBytesPerFrame() != 2 * u32(decoder->getChannels()))
        return false;
    const u32 channels = u32(decoder->getChannels());
    std::vector<int16_t> frames(size_t(decoder->getTotalFrames()) * channels);
    const u32 read = decoder->read(frames.data(), decoder->getTotalFrames());
    samples.clear();
    for (u32 i = 0; i < read; ++i)
    {
        s32 sum = 0;
        for (u32 c = 0; c < channels; ++c)
            sum += frames[size_t(i) * channels + c];
        samples.push_back(int16_t(sum / s32(channels)));
    }
    rate = decoder->getSampleRate();
    return !samples.empty();
}

// The best correlation of the pattern's levels with those of any stretch of the recording.
double bestMatch(const std::vector<double>& recording, const std::vector<double>& pattern)
{
    const size_t n = pattern.size();
    double patternMean = 0.0;
    for (double v : pattern)
        patternMean += v / double(n);
    double best = -1.0;
    for (size_t start = 0; n && start + n <= recording.size(); ++start)
    {
        double mean = 0.0;
        for (size_t i = 0; i < n; ++i)
            mean += recording[start + i] / double(n);
        double both = 0.0, own = 0.0, theirs = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double a = recording[start + i] - mean, b = pattern[i] - patternMean;
            both += a * b;
            own += a * a;
            theirs += b * b;
        }
        if (own > 0.0 && theirs > 0.0)
            best = std::max(best, both / std::sqrt(own * theirs));
    }
    return best;
}
} // namespace

TEST(IntroRunTest, TheFirstFramesShowNothingOrThePicture)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeWindowedPlayer(run.folders()));
    // Fresh memory is filled with one byte: a texture made from an image never filled draws as one
    // grey over the whole screen.
    run.setEnvironment("MALLOC_PERTURB_", "85");
    // From the loading screen, before the video arrives, to a second into it: a screenshot every
    // two steps, the video's first frame coming a step or two after its arrival.
    ReplayScript replay;
    playLevel1(replay).wait(20);
    for (int i = 0; i < 40; ++i)
        replay.screenshot();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay.quit()));
    ASSERT_EQ(run.wait(kTimeout), 0) << run.log();

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 40u) << run.log();
    bool videoStarted = false;
    for (const std::string& path : shots)
    {
        Screenshot shot;
        ASSERT_TRUE(shot.load(path)) << path;
        // The video begins black: nothing is drawn, or its first frame, which fades in from black.
        videoStarted = videoStarted || shot.count(0) > shot.pixels.size() * 99 / 100;
        EXPECT_LT(largestColourShare(shot), 0.5) << path;
    }
    EXPECT_TRUE(videoStarted);
}

TEST(IntroRunTest, ItsSoundPlaysOnEveryStartOnTheRealClock)
{
    std::vector<int16_t> track;
    int trackRate = 0;
    ASSERT_TRUE(decodeTrack(WorkFolder::kitFolder() + "/videos/Clip1.ogv", track, trackRate));
    const std::vector<double> pattern = envelope(track, trackRate);

    // Whether the sound played has depended on the timing of the sound's update thread: two
    // starts, each as a new player's first.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        WorkFolder work;
        GameRun run;
        ASSERT_TRUE(storeWindowedPlayer(run.folders()));
        const std::string wave = run.folders().root + "/sound.wav";
        const std::string config = run.folders().root + "/alsoft.conf";
        std::ofstream(config) << "[general]\nchannels=mono\nsample-type=int16\n[wave]\nfile=" << wave << "\n";
        run.setEnvironment("ALSOFT_DRIVERS", "wave");
        run.setEnvironment("ALSOFT_CONF", config);
        // The real clock: a replay's times are the game's elapsed milliseconds. Loading, the
        // video's 3 s and some of the level.
        ReplayScript replay;
        playLevel1(replay).wait(500).quit();
        std::filesystem::create_directories(run.folders().replayRoot());
        ASSERT_TRUE(replay.save(run.folders().replayRoot() + "intro.rec"));
        ASSERT_TRUE(run.start(QRN_GAME_PROGRAM, work.path, {"intro.rec"}));
        ASSERT_EQ(run.wait(kTimeout), 0) << run.log();

        std::vector<int16_t> recorded;
        int rate = 0;
        ASSERT_TRUE(readWave(wave, recorded, rate)) << run.log();
        // The track's rise and fall of loudness is found in the recording.
        EXPECT_GT(bestMatch(envelope(recorded, rate), pattern), 0.9);
    }
}
