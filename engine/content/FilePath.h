// The full path of a file held as content, so that a node can keep a file name (a video, for one)
// through the same machinery as loaded content. It loads nothing.
#pragma once

#include "engine/core/String.h"
#include "engine/io/ContentObject.h"

class CFilePath : public CContentObject
{
public:
    static constexpr u32 kContentType = ContentType::FilePath;

    explicit CFilePath(const ContentRef& ref) : CContentObject(ref), path(ref.getPath()) {}

    u32 getContentType() const override { return kContentType; }
    const StringW& getPath() const { return path; }

private:
    StringW path;
};
