/*
 * Loads sound packs by parsing the file as XML into a new pack; the file system is held by
 * reference for that reading.
 */
#include "engine/content/SoundPackProcessor.h"

#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/SoundPack.h"

CSoundPackProcessor::CSoundPackProcessor(IFileSystem* files) : fileSystem(files)
{
    if (fileSystem)
        fileSystem->grab();
}

CSoundPackProcessor::~CSoundPackProcessor()
{
    if (fileSystem)
        fileSystem->drop();
}

CContentObject* CSoundPackProcessor::load(CContentManager* manager, IReadFile* file, const ContentRef& ref)
{
    if (!file)
        return nullptr;
    SoundPack* pack = new SoundPack(ref);
    if (!readXmlContent(fileSystem, manager, file, [&](IXMLReader* reader) { pack->readXML(reader); }))
    {
        // A pack whose XML could not be read is dropped rather than returned.
        pack->drop();
        return nullptr;
    }
    return pack;
}
