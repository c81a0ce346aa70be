// A distinct texture pointer that is never dereferenced: materials and batches only compare them.
#pragma once

#include "engine/video/Texture.h"

#include <cstdint>

inline ITextureHolder* fakeTexture(uintptr_t n)
{
    return reinterpret_cast<ITextureHolder*>(n * 16);
}
