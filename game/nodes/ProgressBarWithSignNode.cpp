// GProgressBarWithSignNode: the sign's scale and place along the knob's edge.
#include "game/nodes/ProgressBarWithSignNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each name is built once, on its first call, and the same object is handed to every later lookup.
const NameId& slidingSignAreaName()
{
    static const NameId name("SlidingSignArea");
    return name;
}

const NameId& scalingSignAreaName()
{
    static const NameId name("ScalingSignArea");
    return name;
}

const NameId& signName()
{
    static const NameId name("Sign");
    return name;
}
} // namespace

GProgressBarWithSignNode::GProgressBarWithSignNode(const ContentRef& ref, BaseNode* parentNode,
                                                   BaseNode* manager)
    : ProgressBarNode(ref, parentNode, manager)
{
}

GProgressBarWithSignNode::~GProgressBarWithSignNode() = default;

BaseNode* GProgressBarWithSignNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GProgressBarWithSignNode>(this, parentNode, manager);
}

const StringW& GProgressBarWithSignNode::getTypeName() const
{
    static const StringW name(u"GProgressBarWithSignNode");
    return name;
}

const StringW& GProgressBarWithSignNode::getClassName() const
{
    return getTypeName();
}

s32 GProgressBarWithSignNode::getTypeId() const
{
    return TypeId;
}

bool GProgressBarWithSignNode::isKindOf(s32 id) const
{
    return id == TypeId || ProgressBarNode::isKindOf(id);
}

// Called after load and again after template instantiation, so parts that exist only once the
// template is built get bound on the second call.
void GProgressBarWithSignNode::bindSignParts()
{
    scalingSignArea.assign(findChild(scalingSignAreaName(), 1));
    slidingSignArea.assign(findChild(slidingSignAreaName(), 1));
    sign.assign(findChild(signName(), 1));
}

void GProgressBarWithSignNode::postLoad()
{
    ProgressBarNode::postLoad();
    bindSignParts();
}

void GProgressBarWithSignNode::instantiateTemplate()
{
    // Without a scene manager nothing is bound, measured or redrawn, and the zone fields keep
    // their previous values.
    if (!sceneManager)
        return;
    ProgressBarNode::instantiateTemplate();
    bindSignParts();
    // Only parts still unbound after the node's own children are searched are taken from the
    // template root; parts already found are never replaced.
    if (BaseNode* root = getTemplateRoot())
    {
        if (!scalingSignArea)
            scalingSignArea.assign(root->findChild(scalingSignAreaName(), 1));
        if (!slidingSignArea)
            slidingSignArea.assign(root->findChild(slidingSignAreaName(), 1));
        if (!sign)
            sign.assign(root->findChild(signName(), 1));
    }
    if (BaseNode* area = scalingSignArea.get())
    {
        // A zone spans from its x position to that plus its width: a scaling area at x 20, 60
        // wide, gives scalingStart 20 and scalingEnd 80.
        scalingEnd = area->getPosition().x + area->getBounds().x;
        scalingStart = area->getPosition().x;
    }
    if (BaseNode* area = slidingSignArea.get())
    {
        // In signFactor the sign grows from slidingStart up to scalingStart and shrinks from
        // scalingEnd up to slidingEnd.
        slidingStart = area->getPosition().x;
        slidingEnd = area->getPosition().x + area->getBounds().x;
    }
    // updateVisual places the sign relative to this rest height, so it must be read before the
    // first redraw.
    if (BaseNode* node = sign.get())
        signBaseY = node->getPosition().y;
    // Coinciding edges would divide by zero below.
    if (std::fabs(scalingStart - slidingStart) < 0.00001f)
    {
        scalingStart = 1.0f;
        slidingStart = 0.0f;
    }
    if (std::fabs(slidingEnd - scalingEnd) < 0.00001f)
    {
        // As above, the shrink divisor becomes 1.
        slidingEnd = 1.0f;
        scalingEnd = 0.0f;
    }
    // Redraws at once so the sign reflects the newly measured zones.
    updateVisual();
}

f32 GProgressBarWithSignNode::signFactor(f32 k) const
{
    f32 t;
    // With sliding 0..100 and scaling 20..80: k 10 gives 0.5, k 50 gives 1, k 90 gives 1 - 10/20 =
    // 0.5, and k -5 or 120 gives a negative t.
    if (k < scalingStart)
        t = (k - slidingStart) / (scalingStart - slidingStart);
    else if (k <= scalingEnd)
        t = 1.0f;
    else
        t = 1.0f - (k - scalingEnd) / (slidingEnd - scalingEnd);
    // A negative t and a NaN t both fail this test and give 0, so the result always lies in [0,
    // 1].
    if (!(t >= 0.0f))
        return 0.0f;
    return std::min(t, 1.0f);
}

void GProgressBarWithSignNode::updateVisual()
{
    // The base drawing comes first; the sign is then placed from the knob's position and bounds as
    // they stand afterwards.
    ProgressBarNode::updateVisual();
    BaseNode* signNode = sign.get();
    BaseNode* knob = Knob.get();
    if (!signNode || !knob)
        return;
    // The knob's leading edge in the parent's space: its x plus its width.
    const f32 k = knob->getPosition().x + knob->getBounds().x;
    const f32 t = signFactor(k);
    // The width snaps to full at t 0.5 while the height follows t: t 0.3 scales by (0.3, 0.3), t
    // 0.6 by (1, 0.6).
    signNode->setScale(Vector3(t < 0.5f ? t : 1.0f, t, 1.0f));
    const Vector3 old = signNode->getPosition();
    // The sign moves down by half of its lost height: 40 high at t 0.5 gives signBaseY + 10. Its
    // depth is kept.
    signNode->setPosition(Vector3(k, signNode->getBounds().y * (1.0f - t) * 0.5f + signBaseY, old.z));
}
