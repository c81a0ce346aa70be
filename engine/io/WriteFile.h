// Writable files: the interface every writer of bytes goes through, and the disk file behind it.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

#include <cstdio>

class IWriteFile : public virtual CRefCounted
{
public:
    // Writes size bytes at the current position; returns the count written.
    virtual s32 write(const void* buffer, s32 size) = 0;
    virtual bool seek(s32 position, bool relative = false) = 0;
    virtual s32 getPos() const = 0;
    virtual const StringW& getFileName() const = 0;
    // Pushes buffered bytes to their destination; false when any write so far has failed there.
    // Callers that must know their data arrived (saves) ask before they trust the file.
    virtual bool flush() { return true; }
};

// A file on the disk, created (or truncated) when constructed, or opened for appending.
class CWriteFile : public IWriteFile
{
public:
    CWriteFile(const StringW& fileName, bool append);
    ~CWriteFile() override;

    s32 write(const void* buffer, s32 size) override;
    bool seek(s32 position, bool relative = false) override;
    s32 getPos() const override;
    const StringW& getFileName() const override { return name; }
    bool flush() override;
    bool isOpen() const { return file != nullptr; }

private:
    StringW name;
    FILE* file = nullptr;
};

// A new disk write file, or null when it does not open. The caller owns the reference.
IWriteFile* createWriteFile(const StringW& fileName, bool append);
