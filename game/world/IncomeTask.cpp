/*
 * Implements a building's recurring income order. Each scheduler tick calls update, which may
 * pause, finish or count the timer down by the scaled elapsed time. When the timer falls below 1,
 * payOut credits gold, drops resources or produces items according to the building kind, and the
 * timer restarts from period. The building's progress bar and amount text are found lazily on the
 * first running tick, and the destructor hides the bar. The last two functions register the
 * factory that makes this task.
 */
#include "game/world/IncomeTask.h"

#include "engine/content/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/nodes/TextNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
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
    NameId show{"Show"};
    NameId text{"Text"};
    NameId incomeIcon{"IncomeIcon"};
    NameId crystalIcon{"CrystalIcon"};
    NameId materialIcon{"MaterialIcon"};
    NameId foodIcon{"FoodIcon"};
};

const Names& names()
{
    static const Names n;
    return n;
}

// Clamps a real amount to a non-negative s32. NaN, infinities and values of 0 or less give 0, huge
// values saturate, and 12.7 gives 12.
s32 floorToInt(f64 value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    return value >= 2147483647.0 ? 2147483647 : static_cast<s32>(std::floor(value));
}

bool isFocusedOrHovered(const GBuildingNode* building)
{
    return building->isFocused() || building->isHovered();
}
} // namespace

GGameTaskCalculateIncome::GGameTaskCalculateIncome(GGameLevelScene* owner, GBuildingNode* target,
                                                   BuildingDescription* aim)
    : GGameTask(owner, target, aim)
{
    eventMask |= 0x20;
    if (level)
        level->recalculate();
    if (building && !building->isKindOf(GMajorOfficeNode::TypeId))
        setGroupState(building, names().done);
    timer = kDefaultPeriod;
    // The period comes from the first produce item's time when it is non-zero; for example, 5000
    // gives a 5000 ms cycle.
    if (description && !description->getProduceItems().isEmpty() && description->getProduceItems()[0]->time != 0)
        timer = description->getProduceItems()[0]->time;
    // A period below 1 ms would pay on every call and divide the progress by 0.
    if (timer < 1)
        timer = kDefaultPeriod;
    // period keeps the reset value for both the countdown and the progress fraction.
    period = timer;
}

GGameTaskCalculateIncome::~GGameTaskCalculateIncome()
{
    // The bar is fetched from the building again, so it is hidden even if setUpDisplay never ran.
    if (building)
        bar.assign(building->getProgressBar());
    if (BaseProgressBarNode* shown = bar.get())
        shown->setVisible(false);
    bar.reset();
    amountText.reset();
}

void GGameTaskCalculateIncome::finish()
{
    if (!isRunningTask())
        return;
    // The self reference keeps the task alive through setActionState, which may release the
    // building's last reference to it.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    GBuildingNode* target = building;
    target->stopStateSound();
    target->setActionState(BuildingAction_Idle, nullptr);
    target->setProducing(false);
}

void GGameTaskCalculateIncome::setValue(s32 v)
{
    GGameTask::setValue(v);
    // Clearing displayReady makes the next running update rebuild the bar and amount text.
    displayReady = false;
}

f32 GGameTaskCalculateIncome::getProgress() const
{
    // Example: with period 5000 and timer 2000, progress is 0.6.
    return period > 0 ? static_cast<f32>(period - timer) / static_cast<f32>(period) : 0.0f;
}

StringW GGameTaskCalculateIncome::getClassName() const
{
    return StringW(u"GGameTaskCalculateIncome");
}

StringW GGameTaskCalculateIncome::describe() const
{
    return StringW(std::to_string(timer).c_str());
}

s32 GGameTaskCalculateIncome::levelGuests() const
{
    return level ? level->getLevelGuests() : 0;
}

s32 GGameTaskCalculateIncome::treasuryCrystal() const
{
    // The treasury yields 10% of the level's crystal, floored; 257 crystal gives 25.
    return level ? floorToInt(level->getResourceAmount(GameNames::Crystal) * 0.1) : 0;
}

void GGameTaskCalculateIncome::showAmount(s32 amount)
{
    if (TextNode* text = nodeCast<TextNode>(amountText.get()))
        text->setText(StringW(std::to_string(amount).c_str()));
}

void GGameTaskCalculateIncome::setUpDisplay()
{
    const Names& n = names();
    bar.assign(building->getProgressBar());
    BaseProgressBarNode* shown = bar.get();
    if (!shown)
        return;
    displayReady = true;
    BaseNode* text = shown->findChild(n.text, 0);
    // amountText stays null unless the Text child is a TextNode, and showAmount then does nothing.
    amountText.assign(nodeCast<TextNode>(text) ? text : nullptr);
    shown->setVisible(true);
    const BuildingDescription* d = building->getDescription();
    if (d->kind == BuildingKind_Apartment)
    {
        setGroupState(shown, n.incomeIcon);
        showAmount(building->computeIncome());
        setGroupState(amountText.get(), n.show);
    }
    else if (d->kind == BuildingKind_Commercial && isTreasury(building))
    {
        setGroupState(shown, n.crystalIcon);
        showAmount(treasuryCrystal());
        setGroupState(amountText.get(), n.show);
    }
    else if (!d->getProduceItems().isEmpty() && !d->getProduceItems()[0]->produced.isEmpty())
    {
        const Map<NameId, s32>& produced = d->getProduceItems()[0]->produced;
        // The icon follows the first key in the produced map's iteration order.
        const NameId first = produced.begin()->key;
        if (first == GameNames::Materials)
            setGroupState(shown, n.materialIcon);
        else if (first == GameNames::Crystal)
            setGroupState(shown, n.crystalIcon);
        else if (first == GameNames::Food)
            setGroupState(shown, n.foodIcon);
        // Treasury-marked produce buildings show guests times guestsBonus; the others show the
        // first produced amount.
        showAmount(isTreasury(building) ? floorToInt(levelGuests() * static_cast<f64>(d->guestsBonus))
                                        : produced.begin()->value);
        setGroupState(amountText.get(), n.show);
    }
    if (isFocusedOrHovered(building))
        shown->setTintColor(Color(0xFFFFFFFFu));
    shown->setMinValue(0.0f);
    shown->setMaxValue(1.0f);
    shown->setValue(0.0f);
}

bool GGameTaskCalculateIncome::takeInputs()
{
    const BuildingDescription* d = building->getDescription();
    // Two passes mean that nothing is spent unless every item without a button template is
    // affordable. Items with a template are ignored.
    for (const ProduceItemData* item : d->getProduceItems())
        if (item->buttonTemplate.isEmpty())
        {
            if (!level->hasResources(item->required))
                return false;
        }
    for (const ProduceItemData* item : d->getProduceItems())
        if (item->buttonTemplate.isEmpty())
            level->spendResources(item->required);
    // This flag stops later ticks from charging again until a Produce payout clears it.
    inputsTaken = true;
    return true;
}

void GGameTaskCalculateIncome::payOut()
{
    BuildingDescription* d = building->getDescription();
    switch (d->kind)
    {
    case BuildingKind_Apartment:
    case BuildingKind_MajorOffice:
    {
        const s32 income = building->computeIncome();
        // An income below 1 pays nothing and plays no sound.
        if (income < 1)
            break;
        Map<NameId, s32> gold;
        gold[GameNames::Gold] = income;
        level->addResources(gold);
        if (CSoundManager* sounds = soundManager())
            sounds->play(GameNames::Income, true, 0);
        postToLevel(level, new GOfficeIncomeEvent(building));
        break;
    }
    case BuildingKind_Commercial:
    {
        Map<NameId, s32> earned;
        if (isTreasury(building))
            earned[GameNames::Crystal] = treasuryCrystal();
        else
        {
            // Every produced key gets the same amount; for example, 40 guests with a bonus of 0.25
            // give 10 of each.
            const s32 amount = floorToInt(levelGuests() * static_cast<f64>(d->guestsBonus));
            for (const ProduceItemData* item : d->getProduceItems())
                for (const auto& entry : item->produced)
                    earned[entry.key] = amount;
        }
        if (earned.isEmpty())
            break;
        building->dropResources(earned, false);
        postToLevel(level, new GResourcesEarnedEvent(building, earned));
        // Once periods exceeds loadAfterStep, each payout raises loadChance by loadAddPercent. A
        // roll from 1 to 100 at or below the chance sets NeedsLoad and ends the task.
        ++periods;
        if (periods > d->loadAfterStep)
            loadChance += d->loadAddPercent;
        CRandom* random = getSharedRandom();
        // Without a shared random source the load problem never triggers.
        if (random && random->nextIntInRange(1, 100) <= loadChance)
        {
            building->setProblem(BuildingProblem_NeedsLoad, false);
            finish();
        }
        break;
    }
    case BuildingKind_Produce:
        for (const ProduceItemData* item : d->getProduceItems())
        {
            if (!item->buttonTemplate.isEmpty())
                continue;
            building->dropResources(item->produced, false);
            postToLevel(level, new GResourcesEarnedEvent(building, item->produced));
        }
        // Clearing the flag makes the next cycle take its inputs again.
        inputsTaken = false;
        break;
    default:
        break;
    }
}

bool GGameTaskCalculateIncome::update(u32 dt)
{
    // Returning false removes the task from the scheduler.
    if (!level || !building || !isRunningTask())
        return false;
    const s32 state = building->getActionState();
    if (state == BuildingAction_Building || state == BuildingAction_Destroying)
        return false;
    // The hold flag or an unreachable building pauses the task: the timer is frozen but the task
    // stays scheduled.
    if (value || !building->isReachable())
    {
        building->setProducing(false);
        return true;
    }
    if (!displayReady)
        setUpDisplay();
    BuildingDescription* d = building->getDescription();
    const bool treasury = isTreasury(building);
    if (d->kind == BuildingKind_Commercial && !treasury)
    {
        if (levelGuests() < 1)
        {
            // The problem is set only when it differs. When guests return, the saved problem is
            // restored.
            if (building->getProblem() != BuildingProblem_NeedsGuests)
                building->setProblem(BuildingProblem_NeedsGuests, false);
            return true;
        }
        if (building->getProblem() == BuildingProblem_NeedsGuests)
            building->setProblem(building->getSavedProblem(), false);
    }
    if (treasury && level->getResourceAmount(GameNames::Crystal) <= 0)
    {
        building->setProducing(false);
        return true;
    }
    // Any remaining problem ends the task. The self reference outlives finish, which may drop the
    // last reference.
    if (building->getProblem() != BuildingProblem_None)
    {
        RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
        finish();
        return false;
    }
    // Produce buildings keep the timer frozen until their inputs can be paid.
    if (d->kind == BuildingKind_Produce && !inputsTaken && !takeInputs())
        return true;
    // A dropped resource whose action state is non-zero pauses the countdown until it settles.
    for (const RefPtr<GOnRoadLocationNode>& dropped : building->getDroppedResources())
        if (dropped && dropped->getActionState() != 0)
        {
            building->setProducing(false);
            return true;
        }
    const GLevelConfig* config = level->getLevelConfig();
    // Example: factor 2.0 with dt 30 takes 60 off the timer. While delivery is suspended the timer
    // holds, but amounts still refresh and the building still counts as producing.
    if (!config || !config->settings.incomeDeliverySuspended)
        timer -= scaledStep(config ? config->settings.incomeDeliveryTimeFactor : 1.0f, dt);
    // Amount text.
    if (d->kind == BuildingKind_Commercial)
    {
        if (treasury)
            showAmount(treasuryCrystal());
        else
            for (const ProduceItemData* item : d->getProduceItems())
                if (!item->produced.isEmpty())
                    showAmount(floorToInt(levelGuests() * static_cast<f64>(d->guestsBonus)));
    }
    else if (d->kind == BuildingKind_Apartment && isFocusedOrHovered(building) && amountText &&
             amountText->isVisible())
    {
        const s32 income = building->computeIncome();
        if (income > 0)
            showAmount(income);
    }
    if (timer < 1)
    {
        RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
        // Apartments that cannot take orders, are unreachable, are at level 0 or are not visible
        // and enabled end the task without paying.
        if (d->kind == BuildingKind_Apartment &&
            (!building->canTakeOrder() || !building->isReachable() || d->level == 0 ||
             !building->isVisibleAndEnabled()))
        {
            finish();
            return false;
        }
        payOut();
        // Any overshoot is discarded; a timer of -10 restarts at the full period.
        timer = period;
        // payOut may have finished the task through the load roll.
        if (!isRunningTask())
        {
            // A load problem ended the task: the display and flag are no longer this task's.
            return true;
        }
    }
    if (BaseProgressBarNode* shown = bar.get())
        shown->setValue(getProgress());
    building->setProducing(true);
    return true;
}

// The caller receives the one reference that the new task starts with.
GGameTask* makeIncomeTask(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description)
{
    return new GGameTaskCalculateIncome(level, building, description);
}

void installIncomeTask()
{
    setIncomeTaskFactory(&makeIncomeTask);
}
