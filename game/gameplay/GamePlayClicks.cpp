// GGamePlayScene's presses: the first click that starts the level, the menu, and the order buttons
// that turn into the major office's orders on the selected building.
#include "game/gameplay/GamePlayScene.h"

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/scene/ControlEvents.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameSound.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/InventoryNode.h"
#include "game/world/WindowSlotNode.h"

namespace
{
void reflect(GBuildingNode* building)
{
    building->setStateRecursive(NameId("Reflect"), nullptr, -1);
}

// The workers of the building's kind that one of its orders needs.
Map<NameId, s32> workersOf(GBuildingNode* building, s32 count)
{
    Map<NameId, s32> workers;
    workers[building->getWorkerKind()] = count;
    return workers;
}

// The build group of a group button; -1 for any other control.
s32 buildGroupOf(NameId name)
{
    static const NameId groups[] = {NameId("ApartmentButton"), NameId("CommercialButton"), NameId("ServiceButton"),
                                    NameId("MunicipalButton")};
    for (s32 g = 0; g < 4; ++g)
        if (name == groups[g])
            return g;
    return -1;
}
} // namespace

// Gives the base scene the first chance, then runs the gameplay steps in a fixed order: list row,
// level start, magic, carried item, menu, reset, window slot, order buttons. True consumes the
// press, and several early exits return false so that the press goes on.
bool GGamePlayScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    if (!pressed || !pressed->control)
        return false;
    BaseNode* control = pressed->control;
    // Runs before every early exit below, so a press on a list still orders its last hovered row
    // even when the magic or carried-item steps then consume the press.
    pressHoveredListItem(control);
    // The first click starts the level; the menu button only opens the menu.
    const bool menu = control->getName() == NameId("MenuButton");
    // startMode moves from 1 to 2 once, on the first press that is not the menu button; opening
    // the menu leaves the level waiting for that press.
    if (startMode == 1 && !menu)
    {
        if (startLevelButton)
            startLevelButton->setVisible(false);
        startMode = 2;
    }
    // A worker waiting for a magic target: the press only calls the magic off.
    if (levelScene && levelScene->getMagicWorker())
    {
        levelScene->cancelMagic();
        return true;
    }
    // A carried item goes only into a window slot; any other press lets it go.
    GInventoryNode* items = questInventory();
    GWindowSlotNode* slot = nodeCast<GWindowSlotNode>(control);
    // A press on the inventory itself keeps the selection, and a press on a window slot keeps it
    // for pressWindowSlot to use; any other press drops it and is swallowed.
    if (items && items->hasSelection() && control != items && !slot)
    {
        items->dropSelection();
        return true;
    }
    // Any press that got this far, the menu's included, ends the level's wait for start.
    if (levelScene && levelScene->isWaitingForStart())
        levelScene->setWaitingForStart(false);
    if (menu)
    {
        pushInGameMenu();
        return true;
    }
    if (control->getName() == NameId("ButtonReset"))
    {
        askResetStage();
        return true;
    }
    // Without a level or its major office there is nothing to order, and the press is not
    // consumed.
    if (!levelScene || !levelScene->getMajorOffice())
        return false;
    // pressWindowSlot needs the inventory, which this check guarantees; the press still counts as
    // not consumed.
    if (slot && items)
    {
        pressWindowSlot(slot);
        return false;
    }
    // What is left is looked up by control name in pressOrderButton, whose result is passed on.
    return pressOrderButton(control);
}

// Null when no inventory is set or it is not a GInventoryNode; the two helpers below then do
// nothing.
GInventoryNode* GGamePlayScene::questInventory() const
{
    return nodeCast<GInventoryNode>(inventory);
}

void GGamePlayScene::refreshInventory()
{
    if (GInventoryNode* items = questInventory())
        items->refresh();
}

void GGamePlayScene::dropInventorySelection()
{
    if (GInventoryNode* items = questInventory())
        items->dropSelection();
}

// Expects the quest inventory to exist, as onControlPressed checks before calling. With an item
// carried, the slot tries to take it and the selection is dropped whether it fits or not. With
// nothing carried, the slot's item is marked pressed in the inventory, but only when the slot's
// building can be reached.
void GGamePlayScene::pressWindowSlot(GWindowSlotNode* slot)
{
    GInventoryNode* items = questInventory();
    if (items->hasSelection())
    {
        if (!slot->putObjectsIn(items->selectedItem()))
            playSoundCue(NameId("ButtonMissed"));
        items->dropSelection();
        return;
    }
    GBuildingNode* owner = slot->getOwner();
    if (owner && owner->isReachable())
    {
        items->setItemState(slot->getItemName(), NameId("QuestItemPress"));
        playSoundCue(NameId("ObjectTakeOut"));
    }
    else
        playSoundCue(NameId("ButtonMissed"));
}

void GGamePlayScene::selectActionsPage(s32 page)
{
    if (actionsTabScene)
        actionsTabScene->selectTab(page, false);
}

// Lights every shortage, resources first and then workers, and plays the miss sound; every refused
// order in these files ends here.
void GGamePlayScene::refuseOrder(const Map<NameId, s32>& cost, const Map<NameId, s32>& workers)
{
    showMissingResources(cost);
    showMissingWorkers(workers);
    playSoundCue(NameId("ButtonMissed"));
}

// Only kinds asked for in positive numbers count, and the needed amount is passed on, not the gap:
// asking {K: 3} with 2 of kind K available puts {K: 3} in the highlight map, while with 3
// available nothing is lit.
void GGamePlayScene::showMissingWorkers(const Map<NameId, s32>& workers)
{
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    if (!office)
        return;
    Map<NameId, s32> missing;
    for (const auto& entry : workers)
        if (entry.value > 0 && office->getAvailableWorkers(entry.key) < entry.value)
            missing[entry.key] = entry.value;
    // The hall shows its workers; a kind it is short of plays that kind's "...Highlight" there.
    setStatesForCounts(office, missing, NameId("Highlight"));
}

// The level scene gets the whole cost, while the upper panel lights only what the level lacks: for
// a cost of {Gold: 100} the Gold counter is lit only when hasResource(Gold, 100) fails.
void GGamePlayScene::showMissingResources(const Map<NameId, s32>& cost)
{
    if (!levelScene)
        return;
    refreshHintCostStates();
    levelScene->showMissingResources(cost);
    Map<NameId, s32> missing;
    for (const auto& entry : cost)
        if (!levelScene->hasResource(entry.key, entry.value))
            missing[entry.key] = entry.value;
    if (upperPanel)
        setStatesForCounts(upperPanel, missing, NameId("Highlight"));
}

// Called only once the level scene and its major office exist; the first matching name wins. True
// marks an order or page press as handled, while the tutorial, goals, stage and on-road presses
// return false, as do unknown names.
bool GGamePlayScene::pressOrderButton(BaseNode* control)
{
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    GBuildingNode* selected = levelScene->getSelectedBuilding();
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    const NameId name = control->getName();

    // A group button opens the build page, page 0, and that group's tab: "ServiceButton" selects
    // tab 2.
    if (const s32 group = buildGroupOf(name); group >= 0)
    {
        selectActionsPage(0);
        if (selectBuildingGroupTabScene)
            selectBuildingGroupTabScene->selectTab(group, false);
        return true;
    }
    if (name == NameId("BackToBuildButton"))
    {
        // Page 4 is the page of an empty place, refreshed as it opens.
        selectActionsPage(4);
        refreshBuildPlacePage();
        return true;
    }
    if (name == NameId("BackToBuildingButton"))
    {
        selectActionsPage(2);
        return true;
    }
    // Debris and buildings share the button: debris is cleaned, anything else destroyed, and a
    // refusal of either shows the destroy costs and destroy workers. Only an accepted destroy
    // switches to page 2; the panel is refreshed whatever the outcome.
    if (name == NameId("DestroyButton") && selected && description)
    {
        stopBuildingSound();
        selected->stopStateSound();
        reflect(selected);
        if (description->isDebris)
        {
            // Clearing debris takes the workers and the cost of a destroy.
            if (office->orderClean(selected))
            {
                reflect(selected);
                hideHints();
            }
            else
                refuseOrder(description->destroy.costs,
                            workersOf(selected, selected->getDestroyWorkers(description)));
        }
        else if (office->orderDestroy(selected))
        {
            reflect(selected);
            selectActionsPage(2);
            hideHints();
        }
        else
            refuseOrder(description->destroy.costs,
                        workersOf(selected, selected->getDestroyWorkers(description)));
        refreshOrderPanel();
        return true;
    }
    // Only the first entry of the upgrade list is ordered, the same one the Upgrade hover
    // previews.
    if (name == NameId("UpgradeButton") && selected && description && !description->upgrades.isEmpty())
    {
        GObjectsConfig* objects = levelScene->getObjectsConfig();
        BuildingDescription* next = objects ? objects->findBuilding(description->upgrades[0]) : nullptr;
        // When the next level cannot be found, the press is consumed without an order or a
        // refusal.
        if (next && office->orderUpgrade(selected, next))
        {
            reflect(selected);
            // The button goes with the page while the pointer rests on it: no leave will come to
            // end the offer.
            endUpgradeOffer();
            hideHints();
            refreshBuildingPage();
        }
        else if (next)
            refuseOrder(next->build.costs, selected->getBuildWorkerRequirement(next));
        return true;
    }
    const bool up1 = name == NameId("UniqUp1Button");
    if ((up1 || name == NameId("UniqUp2Button")) && selected)
    {
        // Up1 and Up2 are the two choices of a unique upgrade; on success only Up2 also clears the
        // preview guests bonus.
        if (office->orderUniqUpgrade(selected, NameId(up1 ? "Up1" : "Up2")))
        {
            reflect(selected);
            hideHints();
            // The button goes with the page while the pointer rests on it: no leave will come
            // to end the offer.
            upgradeOffered = false;
            if (!up1)
                selected->clearPreviewGuestsBonus();
            selectActionsPage(2);
            refreshBuildingPage();
        }
        else if (GObjectsConfig* objects = levelScene->getObjectsConfig(); objects && description)
        {
            // The refusal looks the unique upgrade up by choice and by the building's description
            // name; when none is found or no objects config exists, the press is consumed without
            // feedback.
            if (UniqUpgradeDescription* upgrade = objects->findUniqUpgrade(up1 ? GameNames::Up1 : GameNames::Up2,
                                                                           description->name))
                refuseOrder(upgrade->buildCosts, workersOf(selected, upgrade->buildWorkers));
        }
        return true;
    }
    // Each problem has its own button; a button for another problem does nothing.
    const struct
    {
        // The button name the row answers.
        const char* button;
        // The getProblem value that must hold for the button to act.
        s32 problem;
    } services[] = {{"RepairButton", 1}, {"FireButton", 2}, {"NeedLoadButton", 3}};
    // A match needs both the name and the current problem: "RepairButton" on a building whose
    // problem is 2 matches no row and falls through the checks below to the tutorial stop at the
    // end.
    for (const auto& service : services)
        if (name == NameId(service.button) && selected && description && selected->getProblem() == service.problem)
        {
            const bool load = service.problem == 3;
            // Problem 3 is served by a load order, problems 1 and 2 both by a repair order; the
            // refusal costs still differ per problem: repair, put out fire, load.
            if (load ? office->orderLoad(selected) : office->orderRepair(selected))
            {
                reflect(selected);
                hideHints();
            }
            else if (service.problem == 1)
                refuseOrder(description->repair.costs, workersOf(selected, selected->getRepairWorkers(description)));
            else if (service.problem == 2)
                refuseOrder(description->putOutFire.costs,
                            workersOf(selected, selected->getPutOutFireWorkers(description)));
            else
                refuseOrder(description->load.costs, workersOf(selected, selected->getLoadWorkers(description)));
            return true;
        }
    // When nothing is aborted, the press goes on to the checks below.
    if (name == NameId("AbortButton") && abortSelectedTask())
        return true;
    // Returning here skips the tutorial stop at the end, so a location's own press does not end
    // its script.
    if (GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(control))
    {
        pressOnRoadLocation(location);
        return false;
    }
    if (name == NameId("SkipTutorialButton"))
    {
        pressSkipTutorial();
        return false;
    }
    if (name == NameId("ResumeTutorialButton"))
    {
        declineSkipTutorial();
        return false;
    }
    if (name == NameId("GoalsButton"))
    {
        selectActionsPage(3);
        return false;
    }
    // The stage is marked ended only if it is not already; the button is hidden and the game menu
    // gets its "StageCompleted" state.
    if (name == NameId("NextStageButton"))
    {
        if (!levelScene->isStageEnded())
            levelScene->setStageEnded(true);
        if (nextStageButton)
            nextStageButton->setState(NameId("Hide"), nullptr, NameId());
        if (gameMenu)
            gameMenu->setStateRecursive(NameId("StageCompleted"), nullptr, 1);
        return false;
    }
    // Any other press ends an on-road location's script; a location's own press starts one.
    if (!nodeCast<GOnRoadLocationNode>(control))
        stopTutorialController(HintSlot, false);
    return false;
}

GBuildingNode* GGamePlayScene::getPreviewBuilding() const
{
    return previewBuilding.get();
}

// Hints are hidden on every hover the base scene does not take, even while paused; nothing else
// reacts while the level is paused. True marks the hover as handled.
bool GGamePlayScene::onHoverEntered(CEvent* event)
{
    if (GBaseSceneNode::onHoverEntered(event))
        return true;
    const CHoveredEvent* hovered = eventCast<CHoveredEvent>(event);
    if (!hovered || !hovered->target)
        return false;
    hideHints();
    if (!levelScene || levelScene->isPaused())
        return false;
    // Hovering a window slot marks the slot's item in the inventory as hovered.
    if (const GWindowSlotNode* slot = nodeCast<GWindowSlotNode>(hovered->target))
    {
        if (GInventoryNode* items = questInventory())
            items->setItemState(slot->getItemName(), NameId("QuestItemHover"));
        return false;
    }
    const NameId name = hovered->target->getName();
    if (name == NameId("UniqUp1Button") || name == NameId("UniqUp2Button"))
    {
        offerUniqUpgrade(hovered->target);
        return true;
    }
    if (name == NameId("BackToBuildingButton"))
    {
        refreshSelectedBuildingInfo(0, nullptr);
        return true;
    }
    if (name == NameId("AbortButton"))
    {
        refreshOrderPanel();
        return false;
    }
    // Every control but Upgrade ends in this branch: an on-road location in state 1 shows its
    // hint, Destroy and Clean first refresh the order panel, and showServiceHint decides the
    // result.
    if (name != NameId("UpgradeButton"))
    {
        GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(hovered->target);
        if (location && location->getLocationState() == 1)
        {
            showOnRoadHint(location);
            return false;
        }
        if (name == NameId("DestroyButton") || name == NameId("CleanButton"))
            refreshOrderPanel();
        return showServiceHint(hovered->target);
    }
    GBuildingNode* selected = levelScene->getSelectedBuilding();
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    GObjectsConfig* objects = levelScene->getObjectsConfig();
    // Without a next level there is nothing to offer, yet the hover still counts as handled.
    if (!description || description->upgrades.isEmpty() || !objects)
        return true;
    // offeredDescription stays set after the hint; while it is set, refreshBuildingPage describes
    // the next level in the info panel instead of the current one, until a leave or
    // endUpgradeOffer clears it.
    offeredDescription = objects->findBuilding(description->upgrades[0]);
    if (!offeredDescription)
        return true;
    // The hint's title is the next level's display name between percent signs.
    showOrderHint(hovered->target, selected->getBuildCost(offeredDescription),
                  StringW(u"%") + widenText(offeredDescription->displayName) + StringW(u"%"),
                  selected->getBuildWorkers(offeredDescription));
    // The building holds its income task while it shows its next level.
    previewBuilding.assign(selected);
    // The task value and the offered level are undone by endUpgradeOffer, which sets the task
    // value back to 0; the offered level is one above the current, so 3 for a level 2 building.
    selected->setTaskValue(1);
    selected->showLevelPreview(offeredDescription);
    selected->setOfferedLevel(description->level + 1);
    return true;
}

// Every leave the base scene does not take hides the hints and restarts the path highlight timer
// before the control is even known.
bool GGamePlayScene::onHoverLeft(CEvent* event)
{
    if (GBaseSceneNode::onHoverLeft(event))
        return true;
    hideHints();
    startPathHighlightTimer();
    // The control that lost the hover sends the notice.
    const CUnhoveredEvent* left = eventCast<CUnhoveredEvent>(event);
    // The sender is preferred, and the target stands in when no sender is set.
    BaseNode* control = left ? (left->sender ? left->sender : left->target) : nullptr;
    if (!control)
        return false;
    const NameId name = control->getName();
    // Leaving a build list undoes the row previews of onListItemHovered: the selected building
    // and, if it differs, the preview building drop their preview look before the preview is
    // forgotten and the level recalculated.
    if (ListNode* list = nodeCast<ListNode>(control); list && isBuildListName(name))
    {
        // The place shows its own look again, whatever row was previewed on it.
        GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
        if (selected)
            selected->showLevelPreview(nullptr);
        if (GBuildingNode* preview = previewBuilding.get(); preview && preview != selected)
            preview->showLevelPreview(nullptr);
        previewBuilding.assign(nullptr);
        previewDescription = nullptr;
        if (levelScene)
            levelScene->recalculate();
        return true;
    }
    // Only the two choice buttons pass true to withdrawUniqUpgrade; the other upgrade buttons pass
    // false.
    const bool choice = name == NameId("UniqUp1Button") || name == NameId("UniqUp2Button");
    if (choice || name == NameId("UniqUpgradeButton") || name == NameId("Upgrade2Button") ||
        name == NameId("Upgrade3Button"))
    {
        withdrawUniqUpgrade(choice);
        return true;
    }
    if (name == NameId("AbortButton"))
    {
        refreshOrderPanel();
        return false;
    }
    if (nodeCast<GBuildingNode>(control))
    {
        // A preview still shown belongs to the row or the Upgrade that shows it: their own leave
        // restores the look, which it could not once the building is forgotten here.
        if (GBuildingNode* preview = previewBuilding.get(); preview && preview->isPreviewShown())
            return true;
        previewBuilding.assign(nullptr);
        previewDescription = nullptr;
        return true;
    }
    // Leaving Upgrade, Repair, Clean or Destroy clears offeredDescription so the info panel
    // describes the building's own level again; only Upgrade also ends the offer.
    const bool upgrade = name == NameId("UpgradeButton");
    if (!upgrade && name != NameId("RepairButton") && name != NameId("CleanButton") &&
        name != NameId("DestroyButton"))
        return false;
    offeredDescription = nullptr;
    if (upgrade)
        endUpgradeOffer();
    refreshOrderPanel();
    return true;
}

// Undoes the Upgrade hover: the preview building loses its preview look and returns to task value
// 0, and the selected building, which may be another one by now, drops its offered level. With no
// preview building only the offered description and the offered level are cleared.
void GGamePlayScene::endUpgradeOffer()
{
    offeredDescription = nullptr;
    if (GBuildingNode* preview = previewBuilding.get())
    {
        preview->showLevelPreview(nullptr);
        preview->setTaskValue(0);
    }
    previewBuilding.assign(nullptr);
    if (GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr)
        selected->clearOfferedLevel();
}
