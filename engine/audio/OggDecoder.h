// Ogg Vorbis decoder over libvorbisfile's callback interface: mono or stereo streams, delivered
// as 16-bit signed little-endian PCM. A file whose first Vorbis stream follows other streams
// (a video's sound track) decodes that stream.
#pragma once

#include "engine/audio/SoundDecoder.h"

class IReadFile;
struct OggVorbis_File;

class COggDecoder : public CSoundDecoder
{
public:
    // Keeps one reference to the file for its lifetime.
    explicit COggDecoder(IReadFile* file);
    ~COggDecoder() override;

    bool rewind() override;
    u32 read(void* buffer, u32 frames) override;

    // Whether the file opens as Ogg Vorbis (the content test of the Ogg loader).
    static bool isVorbis(IReadFile* file);

    COggDecoder(const COggDecoder&) = delete;
    COggDecoder& operator=(const COggDecoder&) = delete;

private:
    IReadFile* file;
    bool opened = false;
    // Nothing read since the file was opened: a rewind has nothing to do.
    bool atStart = false;
    OggVorbis_File* vorbis;
};
