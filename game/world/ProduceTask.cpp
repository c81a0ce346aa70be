/*
 * Runs the production of one item as a stage machine driven by update. Stage 1 waits until the
 * building has the workers the requirement asks for, stage 2 switches the building to its
 * producing look and sound, stage 3 counts remaining down by the scaled dt and delivers, and stage
 * 4 calls finish. The constructor copies the item's time and produced map, requests the workers
 * and prepares the building's progress bar, which update fills and the destructor hides again. A
 * Commercial building pauses the countdown while it serves no guests and gets its Crystal yield
 * set at delivery.
 */
#include "game/world/ProduceTask.h"

#include "engine/nodes/TextNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/CleanTask.h"
#include "game/world/GameLevelScene.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

#include <cmath>
#include <string>

namespace
{
struct Names
{
    NameId done{"Done"};
    NameId text{"Text"};
    NameId show{"Show"};
    NameId hide{"Hide"};
    NameId materialIcon{"MaterialIcon"};
    NameId crystalIcon{"CrystalIcon"};
    NameId foodIcon{"FoodIcon"};
};

// The NameIds are built once, on the first call, through the function-local static.
const Names& names()
{
    static const Names n;
    return n;
}

// The bar's icon state and amount for what the item makes; looking up adds nothing to the map.
void chooseIcon(const Map<NameId, s32>& produced, NameId& state, s32& amount)
{
    const Names& n = names();
    const struct
    {
        NameId resource;
        NameId icon;
    } preferred[] = {
        {GameNames::Materials, n.materialIcon},
        {GameNames::Crystal, n.crystalIcon},
        {GameNames::Food, n.foodIcon},
    };
    // Materials, then Crystal, then Food: the first with a positive amount wins, so {Crystal 0,
    // Food 5} gives FoodIcon and 5.
    for (const auto& entry : preferred)
    {
        amount = produced.contains(entry.resource) ? produced.findValue(entry.resource) : 0;
        if (amount > 0)
        {
            state = entry.icon;
            return;
        }
    }
    // Otherwise the first positive entry in map order names the icon as its resource name plus
    // Icon, and a quest tool shows 1. If nothing is positive, state stays as passed and amount
    // keeps the Food lookup.
    for (const auto& entry : produced)
    {
        if (entry.value <= 0)
            continue;
        String icon = entry.key.getName();
        icon.append("Icon");
        state = NameId(icon);
        amount = isQuestToolItem(entry.key) ? 1 : entry.value;
        return;
    }
}
} // namespace

GGameTaskProduceItem::GGameTaskProduceItem(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* aim,
                                           const ProduceItemData* item)
    : GGameTask(owner, target, aim)
{
    eventMask |= 0x20;
    // A missing building or item goes straight to stage 4, so no workers are requested and the bar
    // is left alone.
    if (!building || !item)
    {
        stage = 4;
        return;
    }
    const Names& n = names();
    itemTime = item->time;
    produced = item->produced;
    setGroupState(building, n.done);
    // A negative worker count counts as none.
    requiredWorkers = item->workers > 0 ? item->workers : 0;
    requirement = GMajorOfficeNode::requirementOf(building, requiredWorkers);
    // An item without workers pays here, at once.
    requestWorkers(item->required);
    stage = 1;

    // The bar is held weakly and checked on each use by update and the destructor.
    progressBar.assign(building->getProgressBar());
    if (BaseProgressBarNode* bar = progressBar.get())
    {
        bar->setVisible(true);
        NameId state;
        s32 amount = 0;
        chooseIcon(produced, state, amount);
        // An empty state, meaning nothing positive is produced, keeps the bar's current state.
        if (!state.isEmpty())
            bar->setStateRecursive(state, &ControlNode::fallbackState, 1);
        if (TextNode* text = nodeCast<TextNode>(bar->findChild(n.text, 0)))
        {
            text->setText(StringW(std::to_string(amount).c_str()));
            setGroupState(text, n.show);
        }
        bar->setTintColor(Color(0xFFFFFFFFu));
        // The 0 to 1 range matches getProgress, which update writes on each counting step.
        bar->setMinValue(0.0f);
        bar->setMaxValue(1.0f);
        bar->setValue(0.0f);
    }
    remaining = itemTime;
    // Only a Commercial building starts the guest check; a checkpoint of 0 keeps
    // isWaitingForGuests off.
    if (isCommercial())
        guestCheckpoint = itemTime;
}

GGameTaskProduceItem::~GGameTaskProduceItem()
{
    if (BaseProgressBarNode* bar = progressBar.get())
    {
        bar->setVisible(false);
        if (BaseNode* text = bar->findChild(names().text, 0))
            setGroupState(text, names().hide);
    }
    progressBar.reset();
}

bool GGameTaskProduceItem::isCommercial() const
{
    return description && description->kind == BuildingKind_Commercial;
}

f32 GGameTaskProduceItem::getProgress() const
{
    if (itemTime <= 0)
        return 1.0f;
    // For example, itemTime 2000 with remaining 500 gives 0.75.
    return f32(f64(itemTime) - f64(remaining)) / f32(itemTime);
}

StringW GGameTaskProduceItem::getClassName() const
{
    return StringW(u"GGameTaskProduceItem");
}

StringW GGameTaskProduceItem::describe() const
{
    // Workers and remaining time are joined by a semicolon, as in 2;1500.
    return StringW((std::to_string(requiredWorkers) + ";" + std::to_string(remaining)).c_str());
}

bool GGameTaskProduceItem::isWaitingForGuests()
{
    // The check runs only after kGuestCheckMs of countdown since the last checkpoint. With no
    // served guests the countdown halts, and because remaining is then unchanged the check repeats
    // on every update. For example, from checkpoint 3000, remaining 2400 triggers the check, and
    // if guests are served the checkpoint moves to 2400.
    if (guestCheckpoint <= 0 || guestCheckpoint - remaining < kGuestCheckMs || !isCommercial())
        return false;
    if (building->getServedGuests(description) == 0)
        return true;
    guestCheckpoint = remaining;
    return false;
}

void GGameTaskProduceItem::setCommercialYield()
{
    if (!isCommercial())
        return;
    s32 amount = 0;
    if (isTreasury(building))
    {
        const f64 crystal = level ? f64(level->getResourceAmount(GameNames::Crystal)) : 0.0;
        // A Treasury yields a tenth of the level's Crystal, rounded half up, so 247 gives 25;
        // other Commercial buildings yield their served guest count.
        amount = static_cast<s32>(std::floor(crystal * 0.1 + 0.5));
    }
    else
        amount = building->getServedGuests(description);
    // Into the task's own map: the description's item stays as the file gave it.
    produced[GameNames::Crystal] = amount > 0 ? amount : 0;
}

bool GGameTaskProduceItem::update(u32 dt)
{
    // A task its building no longer runs leaves the building alone.
    if (!building || !isRunningTask())
        return false;
    // Keeps the task referenced for the whole call, whatever the building calls below do with
    // their own references.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    switch (stage)
    {
    case 1:
        // Stage 1 repeats on each update until the building has the requirement's workers.
        if (building->hasWorkers(requirement))
            stage = 2;
        return true;
    case 2:
        stage = 3;
        building->showWorkersCount(requiredWorkers);
        building->setProducing(true);
        building->stopStateSound();
        if (building->isFocused())
            building->playStateSound(NameId());
        return true;
    case 3:
    {
        f32 factor = 1.0f;
        if (const GLevelConfig* config = level ? level->getLevelConfig() : nullptr)
        {
            // Gold takes precedence over Materials when an item makes both.
            if (produced.contains(GameNames::Gold))
                factor = config->settings.incomeDeliveryTimeFactor;
            else if (produced.contains(GameNames::Materials))
                factor = config->settings.materialDeliveryTimeFactor;
        }
        // A factor not above 0 or not finite, or a step that truncates to 0, advances by dt.
        const s32 step = scaledStep(factor, dt);
        if (!isWaitingForGuests())
            remaining -= step;
        // Delivery comes only once remaining goes below 0: remaining 100 with a step of 100 leaves
        // 0, and one more step is needed.
        if (remaining >= 0)
        {
            if (BaseProgressBarNode* bar = progressBar.get())
                bar->setValue(getProgress());
            return true;
        }
        remaining = 0;
        GBuildingNode* target = building;
        target->stopStateSound();
        setGroupState(target, names().done);
        target->setProducing(false);
        // The yield is set before delivery so a Commercial building's Crystal goes out with the
        // rest of produced.
        setCommercialYield();
        target->showWorkersCount(0);
        // Only an item without workers pays the level here; sendWorkersHomeWithGoods is called in
        // both cases.
        if (requiredWorkers == 0 && level)
        {
            level->addResources(produced);
            if (GMajorOfficeNode* office = level->getMajorOffice())
                office->showIncome(produced);
        }
        target->sendWorkersHomeWithGoods(produced);
        stage = 4;
        target->setActionState(BuildingAction_Idle, nullptr);
        postToLevel(level, new GResourcesEarnedEvent(target, produced));
        return true;
    }
    case 4:
        // Stage 4 runs finish on the next update and returns false.
        finish();
        return false;
    default:
        return true;
    }
}

void GGameTaskProduceItem::finish()
{
    // Uses the same guard as update: a task its building no longer runs does nothing.
    if (!building || !isRunningTask())
        return;
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    GBuildingNode* target = building;
    stage = 4;
    target->dismissWorkers(false, true);
    target->stopStateSound();
    target->showWorkersCount(0);
    target->setActionState(BuildingAction_Idle, nullptr);
}

GGameTask* makeOfficeTask(OfficeTaskKind kind, GGameLevelScene* level, GBuildingNode* building,
                          BuildingDescription* description, const ProduceItemData* item)
{
    switch (kind)
    {
    case OfficeTaskKind::Clean:
        return new GGameTaskClean(level, building, description);
    case OfficeTaskKind::Destroy:
        return new GGameTaskDestroy(level, building, description);
    case OfficeTaskKind::Produce:
        // A produce order without an item makes no task.
        return item ? new GGameTaskProduceItem(level, building, description, item) : nullptr;
    }
    return nullptr;
}

void installOfficeTasks()
{
    setOfficeTaskFactory(&makeOfficeTask);
}
