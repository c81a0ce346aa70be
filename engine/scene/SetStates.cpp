// SetStates: states put on the target's children or on named descendants.
#include "engine/scene/SetStates.h"

#include "engine/core/RefCounted.h"
#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"

SetStates::SetStates()
{
    setInterval(1);
}

SetStates::~SetStates() = default;

const StringW& SetStates::getClassName() const
{
    static const StringW className("SetStates");
    return className;
}

const StringW& SetStates::getTypeName() const
{
    return getClassName();
}

s32 SetStates::getTypeId() const
{
    return TypeId;
}

bool SetStates::isKindOf(s32 id) const
{
    return id == TypeId || Base::isKindOf(id);
}

void SetStates::seek(f32, bool apply)
{
    if (!apply || !target)
        return;
    // A state entered here may have its handlers clear the states of the target: that takes this
    // item's target away and may release the item, so it holds itself and looks again each time.
    RefPtr<SetStates> hold = RefPtr<SetStates>::shared(this);
    // The target is checked again before each entry and each name, because a handler may have
    // taken it away.
    for (u32 e = 0; e < entries.getSize() && target; ++e)
    {
        const NameId state = entries[e].state;
        if (state.isEmpty())
            continue;
        if (entries[e].children.isEmpty())
        {
            // An entry that lists no names reaches the target in one call rather than one lookup
            // per name.
            target->setStateRecursive(state, nullptr, 1);
            continue;
        }
        for (u32 k = 0; k < entries[e].children.getSize() && target; ++k)
        {
            // A name that finds no node is skipped without error.
            if (BaseNode* child = target->findChild(entries[e].children[k], -1))
                child->setState(state, nullptr, NameId());
        }
    }
}

void SetStates::readXml(IXMLReader* reader, BaseNode*, CContentManager*, const StringW& elementName)
{
    // A read always starts from an empty list. With a null reader or an empty element, the item
    // ends with no entries.
    entries.clear();
    if (!reader || reader->isEmptyElement())
        return;
    static const StringW stateElement(u"State");
    static const StringW nameAttribute(u"Name");
    static const StringW childrenAttribute(u"Children");
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // Reading stops at the closing tag that carries this item's element name. Elements other
        // than State in between are passed over.
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == elementName)
            break;
        if (type != XmlNodeType::Element || !(reader->getNodeName() == stateElement))
            continue;
        const NameId stateName = nameOfText(reader->getAttributeValue(nameAttribute));
        // A State element without a Name gives no entry, so no entry ever holds an empty state.
        if (stateName.isEmpty())
            continue;
        // Filled in place: a copy would copy its list of children too.
        entries.append(Entry());
        Entry& entry = entries.getLast();
        entry.state = stateName;
        const StringW& children = reader->getAttributeValue(childrenAttribute);
        // An absent or empty Children attribute leaves the list empty, meaning the direct
        // children. writeXml joins the names with ';'.
        if (!children.empty())
            entry.children = splitNameList(String(children.c_str()), true);
    }
}

void SetStates::writeXml(IXMLWriter* writer, CContentManager*, const StringW& elementName) const
{
    if (!writer)
        return;
    StringW itemName = name.isEmpty() ? StringW() : StringW(name.getName().c_str());
    writer->writeElement(elementName.c_str(), false, u"Type", getClassName().c_str(),
                         name.isEmpty() ? nullptr : u"Name", itemName.c_str());
    writer->writeLineBreak();
    for (const Entry& entry : entries)
    {
        // An entry with an empty state is left out of the file, just as the reader never makes
        // one.
        if (entry.state.isEmpty())
            continue;
        String children;
        for (u32 k = 0; k < entry.children.getSize(); ++k)
        {
            if (k > 0)
                children.append(";");
            children.append(entry.children[k].getName());
        }
        // Children is written even when empty, and the reader takes an empty value as no names.
        // For example, state Open with names A and B is written as Name="Open" Children="A;B".
        writer->writeElement(u"State", true, u"Name", StringW(entry.state.getName().c_str()).c_str(),
                             u"Children", StringW(children.c_str()).c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
}

Base* SetStates::clone(BaseNode*, BaseNode*) const
{
    SetStates* copy = new SetStates();
    copy->name = name;
    // The entries are copied by value, names included. The target is not copied, so the copy does
    // nothing until it is given one.
    copy->entries = entries;
    return copy;
}
