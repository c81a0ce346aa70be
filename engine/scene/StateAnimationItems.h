// State animation items: what a node state's lists hold. Each item acts on the state's node (its
// target), joins and leaves a scheduler, and reports the end of a run to its state with event 75.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/NameId.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/property/PropertyObject.h"
#include "engine/property/PropertySerializable.h"

class Base;
class BaseNode;
class CContentManager;
class CNodeState;
class CScheduler;
class IXMLReader;
class IXMLWriter;

// 75: an item's report to its state: reached its end (wrapped false) or looped (wrapped true).
class CAnimationFinishedEvent : public CEventOf<75, EVENT_ID_NODE>
{
public:
    CAnimationFinishedEvent(Base* reporter, s32 reportValue, bool hasWrapped)
        : CEventOf(EVENT_CATEGORY_NODE), item(reporter), value(reportValue), wrapped(hasWrapped)
    {
    }
    Base* item;
    s32 value;
    bool wrapped;
};

// The common base of the items. It handles no events of its own.
class Base : public CEventListener,
             public CPropertyObject,
             public IPropertySerializable,
             public CScheduledObject
{
public:
    static constexpr s32 TypeId = 0;

    Base();
    ~Base() override;

    virtual const StringW& getClassName() const;
    virtual const StringW& getTypeName() const;
    virtual s32 getTypeId() const;
    virtual bool isKindOf(s32 id) const;

    virtual void setTarget(BaseNode* node);
    // Moves the item to time ms and, with apply, sets the target's values of that time.
    virtual void seek(f32 time, bool apply) = 0;
    virtual f32 getCurrentTime() const = 0;
    virtual u32 getDuration() const = 0;
    // Joins scheduler (leaving any other) and runs; true.
    virtual bool start(CScheduler* scheduler);
    // Leaves the scheduler; with report, the end is reported to the state at once.
    virtual bool stop(bool finish, bool report);
    // Reads the item's attributes and content up to the closing elementName.
    virtual void readXml(IXMLReader* reader, BaseNode* sceneManager, CContentManager* contentManager,
                         const StringW& elementName) = 0;
    virtual void writeXml(IXMLWriter* writer, CContentManager* contentManager,
                          const StringW& elementName) const = 0;
    // A new item of the same class and settings, with no owner and no target.
    virtual Base* clone(BaseNode* node, BaseNode* sceneManager) const = 0;

    // The base's scheduled callback drops the item.
    bool onTimer(u32 elapsedMs) override;

    // Marks the run over and sends 75 {this, value, wrapped} to the owner; the owner's answer.
    bool postFinished(s32 value, bool wrapped);

    void setOwner(CNodeState* state) { owner = state; }
    CNodeState* getOwner() const { return owner; }
    BaseNode* getTarget() const { return target; }
    NameId getName() const { return name; }
    void setName(NameId itemName) { name = itemName; }
    bool isRunning() const { return running; }

protected:
    NameId name;
    CNodeState* owner = nullptr; // not a reference
    BaseNode* target = nullptr;  // not a reference
    bool running = false;
};
