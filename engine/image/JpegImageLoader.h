// JPEG images read with libjpeg into R8G8B8 software images.
#pragma once

#include "engine/image/ImageLoader.h"

class CJpegImageLoader : public IImageLoader
{
public:
    bool isALoadableFileExtension(const StringW& extension) const override;
    // The JFIF tag at offset 6, in either byte order.
    bool isALoadableFileFormat(IReadFile* file) const override;
    CSoftwareImage* loadImage(IReadFile* file, const ContentRef& ref) const override;
};

// Decodes a JPEG file from its current position into an R8G8B8 image (".jpga" and ".qimg" parts too).
CSoftwareImage* decodeJpegImage(IReadFile* file, const ContentRef& ref);
