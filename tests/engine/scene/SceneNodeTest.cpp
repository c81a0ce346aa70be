/*
 * Tests a SceneNode's identity, defaults and clone, that scene changes fail while the scene has no
 * manager, and how goBack counts down the chain of scenes below once the fixture's manager shows
 * the scene.
 */
#include "SceneTestSupport.h"

using SceneNodeTest = SceneFixture;

TEST_F(SceneNodeTest, IdentityAndDefaults)
{
    EXPECT_EQ(7, scene->getTypeId());
    EXPECT_TRUE(scene->isKindOf(7));
    EXPECT_TRUE(scene->isKindOf(6));
    EXPECT_TRUE(scene->isKindOf(0));
    EXPECT_FALSE(scene->isKindOf(24));
    // The scene has no scheduler and no scene below until a manager puts it on screen.
    EXPECT_EQ(nullptr, scene->getScheduler());
    EXPECT_EQ(nullptr, scene->getSceneBelow());
    EXPECT_EQ(25u, scene->getPropertyTable().getSize()); // the control's rows, none added
    // The copy reports "SceneNode" although the original is a RecordingScene.
    RefPtr<BaseNode> copy(scene->clone(nullptr, nullptr));
    EXPECT_TRUE(StringW("SceneNode") == copy->getClassName());
}

TEST_F(SceneNodeTest, SceneChangesNeedAManager)
{
    RefPtr<SceneNode> other(new SceneNode(ContentRef(), nullptr, nullptr));
    // show() is never called here, so the scene has no manager and each call fails or returns
    // null.
    EXPECT_FALSE(scene->pushScene(other.get(), false));
    EXPECT_FALSE(scene->goBack(0));
    Array<StringW> buttons;
    EXPECT_EQ(nullptr, scene->showMessageBox(NameId("Box"), buttons, StringW(), StringW()));
    EXPECT_EQ(nullptr, scene->pushSceneFile(StringW("x.qscn"), false));
}

TEST_F(SceneNodeTest, GoBackFollowsTheChainAndStopsAtItsEnd)
{
    RefPtr<SceneNode> second(new SceneNode(ContentRef(), nullptr, nullptr));
    RefPtr<SceneNode> third(new SceneNode(ContentRef(), nullptr, nullptr));
    show();
    ASSERT_TRUE(scene->pushScene(second.get(), false));
    ASSERT_TRUE(second->pushScene(third.get(), false)); // covers the active scene
    EXPECT_EQ(second.get(), third->getSceneBelow());
    // Only two scenes lie below third, so goBack(5) finds no target and third stays active.
    EXPECT_FALSE(third->goBack(5)); // past the bottom: no target
    EXPECT_EQ(third.get(), manager->getActiveScene());
    // goBack(1) skips second and lands on scene.
    ASSERT_TRUE(third->goBack(1));
    EXPECT_EQ(scene, manager->getActiveScene());
    // The pushed scenes have no children and so no transition states; one flush removes both.
    flush();
    EXPECT_EQ(1u, manager->getChildCount());
}
