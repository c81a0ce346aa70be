/*
 * References store an interned path id instead of the path and resolve it back through the shared
 * path registry.
 */
#include "engine/io/ContentRef.h"

#include "engine/io/PathRegistry.h"

ContentRef::ContentRef(CContentManager* manager, const StringW& path)
    : owner(manager), pathId(CPathRegistry::instance().intern(path))
{
}

const StringW& ContentRef::getPath() const
{
    return CPathRegistry::instance().getPath(pathId);
}
