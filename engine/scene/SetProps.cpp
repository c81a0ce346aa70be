// SetProps: property values set on the target at once.
#include "engine/scene/SetProps.h"

#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrame.h"

SetProps::SetProps()
{
    setInterval(1);
}

SetProps::~SetProps()
{
    // The item holds one reference to its value set and gives it up here.
    if (values)
        values->drop();
}

CPropertySet* SetProps::getValues() const
{
    // The set is created on first request, even through a const item. valueCount does not create
    // it, so an item without values counts zero.
    if (!values)
        values = new CPropertySet();
    return values;
}

u32 SetProps::valueCount() const
{
    return values ? values->getCount() : 0;
}

const StringW& SetProps::getClassName() const
{
    static const StringW className("SetProps");
    return className;
}

const StringW& SetProps::getTypeName() const
{
    return getClassName();
}

s32 SetProps::getTypeId() const
{
    return TypeId;
}

bool SetProps::isKindOf(s32 id) const
{
    return id == TypeId || Base::isKindOf(id);
}

void SetProps::setTarget(BaseNode* node)
{
    target = node;
    // Property rows are looked up once per target here, so seek only indexes them. Without values
    // the indices are not rebuilt.
    if (target && valueCount() > 0)
        propertyIndices.build(target, values);
}

void SetProps::seek(f32, bool apply)
{
    if (!apply || !target)
        return;
    const PropertyTable& table = target->getPropertyTable();
    // Index j pairs with value j. The loop stops at the shorter of the two lists.
    for (u32 j = 0; j < propertyIndices.getSize() && j < valueCount(); ++j)
    {
        s32 index = propertyIndices[j];
        // An index that is negative or past the end of the target's table is skipped. That value
        // is left out instead of being set.
        if (index < 0 || static_cast<u32>(index) >= table.getSize())
            continue;
        // The value object itself, not a copy.
        table[static_cast<u32>(index)].setter(target, values->getAt(static_cast<s32>(j)));
    }
}

void SetProps::readXml(IXMLReader* reader, BaseNode*, CContentManager* contentManager,
                       const StringW& elementName)
{
    CPropertySet* set = new CPropertySet(contentManager);
    if (reader)
        set->readXml(reader, true, elementName);
    // A new read replaces the whole set. The old indices point at positions in the old set, so
    // they are cleared and rebuilt for the current target.
    if (values)
        values->drop();
    values = set;
    propertyIndices.clear();
    if (target && valueCount() > 0)
        propertyIndices.build(target, values);
}

void SetProps::writeXml(IXMLWriter* writer, CContentManager*, const StringW& elementName) const
{
    if (!writer)
        return;
    // An unnamed item writes no Name attribute, because a null attribute name is passed.
    StringW itemName = name.isEmpty() ? StringW() : StringW(name.getName().c_str());
    writer->writeElement(elementName.c_str(), false, u"Type", getClassName().c_str(),
                         name.isEmpty() ? nullptr : u"Name", itemName.c_str());
    writer->writeLineBreak();
    if (values)
        values->writeXml(writer, false, elementName, false);
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
}

Base* SetProps::clone(BaseNode*, BaseNode*) const
{
    // The copy gets the name and its own clone of the values, but no target or indices. It sets
    // nothing until setTarget is called on it.
    SetProps* copy = new SetProps();
    copy->name = name;
    if (values)
        copy->values = values->clone().detach();
    return copy;
}
