// Sets property values of its target at once, through the target's property rows.
#pragma once

#include "engine/scene/PropertyIndices.h"
#include "engine/scene/StateAnimationItems.h"

class CPropertySet;

class SetProps : public Base
{
public:
    static constexpr s32 TypeId = 2;

    SetProps();
    ~SetProps() override;
    SetProps(const SetProps&) = delete;
    SetProps& operator=(const SetProps&) = delete;

    const StringW& getClassName() const override;
    const StringW& getTypeName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void setTarget(BaseNode* node) override;
    // Sets the values when apply is set; the time is of no account.
    void seek(f32 time, bool apply) override;
    f32 getCurrentTime() const override { return 0.0f; }
    u32 getDuration() const override { return 0; }
    void readXml(IXMLReader* reader, BaseNode* sceneManager, CContentManager* contentManager,
                 const StringW& elementName) override;
    void writeXml(IXMLWriter* writer, CContentManager* contentManager,
                  const StringW& elementName) const override;
    Base* clone(BaseNode* node, BaseNode* sceneManager) const override;

    void apply(bool apply) { seek(0.0f, apply); }
    // Never null: an item that read no values has an empty set.
    CPropertySet* getValues() const;
    const PropertyIndices& getPropertyIndices() const { return propertyIndices; }

private:
    u32 valueCount() const;

    PropertyIndices propertyIndices;
    // One reference. Made by the reading, or empty on first use: an item from a file then costs
    // one set, not an empty one thrown away.
    mutable CPropertySet* values = nullptr;
};
