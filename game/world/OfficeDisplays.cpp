// The major office's side of the level: its workers' counts, hiring, the teleports between
// stages, the characters and quest tools it shows, what returning workers bring and the
// collected item sets.
#include "engine/content/SoundManager.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/TextNode.h"
#include "engine/property/EventMap.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/GameTask.h"
#include "game/world/LevelEvents.h"
#include "game/world/ObjectiveEvents.h"
#include "game/world/WalkerGroups.h"
#include "game/world/WorkerNode.h"
#include "game/world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
struct Names
{
    NameId objectIncome{"ObjectIncome"};
    NameId progressAppear{"WorkersProgressAppear"};
    NameId progressDisappear{"WorkersProgressDisappear"};
    NameId questIncome{"QuestIncome"};
    NameId teleportOut{"TeleportOut"};
    NameId teleportIn{"TeleportIn"};
    NameId teleportReady{"TeleportReady"};
    NameId teleportReset{"TeleportReset"};
    NameId hideIncome{"HideIncome"};
    NameId hideAll{"HideAll"};
    NameId happyAll{"HappyAll"};
    NameId burstGold{"BurstGold"};
    NameId enable{"Enable"};
    NameId disable{"Disable"};
    NameId workersTrained{"WorkersTrained"};
    NameId objectToMajor{"ObjectToMajor"};
    NameId antimagicTaken{"AntimagicTaken"};
};

const Names& names()
{
    static const Names n;
    return n;
}

StringW groupedAmount(s32 amount)
{
    return formatGroupedInteger(amount, thousandsDelimiter);
}
} // namespace

// Quest tools.

const NameId& OfficeToolDisplays::toolName(u32 index)
{
    static const NameId tools[kCount] = {NameId("QuestHammer"), NameId("QuestAxe"), NameId("QuestPickAxe"),
                                         NameId("QuestGardenScissors")};
    // Indices at or past kCount fall back to the first tool instead of reading out of range.
    return tools[index < kCount ? index : 0];
}

void OfficeToolDisplays::bind(BaseNode* tools)
{
    for (u32 i = 0; i < kCount; ++i)
    {
        // A null container leaves every slot null. Each node found is put into Disable, while the
        // enabled flags are left as they were.
        nodes[i] = tools ? nodeCast<ControlNode>(tools->findChild(toolName(i), 0)) : nullptr;
        if (nodes[i])
            nodes[i]->setStateRecursive(names().disable, &ControlNode::fallbackState, 1);
    }
}

void OfficeToolDisplays::clear()
{
    for (u32 i = 0; i < kCount; ++i)
    {
        nodes[i] = nullptr;
        enabled[i] = false;
    }
}

void OfficeToolDisplays::setToolEnabled(NameId tool, bool on)
{
    for (u32 i = 0; i < kCount; ++i)
    {
        if (toolName(i) != tool)
            continue;
        // The display state is pushed only on a real change, so repeated calls with the same flag
        // do nothing visible. The flag is stored even when no node is bound.
        const bool changed = enabled[i] != on;
        enabled[i] = on;
        if (nodes[i] && changed)
            nodes[i]->setStateRecursive(on ? names().enable : names().disable, &ControlNode::fallbackState, 1);
    }
}

void OfficeToolDisplays::refreshFromStock(const GGameLevelScene* level)
{
    // A tool counts as enabled exactly when the level's amount of it is above 0; a null level
    // changes nothing.
    if (!level)
        return;
    // Every tool, whether the stock has an entry for it or not.
    for (u32 i = 0; i < kCount; ++i)
        setToolEnabled(toolName(i), level->getResourceAmount(toolName(i)) > 0);
}

bool OfficeToolDisplays::isEnabled(NameId tool) const
{
    for (u32 i = 0; i < kCount; ++i)
        if (toolName(i) == tool)
            return enabled[i];
    return false;
}

// Events and states.

const EventMap& GMajorOfficeNode::getEventMap()
{
    using O = GMajorOfficeNode;
    // Built once: the building's event map plus a handler that sends the all-stages-completed
    // event to onFinalStage.
    static const EventMap map =
        buildEventMap(&GBuildingNode::getEventMap(),
                      {{GAllStagesCompletedEvent::TypeId, &callEventMethod<O, &O::onFinalStage>}});
    return map;
}

bool GMajorOfficeNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

bool GMajorOfficeNode::onFinalStage(CEvent*)
{
    // Puts the character container into HappyAll and returns false whatever happens.
    setGroupState(characterContainer, names().happyAll);
    return false;
}

bool GMajorOfficeNode::onStateFinished(CEvent* event)
{
    // The building's handling comes first; only states it leaves unhandled reach the office's own
    // cases.
    if (GBuildingNode::onStateFinished(event))
        return true;
    const Names& n = names();
    const CAnimStateFinishedEvent* finished = eventCast<CAnimStateFinishedEvent>(event);
    if (!finished)
        return false;
    const NameId state = finished->stateName;
    if (state == n.progressDisappear)
    {
        // Ending the timer lets updateWorkersText, which returns early while the timer is above 0,
        // write the counts again.
        hiredTextTimer = -1;
        updateWorkersText();
        return true;
    }
    if (state == n.objectIncome || state == n.questIncome)
    {
        // The front entry is the one being shown. Once its animation ends it is removed and the
        // next unshown entry starts, so the queue chains here without waiting for update.
        if (!incomeQueue.isEmpty() && incomeQueue[0].shown)
            incomeQueue.erase(0);
        if (!incomeQueue.isEmpty() && incomeText && !incomeQueue[0].shown)
        {
            showIncomeEntry(incomeQueue[0]);
            return true;
        }
    }
    // Finishing the animation of the current teleport state marks the teleport ready.
    // TeleportReady itself is the exception and leaves the flag as setTeleportState cleared it.
    if (teleportState != n.teleportReady && teleportState == state)
        teleportReady = true;
    return false;
}

void GMajorOfficeNode::finishTask()
{
    if (task)
    {
        RefPtr<GGameTask> running = RefPtr<GGameTask>::shared(task);
        running->finish();
    }
}

void GMajorOfficeNode::resetState()
{
    // Order matters: setTeleportState clears teleportReady, so the flag must be set again after
    // that call.
    setTeleportState(names().teleportReset);
    teleportReady = true;
    incomeQueue.clear();
    incomeBusy = false;
    setGroupState(this, names().hideIncome);
    refreshCharacters();
}

// The hook.

bool GMajorOfficeNode::update(u32 elapsedMs)
{
    const bool keep = GBuildingNode::update(elapsedMs);
    // Clamps the elapsed time into s32 so the signed countdowns never see a wrapped negative
    // value; for example, 3000000000 ms becomes 2147483647.
    const s32 dt = s32(std::min<u32>(elapsedMs, u32(std::numeric_limits<s32>::max())));
    // A missing quest character is retried every frame, ahead of any pending teleport-in, which
    // waits until the character is back.
    if (questCharacterMissing)
        updateQuestCharacter();
    else if (teleportPending)
        teleportIn(true);
    walkerGroups->update(dt);
    if (hiredTextTimer > 0)
        hiredTextTimer -= dt;
    // Countdowns above 0 run down. Crossing to 0 or below crafts once, and entries already at or
    // below 0 are skipped. Example: 500 ms with 200 ms frames gives 300, 100, then -100, crafting
    // in the third frame.
    for (auto& entry : completedSets)
    {
        if (entry.value <= 0)
            continue;
        entry.value -= dt;
        if (entry.value <= 0)
            craftCollectedItem(entry.key);
    }
    // One step a frame: a hire ends in the frame its timer drops below 0, never sooner.
    bool hired = false;
    if (hireTimer >= 0)
    {
        const f32 factor = levelConfig ? levelConfig->settings.workerDeliveryTimeFactor : 1.0f;
        const f64 product = f64(factor) * f64(dt);
        // dt itself when the product is not above 0 or not finite, or truncates to 0.
        s32 step = dt;
        // Example: factor 1.5 and dt 16 give a step of 24. Factor 0.05 gives 0.8, which is below
        // 1, so the step stays 16. A huge product is capped at the s32 maximum.
        if (std::isfinite(product) && product >= 1.0)
            step = product >= f64(std::numeric_limits<s32>::max()) ? std::numeric_limits<s32>::max() : s32(product);
        hireTimer -= step;
        if (hiringBar)
            hiringBar->setValue(f32(hireTotal - std::max(hireTimer, 0)));
        if (hireTimer < 0)
        {
            // On completion the "+N" text is shown for kHiredTextMs, and the timer goes to -1 so
            // this block runs once. The new workers spawn before the level hears of them.
            hiredTextTimer = kHiredTextMs;
            if (hiredText)
                hiredText->setText(StringW(("+" + std::to_string(hireCount)).c_str()));
            setGroupState(this, names().progressDisappear);
            playWorldCue(names().workersTrained);
            hireTimer = -1;
            spawnDefaultWorkers(hireCount);
            if (levelScene)
            {
                RefPtr<CEvent> trained(new GWorkersTrainedEvent(hireCount));
                // The level scene handles the event first; the event is forwarded up only when the
                // scene reports it unhandled.
                if (!levelScene->onEvent(trained.get()))
                    levelScene->forwardEventUp(DELIVER_HANDLE_THEN_UP, trained.get());
            }
            hired = true;
        }
    }
    if (incomeBusy)
    {
        // incomeBusy is set by showIncomeEntry, so the income animation starts on the next update.
        // The ObjectToMajor cue is left out while the front entry is BurstGold.
        setGroupState(this, showingItem ? names().questIncome : names().objectIncome);
        showingItem = false;
        if (incomeQueue.isEmpty() || incomeQueue[0].name != names().burstGold)
            playWorldCue(names().objectToMajor);
        incomeBusy = false;
    }
    if (hired)
    {
        CEvent* changed = new GLevelChangedEvent();
        queueEventToParent(DELIVER_HANDLE_THEN_UP, changed);
        changed->drop();
    }
    return keep;
}

bool GMajorOfficeNode::startWorkersPurchase(const ProduceItemData* item)
{
    // Fails without spending anything when the item, level, configuration or resources are
    // missing. A negative time counts as 0, and the worker count is clamped to
    // 0..kMaxCreatedCount. With time 0, the hire completes on the first update whose step is above
    // 0.
    if (!item || !levelConfig || !levelScene || !levelScene->hasResources(item->required))
        return false;
    hireTotal = std::max(item->time, 0);
    hireTimer = hireTotal;
    hireCount = std::clamp(item->workers, 0, kMaxCreatedCount);
    levelScene->spendResources(item->required);
    levelScene->recalculate();
    if (hiringBar)
    {
        hiringBar->setMaxValue(f32(hireTotal));
        hiringBar->setMinValue(0.0f);
        hiringBar->setValue(0.0f);
    }
    setGroupState(this, names().progressAppear);
    return true;
}

// Workers.

void GMajorOfficeNode::takeOverWorkers(GMajorOfficeNode* other)
{
    if (!other || other == this)
        return;
    // Only tops up: for each kind the other office has more of, the difference is spawned here (5
    // against 3 spawns 2). Any surplus here is kept. Only the other office's walker groups are
    // cleared, not its lists.
    for (const auto& kind : other->workersByKind)
    {
        const s32 theirs = s32(kind.value.getSize());
        const s32 ours = s32(getWorkerList(workersByKind, kind.key).getSize());
        if (ours < theirs)
            spawnWorkers(kind.key, theirs - ours);
    }
    other->walkerGroups->clear();
}

void GMajorOfficeNode::adoptWorker(GWorkerNode* worker)
{
    if (!worker)
        return;
    // Indexing creates the kind's list if needed. A worker already listed is ignored, so it is
    // grabbed and added to the walker groups only once.
    Array<GWorkerNode*>& list = workersByKind[worker->getKind()];
    if (list.linearSearch(worker) >= 0)
        return;
    worker->grab();
    list.append(worker);
    walkerGroups->addWorker(worker);
}

void GMajorOfficeNode::clearWorkers()
{
    // Walker groups are cleared before the worker references are released; then the present lists
    // are emptied and the characters hidden.
    walkerGroups->clear();
    releaseWorkers();
    presentWorkers.clear();
    setGroupState(characterContainer, names().hideAll);
}

s32 GMajorOfficeNode::countWorkers() const
{
    if (!levelConfig || levelConfig->workerCharacter.isEmpty())
        return 0;
    s32 count = 0;
    for (const auto& kind : workersByKind)
        count += s32(kind.value.getSize());
    return count;
}

s32 GMajorOfficeNode::countWorkersPresent() const
{
    if (!levelConfig || levelConfig->workerCharacter.isEmpty())
        return 0;
    s32 count = 0;
    for (const auto& kind : workersByKind)
        count += getWorkersPresent(kind.key);
    return count;
}

s32 GMajorOfficeNode::countWorkersInState6() const
{
    if (!levelConfig || levelConfig->workerCharacter.isEmpty())
        return 0;
    s32 count = 0;
    for (const auto& kind : workersByKind)
        for (GWorkerNode* worker : kind.value)
            if (worker->getState() == WorkerState_Holding)
                ++count;
    return count;
}

s32 GMajorOfficeNode::getDefaultKindWorkerCount() const
{
    return levelConfig ? s32(getWorkerList(workersByKind, levelConfig->workerCharacter).getSize()) : 0;
}

Map<NameId, s32> GMajorOfficeNode::countWorkersByKind() const
{
    Map<NameId, s32> counts;
    for (const auto& kind : workersByKind)
        counts[kind.key] = s32(kind.value.getSize());
    return counts;
}

s32 GMajorOfficeNode::countIncomingIdle(NameId kind) const
{
    s32 count = 0;
    for (GWorkerNode* worker : getWorkerList(incomingWorkers, kind))
        if (worker->isStockEmpty())
            ++count;
    return count;
}

s32 GMajorOfficeNode::countIncomingIdleDefault() const
{
    return levelConfig && !levelConfig->workerCharacter.isEmpty() ? countIncomingIdle(levelConfig->workerCharacter)
                                                                   : 0;
}

s32 GMajorOfficeNode::getAvailableWorkers(NameId kind) const
{
    // An empty kind means the office's own worker kind. The result adds idle incoming workers to
    // those present.
    if (kind.isEmpty())
        kind = getWorkerKind();
    return countIncomingIdle(kind) + s32(getWorkerList(presentWorkers, kind).getSize());
}

s32 GMajorOfficeNode::getLevelWorkersPresent() const
{
    const NameId kind = getLevelWorkerName();
    if (!levelConfig || kind.isEmpty())
        return 0;
    return getAvailableWorkers(kind);
}

s32 GMajorOfficeNode::computeWorkersLimit() const
{
    if (!levelConfig || !levelScene)
        return 0;
    // Requiring at least 1 guest per extra worker avoids dividing by 0. Example: 25 guests, 10 per
    // worker and base 3 give 2 + 3 = 5.
    const s32 step = std::max(levelConfig->guestsPerExtraWorker, 1);
    return levelScene->getLevelGuests() / step + levelConfig->workersLimitBase;
}

s32 GMajorOfficeNode::guestsNeededForWorkers(s32 count) const
{
    if (!levelConfig || count <= levelConfig->workersLimitBase)
        return 0;
    // The reverse of the limit, computed in 64 bits and capped. Example: count 5, base 3 and 10
    // guests per worker need 20 guests.
    const s64 needed = s64(count - levelConfig->workersLimitBase) * s64(levelConfig->guestsPerExtraWorker);
    return s32(std::min<s64>(needed, std::numeric_limits<s32>::max()));
}

void GMajorOfficeNode::updateWorkersText()
{
    if (hiredTextTimer > 0)
        return;
    if (officeWorkersText)
    {
        const NameId kind = levelConfig ? levelConfig->workerCharacter : NameId();
        // Example: 3 present and 2 idle incoming give 5 available, so free is 3. With 7 listed
        // workers, both texts read 3/7.
        const s32 free = getLevelWorkersPresent() - countIncomingIdleDefault();
        const s32 total = kind.isEmpty() ? 0 : s32(getWorkerList(workersByKind, kind).getSize());
        const StringW text((std::to_string(free) + "/" + std::to_string(total)).c_str());
        if (secondWorkersText)
            secondWorkersText->setText(text);
        officeWorkersText->setText(text);
    }
    refreshCharacters();
}

// Teleports and characters.

void GMajorOfficeNode::setTeleportState(NameId state)
{
    teleportState = state;
    setGroupState(this, state);
    teleportReady = false;
}

void GMajorOfficeNode::teleportOut()
{
    setTeleportState(names().teleportOut);
    playWorldCue(names().antimagicTaken);
}

s32 GMajorOfficeNode::teleportIn(bool playsCue)
{
    const s32 missing = countWorkers() - countWorkersPresent();
    // Any mismatch between listed and present workers defers the teleport. Update calls this again
    // each frame until the mismatch reaches 0, and the mismatch is returned.
    if (missing != 0)
    {
        teleportPending = true;
        teleportReady = false;
        return missing;
    }
    if (playsCue)
        playWorldCue(names().antimagicTaken);
    setTeleportState(names().teleportIn);
    teleportPending = false;
    teleportReady = false;
    return 0;
}

void GMajorOfficeNode::updateQuestCharacter()
{
    if (!levelConfig)
        return;
    // Until the player character is present the flag stays set and update keeps retrying. Once it
    // is present, the characters refresh and the teleport goes to TeleportReady.
    if (getWorkerList(presentWorkers, levelConfig->playerCharacter).isEmpty())
    {
        questCharacterMissing = true;
        return;
    }
    refreshCharacters();
    setTeleportState(names().teleportReady);
    questCharacterMissing = false;
}

void GMajorOfficeNode::refreshCharacters()
{
    if (!characterContainer)
        return;
    const NameId player = levelConfig ? levelConfig->playerCharacter : NameId();
    for (const auto& kind : presentWorkers)
    {
        // The player character is left alone while the teleport is not ready, unless it is both
        // missing and awaiting a teleport.
        if (kind.key == player && !teleportReady && !(questCharacterMissing && teleportPending))
            continue;
        // State names are the kind's name plus a suffix; for example, kind Worker gives
        // WorkerShow, WorkerHappy and WorkerHide. A character in its Happy state is never
        // switched.
        const std::string base = kind.key.getName().c_str();
        const NameId show((base + "Show").c_str());
        const NameId happy((base + "Happy").c_str());
        const NameId hide((base + "Hide").c_str());
        BaseNode* shown = characterContainer->findChild(kind.key, 0);
        if (!shown || !shown->getCurrentState())
            continue;
        const NameId current = shown->getCurrentState()->getName();
        if (current == happy)
            continue;
        // An empty present list hides the character and any other list shows it; the state is set
        // only when it differs.
        const NameId wanted = kind.value.isEmpty() ? hide : show;
        if (current != wanted)
            shown->setStateRecursive(wanted, &ControlNode::fallbackState, 1);
    }
}

// What returning workers bring.

void GMajorOfficeNode::showIncomeEntry(IncomeEntry& entry)
{
    // The group state is set at once and the amount text only for resources. incomeBusy hands the
    // Income animation to the next update.
    showingItem = entry.item;
    setGroupState(this, entry.name);
    if (incomeText && !entry.item)
        incomeText->setText(groupedAmount(entry.amount));
    incomeBusy = true;
    entry.shown = true;
}

void GMajorOfficeNode::showIncome(const Map<NameId, s32>& amounts)
{
    const bool wasEmpty = incomeQueue.isEmpty();
    for (const auto& entry : amounts)
    {
        if (isQuestToolItem(entry.key))
        {
            playWorldCue(names().objectToMajor);
            continue;
        }
        if (isResourceName(entry.key))
        {
            // Resource amounts at or below 0 are dropped. Positive ones merge into a not-yet-shown
            // queued entry of the same name; for example, an unshown Stone 20 plus 5 becomes Stone
            // 25.
            if (entry.value <= 0)
                continue;
            bool merged = false;
            for (IncomeEntry& queued : incomeQueue)
            {
                if (queued.name == entry.key && !queued.shown && !queued.item)
                {
                    // Saturated: two hostile amounts never wrap.
                    queued.amount = s32(std::min<s64>(s64(queued.amount) + entry.value, std::numeric_limits<s32>::max()));
                    merged = true;
                    break;
                }
            }
            if (!merged)
                incomeQueue.append(IncomeEntry{entry.key, entry.value, false, false});
            continue;
        }
        // Items are always appended as separate entries, whatever their amount.
        incomeQueue.append(IncomeEntry{entry.key, entry.value, false, true});
    }
    // Only a queue that was empty starts the display here; otherwise onStateFinished chains to the
    // new entries as each animation ends.
    if (wasEmpty && incomeText && !incomeQueue.isEmpty() && !incomeQueue[0].shown)
        showIncomeEntry(incomeQueue[0]);
}

void GMajorOfficeNode::setShownItems(const Map<NameId, s32>& amounts)
{
    shownItems.clear();
    for (const auto& entry : amounts)
        if (!isResourceName(entry.key) && entry.value > 0)
            shownItems.append(entry.key);
}

void GMajorOfficeNode::refreshQuestItemDisplays()
{
    if (levelScene)
        toolDisplays.refreshFromStock(levelScene);
}

// Collected item sets.

void GMajorOfficeNode::collectCompletedSets()
{
    if (!levelConfig || !levelScene)
        return;
    for (const auto& set : levelConfig->collectedItemSets)
    {
        // A set is skipped while its countdown runs. After crafting, its entry sits at or below 0,
        // so the set can start again once every item is held again.
        if (set.value.items.isEmpty())
            continue;
        if (completedSets.contains(set.key) && completedSets.findValue(set.key) > 0)
            continue;
        bool all = true;
        for (const NameId& item : set.value.items)
            all = all && levelScene->getResourceAmount(item) != 0;
        if (!all)
            continue;
        completedSets[set.key] = set.value.time;
        levelScene->setStockChanged(true);
    }
}

void GMajorOfficeNode::craftCollectedItem(NameId key)
{
    if (!levelConfig || !levelScene || !levelConfig->collectedItemSets.contains(key))
        return;
    const CollectedItemSet& set = levelConfig->collectedItemSets.findValue(key);
    // The items are checked again because they may have been spent during the countdown; if any is
    // gone, nothing is crafted.
    for (const NameId& item : set.items)
        if (levelScene->getResourceAmount(item) == 0)
            return;
    levelScene->setStockChanged(true);
    // One of each item held at least once is taken. Then one of the set's own name is added and
    // recorded, and objectives are checked.
    for (const NameId& item : set.items)
        if (levelScene->getResourceAmount(item) >= 1)
            levelScene->addResource(item, -1);
    levelScene->addResource(key, 1);
    levelScene->addHistoryAction(key, 1);
    levelScene->checkObjective(false);
    Map<NameId, s32> made;
    made[key] = levelScene->getResourceAmount(key);
    setShownItems(made);
}
