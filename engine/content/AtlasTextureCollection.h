// An atlas description: page images and the frames cut from them. Reading it caches every frame
// under its own name, which is what later loads of those names find.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/io/ContentObject.h"

class CAtlasTexture;
class CImageTexture;
class IXMLReader;
class IXMLWriter;

class AtlasTextureCollection : public CContentObject
{
public:
    static constexpr u32 kContentType = ContentType::AtlasCollection;

    // A frame as the description gives it, kept so that the collection can be written back.
    struct FrameEntry
    {
        StringW name;
        s32 page = 0;
        Recti rect;
        Vector2 marginBefore;
        Vector2 marginAfter;
    };

    explicit AtlasTextureCollection(const ContentRef& ref);
    ~AtlasTextureCollection() override;
    AtlasTextureCollection(const AtlasTextureCollection&) = delete;
    AtlasTextureCollection& operator=(const AtlasTextureCollection&) = delete;

    u32 getContentType() const override { return kContentType; }

    // Reads up to the closing "AtlasTextureCollection" or the end of the document. Page files are
    // relative to the content manager's path prefix; frame names are taken as written.
    void readXML(IXMLReader* reader);
    // Writes the form readXML reads: the pages ("a" with "f") and the frames ("t").
    void writeXML(IXMLWriter* writer) const;

    const Array<StringW>& getPageFiles() const { return pageFiles; }
    // Entries are null for pages that did not load.
    const Array<CImageTexture*>& getPages() const { return pages; }
    const Array<CAtlasTexture*>& getFrames() const { return frames; }
    const Array<FrameEntry>& getFrameEntries() const { return entries; }

private:
    void readFrame(IXMLReader* reader);

    Array<StringW> pageFiles;
    Array<CImageTexture*> pages;
    Array<CAtlasTexture*> frames;
    Array<FrameEntry> entries;
};

// Up to four integers: each starts at a '-' or a digit, anything else separates them, missing
// ones are 0.
Recti parseIntRectW(const wchar* text);
