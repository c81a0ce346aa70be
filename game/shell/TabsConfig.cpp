// GTabsConfig: the "TabsConfiguration" reader.
#include "game/shell/TabsConfig.h"

#include "engine/io/XMLReader.h"
#include "game/shell/ConfigReading.h"

void GTabsConfig::read(IXMLReader& reader)
{
    // Cleared first, so a second read replaces rather than adds.
    tabs.clear();
    while (reader.read())
    {
        // Stops at the closing tag, leaving the reader there for the caller.
        if (isElementEnd(reader, u"TabsConfiguration"))
            return;
        if (!isElementStart(reader, u"Tab"))
            continue;
        const NameId type = readNameAttribute(reader, StringW(u"Type"));
        readChildElements(reader, [&] {
            if (reader.getNodeName() == u"Button")
                tabs[type].append(readNameAttribute(reader, StringW(u"Template")));
        });
    }
}

const Array<NameId>& GTabsConfig::getEntries(NameId type) const
{
    // A static empty array lets an unknown type still return a reference.
    static const Array<NameId> none;
    auto it = tabs.find(type);
    return it != tabs.end() ? it->value : none;
}
