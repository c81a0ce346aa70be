// Interface of the image loaders that the image codec registry asks in turn.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/io/ContentRef.h"

class CSoftwareImage;
class IReadFile;

class IImageLoader : public CRefCounted
{
public:
    // extension: the lower-cased text after the last '.' of the file's name.
    virtual bool isALoadableFileExtension(const StringW& extension) const = 0;
    // Looks at the file's bytes; the caller seeks to 0 first.
    virtual bool isALoadableFileFormat(IReadFile* file) const = 0;
    // A new image (one reference for the caller) made with ref, or null.
    virtual CSoftwareImage* loadImage(IReadFile* file, const ContentRef& ref) const = 0;
};
