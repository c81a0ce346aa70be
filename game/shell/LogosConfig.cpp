// GLogosConfig: the reader of "logos/Logos.xml".
#include "game/shell/LogosConfig.h"

#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "engine/property/PropertyData.h"

// Appends to the lists without clearing them, so a second call adds duplicates. Reading stops at
// the "Logos" end tag or the end of the document, and elements other than "Logo" and "KVLogo" are
// passed over.
void GLogosConfig::read(IXMLReader* reader)
{
    if (!reader)
        return;
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        const StringW& name = reader->getNodeName();
        if (type == XmlNodeType::ElementEnd && name == u"Logos")
            return;
        if (type != XmlNodeType::Element)
            continue;
        if (name == u"Logo")
        {
            Logo logo;
            logo.image = String(reader->getAttributeValue(u"Image").c_str());
            // A missing Time gives 0, and the logos scene then moves past such a logo at its next
            // update.
            logo.time = reader->getAttributeValueAsInt(u"Time", 0);
            // Only the exact text "true" sets the flag; "True", "1" or an absent attribute leave
            // it false.
            logo.skippable = reader->getAttributeValue(u"Skippable") == u"true";
            logo.stretched = reader->getAttributeValue(u"Stretched") == u"true";
            // BgColor is parsed as hexadecimal text.
            logo.bgColor = Color(parseHexW(reader->getAttributeValue(u"BgColor").c_str()));
            logos.append(logo);
        }
        else if (name == u"KVLogo")
        {
            LinkedLogo logo;
            logo.image = String(reader->getAttributeValue(u"Image").c_str());
            logo.pos = parseVector2dW(reader->getAttributeValue(u"Pos").c_str());
            logo.url = String(reader->getAttributeValue(u"URL").c_str());
            linkedLogos.append(logo);
        }
    }
}
