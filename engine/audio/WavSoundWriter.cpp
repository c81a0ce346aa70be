/*
 * Copies a decoder's whole sound into a 44-byte-header PCM WAV file. The header is built from the
 * decoder's channels, rate and sample size, using the byte count the decoder declares, and the
 * samples then follow through a 4096-byte buffer. When the stream ends early, the header is
 * rebuilt with the real count and written over the first one. The decoder must report a format and
 * a nonzero frame count, and it must rewind.
 */
#include "engine/audio/WavSoundWriter.h"

#include "engine/audio/SoundDecoder.h"
#include "engine/io/WriteFile.h"

#include <cstring>

namespace
{
constexpr u32 kHeaderSize = 44;
constexpr u32 kCopyBytes = 4096;

void putU16(u8* out, u32 value)
{
    out[0] = u8(value);
    out[1] = u8(value >> 8);
}

void putU32(u8* out, u32 value)
{
    putU16(out, value);
    putU16(out + 2, value >> 16);
}

void makeHeader(u8* header, const CSoundDecoder& decoder, u32 dataBytes)
{
    const u32 channels = u32(decoder.getChannels());
    const u32 bytesPerSample = getSoundBytesPerSample(decoder.getFormat());
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the samples, so 1000 sample
    // bytes give 1036.
    putU32(header + 4, dataBytes + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putU32(header + 16, 16);
    putU16(header + 20, 1);
    putU16(header + 22, channels);
    putU32(header + 24, u32(decoder.getSampleRate()));
    // Byte rate: 44100 Hz stereo 16-bit gives 44100 * 2 * 2 = 176400.
    putU32(header + 28, u32(decoder.getSampleRate()) * channels * bytesPerSample);
    putU16(header + 32, channels * bytesPerSample);
    putU16(header + 34, bytesPerSample * 8);
    std::memcpy(header + 36, "data", 4);
    putU32(header + 40, dataBytes);
}

bool writeAll(IWriteFile* file, const void* bytes, u32 count)
{
    return file->write(bytes, s32(count)) == s32(count);
}
} // namespace

bool CWavSoundWriter::isWritableFileName(const StringW& fileName) const
{
    return fileName.findFirst(".wav") >= 0;
}

bool CWavSoundWriter::writeSound(IWriteFile* file, CSoundDecoder* decoder) const
{
    if (!file || !decoder || decoder->getFormat() == SF_none || decoder->getTotalFrames() == 0)
        return false;
    const u64 declared = decoder->getDecodedSize();
    // Refuses sizes for which the RIFF field (size + 36) would not fit in 32 bits.
    if (declared > 0xFFFFFFFFull - 36 || !decoder->rewind())
        return false;
    const s32 start = file->getPos();
    u8 header[kHeaderSize];
    makeHeader(header, *decoder, u32(declared));
    if (!writeAll(file, header, kHeaderSize))
        return false;

    const u32 bytesPerFrame = decoder->getBytesPerFrame();
    // Whole frames per buffer: 4-byte frames give 1024 frames per copy.
    const u32 framesPerCopy = kCopyBytes / bytesPerFrame;
    u8 samples[kCopyBytes];
    u64 written = 0;
    while (u32 frames = decoder->read(samples, framesPerCopy))
    {
        const u32 bytes = frames * bytesPerFrame;
        // More bytes than declared would contradict the header already written, so the copy fails.
        if (written + bytes > declared || !writeAll(file, samples, bytes))
            return false;
        written += bytes;
    }
    if (written == declared)
        return true;
    // The stream held less than it claimed: the header must tell the truth.
    const s32 end = file->getPos();
    makeHeader(header, *decoder, u32(written));
    return file->seek(start) && writeAll(file, header, kHeaderSize) && file->seek(end);
}
