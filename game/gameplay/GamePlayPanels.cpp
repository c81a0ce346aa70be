// GGamePlayScene's panel texts: the stock counters and guests sign of the upper panel, the goals
// page's figures, and the panel refresh when the level changes.
#include "game/gameplay/GamePlayScene.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeEvents.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameSound.h"
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

namespace
{
// Every figure on the panels is formatted here, so all of them share the same thousandsDelimiter.
StringW grouped(s32 value)
{
    return formatGroupedInteger(value, thousandsDelimiter);
}

StringW formatKey(const char16_t* key, const StringW& argument)
{
    // If no dictionary is registered, the result is an empty string rather than the raw key, so
    // the panel shows nothing instead of a placeholder.
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    return dictionary ? dictionary->format(StringW(key), argument) : StringW();
}

void setText(TextNode* node, const StringW& text)
{
    // Null nodes are skipped, so a layout that lacks one text still gets its other texts
    // refreshed.
    if (node)
        node->setText(text);
}
} // namespace

void GGamePlayScene::refreshStockTexts()
{
    if (!levelScene)
        return;
    // Materials, gold, guests, stone, crystal, food: the counters' order.
    const char* resources[] = {"Materials", "Gold", "Guests", "Stone", "Crystal", "Food"};
    // Slot i of amountTexts shows resources[i], so both orders must change together. Slot 2 gets a
    // plain number here, and refreshGuestsText then replaces it with the signed form.
    for (u32 i = 0; i < 6; ++i)
        setText(amountTexts[i], grouped(levelScene->getResourceAmount(NameId(resources[i]))));
}

void GGamePlayScene::refreshGuestsText()
{
    // Unlike the plain counters, the guests sign also needs the level config before it is written.
    if (!levelScene || !levelScene->getLevelConfig() || !amountTexts[2])
        return;
    amountTexts[2]->setText(formatKey(u"%GuestsSign%", grouped(levelScene->getResourceAmount(NameId("Guests")))));
}

void GGamePlayScene::fillGoalsPageTexts()
{
    if (!levelScene || !tab4 || !levelScene->getLevelConfig())
        return;
    if (inventory)
        inventory->setVisible(true);
    // Looks up a named child of tab4 with the argument 1 and casts it to a text node. setText
    // skips a text that is not found.
    const auto text = [this](const char* name) { return nodeCast<TextNode>(tab4->findChild(NameId(name), 1)); };
    setText(text("LevelNumberText"), StringW(levelScene->getLevelNumber()));
    setText(text("IncomeText"), formatKey(u"%GamePlay_INCOME%", grouped(levelScene->getServedIncome())));
    setText(text("GuestsText"), formatKey(u"%GamePlay_GUESTS%", grouped(levelScene->getResourceAmount(NameId("Guests")))));
    // The possible income is a float total, cut toward zero; out of range it saturates.
    const f32 possible = levelScene->getTotalIncome();
    // The NaN check (possible == possible) sends NaN to 0. For example, 3e9 becomes 2147483647,
    // 12345.9 becomes 12345, and -7.8 becomes -7.
    const s32 possibleIncome = possible >= 2147483647.0f ? 2147483647 : possible <= -2147483648.0f ? s32(-2147483647 - 1)
                                                                       : possible == possible        ? s32(possible)
                                                                                                     : 0;
    setText(text("PossibleIncomeText"), formatKey(u"%GamePlay_POSSIBLE_INCOME%", grouped(possibleIncome)));
    setText(text("PossibleGuestsText"), formatKey(u"%GamePlay_POSSIBLE_GUESTS%", grouped(levelScene->getTotalGuests())));
}

bool GGamePlayScene::onLevelChanged(CEvent*)
{
    // The event counts as handled even when there is no level to refresh.
    if (!levelScene)
        return true;
    if (levelScene->isStockChanged())
    {
        // The flag is cleared before the refresh, so update does not rebuild the inventory a
        // second time for the same change.
        levelScene->setStockChanged(false);
        refreshInventory();
    }
    // The stock counters must be written before the guests sign, because the sign overwrites
    // counter 2.
    refreshStockTexts();
    refreshGuestsText();
    // The goals page is only filled while tab 3 is active. A later switch to it has to fill it
    // there.
    if (actionsTabScene && actionsTabScene->getActiveTabIndex() == 3)
        fillGoalsPageTexts();
    applyHintCostStates();
    refreshOrderPanel();
    return true;
}

bool GGamePlayScene::onWorkersTrained(CEvent*)
{
    // Returns false, leaving the event unhandled, when the bar or the list is missing. Otherwise
    // the progress bar gives way to the list of workers.
    if (!workersList || !workersProgressBar)
        return false;
    workersProgressBar->setVisible(false);
    workersList->setVisible(true);
    return true;
}

bool GGamePlayScene::onChildStateFinished(CEvent* event)
{
    // The base scene gets the event first. The sinking sound plays only if the base scene did not
    // handle it.
    if (GBaseSceneNode::onChildStateFinished(event))
        return true;
    const CChildAnimStateFinishedEvent* finished = eventCast<CChildAnimStateFinishedEvent>(event);
    // The sound plays only when the node named MarshFallingCar reaches its Normal state.
    if (finished && finished->node && finished->node->getName() == NameId("MarshFallingCar") &&
        finished->stateName == NameId("Normal"))
        playSoundCue(NameId("SinkingCar"));
    return false;
}

bool GGamePlayScene::onOfficeIncome(CEvent* event)
{
    const GOfficeIncomeEvent* income = eventCast<GOfficeIncomeEvent>(event);
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    GBuildingNode* building = income ? income->building : nullptr;
    // Each path returns true, so the event is consumed even when nothing is shown.
    if (!office || !building)
        return true;
    const BuildingDescription* description = building->getDescription();
    // Another building that has a level, can be hit, takes orders, is reachable and earns more
    // than 1 gets its own gold burst, and the office shows nothing.
    if (building != office && description && description->level > 0 && building->getCanBeHit() &&
        building->canTakeOrder() && building->computeIncome() > 1 && building->isReachable())
    {
        building->setStateRecursive(NameId("GoldBurst"), nullptr, -1);
        return true;
    }
    const s32 amount = office->computeIncome();
    // Otherwise a figure is shown only when the event's building is the office itself and the
    // office's income is above zero.
    if (amount <= 0 || building != office)
        return true;
    if (goldNode)
        goldNode->setState(NameId("GoldBurst"), nullptr, NameId());
    // The panel text takes a "+ " prefix, so 2500 gold is shown as "+ " followed by the formatted
    // Gold key with 2500 grouped.
    setText(incomeTableText, StringW(u"+ ") + formatKey(u"%Gold%", grouped(amount)));
    Map<NameId, s32> shown;
    shown[NameId("Gold")] = amount;
    // The office receives its income as a one-entry map of Gold to the amount.
    office->showIncome(shown);
    return true;
}
