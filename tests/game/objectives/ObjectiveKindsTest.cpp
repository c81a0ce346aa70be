// The objective kinds: conditions and texts over the fixture level's stock, the building-count
// kinds over buildings in every state, and the kinds that wait for the player.
#include "engine/content/TextDictionary.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/scene/NodeState.h"
#include "game/shell/GameClassRegistry.h"
#include "game/world/GameTask.h"
#include "tests/game/objectives/ObjectiveTestSupport.h"
#include "tests/game/world/BuildingTestSupport.h"

namespace
{
// An objective read from its element, on the level.
RefPtr<GObjective> makeObjective(const std::string& element, GGameLevelScene* level)
{
    // The element string is wrapped in a reader positioned before its first node.
    RefPtr<IXMLReader> reader = readerOver(element);
    // Skips every node that is not an element, so the Type attribute below is read from the
    // Objective element itself.
    while (reader->read() && reader->getNodeType() != XmlNodeType::Element)
    {
    }
    // The kind is chosen by the Type attribute; an unknown name gives a null objective, which is
    // returned unread so each caller can assert on it.
    RefPtr<GObjective> objective(createObjective(reader->getAttributeValue(StringW(u"Type"))));
    if (objective)
    {
        // Reading happens while the reader still sits on the element, so the objective takes its
        // common and kind-specific attributes from it.
        objective->readXML(reader.get());
        objective->setLevelScene(level);
    }
    return objective;
}

void addState(BaseNode* node, const char* name)
{
    // The state is created with the engine's reference counting and dropped once the node has been
    // given it.
    CNodeState* state = new CNodeState(NameId(name));
    node->addState(state);
    state->drop();
}

// File-scope values, because the reads installed in KindsAsATable are captureless lambdas and can
// only reach them here.
s32 crafted = 0;
s32 officeWorkers = 0;

void setStock(GGameLevelScene* level, const char* name, s32 amount)
{
    // addResource takes a change, not a total, so the current amount is subtracted: with a stock
    // of 7 and a wanted amount of 4, it adds -3.
    level->addResource(NameId(name), amount - level->getResourceAmount(NameId(name)));
}

// Holds the description a building is built or destroyed toward.
class TargetTask : public GGameTask
{
public:
    explicit TargetTask(BuildingDescription* target) : description(target) {}
    // Building and destroying states look up the description through this override, so it decides
    // which type the action counts toward.
    BuildingDescription* getDescription() const override { return description; }
    // Not owned; the test keeps the description alive longer than the task.
    BuildingDescription* description;
};
} // namespace

TEST_F(ObjectivesTest, KindsAsATable)
{
    CTextDictionary* dictionary = getSharedDictionary();
    ASSERT_NE(nullptr, dictionary);
    // #p is replaced by the number, so a money amount of 150 reads "$150", for both the Money and
    // Income progress texts.
    dictionary->set("MoneyDollar", StringW(u"$#p"));
    dictionary->set("Obj_Workers", StringW(u"#p workers"));
    dictionary->set("Obj_Income", StringW(u"earn #p"));
    ObjectiveLevelReads reads;
    // The level's crafted count and the office's worker count are taken from the globals above, so
    // each row can set them directly.
    reads.craftedCount = [](GGameLevelScene*, NameId) { return crafted; };
    reads.defaultKindWorkerCount = [](GMajorOfficeNode*) { return officeWorkers; };
    setObjectiveLevelReads(reads);
    // The Workers kind reads its count through the level's major office.
    ASSERT_NE(nullptr, level->getMajorOffice());
    // The delimiter is saved here and restored after the table, because rows change it.
    const wchar separator = thousandsDelimiter;
    // Per row: the stock and crafted count to set, then the expected completion, description and
    // progress. With Value 150.5, 150 is not enough and 151 is, while the target still shows as
    // 150. 3e9 shows as 2,147,483,647. A CraftItem Value of 0 or -3 becomes a target of 1, and 4
    // crafted show as 1/1. The disabled Happiness row counts as completed and keeps its
    // untranslated key. A separator of 0 prints numbers ungrouped.
    const struct
    {
        const char* element;
        const char* resource; // set to amount before the check; null: none
        s32 amount;
        s32 craftedCount;
        bool completed;
        const char* description;
        const char* progress;
        // Used as the thousands delimiter while the row runs; 0 turns grouping off.
        wchar separator;
    } cases[] = {
        {"<Objective Type=\"Money\" Value=\"150.5\" InfoStr=\"cash\"/>", "Money", 150, 0, false, "cash", "$150/$150", ','},
        {"<Objective Type=\"Money\" Value=\"150.5\" InfoStr=\"cash\"/>", "Money", 151, 0, true, "cash", "$151/$150", ','},
        {"<Objective Type=\"Gold\" Value=\"1234567\"/>", "Gold", 2000000, 0, true, "", "2,000,000/1,234,567", ','},
        {"<Objective Type=\"Gold\" Value=\"1234567\"/>", "Gold", 2000000, 0, true, "", "2000000/1234567", 0},
        // An endless target reads as 0.
        {"<Objective Type=\"Food\" Value=\"1e999\"/>", "Food", 0, 0, true, "", "0/0", ','},
        {"<Objective Type=\"Crystal\" Value=\"3e9\"/>", "Crystal", 5, 0, false, "", "5/2,147,483,647", ','},
        {"<Objective Type=\"Income\" Value=\"5\"/>", nullptr, 0, 0, false, "earn 5", "$0/$5", ','},
        {"<Objective Type=\"Happiness\" Value=\"3\" Enabled=\"false\"/>", nullptr, 0, 0, true, "%Obj_Happiness%",
         "", ','},
        {"<Objective Type=\"CraftItem\" Name=\"Axe\" Value=\"0\" InfoStr=\"axe\"/>", nullptr, 0, 0, false, "axe", "0/1",
         ','},
        {"<Objective Type=\"CraftItem\" Name=\"Axe\" Value=\"-3\"/>", nullptr, 0, 4, true, "", "1/1", ','},
        {"<Objective Type=\"GuestsCount\" Value=\"2\"/>", nullptr, 0, 0, false, "%Obj_HaveGuests%", "0/2", ','},
    };
    for (const auto& c : cases)
    {
        thousandsDelimiter = c.separator;
        crafted = c.craftedCount;
        if (c.resource)
            setStock(level, c.resource, c.amount);
        // Each row gets a fresh objective, so no completion carries over from the row before.
        RefPtr<GObjective> objective = makeObjective(c.element, level);
        ASSERT_TRUE(objective) << c.element;
        // Activation comes before the check, as it does when a group starts its objectives.
        objective->activate();
        EXPECT_EQ(c.completed, objective->checkCompleted(false)) << c.element;
        EXPECT_EQ(c.description, text(objective->descriptionText(false))) << c.element;
        EXPECT_EQ(c.progress, text(objective->progressText())) << c.element;
    }
    thousandsDelimiter = separator;

    // Workers need the office.
    officeWorkers = 3;
    RefPtr<GObjective> workers = makeObjective("<Objective Type=\"Workers\" Value=\"2\"/>", level);
    // 3 office workers meet a target of 2.
    EXPECT_TRUE(workers->checkCompleted(false));
    EXPECT_EQ("3/2", text(workers->progressText()));
    officeWorkers = 1;
    EXPECT_FALSE(workers->checkCompleted(false));
    // The description shows the target (2), not the current count (1).
    EXPECT_EQ("2 workers", text(workers->descriptionText(false)));

    // A crafted item latched before a restart must be earned again after it.
    crafted = 1;
    RefPtr<GObjective> craft = makeObjective("<Objective Type=\"CraftItem\" Name=\"Axe\" Value=\"1\"/>", level);
    // Completion latches: once 1 item is crafted, the check stays true after the count drops to 0.
    EXPECT_TRUE(craft->checkCompleted(false));
    crafted = 0;
    EXPECT_TRUE(craft->checkCompleted(false));
    // resetAll clears the latch, so with 0 crafted the plain check fails again, while a check
    // passed true still reports completion.
    craft->resetAll();
    EXPECT_FALSE(craft->checkCompleted(false));
    EXPECT_TRUE(craft->checkCompleted(true));

    // Kind names match case-sensitively: "money" yields no objective, though "Money" does.
    EXPECT_EQ(nullptr, createObjective(StringW(u"money")));
}

// The common attributes: exact comparisons, the class name kept for an empty Name, name lists.
TEST_F(ObjectivesTest, CommonAttributes)
{
    // Hidden and Enabled compare against the exact lowercase words, so "True" and "False" leave
    // the defaults (visible, enabled). An empty Name keeps the class name, and a missing Name
    // leaves the id empty.
    const struct
    {
        std::string element;
        const char* name;
        bool hidden;
        bool enabled;
    } cases[] = {
        {"<Objective Type=\"Gold\" Name=\"\" Hidden=\"True\" Enabled=\"False\"/>", "GGoldLevelObjective", false, true},
        {"<Objective Type=\"Gold\" Name=\"x\" Hidden=\"true\" Enabled=\"false\"/>", "x", true, false},
        {"<Objective Type=\"Food\"/>", "", false, true},
    };
    for (const auto& c : cases)
    {
        RefPtr<GObjective> objective = makeObjective(c.element, level);
        ASSERT_TRUE(objective) << c.element;
        // An empty id is turned into "" so it can be compared with the expected text.
        EXPECT_EQ(c.name, std::string(objective->nameId.isEmpty() ? "" : objective->nameId.getName().c_str()))
            << c.element;
        EXPECT_EQ(c.hidden, objective->hidden) << c.element;
        EXPECT_EQ(c.enabled, objective->enabled) << c.element;
    }
    RefPtr<GObjective> lists =
        makeObjective("<Objective Type=\"Gold\" Show=\" a ; ;b\" ObjectsToHide=\"c\" OnRoadGroup=\"r\"/>", level);
    // " a ; ;b" splits on ';', trims the spaces and drops the empty entry, leaving a and b.
    EXPECT_EQ(2u, lists->showList.getSize());
    EXPECT_EQ(NameId("b"), lists->showList[1]);
    EXPECT_EQ(NameId("r"), lists->onRoadGroup);
    const Array<NameId> groups = lists->collectOnRoadGroups();
    ASSERT_EQ(1u, groups.getSize());
    EXPECT_EQ(NameId("r"), groups[0]);
}

TEST_F(ObjectivesTest, UserDrivenKinds)
{
    // Static so the captureless query lambda can read it.
    static bool tutorialRuns = true;
    setGroupTutorialQuery([](BaseNode*) { return tutorialRuns; });
    RefPtr<GObjective> wait = makeObjective("<Objective Type=\"UserTutorialWaitObjective\" Enabled=\"false\"/>", level);
    // The wait kind is hidden whatever the document says.
    EXPECT_TRUE(wait->hidden);
    // No game-play scene yet: nothing changes.
    tutorialRuns = false;
    // Without a scene named GamePlayScene the wait never completes, even though no tutorial is
    // running.
    EXPECT_FALSE(wait->checkCompleted(false));
    RefPtr<BaseNode> gamePlay(new KindOfScene<GAME_TYPE_GAME_PLAY_SCENE>(ContentRef(), nullptr, nullptr));
    gamePlay->setName(NameId("GamePlayScene"));
    placed.stage.game->getSceneManager()->addChild(gamePlay.get());
    tutorialRuns = true;
    EXPECT_FALSE(wait->checkCompleted(false));
    tutorialRuns = false;
    // Completion follows the tutorial query alone; the Enabled="false" attribute does not hold it
    // back.
    EXPECT_TRUE(wait->checkCompleted(false)) << "disabled too";

    // Picking with a bar: its range, then "Start"; the value follows the stock; "End" once met.
    RefPtr<GObjective> bare = makeObjective(
        "<Objective Type=\"UserResourcePickingObjective\" Value=\"4\" ResourceForPicking=\"Berry\"/>", level);
    bare->activate();
    setStock(level, "Berry", 4);
    // With no progress bar in the scene, the picking kind still completes once the stock (4) meets
    // the Value (4).
    EXPECT_TRUE(bare->checkCompleted(false)) << "works without a bar";
    // The bar is placed under the game-play scene and dropped at once, leaving the scene to hold
    // it.
    auto* bar = new BaseProgressBarNode(ContentRef(), gamePlay.get(), nullptr);
    bar->setName(NameId("ResourcePickingProgressBar"));
    bar->drop();
    addState(bar, "Start");
    addState(bar, "End");
    // The stock is set to 1 before activation; activation starts the bar at 0 regardless, and only
    // a check moves it to the stock.
    setStock(level, "Berry", 1);
    RefPtr<GObjective> picking = makeObjective(
        "<Objective Type=\"UserResourcePickingObjective\" Value=\"4\" ResourceForPicking=\"Berry\" InfoStr=\"b\"/>",
        level);
    EXPECT_FALSE(picking->hidden);
    picking->activate();
    EXPECT_FLOAT_EQ(4.0f, bar->getMaxValue());
    EXPECT_FLOAT_EQ(0.0f, bar->getValue());
    EXPECT_EQ(NameId("Start"), bar->getCurrentState() ? bar->getCurrentState()->getName() : NameId());
    EXPECT_FALSE(picking->checkCompleted(false));
    EXPECT_FLOAT_EQ(1.0f, bar->getValue());
    EXPECT_EQ("1/4", text(picking->progressText()));
    setStock(level, "Berry", 5);
    EXPECT_TRUE(picking->checkCompleted(false));
    // A stock of 5 puts the bar at 4, its maximum, and switches it to End.
    EXPECT_FLOAT_EQ(4.0f, bar->getValue());
    EXPECT_EQ(NameId("End"), bar->getCurrentState() ? bar->getCurrentState()->getName() : NameId());
    placed.stage.game->getSceneManager()->removeChild(gamePlay.get());

    // The stage end waits for the office: teleport ready, stage ended, every worker away holding.
    static s32 total = 0, present = 0, holding = 0;
    ObjectiveLevelReads reads;
    reads.teleportReady = [](GMajorOfficeNode*) { return true; };
    reads.workerCount = [](GMajorOfficeNode*) { return total; };
    reads.workersPresent = [](GMajorOfficeNode*) { return present; };
    reads.workersHolding = [](GMajorOfficeNode*) { return holding; };
    setObjectiveLevelReads(reads);
    RefPtr<GObjective> stageEnd = makeObjective("<Objective Type=\"UserStageCompleteObjective\"/>", level);
    EXPECT_TRUE(stageEnd->hidden);
    ASSERT_NE(nullptr, level->getMajorOffice());
    total = 5, present = 2, holding = 2;
    level->setStageEnded(true);
    // Of five workers, two are present and two hold, so one is still unaccounted for.
    EXPECT_FALSE(stageEnd->checkCompleted(false)) << "one worker still walking";
    holding = 3;
    EXPECT_TRUE(stageEnd->checkCompleted(false));
    level->setStageEnded(false);
    // With the stage no longer ended, the check fails even though every worker is accounted for.
    EXPECT_FALSE(stageEnd->checkCompleted(false));
}

TEST(BuildingCountObjectivesTest, CountsOverBuildingStates)
{
    BuildingWorld world;
    world.addTemplate("House");
    // The indices matter below: 1 is being built, 2 destroyed, 3 broken, 4 servicing, 5 hidden, 6
    // unreachable, and 7 gets the B description.
    const char* names[] = {"built", "building", "destroying", "broken", "servicing", "hidden", "unavailable", "b"};
    std::vector<GBuildingNode*> buildings;
    for (const char* name : names)
        buildings.push_back(world.add(name));
    world.bind();
    GGameLevelScene* level = world.level.get();
    RefPtr<BuildingDescription> a =
        describe("<Type Value=\"Apartment1\"/><Name Value=\"A\"/><Level Value=\"1\"/>");
    RefPtr<BuildingDescription> b = describe("<Type Value=\"Service1\"/><Name Value=\"B\"/><Level Value=\"1\"/>");
    RefPtr<BuildingDescription> place = describe("<Type Value=\"BuildingPlace\"/><Name Value=\"Place\"/><Level Value=\"0\"/>");
    for (GBuildingNode* building : buildings)
    {
        // Building 1 is described as a building place, building 7 as B, and every other building
        // as A.
        world.give(building, building == buildings[7] ? b : building == buildings[1] ? place : a, "House");
        building->setReachable(true);
    }
    RefPtr<TargetTask> toA(new TargetTask(a.get()));
    RefPtr<TargetTask> toPlace(new TargetTask(place.get()));
    // Building 1 is built toward A, so it counts as A; building 2 is destroyed toward the place.
    buildings[1]->setActionState(BuildingAction_Building, toA.get());
    buildings[2]->setActionState(BuildingAction_Destroying, toPlace.get());
    buildings[3]->setProblem(1, true);
    buildings[4]->setActionState(BuildingAction_Servicing, nullptr);
    buildings[5]->setVisible(false);
    buildings[6]->setReachable(false);
    // Every building stays active whatever its state, so any exclusion comes from the objective
    // kinds.
    ASSERT_EQ(8u, level->getActiveBuildings().getSize());

    GameEventRecorder events;
    level->addPreHandler(&events);
    // A Value of -1 compares against the apartment count (2). HaveEachType's target is Value times
    // the number of types (2 × 2 = 4), but with the largest Value the target stays 2147483647
    // rather than doubling. An unknown action gives 0/0 and completes.
    const struct
    {
        const char* element;
        bool completed;
        const char* progress;
    } cases[] = {
        // Built, and being built toward A: the others are skipped.
        {"<Objective Type=\"HaveTypedBuildingsCount\" BuildingTypes=\"A\" Value=\"2\"/>", true, "2/2"},
        {"<Objective Type=\"HaveTypedBuildingsCount\" BuildingTypes=\"A\" Value=\"3\"/>", false, "2/3"},
        {"<Objective Type=\"HaveTypedBuildingsCount\" BuildingTypes=\"A\" PlaceNames=\"built\" Value=\"1\"/>", true,
         "1/1"},
        // Against the apartments counted the same way.
        {"<Objective Type=\"HaveTypedBuildingsCount\" BuildingTypes=\"B\" Value=\"-1\"/>", false, "1/2"},
        {"<Objective Type=\"HaveTypedBuildingsCount\" Value=\"-1\"/>", true, "3/2"},
        // Each type up to the target: A is capped at 2, B gives 1.
        {"<Objective Type=\"HaveEachTypeBuildingsCount\" BuildingTypes=\"A;B\" Value=\"2\"/>", false, "3/4"},
        {"<Objective Type=\"HaveEachTypeBuildingsCount\" BuildingTypes=\"A;B\" Value=\"2147483647\"/>", false,
         "7/2147483647"},
        {"<Objective Type=\"UniqUpgradeCount\" Value=\"0\"/>", true, "0/0"},
        {"<Objective Type=\"AllBuildingsHaveMinIncomeBonus\"/>", false, "2/5"},
        {"<Objective Type=\"TypedHistoryActionsCount\" Action=\"Fly\"/>", true, "0/0"},
    };
    for (const auto& c : cases)
    {
        // Cleared per row, so the emptiness check below only sees the events of that row's
        // objective.
        events.events.clear();
        RefPtr<GObjective> objective = makeObjective(c.element, level);
        ASSERT_TRUE(objective) << c.element;
        EXPECT_EQ(c.completed, objective->checkCompleted(false)) << c.element;
        EXPECT_EQ(c.progress, text(objective->progressText())) << c.element;
        // Compared with the apartments, completion is never reported.
        if (std::string(c.element).find("-1") != std::string::npos)
        {
            EXPECT_TRUE(events.events.empty()) << c.element;
        }
    }
    level->removePreHandler(&events);
    // The tasks are destroyed before the world, so the buildings return to idle first and are not
    // left pointing at them.
    buildings[1]->setActionState(BuildingAction_Idle, nullptr);
    buildings[2]->setActionState(BuildingAction_Idle, nullptr);
}
