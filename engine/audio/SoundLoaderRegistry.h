// The registry of sound loaders that turn sound files into decoders. Owned by the service
// registry and handed to the audio drivers.
#pragma once

#include "engine/core/EventListener.h"

class CSoundLoaderRegistry : public CEventListener
{
public:
    CSoundLoaderRegistry() = default;
    ~CSoundLoaderRegistry() override = default;
};
