// The game scene base: aspect-ratio states, the update hook's life, back navigation, held content,
// the debug overlay in developer mode and navigation through the loading scene.
#include "tests/game/support/GameTestSupport.h"

#include "engine/core/Scheduler.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/io/ContentTypes.h"
#include "engine/content/ProfileStore.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/BaseSceneNode.h"
#include "tests/engine/scene/StateRecorder.h"

namespace
{
// Builds a GBaseSceneNode with empty content, no parent and no manager. The name lets tests tell
// scenes apart and find them.
RefPtr<GBaseSceneNode> makeScene(const char* name)
{
    RefPtr<GBaseSceneNode> scene(new GBaseSceneNode(ContentRef(), nullptr, nullptr));
    scene->setName(NameId(name));
    return scene;
}

} // namespace

// The ratio state is picked from a width and height. For example, 1920 x 1080 gives 16/9, 1280 x
// 1024 (1.25) gives 4/3, and 1228 x 768 (about 1.6) gives 16/10.
TEST(BaseSceneNodeTest, AspectRatioStateFollowsTheDesktopInFullScreenAndTheDriverInAWindow)
{
    GameStage stage;
    stage.application->setDesktop(1920, 1080);
    ASSERT_TRUE(stage.start());
    RefPtr<GBaseSceneNode> scene = makeScene("ratio");
    // The recorder child stores every state the scene passes down to it. drop() gives up the local
    // reference once the child is attached.
    auto* child = new StateRecorder<>(scene.get());
    child->drop();
    EXPECT_EQ(scene->getAspectRatioState(), NameId("Ratio_16/9"));
    // Replacing the scenes makes this scene arrive, and arriving passes the ratio state to the
    // child.
    stage.game->getSceneManager()->replaceScenes(scene.get());
    EXPECT_NE(std::find(child->states.begin(), child->states.end(), "Ratio_16/9"), child->states.end());

    // In full screen the desktop counts even when the window has another size.
    stage.application->setDesktop(1280, 1024);
    EXPECT_EQ(scene->getAspectRatioState(), NameId("Ratio_4/3"));
    // A 16/10 desktop is set before the switch to a window, so the 16/10 read next comes from the
    // driver's size.
    stage.application->setDesktop(1920, 1200);
    // Windowed, the driver's 1228 x 768 counts.
    CProfileStore* store = stage.application->getProfileStore();
    // A profile is added and selected before setFullScreen(false) is called.
    store->addProfile(StringW(u"F"));
    store->selectProfile(0);
    stage.game->setFullScreen(false);
    EXPECT_EQ(scene->getAspectRatioState(), NameId("Ratio_16/10"));
    child->states.clear();
    // A new video driver makes the scene send its ratio state to the children once more. onEvent
    // returns false, so the event still goes on to others.
    RefPtr<CVideoDriverCreatedEvent> created(new CVideoDriverCreatedEvent(nullptr));
    EXPECT_FALSE(scene->onEvent(created.get()));
    EXPECT_EQ(child->states, (std::vector<std::string>{"Ratio_16/10"}));
}

TEST(BaseSceneNodeTest, UpdateRunsFromArrivalUntilTheSceneIsCovered)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    SceneManager* manager = stage.game->getSceneManager();
    RefPtr<GBaseSceneNode> first = makeScene("first");
    ASSERT_TRUE(manager->replaceScenes(first.get()));
    // Before the first update, the update object is not registered with any scheduler.
    EXPECT_EQ(first->getUpdateObject()->getScheduler(), nullptr);
    runGameFor(stage, 200);
    // Arrived: registered with the scene's own scheduler and counting while focused.
    EXPECT_EQ(first->getUpdateObject()->getScheduler(), first->getScheduler());
    EXPECT_TRUE(first->isFocused());
    EXPECT_GT(first->getSceneTime(), 0);

    RefPtr<GBaseSceneNode> second = makeScene("second");
    // Covering the scene takes its update object off the scheduler, so its scene time stops
    // growing while the covering scene's time runs.
    ASSERT_TRUE(first->pushScene(second.get(), false));
    EXPECT_EQ(first->getUpdateObject()->getScheduler(), nullptr);
    const s32 frozen = first->getSceneTime();
    runGameFor(stage, 200);
    EXPECT_EQ(first->getSceneTime(), frozen);
    EXPECT_GT(second->getSceneTime(), 0);

    // Coming back starts the count again.
    ASSERT_TRUE(second->goBack(0));
    runGameFor(stage, 200);
    EXPECT_EQ(first->getUpdateObject()->getScheduler(), first->getScheduler());
    // The upper bound shows that the covered time was not counted: after the return, the time can
    // grow by at most the 200 ms that ran since then.
    EXPECT_LT(first->getSceneTime(), frozen + 200);
}

TEST(BaseSceneNodeTest, EscAndEnterGoBackOnReleaseWhenAsked)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    SceneManager* manager = stage.game->getSceneManager();
    RefPtr<GBaseSceneNode> below = makeScene("below");
    RefPtr<GBaseSceneNode> menu = makeScene("menu");
    manager->replaceScenes(below.get());
    runGameFor(stage, 100);
    below->pushScene(menu.get(), true);
    runGameFor(stage, 100);

    // Virtual key 27 is Esc, 13 is Enter and 65 is 'A'. Only the Esc release may be handled.
    RefPtr<CKeyUpEvent> escape(new CKeyUpEvent(0, 27, false, false, 0, false));
    RefPtr<CKeyUpEvent> other(new CKeyUpEvent(u'a', 65, false, false, 0, false));
    RefPtr<CKeyDownEvent> pressed(new CKeyDownEvent(0, 13, false, false, 0, false));
    // Back navigation starts off, so Esc is not handled until setBackNavigation(true).
    EXPECT_FALSE(menu->onEvent(escape.get())); // not asked for
    menu->setBackNavigation(true);
    EXPECT_FALSE(menu->onEvent(other.get()));
    // A key press is ignored even for Enter; going back happens on release only.
    EXPECT_FALSE(menu->onEvent(pressed.get()));
    runGameFor(stage, 100);
    EXPECT_EQ(manager->getActiveScene(), menu.get());
    // The handled Esc release takes the menu off, and after 100 ms the scene below is active
    // again.
    EXPECT_TRUE(menu->onEvent(escape.get()));
    runGameFor(stage, 100);
    EXPECT_EQ(manager->getActiveScene(), below.get());
}

TEST(BaseSceneNodeTest, HeldContentLivesAsLongAsTheScene)
{
    RefPtr<CPropertySet> content(new CPropertySet());
    {
        RefPtr<GBaseSceneNode> scene = makeScene("holder");
        // Holding adds one reference to the content, so the count goes from 1 to 2. Holding
        // nullptr adds nothing, so the held count stays 1.
        scene->holdContent(content.get());
        scene->holdContent(nullptr);
        EXPECT_EQ(scene->getHeldContentCount(), 1u);
        EXPECT_EQ(content->getRefCount(), 2);
    }
    // When the scene is destroyed its held content is let go, and the count goes back to the
    // test's one reference.
    EXPECT_EQ(content->getRefCount(), 1);
    EXPECT_EQ(asSceneNode(nullptr), nullptr);
    EXPECT_EQ(asDebugStatsScene(nullptr), nullptr);
}

TEST(BaseSceneNodeTest, DeveloperModePutsOneOverlayOnTheScenes)
{
    // Registers a node class of the debug stats scene kind under the overlay's name, so the
    // factory can build the overlay.
    CServiceRegistry::getInstance()->getNodeFactory()->registerNodeClass(
        StringW(u"GDebugStatsScene"), &createNodeOf<KindOfScene<GAME_TYPE_DEBUG_STATS_SCENE>>);
    GameStage stage;
    ASSERT_TRUE(stage.start());
    SceneManager* manager = stage.game->getSceneManager();
    // Counts only the manager's direct children that asDebugStatsScene recognises.
    auto overlays = [&]
    {
        u32 count = 0;
        for (BaseNode* child : manager->getChildren())
            count += asDebugStatsScene(child) ? 1 : 0;
        return count;
    };
    RefPtr<GBaseSceneNode> plain = makeScene("plain");
    manager->replaceScenes(plain.get());
    EXPECT_EQ(overlays(), 0u);

    setDeveloperMode(true);
    RefPtr<GBaseSceneNode> first = makeScene("first");
    RefPtr<GBaseSceneNode> second = makeScene("second");
    manager->replaceScenes(first.get());
    runGameFor(stage, 100);
    first->pushScene(second.get(), false);
    runGameFor(stage, 100);
    setDeveloperMode(false);
    // Two scenes entered in developer mode give one overlay, not one per scene. Turning developer
    // mode off afterwards does not take it away.
    EXPECT_EQ(overlays(), 1u);
    BaseNode* overlay = manager->findChild(NameId("GDebugStatsScene"), 1);
    ASSERT_NE(overlay, nullptr);
    // The overlay's z of 10,000,000 puts it above the scenes.
    EXPECT_FLOAT_EQ(overlay->getPosition().z, 10000000.0f);
}

TEST(BaseSceneNodeTest, NavigationGoesThroughTheLoadingScene)
{
    // The intro scene's file must hold a node of this intro scene kind for it to serve as the
    // loading scene.
    CServiceRegistry::getInstance()->getNodeFactory()->registerNodeClass(
        StringW(u"TestIntroScene"), &createNodeOf<KindOfScene<GAME_TYPE_INTRO_SCENE>>);
    GameStage stage;
    ASSERT_TRUE(stage.start());
    SceneManager* manager = stage.game->getSceneManager();
    RefPtr<GBaseSceneNode> menu = makeScene("menu");
    manager->replaceScenes(menu.get());
    runGameFor(stage, 100);

    // No loading scene, then one of the wrong class: nothing changes.
    EXPECT_FALSE(menu->navigateViaLoading(0, StringW(), false));
    stage.folder.write("assets/scenes/IntroScene.qscn", sceneFile("SceneNode", "Loading"));
    EXPECT_FALSE(menu->navigateViaLoading(0, StringW(), false));
    EXPECT_EQ(manager->getActiveScene(), menu.get());

    stage.folder.write("assets/scenes/IntroScene.qscn", sceneFile("TestIntroScene", "Loading"));
    // The cache is cleared so that the file just rewritten is read again.
    stage.game->getContentManager()->clearCache();
    // The vector is static because the hook is a lambda with no captures.
    static std::vector<std::string> setups;
    GBaseSceneNode::setLoadingSceneSetup(
        [](SceneNode* loading, s32 mode, const StringW& name, bool keep)
        {
            setups.push_back(std::string(loading->getName().getName().c_str()) + ":" + std::to_string(mode) + ":" +
                             String(name.c_str()).c_str() + ":" + (keep ? "keep" : "drop"));
        });
    // Mode 3 pushes the loading scene above this one.
    EXPECT_TRUE(menu->navigateViaLoading(3, StringW(u"scenes/Credits.qscn"), true));
    SceneNode* loading = manager->getActiveScene();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getName(), NameId("Loading"));
    EXPECT_EQ(loading->getSceneBelow(), menu.get());
    runGameFor(stage, 100);

    // The other modes replace the whole chain.
    EXPECT_TRUE(static_cast<GBaseSceneNode*>(loading)->navigateViaLoading(1, StringW(), false));
    SceneNode* replaced = manager->getActiveScene();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, loading);
    EXPECT_EQ(replaced->getSceneBelow(), nullptr);
    // The hook is cleared so later tests do not record setups. Each recorded entry holds the
    // loading scene's name, the mode, the target and the keep flag.
    GBaseSceneNode::setLoadingSceneSetup(nullptr);
    EXPECT_EQ(setups, (std::vector<std::string>{"Loading:3:scenes/Credits.qscn:keep", "Loading:1::drop"}));
}

TEST(BaseSceneNodeTest, LoadSceneNodeWithoutTheCacheReadsTheFileAnew)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    CContentManager* contents = stage.game->getContentManager();
    const StringW path(u"scenes/LogosScene.qscn");
    // With the cache on, the scene is loaded once and kept, so after the file changes the cached
    // copy still has the name Logos.
    RefPtr<BaseNode> cached(loadSceneNode(contents, path, true));
    ASSERT_TRUE(cached);
    EXPECT_EQ(contents->getCachedCount(ContentType::SceneNode), 1u);
    stage.folder.write("assets/scenes/LogosScene.qscn", sceneFile("SceneNode", "Changed"));
    RefPtr<BaseNode> again(loadSceneNode(contents, path, true));
    EXPECT_EQ(again->getName(), NameId("Logos"));
    // With the cache off, the file is read again and the new name Changed shows; the manager keeps
    // caching for later loads.
    RefPtr<BaseNode> fresh(loadSceneNode(contents, path, false));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getName(), NameId("Changed"));
    EXPECT_TRUE(contents->isCaching());
    // A missing file and a null content manager both give nullptr.
    EXPECT_EQ(loadSceneNode(contents, StringW(u"scenes/Missing.qscn"), true), nullptr);
    EXPECT_EQ(loadSceneNode(nullptr, path, true), nullptr);
}
