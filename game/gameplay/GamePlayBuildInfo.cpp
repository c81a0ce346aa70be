// GGamePlayScene's panels for giving orders: the building information panel, the order buttons of
// the selected building, the build lists of an empty place with their new-building markers (the
// types seen are remembered in the player's profile), the worker offers, serve areas and route
// highlights, the selected building's cue, and the building events that refresh them.
#include "game/gameplay/GamePlayScene.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/Profile.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "game/nodes/BuildingInfoNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/LockButton.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/TabsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace
{
CTextDictionary* dictionary()
{
    return CServiceRegistry::getInstance()->getDictionary();
}

StringW grouped(s32 value)
{
    return formatGroupedInteger(value, thousandsDelimiter);
}

template <class T> T* childOf(const BaseNode* parent, const char* name)
{
    // A null parent gives null without searching.
    return parent ? nodeCast<T>(parent->findChild(NameId(name), 1)) : nullptr;
}

void enterState(BaseNode* node, const char* state)
{
    if (node)
        node->setState(NameId(state), nullptr, NameId());
}

// Unlike enterState, there is no null check here, so callers must pass a node.
void playMarkerState(BaseNode* node, const char* state)
{
    node->setStateRecursive(NameId(state), nullptr, 1);
}

// The node's new-building marker, attached on first need.
NewBuildingMark* attachedMarker(BaseNode* node)
{
    // A marker already stored as the node's user data is reused. Otherwise a new one is created
    // and stored on the node, so later calls find it.
    if (NewBuildingMark* marker = dynamic_cast<NewBuildingMark*>(node->getUserData()))
        return marker;
    RefPtr<NewBuildingMark> created(new NewBuildingMark());
    node->setUserData(created.get());
    return created.get();
}

// "FirstShow" plays once per marker.
void showFirstTime(BaseNode* node, NewBuildingMark* marker)
{
    // Once shown is set, later calls leave the marker's current state alone.
    if (marker->shown)
        return;
    marker->shown = true;
    playMarkerState(node, "FirstShow");
}

// The names in "AlreadyAllowedBuildings": ';'-separated, trimmed, empty items dropped.
bool listsName(const String& text, const String& name)
{
    // Example: text " A ; ;B" gives the items "A", "" and "B". The empty item is dropped, so
    // searching for "B" is true. Since every empty item is skipped, an empty name never matches.
    size_t start = 0;
    const std::string all(text.c_str(), size_t(text.length()));
    const std::string wanted(name.c_str(), size_t(name.length()));
    // The loop runs while start is at most the size, so the text after the last ';' is still
    // checked. After the last item, end equals the size and start moves one past it, which ends
    // the loop. Empty text gives one empty item and so false.
    while (start <= all.size())
    {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        size_t a = start, b = end;
        while (a < b && std::isspace(static_cast<unsigned char>(all[a])))
            ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(all[b - 1])))
            --b;
        if (b > a && all.compare(a, b - a, wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The item node showing the list's item, or null.
BaseNode* itemNodeOf(const ListNode* list, s32 index)
{
    // A negative slot means the list shows no node for this item.
    const s32 slot = list->getItemSlot(index);
    return slot >= 0 ? list->getItemNode(slot) : nullptr;
}

// round(g x f) as the panel shows it; out of range or not a number shows 0.
s32 scaledGuests(s32 guests, f32 factor)
{
    // Rounds half up in double: 7 × 1.5 = 10.5 gives 11, and −2.5 gives −2. The range check comes
    // before the cast, because casting an out-of-range double to s32 is undefined.
    const f64 value = std::floor(f64(guests) * f64(factor) + 0.5);
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return s32(value);
}

template <class Event> GBuildingNode* eventBuilding(CEvent* event)
{
    const Event* typed = eventCast<Event>(event);
    // A null result from the cast gives null, so callers test only the building.
    return typed ? typed->building : nullptr;
}

// The order matches group indices 0 to 3 of buildLists and the types table in fillBuildLists.
const char* const kGroupButtons[4] = {"ApartmentButton", "CommercialButton", "ServiceButton", "MunicipalButton"};
} // namespace

// The information panel.

void GGamePlayScene::fillBuildingInfo(BaseNode* infoNode, BuildingDescription* description, GBuildingNode* building,
                                      UniqUpgradeDescription* upgrade)
{
    GBuildingInfoNode* info = nodeCast<GBuildingInfoNode>(infoNode);
    CTextDictionary* texts = dictionary();
    // If any input is missing, the function returns before the panel is touched, so it keeps its
    // previous content.
    if (!description || !texts || !info || !building)
        return;
    info->setVisible(true);
    info->clearTexts();
    // Every line is hidden first, so only the lines set below show.
    info->setAllVisible(false);
    info->setHeaderText(texts->lookup(description->displayName));
    info->setHeaderVisible(true);
    info->setMessageVisible(true);
    info->setGuestsLineFirst(false);

    // The first matching case wins. An unreachable building shows the no-road hint even if it is
    // also broken or burning.
    const char16_t* problemText = !building->isReachable()                                 ? u"%GamePlay_NoRoadHint%"
                                  : building->getProblem() == BuildingProblem_Broken      ? u"%GamePlay_BrokenHint%"
                                  : building->getProblem() == BuildingProblem_OnFire      ? u"%GamePlay_FireHint%"
                                  : building->getProblem() == BuildingProblem_NeedsGuests ? u"%GamePlay_NeedGuestsHint%"
                                  : building->getProblem() == BuildingProblem_NeedsLoad   ? u"%GamePlay_NeedLoadHint%"
                                                                                          : nullptr;
    // With a problem, the panel shows only the header and the hint. No income or guest lines
    // appear.
    if (problemText)
    {
        info->setMessageText(StringW(problemText));
        info->updateLayout();
        return;
    }
    const s32 state = building->getActionState();
    // Other action states leave the message empty after clearTexts, so only the header shows.
    if (state == BuildingAction_Idle || state == BuildingAction_EarningIncome)
    {
        info->setMessageText(description->description);
        // The income is computed for the shown description, which can be an offered one (see
        // refreshSelectedBuildingInfo). The arrow shows when it beats the building's current
        // income, or when the upgrade adds income.
        const s32 income = building->computeIncome(description);
        if (income > 0)
        {
            info->setLineText(GameNames::Gold, grouped(income));
            info->setLineVisible(GameNames::Gold, true);
            info->setLineArrow(GameNames::Gold,
                               building->computeIncome() < income || (upgrade && upgrade->incomeBonus > 0));
        }
        // The shown guest count includes the upgrade's guest bonus, and the arrow compares it with
        // the building's current count.
        const s32 guests = building->getGuestsCount(description) + (upgrade ? upgrade->guestsBonus : 0);
        if (guests > 0)
        {
            info->setLineText(GameNames::Guests, StringW(guests));
            info->setLineVisible(GameNames::Guests, true);
            info->setLineArrow(GameNames::Guests,
                               building->getGuestsCount() < guests || (upgrade && upgrade->guestsBonus > 0));
        }
        if (description->kind == BuildingKind_Commercial)
        {
            // A treasury shows the crystal line with a fixed " +10%" instead of the guest line.
            // Other commercial buildings show the guest line, and when the level scene exists it
            // holds the level's total guests.
            NameId shownLine = GameNames::Guests;
            if (isTreasury(building))
            {
                info->setLineText(GameNames::Crystal, StringW(u" +10%"));
                shownLine = GameNames::Crystal;
            }
            else if (levelScene)
            {
                const s32 total = levelScene->getResourceAmount(GameNames::Guests);
                for (const ProduceItemData* item : description->getProduceItems())
                    for (const auto& produced : item->produced)
                    {
                        // Every produced resource shows the level's total guests scaled by
                        // guestsBonus. For example, 40 guests with a bonus of 0.25 shows 10.
                        info->setLineText(produced.key, StringW(scaledGuests(total, description->guestsBonus)));
                        info->setLineVisible(produced.key, true);
                    }
                info->setMessageText(StringW(u"%GamePlay_ServedGuests%"));
                info->setLineText(GameNames::Guests, StringW(total));
            }
            info->setLineVisible(shownLine, true);
            info->setGuestsLineFirst(true);
        }
        else if (description->kind == BuildingKind_Produce)
        {
            // Produce buildings list each resource with its fixed produced amount from the
            // description.
            for (const ProduceItemData* item : description->getProduceItems())
                for (const auto& produced : item->produced)
                {
                    info->setLineText(produced.key, StringW(produced.value));
                    info->setLineVisible(produced.key, true);
                }
        }
    }
    info->updateLayout();
}

void GGamePlayScene::refreshSelectedBuildingInfo(s32, UniqUpgradeDescription* upgrade)
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    BaseNode* info = tab3 ? tab3->findChild(NameId("BuildingInfoNode"), 1) : nullptr;
    // A building that already has an applied upgrade keeps its panel unrefreshed. The first
    // parameter is not used.
    if (!description || !info || !selected->getAppliedUpgradeTypes().isEmpty())
        return;
    if (upgrade)
        selected->recomputeBonuses();
    // An offered description takes the place of the building's own description, so the panel
    // previews it.
    fillBuildingInfo(info, offeredDescription ? offeredDescription : description, selected, upgrade);
    if (upgrade)
        selected->recomputeBonuses();
}

void GGamePlayScene::offerUniqUpgrade(BaseNode* button)
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    const ControlNode* control = nodeCast<ControlNode>(button);
    // A building takes one unique upgrade; the marker template stands for the one it took.
    if (!button || !description || !selected->getAppliedUpgradeTypes().isEmpty() ||
        (control && control->getTemplateName() == NameId("Game_UpgradeButtonMarker")))
        return;
    // Any button not named "UniqUp1Button" is treated as the Up2 button.
    const NameId type = button->getName() == NameId("UniqUp1Button") ? GameNames::Up1 : GameNames::Up2;
    GObjectsConfig* objects = levelScene->getObjectsConfig();
    UniqUpgradeDescription* upgrade = objects ? objects->findUniqUpgrade(type, description->name) : nullptr;
    // If no upgrade description is found, nothing is previewed. The offered flag is still set and
    // both panels are still refreshed.
    if (upgrade)
    {
        // Only Up2 previews a guest bonus on the building.
        if (type == GameNames::Up2)
            selected->setPreviewGuestsBonus(upgrade->guestsBonus);
        selected->setOfferedUniqUpgrade(type);
        selected->updateIcons(-1, false);
        showOrderHint(button, upgrade->buildCosts, upgrade->description, upgrade->buildWorkers);
    }
    upgradeOffered = true;
    refreshSelectedBuildingInfo(0, upgrade);
    refreshOrderPanel();
}

void GGamePlayScene::withdrawUniqUpgrade(bool previewed)
{
    // Both scene flags are reset in every case. The building's preview state is cleared only when
    // previewed is true.
    offeredDescription = nullptr;
    upgradeOffered = false;
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    if (previewed && selected && selected->getDescription())
    {
        selected->clearPreviewGuestsBonus();
        selected->clearOfferedUniqUpgrade();
        selected->updateIcons(-1, false);
    }
    refreshOrderPanel();
}

// Order buttons.

bool GGamePlayScene::isDestroyAllowedInLevel() const
{
    // Without a level scene, destroying counts as allowed.
    if (!levelScene)
        return true;
    GGameApplication* game = GGameApplication::getInstance();
    const GGlobalConfig* global = game ? game->getGlobalConfig() : nullptr;
    // If there is no global config, destroying starts at level 5.
    const s32 fromLevel = global ? global->allowDestroyFromLevel : 5;
    const GLevelConfig* config = levelScene->getLevelConfig();
    // Both conditions must hold: the level number reaches the threshold, and the level config
    // exists and allows destroying.
    return levelScene->getLevelNumber() >= fromLevel && config && config->destroyingAllowed;
}

bool GGamePlayScene::canOrderUniqUpgrade(GBuildingNode* building, UniqUpgradeDescription* upgrade) const
{
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    // A missing office or a building with any problem can't order. Nor can a building that already
    // has this upgrade type.
    return building && upgrade && building->getProblem() == BuildingProblem_None &&
           !building->hasUniqUpgradeType(upgrade->type) && office && office->canAffordUniqUpgrade(building, upgrade);
}

void GGamePlayScene::fillOrderButtons(GBuildingNode* building, BaseNode* panel)
{
    if (!building || !panel || !levelScene || !building->getDescription())
        return;
    BuildingDescription* description = building->getDescription();
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    const s32 levelNumber = levelScene->getLevelNumber();

    if (ControlNode* destroy = childOf<ControlNode>(panel, "DestroyButton"))
    {
        // The button is enabled only when the description allows destroying, the level allows it,
        // the building is reachable, and the office has at least the workers that destroying
        // needs.
        destroy->setEnabled(description->canBeDestroyed && isDestroyAllowedInLevel() && building->isReachable() &&
                            office && office->getLevelWorkersPresent() >= building->getDestroyWorkers());
        // Buildings at level 0 never show the destroy button, and it also needs actionsAllowed.
        destroy->setVisible(description->level > 0 && actionsAllowed);
    }

    ControlNode* repair = childOf<ControlNode>(panel, "RepairButton");
    ControlNode* load = childOf<ControlNode>(panel, "NeedLoadButton");
    ControlNode* fire = childOf<ControlNode>(panel, "FireButton");
    const s32 problem = building->getProblem();
    // The three share one spot on the panel: only the button of the building's problem shows,
    // or a press lands on whichever lies on top.
    for (auto [button, shownFor] : {std::pair{repair, BuildingProblem_Broken}, std::pair{fire, BuildingProblem_OnFire},
                                    std::pair{load, BuildingProblem_NeedsLoad}})
        if (button)
            button->setVisible(problem == shownFor);
    // Each problem enables its own button by affordability, sets the panel state and returns, so
    // the unique and regular upgrade buttons are left as they were. If the panel lacks that
    // button, the code falls through to the upgrade buttons.
    if (problem == BuildingProblem_Broken && repair)
    {
        repair->setEnabled(office && office->canAffordRepair(building, description));
        enterState(panel, "Broken");
        return;
    }
    if (problem == BuildingProblem_OnFire && fire)
    {
        fire->setEnabled(office && office->canAffordRepair(building, description));
        enterState(panel, "Fire");
        return;
    }
    if (problem == BuildingProblem_NeedsLoad && load)
    {
        load->setEnabled(office && office->canAffordLoad(building, description));
        enterState(panel, "NeedLoad");
        return;
    }

    GLockButton* unique1 = childOf<GLockButton>(panel, "UniqUp1Button");
    GLockButton* unique2 = childOf<GLockButton>(panel, "UniqUp2Button");
    GObjectsConfig* objects = levelScene->getObjectsConfig();
    if (unique1 && unique2)
    {
        // Both buttons are reset on each refresh, so the upgraded and locked marks set below
        // reflect only the current building.
        unique1->reset();
        unique2->reset();
        UniqUpgradeDescription* up1 = objects ? objects->findUniqUpgrade(NameId("Up1"), description->name) : nullptr;
        UniqUpgradeDescription* up2 = objects ? objects->findUniqUpgrade(NameId("Up2"), description->name) : nullptr;
        // If either upgrade description is missing, the two buttons stay in their reset state.
        if (up1 && up2)
        {
            unique1->setEnabled(canOrderUniqUpgrade(building, up1));
            unique2->setEnabled(canOrderUniqUpgrade(building, up2));
            // Both upgrades must be unlocked at this level for the pair to show. Once one is
            // owned, it is marked upgraded and the other is locked.
            if (up1->allowedFromLevel <= levelNumber && up2->allowedFromLevel <= levelNumber)
            {
                if (building->hasUniqUpgradeType(NameId("Up2")))
                {
                    unique2->setUpgraded(true);
                    unique1->setLocked(true);
                }
                else if (building->hasUniqUpgradeType(NameId("Up1")))
                {
                    unique1->setUpgraded(true);
                    unique2->setLocked(true);
                }
                enterState(panel, "NotSingleUpgrade");
            }
            else
            {
                // If either upgrade is still ahead of this level, the panel switches to
                // "SingleUpgrade" and hides both buttons.
                enterState(panel, "SingleUpgrade");
                unique1->setVisible(false);
                unique2->setVisible(false);
            }
        }
    }

    GLockButton* upgradeButton = childOf<GLockButton>(panel, "UpgradeButton");
    if (!upgradeButton)
        return;
    // At level 4 the button is disabled and shown as upgraded, whatever the upgrades list holds.
    if (description->level == 4)
    {
        upgradeButton->setEnabled(false);
        upgradeButton->setUpgraded(true);
        return;
    }
    // With no upgrades listed, the button is left as it was.
    if (description->upgrades.isEmpty())
        return;
    upgradeButton->setUpgraded(false);
    // Only the first entry of upgrades is used as the next building.
    BuildingDescription* next = objects ? objects->findBuilding(description->upgrades[0]) : nullptr;
    if (!next)
        return;
    // Level 0 buildings never show the upgrade button. Otherwise the button shows once the next
    // building is unlocked, and it is enabled only with no problem and enough office resources.
    if (description->level > 0 && next->allowedFromLevel <= levelNumber)
    {
        upgradeButton->setVisible(true);
        upgradeButton->setEnabled(problem == BuildingProblem_None && office && office->canAffordBuild(building, next));
    }
    else
        upgradeButton->setVisible(false);
}

void GGamePlayScene::fillDestroyButton(GBuildingNode* building, BaseNode* panel)
{
    ControlNode* destroy = childOf<ControlNode>(panel, "DestroyButton");
    BuildingDescription* description = building ? building->getDescription() : nullptr;
    if (!destroy || !description || !levelScene)
        return;
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    // Debris can always be destroyed, even when the description says otherwise, and it shows the
    // button regardless of level or actionsAllowed.
    const bool destroyable = description->canBeDestroyed || building->isDebris();
    destroy->setEnabled(destroyable && isDestroyAllowedInLevel() && building->isReachable() && office &&
                        office->getLevelWorkersPresent() >= building->getDestroyWorkers());
    destroy->setVisible((description->level > 0 && actionsAllowed) || building->isDebris());
}

void GGamePlayScene::getProgressTexts(GBuildingNode* building, StringW& text, StringW& hint) const
{
    CTextDictionary* texts = dictionary();
    if (!building || !texts)
        return;
    const BuildingDescription* description = building->getDescription();
    const char* key = nullptr;
    // States not listed here return early and leave text and hint as the caller passed them.
    switch (building->getActionState())
    {
    case BuildingAction_Building:
        // Levels 0 and 1 count as building and higher levels as upgrading. A missing description
        // also counts as upgrading.
        key = description && description->level < 2 ? "InProgress_Building" : "InProgress_Upgrade";
        break;
    case BuildingAction_Producing:
        key = "InProgress_Producing";
        break;
    case BuildingAction_Destroying:
        key = "InProgress_Destroy";
        break;
    case BuildingAction_Servicing:
        key = "InProgress_Repare";
        break;
    case BuildingAction_UniqUpgrading:
        key = "InProgress_Upgrade";
        break;
    default:
        return;
    }
    text = texts->lookup(String(key));
    // The hint key is the text key with "Hint" appended, for example "InProgress_ProducingHint".
    hint = texts->lookup(String(key) + "Hint");
}

f32 GGamePlayScene::shownProgress(f32 progress)
{
    // A task whose time is 0 divides by it: a finished bar rather than a broken one.
    if (!std::isfinite(progress))
        return 1.0f;
    // NaN and both infinities show as full. Finite values are clamped: 1.3 shows as 1 and −0.2 as
    // 0.
    return progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
}

// Build lists.

bool GGamePlayScene::isBuildingTypeAllowed(NameId type) const
{
    const GLevelConfig* config = levelScene ? levelScene->getLevelConfig() : nullptr;
    // Without a level config, every type counts as forbidden.
    if (!config)
        return false;
    return config->forbiddenBuildings.isEmpty() || config->forbiddenBuildings.linearSearch(type) < 0;
}

void GGamePlayScene::fillBuildLists()
{
    GObjectsConfig* objects = levelScene ? levelScene->getObjectsConfig() : nullptr;
    // Nothing is filled unless all inputs and all four build lists exist.
    if (!levelScene || !levelScene->getLevelConfig() || !buildGroupPages[0] || !tab5 || !tabsConfig || !objects)
        return;
    for (u32 i = 0; i < 4; ++i)
        if (!buildLists[i])
            return;
    const s32 levelNumber = levelScene->getLevelNumber();
    const char* const types[4] = {"Apartment", "Commercial", "Service", "Municipal"};
    for (const auto& tab : tabsConfig->getTabs())
    {
        // A tab whose key matches none of the four group types is skipped.
        s32 group = -1;
        for (s32 g = 0; g < 4; ++g)
            if (tab.key == NameId(types[g]))
                group = g;
        if (group < 0)
            continue;
        ListNode* list = buildLists[group];
        ButtonNode* groupButton = childOf<ButtonNode>(tab5, kGroupButtons[group]);
        const Array<NameId>& templates = tab.value;
        // The item count follows the tab's full template list, but only the first six items get a
        // template and data below.
        list->setItemsCount(s32(templates.getSize()));
        bool open = false;
        // Only six buttons fit on a page.
        for (s32 i = 0; i < s32(templates.getSize()) && i < 6; ++i)
        {
            BuildingDescription* description = objects->findBuilding(templates[u32(i)]);
            if (!description)
                continue;
            GLockButton* lock = nodeCast<GLockButton>(itemNodeOf(list, i));
            list->setItemTemplate(i, description->buttonTemplate);
            // An item is allowed only if the level has reached the type's unlock level and the
            // level config doesn't forbid it. Disallowed items get null user data, which
            // refreshBuildList and updateGroupNewMarker skip.
            const bool allowed = levelNumber >= description->allowedFromLevel && isBuildingTypeAllowed(description->name);
            list->setItemUserData(i, allowed ? description : nullptr);
            list->setItemEnabled(i, allowed);
            if (lock)
                lock->setLocked(!allowed);
            // The group button is enabled and unlocked when at least one of its configured items
            // is allowed.
            open = open || allowed;
        }
        if (groupButton)
        {
            groupButton->setEnabled(open);
            if (GLockButton* lock = nodeCast<GLockButton>(groupButton))
                lock->setLocked(!open);
        }
        list->layoutItems();
    }
}

void GGamePlayScene::refreshBuildList(s32 group)
{
    // A group outside 0 to 3 is ignored, and so is a group whose list is missing.
    if (group < 0 || group > 3 || !buildLists[group] || !levelScene || !levelScene->getLevelConfig())
        return;
    GBuildingNode* selected = levelScene->getSelectedBuilding();
    if (!selected)
        return;
    ListNode* list = buildLists[group];
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    for (s32 i = 0; i < list->getItemsCount(); ++i)
    {
        // Items without a description as user data keep the disabled state fillBuildLists gave
        // them.
        BuildingDescription* description = dynamic_cast<BuildingDescription*>(list->getItemUserData(i));
        if (!description)
            continue;
        // Affordability is checked against the selected building, which is the place to build on.
        list->setItemEnabled(i, office && office->canAffordBuild(selected, description));
        if (GLockButton* lock = nodeCast<GLockButton>(itemNodeOf(list, i)))
            updateNewMarker(lock, description->name);
    }
    list->layoutItems();
}

void GGamePlayScene::refreshBuildPlacePage()
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    if (!levelScene || !levelScene->getLevelConfig() || !tab5 || !selected || !selected->getDescription())
        return;
    for (u32 g = 0; g < 4; ++g)
        updateGroupNewMarker(childOf<ButtonNode>(tab5, kGroupButtons[g]), buildLists[g]);
    // The page's info panel describes the selected place itself, with no upgrade preview.
    fillBuildingInfo(tab5->findChild(NameId("BuildingInfoNode"), 1), selected->getDescription(), selected, nullptr);
}

// New-building markers.

bool GGamePlayScene::isNewBuildingType(NameId type) const
{
    // A type counts as new only when it is allowed, unlocked at this level, and not yet listed in
    // the profile. With no selected player, every allowed type counts as new.
    // isBuildingTypeAllowed is false without a level scene, so the dereference below always has
    // one.
    if (!isBuildingTypeAllowed(type))
        return false;
    GObjectsConfig* objects = levelScene->getObjectsConfig();
    const BuildingDescription* description = objects ? objects->findBuilding(type) : nullptr;
    // A type with no description passes the level check.
    if (description && description->allowedFromLevel > levelScene->getLevelNumber())
        return false;
    const CProfile* player = getSelectedPlayer();
    return !player || !listsName(player->getText(SettingKey::AlreadyAllowedBuildings), type.getName());
}

void GGamePlayScene::markBuildingTypeSeen(NameId type)
{
    CProfile* player = getSelectedPlayer();
    if (type.isEmpty() || !player)
        return;
    // The name is appended with ';' as separator: seen "A" plus type "B" gives "A;B". Duplicates
    // are not checked here; updateNewMarker calls this only while the type is still new. The
    // profile is saved on every call.
    String seen = player->getText(SettingKey::AlreadyAllowedBuildings);
    if (!seen.empty())
        seen = seen + ";";
    player->setString(SettingKey::AlreadyAllowedBuildings, seen + type.getName());
    player->save();
}

void GGamePlayScene::updateNewMarker(BaseNode* item, NameId type)
{
    if (!item)
        return;
    NewBuildingMark* marker = dynamic_cast<NewBuildingMark*>(item->getUserData());
    // An empty type marks the item as used. A marker whose type is still new is recorded as seen,
    // plays "Hide", and is flagged seen.
    if (type.isEmpty())
    {
        if (marker && !marker->buildingType.isEmpty() && isNewBuildingType(marker->buildingType))
        {
            markBuildingTypeSeen(marker->buildingType);
            playMarkerState(item, "Hide");
            marker->seen = true;
        }
        return;
    }
    if (isNewBuildingType(type))
    {
        marker = attachedMarker(item);
        // The type is recorded only before the first show, so the marker keeps the type it first
        // showed for.
        if (!marker->shown)
            marker->buildingType = type;
        showFirstTime(item, marker);
        return;
    }
    // A seen marker keeps its "Hide" state instead of being reset to "Hidden".
    if (marker && marker->seen)
        return;
    playMarkerState(item, "Hidden");
}

void GGamePlayScene::updateGroupNewMarker(BaseNode* button, ListNode* list)
{
    if (!button || !list)
        return;
    // The group button's marker shows if any allowed item in the list is still new. Otherwise it
    // is set to "Hidden".
    for (s32 i = 0; i < list->getItemsCount(); ++i)
    {
        const BuildingDescription* description = dynamic_cast<BuildingDescription*>(list->getItemUserData(i));
        if (!description || !isNewBuildingType(description->name))
            continue;
        showFirstTime(button, attachedMarker(button));
        return;
    }
    playMarkerState(button, "Hidden");
}

// Workers page.

void GGamePlayScene::fillWorkerOffers()
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    CTextDictionary* texts = dictionary();
    if (!resourcesPage2 || !workersList || !selected || !levelScene->getLevelConfig() || !texts ||
        !selected->getDescription())
        return;
    TextNode* info = childOf<TextNode>(resourcesPage2, "InfoText");
    // The list is emptied first, so when workers can't be bought only the hint text remains.
    workersList->setItemsCount(0);
    if (workersPurchasable)
    {
        if (info)
            info->setVisible(false);
        // Each produce item of the selected building becomes one offer, and each offer's object
        // and template come from that item.
        const Array<ProduceItemData*>& offers = selected->getDescription()->getProduceItems();
        workersList->setItemsCount(s32(offers.getSize()));
        for (u32 i = 0; i < offers.getSize(); ++i)
        {
            workersList->setItemObject(s32(i), offers[i]);
            workersList->setItemTemplate(s32(i), offers[i]->buttonTemplate);
        }
        return;
    }
    if (info)
    {
        info->setText(texts->format(StringW(u"%Hint_WorkersCantBuy%")));
        info->setVisible(true);
    }
}

void GGamePlayScene::refreshWorkerOffers()
{
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    if (!resourcesPage2 || !workersList || !actionsPage2 || !office || !levelScene->getLevelConfig())
        return;
    fillBuildingInfo(resourcesPage2->findChild(NameId("BuildingInfoNode"), 1), office->getDescription(), office,
                     nullptr);
    // A non-negative hire timer means hiring is under way, and during it every offer is disabled.
    const bool hiring = office->getHireTimer() >= 0;
    // Free places are the worker limit minus default-kind workers. With a limit of 10 and 7
    // workers, 3 places are free, so an offer needing 4 workers is disabled.
    const s32 freePlaces = office->computeWorkersLimit() - office->getDefaultKindWorkerCount();
    for (s32 i = 0; i < workersList->getItemsCount(); ++i)
        if (const ProduceItemData* offer = produceItemAt(workersList, i))
            workersList->setItemEnabled(i, !hiring && levelScene->hasResources(offer->required) &&
                                               freePlaces >= offer->workers);
    workersList->layoutItems();
}

const ProduceItemData* GGamePlayScene::produceItemAt(const ListNode* list, s32 index)
{
    // An index outside the list gives null. So does an item whose object is not a ProduceItemData.
    if (!list || index < 0 || index >= list->getItemsCount())
        return nullptr;
    return dynamic_cast<const ProduceItemData*>(list->getItemObject(index));
}

// Serve areas, routes and the selected building's cue.

Array<GBuildingNode*> GGamePlayScene::showServeArea(GBuildingNode* building)
{
    Array<GBuildingNode*> served;
    if (!levelScene)
        return served;
    // A null building leaves served empty, so this call clears the markers unless the selected
    // building has serve areas.
    if (building)
        served = getServedBuildings(levelScene, building);
    const Array<GBuildingNode*>& active = levelScene->getActiveBuildings();
    // When something is served, every active building updates its selection flag and its marker by
    // membership in served.
    if (!served.isEmpty())
    {
        for (GBuildingNode* other : active)
        {
            other->setSelectedForServeArea(other == building);
            other->setServeAreaMarkerVisible(served.linearSearch(other) >= 0);
        }
        return served;
    }
    const GBuildingNode* selected = levelScene->getSelectedBuilding();
    // When nothing is served but the selected building has serve areas, the markers are left as
    // they are.
    if (selected && selected->getDescription() && !selected->getDescription()->serveAreas.isEmpty())
        return served;
    for (GBuildingNode* other : active)
        other->setServeAreaMarkerVisible(false);
    return served;
}

void GGamePlayScene::highlightPathTo(GBuildingNode* building)
{
    // The flag is cleared first and set again only if some updated location lies on the found
    // path. Each hit resets the timer.
    pathHighlighted = false;
    if (!levelScene)
        return;
    Array<GOnRoadLocationNode*> onPath;
    if (building)
        onPath = levelScene->findPathToBuilding(building);
    for (GOnRoadLocationNode* location : levelScene->getBuildingPlaces())
    {
        // Only locations in state 1 are updated. A null building sets all of them to not
        // impending.
        if (location->getLocationState() != 1)
            continue;
        const bool impending = building && onPath.linearSearch(location) >= 0;
        location->setImpending(impending);
        if (impending)
        {
            pathHighlighted = true;
            pathHighlightTimer = 0;
        }
    }
}

void GGamePlayScene::playBuildingSound(GBuildingNode* building)
{
    if (!building)
        return;
    const NameId cue = building->getStateSoundCue();
    // If the same cue is already in state 2, it keeps playing instead of restarting.
    if (playingCue && playingCue->getState() == 2 && playingCue->getName() == cue)
        return;
    stopBuildingSound();
    CSoundManager* manager = soundManager();
    // The previous cue is stopped even when there is no new cue to play.
    if (!manager || cue.isEmpty())
        return;
    // The second argument is true only while the building is idle.
    holdReference(playingCue, manager->play(cue, building->getActionState() == BuildingAction_Idle, 0));
}

void GGamePlayScene::stopBuildingSound()
{
    if (!playingCue)
        return;
    playingCue->stop(1000);
    holdReference(playingCue, nullptr);
}

void GGamePlayScene::setShownAndEnabled(ControlNode* control, bool flag)
{
    if (!control)
        return;
    control->setVisible(flag);
    control->setEnabled(flag);
}

// Building events.

bool GGamePlayScene::onBuildingSoundDone(CEvent* event)
{
    // One handler serves two event types. Any event that isn't GResourcesEarnedEvent is cast to
    // GFireExtinguishedEvent, and a failed cast gives null, which is ignored.
    GBuildingNode* building = event && event->getTypeId() == GResourcesEarnedEvent::TypeId
                                  ? eventBuilding<GResourcesEarnedEvent>(event)
                                  : eventBuilding<GFireExtinguishedEvent>(event);
    if (building && levelScene && building == levelScene->getSelectedBuilding())
    {
        building->stopStateSound();
        stopBuildingSound();
    }
    return false;
}

bool GGamePlayScene::onBuildingServed(CEvent* event)
{
    // Repaired and loaded events share this handler, and both put the hotel buttons into
    // "Repaired".
    GBuildingNode* building = event && event->getTypeId() == GBuildingRepairedEvent::TypeId
                                  ? eventBuilding<GBuildingRepairedEvent>(event)
                                  : eventBuilding<GBuildingLoadedEvent>(event);
    if (building && levelScene && building == levelScene->getSelectedBuilding())
    {
        enterState(childOf<ControlNode>(tab3, "HotelButtonsNode"), "Repaired");
        building->stopStateSound();
        stopBuildingSound();
    }
    return false;
}

bool GGamePlayScene::onBuildingCleaned(CEvent* event)
{
    GBuildingNode* building = eventBuilding<GBuildingCleanedEvent>(event);
    if (building && levelScene && building == levelScene->getSelectedBuilding())
    {
        // A cleaned place goes back to idle. The actions tab switches to tab 4, and the build page
        // is refreshed for the cleared place.
        building->setActionState(BuildingAction_Idle, nullptr);
        building->stopStateSound();
        stopBuildingSound();
        if (actionsTabScene)
            actionsTabScene->selectTab(4, false);
        refreshBuildPlacePage();
    }
    return false;
}

bool GGamePlayScene::onBuildingDestroyed(CEvent* event)
{
    GBuildingNode* building = eventBuilding<GBuildingDestroyedEvent>(event);
    if (!building || !levelScene)
        return false;
    if (building == levelScene->getSelectedBuilding())
    {
        // Destroying the selected building hides its served markers, lowers its highlight count,
        // and clears the serve-area markers, since no building is passed.
        levelScene->hideServedMarkers(building, building->getDescription());
        building->adjustHighlightCount(false);
        showServeArea(nullptr);
    }
    else if (building->isHighlighted())
    {
        building->setSelectedForServeArea(building->isSelectedForServeArea());
        building->setServeAreaMarkerVisible(true);
    }
    return false;
}
