#include "engine/io/PackedArchive.h"

#include "PackedArchiveConfig.h"

const char* getPackedArchivePassPhrase()
{
    return QRN_QCA_PASS_PHRASE;
}

void scramblePackedBytes(u8* data, u32 count, u32 filePosition, const char* passPhrase, u32 passPhraseLength)
{
    if (!data || !passPhrase || passPhraseLength == 0)
        return;
    u32 skip = 0;
    if (filePosition < kPackedArchiveHeaderSize)
    {
        skip = kPackedArchiveHeaderSize - filePosition;
        if (skip >= count)
            return;
        filePosition = kPackedArchiveHeaderSize;
    }
    const u8* key = reinterpret_cast<const u8*>(passPhrase);
    u32 keyIndex = (filePosition - kPackedArchiveHeaderSize) % passPhraseLength;
    for (u32 i = skip; i < count; ++i)
    {
        data[i] ^= key[keyIndex];
        if (++keyIndex == passPhraseLength)
            keyIndex = 0;
    }
}
