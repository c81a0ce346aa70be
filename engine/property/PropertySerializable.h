// The property-set form of an object: what it writes into and reads from a CPropertySet (scene
// files keep node properties this way; fonts keep their settings this way).
#pragma once

class CPropertySet;

class IPropertySerializable
{
public:
    virtual ~IPropertySerializable() = default;

    // Adds the object's values that differ from its defaults. The interface's own does nothing.
    virtual void saveProperties(CPropertySet* properties) const;
    // Takes the values present in the set; absent ones leave their fields as they are.
    virtual void loadProperties(const CPropertySet* properties);
};

inline void IPropertySerializable::saveProperties(CPropertySet*) const {}
inline void IPropertySerializable::loadProperties(const CPropertySet*) {}
