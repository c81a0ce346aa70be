// The item base: joining and leaving a scheduler and reporting to the owning state.
#include "engine/scene/StateAnimationItems.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/NodeState.h"

Base::Base()
{
    // Each item starts with an interval of 20 for the scheduler it joins in start.
    setInterval(20);
}

Base::~Base() = default;

const StringW& Base::getClassName() const
{
    static const StringW className("Base");
    return className;
}

const StringW& Base::getTypeName() const
{
    return getClassName();
}

s32 Base::getTypeId() const
{
    return TypeId;
}

bool Base::isKindOf(s32 id) const
{
    // Only TypeId 0 matches here.
    return id == TypeId;
}

void Base::setTarget(BaseNode* node)
{
    target = node;
}

bool Base::start(CScheduler* scheduler)
{
    setScheduler(scheduler);
    running = true;
    return true;
}

bool Base::stop(bool, bool report)
{
    // The item leaves the scheduler whether or not the end is reported; without report the running
    // flag is left as it was and the call returns false.
    setScheduler(nullptr);
    if (!report)
        return false;
    running = false;
    return postFinished(0, false);
}

bool Base::onTimer(u32)
{
    return false;
}

bool Base::postFinished(s32 value, bool wrapped)
{
    running = false;
    // With no owner, or when the owner's event mask lacks the node category, nothing is sent and
    // the result is false; running has already been cleared.
    if (!owner || !(owner->getEventMask() & EVENT_CATEGORY_NODE))
        return false;
    RefPtr<CEvent> event(new CAnimationFinishedEvent(this, value, wrapped));
    return owner->onEvent(event.get());
}
