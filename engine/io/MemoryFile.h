// A growable file in memory. It grows by whole blocks and never moves what it has written, so large
// saves cost one allocation per block.
#pragma once

#include "engine/core/Array.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

class CMemoryFile : public IReadFile, public IWriteFile
{
public:
    CMemoryFile(const StringW& fileName, s32 blockSize);
    ~CMemoryFile() override;

    s32 read(void* buffer, s32 size) override;
    s32 write(const void* buffer, s32 size) override;
    // Bounded by the written extent: a writer cannot seek past what it has written.
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return size; }
    s32 getPos() const override { return position; }
    const StringW& getFileName() const override { return name; }

    u32 getBlockCount() const { return blocks.getSize(); }

private:
    Array<u8*> blocks;
    s32 blockSize;
    s32 size = 0;
    s32 position = 0;
    StringW name;
};
