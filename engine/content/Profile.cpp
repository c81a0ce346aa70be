/*
 * Reads and writes a profile's values as a "Parameters" element. readParameters accepts a reader
 * placed on that element or on the element around it. save hands the work to the owning store,
 * which writes the whole file the profile belongs to.
 */
#include "engine/content/Profile.h"

#include "engine/content/ProfileStore.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

namespace
{
const StringW& parametersName()
{
    static const StringW name(u"Parameters");
    return name;
}
} // namespace

CProfile::CProfile(CProfileStore* owningStore, const StringW& profileName)
    : name(profileName), store(owningStore)
{
}

bool CProfile::readParameters(IXMLReader* reader)
{
    if (!reader)
        return false;
    clear();
    // A reader already on "Parameters" reads it at once. An empty holding element has no children,
    // so the set stays empty and true is returned.
    if (reader->getNodeType() == XmlNodeType::Element)
    {
        if (reader->getNodeName() == parametersName())
            return readXml(reader, true, parametersName());
        if (reader->isEmptyElement())
            return true;
    }
    // Look for "Parameters" among the children of the holding element, passing over any other
    // elements with their contents, and stop where the holding element ends.
    s32 depth = 0;
    // depth counts the open non-empty elements below the holding one. In
    // <Player><Info><Parameters/></Info><Parameters>…, the inner Parameters is at depth 1 and
    // passed over, and the outer one at depth 0 is read.
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::Element)
        {
            if (depth == 0 && reader->getNodeName() == parametersName())
                return readXml(reader, true, parametersName());
            if (!reader->isEmptyElement())
                ++depth;
        }
        else if (type == XmlNodeType::ElementEnd)
        {
            // The holding element's own end tag takes depth to -1 and ends the search, leaving the
            // set empty.
            if (--depth < 0)
                return true;
        }
    }
    // The document ran out before either was found; the set stays empty and true is still
    // returned.
    return true;
}

bool CProfile::writeParameters(IXMLWriter* writer) const
{
    return writeXml(writer, false, parametersName(), true);
}

bool CProfile::save()
{
    // A profile without a store cannot be saved.
    return store && store->saveFileOf(this);
}
