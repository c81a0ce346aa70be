/*
 * Routes objective events into the list bound in goalsList. An activation grabs the objective and
 * rebuilds the list. A completion ticks the line in the objective's slot, and a group check
 * rebuilds. Each tick puts its box in ticking and makes pendingChecks non-zero, which holds every
 * rebuild back until the boxes report through CAnimStateFinishedEvent that their check animation
 * has ended. A rebuild drops the completed objectives, detaches from the old boxes and refills the
 * list so that slot i shows objectives[i]. Nothing happens until bindPanel has found the list,
 * because onEvent returns early without it.
 */
#include "game/objectives/GoalsController.h"

#include "engine/content/TextDictionary.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeEvents.h"
#include "game/objectives/Objective.h"
#include "game/world/ObjectiveEvents.h"

namespace
{
constexpr u32 kNodeEvents = 32;

// The states a ticked box may end with: the plain check and its focused, hovered and disabled forms.
bool isCheckedState(NameId state)
{
    static const NameId names[] = {NameId("NormalCheck"),          NameId("FocusCheck"),
                                   NameId("NormalCheckHover"),     NameId("FocusCheckHover"),
                                   NameId("NormalCheckKillHover"), NameId("FocusCheckKillHover"),
                                   NameId("NormalCheckDisable"),   NameId("FocusCheckDisable")};
    for (const NameId& name : names)
        if (state == name)
            return true;
    return false;
}

// A goal's box shows what the objectives report, nothing else: the pointer and the focus never
// reach it, so no click ticks or clears it, and its tick plays the plain check, whose end the
// rebuild waits for, rather than a hovered or focused form.
void showOnly(CheckBoxNode* box)
{
    box->setCanBeHit(false);
    box->setWantFocus(false);
    box->setHovered(false);
    box->setFocused(false);
}
} // namespace

// A null scene is stored and nothing is registered.
GGoalsController::GGoalsController(BaseNode* scene)
{
    setEventMask(kNodeEvents);
    gamePlayScene.assign(scene);
    if (scene)
        scene->addPostHandler(this);
}

// Drops the held objective references first. It then unregisters from the scene, if that still
// exists, and from each box of the bound list, so no node keeps calling back into the destroyed
// controller.
GGoalsController::~GGoalsController()
{
    clearItems();
    if (BaseNode* scene = gamePlayScene.get())
        scene->removePostHandler(this);
    leaveCheckBoxes();
}

// A null tab scene keeps the earlier binding. A missing step along the path binds null, which
// makes onEvent ignore everything.
void GGoalsController::bindPanel(BaseNode* tabScene)
{
    if (!tabScene)
        return;
    static const NameId tab("Tab4"), panel("GoalsNode"), list("List");
    BaseNode* page = tabScene->findChild(tab, 1);
    BaseNode* goals = page ? page->findChild(panel, 1) : nullptr;
    goalsList.assign(goals ? goals->findChild(list, 1) : nullptr);
}

// Releases the references taken in onEvent; the list's lines and the ticking boxes are left as
// they are.
void GGoalsController::clearItems()
{
    for (GObjective* objective : objectives)
        objective->drop();
    objectives.clear();
}

// Null when no list is bound, when the slot has no item node, or when its GoalCheckBoxNode child
// is not a CheckBoxNode.
CheckBoxNode* GGoalsController::checkBoxAt(s32 slot) const
{
    static const NameId boxName("GoalCheckBoxNode");
    ListNode* list = goalsList.get();
    BaseNode* item = list ? list->getItemNode(slot) : nullptr;
    return item ? nodeCast<CheckBoxNode>(item->findChild(boxName, 1)) : nullptr;
}

// Builds "D (P)" from a description D and a progress text P. Without a shared dictionary the line
// is empty.
StringW GGoalsController::lineText(const GObjective* objective) const
{
    const CTextDictionary* dictionary = getSharedDictionary();
    if (!dictionary)
        return StringW();
    // The line's text node shows no more than its bound; a description naming a long entry
    // many times must not grow without end on the way there.
    StringW text = dictionary->expandUpTo(objective->descriptionText(false), TextNode::MaxShownLength + 1);
    text.append(u" (");
    text.append(objective->progressText());
    text.append(u")");
    return text;
}

// Always returns false, so every event goes on to the other handlers.
bool GGoalsController::onEvent(CEvent* event)
{
    // Without a bound list there is nothing to keep in step.
    if (!event || !goalsList)
        return false;
    if (const auto* finished = eventCast<CAnimStateFinishedEvent>(event))
    {
        const s32 index = ticking.linearSearch(static_cast<CheckBoxNode*>(finished->node));
        // Only the end of a checked state counts, and only for a box this controller ticked; the
        // rebuild it starts still waits while other boxes are ticking.
        if (index >= 0 && isCheckedState(finished->stateName))
        {
            ticking.erase(u32(index));
            pendingChecks = s32(ticking.getSize());
            rebuild();
        }
    }
    else if (const auto* activated = eventCast<GObjectiveActivatedEvent>(event))
    {
        // Hidden objectives get no line and no reference.
        GObjective* objective = activated->objective;
        if (!objective || objective->hidden)
            return false;
        objective->grab();
        objectives.append(objective);
        rebuild();
    }
    else if (const auto* done = eventCast<GObjectiveCompletedEvent>(event))
    {
        // An objective never activated here, or already removed by a rebuild, is ignored. A hidden
        // one is not ticked; the list is rebuilt instead.
        const s32 index = objectives.linearSearch(done->objective);
        if (index < 0)
            return false;
        if (objectives[u32(index)]->hidden)
            rebuild();
        else
            tick(index);
    }
    else if (eventCast<GObjectivesCheckedEvent>(event))
        rebuild();
    return false;
}

void GGoalsController::tick(s32 index)
{
    ListNode* list = goalsList.get();
    // The slot can be missing when the objective was appended while pending checks held a rebuild
    // back; the objective is then not ticked.
    if (index >= list->getItemsCount())
        return;
    CheckBoxNode* box = checkBoxAt(index);
    if (!box)
        return;
    // A box ticked twice is kept once, so a single animation end clears it.
    if (ticking.linearSearch(box) < 0)
        ticking.append(box);
    pendingChecks = s32(ticking.getSize());
    showOnly(box);
    // The text is refreshed so the ticked line shows the objective's current progress.
    box->setText(lineText(objectives[u32(index)]));
    box->setChecked(true);
}

void GGoalsController::leaveCheckBoxes()
{
    ListNode* list = goalsList.get();
    if (!list)
        return;
    for (s32 i = 0; i < list->getItemsCount(); ++i)
        if (CheckBoxNode* box = checkBoxAt(i))
            box->removePostHandler(this);
}

// Runs only when no tick animation is pending, so a ticked line stays on screen until its check
// has played.
void GGoalsController::rebuild()
{
    if (pendingChecks > 0)
        return;
    ListNode* list = goalsList.get();
    // Erasing without advancing i keeps the next objective from being skipped.
    for (u32 i = 0; i < objectives.getSize();)
    {
        if (objectives[i]->completed)
        {
            objectives[i]->drop();
            objectives.erase(i);
        }
        else
            ++i;
    }
    // Detaches from the old boxes before the list is emptied. ticking is cleared because those
    // boxes no longer belong to a line.
    leaveCheckBoxes();
    ticking.clear();
    list->setItemsCount(0);
    const s32 count = s32(objectives.getSize());
    if (count == 0)
        return;
    // The list is sized again from zero, so every slot is filled afresh in objectives order; tick
    // relies on slot i showing objectives[i].
    list->setItemsCount(count);
    for (s32 i = 0; i < count; ++i)
    {
        CheckBoxNode* box = checkBoxAt(i);
        if (!box)
            continue;
        // Each box reports its animation ends to onEvent, which is how pending ticks are counted
        // down.
        box->addPostHandler(this);
        showOnly(box);
        box->setText(lineText(objectives[u32(i)]));
        box->setChecked(false);
    }
    list->layoutItems();
}
