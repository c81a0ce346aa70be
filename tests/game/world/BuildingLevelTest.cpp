// Buildings of the fixture level file: the state cue each plays (read from the play log), and one
// building bound to templates made in the test, switching description, showing its problem icon
// and star state and reporting its income and guests.
#include "engine/content/SoundManager.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/game/world/LevelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
GBuildingNode* buildingOf(GGameLevelScene* level, const char* name)
{
    return nodeCast<GBuildingNode>(level->findChild(NameId(name)));
}

// Stopped cues leave the sound manager at its next update.
void updateSounds()
{
    getSceneHost()->getSoundManager()->update(10);
}
} // namespace

TEST(BuildingLevelTest, StateCuesByProblemAndActionState)
{
    PlacedLevel placed;
    ASSERT_TRUE(placed.level);
    placed.bind();
    GBuildingNode* house = buildingOf(placed.level.get(), "Place2");
    ASSERT_NE(nullptr, house);
    struct Case
    {
        s32 problem;
        s32 state;
        const char* cue;
    };
    const Case cases[] = {
        {1, 0, "Broken"},
        {2, 8, "Fire"},
        {0, 0, "HouseSelected"},
        {0, 1, "Building"},
        {0, 6, "Building"},
        {0, 7, "Building"},
        {0, 4, "ButtonClick"},
        {0, 2, "HouseProducing"},
        {0, 8, "HouseProducing"},
        {0, 3, ""},
        {0, 5, ""},
    };
    for (const Case& c : cases)
    {
        house->setProblem(c.problem, true);
        house->setActionState(c.state, nullptr);
        FakeSound::playLog().clear();
        house->playStateSound(NameId());
        EXPECT_EQ(*c.cue ? std::string(c.cue) + ";" : std::string(), playedNames())
            << c.problem << "/" << c.state;
        house->stopStateSound();
        updateSounds();
    }

    // The kept cue is not started again; an idle building does not stack a playing cue.
    house->setProblem(0, true);
    house->setActionState(0, nullptr);
    GBuildingNode* other = buildingOf(placed.level.get(), "Place6");
    FakeSound::playLog().clear();
    house->playStateSound(NameId());
    house->playStateSound(NameId());
    other->playStateSound(NameId());
    EXPECT_EQ("HouseSelected;", playedNames());
    other->setActionState(8, nullptr);
    other->playStateSound(NameId("HouseSelected"));
    EXPECT_EQ("HouseSelected;HouseSelected;", playedNames()) << "busy buildings may stack";
    house->playStateSound(NameId("Income"));
    EXPECT_EQ("HouseSelected;HouseSelected;Income;", playedNames());
    house->stopStateSound();
    other->stopStateSound();
}

TEST(BuildingLevelTest, FixtureBuildingBindsSwitchesAndReports)
{
    PlacedLevel placed;
    ASSERT_TRUE(placed.level);
    placed.bind();
    placed.show();
    RefPtr<TemplateCollectionNode> collection(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    for (const char* name : {"House1", "Office", "BuildingPlace"})
    {
        BaseNode* node = new ControlNode(ContentRef(), collection.get(), nullptr);
        node->drop();
        node->setName(NameId(name));
        node->setBounds(Vector3(40, 30, 0));
        BaseNode* stars = new ControlNode(ContentRef(), node, nullptr);
        stars->drop();
        stars->setName(NameId("StarIcons"));
    }
    BaseNode* icon = new ControlNode(ContentRef(), collection.get(), nullptr);
    icon->drop();
    icon->setName(NameId("RepairIcon"));
    collection->postLoad();
    placed.overlay()->setTemplateCollection(collection.get());

    GBuildingNode* house = buildingOf(placed.level.get(), "Place2");
    ASSERT_NE(nullptr, house);
    house->setTemplateName(NameId("House1"));
    ASSERT_NE(nullptr, house->getTemplateRoot());
    ASSERT_NE(nullptr, house->getStarIcons());
    EXPECT_EQ(NameId("Star1"), house->getStarIconsState());
    house->setProblem(1, true);
    ASSERT_NE(nullptr, house->getProblemIcon());
    EXPECT_EQ(NameId("RepairIcon"), house->getProblemIcon()->getName());

    // Nobody serves the house: a fifth of its income; its guests as written.
    EXPECT_EQ(1, house->computeIncome());
    EXPECT_EQ(5, house->getGuestsCount());

    // Destroyed: the place's description and template; the house's kept as the previous one.
    BuildingDescription* houseDescription = house->getDescription();
    house->saveUpgradeState();
    house->clearUpgradesAndProblem();
    house->setLevelDescription(placed.objects->findBuilding(NameId("BuildingPlace")), false, true);
    house->setTemplateName(NameId("BuildingPlace"));
    EXPECT_EQ(houseDescription, house->getPreviousDescription());
    EXPECT_EQ(0, house->getProblem());
    EXPECT_EQ(nullptr, house->getProblemIcon());
    EXPECT_EQ(NameId("Star0"), house->getStarIconsState());
    EXPECT_EQ(0, house->computeIncome());
    EXPECT_FALSE(house->canTakeOrder());
    placed.overlay()->setTemplateCollection(nullptr);
}
