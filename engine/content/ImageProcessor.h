// Content "imag": software images through the image codecs, loaded and saved.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class CImageProcessor : public IContentProcessor
{
public:
    u32 getContentType() const override { return ContentType::Image; }
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    // options: a pointer to an s32 quality, or null.
    bool save(CContentManager* manager, CContentObject* object, IWriteFile* file,
              const void* options) override;
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}
};
