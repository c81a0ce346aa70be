// Reads arbitrary bytes as the objective tree of a level document and checks what the level start
// and the level rely on afterwards: the closing celebration last, the stages numbered in order, no
// negative group time. Then the tree runs without a level: activated, checked, forced stage by
// stage, described and reset.
#include "DiscardLog.h"
#include "FuzzXmlInput.h"
#include "engine/app/ServiceRegistry.h"
#include "game/objectives/GroupObjective.h"
#include "game/objectives/Objective.h"
#include "game/objectives/StageObjective.h"
#include "game/world/ObjectiveEvents.h"

#include <cstdint>

namespace
{
void describeAll(const GObjective& objective)
{
    (void)objective.descriptionText(true);
    (void)objective.descriptionText(false);
    (void)objective.progressText();
    for (const GObjective* child : objective.children)
        describeAll(*child);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    CServiceRegistry::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RefPtr<GLevelObjective> root(new GLevelObjective());
    root->readXML(readerOver(data, size, u"LevelConfiguration.xml").get());
    const u32 count = root->children.getSize();
    // The stages, then the celebration: a "<Stage" takes six bytes at least.
    check(count >= 1 && count - 1 <= size / 6);
    check(root->hasStages() == (count > 1));
    for (u32 i = 0; i + 1 < count; ++i)
    {
        const auto* stage = static_cast<const GStageObjective*>(root->children[i]);
        check(stage->stageIndex == s32(i));
        for (const GObjective* child : stage->children)
            check(static_cast<const GGroupObjective*>(child)->timeMs >= 0);
    }
    for (s32 time : getObjectiveGroupTimes())
        check(time >= 0);

    root->activate();
    root->checkCompleted(false);
    for (u32 i = 0; i < count && !root->completed; ++i)
        root->checkCompleted(true);
    describeAll(*root);
    (void)root->countPlainGroupsInStage();
    (void)root->stageBuildingGroups();
    (void)root->leadingOnRoadGroups();
    root->resetAll();
    return 0;
}
