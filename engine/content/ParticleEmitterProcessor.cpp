/*
 * Loads one emitter from a file and saves one back. It scans the XML for the first
 * "ParticleEmitter" element whose "Type" the shared factory can make and lets that emitter read
 * its own XML. A named emitter is cached under its name as well, and it is returned with the
 * reference from its creation.
 */
#include "engine/content/ParticleEmitterProcessor.h"

#include "engine/content/BaseEmitter.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/EmitterFactory.h"

CParticleEmitterProcessor::CParticleEmitterProcessor(IFileSystem* files) : fileSystem(files)
{
    if (fileSystem)
        fileSystem->grab();
}

CParticleEmitterProcessor::~CParticleEmitterProcessor()
{
    if (fileSystem)
        fileSystem->drop();
}

CContentObject* CParticleEmitterProcessor::load(CContentManager* manager, IReadFile* file,
                                                const ContentRef& ref)
{
    CEmitterFactory* factory = getSharedEmitterFactory();
    // Without a file system, a file or a factory, nothing is read and null is returned.
    if (!fileSystem || !file || !factory)
        return nullptr;
    RefPtr<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;
    while (reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        const StringW& name = reader->getNodeName();
        // Any closing "ParticleEmitter" tag met before a made emitter ends the search with null.
        if (type == XmlNodeType::ElementEnd && name == u"ParticleEmitter")
            return nullptr;
        if (type != XmlNodeType::Element || !(name == u"ParticleEmitter"))
            continue;
        // The emitter gets the requested ref, so it is known under the file's path as well as
        // under its name.
        BaseEmitter* emitter = factory->createEmitter(reader->getAttributeValue(StringW(u"Type")), ref);
        // An unknown type: a later emitter element may still be one the factory knows.
        if (!emitter)
            continue;
        // The file's name is pushed as path prefix only while the emitter reads itself and is
        // popped straight after. Later loads do not see it.
        if (manager)
            manager->pushPathPrefix(file->getFileName());
        emitter->loadXml(reader.get());
        if (manager)
            manager->popPathPrefix();
        // A second cache entry under the emitter's own name; an unnamed emitter is kept under its
        // path only.
        if (manager && !emitter->getName().empty())
            manager->cacheAs(ContentRef(manager, emitter->getName()), emitter);
        return emitter;
    }
    return nullptr;
}

bool CParticleEmitterProcessor::save(CContentManager* manager, CContentObject* object, IWriteFile* file,
                                     const void*)
{
    // Objects that are not emitters are refused with false.
    BaseEmitter* emitter = contentAs<BaseEmitter>(object);
    if (!emitter)
        return false;
    return writeXmlContent(fileSystem, manager, file, true,
                           [&](IXMLWriter* writer) { emitter->saveXml(writer); });
}
