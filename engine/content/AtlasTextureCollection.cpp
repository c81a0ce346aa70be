/*
 * Reads and writes an atlas description in XML. Each page element ("a") appends its file name to
 * pageFiles and its loaded texture, or null, to pages, so the two arrays stay index-aligned. Each
 * frame element ("t") becomes an entry, and also a cached CAtlasTexture when its page has a sized
 * texture. A frame names its page by index, so a page must come before the frames that use it. The
 * collection holds one reference on each frame it made and on each page that loaded, and releases
 * them in its destructor.
 */
#include "engine/content/AtlasTextureCollection.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertyData.h"
#include "engine/video/Texture.h"

Recti parseIntRectW(const wchar* text)
{
    s32 values[4] = {0, 0, 0, 0};
    u32 count = 0;
    const wchar* p = text;
    // Stops after four values, so "1,2,-3" gives (1, 2, -3, 0).
    while (p && *p && count < 4)
    {
        if (*p == u'-' || (*p >= u'0' && *p <= u'9'))
        {
            const wchar* end = p;
            values[count++] = parseIntW(p, &end);
            // A lone '-' reads nothing: step over it.
            p = end > p ? end : p + 1;
        }
        else
            ++p;
    }
    return Recti(values[0], values[1], values[2], values[3]);
}

AtlasTextureCollection::AtlasTextureCollection(const ContentRef& ref)
    : CContentObject(ref, ContentSharing::Uncached)
{
}

AtlasTextureCollection::~AtlasTextureCollection()
{
    for (CAtlasTexture* frame : frames)
        frame->drop();
    for (CImageTexture* page : pages)
        if (page)
            page->drop();
}

void AtlasTextureCollection::readXML(IXMLReader* reader)
{
    // Pages and frames are loaded through the manager that owns this collection; without one,
    // nothing is read.
    CContentManager* owner = source.owner;
    if (!owner || !reader)
        return;
    while (reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        const StringW& name = reader->getNodeName();
        // Stopping at the closing tag leaves any later nodes to the caller.
        if (type == XmlNodeType::ElementEnd && name == u"AtlasTextureCollection")
            break;
        if (type != XmlNodeType::Element)
            continue;
        if (name == u"a")
        {
            const StringW file = reader->getAttributeValue(StringW(u"f"));
            pageFiles.append(file);
            // A page that fails to load stays in the list as null, so later page indices still
            // line up.
            pages.append(loadContentAs<CImageTexture>(owner, file, true));
        }
        else if (name == u"t")
            readFrame(reader);
    }
}

void AtlasTextureCollection::readFrame(IXMLReader* reader)
{
    CContentManager* owner = source.owner;
    FrameEntry entry;
    entry.name = reader->getAttributeValue(StringW(u"n"));
    entry.page = reader->getAttributeValueAsInt(StringW(u"i"), 0);
    entry.rect = parseIntRectW(reader->getAttributeValue(StringW(u"r")).c_str());
    entry.marginBefore = parseVector2dW(reader->getAttributeValue(StringW(u"b")).c_str());
    entry.marginAfter = parseVector2dW(reader->getAttributeValue(StringW(u"a")).c_str());
    // Unsigned, so a negative page number is refused too.
    if (entry.name.empty() || u32(entry.page) >= pages.getSize())
        return;
    entries.append(entry);

    // The frame takes its own reference on the page. A loaded page is grabbed; a null page gets a
    // fresh load under its stored name. Either way the reference is dropped once the frame holds
    // its own.
    CImageTexture* page = pages[u32(entry.page)];
    if (page)
        page->grab();
    else
        page = loadContentAs<CImageTexture>(owner, pageFiles[u32(entry.page)], true);
    if (!page)
        return;

    // Without a driver texture (between a driver's release and its successor) the page has no size to
    // place the frame on.
    ITexture* texture = page->getTexture();
    const Dimension2D<u32> size = texture ? texture->getSize() : Dimension2D<u32>();
    if (size.width == 0 || size.height == 0)
    {
        CLogger::getInstance()->log(StringW("AtlasTextureCollection: no texture for the frame ") + entry.name,
                                    0);
        page->drop();
        return;
    }

    Recti rect = entry.rect;
    if (rect.right < rect.left || rect.bottom < rect.top)
    {
        // An inverted rectangle falls back to the whole picture at its original size.
        const Dimension2D<u32>& original = texture->getOriginalSize();
        rect = Recti(0, 0, s32(original.width), s32(original.height));
        CLogger::getInstance()->log(StringW("Image has wrong rectangle: ") + entry.name, 0);
    }
    // The rectangle is in the picture's pixels, which a capped texture holds scaled down.
    const Vector2 span = textureSpan(*texture);
    // A rectangle of (0,0,64,32) on a span of 128 x 64 gives a uv of (0, 0, 0.5, 0.5).
    const Rectf uv(f32(rect.left) / span.x, f32(rect.top) / span.y, f32(rect.right) / span.x,
                   f32(rect.bottom) / span.y);

    CAtlasTexture* frame =
        new CAtlasTexture(ContentRef(owner, entry.name), page, uv, entry.marginBefore, entry.marginAfter);
    // Caching the frame under its name is how later loads of that name find it; frames keeps the
    // reference from creation.
    owner->addToCache(frame);
    frames.append(frame);
    page->drop();
}

namespace
{
StringW vectorText(const Vector2& v)
{
    const f32 values[2] = {v.x, v.y};
    return StringW(formatFloatList(values, 2).c_str());
}
} // namespace

void AtlasTextureCollection::writeXML(IXMLWriter* writer) const
{
    if (!writer)
        return;
    writer->writeElement(u"AtlasTextureCollection", false);
    writer->writeLineBreak();
    for (const StringW& file : pageFiles)
    {
        writer->writeElement(u"a", true, u"f", file.c_str());
        writer->writeLineBreak();
    }
    for (const FrameEntry& entry : entries)
    {
        // Written as "left,top,right,bottom", the form parseIntRectW reads back.
        StringW rect(entry.rect.left);
        rect.append(u',').append(entry.rect.top).append(u',').append(entry.rect.right);
        rect.append(u',').append(entry.rect.bottom);
        const StringW page(entry.page);
        // A zero margin is passed with a null attribute name in place of "b" or "a".
        const bool hasBefore = entry.marginBefore != Vector2();
        const bool hasAfter = entry.marginAfter != Vector2();
        const StringW before = vectorText(entry.marginBefore);
        const StringW after = vectorText(entry.marginAfter);
        writer->writeElement(u"t", true, u"n", entry.name.c_str(), u"i", page.c_str(), u"r", rect.c_str(),
                             hasBefore ? u"b" : nullptr, before.c_str(), hasAfter ? u"a" : nullptr,
                             after.c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"AtlasTextureCollection");
    writer->writeLineBreak();
}
