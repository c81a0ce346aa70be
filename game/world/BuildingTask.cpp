/*
 * Drives one construction, level-up or unique upgrade of a building as a staged task. The
 * constructor reserves workers and costs, and hangs a hidden clone of the "Construction" template,
 * with its progress bar, under the building. Once the workers are present, update() either adds
 * scaled time (stages 1, 3, 5, 8, 10, 12, 14) or starts the clone's next animation state. When a
 * state ends, onStateFinished() moves on to the next such step, so the two alternate. end()
 * applies the new description and posts the completion events, finish() abandons the build without
 * applying it, and both set stage 17 and detach the clone.
 */
#include "game/world/BuildingTask.h"

#include "engine/content/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/property/EventMap.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/WorldServices.h"

#include <string>

namespace
{
struct Names
{
    NameId construction{"Construction"};
    NameId progressBar{"ProgressBar"};
    NameId done{"Done"};
    NameId preBuild1{"PreBuild1"};
    NameId preBuild2{"PreBuild2"};
    NameId preBuild3{"PreBuild3"};
    NameId postBuild1{"PostBuild1"};
    NameId postBuild2{"PostBuild2"};
    NameId postBuild3{"PostBuild3"};
    NameId build{"Build"};
    NameId afterBuild{"AfterBuild"};
    NameId end{"End"};
    NameId worker1{"Worker1"};
    NameId worker2{"Worker2"};
    NameId worker3{"Worker3"};
    NameId focus{"Focus"};
    NameId constructionSelector{"ConstructionSelector"};
    NameId selector{"Selector"};
    NameId upgradedHouse{"UpgradedHouse"};
};

const Names& names()
{
    static const Names n;
    return n;
}
} // namespace

const EventMap& GGameTaskBuilding::getEventMap()
{
    using S = GGameTaskBuilding;
    // The map's only entry sends event id 84 to onStateFinished; onEvent finds no handler here for
    // any other id.
    static const EventMap map = buildEventMap(nullptr, {{84, &callEventMethod<S, &S::onStateFinished>}});
    return map;
}

bool GGameTaskBuilding::hasUsableConstruction(const GBuildingNode* building)
{
    // A null building, a missing template and a template without children all give false; the
    // constructor then makes no clone and sets stage 17.
    const BaseNode* source = building ? building->findTemplate(names().construction) : nullptr;
    return source && !source->getChildren().isEmpty();
}

GGameTaskBuilding::GGameTaskBuilding(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* aim,
                                     UniqUpgradeDescription* uniqUpgrade)
    : GGameTask(owner, target, aim)
{
    const Names& n = names();
    eventMask |= 0x20;
    // Takes a reference on the upgrade; the destructor releases it with the null call.
    holdReference(upgrade, uniqUpgrade);
    // Without a building the task sits at stage 17, and update() returns false at its first check.
    if (!building)
    {
        stage = 17;
        return;
    }
    // Node notifications of the building and the effects layer reach the task; without a layer
    // the building's own are enough.
    holdReference(hookedLayer, effectsLayer);
    if (hookedLayer)
        hookedLayer->addPostHandler(this);
    building->addPostHandler(this);
    setGroupState(building, n.done);
    building->saveUpgradeState();
    building->updateLicenseMarker(0);

    // Requirement and cost come from the upgrade when there is one, otherwise from the building
    // for the target description.
    Map<NameId, s32> cost;
    if (upgrade)
    {
        requirement = GMajorOfficeNode::requirementOf(building, upgrade->buildWorkers);
        cost = upgrade->buildCosts;
    }
    else
    {
        requirement = building->getBuildWorkerRequirement(description);
        cost = building->getBuildCost(description);
    }
    // required picks the Worker1/2/3 state at stage 6 and is the worker count shown on the
    // building.
    required = sumPositiveCounts(requirement);
    requestWorkers(cost);

    // The template follows the current description here; it switches to the target's name only at
    // stage 9.
    if (building->getTemplateName() != building->getDescription()->name)
        building->setTemplateName(building->getDescription()->name);

    // The selection ring of the building under construction.
    SpriteNode* selector = nodeCast<SpriteNode>(building->findTemplate(n.constructionSelector));
    // Replaces any "Selector" child of the template root with a clone of "ConstructionSelector"
    // renamed "Selector", so a later lookup by that name finds and removes it.
    if (selector && building->getTemplateRoot())
    {
        BaseNode* root = building->getTemplateRoot();
        if (BaseNode* old = root->findChild(n.selector, 0))
            root->removeChild(old);
        if (BaseNode* clone = building->cloneTemplate(n.constructionSelector, root))
        {
            if (SpriteNode* sprite = nodeCast<SpriteNode>(clone))
                sprite->setBlendType(1);
            setGroupState(clone, n.focus);
            clone->setName(n.selector);
        }
    }

    if (hasUsableConstruction(building))
    {
        // waiting 1 makes update() check for workers each tick; stage 0 matches no case, so
        // nothing else moves until they arrive.
        waiting = 1;
        stage = 0;
        construction = building->cloneTemplate(n.construction, building);
        if (construction)
        {
            // This grab is the one reference that detachConstruction() drops.
            construction->grab();
            construction->setVisible(false);
            // Depth follows the building's x: a building at x 2500 gets z 2.5.
            construction->setPosition(Vector3(0.0f, 0.0f, building->getPosition().x / 1000.0f));
            bar.assign(construction->findChild(n.progressBar, 0));
            if (BaseProgressBarNode* shown = bar.get())
            {
                SceneManager* manager = nodeCast<SceneManager>(building->getSceneManager());
                // The bar gets the scene's template collection, or null without a SceneManager,
                // and starts empty on a range of 0 to 1.
                CTemplateCollectionChangedEvent changed(manager ? manager->getTemplateCollection() : nullptr);
                shown->onEvent(&changed);
                shown->setMaxValue(1.0f);
                shown->setValue(0.0f);
            }
        }
    }
    // A failed clone ends like an unusable template: no waiting and stage 17.
    if (!construction)
    {
        waiting = 0;
        stage = 17;
    }
    // elapsed also grows in the pre- and post-build stages, so total adds 1500 to the build time:
    // with a build time of 3000, total is 4500, and the bar shows at least 0.67 when stage 9 is
    // reached.
    const s32 buildTime = upgrade ? upgrade->buildTime : description ? description->build.time : 0;
    total = f32(buildTime) + 1500.0f;
}

// Removes the constructor's handler registrations before releasing the layer, then drops the clone
// and the upgrade.
GGameTaskBuilding::~GGameTaskBuilding()
{
    if (hookedLayer)
        hookedLayer->removePostHandler(this);
    holdReference(hookedLayer, nullptr);
    if (building)
        building->removePostHandler(this);
    detachConstruction();
    holdReference(upgrade, nullptr);
}

// Resets the bar even when there is no clone; a second call does nothing more, so end(), finish()
// and the destructor can each call it.
void GGameTaskBuilding::detachConstruction()
{
    bar.reset();
    if (!construction)
        return;
    if (BaseNode* parent = construction->getParent())
        parent->removeChild(construction);
    construction->drop();
    construction = nullptr;
}

bool GGameTaskBuilding::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

f32 GGameTaskBuilding::getProgress() const
{
    // The guard only avoids a division by zero; the constructor sets total to the build time plus
    // 1500.
    return total > 0.0f ? elapsed / total : 0.0f;
}

StringW GGameTaskBuilding::getClassName() const
{
    return StringW(u"GGameTaskBuilding");
}

StringW GGameTaskBuilding::describe() const
{
    // std::to_string prints floats with six decimals: 2 workers and 250.5 elapsed give
    // "2;250.500000".
    return StringW((std::to_string(required) + ";" + std::to_string(elapsed)).c_str());
}

void GGameTaskBuilding::setConstructionState(NameId state)
{
    setGroupState(construction, state);
}

bool GGameTaskBuilding::update(u32 dt)
{
    // After end() or finish() the clone is gone, so later ticks return false here.
    if (!construction || !building || !isRunningTask())
        return false;
    // Keeps the task alive through the tick, since end() can lead to its release.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    const Names& n = names();
    // Runs once: waiting 2 stops the check, and the clone appears playing "PreBuild1".
    if (waiting == 1 && building->hasWorkers(requirement))
    {
        waiting = 2;
        stage = 1;
        construction->setVisible(true);
        building->showWorkersCount(required);
        setConstructionState(n.preBuild1);
        if (building->isFocused())
            building->playStateSound(NameId());
    }
    const GLevelConfig* config = level ? level->getLevelConfig() : nullptr;
    // Time per tick is scaled by the level's build time factor, or by 1.0 without a level config.
    const s32 step = scaledStep(config ? config->settings.buildTimeFactor : 1.0f, dt);
    // Stages run 1 to 15 in order. Finished states set 2, 4, 6, 11, 13 and 15. Stage 9 comes from
    // elapsed time or from "Build" ending on the building. Each transitional stage starts the next
    // state and moves on in the same tick.
    switch (stage)
    {
    case 1:
    case 3:
    case 5:
    case 10:
    case 12:
    case 14:
        elapsed += f32(step);
        break;
    case 2:
        stage = 3;
        setConstructionState(n.preBuild2);
        break;
    case 4:
        stage = 5;
        setConstructionState(n.preBuild3);
        break;
    case 6:
        stage = 7;
        // A required count of 1 picks "Worker1", 2 picks "Worker2" and any other count "Worker3";
        // "Build" then plays on the same clone.
        setConstructionState(required == 1 ? n.worker1 : required == 2 ? n.worker2 : n.worker3);
        setConstructionState(n.build);
        break;
    case 7:
        stage = 8;
        building->showWorkersCount(required);
        break;
    case 8:
        elapsed += f32(step);
        // Leaves for stage 9 at the first tick where elapsed reaches the upgrade's or the
        // description's build time; with no description it leaves at once.
        if ((upgrade && elapsed >= f32(upgrade->buildTime)) || !description ||
            elapsed >= f32(description->build.time))
            stage = 9;
        break;
    case 9:
        stage = 10;
        setConstructionState(n.postBuild1);
        building->setVisible(true);
        building->setTemplateName(description->name);
        if (building->isFocused())
            setGroupState(building, n.focus);
        building->clearOfferedUniqUpgrade();
        building->clearOfferedLevel();
        building->afterOffersCleared();
        building->showWorkersCount(required);
        break;
    case 11:
        stage = 12;
        setConstructionState(n.postBuild2);
        break;
    case 13:
        // The stage first: a "PostBuild3" that ends at once moves it on to 15.
        stage = 14;
        setConstructionState(n.postBuild3);
        break;
    case 15:
        end();
        break;
    default:
        break;
    }
    // detachConstruction() resets the weak bar, so this is skipped after end().
    if (BaseProgressBarNode* shown = bar.get())
        shown->setValue(getProgress());
    return true;
}

// Only states finishing on the clone or the building move the stage, and each sets its follower
// whatever the current stage is; the result is false in every case.
bool GGameTaskBuilding::onStateFinished(CEvent* event)
{
    const CAnimStateFinishedEvent* finished = eventCast<CAnimStateFinishedEvent>(event);
    if (!finished || !building)
        return false;
    const Names& n = names();
    const NameId state = finished->stateName;
    if (construction && finished->node == construction)
    {
        if (state == n.preBuild1)
            stage = 2;
        else if (state == n.preBuild2)
            stage = 4;
        else if (state == n.preBuild3)
            stage = 6;
        else if (state == n.postBuild1)
            stage = 11;
        else if (state == n.postBuild2)
            stage = 13;
        else if (state == n.postBuild3)
        {
            stage = 15;
            // Stage 15 makes the next update() call end() while "End" plays.
            setConstructionState(n.end);
        }
    }
    else if (finished->node == building && state == n.build)
        stage = 9;
    return false;
}

void GGameTaskBuilding::end()
{
    const Names& n = names();
    // Holds the task through the events below, whose handlers can release it.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    GBuildingNode* target = building;
    GGameLevelScene* owner = level;
    // Set first so that update() does nothing more with this task.
    stage = 17;
    target->stopStateSound();
    detachConstruction();
    RefPtr<BuildingDescription> built = RefPtr<BuildingDescription>::shared(description);
    target->setLevelDescription(built.get(), false, true);
    setGroupState(target, n.afterBuild);
    postBuildTaskDone(owner, new GBuildTaskDoneEvent(target, built.get()));
    // A focused building is re-announced as the selection; the level gets the event first, and it
    // goes up only if the level's onEvent returns false.
    if (target->isFocused() && owner)
    {
        RefPtr<CEvent> selection(new GSelectionChangedEvent(target, target));
        if (!owner->onEvent(selection.get()))
            owner->forwardEventUp(DELIVER_HANDLE_THEN_UP, selection.get());
    }
    // The level's handler sets the building idle, which releases this task.
    postBuildingBuilt(owner, new GBuildingBuiltEvent(target, built.get()));
    // An upgrade is applied and the level recalculated before its cue plays; an apartment above
    // level 1 gets the same cue; anything else plays the description's built sound.
    if (upgrade)
    {
        target->applyUniqUpgrade(upgrade);
        if (owner)
            owner->recalculate();
        playWorldCue(n.upgradedHouse);
    }
    else if (built->kind == BuildingKind_Apartment && built->level > 1)
        playWorldCue(n.upgradedHouse);
    else
        target->playStateSound(built->builtSoundCue);
    target->showWorkersCount(0);
    if (GMajorOfficeNode* office = nodeCast<GMajorOfficeNode>(target))
    {
        // An office spawns only the missing default workers: 5 needed with 3 present spawns 2, and
        // with 6 present it spawns 0.
        const s32 missing = built->workers - office->getLevelWorkersPresent();
        office->spawnDefaultWorkers(missing > 0 ? missing : 0);
        office->updateWorkersText();
    }
    else
    {
        // Other buildings refresh their icons for the new level and send their workers home,
        // dropping what they carry.
        target->updateIcons(built->level, false);
        target->dismissWorkers(true, false);
    }
}

void GGameTaskBuilding::finish()
{
    if (!building || !isRunningTask())
        return;
    // Keeps the task alive, since setting the building idle can release it.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    GBuildingNode* target = building;
    // Workers keep what they carry; the offers are cleared as at stage 9.
    target->dismissWorkers(false, false);
    target->clearOfferedUniqUpgrade();
    target->clearOfferedLevel();
    target->afterOffersCleared();
    stage = 17;
    target->stopStateSound();
    detachConstruction();
    // The target description is never applied, so the template returns to the building's current
    // one.
    target->setTemplateName(target->getDescription()->name);
    target->showWorkersCount(0);
    target->setActionState(BuildingAction_Idle, nullptr);
    if (level)
    {
        level->hideServedMarkers(target, description);
        level->recalculate();
    }
}
