/*
 * Loads content by type and path. loadKept resolves the path against the top prefix and returns
 * the object cached under that type and path identifier; on a miss it opens the file, falling back
 * to ".qimg" for image types, and process has the type's processor build the object and offers it
 * to the cache. handOut then turns what loadKept returned into the caller's reference. The cache
 * maps content type to path-identifier maps, and each entry holds one reference, released by
 * removeFromCache, releaseUnused, clearCache or the destructor.
 */
#include "engine/content/ContentManager.h"

#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathUtils.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/video/VideoDriver.h"

#include <vector>

CContentManager::CContentManager(IVideoDriver* newVideoDriver, IFileSystem* newFileSystem,
                                 CContentProcessorsManager* newProcessors)
    : videoDriver(newVideoDriver), fileSystem(newFileSystem), processors(newProcessors)
{
    if (videoDriver)
        videoDriver->grab();
    if (fileSystem)
        fileSystem->grab();
    if (processors)
        processors->grab();
    eventMask = EVENT_CATEGORY_DEVICE;
    // The empty bottom prefix keeps getLast valid for getFullPath, getRelativePath and
    // getTopPathPrefix even before any push.
    prefixes.append(StringW());
}

CContentManager::~CContentManager()
{
    // The cache is emptied while the processor, driver and file-system references are still held.
    clearCache();
    if (processors)
        processors->drop();
    if (videoDriver)
        videoDriver->drop();
    if (fileSystem)
        fileSystem->drop();
}

bool CContentManager::onEvent(CEvent* event)
{
    // Only the two driver events get a handler; any other event, and a null event, reach
    // dispatchEvent with a null handler.
    EventHandler handler = nullptr;
    if (event && event->getTypeId() == CVideoDriverReleasedEvent::TypeId)
        handler = [](CEventListener* l, CEvent* e)
        { return static_cast<CContentManager*>(l)->onVideoDriverReleased(e); };
    else if (event && event->getTypeId() == CVideoDriverCreatedEvent::TypeId)
        handler = [](CEventListener* l, CEvent* e)
        { return static_cast<CContentManager*>(l)->onVideoDriverCreated(e); };
    return dispatchEvent(event, handler);
}

bool CContentManager::onVideoDriverReleased(CEvent*)
{
    if (videoDriver)
        videoDriver->drop();
    videoDriver = nullptr;
    return false;
}

bool CContentManager::onVideoDriverCreated(CEvent* event)
{
    const CVideoDriverCreatedEvent* created = eventCast<CVideoDriverCreatedEvent>(event);
    IVideoDriver* driver = created ? created->driver : nullptr;
    // The new driver is grabbed before the old one is dropped, so the same driver arriving again
    // is never freed in between; a failed cast leaves the manager with no driver.
    if (driver)
        driver->grab();
    if (videoDriver)
        videoDriver->drop();
    videoDriver = driver;
    return false;
}

namespace
{

// One cached type with its processor and its entry map, ordered by the processor's rank.
struct CacheHandler
{
    IContentProcessor* processor;
    ContentCacheMap* entries;
    s32 order;

    bool operator<(const CacheHandler& other) const { return order < other.order; }
};

} // namespace

// A type is visited only when its processor is registered and its map is non-empty. Example:
// cached sounds at rank 1 and images at rank 2 give sounds first.
bool CContentManager::forEachCached(s32, CEvent* event)
{
    if (!processors)
        return false;
    Array<CacheHandler> handlers;
    for (auto it = cache.getIterator(); it != cache.end(); ++it)
    {
        IContentProcessor* processor = processors->getProcessor(it->key);
        if (processor && it->value.getSize() > 0)
            handlers.append(CacheHandler{processor, &it->value, processor->getOrder()});
    }
    // Only the order values decide: the heap sort does not keep the type order among equal ranks.
    if (handlers.getSize() >= 2)
        handlers.sort();
    // entries points into the manager's own cache, so a processor that erases entries changes the
    // cache directly.
    for (u32 i = 0; i < handlers.getSize(); ++i)
        handlers[i].processor->onCacheEvent(event, *handlers[i].entries);
    return false;
}

void CContentManager::setCaching(bool on)
{
    cachingEnabled = on;
}

bool CContentManager::isCaching() const
{
    return cachingEnabled;
}

CContentObject* CContentManager::process(u32 type, IReadFile* file, const ContentRef& ref, bool& cached)
{
    cached = false;
    IContentProcessor* processor = processors ? processors->getProcessor(type) : nullptr;
    if (!processor)
    {
        // file must be non-null here, since its name goes into the message.
        CLogger::getInstance()->log(StringW("CContentManager: ") +
                                        StringW("IContentProcessor for the content ") + file->getFileName() +
                                        StringW(" and type #") + StringW(type) + StringW(" not found"),
                                    0);
        return nullptr;
    }
    CContentObject* result = processor->load(this, file, ref);
    // addToCache keys by the object's own source path identifier, which matches ref only when the
    // processor built the object with ref.
    if (result && addToCache(result))
    {
        // The creation reference now belongs to the cache.
        result->drop();
        cached = true;
    }
    // With cached true the pointer carries no reference of the caller's own; load and loadFromFile
    // pass it through handOut.
    return result;
}

CContentObject* CContentManager::handOut(CContentObject* object, bool heldByCache)
{
    // An object the cache did not take (caching off, uncached flag, or its key already taken by another
    // object) still carries its creation reference: it goes to the caller as it is.
    if (!heldByCache)
        return object;
    // Shared objects get one more reference, so the cache and the caller each hold one; every
    // other flag hands out a clone and leaves the cached object as it was.
    switch (object->getFlags())
    {
    case ContentSharing::Uncached:
        return object;
    case ContentSharing::Shared:
        object->grab();
        return object;
    default:
        return object->clone();
    }
}

CContentObject* CContentManager::load(u32 type, const StringW& path, bool usePrefix)
{
    bool heldByCache = false;
    CContentObject* object = loadKept(type, path, usePrefix, heldByCache);
    return object ? handOut(object, heldByCache) : nullptr;
}

CContentObject* CContentManager::loadKept(u32 type, const StringW& path, bool usePrefix, bool& heldByCache)
{
    heldByCache = false;
    // Paths under two characters, such as "" or "a", are rejected before any lookup.
    if (path.getUsed() < 2)
        return nullptr;
    // The cache key is built from the resolved path, so the key depends on the prefix in force
    // when usePrefix is set.
    const StringW fullPath = usePrefix ? getFullPath(path) : path;
    const ContentRef ref(this, fullPath);
    if (CContentObject* cached = findCached(type, ref))
    {
        heldByCache = true;
        return cached;
    }
    // A cache hit needs no file system; a miss without one gives null.
    if (!fileSystem)
        return nullptr;

    IReadFile* file = fileSystem->createAndOpenFile(fullPath);
    if (!file && (type == ContentType::Image || type == ContentType::ImageTexture ||
                  type == ContentType::AtlasTexture))
    {
        // Images may ship as the two-part ".qimg" under the same base name.
        const s32 dot = fullPath.findLast(u'.');
        // Example: "data/pic.png" has its dot at 8 after the separator at 4 and becomes
        // "data/pic.qimg"; in "data.v1/pic" the dot (4) lies before the separator (7), so the
        // whole path gets ".qimg" appended.
        const s32 separator = fullPath.findLastOf(u"/\\", 2);
        StringW alternative = (dot >= 0 && dot > separator) ? fullPath.subString(0, dot) : fullPath;
        alternative.append(".qimg");
        file = fileSystem->createAndOpenFile(alternative);
    }
    if (!file)
        return nullptr;

    CContentObject* result = process(type, file, ref, heldByCache);
    // The opening reference is released whether or not the processor produced an object.
    file->drop();
    return result;
}

CContentObject* CContentManager::loadFromFile(u32 type, IReadFile* file)
{
    if (!file)
        return nullptr;
    const ContentRef ref(this, file->getFileName());
    // Keyed by the file's own name with no prefix; unlike load there is no length check or ".qimg"
    // fallback, and a hit leaves the file unread.
    if (CContentObject* cached = findCached(type, ref))
        return handOut(cached, true);
    bool cached = false;
    CContentObject* result = process(type, file, ref, cached);
    if (!result)
        return nullptr;
    return handOut(result, cached);
}

CContentObject* CContentManager::findCached(u32 type, const ContentRef& ref) const
{
    const auto* inner = cache.findNode(type);
    if (!inner)
        return nullptr;
    const auto* entry = inner->value.findNode(ref.pathId);
    return entry ? entry->value : nullptr;
}

bool CContentManager::insertIntoCache(u32 type, s32 pathId, CContentObject* object)
{
    if (!object || !cachingEnabled || object->getFlags() == ContentSharing::Uncached)
        return false;
    // operator[] adds an inner map for a new type; maps later emptied by removal stay, which is
    // why forEachCached skips empty ones. An existing entry under the key wins, and the new object
    // is not grabbed.
    if (!cache[type].insert(pathId, object).inserted)
        return false;
    object->grab();
    return true;
}

bool CContentManager::cacheAs(const ContentRef& ref, CContentObject* object)
{
    // Caches under a key the caller chooses instead of the object's source path.
    return object && insertIntoCache(object->getContentType(), ref.pathId, object);
}

bool CContentManager::addToCache(CContentObject* object)
{
    return object && insertIntoCache(object->getContentType(), object->getSource().pathId, object);
}

void CContentManager::removeFromCache(CContentObject* object)
{
    if (!object)
        return;
    auto* inner = cache.findNode(object->getContentType());
    if (!inner)
        return;
    auto* entry = inner->value.findNode(object->getSource().pathId);
    if (!entry)
        return;
    // Whatever is stored under the object's type and path is removed, and it is dropped only after
    // its entry is gone.
    CContentObject* stored = entry->value;
    inner->value.erase(object->getSource().pathId);
    stored->drop();
}

void CContentManager::releaseUnused()
{
    // Keys are collected first and looked up again one by one, so that objects destroyed on the way may
    // change the cache without upsetting the walk.
    std::vector<u32> types;
    for (auto it = cache.getIterator(); it != cache.end(); ++it)
        types.push_back(it->key);
    for (u32 type : types)
    {
        std::vector<s32> ids;
        if (const auto* inner = cache.findNode(type))
            for (auto it = inner->value.getIterator(); it != inner->value.end(); ++it)
                ids.push_back(it->key);
        for (s32 id : ids)
        {
            auto* inner = cache.findNode(type);
            auto* entry = inner ? inner->value.findNode(id) : nullptr;
            // A count of 1 means only the cache's reference remains. Example: a Shared object
            // handed out once has 2; once the caller drops it, it has 1 and is released here.
            if (!entry || entry->value->getRefCount() != 1)
                continue;
            CContentObject* object = entry->value;
            inner->value.erase(id);
            object->drop();
        }
    }
}

void CContentManager::clearCache()
{
    // Take the entries out first: objects destroyed here may call back into the manager.
    Map<u32, ContentCacheMap> old = std::move(cache);
    for (auto it = old.getIterator(); it != old.end(); ++it)
        for (auto entry = it->value.getIterator(); entry != it->value.end(); ++entry)
            entry->value->drop();
}

void CContentManager::pushPathPrefix(const StringW& path)
{
    prefixes.append(path);
}

StringW CContentManager::popPathPrefix()
{
    // With only the bottom entry left nothing is removed, so an extra pop leaves the stack as it
    // was.
    if (prefixes.getSize() < 2)
        return StringW();
    StringW top = prefixes.getLast();
    prefixes.erase(prefixes.getSize() - 1);
    return top;
}

StringW CContentManager::getFullPath(const StringW& path) const
{
    return resolvePath(prefixes.getLast(), path);
}

StringW CContentManager::getRelativePath(const StringW& path) const
{
    return ::getRelativePath(prefixes.getLast(), path);
}

u32 CContentManager::getCachedCount(u32 type) const
{
    const auto* inner = cache.findNode(type);
    return inner ? inner->value.getSize() : 0;
}

bool CContentManager::save(u32 type, CContentObject* object, const StringW& path, const void* options)
{
    // The processor is looked up before any file is opened, so an unknown type never opens a file
    // for writing.
    IContentProcessor* processor = processors ? processors->getProcessor(type) : nullptr;
    if (!processor)
    {
        CLogger::getInstance()->log(StringW("CContentManager: ") +
                                        StringW("IContentProcessor for saving the content ") + path +
                                        StringW(" of type #") + StringW(type) + StringW(" not found"),
                                    0);
        return false;
    }
    if (!fileSystem)
        return false;
    IWriteFile* file = fileSystem->createAndWriteFile(path, false);
    if (!file)
        return false;
    // The write file is dropped whatever the processor reports; the result is the processor's
    // alone.
    const bool result = processor->save(this, object, file, options);
    file->drop();
    return result;
}
