/*
 * Loads the ".jpga" container: a header with a version and the offset where the colour JPEG ends,
 * followed by the colour JPEG and then an alpha JPEG. Each part is opened as a read window over
 * the same file and decoded by decodeJpegImage. The colour image is copied into A8R8G8B8, and the
 * alpha part's first channel fills the alpha bytes.
 */
#include "engine/image/JpgaImageLoader.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Logger.h"
#include "engine/image/JpegImageLoader.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFileWindow.h"

#include <cstring>

bool CJpgaImageLoader::isALoadableFileExtension(const StringW& extension) const
{
    return extension == u"jpga";
}

bool CJpgaImageLoader::isALoadableFileFormat(IReadFile* file) const
{
    u8 tag[4];
    return file && file->read(tag, 4) == 4 && std::memcmp(tag, "AGPJ", 4) == 0;
}

CSoftwareImage* CJpgaImageLoader::loadImage(IReadFile* file, const ContentRef& ref) const
{
    if (!file)
        return nullptr;
    u8 header[HeaderSize];
    if (file->read(header, s32(HeaderSize)) != s32(HeaderSize))
        return nullptr;
    // The version sits at byte 4 and the colour part's end offset at byte 8, both little-endian.
    if (readLittleU32(header + 4) != Version)
        return nullptr;
    const u32 colourEnd = readLittleU32(header + 8);
    const s32 fileSize = file->getSize();
    if (colourEnd < HeaderSize || colourEnd > u32(fileSize))
    {
        CLogger::getInstance()->log(StringW("Colour part runs past the end of ") + file->getFileName(), 2);
        return nullptr;
    }

    RefPtr<IReadFile> colourWindow(
        createReadFileWindow(StringW("rgb.jpga"), file, s32(HeaderSize), s32(colourEnd - HeaderSize)));
    RefPtr<IReadFile> alphaWindow(
        createReadFileWindow(StringW("alpha.jpga"), file, s32(colourEnd), fileSize - s32(colourEnd)));
    RefPtr<CSoftwareImage> colour(decodeJpegImage(colourWindow.get(), ContentRef()));
    if (!colour)
    {
        CLogger::getInstance()->log(StringW("Can't decode the colour part of ") + file->getFileName(), 2);
        return nullptr;
    }
    RefPtr<CSoftwareImage> alpha(decodeJpegImage(alphaWindow.get(), ContentRef()));
    if (!alpha)
    {
        CLogger::getInstance()->log(StringW("Can't decode the alpha part of ") + file->getFileName(), 2);
        return nullptr;
    }

    RefPtr<CSoftwareImage> result(new CSoftwareImage(ref, ColorFormat::A8R8G8B8, colour.get()));
    if (!result->getData())
        return nullptr;
    if (alpha->getSize() != result->getSize())
    {
        CLogger::getInstance()->log(StringW("Alpha part size differs from the colour part, alpha ignored: ") +
                                        file->getFileName(),
                                    2);
        // With mismatched sizes, the colour image is returned with whatever alpha the conversion
        // gave it.
        return result.detach();
    }
    const size_t count = size_t(result->getWidth()) * result->getHeight();
    u8* d = result->getData();
    const u8* s = alpha->getData();
    for (size_t i = 0; i < count; ++i)
        d[i * 4 + 3] = s[i * 3];
    return result.detach();
}
