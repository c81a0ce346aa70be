// One set of settings kept by the profile store: a player's profile, the settings shared by the
// players of the account, the machine-wide settings or the defaults of one of these.
#pragma once

#include "engine/core/String.h"
#include "engine/property/PropertySet.h"

class CProfileStore;
class IXMLReader;
class IXMLWriter;

class CProfile : public CPropertySet
{
public:
    // store saves the profile (not a counted reference); name is empty for the setting sets.
    explicit CProfile(CProfileStore* store, const StringW& name = StringW());

    const StringW& getName() const { return name; }
    CProfileStore* getStore() const { return store; }

    // Empties the set, then reads its "Parameters" element. The reader stands on the element that
    // holds it (or on "Parameters" itself); reading stops at the end of either. False for a null reader.
    bool readParameters(IXMLReader* reader);
    // Writes the set inside a "Parameters" element.
    bool writeParameters(IXMLWriter* writer) const;
    // Asks the store to save the file that holds this profile; false without a store.
    bool save();

private:
    StringW name;
    CProfileStore* store;
};
