// The build-list tabs of the game-play scene: for each tab type ("Apartment", "Commercial",
// "Service", "Municipal") the building names it lists, read from "scenes/TabsConfiguration.xml".
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"

class IXMLReader;

class GTabsConfig : public virtual CRefCounted
{
public:
    GTabsConfig() = default;

    // Replaces the tabs with those of the document.
    void read(IXMLReader& reader);

    // The entries of a type in document order; empty for a type without entries.
    const Array<NameId>& getEntries(NameId type) const;
    const Map<NameId, Array<NameId>>& getTabs() const { return tabs; }

private:
    Map<NameId, Array<NameId>> tabs;
};
