// The ".jpga" container: a 12-byte header, then a colour JPEG and a JPEG whose first channel is the alpha.
#pragma once

#include "engine/image/ImageLoader.h"

class CJpgaImageLoader : public IImageLoader
{
public:
    static constexpr u32 HeaderSize = 12;
    static constexpr u32 Version = 256;

    bool isALoadableFileExtension(const StringW& extension) const override;
    // The first four bytes are "AGPJ".
    bool isALoadableFileFormat(IReadFile* file) const override;
    CSoftwareImage* loadImage(IReadFile* file, const ContentRef& ref) const override;
};
