// Puts states on the children of its target, or on named descendants of it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/scene/StateAnimationItems.h"

class SetStates : public Base
{
public:
    static constexpr s32 TypeId = 3;

    struct Entry
    {
        NameId state;
        // Descendants to set the state on; empty: the target's direct children as a group.
        Array<NameId> children;
    };

    SetStates();
    ~SetStates() override;

    const StringW& getClassName() const override;
    const StringW& getTypeName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Sets the states when apply is set; the time is of no account.
    void seek(f32 time, bool apply) override;
    f32 getCurrentTime() const override { return 0.0f; }
    u32 getDuration() const override { return 0; }
    void readXml(IXMLReader* reader, BaseNode* sceneManager, CContentManager* contentManager,
                 const StringW& elementName) override;
    void writeXml(IXMLWriter* writer, CContentManager* contentManager,
                  const StringW& elementName) const override;
    Base* clone(BaseNode* node, BaseNode* sceneManager) const override;

    void apply(bool apply) { seek(0.0f, apply); }
    const Array<Entry>& getEntries() const { return entries; }

private:
    Array<Entry> entries;
};
