/*
 * Loads and saves plain images for the content manager by passing files to the image codecs held
 * in the service registry. Both directions fail quietly when no registry or codecs exist.
 */
#include "engine/io/ImageProcessor.h"

#include "engine/core/Logger.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/io/ImageCodecRegistry.h"
#include "engine/io/ReadFile.h"
#include "engine/io/SoftwareImage.h"

namespace
{
// Null when no service registry exists yet, so each call must check the result.
CImageCodecRegistry* codecs()
{
    CServiceRegistry* services = CServiceRegistry::getInstance();
    return services ? services->getImageCodecs() : nullptr;
}
} // namespace

CContentObject* CImageProcessor::load(CContentManager*, IReadFile* file, const ContentRef& ref)
{
    CImageCodecRegistry* registry = codecs();
    if (!file || !registry)
        return nullptr;
    // A file the codecs cannot read is logged at level 2 and gives null.
    CSoftwareImage* image = registry->loadImage(file, ref);
    if (!image)
        CLogger::getInstance()->log(StringW("Can't load image: ") + file->getFileName(), 2);
    return image;
}

bool CImageProcessor::save(CContentManager*, CContentObject* object, IWriteFile* file, const void* options)
{
    CImageCodecRegistry* registry = codecs();
    // The type check makes the static_cast below sound. options is passed on uncounted as an s32
    // pointer.
    if (!registry || !object || object->getContentType() != ContentType::Image)
        return false;
    return registry->writeImage(static_cast<const CSoftwareImage*>(object), file,
                                static_cast<const s32*>(options));
}
