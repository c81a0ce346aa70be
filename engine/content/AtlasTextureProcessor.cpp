/*
 * Loads an image texture from a file and wraps it as one atlas frame that covers the picture and
 * carries the image's own margins. The processor also swaps the video driver reference it holds as
 * device events report a driver's release or creation.
 */
#include "engine/content/AtlasTextureProcessor.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/ImageTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

CAtlasTextureProcessor::CAtlasTextureProcessor(IVideoDriver* driver) : videoDriver(driver)
{
    if (videoDriver)
        videoDriver->grab();
    eventMask = EVENT_CATEGORY_DEVICE;
}

CAtlasTextureProcessor::~CAtlasTextureProcessor()
{
    if (videoDriver)
        videoDriver->drop();
}

CContentObject* CAtlasTextureProcessor::load(CContentManager* manager, IReadFile* file, const ContentRef& ref)
{
    CImageTexture* page = loadContentFromFileAs<CImageTexture>(manager, file);
    if (!page)
        return nullptr;
    // The driver may have padded the texture around the picture, or scaled the picture into a
    // texture capped below its size.
    Rectf uv(0.0f, 0.0f, 1.0f, 1.0f);
    // A 100 x 60 picture in a 128 x 64 span gives a uv of (0, 0, 0.78125, 0.9375); without a
    // texture the uv stays at the full unit square.
    if (ITexture* texture = page->getTexture())
    {
        const Dimension2D<u32>& original = texture->getOriginalSize();
        const Vector2 span = textureSpan(*texture);
        if (original.width > 0 && original.height > 0)
            uv = Rectf(0.0f, 0.0f, f32(original.width) / span.x, f32(original.height) / span.y);
    }
    CAtlasTexture* result =
        new CAtlasTexture(ref, page, uv, Vector2(f32(page->getMarginLeft()), f32(page->getMarginTop())),
                          Vector2(f32(page->getMarginRight()), f32(page->getMarginBottom())));
    // The frame took its own reference, so the reference from the load is given back.
    page->drop();
    return result;
}

bool CAtlasTextureProcessor::onVideoDriverReleased(CEvent*)
{
    replaceService<IVideoDriver>(videoDriver, nullptr);
    return false;
}

bool CAtlasTextureProcessor::onVideoDriverCreated(CEvent* event)
{
    const CVideoDriverCreatedEvent* created = eventCast<CVideoDriverCreatedEvent>(event);
    // When the event is not a driver-created event, the held driver becomes null.
    replaceService<IVideoDriver>(videoDriver, created ? created->driver : nullptr);
    return false;
}
