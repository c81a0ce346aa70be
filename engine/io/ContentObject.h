// Base of every object the content manager loads, caches and hands out.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/Types.h"
#include "engine/io/ContentRef.h"
#include "engine/io/ContentTypes.h"

class CContentObject : public CEventListener
{
public:
    // A new independent copy holding one reference, or null when the class has none (the default).
    virtual CContentObject* clone() const;
    virtual u32 getContentType() const = 0;

    // ContentSharing::Prototype, Shared or Uncached.
    u32 getFlags() const { return flags; }
    const ContentRef& getSource() const { return source; }

protected:
    explicit CContentObject(const ContentRef& ref, u32 sharingFlags = ContentSharing::Prototype)
        : flags(sharingFlags), source(ref)
    {
    }

    u32 flags = ContentSharing::Prototype;
    ContentRef source;
};
