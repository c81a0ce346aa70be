// Loads every resource by four-character content type and path through the content processors, caches
// it by type and path identifier, and hands out the cached object, a clone of it, or a new object
// according to the object's sharing flags. Also saves objects and passes driver events to the processors
// of the cached types.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/io/ContentObject.h"
#include "engine/io/ContentRef.h"

class CContentProcessorsManager;
class IFileSystem;
class IReadFile;
class IVideoDriver;

class CContentManager : public CEventListener
{
public:
    // Takes one reference to each non-null argument.
    CContentManager(IVideoDriver* videoDriver, IFileSystem* fileSystem,
                    CContentProcessorsManager* processors);
    ~CContentManager() override;

    // Events 11 and 12 replace the manager's video-driver reference; never handled.
    bool onEvent(CEvent* event) override;
    // Passes the event to the processors of the cached types; always false.
    bool forwardEventDown(s32 mode, CEvent* event) override { return forEachCached(mode, event); }
    virtual bool forEachCached(s32 mode, CEvent* event);

    virtual void setCaching(bool on);
    virtual bool isCaching() const;
    // The returned object carries one reference that belongs to the caller; null when nothing loaded.
    virtual CContentObject* loadFromFile(u32 type, IReadFile* file);
    virtual CContentObject* load(u32 type, const StringW& path, bool usePrefix);
    // load without the handing out: the object the cache holds (heldByCache true, no reference
    // added), or a new one the cache did not take (false; its one reference is the caller's).
    CContentObject* loadKept(u32 type, const StringW& path, bool usePrefix, bool& heldByCache);
    // What load gives for what loadKept returned: the object itself, one more reference, or a copy.
    CContentObject* handOut(CContentObject* object, bool heldByCache);
    // No reference added.
    virtual CContentObject* findCached(u32 type, const ContentRef& ref) const;
    virtual bool save(u32 type, CContentObject* object, const StringW& path, const void* options);
    virtual bool cacheAs(const ContentRef& ref, CContentObject* object);
    virtual bool addToCache(CContentObject* object);
    virtual void removeFromCache(CContentObject* object);
    // Releases every cached object that only the cache still holds.
    virtual void releaseUnused();
    virtual void clearCache();
    virtual void pushPathPrefix(const StringW& path);
    // The removed top; the bottom (empty) prefix stays, and popping it gives an empty string.
    virtual StringW popPathPrefix();
    // path resolved against the folder of the top prefix.
    virtual StringW getFullPath(const StringW& path) const;
    // path written relative to the folder of the top prefix.
    virtual StringW getRelativePath(const StringW& path) const;

    IVideoDriver* getVideoDriver() const { return videoDriver; }
    IFileSystem* getFileSystem() const { return fileSystem; }
    CContentProcessorsManager* getProcessors() const { return processors; }
    const StringW& getTopPathPrefix() const { return prefixes.getLast(); }
    // Number of cached objects of one type.
    u32 getCachedCount(u32 type) const;

    CContentManager(const CContentManager&) = delete;
    CContentManager& operator=(const CContentManager&) = delete;

private:
    bool onVideoDriverReleased(CEvent* event);
    bool onVideoDriverCreated(CEvent* event);
    CContentObject* process(u32 type, IReadFile* file, const ContentRef& ref, bool& cached);
    bool insertIntoCache(u32 type, s32 pathId, CContentObject* object);

    IVideoDriver* videoDriver = nullptr;
    IFileSystem* fileSystem = nullptr;
    bool cachingEnabled = true;
    CContentProcessorsManager* processors = nullptr;
    Array<StringW> prefixes;
    Map<u32, ContentCacheMap> cache;
};
