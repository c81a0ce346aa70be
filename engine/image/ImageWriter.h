// Interface of the image writers that the image codec registry asks in turn.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class CSoftwareImage;
class IWriteFile;

class IImageWriter : public CRefCounted
{
public:
    // Takes the whole file name and tests its extension itself.
    virtual bool isAWriteableFileExtension(const StringW& fileName) const = 0;
    virtual bool writeImage(IWriteFile* file, const CSoftwareImage* image, s32 quality) const = 0;
};
