// Writes software images as baseline JPEG files with libjpeg.
#pragma once

#include "engine/image/ImageWriter.h"

class CJpegImageWriter : public IImageWriter
{
public:
    // "jpg" or "jpeg", any case.
    bool isAWriteableFileExtension(const StringW& fileName) const override;
    // quality 0 means 75. Formats A1R5G5B5, R5G6B5, R8G8B8 and A8R8G8B8 are written; false for others
    // and when the file takes fewer bytes than were compressed.
    bool writeImage(IWriteFile* file, const CSoftwareImage* image, s32 quality) const override;
};
