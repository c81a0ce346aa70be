/*
 * Adapts an IReadFile to vorbisfile's callback table and wraps an OggVorbis_File as a sound
 * decoder. The constructor opens the stream, reads the channel count and rate, and sets the
 * length; a stream that ends up with no frames is closed at once. read pulls samples in a loop
 * until the frame count is met or the stream ends. rewind reopens the file from byte 0 rather than
 * seeking inside the stream.
 */
#include "engine/audio/OggDecoder.h"

#include "engine/io/ReadFile.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdio>

namespace
{
size_t readCallback(void* buffer, size_t size, size_t count, void* source)
{
    IReadFile* file = static_cast<IReadFile*>(source);
    if (size == 0 || count == 0)
        return 0;
    // Caps the request at INT_MAX bytes, the most that read takes; the division test keeps
    // size*count from overflowing. For example, size 4 and count 1000 ask for 4000 bytes.
    const size_t wanted = count > size_t(INT_MAX) / size ? size_t(INT_MAX) : size * count;
    const s32 got = file->read(buffer, s32(wanted));
    // Reports whole items only, so 10 bytes read at size 4 report 2; a result of zero or less
    // reports 0.
    return got > 0 ? size_t(got) / size : 0;
}

int seekCallback(void* source, ogg_int64_t offset, int whence)
{
    IReadFile* file = static_cast<IReadFile*>(source);
    s64 position = offset;
    if (whence == SEEK_CUR)
        position += file->getPos();
    else if (whence == SEEK_END)
        position += file->getSize();
    else if (whence != SEEK_SET)
        return -1;
    // A target below zero or past INT_MAX does not fit the s32 that seek takes, so it fails with
    // -1.
    if (position < 0 || position > INT_MAX)
        return -1;
    return file->seek(s32(position)) ? 0 : -1;
}

// The decoder releases the file itself.
int closeCallback(void*)
{
    return 0;
}

long tellCallback(void* source)
{
    return static_cast<IReadFile*>(source)->getPos();
}

const ov_callbacks callbacks = {&readCallback, &seekCallback, &closeCallback, &tellCallback};
} // namespace

COggDecoder::COggDecoder(IReadFile* source) : file(source), vorbis(new OggVorbis_File())
{
    if (!file)
        return;
    file->grab();
    // On failure opened stays false and no ov_clear is owed; read and rewind then do nothing.
    if (ov_open_callbacks(file, vorbis, nullptr, 0, callbacks) != 0)
        return;
    opened = true;
    atStart = true;
    if (const vorbis_info* info = ov_info(vorbis, -1))
    {
        channels = info->channels;
        // A rate that does not fit a positive s32 leaves the rate at 0 and the format SF_none, so
        // setLength is skipped.
        sampleRate = info->rate > 0 && info->rate <= INT_MAX ? s32(info->rate) : 0;
        format = sampleRate > 0 ? getSoundFormat(u32(channels), 16) : SF_none;
    }
    if (format != SF_none && setLength(ov_pcm_total(vorbis, -1)))
        fileName = String(file->getFileName().c_str());
    if (totalFrames == 0)
    {
        ov_clear(vorbis);
        opened = false;
    }
}

COggDecoder::~COggDecoder()
{
    if (opened)
        ov_clear(vorbis);
    delete vorbis;
    if (file)
        file->drop();
}

bool COggDecoder::rewind()
{
    if (!opened)
        return false;
    if (atStart)
        return true;
    // vorbisfile's own seek can corrupt its stream state on a hostile file; opening the file
    // again replays the open that already succeeded on these very bytes.
    ov_clear(vorbis);
    // Seeking to 0 first is needed because the file position is wherever the last read left it.
    opened = file->seek(0) && ov_open_callbacks(file, vorbis, nullptr, 0, callbacks) == 0;
    atStart = opened;
    return opened;
}

u32 COggDecoder::read(void* buffer, u32 frames)
{
    if (!opened || !buffer || frames == 0)
        return 0;
    const u64 bytesPerFrame = getBytesPerFrame();
    const u64 wanted = u64(frames) * bytesPerFrame;
    char* out = static_cast<char*>(buffer);
    u64 got = 0;
    while (got < wanted)
    {
        const u64 missing = wanted - got;
        int section = 0;
        const long count =
            ov_read(vorbis, out + got, missing > INT_MAX ? INT_MAX : int(missing), 0, 2, 1, &section);
        if (count <= 0)
            break;
        got += u64(count);
        atStart = false;
    }
    // Drops a trailing partial frame: 10 bytes at 4 bytes a frame give 2 frames.
    return u32(got / bytesPerFrame);
}

bool COggDecoder::isVorbis(IReadFile* file)
{
    if (!file)
        return false;
    OggVorbis_File probe;
    // The probe uses a local OggVorbis_File, so no decoder is left behind. It reads from the file,
    // so the file's position moves.
    if (ov_open_callbacks(file, &probe, nullptr, 0, callbacks) != 0)
        return false;
    const bool hasInfo = ov_info(&probe, -1) != nullptr;
    ov_clear(&probe);
    return hasInfo;
}
