// Keeps the goals list of the game-play scene in step with the objectives: an activated objective
// gets a line, a completed one has its line ticked, and once every tick's animation has ended the
// list is rebuilt without the completed ones. It listens at the end of the scene's post-handlers
// and at every goal line's check box, and never takes an event. The boxes only show: the player's
// pointer and focus never reach them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/scene/BaseNode.h"

class CheckBoxNode;
class GObjective;
class ListNode;

class GGoalsController : public CEventListener
{
public:
    explicit GGoalsController(BaseNode* gamePlayScene);
    ~GGoalsController() override;

    // Finds "Tab4" > "GoalsNode" > "List" under the tab scene, each a direct child.
    void bindPanel(BaseNode* tabScene);
    void clearItems();
    bool onEvent(CEvent* event) override;

    ListNode* getGoalsList() const { return goalsList.get(); }
    const Array<GObjective*>& getObjectives() const { return objectives; }
    s32 getPendingChecks() const { return pendingChecks; }

private:
    CheckBoxNode* checkBoxAt(s32 slot) const;
    StringW lineText(const GObjective* objective) const;
    void tick(s32 index);
    void rebuild();
    void leaveCheckBoxes();

    NodeWeakPtr<BaseNode> gamePlayScene;
    NodeWeakPtr<ListNode> goalsList;
    Array<GObjective*> objectives; // one reference each
    // The ticked boxes whose check animation still runs.
    Array<CheckBoxNode*> ticking;
    s32 pendingChecks = 0;
};
