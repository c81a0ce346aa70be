// A control with a caption and an image, handed to the template children named "Text" (a text
// node) and "Image" (a sprite) each time the template is instantiated.
#pragma once

#include "engine/core/String.h"
#include "engine/scene/ControlNode.h"

class CAtlasTexture;
class SpriteNode;
class TextNode;

class ButtonNode : public ControlNode
{
public:
    static constexpr s32 TypeId = 10;

    ButtonNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~ButtonNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Binds the "Text" and "Image" parts anew; only while linked to a scene manager.
    void instantiateTemplate() override;
    bool onDictionaryChanged(CEvent* event) override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Kept and shown once a "Text" part is bound.
    void setText(const StringW& value);
    const StringW& getText() const { return text; }
    // Keeps a reference; shown once an "Image" part is bound.
    void setImage(CAtlasTexture* value);
    CAtlasTexture* getImage() const { return image; }
    TextNode* getTextChild() const { return textChild; }
    SpriteNode* getImageChild() const { return imageChild; }

protected:
    StringW text;
    CAtlasTexture* image = nullptr; // one reference
    TextNode* textChild = nullptr;   // one reference
    SpriteNode* imageChild = nullptr; // one reference

private:
    void releaseParts();
};
