/*
 * Drives one objectives group from its XML element to its completion. readXML builds the child
 * objectives. For a plain ObjectivesGroup it also appends the group's time to the shared list from
 * getObjectiveGroupTimes and keeps its position in groupTimeIndex. An ObjectivesGroupBonus keeps
 * -1, which makes activate start the bonus timer. activate posts GGroupActivatedEvent and
 * activates the enabled children. From then on each scheduler tick calls update, which counts the
 * bonus time and forces completion when it runs out, while checkCompleted walks the children.
 * Completion pays the bonus if it came in time, posts GGroupCompletedEvent and clears activated;
 * reset readies the group to run again.
 */
#include "game/objectives/GroupObjective.h"

#include "engine/core/Scheduler.h"
#include "engine/io/XMLReader.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestList.h"
#include "game/world/ObjectiveEvents.h"

#include <algorithm>

namespace
{
constexpr u32 kControlPressedEvent = 67;
constexpr u32 kNodeEvents = 32;
} // namespace

// The request list starts with the one reference the destructor drops; activation events pass the
// same pointer on.
GGroupObjective::GGroupObjective() : requestList(new GRequestList())
{
    nameId = NameId("GGroupObjective");
    setEventMask(kNodeEvents | EVENT_CATEGORY_GAME);
}

// Stops listening before the request list is dropped, so no pause event reaches onEvent after it
// is released.
GGroupObjective::~GGroupObjective()
{
    stopListening(this, handlerNode);
    requestList->drop();
}

// Listening follows the new level's scene node only while the group is in the tree.
void GGroupObjective::setLevelScene(GGameLevelScene* level)
{
    GObjective::setLevelScene(level);
    if (inTree)
        listenAtSceneNode(this, handlerNode);
}

// From here on, update returns false at once and joinScheduler does nothing.
void GGroupObjective::leaveTree()
{
    inTree = false;
    stopListening(this, handlerNode);
    CScheduledObject::setScheduler(nullptr);
}

void GGroupObjective::joinScheduler(IScheduler* scheduler)
{
    if (inTree)
        CScheduledObject::setScheduler(scheduler);
}

// The scheduler is remembered even when it is not joined, so reset can rejoin it after completion.
void GGroupObjective::setScheduler(IScheduler* scheduler)
{
    objectiveScheduler = scheduler;
    if (scheduler != getScheduler())
        joinScheduler(scheduler);
}

void GGroupObjective::readXML(IXMLReader* reader)
{
    // Earlier children, requests and tutorial are cleared first, so reading twice does not add to
    // them; a null reader leaves the group empty.
    releaseChildren();
    requestList->clear();
    tutorialFile = StringW();
    if (!reader)
        return;
    GObjective::readXML(reader);
    const bool plain = isElementStart(*reader, u"ObjectivesGroup");
    // Any other element stops after the base objective fields.
    if (!plain && !isElementStart(*reader, u"ObjectivesGroupBonus"))
        return;
    // Seconds in 64 bits: the product is clamped rather than wrapped, and a negative time is none.
    const s64 seconds = reader->getAttributeValueAsInt64(StringW(u"Time"), 120);
    // Time 90 gives 90000 ms; Time 3000000 is past 2147483 s and is cut to 2147483647 ms; Time -5
    // gives 0.
    const s64 ms = seconds < 0 ? 0 : seconds > 2147483647 / 1000 ? 2147483647 : seconds * 1000;
    timeMs = s32(ms);
    if (seconds < 0)
        logConfigProblem(kObjectivesDocument, describeElement(*reader), "Time below 0, read as 0");
    else if (seconds > 2147483647 / 1000)
        logConfigProblem(kObjectivesDocument, describeElement(*reader),
                         "Time too long, cut to 2147483647 ms");
    // Only plain groups record a checkpoint time; groupTimeIndex is its position in the shared
    // list.
    Array<s32>& times = getObjectiveGroupTimes();
    bool counted = false;
    if (plain)
    {
        groupTimeIndex = s32(times.getSize());
        times.append(timeMs);
        counted = true;
    }
    else
        groupTimeIndex = -1;
    tutorialFile = reader->getAttributeValue(StringW(u"Tutorial"));
    objectsToHide = readNameListAttribute(*reader, StringW(u"ObjectsToHide"));
    onRoadGroup = readNameAttribute(*reader, StringW(u"OnRoadGroup"));
    const StringW element = describeElement(*reader);
    readChildElements(*reader, [&] {
        if (isElementStart(*reader, u"Resources"))
            readResources(*reader, reader->getNodeName());
        else if (isElementStart(*reader, u"Objective"))
        {
            const StringW& type = reader->getAttributeValue(StringW(u"Type"));
            if (isUserDrivenObjectiveType(NameId(String(type.c_str()))))
            {
                // The time appended above is removed at most once, because counted guards it,
                // however many user-driven objectives the group holds.
                holdsUserObjective = true;
                // The group waits for the player: its time is no checkpoint.
                if (counted && !times.isEmpty())
                    times.erase(times.getSize() - 1);
                counted = false;
            }
            // An unknown type is logged and its element skipped; parsing goes on with the next
            // child.
            if (GObjective* objective = createObjective(type))
            {
                objective->readXML(reader);
                objective->setLevelScene(levelScene.get());
                children.append(objective);
            }
            else
                logConfigProblem(kObjectivesDocument, type, "no objective of this type", 2);
            skipElement(*reader);
        }
        else if (isElementStart(*reader, u"RandomEvents"))
            requestList->read(*reader);
        else
            skipElement(*reader);
    });
    if (children.isEmpty())
        logConfigProblem(kObjectivesDocument, element,
                         "a group without objectives completes on its first check");
}

// Returns false when the group is out of the tree, completed or timed out, and true otherwise.
bool GGroupObjective::update(s32 ms)
{
    if (!inTree || completed)
        return false;
    GGameLevelScene* level = levelScene.get();
    if (holdsUserObjective && level)
        level->checkObjective(false);
    // Checking the level's objectives can complete the group or take it out of the tree, so both
    // are tested again.
    if (!inTree || completed)
        return false;
    if (!bonusTimerRunning)
        return true;
    // While the level holds time for a hint, the bonus time does not advance.
    if (level && level->isTimeHeldByHint())
        return true;
    // Negative steps count as 0 and the sum saturates at the s32 maximum. For example, 119500 ms
    // elapsed plus a 600 ms step gives 120100, which reaches the default 120000 and forces
    // completion.
    elapsedMs = s32(std::min<s64>(s64(elapsedMs) + (ms > 0 ? ms : 0), 2147483647));
    if (elapsedMs >= timeMs)
    {
        checkCompleted(true);
        return false;
    }
    return true;
}

void GGroupObjective::activate()
{
    // Activating again does nothing until onCompleted or reset clears activated.
    if (activated)
        return;
    // Only bonus groups run the timer; a plain group's time is only recorded.
    if (groupTimeIndex == -1)
        bonusTimerRunning = true;
    postActivated();
    for (GObjective* child : children)
        if (child->enabled)
            child->activate();
    activated = true;
}

void GGroupObjective::postActivated()
{
    RefPtr<GGroupActivatedEvent> event(new GGroupActivatedEvent());
    event->groupName = nameId;
    event->groupTimeIndex = groupTimeIndex;
    event->objectsToHide = objectsToHide;
    event->onRoadGroup = onRoadGroup;
    event->tutorialFile = tutorialFile;
    event->hint = hint;
    event->timeMs = timeMs;
    event->requestList = requestList;
    event->workers = true;
    event->holdsUserObjective = holdsUserObjective;
    event->bonusTimerRunning = bonusTimerRunning;
    postUp(event.get());
}

// Returns false only when the group is not active. Children completed earlier are skipped, and
// every other child is checked with the same force.
bool GGroupObjective::checkCompleted(bool force)
{
    if (!activated)
        return false;
    bool allDone = true;
    for (u32 i = 0; i < children.getSize(); ++i)
    {
        GObjective* child = children[i];
        if (child->completed)
            continue;
        child->checkCompleted(force);
        if (child->completed)
        {
            playCue("ObjectiveComplete");
            // A forced completion, as on timeout, reveals and enables no siblings.
            if (!force)
            {
                for (GObjective* sibling : children)
                {
                    if (child->showList.linearSearch(sibling->nameId) >= 0)
                        sibling->hidden = false;
                    if (child->activateList.linearSearch(sibling->nameId) >= 0)
                    {
                        sibling->enabled = true;
                        // An enabled sibling later in children is checked in this same pass.
                        sibling->activate();
                    }
                }
            }
        }
        // With no children allDone stays true, so the group completes on its first check, as
        // readXML warns.
        allDone = allDone && child->completed;
    }
    // Posted on every check that has a level, whether or not anything completed.
    if (levelScene)
    {
        RefPtr<GObjectivesCheckedEvent> event(new GObjectivesCheckedEvent());
        postUp(event.get());
    }
    // force completes the group even with children left open.
    if (allDone || force)
        setCompleted(true);
    return true;
}

void GGroupObjective::onCompleted()
{
    GGameLevelScene* level = levelScene.get();
    // Paid only while the bonus timer ran and time was left; a timeout leaves elapsedMs at or
    // above timeMs and pays nothing.
    if (bonusTimerRunning && elapsedMs < timeMs && level)
        level->addResources(resources);
    postCompleted();
    // Cleared so that a later activate runs again.
    activated = false;
}

void GGroupObjective::postCompleted()
{
    RefPtr<GGroupCompletedEvent> event(new GGroupCompletedEvent());
    event->groupName = nameId;
    event->groupTimeIndex = groupTimeIndex;
    event->timeMs = timeMs;
    event->bonusTimerRunning = bonusTimerRunning;
    postUp(event.get());
}

void GGroupObjective::reset()
{
    // A completed group left the scheduler: it joins the level's again, or a group waiting for the
    // player would never be checked on its ticks after the restart.
    if (GGameLevelScene* level = levelScene.get())
    {
        // The scheduler given through setScheduler wins over the level's.
        IScheduler* own = objectiveScheduler ? objectiveScheduler : level->getScheduler();
        if (own && getScheduler() != own)
            joinScheduler(own);
    }
    // The bonus timer stays off until activate starts it again.
    bonusTimerRunning = false;
    elapsedMs = 0;
    activated = false;
    completed = false;
}

bool GGroupObjective::onEvent(CEvent* event)
{
    // Ignored while the group is inactive; it always returns false, so the event goes on.
    if (!event || !activated)
        return false;
    // A control press resumes every request, while a pause request suspends or resumes all of them
    // by its value.
    if (event->getTypeId() == kControlPressedEvent)
    {
        for (GRequest* request : requestList->getRequests())
            request->setSuspended(false);
    }
    else if (const auto* pause = eventCast<GPauseRequestEvent>(event))
    {
        for (GRequest* request : requestList->getRequests())
            request->setSuspended(pause->value);
    }
    return false;
}
