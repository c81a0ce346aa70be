/*
 * Turns image files into driver textures wrapped as image-texture pages, and clears or rebuilds
 * those pages in the cache as the video driver goes and returns. Both load and the rebuild read
 * the image through a content manager and build the texture on the processor's own driver
 * reference, which the driver events replace.
 */
#include "engine/content/ImageTextureProcessor.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/ImageTexture.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace
{
CSoftwareImage* asImage(CContentObject* object)
{
    // Any other content is dropped here, so callers get either an image they own or null.
    if (object && object->getContentType() == ContentType::Image)
        return static_cast<CSoftwareImage*>(object);
    if (object)
        object->drop();
    return nullptr;
}
} // namespace

CImageTextureProcessor::CImageTextureProcessor(IVideoDriver* driver) : videoDriver(driver)
{
    if (videoDriver)
        videoDriver->grab();
    eventMask = EVENT_CATEGORY_DEVICE;
}

CImageTextureProcessor::~CImageTextureProcessor()
{
    if (videoDriver)
        videoDriver->drop();
}

CContentObject* CImageTextureProcessor::load(CContentManager* manager, IReadFile* file, const ContentRef& ref)
{
    // Between a driver's release and its successor nothing can be made.
    if (!manager || !file || !videoDriver)
        return nullptr;
    // The image comes through the manager's processor for ContentType::Image.
    CSoftwareImage* image = asImage(manager->loadFromFile(ContentType::Image, file));
    if (!image)
        return nullptr;
    ITexture* texture = videoDriver->createDeviceDependentTexture(image);
    if (!texture)
    {
        image->drop();
        return nullptr;
    }
    // The page takes its own texture reference and records the file name for a later rebuild.
    CImageTexture* result = new CImageTexture(ref, file->getFileName(), texture);
    result->setMargins(image->getMarginLeft(), image->getMarginTop(), image->getMarginRight(),
                       image->getMarginBottom());
    // Both local references are given up; the page alone keeps the texture alive.
    image->drop();
    texture->drop();
    return result;
}

void CImageTextureProcessor::onCacheEvent(CEvent* event, ContentCacheMap& cache)
{
    if (!event)
        return;
    if (event->getTypeId() == CVideoDriverReleasedEvent::TypeId)
    {
        // Every cached page drops its texture; names and margins stay for the rebuild.
        for (auto it = cache.getIterator(); it != cache.end(); ++it)
            if (CImageTexture* page = contentAs<CImageTexture>(it->value))
                page->setTexture(nullptr);
        return;
    }
    const CVideoDriverCreatedEvent* created = eventCast<CVideoDriverCreatedEvent>(event);
    // Nothing is rebuilt for a null event or driver, a driver whose type is 0, or while this
    // processor has no driver; the processor's reference, not the event's, builds the textures.
    if (!created || !created->driver || created->driver->getDriverType() == 0 || !videoDriver)
        return;
    for (auto it = cache.getIterator(); it != cache.end(); ++it)
    {
        CImageTexture* page = contentAs<CImageTexture>(it->value);
        CContentManager* owner = page ? page->getSource().owner : nullptr;
        if (!owner)
            continue;
        // The image is read again by the page's stored name through the manager that owns the
        // page.
        CSoftwareImage* image = asImage(owner->load(ContentType::Image, page->getName(), false));
        if (!image)
            continue;
        ITexture* texture = videoDriver->createDeviceDependentTexture(image);
        image->drop();
        // If the texture cannot be made, the page stays without one.
        if (texture)
        {
            page->setTexture(texture);
            texture->drop();
        }
    }
}

bool CImageTextureProcessor::onVideoDriverReleased(CEvent*)
{
    replaceService<IVideoDriver>(videoDriver, nullptr);
    return false;
}

bool CImageTextureProcessor::onVideoDriverCreated(CEvent* event)
{
    const CVideoDriverCreatedEvent* created = eventCast<CVideoDriverCreatedEvent>(event);
    replaceService<IVideoDriver>(videoDriver, created ? created->driver : nullptr);
    return false;
}
