// PNG images read with libpng into R8G8B8 or A8R8G8B8 software images.
#pragma once

#include "engine/image/ImageLoader.h"

class CPngImageLoader : public IImageLoader
{
public:
    bool isALoadableFileExtension(const StringW& extension) const override;
    bool isALoadableFileFormat(IReadFile* file) const override;
    CSoftwareImage* loadImage(IReadFile* file, const ContentRef& ref) const override;
};

// Decodes a PNG file from its current position (the ".qimg" parts use it directly).
CSoftwareImage* decodePngImage(IReadFile* file, const ContentRef& ref);
