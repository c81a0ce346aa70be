// The shared pieces of the configuration readers.
#include "game/shell/ConfigReading.h"

#include "engine/core/Logger.h"
#include "engine/core/TextConversions.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameUtilities.h"

#include <cmath>

NameId readNameAttribute(const IXMLReader& reader, const StringW& attribute)
{
    const StringW& text = reader.getAttributeValue(attribute);
    return text.empty() ? NameId() : NameId(String(text.c_str()));
}

bool readFlagAttribute(const IXMLReader& reader, const StringW& attribute)
{
    return reader.getAttributeValue(attribute) == u"true";
}

Array<NameId> readNameListAttribute(const IXMLReader& reader, const StringW& attribute)
{
    return splitNameList(String(reader.getAttributeValue(attribute).c_str()), true);
}

f32 readFiniteFloatAttribute(const IXMLReader& reader, const StringW& attribute, f32 whenAbsent, const char* document)
{
    const f32 value = reader.getAttributeValueAsFloat(attribute, whenAbsent);
    if (std::isfinite(value))
        return value;
    logConfigProblem(document, reader.getNodeName(), "value not finite, the default is kept");
    return whenAbsent;
}

void skipElement(IXMLReader& reader)
{
    if (reader.getNodeType() != XmlNodeType::Element || reader.isEmptyElement())
        return;
    // Names may repeat inside: count the open elements rather than look for the first end tag.
    u32 depth = 1;
    while (depth > 0 && reader.read())
    {
        if (reader.getNodeType() == XmlNodeType::Element && !reader.isEmptyElement())
            ++depth;
        else if (reader.getNodeType() == XmlNodeType::ElementEnd)
            --depth;
    }
}

void logConfigProblem(const char* document, const StringW& element, const char* text, s32 level)
{
    String line(document);
    line.append(": ");
    line.append(String(element.c_str()));
    line.append(": ");
    line.append(text);
    CLogger::getInstance()->log(line, level);
}

s32 readIntValue(const IXMLReader& reader, s32 whenAbsent)
{
    return reader.getAttributeValueAsInt(GameNames::Value, whenAbsent);
}

IntPair readValueRangeAttribute(const IXMLReader& reader, const StringW& attribute, const char* document)
{
    bool mended = false;
    const IntPair range = parseValueRange(reader.getAttributeValue(attribute).c_str(), &mended);
    if (mended)
    {
        String text(attribute.c_str());
        text.append(" below 0 or reversed, read as ");
        text.append(String(range.first));
        text.append(";");
        text.append(String(range.second));
        logConfigProblem(document, reader.getNodeName(), text.c_str());
    }
    return range;
}

s32 atLeastZero(s32 value, const char* document, const StringW& element)
{
    if (value >= 0)
        return value;
    logConfigProblem(document, element, "below 0, read as 0");
    return 0;
}
