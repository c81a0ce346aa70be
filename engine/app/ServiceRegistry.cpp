#include "engine/app/ServiceRegistry.h"

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/content/EmitterFactory.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Random.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/nodes/EngineNodes.h"
#include "engine/property/PropertyTypeRegistry.h"
#include "engine/scene/NodeFactory.h"

namespace
{
CServiceRegistry* registryInstance = nullptr;
// Objects destroyed at exit after the registry find no registry rather than a destroyed one.
bool destroyed = false;

// Shares object with the layers below (SharedService.h), or stops sharing it when null.
template <typename T> void share(T* object)
{
    SharedService<T>::install(object);
}
} // namespace

CServiceRegistry* CServiceRegistry::getInstance()
{
    if (registryInstance || destroyed)
        return registryInstance;
    static CServiceRegistry registry;
    registryInstance = &registry;
    return registryInstance;
}

CServiceRegistry::CServiceRegistry()
{
    propertyTypes = new CPropertyTypeRegistry();
    registerContentPropertyTypes(propertyTypes);
    // Property sets read their values through this registry from now on.
    setPropertyTypeRegistry(propertyTypes);
    soundLoaders = new CSoundLoaderRegistry();
    dictionary = new CTextDictionary();
    imageCodecs = new CImageCodecRegistry();
    nodeFactory = new CNodeFactory();
    // Engine classes first, so that no game class can take their names.
    registerEngineNodeClasses(nodeFactory);
    emitterFactory = new CEmitterFactory();
    random = new CRandom();

    share(soundLoaders);
    share(dictionary);
    share(imageCodecs);
    share(nodeFactory);
    share(emitterFactory);
    share(random);
}

CServiceRegistry::~CServiceRegistry()
{
    registryInstance = nullptr;
    destroyed = true;
    setPropertyTypeRegistry(nullptr);
    share<CSoundLoaderRegistry>(nullptr);
    share<CTextDictionary>(nullptr);
    share<CImageCodecRegistry>(nullptr);
    share<CNodeFactory>(nullptr);
    share<CEmitterFactory>(nullptr);
    share<CRandom>(nullptr);
    dropReference(propertyTypes);
    dropReference(soundLoaders);
    dropReference(dictionary);
    dropReference(imageCodecs);
    dropReference(nodeFactory);
    dropReference(emitterFactory);
    dropReference(random);
}
