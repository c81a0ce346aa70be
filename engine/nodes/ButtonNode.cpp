/*
 * Keeps a caption and an atlas image, plus references to the template's "Text" and "Image"
 * children. Setters store the value first and push it to a child only if that child is bound, so
 * values set before the template exists are not lost. instantiateTemplate drops any previously
 * bound children, finds the new ones and pushes the stored values to them. Saving writes only a
 * non-empty caption and a non-null image.
 */
#include "engine/nodes/ButtonNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/SpriteSupport.h"
#include "engine/nodes/TextNode.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/property/PropertySet.h"

ButtonNode::ButtonNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

ButtonNode::~ButtonNode()
{
    // Drops the references to the bound children before the node's own image reference.
    releaseParts();
    if (image)
        image->drop();
    image = nullptr;
}

const PropertyTable& ButtonNode::getPropertyTable() const
{
    static const PropertyTable table =
        buildPropertyTable(ControlNode::getPropertyTable(),
                           {
                               makeAccessorRow<&ButtonNode::getText, &ButtonNode::setText>("Text"),
                               makeAccessorRow<&ButtonNode::getImage, &ButtonNode::setImage>("Image"),
                           });
    return table;
}

BaseNode* ButtonNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<ButtonNode>(this, parentNode, manager);
}

const StringW& ButtonNode::getTypeName() const
{
    static const StringW name("ButtonNode");
    return name;
}

const StringW& ButtonNode::getClassName() const
{
    return getTypeName();
}

s32 ButtonNode::getTypeId() const
{
    return TypeId;
}

bool ButtonNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

void ButtonNode::setText(const StringW& value)
{
    text = value;
    if (textChild)
        textChild->setText(text);
}

void ButtonNode::setImage(CAtlasTexture* value)
{
    // The stored image is what gets passed on, so the child always shows the same texture the
    // button holds.
    holdFrame(image, value);
    if (imageChild)
        imageChild->setAtlasTexture(image);
}

void ButtonNode::releaseParts()
{
    if (textChild)
        textChild->drop();
    textChild = nullptr;
    if (imageChild)
        imageChild->drop();
    imageChild = nullptr;
}

void ButtonNode::instantiateTemplate()
{
    if (!sceneManager)
        return;
    ControlNode::instantiateTemplate();
    // Dropping first keeps a second instantiation from leaving the references of the earlier parts
    // held.
    releaseParts();
    if (templateRoot)
    {
        static const NameId textName("Text");
        static const NameId imageName("Image");
        textChild = nodeCast<TextNode>(templateRoot->findChild(textName, 1));
        if (textChild)
            textChild->grab();
        imageChild = nodeCast<SpriteNode>(templateRoot->findChild(imageName, 1));
        if (imageChild)
            imageChild->grab();
    }
    // Stored values reach the freshly bound parts here; with no parts found, setText only
    // re-stores the caption.
    setText(text);
    if (imageChild)
        imageChild->setAtlasTexture(image);
}

bool ButtonNode::onDictionaryChanged(CEvent* event)
{
    // When the base does not handle the change, the stored caption is set on the text child again.
    // The method reports the event as unhandled in every case.
    if (!ControlNode::onDictionaryChanged(event) && textChild)
        textChild->setText(text);
    return false;
}

void ButtonNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    const ButtonNode* button = nodeCast<ButtonNode>(other);
    if (!button || button == this)
        return;
    // Uses the setters so that bound parts show the copied caption and image at once.
    setText(button->text);
    setImage(button->image);
}

void ButtonNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    // An empty caption or a null image is left out, so loading such a set keeps the defaults.
    if (!text.empty())
        properties->setStringW("Text", text);
    if (image)
        properties->set("Image", makeAtlasTextureValue(image));
}

void ButtonNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    // Properties that are absent leave the current values untouched.
    if (PropertyRef value = properties->get("Text"))
        setText(value->toWideText());
    if (PropertyRef value = properties->get("Image"))
        setImage(getAtlasTextureValue(value.get()));
}
