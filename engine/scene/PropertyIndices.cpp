// PropertyIndices: the target's row for each value, by name.
#include "engine/scene/PropertyIndices.h"

#include "engine/property/PropertyObject.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"

void PropertyIndices::clear()
{
    more.clear();
    size = 0;
}

void PropertyIndices::build(BaseNode* target, const CPropertySet* values)
{
    if (!target || !values)
    {
        clear();
        return;
    }
    const PropertyTable& table = target->getPropertyTable();
    const u32 count = values->getCount();
    // Built again whenever the target changes: a list of the right length is written over.
    s32* indices = inlineIndices;
    if (count > kInline)
    {
        if (more.getSize() != count)
        {
            more.clear();
            more.reallocate(count);
            for (u32 j = 0; j < count; ++j)
                more.append(0);
        }
        indices = more.getData();
    }
    else
    {
        more.clear();
    }
    size = count;
    for (u32 j = 0; j < count; ++j)
        indices[j] = findPropertyIndex(table, values->getNameAt(j));
}
