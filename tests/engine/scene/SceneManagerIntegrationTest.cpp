// The whole road of a click: a scene file with a button is loaded through the content manager,
// the application's tick runs on a fake clock, a click is posted as the window would post it, the
// button's completed click reaches the scene, which opens the next scene file.
#include "SceneTestSupport.h"

#include "engine/app/NullApplication.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Timer.h"
#include "engine/io/ContentTypes.h"
#include "engine/scene/NodeFactory.h"

#include <string>

namespace
{
std::string scenePath(const char* name)
{
    return std::string(QRN_TEST_DATA_DIR) + "/scene/" + name;
}

class FakeClock : public IClockSource
{
public:
    bool queryFrequency(s64& frequency) override
    {
        frequency = 1000;
        return true;
    }
    bool readCounter(s64& count) override
    {
        count = s64(now);
        return true;
    }
    u32 getTickCount() override { return u32(now); }

    u64 now = 100000;
};

class ClockedApplication : public CNullApplication
{
public:
    explicit ClockedApplication(FakeClock& fakeClock)
        : CNullApplication(CApplicationParams(), &fakeClock), clock(fakeClock)
    {
    }

    // One frame of 20 ms: the updates, then the render the game would draw.
    void frame(SceneManager* manager)
    {
        clock.now += 20;
        timer->sampleRealTime();
        tick(true, true, 20, 20, 200);
        manager->renderScenes(getVideoDriver());
    }

    FakeClock& clock;
};

// The menu: a click on its button opens the next screen.
class MenuScene : public SceneNode
{
public:
    MenuScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
        : SceneNode(ref, parentNode, manager)
    {
    }
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<MenuScene>(this, parentNode, manager);
    }
    bool onEvent(CEvent* event) override
    {
        if (auto* pressed = eventCast<CControlPressedEvent>(event))
        {
            if (pressed->getTypeId() == 67 && pressed->control->getName() == NameId("play"))
            {
                opened = pushSceneFile(StringW(scenePath("next.qscn").c_str()), false);
                return true;
            }
        }
        return SceneNode::onEvent(event);
    }
    SceneNode* opened = nullptr;
};
} // namespace

TEST(SceneManagerIntegration, AClickOnAButtonOpensTheNextScene)
{
    CApplication* previous = CApplication::getInstance();
    FakeClock clock;
    auto* application = new ClockedApplication(clock);
    CApplication::setInstance(application);
    {
        // The application's scene-file processor makes nodes through the shared factory, which knows
        // the engine's classes; the test's own classes join it the way game classes do.
        CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
        factory->registerNodeClass(StringW("MenuScene"), &createNodeOf<MenuScene>);
        factory->registerNodeClass(StringW("HitNode"), &createNodeOf<HitNode>);
        RefPtr<CContentManager> contents(application->createContentManager());

        RefPtr<CScheduler> gameScheduler(application->createScheduler());
        application->addListener(gameScheduler.get(), 2);
        RefPtr<SceneManager> manager(new SceneManager(ContentRef(), nullptr, nullptr));
        manager->setScheduler(gameScheduler.get());
        application->addListener(manager.get(), 2);

        CContentObject* loaded =
            contents->load(ContentType::SceneNode, StringW(scenePath("menu.qscn").c_str()), false);
        ASSERT_NE(nullptr, loaded);
        RefPtr<BaseNode> root(static_cast<BaseNode*>(loaded));
        auto* menu = nodeCast<MenuScene>(root.get());
        ASSERT_NE(nullptr, menu);
        ASSERT_TRUE(manager->replaceScenes(menu));
        for (int i = 0; i < 3; ++i)
            application->frame(manager.get());
        ASSERT_EQ(menu, manager->getActiveScene());

        // A file whose root is no scene is refused and leaves nothing behind.
        EXPECT_EQ(nullptr, menu->pushSceneFile(StringW(scenePath("plain_control.qscn").c_str()), false));
        EXPECT_EQ(1u, manager->getChildCount());

        RefPtr<CEvent> down(new CMouseLeftDownEvent(350, 220, 0));
        application->postEvent(DELIVER_HANDLE_THEN_DOWN, down.get());
        RefPtr<CEvent> up(new CMouseLeftUpEvent(350, 220, 0));
        application->postEvent(DELIVER_HANDLE_THEN_DOWN, up.get());
        EXPECT_EQ(nullptr, menu->opened); // the click completes at the next flush
        for (int i = 0; i < 3; ++i)
            application->frame(manager.get());

        ASSERT_NE(nullptr, menu->opened);
        EXPECT_EQ(NameId("next"), menu->opened->getName());
        EXPECT_EQ(menu->opened, manager->getActiveScene());
        EXPECT_FALSE(menu->isVisible()); // covered
        EXPECT_EQ(menu, menu->opened->getSceneBelow());

        application->removeListener(manager.get());
        application->removeListener(gameScheduler.get());
        manager->replaceScenes(nullptr);
        manager->flushEvents();
        manager->setScheduler(nullptr);
        contents->clearCache();
    }
    delete application;
    CApplication::setInstance(previous);
}
