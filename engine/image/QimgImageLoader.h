// The engine's two-part image container ".qimg": the colour and alpha parts of one picture (the
// alpha part may be absent), each raw, PNG or JPEG, followed by a 32-byte trailer with the parts'
// encodings, the wanted format and the sprite margins.
#pragma once

#include "engine/core/Types.h"
#include "engine/image/ColorFormat.h"
#include "engine/image/ImageLoader.h"

// Part encodings of the trailer.
enum class QimgEncoding : u8
{
    None = 0,
    Raw = 1,
    Png = 2,
    Jpeg = 3,
};

class CQimgImageLoader : public IImageLoader
{
public:
    static constexpr u32 TrailerSize = 32;
    static constexpr u16 LatestVersion = 0x103;

    bool isALoadableFileExtension(const StringW& extension) const override;
    // The last four bytes are "GMIQ".
    bool isALoadableFileFormat(IReadFile* file) const override;
    CSoftwareImage* loadImage(IReadFile* file, const ContentRef& ref) const override;
};

// Decodes one part. A raw part is u32 width, u32 height and the pixel rows in wantedFormat; one that
// ends early is logged and its missing pixels are zero.
CSoftwareImage* loadImagePart(u8 encoding, ColorFormat wantedFormat, IReadFile* part, const ContentRef& ref);
