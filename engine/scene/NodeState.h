// A node's named state: the animation items applied when it is entered (start animators), run over
// time on the scene's scheduler (animators) and applied when it ends or is left (end animators).
// The state counts its running animators and tells its node when it was entered (76) and when it
// ended or was left (77).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/NameId.h"
#include "engine/core/Types.h"
#include "engine/property/EventMap.h"
#include "engine/property/PropertyObject.h"
#include "engine/property/PropertySerializable.h"
#include "engine/scene/ListView.h"
#include "engine/scene/NodeEvents.h"

class Base;
class BaseNode;
class CContentManager;
class CNodeFactory;
class CNodeState;
class CScheduler;
class IXMLReader;
class IXMLWriter;

// 76: the state was entered.
class CStateEnteredEvent : public CEventOf<76, EVENT_ID_NODE>
{
public:
    CStateEnteredEvent(CNodeState* enteredState, NameId name)
        : CEventOf(EVENT_CATEGORY_NODE), state(enteredState), reportedName(name)
    {
    }
    CNodeState* state;
    NameId reportedName;
};

// 77: the state ended on its own (interrupted false) or was left while animators ran.
class CStateLeftEvent : public CEventOf<77, EVENT_ID_NODE>
{
public:
    CStateLeftEvent(CNodeState* leftState, NameId name, bool wasInterrupted)
        : CEventOf(EVENT_CATEGORY_NODE), state(leftState), reportedName(name), interrupted(wasInterrupted)
    {
    }
    CNodeState* state;
    NameId reportedName;
    bool interrupted;
};

// One of a state's item lists.
using StateItemList = ListView<Base*>;

// The name of a state or item as a scene file writes it: the text up to its first zero unit, each
// unit narrowed to its low byte; the empty name for empty text. Files repeat a few names over and
// over, so the last ones met are remembered (main thread only, like all loading).
NameId nameOfText(const StringW& text);

class CNodeState : public CPropertyObject, public CEventListener, public IPropertySerializable
{
public:
    explicit CNodeState(NameId stateName);
    ~CNodeState() override;

    CNodeState(const CNodeState&) = delete;
    CNodeState& operator=(const CNodeState&) = delete;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;

    // Makes node the target of every item.
    void setNode(BaseNode* owner);
    BaseNode* getNode() const { return node; }

    // Enters the state: 76, the start animators and the animators at time 0, then the animators
    // run on the scheduler. Without a scheduler nothing runs and no 77 follows.
    void start(CScheduler* scheduler, NameId reported = NameId());
    // Leaves the state: animators stopped, end animators applied once, 77 (interrupted) when
    // animators were still running.
    void stop(bool finish);
    void seekAnimators(u32 time, bool apply);
    bool onAnimatorFinished(CEvent* event);
    bool onEvent74(CEvent* event);
    // Sends 77 {this, reportedName, interrupted} to the node and returns its answer.
    bool postStateEnded(bool interrupted);

    // Each takes a reference and adopts the item; null is ignored.
    void addAnimator(Base* item);
    void addStartAnimator(Base* item);
    void addEndAnimator(Base* item);

    // Reads the items of the "State" element the reader stands on, up to its closing tag. Items
    // are made by type name through factory, the one the scene-file reader was given (without
    // one no item is made). The node is not read here: setNode gives it later.
    void readXml(IXMLReader* reader, BaseNode* sceneManager, BaseNode* owner, CContentManager* contentManager,
                 CNodeFactory* factory);
    void writeXml(IXMLWriter* writer, BaseNode* sceneManager, CContentManager* contentManager) const;
    // A new state with this one's name, NextState and clones of its items, for another node.
    CNodeState* clone(BaseNode* owner, BaseNode* sceneManager) const;

    NameId getName() const { return name; }
    NameId getNextState() const { return nextState; }
    void setNextState(NameId next) { nextState = next; }
    NameId getReportedName() const { return reportedName; }
    u32 getRunningAnimators() const { return runningAnimators; }
    bool isEndApplied() const { return endApplied; }
    // True while start runs (also when it is re-entered from the events it sends).
    bool isStarting() const { return startDepth > 0; }
    StateItemList getAnimators() const { return list(kAnimators); }
    StateItemList getStartAnimators() const { return list(kStartAnimators); }
    StateItemList getEndAnimators() const { return list(kEndAnimators); }

private:
    // The three lists live in one block, one after the other: animators, start animators, end
    // animators. ends[l] is the index one past list l.
    enum ListId : u32
    {
        kAnimators = 0,
        kStartAnimators = 1,
        kEndAnimators = 2,
    };
    u32 listBegin(ListId l) const { return l == kAnimators ? 0 : ends[l - 1]; }
    u32 listSize(ListId l) const { return ends[l] - listBegin(l); }
    Base* itemAt(ListId l, u32 index) const { return items[listBegin(l) + index]; }
    StateItemList list(ListId l) const { return StateItemList(items.getData() + listBegin(l), listSize(l)); }

    // Stops the animators and releases every item of the three lists.
    void clearItems();
    void adopt(ListId l, Base* item);
    void applyEndAnimators();
    // Seeks every item of the list to time 0 and applies it.
    void seekAll(ListId l);
    void postStateEntered();

    BaseNode* node = nullptr; // not a reference
    NameId name;
    NameId nextState;
    NameId reportedName;
    u32 runningAnimators = 0;
    bool endApplied = false;
    u32 startDepth = 0;
    Array<Base*> items; // one reference each
    u32 ends[3] = {0, 0, 0};
};
