// Which content manager an object came from and under which path.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

class CContentManager;

struct ContentRef
{
    CContentManager* owner = nullptr; // no reference held
    s32 pathId = -1;

    ContentRef() = default;
    ContentRef(CContentManager* manager, const StringW& path);
    ContentRef(CContentManager* manager, s32 id) : owner(manager), pathId(id) {}

    const StringW& getPath() const;

    bool operator==(const ContentRef& o) const { return owner == o.owner && pathId == o.pathId; }
};
