// Readable files: the interface every reader of bytes goes through, and the disk file behind it.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

#include <cstdio>

class IReadFile : public virtual CRefCounted
{
public:
    // Copies up to size bytes from the current position; returns the count copied (0 at the end).
    virtual s32 read(void* buffer, s32 size) = 0;
    // Moves to position, or by position from the current one when relative; true on success.
    virtual bool seek(s32 position, bool relative = false) = 0;
    virtual s32 getSize() const = 0;
    virtual s32 getPos() const = 0;
    virtual const StringW& getFileName() const = 0;
};

// A file on the disk, opened for reading when constructed.
class CReadFile : public IReadFile
{
public:
    explicit CReadFile(const StringW& fileName);
    ~CReadFile() override;

    s32 read(void* buffer, s32 size) override;
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return size; }
    s32 getPos() const override;
    const StringW& getFileName() const override { return name; }
    virtual bool isOpen() const { return file != nullptr; }

private:
    void open();

    StringW name;
    FILE* file = nullptr;
    s32 size = 0;
};

// A new disk read file, or null when it does not open. The caller owns the reference.
IReadFile* createReadFile(const StringW& fileName);
