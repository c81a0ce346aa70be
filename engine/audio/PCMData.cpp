#include "engine/audio/PCMData.h"

#include <new>

CPCMData::CPCMData(CSoundDecoder* decoder)
{
    if (!decoder || decoder->getTotalFrames() == 0 || decoder->getFormat() == SF_none ||
        decoder->getSampleRate() <= 0 || decoder->getChannels() <= 0 || !decoder->rewind())
        return;
    // The length is what the file claims: a block that cannot be had is no sound, not a crash.
    u8* block = new (std::nothrow) u8[decoder->getDecodedSize()];
    if (!block)
        return;
    if (decoder->read(block, decoder->getTotalFrames()) != decoder->getTotalFrames())
    {
        delete[] block;
        return;
    }
    samples = block;
    fileName = decoder->getFileName();
    channels = decoder->getChannels();
    sampleRate = decoder->getSampleRate();
    format = decoder->getFormat();
    totalFrames = decoder->getTotalFrames();
}

CPCMData::~CPCMData()
{
    delete[] samples;
}
