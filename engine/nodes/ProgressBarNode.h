// The engine's ready-made progress bar: a knob over a sliding area that either slides along the
// area or grows with the value. The two parts are the bar's own children "SlidingArea" and "Knob",
// or else those of its template.
#pragma once

#include "engine/nodes/BaseProgressBarNode.h"

class ProgressBarNode : public BaseProgressBarNode
{
public:
    static constexpr s32 TypeId = 17;

    ProgressBarNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~ProgressBarNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void copyFrom(const BaseNode* other) override;
    // Binds the parts among the direct children.
    void postLoad() override;
    // Binds the parts among the direct children, else the template's, and redraws.
    void instantiateTemplate() override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;
    void updateVisual() override;

    // 1: the knob starts at the area's start and its length follows the value; otherwise a knob of
    // fixed length slides. Takes effect at the next change.
    s32 getKnobType() const { return KnobType; }
    void setKnobType(s32 value) { KnobType = value; }
    BaseNode* getSlidingArea() const { return SlidingArea.get(); }
    BaseNode* getKnob() const { return Knob.get(); }

protected:
    // Descendants of the bar, held weakly: they are the children's.
    NodeWeakPtr<BaseNode> SlidingArea;
    NodeWeakPtr<BaseNode> Knob;
    s32 KnobType = 0;
};
