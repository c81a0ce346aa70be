// The game cursor: the drawn cursor or the system arrow by the player's setting and the cursor
// state, the arrow outside the window, window activation, a missing cursor scene, and drawing in
// window pixels whatever the game screen's scale.
#include "tests/game/support/GameTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ProfileStore.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/NodeFactory.h"
#include "game/main/GameClasses.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameSettings.h"

namespace
{
// Two cursor shapes; the hand one moves its picture so that a state change shows.
const char* const kCursorScene = R"(<?xml version="1.0"?>
<SceneNode Type="BaseNode">
  <Properties><string Name="Name" Value="Cursor"/><string Name="DefaultState" Value="DefaultCursor"/></Properties>
  <States>
    <State Name="DefaultCursor"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="0;0;0"/></StartAnimator></State>
    <State Name="HandCursor"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="-5;-3;0"/></StartAnimator></State>
  </States>
</SceneNode>
)";

// A started game whose selected player has the given "WindowsCursor", with its cursor made.
class CursorStage
{
public:
    // The player's settings are saved to the user file before start, so the started game reads
    // this player's WindowsCursor and windowed mode. Without withScene no Cursor.qscn is written,
    // so the cursor has no scene.
    explicit CursorStage(bool windowsCursor, bool withScene = true)
    {
        if (withScene)
            stage.folder.write("assets/scenes/Cursor.qscn", kCursorScene);
        CProfileStore store(stage.application->getFileSystem(), stage.application->getProperties());
        store.setKey(CProfileStore::getDefaultKey());
        registerSettingsDefaults(&store);
        EXPECT_TRUE(store.addProfile(StringW(u"Ann")));
        EXPECT_TRUE(store.selectProfile(0));
        store.getSelectedProfile()->setBool(SettingKey::WindowsCursor, windowsCursor);
        store.getSelectedProfile()->setBool(SettingKey::FullScreen, false);
        EXPECT_TRUE(store.saveUserFile());
        EXPECT_TRUE(stage.start());
        stage.game->createCursor();
        cursor = stage.game->getCursor();
    }
    // One update of the overlay scheduler, with the mouse at (x, y) in the window.
    void moveTo(s32 x, s32 y)
    {
        stage.application->mouse.position = Position2D<s32>(x, y);
        stage.game->getOverlayScheduler()->update(20);
    }
    // The system arrow is the application mouse's visible flag. The drawn cursor counts as shown
    // only if a cursor scene exists and is visible.
    bool arrowShows() const { return stage.application->mouse.visible; }
    bool drawnShows() const { return cursor->getCursorScene() && cursor->getCursorScene()->isVisible(); }

    GameStage stage;
    GCursorNode* cursor = nullptr;
};

// A child that asks to be drawn at its own depth.
class DrawnChild : public BaseNode
{
public:
    using BaseNode::BaseNode;
    // Adds one render entry for itself at depth 7.
    void collectRenderables(Array<RenderEntry>& list) override { list.append(RenderEntry{this, 0, 7.0f}); }
};
} // namespace

// After the game classes are registered, the factory can build a GCursorNode by name. In its
// render list the child comes first and the cursor itself last, at depth 10000. clearGameClasses
// removes the registration again for later tests.
TEST(CursorNodeTest, ScenesMayNameItAndItsChildrenDrawBelowItInATree)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    addGameClasses();
    registerGameClasses();
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    RefPtr<BaseNode> made(factory->createNode(StringW(u"GCursorNode"), ContentRef()));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOf(GCursorNode::TypeId));
    RefPtr<BaseNode> child(new DrawnChild(ContentRef(), nullptr, nullptr));
    made->addChild(child.get());
    Array<RenderEntry> list;
    made->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 2u);
    EXPECT_EQ(list[0].node, child.get());
    EXPECT_EQ(list[1].node, made.get());
    EXPECT_FLOAT_EQ(list[1].depth, 10000.0f);
    clearGameClasses();
}

TEST(CursorNodeTest, ThePlayersChoiceAndTheStateDecideWhatShows)
{
    struct Case
    {
        bool windowsCursor;
        const char* state;
        bool arrow;
        bool drawn;
    };
    // With WindowsCursor off, only the drawn cursor shows, in either state. With it on, the
    // default state shows only the system arrow, while HandCursor shows both.
    const Case cases[] = {
        {false, "DefaultCursor", false, true},
        {false, "HandCursor", false, true},
        {true, "DefaultCursor", true, false},
        {true, "HandCursor", true, true},
    };
    for (const Case& test : cases)
    {
        CursorStage stage(test.windowsCursor);
        ASSERT_NE(stage.cursor, nullptr);
        stage.cursor->setCursorState(NameId(test.state));
        stage.moveTo(100, 100);
        EXPECT_EQ(stage.arrowShows(), test.arrow) << test.windowsCursor << test.state;
        EXPECT_EQ(stage.drawnShows(), test.drawn) << test.windowsCursor << test.state;
    }
}

TEST(CursorNodeTest, StatesSwitchTheCursorSceneAndGoBack)
{
    CursorStage stage(false);
    BaseNode* scene = stage.cursor->getCursorScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(stage.cursor->getCurrentState(), NameId("DefaultCursor"));
    stage.cursor->setCursorState(NameId("HandCursor"));
    // The HandCursor state's SetProps moves the scene to x -5. Restoring the previous state brings
    // back DefaultCursor and x 0.
    EXPECT_FLOAT_EQ(scene->getPosition().x, -5.0f);
    stage.cursor->restorePreviousState();
    EXPECT_EQ(stage.cursor->getCurrentState(), NameId("DefaultCursor"));
    EXPECT_FLOAT_EQ(scene->getPosition().x, 0.0f);
}

TEST(CursorNodeTest, FollowsTheMouseInWindowPixelsAndShowsTheArrowOutside)
{
    CursorStage stage(false);
    // The game screen is scaled (1.25 x 1.33 on this display); the cursor is not.
    stage.moveTo(300, 200);
    const Matrix4& placed = stage.cursor->getAbsoluteTransform();
    // Elements 12 and 13 of the transform are the translation, equal to the mouse pixels. Element
    // 0 stays 1, so no screen scale is applied.
    EXPECT_FLOAT_EQ(placed[12], 300.0f);
    EXPECT_FLOAT_EQ(placed[13], 200.0f);
    EXPECT_FLOAT_EQ(placed[0], 1.0f);
    EXPECT_FALSE(stage.arrowShows());

    // At x -4 the mouse is outside the window, so the arrow shows; moving back inside hides it and
    // shows the drawn cursor again.
    stage.moveTo(-4, 200);
    EXPECT_TRUE(stage.arrowShows());
    EXPECT_FALSE(stage.cursor->isInsideWindow());
    stage.moveTo(10, 10);
    EXPECT_FALSE(stage.arrowShows());
    EXPECT_TRUE(stage.drawnShows());
}

TEST(CursorNodeTest, AnInactiveWindowShowsTheArrow)
{
    CursorStage stage(false);
    stage.moveTo(10, 10);
    for (bool active : {false, true})
    {
        // The event is made with new and dropped after the game has handled it.
        CWindowActivateEvent* activation = new CWindowActivateEvent(active);
        stage.stage.game->onEvent(activation);
        activation->drop();
        // An inactive window switches the cursor to the system arrow; activation switches it back.
        EXPECT_EQ(stage.cursor->usesWindowsCursor(), !active);
        EXPECT_EQ(stage.arrowShows(), !active);
    }
}

TEST(CursorNodeTest, WithoutTheCursorSceneNothingIsDrawnAndStatesAreIgnored)
{
    CursorStage stage(false, false);
    EXPECT_EQ(stage.cursor->getCursorScene(), nullptr);
    // Without a cursor scene the state stays the empty NameId. The cursor still follows the mouse
    // to x 40 and the arrow stays hidden, so nothing shows at all.
    stage.cursor->setCursorState(NameId("HandCursor"));
    EXPECT_EQ(stage.cursor->getCurrentState(), NameId());
    stage.moveTo(40, 50);
    EXPECT_FLOAT_EQ(stage.cursor->getAbsoluteTransform()[12], 40.0f);
    EXPECT_FALSE(stage.arrowShows());
}
