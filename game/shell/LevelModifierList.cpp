// GLevelModifierList: the list reader and the installed modifier factory.
#include "game/shell/LevelModifierList.h"

#include "engine/io/XMLReader.h"
#include "game/shell/GameNames.h"

namespace
{
LevelModifierCreator modifierCreator = nullptr;
} // namespace

void GLevelModifier::read(IXMLReader& reader)
{
    value = reader.getAttributeValueAsFloat(GameNames::Value, 0.0f);
}

void setLevelModifierCreator(LevelModifierCreator creator)
{
    modifierCreator = creator;
}

GLevelModifier* createLevelModifier(const StringW& type)
{
    return modifierCreator ? modifierCreator(type) : nullptr;
}

GLevelModifierList::~GLevelModifierList()
{
    clear();
}

void GLevelModifierList::clear()
{
    for (GLevelModifier* modifier : modifiers)
        modifier->drop();
    modifiers.clear();
}

void GLevelModifierList::read(IXMLReader* reader, const StringW& elementName)
{
    clear();
    if (!reader)
        return;
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == elementName)
            return;
        if (type != XmlNodeType::Element || !(reader->getNodeName() == u"Modifier"))
            continue;
        GLevelModifier* modifier = createLevelModifier(reader->getAttributeValue(u"Type"));
        if (!modifier)
            continue;
        modifier->read(*reader);
        modifiers.append(modifier);
    }
}

void GLevelModifierList::applyAll(GLevelConfig& config) const
{
    for (const GLevelModifier* modifier : modifiers)
        modifier->apply(config);
}
