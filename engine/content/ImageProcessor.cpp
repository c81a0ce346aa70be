/*
 * Loads and saves software images through the shared image codec registry.
 */
#include "engine/content/ImageProcessor.h"

#include "engine/core/Logger.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"

CContentObject* CImageProcessor::load(CContentManager*, IReadFile* file, const ContentRef& ref)
{
    CImageCodecRegistry* registry = getSharedImageCodecs();
    // Without the registry nothing can be decoded.
    if (!file || !registry)
        return nullptr;
    CSoftwareImage* image = registry->loadImage(file, ref);
    // A failure is logged at level 2 with the file name, and null is returned.
    if (!image)
        CLogger::getInstance()->log(StringW("Can't load image: ") + file->getFileName(), 2);
    return image;
}

bool CImageProcessor::save(CContentManager*, CContentObject* object, IWriteFile* file, const void* options)
{
    CImageCodecRegistry* registry = getSharedImageCodecs();
    // Only Image content is written; options is passed through as a quality pointer or null.
    if (!registry || !object || object->getContentType() != ContentType::Image)
        return false;
    return registry->writeImage(static_cast<const CSoftwareImage*>(object), file,
                                static_cast<const s32*>(options));
}
