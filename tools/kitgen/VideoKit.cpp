#include "tools/kitgen/VideoKit.h"

#include "tools/kitgen/Landscape.h"
#include "tools/kitgen/OggEncoding.h"
#include "tools/kitgen/Palette.h"
#include "tools/kitgen/SoundKit.h"
#include "tools/kitgen/WorldArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr int kFramesPerSecond = 15;

// A picture of the clip at a frame: fades in over the first half second and out over the last.
Canvas faded(const Canvas& picture, int frame, int frames)
{
    const float seconds = float(frame) / kFramesPerSecond, total = float(frames) / kFramesPerSecond;
    const float light = std::clamp(std::min(seconds / 0.5f, (total - seconds) / 0.5f), 0.0f, 1.0f);
    Canvas result(picture.width(), picture.height());
    result.paintAll(solid(hex(0x000000)));
    result.draw(picture, 0, 0, light);
    return result;
}

std::vector<uint8_t> encodeClip(const std::string& name, int width, int height, int offsetX, int offsetY, int frames,
                                const std::function<Canvas(int)>& paintFrame, bool risingTune)
{
    TheoraStream video(width, height, offsetX, offsetY, kFramesPerSecond, 40, 0x51524E00u + uint32_t(name.size()));
    VorbisStream audio(22050, 0.1f, 0x51524F00u + uint32_t(name.size()));
    const std::vector<OggPage> first = {video.firstHeaderPage(), audio.firstHeaderPage()};
    std::vector<OggPage> headers = video.otherHeaderPages();
    for (const OggPage& page : audio.otherHeaderPages())
        headers.push_back(page);
    for (int frame = 0; frame < frames; ++frame)
        video.write(faded(paintFrame(frame), frame, frames), frame + 1 == frames);
    audio.write(quantise(videoSoundtrack(float(frames) / kFramesPerSecond, risingTune)));
    audio.finish();
    return multiplex(first, headers, {video.takePages(), audio.takePages()});
}
} // namespace

void makeVideos(KitOutput& out)
{
    // Clip 1: a slow pan over the valley while the windmill turns; 320 x 240, whole 16-pixel blocks.
    LandscapeLook spec;
    spec.seed = 11;
    spec.warmth = 0.2f;
    spec.windmill = false;
    const Canvas valley = paintLandscape(400, 240, spec);
    const int clip1Frames = 45;
    out.addBytes("videos/Clip1.ogv",
                 encodeClip("Clip1", 320, 240, 0, 0, clip1Frames,
                            [&](int frame) {
                                const int pan = frame * 80 / clip1Frames;
                                Canvas picture = valley.crop(pan, 0, 320, 240);
                                // The sails turn a little with every frame.
                                picture.draw(paintWindmill(192, 176, 0.1f * float(frame)).scaled(96, 88), 250 - pan,
                                             118);
                                return picture;
                            },
                            true));

    // Clip 2: the title card; 200 x 150 pictures inside 208 x 160 frames, so the picture offset counts.
    const Canvas card = paintTitleCard(1024, 768).scaled(200, 150);
    out.addBytes("videos/Clip2.ogv", encodeClip("Clip2", 200, 150, 4, 6, 36, [&](int) { return card; }, false));
}
