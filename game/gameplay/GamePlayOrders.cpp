// GGamePlayScene's order panel: the page for the selected building, the refresh of each page, the
// orders of the list items (build, produce, hire, trade at the market), the market page with its
// dirigible, and the quest tools that a produce page offers once per stage.
#include "game/gameplay/GamePlayScene.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameNames.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/DirigibleNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/ServeAreas.h"

#include <cmath>

namespace
{
// The four tool buttons and the resource each makes.
struct ToolButton
{
    // The button's control name, which is also the produce item's button template that
    // QuestToolFlags and isQuestToolOwned are keyed by.
    NameId button;
    // The resource the level holds once the tool is made.
    NameId tool;
};

// Four rows, the count kToolButtons states; every loop over the table reads exactly kToolButtons
// rows.
const ToolButton* toolButtons()
{
    static const ToolButton table[] = {
        {NameId("Game_HammerButton"), GameNames::QuestHammer},
        {NameId("Game_AxeButton"), GameNames::QuestAxe},
        {NameId("Game_PickAxeButton"), GameNames::QuestPickAxe},
        {NameId("Game_GardenScissorsButton"), GameNames::QuestGardenScissors},
    };
    return table;
}
constexpr u32 kToolButtons = 4;

StringW grouped(s32 value)
{
    return formatGroupedInteger(value, thousandsDelimiter);
}

// Plays the "Reflect" state through the building's whole subtree after an accepted order.
void reflect(GBuildingNode* building)
{
    building->setStateRecursive(NameId("Reflect"), nullptr, -1);
}

// Null gives false; only produce and commercial buildings get the produce and market pages below.
bool isProduceOrCommercial(const BuildingDescription* description)
{
    return description &&
           (description->kind == BuildingKind_Produce || description->kind == BuildingKind_Commercial);
}

// Usable offers and produce items: with a button, and offered.
bool isUsable(const ProduceItemData* item)
{
    // An empty button template means no button can show the item.
    return item && item->buttonTemplate != NameId() && item->available;
}

bool isFillable(const ProduceItemData* item)
{
    // Reads the item without a null check, so it is called only after isUsable; the list fillers
    // read the first entry of both maps, which this guarantees exists.
    return !item->required.isEmpty() && !item->produced.isEmpty();
}

// Null when the row holds no produce item; callers skip such rows.
ProduceItemData* produceItemOf(const ListNode* list, s32 index)
{
    return dynamic_cast<ProduceItemData*>(list->getItemObject(index));
}

// Build list rows keep their building description in the user data, not in the item object.
BuildingDescription* descriptionOf(const ListNode* list, s32 index)
{
    return dynamic_cast<BuildingDescription*>(list->getItemUserData(index));
}

// A row's node is found through its slot, not directly by its index.
BaseNode* itemNodeOf(const ListNode* list, s32 index)
{
    return list->getItemNode(list->getItemSlot(index));
}


// The market's own dirigible: its direct child once placed there.
GDirigibleNode* marketDirigible(GBuildingNode* market)
{
    return market ? asDirigibleNode(market->findChild(NameId("Dirigible"), 1)) : nullptr;
}

// The market page's bar of the dirigible's trip, from 0 to 1.
void showDirigibleTrip(BaseNode* marketPage, const GDirigibleNode* dirigible)
{
    // With no page or no bar nothing changes; a missing dirigible shows an empty bar.
    BaseProgressBarNode* progress =
        marketPage ? nodeCast<BaseProgressBarNode>(marketPage->findChild(NameId("DirigibleProgressBar"))) : nullptr;
    if (!progress)
        return;
    progress->setVisible(true);
    progress->setMinValue(0.0f);
    progress->setMaxValue(1.0f);
    progress->setValue(dirigible ? dirigible->getTripProgress() : 0.0f);
}

// A task's progress for the bar: within [0, 1], anything not finite shown as done.
f32 barProgress(f32 progress)
{
    // NaN or infinity gives 1, -0.2 gives 0, 1.5 gives 1, and 0.4 stays 0.4.
    if (!std::isfinite(progress))
        return 1.0f;
    return progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
}
} // namespace

// The build order in onListItemPressed, the row previews and the list leave in onHoverLeft all
// depend on this test.
bool GGamePlayScene::isBuildListName(NameId name)
{
    static const NameId lists[] = {NameId("ApartmentBuildList"), NameId("CommercialBuildList"),
                                   NameId("ServiceBuildList"), NameId("MunicipalBuildList")};
    for (const NameId& list : lists)
        if (name == list)
            return true;
    return false;
}

// Each tool button starts as a key set to false; mark only sets keys already present, so no other
// button is ever stored.
QuestToolFlags::QuestToolFlags()
{
    for (u32 i = 0; i < kToolButtons; ++i)
        flags[toolButtons()[i].button] = false;
}

void QuestToolFlags::mark(NameId button)
{
    // Only the four tools are remembered.
    if (flags.contains(button))
        flags[button] = true;
}

// An unknown button has no node in the map and reads as unmarked.
bool QuestToolFlags::isMarked(NameId button) const
{
    const auto found = flags.find(button);
    return found.node && found->value;
}

// Keeps the four keys and clears only their values.
void QuestToolFlags::reset()
{
    for (auto& entry : flags)
        entry.value = false;
}

// Any button outside the table gives the empty NameId, which isQuestToolOwned treats as no tool.
NameId QuestToolFlags::toolOf(NameId button)
{
    for (u32 i = 0; i < kToolButtons; ++i)
        if (toolButtons()[i].button == button)
            return toolButtons()[i].tool;
    return NameId();
}

// A tool counts as owned once it was ordered this stage, or while the level holds at least one
// unit of its resource.
bool GGamePlayScene::isQuestToolOwned(NameId button) const
{
    const NameId tool = QuestToolFlags::toolOf(button);
    if (tool == NameId())
        return false;
    return questTools.isMarked(button) || (levelScene && levelScene->hasResource(tool, 1));
}

// Selection.

bool GGamePlayScene::onSelectionChanged(CEvent* event)
{
    // The stage end shares the id; only the selection change is handled here.
    const GSelectionChangedEvent* changed = dynamic_cast<const GSelectionChangedEvent*>(event);
    // Other events with the same id fail the cast and are left unhandled.
    if (!changed)
        return false;
    selectionChanged(nodeCast<GBuildingNode>(changed->newSelection), nodeCast<GBuildingNode>(changed->previousSelection));
    return true;
}

// The first half sets sounds, the serve area and the path highlight; the second picks the order
// page: no description gives page 3, debris page 2, an idle level 0 place the build place page 4,
// produce buildings depend on state and problem, the major office page 1 with worker offers,
// anything else page 2.
void GGamePlayScene::selectionChanged(GBuildingNode* selection, GBuildingNode* previous)
{
    if (selection)
    {
        // A new selection drops any carried inventory item first.
        dropInventorySelection();
        if (inventory)
            inventory->setVisible(true);
        // The sound carries on when both buildings share a state sound cue and is cut only when
        // the cues differ.
        if (previous && selection->getStateSoundCue() != previous->getStateSoundCue())
            stopBuildingSound();
        if (selection != previous)
        {
            playBuildingSound(selection);
            // The old building's own state sound is stopped only while it is busy with an action.
            if (previous && previous->getActionState() != BuildingAction_Idle)
                previous->stopStateSound();
        }
        showServeArea(selection);
        // The path is highlighted only to an unreachable building; a reachable one clears it with
        // null.
        highlightPathTo(selection->isReachable() ? nullptr : selection);
    }
    else
    {
        if (previous)
        {
            stopBuildingSound();
            previous->stopStateSound();
        }
        showServeArea(nullptr);
    }
    // Without the actions tab scene the sound and area updates above still happen, but no page is
    // chosen.
    if (!actionsTabScene)
        return;
    BuildingDescription* description = selection ? selection->getDescription() : nullptr;
    if (!description)
    {
        selectActionsPage(3);
        return;
    }
    const s32 state = selection->getActionState();
    if (selection->isDebris())
    {
        selectActionsPage(2);
        refreshBuildingPage();
    }
    else if (description->level == 0 && state == BuildingAction_Idle)
    {
        selectActionsPage(4);
        refreshBuildPlacePage();
    }
    else if (description->kind == BuildingKind_Produce)
    {
        const s32 problem = selection->getProblem();
        // An idle or earning produce building picks, in order: the building page for a problem
        // from Broken to NeedsLoad, an automatic upgrade when idle with a next level, the market
        // page, the materials page for lumber mills and smithies, else the building page. A
        // produce building in a state not named here keeps the current page.
        if (state == BuildingAction_Idle || state == BuildingAction_EarningIncome)
        {
            if (problem >= BuildingProblem_Broken && problem <= BuildingProblem_NeedsLoad)
            {
                selectActionsPage(2);
                refreshBuildingPage();
            }
            else if (!description->upgrades.isEmpty() && state == BuildingAction_Idle)
            {
                // An idle produce building with a next level is upgraded as soon as it is chosen.
                GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
                GObjectsConfig* objects = levelScene ? levelScene->getObjectsConfig() : nullptr;
                BuildingDescription* next = objects ? objects->findBuilding(description->upgrades[0]) : nullptr;
                // A refused automatic upgrade shows nothing and keeps the current page.
                if (office && next && office->orderUpgrade(selection, next))
                {
                    offeredDescription = nullptr;
                    hideHints();
                    refreshBuildingPage();
                }
            }
            else if (isMarket(selection))
            {
                // Offers are prepared only when the market newly becomes the selection; choosing
                // it again leaves them as they are.
                if (selection != previous)
                    if (GDirigibleNode* dirigible = marketDirigible(selection))
                        dirigible->prepareOffers();
                selectActionsPage(5);
                refreshMarketPage();
            }
            else if (isLumberMill(selection) || isSmithy(selection))
                refreshMaterialsPage();
            else
            {
                selectActionsPage(2);
                refreshBuildingPage();
            }
        }
        else if (state == BuildingAction_Building || state == BuildingAction_Producing ||
                 state == BuildingAction_Servicing)
        {
            selectActionsPage(2);
            refreshBuildingPage();
        }
    }
    else if (selection->isKindOf(GAME_TYPE_MAJOR_OFFICE_NODE))
    {
        // The major office opens page 1 on its second resources tab, where the worker offers are
        // built and refreshed.
        selectActionsPage(1);
        if (resourcesTabScene)
            resourcesTabScene->selectTab(1, false);
        fillWorkerOffers();
        refreshWorkerOffers();
    }
    else
    {
        selectActionsPage(2);
        refreshBuildingPage();
    }
}

// Refreshes the order panel for the tab now active and always reports the event unhandled.
bool GGamePlayScene::onTabSelected(CEvent* event)
{
    GBaseSceneNode::onTabSelected(event);
    refreshOrderPanel();
    return false;
}

// Pages.

void GGamePlayScene::refreshOrderPanel()
{
    // Refreshes only the active page: 0 the active group's build list, 1 the produce page or the
    // worker offers by resources tab, 2 the building page, 3 the goals texts, 5 the page-level
    // controls of both market lists. Page 4 and any other index are left alone.
    if (!actionsTabScene)
        return;
    if (inventory)
        inventory->setVisible(true);
    // Brings the tab background back; refreshMarketPage hides it again while the market lists are
    // shown.
    if (gameMenu)
        gameMenu->setStateRecursive(NameId("ShowTabBg"), nullptr, 1);
    switch (actionsTabScene->getActiveTabIndex())
    {
    case 0:
        if (selectBuildingGroupTabScene)
            refreshBuildList(selectBuildingGroupTabScene->getActiveTabIndex());
        break;
    case 1:
        if (!resourcesTabScene)
            break;
        if (resourcesTabScene->getActiveTabIndex() == 0)
            refreshProducePage(resourcesPage1, materialsList);
        else if (resourcesTabScene->getActiveTabIndex() == 1)
            refreshWorkerOffers();
        break;
    case 2:
        refreshBuildingPage();
        break;
    case 3:
        fillGoalsPageTexts();
        break;
    // Only the market's page-level controls are refreshed here; its rows are built by
    // refreshMarketPage.
    case 5:
        refreshProducePage(tab6, buyList);
        refreshProducePage(tab6, sellList);
        break;
    default:
        break;
    }
}

// Hides the three button panels and the progress node, then shows one of them by the building's
// state. Nothing changes when no building with a description is selected, or the page, the
// progress node or the level config is missing.
void GGamePlayScene::refreshBuildingPage()
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    if (!description || !tab3 || !progressNode || !levelScene->getLevelConfig())
        return;
    BaseNode* hotel = tab3->findChild(NameId("HotelButtonsNode"), 1);
    BaseNode* joy = tab3->findChild(NameId("JoyButtonsNode"), 1);
    for (BaseNode* panel : {hotel, joy, tab3->findChild(NameId("CustomServiceButtonsNode"), 1)})
        if (panel)
            panel->setVisible(false);
    progressNode->setVisible(false);

    const s32 state = selected->getActionState();
    const s32 problem = selected->getProblem();
    // Idle, earning and state 3 show order buttons; every other state shows the progress node
    // instead.
    if (state == BuildingAction_Idle || state == BuildingAction_EarningIncome || state == 3)
    {
        BaseNode* shown = nullptr;
        // An apartment shows the hotel panel only while its problem is at most OnFire; lumber
        // mills and smithies switch to the materials page; a commercial building needing a load
        // shows the hotel panel; any other building gets the joy panel with its destroy button.
        if (description->kind == BuildingKind_Apartment)
        {
            if (problem <= BuildingProblem_OnFire)
                shown = hotel;
        }
        else if (isLumberMill(selected) || isSmithy(selected))
            refreshMaterialsPage();
        else if (description->kind == BuildingKind_Commercial && problem == BuildingProblem_NeedsLoad)
            shown = hotel;
        else if (joy)
        {
            fillDestroyButton(selected, joy);
            joy->setVisible(true);
        }
        if (shown)
        {
            fillOrderButtons(selected, shown);
            shown->setVisible(true);
        }
    }
    else
    {
        // Only these five actions can be aborted; the Abort button is hidden for the rest.
        const bool abortable = state == BuildingAction_Building || state == BuildingAction_Destroying ||
                               state == BuildingAction_Cleaning || state == BuildingAction_Servicing ||
                               state == BuildingAction_UniqUpgrading;
        if (BaseNode* abort = progressNode->findChild(NameId("AbortButton"), 1))
            abort->setVisible(abortable);
        if (BaseProgressBarNode* bar = nodeCast<BaseProgressBarNode>(progressNode->findChild(NameId("ProgressBar"), 1)))
        {
            bar->setMaxValue(1.0f);
            // The task progress is clamped into [0, 1] to match the bar's maximum of 1.
            bar->setValue(barProgress(selected->getTaskProgress()));
        }
        StringW text;
        StringW hint;
        getProgressTexts(selected, text, hint);
        if (TextNode* title = nodeCast<TextNode>(progressNode->findChild(NameId("Text"), 1)))
            title->setText(text);
        if (progressHintText)
            progressHintText->setText(hint);
        progressNode->setVisible(true);
    }
    // While a unique upgrade is offered the info panel is left as it is; otherwise an upgrade
    // offered on hover is described instead of the current level.
    if (!upgradeOffered)
        fillBuildingInfo(tab3->findChild(NameId("BuildingInfoNode"), 1),
                         offeredDescription ? offeredDescription : description, selected, nullptr);
}

// The two tab selections happen before the checks, so the materials page opens even when nothing
// can be filled.
void GGamePlayScene::refreshMaterialsPage()
{
    if (actionsTabScene)
        actionsTabScene->selectTab(1, true);
    if (resourcesTabScene)
        resourcesTabScene->selectTab(0, true);
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    const BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    if (!isProduceOrCommercial(description) || !resourcesPage1 || !materialsList || !levelScene->getLevelConfig() ||
        !dictionary)
        return;
    // Rows are counted from usable items, but only items that are also fillable are written, in
    // order, from row 0 on.
    s32 usable = 0;
    for (const ProduceItemData* item : description->getProduceItems())
        if (isUsable(item))
            ++usable;
    materialsList->setItemsCount(0);
    materialsList->setItemsCount(usable);
    s32 index = 0;
    for (ProduceItemData* item : description->getProduceItems())
    {
        if (!isUsable(item) || !isFillable(item))
            continue;
        materialsList->setItemObject(index, item);
        // Column 0 shows the first required amount through the "%MoneyDollar%" dictionary text,
        // column 1 the first produced amount, left blank for a quest tool; only the first entry of
        // each map is shown.
        materialsList->setItemText(index, 0,
                                   dictionary->format(StringW(u"%MoneyDollar%"), grouped(item->required.begin()->value)));
        const auto produced = item->produced.begin();
        materialsList->setItemText(index, 1, isQuestToolItem(produced->key) ? StringW() : grouped(produced->value));
        materialsList->setItemTemplate(index, item->buttonTemplate);
        ++index;
    }
    refreshProducePage(resourcesPage1, materialsList);
}

// Acts only for a reachable, selected market with its dirigible. While the dirigible is visible
// and not docked the lists are emptied and the trip bar shown; otherwise the buy and sell lists
// are filled from its orders.
void GGamePlayScene::refreshMarketPage()
{
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    if (!selected || !tab6 || !buyList || !sellList || !levelScene->getLevelConfig() || !dictionary ||
        !selected->getDescription() || !selected->isReachable() || !isMarket(selected))
        return;
    GDirigibleNode* dirigible = marketDirigible(selected);
    if (!dirigible)
        return;
    TextNode* cantBuy = nodeCast<TextNode>(tab6->findChild(NameId("CantBuyText")));
    TextNode* cantSell = nodeCast<TextNode>(tab6->findChild(NameId("CantSellText")));
    BaseProgressBarNode* progress = nodeCast<BaseProgressBarNode>(tab6->findChild(NameId("DirigibleProgressBar")));
    // Remembered so that followMarketDirigible can tell when the page must switch between its two
    // modes.
    marketShowsTrip = dirigible->isVisible() && !dirigible->isDocked();
    if (marketShowsTrip)
    {
        tab6->setStateRecursive(NameId("PrBarMarket"), nullptr, -1);
        buyList->setItemsCount(0);
        sellList->setItemsCount(0);
        if (progress)
            progress->setValue(dirigible->getTripProgress());
        return;
    }
    tab6->setState(NameId("Market"), nullptr, NameId());
    if (gameMenu)
        gameMenu->setStateRecursive(NameId("HideTabBg"), nullptr, 1);
    // An offer whose first requirement is Gold is a buy; every other offer is a sell.
    const auto isBuy = [](const ProduceItemData* offer) {
        return !offer->required.isEmpty() && offer->required.begin()->key == GameNames::Gold;
    };
    // Each usable offer adds to one counter: three usable offers, two of them paid in Gold, give 2
    // buy rows and 1 sell row.
    s32 buyCount = 0;
    s32 sellCount = 0;
    for (const ProduceItemData* offer : dirigible->getOrders())
        if (isUsable(offer))
            ++(isBuy(offer) ? buyCount : sellCount);
    buyList->setItemsCount(0);
    sellList->setItemsCount(0);
    buyList->setItemsCount(buyCount);
    sellList->setItemsCount(sellCount);
    s32 bought = 0;
    s32 sold = 0;
    for (ProduceItemData* offer : dirigible->getOrders())
    {
        if (!isUsable(offer) || !isFillable(offer))
            continue;
        const bool buy = isBuy(offer);
        ListNode* list = buy ? buyList : sellList;
        // Each list keeps its own running row index, so buys and sells interleaved in the orders
        // land in consecutive rows of their lists.
        const s32 index = buy ? bought++ : sold++;
        list->setItemObject(index, offer);
        list->setItemText(index, 0, grouped(offer->produced.begin()->value));
        list->setItemText(index, 1, grouped(offer->required.begin()->value));
        list->setItemTemplate(index, offer->buttonTemplate);
    }
    // The CantBuy and CantSell texts and the Buy/NoBuy and Sell/NoSell states follow the rows
    // actually written, not the counts above.
    if (cantBuy)
        cantBuy->setVisible(bought == 0);
    if (cantSell)
        cantSell->setVisible(sold == 0);
    tab6->setState(NameId(bought > 0 ? "Buy" : "NoBuy"), nullptr, NameId());
    tab6->setState(NameId(sold > 0 ? "Sell" : "NoSell"), nullptr, NameId());
    refreshProducePage(tab6, buyList);
    refreshProducePage(tab6, sellList);
    if (BaseNode* info = tab6->findChild(NameId("BuildingInfoNode"), 1))
        info->setVisible(false);
}

// Only a change of mode rebuilds the page; while the trip goes on, only the bar moves.
void GGamePlayScene::followMarketDirigible()
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    const GDirigibleNode* dirigible = isMarket(selected) ? marketDirigible(selected) : nullptr;
    if (!dirigible || !tab6)
        return;
    // The whole page restarts its states and lists: only when the dirigible docks or sets off.
    if (marketShowsTrip != (dirigible->isVisible() && !dirigible->isDocked()))
        refreshMarketPage();
    else if (marketShowsTrip)
    {
        BaseNode* bar = tab6->findChild(NameId("DirigibleProgressBar"));
        if (BaseProgressBarNode* progress = nodeCast<BaseProgressBarNode>(bar))
            progress->setValue(dirigible->getTripProgress());
    }
}

// Sets the page's destroy button and info panel for produce and commercial buildings; rows are
// updated only for the materials list. Needs a level scene, a page and a list.
void GGamePlayScene::refreshProducePage(BaseNode* page, ListNode* list)
{
    GBuildingNode* selected = levelScene && page && list ? levelScene->getSelectedBuilding() : nullptr;
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    if (!isProduceOrCommercial(description))
        return;
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    // A docked dirigible of the selected building hides the inventory.
    if (inventory)
        if (GDirigibleNode* dirigible = asDirigibleNode(selected->getDirigibleNode().get()); dirigible && dirigible->isDocked())
            inventory->setVisible(false);
    if (ControlNode* destroy = nodeCast<ControlNode>(page->findChild(NameId("DestroyButton"), 1)))
    {
        // Enabling needs a destroyable kind, a level that allows destroying, a reachable building
        // and at least as many of the level's workers present as a destroy takes; visibility needs
        // only a destroyable kind and actionsAllowed.
        destroy->setEnabled(description->canBeDestroyed && isDestroyAllowedInLevel() && selected->isReachable() &&
                            office && office->getLevelWorkersPresent() >= selected->getDestroyWorkers());
        destroy->setVisible(description->canBeDestroyed && actionsAllowed);
    }
    if (BaseNode* info = page->findChild(NameId("BuildingInfoNode"), 1))
        fillBuildingInfo(info, description, selected, nullptr);
    // The item refresh is the produce list's: market offers are never tools and stay pressable, so
    // that a press can show what is missing.
    if (list != materialsList)
        return;
    // A row is pressable only when the building can take an order and is reachable, the office can
    // pay for the item and its tool is not owned yet.
    const s32 count = list->getItemsCount();
    for (s32 i = 0; i < count; ++i)
        if (const ProduceItemData* item = produceItemOf(list, i))
            list->setItemEnabled(i, selected->canTakeOrder() && selected->isReachable() && office &&
                                        office->canAffordProduce(selected, item) &&
                                        !isQuestToolOwned(item->buttonTemplate));
    list->layoutItems();
    // The second pass, after layout, marks rows of owned tools: the row node plays "Present" and
    // is disabled, and the price text is cleared.
    for (s32 i = 0; i < count; ++i)
    {
        const ProduceItemData* item = produceItemOf(list, i);
        if (!item || !isQuestToolOwned(item->buttonTemplate))
            continue;
        if (ControlNode* node = nodeCast<ControlNode>(itemNodeOf(list, i)))
        {
            node->setStateRecursive(NameId("Present"), nullptr, -1);
            node->setEnabled(false);
        }
        list->setItemText(i, 0, StringW());
        list->setItemEnabled(i, false);
    }
}

// List items.

void GGamePlayScene::pressHoveredListItem(BaseNode* control)
{
    // listItemList and listItemIndex come from onListItemHovered; the synthetic event carries an
    // empty control name, so onListItemPressed does not hide the hints for it.
    ListNode* list = nodeCast<ListNode>(control);
    // The index belongs to the list it was hovered in, and only while that item exists.
    if (!list || listItemList.get() != list || listItemIndex < 0 || listItemIndex >= list->getItemsCount())
        return;
    // The RefPtr keeps the event alive for the call.
    RefPtr<CEvent> pressed(new CListItemPressedEvent(list, listItemIndex, NameId()));
    onListItemPressed(pressed.get());
}

// The order is chosen by the list's name, and every list reached here returns true, also when
// nothing was ordered; with no major office the press is swallowed before the list is looked at.
bool GGamePlayScene::onListItemPressed(CEvent* event)
{
    if (GBaseSceneNode::onListItemPressed(event))
        return true;
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    if (!office)
        return true;
    const CListItemPressedEvent* pressed = eventCast<CListItemPressedEvent>(event);
    ListNode* list = pressed ? nodeCast<ListNode>(pressed->list) : nullptr;
    if (!list)
        return false;
    if (pressed->control != NameId())
        hideHints();
    const s32 index = pressed->item;
    const NameId name = list->getName();
    GBuildingNode* selected = levelScene->getSelectedBuilding();

    if (name == NameId("WorkersList"))
    {
        const ProduceItemData* offer = produceItemOf(list, index);
        if (!offer)
            return true;
        // An accepted hire hides the offers and shows the hire bar running from 0 to the office's
        // hire total.
        if (!office->startWorkersPurchase(offer))
            refuseListOrder(list, index, offer->required);
        else
        {
            list->setVisible(false);
            if (workersProgressBar)
            {
                workersProgressBar->setVisible(true);
                workersProgressBar->setMaxValue(f32(office->getHireTotal()));
                workersProgressBar->setMinValue(0.0f);
                workersProgressBar->setValue(0.0f);
            }
        }
    }
    else if (name == NameId("MaterialsList"))
    {
        const ProduceItemData* item = produceItemOf(list, index);
        if (!selected || !item)
            return true;
        // The affordability check comes first and shows the shortage in the building's own worker
        // kind.
        if (!office->canAffordProduce(selected, item))
        {
            Map<NameId, s32> workers;
            workers[selected->getWorkerKind()] = item->workers;
            refuseListOrder(list, index, item->required, workers);
            return true;
        }
        // A tool ordered this stage ignores further presses; this check comes after the refusal
        // path, so an unaffordable tool still shows what is missing.
        if (questTools.isMarked(item->buttonTemplate))
            return true;
        // Runs before the order, so shortages are lit even when the order then goes through.
        showMissingResources(item->required);
        // A refused order leaves the tool to be ordered again.
        if (office->orderProduce(selected, item))
        {
            questTools.mark(item->buttonTemplate);
            selectActionsPage(2);
            refreshBuildingPage();
            reflect(selected);
        }
    }
    else if (name == NameId("BuyList") || name == NameId("SellList"))
    {
        const ProduceItemData* offer = produceItemOf(list, index);
        if (!selected || !offer)
            return true;
        // Trades act on the level's resources without an office order: the cost is spent, the
        // goods added, the income shown at the office, and the dirigible sent out before the page
        // is rebuilt.
        if (!levelScene->hasResources(offer->required))
        {
            refuseListOrder(list, index, offer->required);
            return true;
        }
        levelScene->spendResources(offer->required);
        levelScene->addResources(offer->produced);
        office->showIncome(offer->produced);
        GDirigibleNode* dirigible = marketDirigible(selected);
        if (dirigible)
        {
            dirigible->setVisible(true);
            dirigible->startTripOut(false);
        }
        showDirigibleTrip(tab6, dirigible);
        refreshMarketPage();
    }
    else if (isBuildListName(name))
    {
        BuildingDescription* description = descriptionOf(list, index);
        if (!selected || !description)
            return true;
        // Building needs the place to be reachable; a refusal shows the cost and the workers for
        // that description.
        if (selected->isReachable() && office->orderBuild(selected, description))
        {
            reflect(selected);
            previewBuilding.assign(nullptr);
            previewDescription = nullptr;
            selectActionsPage(2);
            refreshBuildingPage();
            updateNewMarker(itemNodeOf(list, index), NameId());
        }
        else
            refuseListOrder(list, index, selected->getBuildCost(description),
                            selected->getBuildWorkerRequirement(description));
    }
    return true;
}

void GGamePlayScene::refuseListOrder(ListNode* list, s32 index, const Map<NameId, s32>& cost,
                                     const Map<NameId, s32>& workers)
{
    // The press hid the row's hint, and the pointer may have left the row: the hint comes back over
    // the row so that its missing cells, the workers' among them, can light up.
    showRowHint(list, index);
    refuseOrder(cost, workers);
}

// Shows the hint a row gets on hover: build rows the build hint, worker rows a cost hint,
// materials and market rows a cost hint with the produced goods and workers.
void GGamePlayScene::showRowHint(ListNode* list, s32 index)
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    BaseNode* itemNode = itemNodeOf(list, index);
    const NameId name = list->getName();
    if (isBuildListName(name))
        showBuildHint(itemNode, selected, descriptionOf(list, index));
    else if (name == NameId("WorkersList"))
    {
        const ProduceItemData* offer = produceItemOf(list, index);
        // Worker hints show only while the office's hire timer is below 0.
        if (offer && office && office->getHireTimer() < 0)
        {
            Map<NameId, s32> workers;
            // Workers are keyed by the selected building's level worker name, or the office's when
            // nothing is selected.
            workers[selected ? selected->getLevelWorkerName() : office->getLevelWorkerName()] = offer->workers;
            Map<NameId, s32> cost = offer->required;
            // The cost also asks for the guests needed by the default-kind worker count after the
            // hire: with 4 such workers and an offer of 3, guestsNeededForWorkers(7).
            cost[GameNames::Guests] = office->guestsNeededForWorkers(office->getDefaultKindWorkerCount() + offer->workers);
            showCostHint(itemNode, cost, workers, 0);
        }
    }
    else if (name == NameId("MaterialsList") || name == NameId("BuyList") || name == NameId("SellList"))
    {
        const ProduceItemData* item = produceItemOf(list, index);
        if (selected && item)
        {
            const NameId made = item->produced.isEmpty() ? NameId() : item->produced.begin()->key;
            // A quest tool the level already holds gets no hint.
            if (!(isQuestToolItem(made) && levelScene->hasResource(made, 1)))
                showCostHint(itemNode, item->required, item->produced, item->workers);
        }
    }
}

// Remembers the row for pressHoveredListItem before anything else. Rows of other lists only show
// their hint; build rows preview the building on the selected place.
bool GGamePlayScene::onListItemHovered(CEvent* event)
{
    if (GBaseSceneNode::onListItemHovered(event))
        return true;
    if (!levelScene || levelScene->isPaused())
        return false;
    const CListItemHoverEvent* hovered = eventCast<CListItemHoverEvent>(event);
    ListNode* list = hovered ? nodeCast<ListNode>(hovered->list) : nullptr;
    if (!list)
        return false;
    const s32 index = hovered->item;
    listItemIndex = index;
    listItemList.assign(list);
    GBuildingNode* selected = levelScene->getSelectedBuilding();
    if (!isBuildListName(list->getName()))
    {
        showRowHint(list, index);
        return true;
    }
    if (!selected)
        return true;
    BuildingDescription* description = descriptionOf(list, index);
    // A build row without a description clears any preview and hint.
    if (!description)
    {
        hideHints();
        if (GBuildingNode* preview = previewBuilding.get())
            preview->showLevelPreview(nullptr);
        previewBuilding.assign(nullptr);
        previewDescription = nullptr;
        return true;
    }
    // Previews show only on a level 0 place, and each raises the highlight count by one, which
    // onListItemUnhovered lowers again.
    if (selected->getDescription() && selected->getDescription()->level == 0)
    {
        previewBuilding.assign(selected);
        previewDescription = description;
        showRowHint(list, index);
        selected->setPreviewDescription(description);
        selected->showLevelPreview(description);
        levelScene->showServedMarkers(selected, description);
        selected->adjustHighlightCount(true);
    }
    return true;
}

// Undoes a build row's preview except its look, which the list's own leave in onHoverLeft
// restores. Hints are hidden and the panel refreshed for every list, and the result is always
// false.
bool GGamePlayScene::onListItemUnhovered(CEvent* event)
{
    GBaseSceneNode::onListItemUnhovered(event);
    hideHints();
    const CListItemUnhoverEvent* left = eventCast<CListItemUnhoverEvent>(event);
    ListNode* list = left ? nodeCast<ListNode>(left->list) : nullptr;
    if (list && isBuildListName(list->getName()))
    {
        if (GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr)
        {
            // Served markers stay while the place is being built.
            if (selected->getActionState() != BuildingAction_Building)
                levelScene->hideServedMarkers(selected, descriptionOf(list, left->item));
            selected->adjustHighlightCount(false);
            selected->setPreviewDescription(nullptr);
            selected->updateIcons(-1, false);
            levelScene->recalculate();
        }
        updateNewMarker(itemNodeOf(list, left->item), NameId());
    }
    refreshOrderPanel();
    return false;
}

// Built buildings.

bool GGamePlayScene::onBuildingBuilt(CEvent* event)
{
    // Always reports the event handled.
    const GBuildingBuiltEvent* built = eventCast<GBuildingBuiltEvent>(event);
    GBuildingNode* building = built ? built->building : nullptr;
    if (!building || !levelScene)
        return true;
    GBuildingNode* selected = levelScene->getSelectedBuilding();
    // Only the selected building's sounds are cut.
    if (building == selected)
    {
        building->stopStateSound();
        stopBuildingSound();
    }
    if (isMarket(building))
    {
        ControlNode* content = building->getTemplateRoot();
        // The market's dirigible is taken from its template root, placed in the level beside the
        // building and started on its trip in.
        GDirigibleNode* dirigible = asDirigibleNode(content ? content->findChild(NameId("Dirigible"), 1) : nullptr);
        if (dirigible)
        {
            dirigible->setVisible(true);
            dirigible->placeInScene(levelScene, building);
            dirigible->startTripIn();
        }
        showDirigibleTrip(tab6, dirigible);
        // The market page opens only when the new market is selected; it is refreshed either way.
        if (building == selected)
            selectActionsPage(5);
        refreshMarketPage();
    }
    else if (building == selected && isProduceOrCommercial(building->getDescription()) &&
             building->getActionState() == BuildingAction_Idle)
    {
        // A selected, idle produce or commercial building that is not a market goes to the
        // building page when it has a problem from Broken to NeedsLoad, else to the materials
        // page.
        const s32 problem = building->getProblem();
        if (problem >= BuildingProblem_Broken && problem <= BuildingProblem_NeedsLoad)
        {
            selectActionsPage(2);
            refreshBuildingPage();
        }
        else
            refreshMaterialsPage();
        onLevelChanged(nullptr);
    }
    // The order panel is refreshed for every built building.
    refreshOrderPanel();
    return true;
}
