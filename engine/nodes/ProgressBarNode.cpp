/*
 * Implements the ready-made progress bar: the property table extends the base's rows with
 * KnobType, which save writes only when non-zero and load reads only when present. After a load,
 * and again after a template is instantiated, the node binds its SlidingArea and Knob parts by
 * name, and on instantiation it falls back to the template root's children. updateVisual then lays
 * the knob out in the area along the axis isHorizontalArea picks from the area's bounds, placing
 * the value by range.fraction().
 */
#include "engine/nodes/ProgressBarNode.h"

#include "engine/property/PropertySet.h"

namespace
{
const NameId& slidingAreaName()
{
    static const NameId name("SlidingArea");
    return name;
}

const NameId& knobName()
{
    static const NameId name("Knob");
    return name;
}
} // namespace

ProgressBarNode::ProgressBarNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseProgressBarNode(ref, parentNode, manager)
{
}

ProgressBarNode::~ProgressBarNode() = default;

const PropertyTable& ProgressBarNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(BaseProgressBarNode::getPropertyTable(),
                                                          {
                                                              makeFieldRow<&ProgressBarNode::KnobType>("KnobType"),
                                                          });
    return table;
}

BaseNode* ProgressBarNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<ProgressBarNode>(this, parentNode, manager);
}

const StringW& ProgressBarNode::getTypeName() const
{
    static const StringW name("ProgressBarNode");
    return name;
}

const StringW& ProgressBarNode::getClassName() const
{
    return getTypeName();
}

s32 ProgressBarNode::getTypeId() const
{
    return TypeId;
}

bool ProgressBarNode::isKindOf(s32 id) const
{
    return id == TypeId || BaseProgressBarNode::isKindOf(id);
}

void ProgressBarNode::updateVisual()
{
    // Either part may be unbound or gone; then the knob is left where it is.
    BaseNode* knob = Knob.get();
    BaseNode* area = SlidingArea.get();
    if (!knob || !area)
        return;
    const f32 fraction = range.fraction();
    const Vector3 areaSize = area->getBounds();
    const bool horizontal = isHorizontalArea(areaSize);
    Vector3 position = knob->getPosition();
    Vector3 size = knob->getBounds();
    // start and length alias the chosen axis of the local copies, so the assignments below edit
    // position and size before they are written back.
    f32& start = horizontal ? position.x : position.y;
    f32& length = horizontal ? size.x : size.y;
    const f32 areaStart = horizontal ? area->getPosition().x : area->getPosition().y;
    const f32 areaLength = horizontal ? areaSize.x : areaSize.y;
    // Type 1 grows from the area's start: an area at 10 of length 200 with fraction 0.25 gives a
    // knob at 10 of length 50, and only this branch rewrites the knob's bounds.
    if (KnobType == 1)
    {
        start = areaStart;
        length = areaLength * fraction;
        knob->setBounds(size);
    }
    else
    {
        // A sliding knob keeps its length and travels the rest of the area: length 40 in that area
        // at fraction 0.25 starts at 10 + 160 × 0.25 = 50.
        start = areaStart + (areaLength - length) * fraction;
    }
    knob->setPosition(position);
}

void ProgressBarNode::postLoad()
{
    BaseProgressBarNode::postLoad();
    SlidingArea.assign(findChild(slidingAreaName(), 1));
    Knob.assign(findChild(knobName(), 1));
}

void ProgressBarNode::instantiateTemplate()
{
    // Without a scene manager neither the base nor the parts are touched.
    if (!sceneManager)
        return;
    BaseProgressBarNode::instantiateTemplate();
    BaseNode* area = findChild(slidingAreaName(), 1);
    BaseNode* knob = findChild(knobName(), 1);
    // A part missing among the bar's own children is looked up under the template root, if there
    // is one.
    if (!area && templateRoot)
        area = templateRoot->findChild(slidingAreaName(), 1);
    if (!knob && templateRoot)
        knob = templateRoot->findChild(knobName(), 1);
    SlidingArea.assign(area);
    Knob.assign(knob);
    updateVisual();
}

void ProgressBarNode::copyFrom(const BaseNode* other)
{
    BaseProgressBarNode::copyFrom(other);
    // Self-copies and sources of another type keep KnobType as it is.
    if (const ProgressBarNode* bar = nodeCast<ProgressBarNode>(other); bar && bar != this)
        KnobType = bar->KnobType;
}

void ProgressBarNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseProgressBarNode::saveProperties(properties);
    // Zero is not written, so a load without the key keeps the current KnobType.
    if (KnobType != 0)
        properties->setInt("KnobType", KnobType);
}

void ProgressBarNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseProgressBarNode::loadProperties(properties);
    if (PropertyRef value = properties->get("KnobType"))
        KnobType = getIntValue(value.get());
}
