/*
 * Turns a fully decoded sound into one OpenAL buffer taken from the driver's pool. The OpenAL
 * format comes from the sound's format code, and the buffer goes back to the pool on destruction
 * if the driver still lives.
 */
#include "engine/audio/OpenALSoundBuffer.h"

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALDriverLink.h"
#include "engine/audio/PCMData.h"
#include "engine/core/Logger.h"

ALenum getOpenALFormat(s32 soundFormat)
{
    // Only the four mono or stereo, 8- or 16-bit codes map; SF_none and any other value give 0,
    // which the constructor treats as unsupported.
    switch (soundFormat)
    {
    case SF_mono8:
        return AL_FORMAT_MONO8;
    case SF_stereo8:
        return AL_FORMAT_STEREO8;
    case SF_mono16:
        return AL_FORMAT_MONO16;
    case SF_stereo16:
        return AL_FORMAT_STEREO16;
    default:
        return 0;
    }
}

COpenALSoundBuffer::COpenALSoundBuffer(COpenALAudioDriver* driver, CPCMData* data) : link(driver->getLink())
{
    link->grab();
    const ALenum format = data ? getOpenALFormat(data->getFormat()) : 0;
    // OpenAL counts a buffer's bytes in a signed int.
    if (!format || !data->getSamples() || data->getSize() > 0x7FFFFFFFu)
    {
        CLogger::getInstance()->log("Unsupported OpenAL buffer format", 3);
        return;
    }
    if (!driver->takeBuffers(1, &name))
        return;
    const ALsizei size = ALsizei(data->getSize());
    // With the driver's static-buffer function, OpenAL uses the samples in place, so the data is
    // held until destruction; alBufferData copies them instead.
    if (COpenALAudioDriver::BufferDataStaticFunction bufferStatic = driver->getBufferDataStatic())
    {
        bufferStatic(ALint(name), format, data->getSamples(), size, data->getSampleRate());
        samples = data;
        samples->grab();
    }
    else
        alBufferData(name, format, data->getSamples(), size, data->getSampleRate());
}

COpenALSoundBuffer::~COpenALSoundBuffer()
{
    if (COpenALAudioDriver* driver = link->get())
        driver->returnBuffers(1, &name);
    link->drop();
    if (samples)
        samples->drop();
}
