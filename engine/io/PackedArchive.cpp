/*
 * Supplies the configured pass phrase and the XOR scrambling of packed archives. The key byte at
 * file position p is the phrase byte at (p - 16) modulo its length, so the header stays plain.
 * Long runs are done 32 bytes at a time from a repeated copy of the phrase.
 */
#include "engine/io/PackedArchive.h"

#include "PackedArchiveConfig.h"

#include <cstring>
#include <memory>

const char* getPackedArchivePassPhrase()
{
    return QRN_QCA_PASS_PHRASE;
}

void scramblePackedBytes(u8* data, u32 count, u32 filePosition, const char* passPhrase, u32 passPhraseLength)
{
    if (!data || !passPhrase || passPhraseLength == 0)
        return;
    // A range that starts inside the header skips its header part, e.g. position 10 and count 20
    // skip 6 bytes and scramble 14 from position 16.
    if (filePosition < kPackedArchiveHeaderSize)
    {
        const u32 skip = kPackedArchiveHeaderSize - filePosition;
        if (skip >= count)
            return;
        data += skip;
        count -= skip;
        filePosition = kPackedArchiveHeaderSize;
    }
    const u32 length = passPhraseLength;
    const u32 start = (filePosition - kPackedArchiveHeaderSize) % length;

    // The phrase repeated to a whole number of copies of at least kStep bytes, plus kStep more, so
    // that kStep key bytes can be read from any offset of one period.
    constexpr u32 kStep = 32;
    // For a 5-byte phrase, (32 + 4) / 5 = 7 copies give a period of 35, so the pattern holds 67
    // bytes.
    const u32 period = length * ((kStep + length - 1) / length);
    u8 local[512];
    std::unique_ptr<u8[]> heap;
    u8* pattern = local;
    // Long phrases need more than the 512-byte buffer on the stack and use the heap instead.
    if (period + kStep > sizeof(local))
    {
        heap.reset(new u8[size_t(period) + kStep]);
        pattern = heap.get();
    }
    // The last copy is cut to fit, e.g. at 65 of 67 bytes only 2 phrase bytes are copied.
    for (u32 i = 0; i < period + kStep; i += length)
        std::memcpy(pattern + i, passPhrase, i + length <= period + kStep ? length : period + kStep - i);

    u32 offset = start;
    u32 i = 0;
    for (; i + kStep <= count; i += kStep)
    {
        u64 bytes[kStep / 8], key[kStep / 8];
        std::memcpy(bytes, data + i, kStep);
        std::memcpy(key, pattern + offset, kStep);
        for (u32 w = 0; w < kStep / 8; ++w)
            bytes[w] ^= key[w];
        std::memcpy(data + i, bytes, kStep);
        offset += kStep;
        // Wrapping by one period keeps offset + kStep inside the pattern for the next block.
        if (offset >= period)
            offset -= period;
    }
    // The last fewer than 32 bytes go one at a time. offset may pass period here but stays under
    // period + kStep.
    for (; i < count; ++i)
        data[i] ^= pattern[offset++];
}
