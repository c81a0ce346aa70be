/*
 * Loads bitmap fonts from XML files, keeping its own file-system and video-driver references and
 * swapping the driver on device events.
 */
#include "engine/content/FontProcessor.h"

#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/Font.h"
#include "engine/video/VideoDriver.h"

CFontProcessor::CFontProcessor(IFileSystem* files, IVideoDriver* driver)
    : fileSystem(files), videoDriver(driver)
{
    if (fileSystem)
        fileSystem->grab();
    if (videoDriver)
        videoDriver->grab();
    eventMask = EVENT_CATEGORY_DEVICE;
}

CFontProcessor::~CFontProcessor()
{
    if (fileSystem)
        fileSystem->drop();
    if (videoDriver)
        videoDriver->drop();
}

CContentObject* CFontProcessor::load(CContentManager* manager, IReadFile* file, const ContentRef& ref)
{
    // Without a file system no reader can be made.
    if (!fileSystem || !file)
        return nullptr;
    RefPtr<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;
    CBitmapFont* font = nullptr;
    // Stops once a font is built or at a closing Font, so only the first Bitmap Font element is
    // read; Font elements of other types are passed over.
    while (!font && reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        const StringW& name = reader->getNodeName();
        if (type == XmlNodeType::ElementEnd && name == u"Font")
            break;
        if (type != XmlNodeType::Element || !(name == u"Font"))
            continue;
        if (!(reader->getAttributeValue(StringW(u"Type")) == u"Bitmap"))
            continue;
        font = new CBitmapFont(ref);
        // The file's name is pushed as the path prefix so page names in the description resolve
        // beside the font file; the pop follows readXML, so the prefix lasts only for this load.
        if (manager)
            manager->pushPathPrefix(file->getFileName());
        // readXML consumes the rest of the document, so the loop ends after it.
        font->readXML(reader.get());
        if (manager)
            manager->popPathPrefix();
    }
    // Null when no Bitmap Font was found.
    return font;
}

bool CFontProcessor::onVideoDriverReleased(CEvent*)
{
    replaceService<IVideoDriver>(videoDriver, nullptr);
    return false;
}

bool CFontProcessor::onVideoDriverCreated(CEvent* event)
{
    const CVideoDriverCreatedEvent* created = eventCast<CVideoDriverCreatedEvent>(event);
    replaceService<IVideoDriver>(videoDriver, created ? created->driver : nullptr);
    return false;
}
