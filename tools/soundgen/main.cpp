// soundgen FOLDER: writes a handful of tiny sound files (Ogg Vorbis mono and stereo, an Ogg video
// with a sound track, WAV 8- and 16-bit, extensible and truncated WAV) into FOLDER.
#include "tools/soundgen/SoundFixtures.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: soundgen FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    VorbisTone mono{1, 8000, 800, 0.0f, 440};
    VorbisTone stereo{2, 8000, 800, 0.0f, 660};
    SoundBytes truncated = makeSimpleWav(1, 8000, 16, 64);
    truncated.resize(truncated.size() - 40);
    const struct
    {
        const char* name;
        SoundBytes bytes;
    } files[] = {
        {"mono.ogg", encodeVorbis(mono)},
        {"stereo.ogg", encodeVorbis(stereo)},
        {"video.ogv", encodeTheoraWithVorbis(mono)},
        {"mono8.wav", makeSimpleWav(1, 8000, 8, 64)},
        {"stereo16.wav", makeSimpleWav(2, 8000, 16, 64)},
        {"extensible.wav",
         makeWav({wavExtensibleFormatChunk(2, 8000, 16, 3), {"data", wavSamples(2, 16, 32), -1}})},
        {"truncated.wav", truncated},
    };
    for (const auto& file : files)
    {
        if (!writeBytes(folder + "/" + file.name, file.bytes))
        {
            std::fprintf(stderr, "soundgen: cannot write %s/%s\n", folder.c_str(), file.name);
            return 1;
        }
    }
    return 0;
}
