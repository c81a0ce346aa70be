// The one process-wide object that owns the engine's registries and factories that have no better
// owner. Any code reaches them through CServiceRegistry::getInstance; the registry keeps them for
// the whole run, so the accessors add no reference.
#pragma once

class CPropertyTypeRegistry;
class CTextDictionary;
class CImageCodecRegistry;
class CNodeFactory;
class CEmitterFactory;
class CRandom;
class CSoundLoaderRegistry;

class CServiceRegistry
{
public:
    // Built on first use and destroyed at exit; null once destroyed.
    static CServiceRegistry* getInstance();

    CServiceRegistry(const CServiceRegistry&) = delete;
    CServiceRegistry& operator=(const CServiceRegistry&) = delete;

    CPropertyTypeRegistry* getPropertyTypes() const { return propertyTypes; }
    CTextDictionary* getDictionary() const { return dictionary; }
    CImageCodecRegistry* getImageCodecs() const { return imageCodecs; }
    CNodeFactory* getNodeFactory() const { return nodeFactory; }
    CEmitterFactory* getEmitterFactory() const { return emitterFactory; }
    CRandom* getRandom() const { return random; }
    CSoundLoaderRegistry* getSoundLoaders() const { return soundLoaders; }

private:
    CServiceRegistry();
    ~CServiceRegistry();

    // Each holds one reference, taken at construction.
    CPropertyTypeRegistry* propertyTypes = nullptr;
    CTextDictionary* dictionary = nullptr;
    CImageCodecRegistry* imageCodecs = nullptr;
    CNodeFactory* nodeFactory = nullptr;
    CEmitterFactory* emitterFactory = nullptr;
    CRandom* random = nullptr;
    CSoundLoaderRegistry* soundLoaders = nullptr;
};
