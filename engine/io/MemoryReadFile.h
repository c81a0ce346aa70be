// A read and write file over a caller's fixed memory block; it never grows.
#pragma once

#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

class CMemoryReadFile : public IReadFile, public IWriteFile
{
public:
    // With deleteWhenDropped the block (allocated as new u8[]) is freed with the file.
    CMemoryReadFile(void* data, s32 size, const StringW& fileName, bool deleteWhenDropped);
    ~CMemoryReadFile() override;

    s32 read(void* buffer, s32 size) override;
    s32 write(const void* buffer, s32 size) override;
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return size; }
    s32 getPos() const override { return position; }
    const StringW& getFileName() const override { return name; }

private:
    u8* data;
    s32 size;
    s32 position = 0;
    StringW name;
    bool deleteWhenDropped;
};
