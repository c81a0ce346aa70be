/*
 * Builds the process's one service registry on first request and holds one reference to each
 * registry, factory and random generator it creates. The registry is a function-local static, so
 * it lives until static destruction at exit. Its constructor also hands the property type registry
 * to property sets, and its destructor takes that back before dropping anything.
 */
#include "engine/core/ServiceRegistry.h"

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/core/Random.h"
#include "engine/io/ImageCodecRegistry.h"
#include "engine/io/TextDictionary.h"
#include "engine/nodes/EmitterFactory.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/PropertyTypeRegistry.h"

namespace
{
CServiceRegistry* instance = nullptr;
// Objects destroyed at exit after the registry find no registry rather than a destroyed one.
bool destroyed = false;

template <typename T> void release(T*& object)
{
    if (object)
        object->drop();
    object = nullptr;
}
} // namespace

CServiceRegistry* CServiceRegistry::getInstance()
{
    if (instance || destroyed)
        return instance;
    static CServiceRegistry registry;
    instance = &registry;
    return instance;
}

CServiceRegistry::CServiceRegistry()
{
    propertyTypes = new CPropertyTypeRegistry();
    // Property sets read their values through this registry from now on.
    setPropertyTypeRegistry(propertyTypes);
    soundLoaders = new CSoundLoaderRegistry();
    dictionary = new CTextDictionary();
    imageCodecs = new CImageCodecRegistry();
    nodeFactory = new CNodeFactory();
    emitterFactory = new CEmitterFactory();
    random = new CRandom();
}

CServiceRegistry::~CServiceRegistry()
{
    // Set first, so code run by the drops below that asks for the registry gets null.
    instance = nullptr;
    destroyed = true;
    setPropertyTypeRegistry(nullptr);
    release(propertyTypes);
    release(soundLoaders);
    release(dictionary);
    release(imageCodecs);
    release(nodeFactory);
    release(emitterFactory);
    release(random);
}
