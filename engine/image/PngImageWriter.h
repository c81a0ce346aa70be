// Writes software images as 8-bit RGB or RGBA PNG files with libpng.
#pragma once

#include "engine/image/ImageWriter.h"

class CPngImageWriter : public IImageWriter
{
public:
    // "png", any case.
    bool isAWriteableFileExtension(const StringW& fileName) const override;
    // The quality is ignored. Formats with alpha are written as RGBA, the others as RGB.
    bool writeImage(IWriteFile* file, const CSoftwareImage* image, s32 quality) const override;
};
