// The layout of packed asset archives (".qca"), their scrambling and the configured pass phrase.
// Shared by the reader and the packing tool.
#pragma once

#include "engine/core/Types.h"

// Magic "QCA\0", table offset, entry count, a reserved word; stored in plain.
constexpr u32 kPackedArchiveHeaderSize = 16;
constexpr u8 kPackedArchiveMagic[4] = {'Q', 'C', 'A', 0};
// A table record: name length (2), name, data offset (4), data size (4).
constexpr u32 kPackedArchiveRecordFixedSize = 10;

// The pass phrase that packs and reads the game's "assets.qca": a build setting
// (QRN_QCA_PASS_PHRASE) with a default. Never log it.
const char* getPackedArchivePassPhrase();

// XORs count bytes that lie at filePosition of the archive with the pass phrase. The key stream
// depends only on the position, so any range can be (un)scrambled on its own; applying it twice
// restores the bytes. Positions inside the header and an empty pass phrase leave bytes unchanged.
void scramblePackedBytes(u8* data, u32 count, u32 filePosition, const char* passPhrase, u32 passPhraseLength);
