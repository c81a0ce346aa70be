/*
 * Loads and saves atlas collections through the shared XML helpers, holding one reference on the
 * file system for its lifetime. load creates the collection first and lets the reader fill it, so
 * its frames reach the cache while the document is read. When no reader can be made, the
 * collection is dropped and null is returned.
 */
#include "engine/content/AtlasTextureCollectionProcessor.h"

#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentProcessorSupport.h"

CAtlasTextureCollectionProcessor::CAtlasTextureCollectionProcessor(IFileSystem* files) : fileSystem(files)
{
    if (fileSystem)
        fileSystem->grab();
}

CAtlasTextureCollectionProcessor::~CAtlasTextureCollectionProcessor()
{
    if (fileSystem)
        fileSystem->drop();
}

CContentObject* CAtlasTextureCollectionProcessor::load(CContentManager* manager, IReadFile* file,
                                                       const ContentRef& ref)
{
    AtlasTextureCollection* collection = new AtlasTextureCollection(ref);
    if (!readXmlContent(fileSystem, manager, file, [&](IXMLReader* reader) { collection->readXML(reader); }))
    {
        collection->drop();
        return nullptr;
    }
    return collection;
}

bool CAtlasTextureCollectionProcessor::save(CContentManager* manager, CContentObject* object,
                                            IWriteFile* file, const void*)
{
    // An object of any other content type is refused.
    AtlasTextureCollection* collection = contentAs<AtlasTextureCollection>(object);
    if (!collection)
        return false;
    return writeXmlContent(fileSystem, manager, file, false,
                           [&](IXMLWriter* writer) { collection->writeXML(writer); });
}
