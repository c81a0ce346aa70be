// UniqUpgradeDescription: the "UniqUpgrade" element reader.
#include "game/shell/UniqUpgradeDescription.h"

#include "engine/io/XMLReader.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameNames.h"

void UniqUpgradeDescription::read(IXMLReader& reader)
{
    // Every child element carries its value in this one attribute.
    const StringW& key = GameNames::Value;
    while (reader.read())
    {
        if (isElementEnd(reader, u"UniqUpgrade"))
            return;
        // Text and other non-element nodes are skipped, and unknown element names fall through
        // every test unchanged.
        if (reader.getNodeType() != XmlNodeType::Element)
            continue;
        const StringW& element = reader.getNodeName();
        if (element == u"Name")
            name = readNameAttribute(reader, key);
        else if (element == u"Type")
            type = readNameAttribute(reader, key);
        else if (element == u"AllowedFromLevel")
            allowedFromLevel = reader.getAttributeValueAsInt(key, 0);
        else if (element == u"UniqUpIncomeBonus")
            incomeBonus = reader.getAttributeValueAsInt(key, 0);
        else if (element == u"UniqUpGuestsBonus")
            guestsBonus = reader.getAttributeValueAsInt(key, 0);
        else if (element == u"UniqUp3Bonus")
            thirdBonus = reader.getAttributeValueAsInt(key, 0);
        else if (element == u"BuildingTypes")
            buildingTypes = readNameListAttribute(reader, key);
        else if (element == u"Build")
            readBuild(reader);
        else if (element == u"Description")
            description = reader.getAttributeValue(key);
    }
}

void UniqUpgradeDescription::readBuild(IXMLReader& reader)
{
    readChildElements(reader, [&] {
        const StringW& child = reader.getNodeName();
        // Read before the name test, so Time, Workers and every cost child use the same attribute,
        // defaulting to 0.
        const s32 value = reader.getAttributeValueAsInt(GameNames::Value, 0);
        if (child == u"Time")
            buildTime = value;
        else if (child == u"Workers")
            buildWorkers = value;
        else
            buildCosts[NameId(String(child.c_str()))] = atLeastZero(value, kObjectsDocument, child);
    });
}
