/*
 * Keeps one instance of each built-in image loader and writer, and sends load and save requests to
 * them. Loading first tries the loaders whose extension matches, then gives every loader a test of
 * the file's bytes, rewinding the file before each attempt. Saving uses the first writer whose
 * extension test passes and whose write succeeds. The registry owns one reference to each codec
 * and drops it in the destructor.
 */
#include "engine/image/ImageCodecRegistry.h"

#include "engine/image/JpegImageLoader.h"
#include "engine/image/JpegImageWriter.h"
#include "engine/image/JpgaImageLoader.h"
#include "engine/image/PngImageLoader.h"
#include "engine/image/PngImageWriter.h"
#include "engine/image/QimgImageLoader.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/PathUtils.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

CImageCodecRegistry::CImageCodecRegistry()
{
    loaders.append(new CJpegImageLoader());
    loaders.append(new CJpgaImageLoader());
    loaders.append(new CPngImageLoader());
    loaders.append(new CQimgImageLoader());
    writers.append(new CJpegImageWriter());
    writers.append(new CPngImageWriter());
}

CImageCodecRegistry::~CImageCodecRegistry()
{
    for (u32 i = 0; i < loaders.getSize(); ++i)
        loaders[i]->drop();
    for (u32 i = 0; i < writers.getSize(); ++i)
        writers[i]->drop();
}

CSoftwareImage* CImageCodecRegistry::loadImage(IReadFile* file, const ContentRef& ref) const
{
    if (!file)
        return nullptr;
    StringW extension = getFileExtension(file->getFileName());
    extension.toLower();

    for (u32 i = 0; i < loaders.getSize(); ++i)
    {
        if (!loaders[i]->isALoadableFileExtension(extension))
            continue;
        // Each loader reads from the current position, so the file is rewound before every
        // attempt, failed ones included.
        file->seek(0);
        if (CSoftwareImage* image = loaders[i]->loadImage(file, ref))
            return image;
    }
    // In the byte test pass, a loader whose extension matched but whose load failed gets another
    // try if its byte test passes.
    for (u32 i = 0; i < loaders.getSize(); ++i)
    {
        file->seek(0);
        if (!loaders[i]->isALoadableFileFormat(file))
            continue;
        file->seek(0);
        if (CSoftwareImage* image = loaders[i]->loadImage(file, ref))
            return image;
    }
    return nullptr;
}

bool CImageCodecRegistry::writeImage(const CSoftwareImage* image, IWriteFile* file, const s32* quality) const
{
    if (!image || !file)
        return false;
    // Writers that ignore quality still receive this value.
    const s32 value = quality ? *quality : 100;
    for (u32 i = 0; i < writers.getSize(); ++i)
    {
        if (writers[i]->isAWriteableFileExtension(file->getFileName()) &&
            writers[i]->writeImage(file, image, value))
            return true;
    }
    return false;
}
