/*
 * Loads and saves particle collections as XML through the shared content helpers. The new
 * collection gets the file's name before its XML is read, and the file system reference is held
 * for the processor's lifetime.
 */
#include "engine/content/ParticleCollectionProcessor.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/ParticleCollection.h"

CParticleCollectionProcessor::CParticleCollectionProcessor(IFileSystem* files) : fileSystem(files)
{
    // The file system is a counted reference, taken only when it is not null and given back in the
    // destructor.
    if (fileSystem)
        fileSystem->grab();
}

CParticleCollectionProcessor::~CParticleCollectionProcessor()
{
    if (fileSystem)
        fileSystem->drop();
}

CContentObject* CParticleCollectionProcessor::load(CContentManager* manager, IReadFile* file,
                                                   const ContentRef& ref)
{
    if (!file)
        return nullptr;
    ParticleCollection* collection = new ParticleCollection(ref);
    collection->setFileName(file->getFileName());
    // On a failed read the half-built collection is dropped here, so the caller gets null and
    // nothing is left holding it.
    if (!readXmlContent(fileSystem, manager, file, [&](IXMLReader* reader) { collection->readXML(reader); }))
    {
        collection->drop();
        return nullptr;
    }
    return collection;
}

bool CParticleCollectionProcessor::save(CContentManager* manager, CContentObject* object, IWriteFile* file,
                                        const void*)
{
    // contentAs gives null for an object that is not a collection; that object is refused with
    // false before anything is written.
    ParticleCollection* collection = contentAs<ParticleCollection>(object);
    if (!collection)
        return false;
    return writeXmlContent(fileSystem, manager, file, true,
                           [&](IXMLWriter* writer) { collection->writeXML(writer); });
}
