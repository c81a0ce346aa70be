// CNodeState: entering and leaving a state, counting its animators' reports, and its XML form.
#include "engine/scene/NodeState.h"

#include "engine/core/Scheduler.h"
#include "engine/io/ContentRef.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/StateAnimationItems.h"

namespace
{
const StringW kStateElement(u"State");
const StringW kAnimatorElement(u"Animator");
const StringW kStartAnimatorElement(u"StartAnimator");
const StringW kEndAnimatorElement(u"EndAnimator");

StringW nameText(NameId name)
{
    return StringW(name.getName().c_str());
}

const StringW kTypeAttribute(u"Type");
const StringW kNameAttribute(u"Name");

// The text of the attribute at index, or the empty text for -1.
const StringW& attributeText(IXMLReader* reader, s32 index)
{
    return index < 0 ? getEmptyStringW() : reader->getAttributeValue(u32(index));
}
} // namespace

NameId nameOfText(const StringW& text)
{
    // Empty text returns before the cache is touched, which is why an empty slot can never match
    // below.
    if (text.empty())
        return NameId();
    // Longer texts are rarely names met again; they go to the registry each time.
    constexpr u32 kLongestRemembered = 32;
    // For example, a 32-unit text is cached, while a 33-unit text builds a new name on every call.
    if (text.length() > kLongestRemembered)
        return NameId(String(text.c_str()));
    struct Remembered
    {
        StringW text;
        NameId name;
    };
    static Remembered remembered[64];
    // Each unit is xored in and then multiplied. The high half is folded into the low half, and
    // the low 6 bits pick one of the 64 slots. Texts that share a slot replace each other.
    u32 hash = 2166136261u;
    for (u32 i = 0; i < text.length(); ++i)
        hash = (hash ^ u32(text[i])) * 16777619u;
    Remembered& slot = remembered[(hash ^ (hash >> 16)) & 63];
    // An empty slot never matches: the text is not empty.
    if (!(slot.text == text))
    {
        // On a miss the slot gets the new name first and then its text, so a later lookup of the
        // same text finds both.
        slot.name = NameId(String(text.c_str()));
        slot.text = text;
    }
    return slot.name;
}

CNodeState::CNodeState(NameId stateName) : name(stateName)
{
    // The event map handles 74 and 75; the categories here decide which events reach onEvent at
    // all.
    eventMask |= EVENT_CATEGORY_NODE | EVENT_CATEGORY_GAME;
}

CNodeState::~CNodeState()
{
    clearItems();
}

const PropertyTable& CNodeState::getPropertyTable() const
{
    static const PropertyTable table =
        buildPropertyTable(CPropertyObject::getPropertyTable(), {makeFieldRow<&CNodeState::name>("Name")});
    return table;
}

const EventMap& CNodeState::getEventMap()
{
    static const EventMap map =
        buildEventMap(nullptr, {
                                   {74, &callEventMethod<CNodeState, &CNodeState::onEvent74>},
                                   {75, &callEventMethod<CNodeState, &CNodeState::onAnimatorFinished>},
                               });
    return map;
}

bool CNodeState::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

void CNodeState::setNode(BaseNode* owner)
{
    node = owner;
    // Items adopted later get the node in adopt.
    for (Base* item : items)
        item->setTarget(owner);
}

void CNodeState::postStateEntered()
{
    // A node that does not listen to the node category gets no 76.
    if (!node || !(node->getEventMask() & EVENT_CATEGORY_NODE))
        return;
    RefPtr<CEvent> event(new CStateEnteredEvent(this, reportedName));
    node->deliverEvent(DELIVER_HANDLE, event.get());
}

bool CNodeState::postStateEnded(bool interrupted)
{
    if (!node || !(node->getEventMask() & EVENT_CATEGORY_NODE))
        return false;
    RefPtr<CEvent> event(new CStateLeftEvent(this, reportedName, interrupted));
    // The node's answer is passed back to the caller. Without a node, or when the node filters the
    // category out, the result is false.
    return node->deliverEvent(DELIVER_HANDLE, event.get());
}

void CNodeState::start(CScheduler* scheduler, NameId reported)
{
    // The events sent below may release the state (a node clearing its states), or start it again.
    RefPtr<CNodeState> hold = RefPtr<CNodeState>::shared(this);
    // A counter rather than a flag, so isStarting stays true until the outermost start returns,
    // even when a handler calls start again.
    ++startDepth;
    // With an empty reported name, 76 and 77 carry the state's own name; otherwise they carry the
    // one given.
    reportedName = reported.isEmpty() ? name : reported;
    postStateEntered();
    // Cleared so that the next stop, or the last animator's finish, applies the end animators
    // again.
    endApplied = false;
    seekAll(kStartAnimators);
    seekAll(kAnimators);
    if (!scheduler)
    {
        // With the count at zero, a later stop sends no 77 and stray 75 reports are ignored.
        runningAnimators = 0;
    }
    else
    {
        // The count is set before any animator starts, so a 75 sent during start is counted down.
        runningAnimators = listSize(kAnimators);
        for (u32 i = 0; i < listSize(kAnimators); ++i)
            RefPtr<Base>::shared(itemAt(kAnimators, i))->start(scheduler);
        // With no animators nothing will report, so 77 (not interrupted) is sent at once.
        if (listSize(kAnimators) == 0)
            postStateEnded(false);
    }
    --startDepth;
}

void CNodeState::applyEndAnimators()
{
    // Set before seeking, so a stop reached from an end animator's handlers does not apply them a
    // second time.
    endApplied = true;
    seekAll(kEndAnimators);
}

void CNodeState::seekAll(ListId l)
{
    // Applying an item runs handlers that may empty the lists; each item is held while it works.
    for (u32 i = 0; i < listSize(l); ++i)
        RefPtr<Base>::shared(itemAt(l, i))->seek(0.0f, true);
}

void CNodeState::stop(bool finish)
{
    RefPtr<CNodeState> hold = RefPtr<CNodeState>::shared(this);
    // The animators are stopped with false as their report argument. The running count is settled
    // below, not through 75.
    for (u32 i = 0; i < listSize(kAnimators); ++i)
        RefPtr<Base>::shared(itemAt(kAnimators, i))->stop(finish, false);
    if (!endApplied)
        applyEndAnimators();
    // A state that already ended on its own has a count of 0 and gets no second 77.
    if (runningAnimators > 0)
    {
        runningAnimators = 0;
        postStateEnded(true);
    }
}

void CNodeState::seekAnimators(u32 time, bool apply)
{
    RefPtr<CNodeState> hold = RefPtr<CNodeState>::shared(this);
    for (u32 i = 0; i < listSize(kAnimators); ++i)
        RefPtr<Base>::shared(itemAt(kAnimators, i))->seek(static_cast<f32>(time), apply);
}

bool CNodeState::onAnimatorFinished(CEvent* event)
{
    RefPtr<CNodeState> hold = RefPtr<CNodeState>::shared(this);
    // The 75 goes on to the node first, when its mask takes the event's category, whatever the
    // count does.
    if (node && (node->getEventMask() & event->getCategoryMask()))
        node->deliverEvent(DELIVER_HANDLE, event);
    // Reports after stop, or after a start without scheduler, find 0 and change nothing. With 3
    // animators, the first two reports leave 2 and 1, and the third ends the state.
    if (runningAnimators == 0)
        return false;
    if (--runningAnimators > 0)
        return false;
    const CAnimationFinishedEvent* finished = eventCast<CAnimationFinishedEvent>(event);
    // A looping item reports at its first loop: its end values are not reached yet.
    if (finished && !finished->wrapped)
        applyEndAnimators();
    postStateEnded(false);
    return false;
}

bool CNodeState::onEvent74(CEvent* event)
{
    // The event is only passed on to the node; the state keeps no count for it.
    if (node && (node->getEventMask() & event->getCategoryMask()))
        node->deliverEvent(DELIVER_HANDLE, event);
    return false;
}

void CNodeState::adopt(ListId l, Base* item)
{
    if (!item)
        return;
    // The state takes its own reference, so callers drop theirs afterwards, as readXml and clone
    // do.
    item->grab();
    item->setOwner(this);
    item->setTarget(node);
    // The item goes at the end of list l, and the ends of l and every later list move up one. For
    // example, ends {2,3,5} plus a start animator gives insertion at 3 and ends {2,4,6}.
    items.insert(item, ends[l]);
    for (u32 m = l; m < 3; ++m)
        ++ends[m];
}

void CNodeState::addAnimator(Base* item)
{
    adopt(kAnimators, item);
}

void CNodeState::addStartAnimator(Base* item)
{
    adopt(kStartAnimators, item);
}

void CNodeState::addEndAnimator(Base* item)
{
    adopt(kEndAnimators, item);
}

void CNodeState::clearItems()
{
    for (u32 i = 0; i < listSize(kAnimators); ++i)
        itemAt(kAnimators, i)->stop(false, false);
    // Released in list order: animators, start animators, end animators.
    Array<Base*> released(std::move(items));
    items.clear();
    ends[0] = ends[1] = ends[2] = 0;
    for (Base* item : released)
    {
        item->setOwner(nullptr);
        item->setTarget(nullptr);
        item->drop();
    }
}

void CNodeState::readXml(IXMLReader* reader, BaseNode* sceneManager, BaseNode*,
                         CContentManager* contentManager, CNodeFactory* factory)
{
    // Reading replaces earlier items; an empty State element leaves none.
    clearItems();
    if (!reader || reader->isEmptyElement())
        return;
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // Elements of other names, and everything inside them, are skipped until the closing State
        // tag.
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == kStateElement)
            return;
        if (type != XmlNodeType::Element)
            continue;
        const StringW& element = reader->getNodeName();
        ListId into = kAnimators;
        // The fixed name, not the reader's: the item moves the reader on.
        const StringW* elementName = nullptr;
        if (element == kAnimatorElement)
        {
            into = kAnimators;
            elementName = &kAnimatorElement;
        }
        else if (element == kStartAnimatorElement)
        {
            into = kStartAnimators;
            elementName = &kStartAnimatorElement;
        }
        else if (element == kEndAnimatorElement)
        {
            into = kEndAnimators;
            elementName = &kEndAnimatorElement;
        }
        if (!elementName || !factory)
            continue;
        static const StringW* const names[2] = {&kTypeAttribute, &kNameAttribute};
        s32 found[2];
        // Each found entry is the attribute's index, or -1 when the element lacks it.
        findFirstAttributes(reader, names, found);
        Base* item = factory->createAnimationItem(attributeText(reader, found[0]),
                                                  ContentRef(contentManager, s32(-1)));
        if (!item)
            continue;
        // The name is set before readXml, because readXml moves the reader off this element's
        // attributes.
        item->setName(nameOfText(attributeText(reader, found[1])));
        item->readXml(reader, sceneManager, contentManager, *elementName);
        // The adopted item keeps its own reference; the drop releases the one the factory gave.
        adopt(into, item);
        item->drop();
    }
}

void CNodeState::writeXml(IXMLWriter* writer, BaseNode*, CContentManager* contentManager) const
{
    if (!writer)
        return;
    StringW stateName = nameText(name);
    StringW next = nameText(nextState);
    // A null attribute name leaves NextState out when it is empty.
    writer->writeElement(kStateElement.c_str(), false, u"Name", stateName.c_str(),
                         nextState.isEmpty() ? nullptr : u"NextState", next.c_str());
    writer->writeLineBreak();
    // Each list is written under its own element name, so reading back sorts the items into the
    // same lists and keeps their order within each list.
    for (Base* item : list(kAnimators))
        item->writeXml(writer, contentManager, kAnimatorElement);
    for (Base* item : list(kStartAnimators))
        item->writeXml(writer, contentManager, kStartAnimatorElement);
    for (Base* item : list(kEndAnimators))
        item->writeXml(writer, contentManager, kEndAnimatorElement);
    writer->writeClosingTag(kStateElement.c_str());
    writer->writeLineBreak();
}

CNodeState* CNodeState::clone(BaseNode* owner, BaseNode* sceneManager) const
{
    CNodeState* copy = new CNodeState(name);
    copy->nextState = nextState;
    // Room for every item is made at once; items that fail to clone just leave it unused.
    if (!items.isEmpty())
        copy->items.reallocate(items.getSize());
    for (ListId l : {kAnimators, kStartAnimators, kEndAnimators})
    {
        for (Base* item : list(l))
        {
            Base* itemCopy = item->clone(owner, sceneManager);
            if (!itemCopy)
                continue;
            // The copy has no node yet, so its items are retargeted only when setNode is called on
            // it.
            copy->adopt(l, itemCopy);
            itemCopy->drop();
        }
    }
    return copy;
}
