// Interface of the content processors: each turns an open file into a content object of one type and
// writes such objects back; the content manager hands it driver events while objects of its type are cached.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/Map.h"
#include "engine/core/Types.h"
#include "engine/io/ContentRef.h"

class CContentManager;
class CContentObject;
class IReadFile;
class IWriteFile;

// The content manager's cache of one type: path identifier to object, one reference per entry.
using ContentCacheMap = Map<s32, CContentObject*>;

class IContentProcessor : public CEventListener
{
public:
    // Dispatches events 11 to 14 to the four driver operations below.
    bool onEvent(CEvent* event) override;

    // Rank when the content manager passes cache events to processors (ascending).
    virtual s32 getOrder() const { return 0; }
    virtual u32 getContentType() const = 0;
    // A new object holding one reference, made with ref (the key the manager caches it under), or null.
    virtual CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) = 0;
    // options: for images a pointer to an s32 quality, or null.
    virtual bool save(CContentManager* manager, CContentObject* object, IWriteFile* file,
                      const void* options) = 0;
    // Driver and display events while objects of this type are cached; may release and erase entries of
    // cache.
    virtual void onCacheEvent(CEvent* event, ContentCacheMap& cache) = 0;

    virtual bool onVideoDriverReleased(CEvent* event);
    virtual bool onVideoDriverCreated(CEvent* event);
    virtual bool onAudioDriverReleased(CEvent* event);
    virtual bool onAudioDriverCreated(CEvent* event);
};
