// GObjectsConfig: the document walk.
#include "game/shell/ObjectsConfig.h"

#include "engine/io/XMLReader.h"

GObjectsConfig::~GObjectsConfig()
{
    clear();
}

void GObjectsConfig::clear() {}

bool GObjectsConfig::read(IXMLReader* reader)
{
    if (!reader)
        return false;
    while (reader->read())
    {
        if (reader->getNodeType() == XmlNodeType::ElementEnd && reader->getNodeName() == u"ObjectsConfiguration")
            return true;
    }
    return false;
}
