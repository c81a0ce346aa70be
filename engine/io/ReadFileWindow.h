// A read file over a byte range of another read file. Every read seeks the parent first, so several
// windows and other users may share one parent.
#pragma once

#include "engine/io/ReadFile.h"

class CReadFileWindow : public IReadFile
{
public:
    // Takes a reference to parent. A null parent gives an empty window.
    CReadFileWindow(const StringW& fileName, IReadFile* parent, s32 offset, s32 size);
    ~CReadFileWindow() override;

    s32 read(void* buffer, s32 size) override;
    // Clamped to the window; always succeeds.
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return end - start; }
    s32 getPos() const override { return position; }
    const StringW& getFileName() const override { return name; }

private:
    StringW name;
    s32 start = 0;
    s32 end = 0;
    s32 position = 0;
    IReadFile* parent;
};

IReadFile* createReadFileWindow(const StringW& fileName, IReadFile* parent, s32 offset, s32 size);
