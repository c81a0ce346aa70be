/*
 * Encodes mono audio as Ogg Vorbis or 16-bit WAV, encodes pictures as Ogg Theora, and interleaves
 * several Ogg streams into one file. Each stream class hides its libogg and codec contexts in a
 * State. Callers take the first header page, then the other header pages, then write data and take
 * the finished pages. finish() for Vorbis, or last for Theora, makes the final partial page.
 * multiplex writes every stream's first page, then all other header pages, then merges the data
 * pages by end time.
 */
#include "tools/kitgen/OggEncoding.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// libogg pages point into the stream's own buffers, which later page calls reuse, so header and
// body are copied into one owned byte vector.
OggPage pageOf(const ogg_page& page, double endTime)
{
    OggPage result;
    result.bytes.assign(page.header, page.header + page.header_len);
    result.bytes.insert(result.bytes.end(), page.body, page.body + page.body_len);
    result.endTime = endTime;
    return result;
}

void appendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Little-endian, as RIFF headers and WAV samples are stored.
void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Clamped to [-1, 1] and scaled by 32767, so 1 gives 32767, -1 gives -32767 and 0.5 gives
// lround(16383.5) = 16384.
int16_t toPcm16(float sample)
{
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    return int16_t(std::lround(clamped * 32767.0f));
}
} // namespace

// libvorbis analysis and libogg framing state. The three header packets are made at construction
// and kept until the header-page calls put them into the stream.
struct VorbisStream::State
{
    int rate = 0;
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    ogg_packet headers[3]{};
    std::vector<OggPage> pages;

    // Pulls every ready block, analyses it, passes it through bitrate management and feeds the
    // packets into the Ogg stream, collecting each full page. flushAll also forces out the partial
    // last page. A page's end time is its granule position over the rate, so granule 44100 at
    // 44100 Hz gives 1.0 s.
    void drain(bool flushAll)
    {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page))
                    pages.push_back(pageOf(page, double(ogg_page_granulepos(&page)) / double(rate)));
            }
        }
        ogg_page page;
        while (flushAll && ogg_stream_flush(&stream, &page))
            pages.push_back(pageOf(page, double(ogg_page_granulepos(&page)) / double(rate)));
    }
};

VorbisStream::VorbisStream(int sampleRate, float quality, uint32_t serial) : state(new State)
{
    state->rate = sampleRate;
    vorbis_info_init(&state->info);
    // One channel, variable bitrate at the given quality.
    vorbis_encode_init_vbr(&state->info, 1, sampleRate, quality);
    vorbis_comment_init(&state->comment);
    vorbis_analysis_init(&state->dsp, &state->info);
    vorbis_block_init(&state->dsp, &state->block);
    ogg_stream_init(&state->stream, int(serial));
    vorbis_analysis_headerout(&state->dsp, &state->comment, &state->headers[0], &state->headers[1],
                              &state->headers[2]);
}

VorbisStream::~VorbisStream()
{
    ogg_stream_clear(&state->stream);
    vorbis_block_clear(&state->block);
    vorbis_dsp_clear(&state->dsp);
    vorbis_comment_clear(&state->comment);
    vorbis_info_clear(&state->info);
}

// The identification header is flushed straight after it is added, so it stands alone on the
// stream's first page.
OggPage VorbisStream::firstHeaderPage()
{
    ogg_stream_packetin(&state->stream, &state->headers[0]);
    ogg_page page;
    ogg_stream_flush(&state->stream, &page);
    return pageOf(page, 0.0);
}

// Flushing here ends the comment and setup headers on their own pages before any audio page
// starts.
std::vector<OggPage> VorbisStream::otherHeaderPages()
{
    ogg_stream_packetin(&state->stream, &state->headers[1]);
    ogg_stream_packetin(&state->stream, &state->headers[2]);
    std::vector<OggPage> result;
    ogg_page page;
    while (ogg_stream_flush(&state->stream, &page))
        result.push_back(pageOf(page, 0.0));
    return result;
}

// Samples go into channel 0 in chunks of at most 4096, and each chunk is drained so finished pages
// build up in state->pages.
void VorbisStream::write(const std::vector<float>& samples)
{
    const size_t chunk = 4096;
    for (size_t start = 0; start < samples.size(); start += chunk)
    {
        const size_t count = std::min(chunk, samples.size() - start);
        float** buffer = vorbis_analysis_buffer(&state->dsp, int(count));
        std::memcpy(buffer[0], samples.data() + start, count * sizeof(float));
        vorbis_analysis_wrote(&state->dsp, int(count));
        state->drain(false);
    }
}

// Writing zero samples marks the end of the input, and the flushing drain then emits the last
// partial page.
void VorbisStream::finish()
{
    vorbis_analysis_wrote(&state->dsp, 0);
    state->drain(true);
}

// The collected pages are moved out and an empty list is left, so a later call returns only pages
// made since.
std::vector<OggPage> VorbisStream::takePages()
{
    return std::exchange(state->pages, {});
}

struct TheoraStream::State
{
    th_info info{};
    th_comment comment{};
    th_enc_ctx* encoder = nullptr;
    ogg_stream_state stream{};
    std::vector<ogg_packet> headerPackets;
    std::vector<std::vector<unsigned char>> headerBytes;
    std::vector<OggPage> pages;
    std::vector<unsigned char> planes[3];
};

TheoraStream::TheoraStream(int width, int height, int offsetX, int offsetY, int framesPerSecond, int quality,
                           uint32_t serial)
    : state(new State)
{
    th_info_init(&state->info);
    // The coded frame is rounded up to whole 16-pixel blocks: offset 0 with width 100 gives 112.
    state->info.frame_width = ogg_uint32_t((offsetX + width + 15) & ~15);
    state->info.frame_height = ogg_uint32_t((offsetY + height + 15) & ~15);
    state->info.pic_width = ogg_uint32_t(width);
    state->info.pic_height = ogg_uint32_t(height);
    state->info.pic_x = ogg_uint32_t(offsetX);
    state->info.pic_y = ogg_uint32_t(offsetY);
    state->info.fps_numerator = ogg_uint32_t(framesPerSecond);
    state->info.fps_denominator = 1;
    state->info.aspect_numerator = 1;
    state->info.aspect_denominator = 1;
    state->info.colorspace = TH_CS_UNSPECIFIED;
    state->info.pixel_fmt = TH_PF_420;
    state->info.target_bitrate = 0;
    state->info.quality = quality;
    // Sets how many low bits of a granule position count frames since the last keyframe.
    state->info.keyframe_granule_shift = 6;
    state->encoder = th_encode_alloc(&state->info);
    th_comment_init(&state->comment);
    ogg_stream_init(&state->stream, int(serial));
    ogg_packet packet;
    // When th_encode_alloc fails there is no encoder, no header packets are kept, and
    // firstHeaderPage returns a page with no bytes.
    while (state->encoder && th_encode_flushheader(state->encoder, &state->comment, &packet) > 0)
    {
        // The encoder reuses its packet memory: keep copies until the pages are made.
        state->headerBytes.emplace_back(packet.packet, packet.packet + packet.bytes);
        state->headerPackets.push_back(packet);
    }
    // Each packet is pointed at its own copy only after all copies exist.
    for (size_t i = 0; i < state->headerPackets.size(); ++i)
        state->headerPackets[i].packet = state->headerBytes[i].data();
    // Luma is filled with 16 (studio-range black) and both quarter-size chroma planes with 128 (no
    // colour). For a 112x64 frame that is 7168 luma and 1792 samples per chroma plane.
    const size_t lumaSize = size_t(state->info.frame_width) * state->info.frame_height;
    state->planes[0].assign(lumaSize, 16);
    state->planes[1].assign(lumaSize / 4, 128);
    state->planes[2].assign(lumaSize / 4, 128);
}

TheoraStream::~TheoraStream()
{
    ogg_stream_clear(&state->stream);
    th_comment_clear(&state->comment);
    if (state->encoder)
        th_encode_free(state->encoder);
    th_info_clear(&state->info);
}

OggPage TheoraStream::firstHeaderPage()
{
    ogg_page page{};
    if (!state->headerPackets.empty())
    {
        ogg_stream_packetin(&state->stream, &state->headerPackets[0]);
        ogg_stream_flush(&state->stream, &page);
    }
    return pageOf(page, 0.0);
}

std::vector<OggPage> TheoraStream::otherHeaderPages()
{
    for (size_t i = 1; i < state->headerPackets.size(); ++i)
        ogg_stream_packetin(&state->stream, &state->headerPackets[i]);
    std::vector<OggPage> result;
    ogg_page page;
    while (ogg_stream_flush(&state->stream, &page))
        result.push_back(pageOf(page, 0.0));
    return result;
}

void TheoraStream::write(const Canvas& picture, bool last)
{
    if (!state->encoder)
        return;
    const int fw = int(state->info.frame_width), fh = int(state->info.frame_height);
    const int ox = int(state->info.pic_x), oy = int(state->info.pic_y);
    // Studio-range Y'CbCr (ITU-R BT.601), chroma averaged over each 2 x 2 block.
    std::vector<int> u(size_t(fw) * size_t(fh), 128), v(size_t(fw) * size_t(fh), 128);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
        {
            // Frame pixels outside the picture take the nearest edge pixel, so the padding repeats
            // the picture's border.
            const int px = std::clamp(x - ox, 0, picture.width() - 1), py = std::clamp(y - oy, 0, picture.height() - 1);
            const uint32_t argb = picture.argb(px, py);
            const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
            // White (255, 255, 255) gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235, with both
            // chroma values at 128; black gives Y 16.
            state->planes[0][size_t(y) * size_t(fw) + size_t(x)] =
                static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            u[size_t(y) * size_t(fw) + size_t(x)] = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
            v[size_t(y) * size_t(fw) + size_t(x)] = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
        }
    // Frame sizes are multiples of 16, so every 2 x 2 block lies inside the frame. The +2 rounds
    // the four-sample average to nearest.
    for (int y = 0; y < fh / 2; ++y)
        for (int x = 0; x < fw / 2; ++x)
        {
            auto average = [&](const std::vector<int>& plane) {
                const size_t i = size_t(2 * y) * size_t(fw) + size_t(2 * x);
                return static_cast<unsigned char>((plane[i] + plane[i + 1] + plane[i + size_t(fw)] +
                                                   plane[i + size_t(fw) + 1] + 2) / 4);
            };
            state->planes[1][size_t(y) * size_t(fw / 2) + size_t(x)] = average(u);
            state->planes[2][size_t(y) * size_t(fw / 2) + size_t(x)] = average(v);
        }
    th_ycbcr_buffer buffer;
    buffer[0] = th_img_plane{fw, fh, fw, state->planes[0].data()};
    buffer[1] = th_img_plane{fw / 2, fh / 2, fw / 2, state->planes[1].data()};
    buffer[2] = th_img_plane{fw / 2, fh / 2, fw / 2, state->planes[2].data()};
    th_encode_ycbcr_in(state->encoder, buffer);
    ogg_packet packet;
    // Passing 1 on the final picture tells the encoder that the stream ends there. Page times come
    // from th_granule_time in seconds.
    while (th_encode_packetout(state->encoder, last ? 1 : 0, &packet) > 0)
    {
        ogg_stream_packetin(&state->stream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&state->stream, &page))
            state->pages.push_back(pageOf(page, th_granule_time(state->encoder, ogg_page_granulepos(&page))));
    }
    ogg_page page;
    // Only the final picture flushes the last partial page; earlier ones keep unfinished data
    // buffered for the next call.
    while (last && ogg_stream_flush(&state->stream, &page))
        state->pages.push_back(pageOf(page, th_granule_time(state->encoder, ogg_page_granulepos(&page))));
}

std::vector<OggPage> TheoraStream::takePages()
{
    return std::exchange(state->pages, {});
}

// Each sample goes through toPcm16 and back over 32768, so 1.0 becomes 32767 / 32768 ≈ 0.99997 and
// 0.5 becomes 16384 / 32768 = 0.5 exactly.
std::vector<float> quantise(const std::vector<float>& samples)
{
    std::vector<float> result(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        result[i] = float(toPcm16(samples[i])) / 32768.0f;
    return result;
}

// One Vorbis stream in a single pass: header pages, then every quantised sample, then finish and
// all the data pages.
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality,
                                     uint32_t serial)
{
    VorbisStream stream(sampleRate, quality, serial);
    std::vector<uint8_t> out;
    appendBytes(out, stream.firstHeaderPage().bytes);
    for (const OggPage& page : stream.otherHeaderPages())
        appendBytes(out, page.bytes);
    stream.write(quantise(samples));
    stream.finish();
    for (const OggPage& page : stream.takePages())
        appendBytes(out, page.bytes);
    return out;
}

// A 44-byte RIFF header, then the samples. For 1000 samples the data size is 2000 and the RIFF
// size is 2036. The byte rate is rate * 2 and the block align is 2 for mono 16-bit.
std::vector<uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate)
{
    std::vector<uint8_t> out;
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataSize);
    for (float sample : samples)
        put16(out, uint16_t(toPcm16(sample)));
    return out;
}

std::vector<uint8_t> multiplex(const std::vector<OggPage>& firstPages, const std::vector<OggPage>& headerPages,
                               std::vector<std::vector<OggPage>> dataPages)
{
    std::vector<uint8_t> out;
    for (const OggPage& page : firstPages)
        appendBytes(out, page.bytes);
    for (const OggPage& page : headerPages)
        appendBytes(out, page.bytes);
    // The index of the next unwritten data page of each stream.
    std::vector<size_t> next(dataPages.size(), 0);
    for (;;)
    {
        // Picks the stream whose next page ends earliest; the strict < gives ties to the lower
        // stream index. With stream 0 next at 0.5 s and stream 1 at 0.4 s, stream 1's page goes
        // first. The loop ends once every stream is used up.
        size_t best = dataPages.size();
        for (size_t s = 0; s < dataPages.size(); ++s)
            if (next[s] < dataPages[s].size() &&
                (best == dataPages.size() || dataPages[s][next[s]].endTime < dataPages[best][next[best]].endTime))
                best = s;
        if (best == dataPages.size())
            break;
        appendBytes(out, dataPages[best][next[best]++].bytes);
    }
    return out;
}
