// Makes particle emitters by class name, as emitter files and particle collections name them.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/RefCounted.h"
#include "engine/core/SharedService.h"
#include "engine/core/String.h"
#include "engine/io/ContentRef.h"

class BaseEmitter;

using EmitterCreator = BaseEmitter* (*)(const ContentRef& ref);

class CEmitterFactory : public CRefCounted
{
public:
    // Registers "PointEmitter", "RectangleEmitter" and "EllipseEmitter".
    CEmitterFactory();
    ~CEmitterFactory() override;

    // Keeps the first creator registered under a name; true when this one was added.
    bool registerEmitter(const StringW& name, EmitterCreator creator);
    // A new emitter holding one reference for the caller, or null for a name not registered.
    BaseEmitter* createEmitter(const StringW& name, const ContentRef& ref) const;

private:
    Map<StringW, EmitterCreator> creators;
};

// The service registry's factory, for code below the application; null before start-up and once the
// registry is gone.
inline CEmitterFactory* getSharedEmitterFactory()
{
    return SharedService<CEmitterFactory>::get();
}
