// A value inside a range, shown by a subclass through one virtual operation called on every change.
// Takes no input and posts no event. ProgressBarNode is the engine's ready-made bar; game classes
// derive from this one and draw the value their own way.
#pragma once

#include "engine/nodes/ValueRange.h"
#include "engine/scene/ControlNode.h"

class BaseProgressBarNode : public ControlNode
{
public:
    static constexpr s32 TypeId = 16;

    BaseProgressBarNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~BaseProgressBarNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    // Null: the class is only a base.
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void copyFrom(const BaseNode* other) override;
    // Loading stores the values as they are, without limits or a redraw.
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Shows the current value; called after every change of the range or the value.
    virtual void updateVisual();

    // Ignored unless below MaxValue.
    void setMinValue(f32 value);
    // Ignored unless above MinValue.
    void setMaxValue(f32 value);
    // Limited to the range.
    void setValue(f32 value);
    f32 getMinValue() const { return range.MinValue; }
    f32 getMaxValue() const { return range.MaxValue; }
    f32 getValue() const { return range.Value; }

protected:
    ValueRange range;
};

// The node as a progress bar (kind 16), else null.
inline BaseProgressBarNode* asProgressBarNode(BaseNode* node)
{
    return nodeCast<BaseProgressBarNode>(node);
}
