/*
 * Makes test sound files entirely in memory as byte vectors. Ogg output goes through VorbisWriter,
 * which owns the libvorbis and libogg state and must be driven in order: writeFirstPage, then
 * writeHeaderPages, then writeAudio once. encodeTheoraWithVorbis places the Theora stream's header
 * pages between those calls. The WAV helpers build chunk contents with little-endian writers, and
 * makeWav wraps them in a RIFF header whose size is patched last. setLastGranule edits finished
 * Ogg bytes in place.
 */
#include "tools/soundgen/SoundFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace
{
void appendPage(SoundBytes& out, const ogg_page& page)
{
    // A page is written as its header bytes followed by its body bytes.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A Vorbis encoder writing its pages to a byte vector; the header pages are flushed apart so
// that another stream's pages can be placed between them.
class VorbisWriter
{
public:
    VorbisWriter(const VorbisTone& toneToEncode, int serial) : tone(toneToEncode)
    {
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, long(tone.channels), long(tone.sampleRate), tone.quality);
        vorbis_comment_init(&comment);
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, serial);
    }

    ~VorbisWriter()
    {
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    // The first page (identification header), then the page(s) of the other two headers.
    void writeFirstPage(SoundBytes& out)
    {
        ogg_packet id, comments, codebooks;
        // All three header packets come out at once. Only the identification packet is placed and
        // flushed now; the other two wait in the stream until writeHeaderPages, so the caller can
        // put other pages in between.
        vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
        ogg_stream_packetin(&stream, &id);
        ogg_page page;
        // Flushing forces the identification packet onto a page of its own.
        while (ogg_stream_flush(&stream, &page))
            appendPage(out, page);
        ogg_stream_packetin(&stream, &comments);
        ogg_stream_packetin(&stream, &codebooks);
    }

    void writeHeaderPages(SoundBytes& out)
    {
        ogg_page page;
        // flush is used rather than pageout so the header page ends here and audio starts on a
        // fresh page.
        while (ogg_stream_flush(&stream, &page))
            appendPage(out, page);
    }

    void writeAudio(SoundBytes& out)
    {
        // Audio is fed in blocks of at most 1024 frames: 800 frames make one block of 800, and
        // 4410 make four blocks of 1024 and one of 314.
        const u32 step = 1024;
        // A fixed seed makes the hiss, and so the whole file, the same on every run.
        u32 seed = 12345;
        for (u32 done = 0; done < tone.frames; done += step)
        {
            const u32 count = tone.frames - done < step ? tone.frames - done : step;
            float** channels = vorbis_analysis_buffer(&dsp, int(count));
            for (u32 i = 0; i < count; ++i)
            {
                const f64 t = f64(done + i) / tone.sampleRate;
                // A half-amplitude sine at tone.frequency, where t is the frame's time in seconds.
                const float wave = float(0.5 * std::sin(2.0 * 3.141592653589793 * tone.frequency * t));
                for (u32 c = 0; c < tone.channels; ++c)
                {
                    // The seed advances once per sample and channel; its top 24 bits are mapped to
                    // [-1, 1) and scaled by noise.
                    seed = seed * 1664525u + 1013904223u;
                    const float hiss = tone.noise * (float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f);
                    // Odd-numbered channels get the inverted sine, so stereo channels differ.
                    channels[c][i] = (c % 2 ? -wave : wave) + hiss;
                }
            }
            vorbis_analysis_wrote(&dsp, int(count));
            drain(out);
        }
        // Writing zero frames marks the end of input, so the encoder emits its last blocks and
        // flags the final packet as end of stream.
        vorbis_analysis_wrote(&dsp, 0);
        drain(out);
    }

private:
    void drain(SoundBytes& out)
    {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                // pageout returns a page only once enough data has gathered. The flush on the
                // end-of-stream packet forces out what remains, so the last page is not left
                // inside the stream.
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(out, page);
                if (packet.e_o_s)
                {
                    while (ogg_stream_flush(&stream, &page))
                        appendPage(out, page);
                }
            }
        }
    }

    // The tone is held by value, so writeAudio does not depend on the caller's VorbisTone still
    // existing.
    VorbisTone tone;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
};

void putU16(SoundBytes& out, u32 value)
{
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
}

void putU32(SoundBytes& out, u32 value)
{
    // The low half goes first, so the four bytes come out little-endian.
    putU16(out, value);
    putU16(out, value >> 16);
}

void putId(SoundBytes& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i)
        out.push_back(i < id.size() ? u8(id[i]) : u8(' '));
}
} // namespace

SoundBytes encodeVorbis(const VorbisTone& tone)
{
    SoundBytes out;
    // A fixed serial number keeps the output repeatable.
    VorbisWriter writer(tone, 1234);
    writer.writeFirstPage(out);
    writer.writeHeaderPages(out);
    writer.writeAudio(out);
    return out;
}

SoundBytes encodeTheoraWithVorbis(const VorbisTone& tone)
{
    th_info info;
    th_info_init(&info);
    // A 16 by 16 picture at one frame per second keeps the video stream tiny.
    info.frame_width = 16;
    info.frame_height = 16;
    info.pic_width = 16;
    info.pic_height = 16;
    info.fps_numerator = 1;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 10;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_comment comment;
    th_comment_init(&comment);
    ogg_stream_state video;
    ogg_stream_init(&video, 99);
    VorbisWriter sound(tone, 100);

    SoundBytes out;
    ogg_packet packet;
    ogg_page page;
    // The first video header alone on the first page; the Vorbis stream's first page follows.
    th_encode_flushheader(encoder, &comment, &packet);
    ogg_stream_packetin(&video, &packet);
    while (ogg_stream_flush(&video, &page))
        appendPage(out, page);
    sound.writeFirstPage(out);
    // The remaining video headers are gathered until flushheader returns 0, then flushed together
    // after the Vorbis first page. That puts both streams' first pages ahead of any other header
    // page.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        ogg_stream_packetin(&video, &packet);
    while (ogg_stream_flush(&video, &page))
        appendPage(out, page);
    sound.writeHeaderPages(out);

    // Two grey frames.
    u8 luma[16 * 16];
    u8 chroma[8 * 8];
    std::memset(luma, 128, sizeof luma);
    std::memset(chroma, 128, sizeof chroma);
    // Each plane is given as width, height, stride and data: one 16 by 16 luma plane and two 8 by
    // 8 chroma planes for 4:2:0, both chroma planes sharing one grey buffer.
    th_ycbcr_buffer planes = {{16, 16, 16, luma}, {8, 8, 8, chroma}, {8, 8, 8, chroma}};
    for (int frame = 0; frame < 2; ++frame)
    {
        th_encode_ycbcr_in(encoder, planes);
        // The second argument is true only for the second frame, marking it as the video's last.
        while (th_encode_packetout(encoder, frame == 1, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
    }
    // Every video page is written before any audio page, so the whole video stream precedes the
    // sound data in the file.
    while (ogg_stream_flush(&video, &page))
        appendPage(out, page);
    sound.writeAudio(out);

    ogg_stream_clear(&video);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

bool setLastGranule(SoundBytes& ogg, s64 granule)
{
    size_t last = ogg.size();
    // Finds the last "OggS" whose 27-byte fixed header fits inside the buffer.
    for (size_t i = 0; i + 27 <= ogg.size(); ++i)
    {
        if (std::memcmp(&ogg[i], "OggS", 4) == 0)
            last = i;
    }
    if (last == ogg.size())
        return false;
    u8* header = &ogg[last];
    // Byte 26 holds the segment count; that many lacing bytes follow from byte 27, and their sum
    // is the body length.
    const size_t segments = header[26];
    if (last + 27 + segments > ogg.size())
        return false;
    size_t bodyLength = 0;
    for (size_t i = 0; i < segments; ++i)
        bodyLength += header[27 + i];
    if (last + 27 + segments + bodyLength > ogg.size())
        return false;
    // The granule goes into bytes 6 to 13, low byte first; a negative value is stored as two's
    // complement through the u64 cast.
    for (int i = 0; i < 8; ++i)
        header[6 + i] = u8(u64(granule) >> (8 * i));
    ogg_page page;
    page.header = header;
    page.header_len = long(27 + segments);
    page.body = header + 27 + segments;
    page.body_len = long(bodyLength);
    // The CRC is recomputed over the edited header and the body, so the page still passes its
    // checksum.
    ogg_page_checksum_set(&page);
    return true;
}

WavChunk wavFormatChunk(u32 channels, u32 sampleRate, u32 bitsPerSample, u16 tag)
{
    WavChunk chunk{"fmt ", {}, -1};
    // blockAlign is the number of bytes per frame, with bits rounded up to whole bytes: 2 channels
    // at 16 bits give 4, and at 8000 Hz the byte rate is 32000.
    const u32 blockAlign = channels * ((bitsPerSample + 7) / 8);
    putU16(chunk.contents, tag);
    putU16(chunk.contents, channels);
    putU32(chunk.contents, sampleRate);
    putU32(chunk.contents, sampleRate * blockAlign);
    putU16(chunk.contents, blockAlign);
    putU16(chunk.contents, bitsPerSample);
    return chunk;
}

WavChunk wavExtensibleFormatChunk(u32 channels, u32 sampleRate, u32 bitsPerSample, u32 channelMask,
                                  bool floatSubFormat)
{
    WavChunk chunk = wavFormatChunk(channels, sampleRate, bitsPerSample, 0xFFFE);
    // The extension size of 22 counts the fields that follow: 2 bytes of bits, a 4-byte channel
    // mask and 16 sub-format bytes.
    putU16(chunk.contents, 22);
    putU16(chunk.contents, bitsPerSample);
    putU32(chunk.contents, channelMask);
    // Only the first byte depends on floatSubFormat: 3 for float, 1 otherwise.
    const u8 subFormat[16] = {u8(floatSubFormat ? 3 : 1),
                              0x00,
                              0x00,
                              0x00,
                              0x00,
                              0x00,
                              0x10,
                              0x00,
                              0x80,
                              0x00,
                              0x00,
                              0xAA,
                              0x00,
                              0x38,
                              0x9B,
                              0x71};
    chunk.contents.insert(chunk.contents.end(), subFormat, subFormat + 16);
    return chunk;
}

SoundBytes wavSamples(u32 channels, u32 bitsPerSample, u32 frames, u32 start)
{
    SoundBytes out;
    for (u32 i = 0; i < frames * channels; ++i)
    {
        // Samples wrap around: 8-bit values are start + i modulo 256 and 16-bit values modulo
        // 65536.
        if (bitsPerSample == 8)
            out.push_back(u8(start + i));
        else
            putU16(out, u16(start + i));
    }
    return out;
}

SoundBytes makeWav(const std::vector<WavChunk>& chunks, const char* riff, const char* wave)
{
    SoundBytes out;
    putId(out, riff);
    // The RIFF size is left at zero here and patched once every chunk is in.
    putU32(out, 0);
    putId(out, wave);
    for (const WavChunk& chunk : chunks)
    {
        putId(out, chunk.id);
        // declaredSize lets a chunk claim a size other than its contents, but the contents are
        // still written in full.
        putU32(out, chunk.declaredSize >= 0 ? u32(chunk.declaredSize) : u32(chunk.contents.size()));
        out.insert(out.end(), chunk.contents.begin(), chunk.contents.end());
        // Odd-sized contents get one pad byte, which the chunk's size leaves out but the RIFF size
        // includes.
        if (chunk.contents.size() % 2)
            out.push_back(0);
    }
    // The RIFF size counts every byte after the first eight.
    const u32 riffSize = u32(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = u8(riffSize >> (8 * i));
    return out;
}

SoundBytes makeSimpleWav(u32 channels, u32 sampleRate, u32 bitsPerSample, u32 frames)
{
    return makeWav({wavFormatChunk(channels, sampleRate, bitsPerSample),
                    {"data", wavSamples(channels, bitsPerSample, frames), -1}});
}

bool writeBytes(const std::string& path, const SoundBytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The result reflects the stream state after the write, so a file that could not be opened
    // also yields false.
    return bool(file);
}
