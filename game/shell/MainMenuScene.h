// The main menu, hub of the front end: new game, change player, options, achievements and quit;
// a parallax background that follows the mouse, the welcome text with the player's name, the menu
// music, and the final credits once after the last level. Without a player it opens the player
// selection and the name entry.
#pragma once

#include "game/shell/BaseSceneNode.h"

class GParallaxNode;
class TextNode;

class GMainMenuScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_MAIN_MENU_SCENE;

    GMainMenuScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GMainMenuScene() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void postLoad() override;

    bool onChildStateFinished(CEvent* event) override;
    bool onKeyUp(CEvent* event) override;
    bool onMessageBoxClosed(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    // The parallax follows the cursor's last recorded position.
    bool update(u32 elapsedMs) override;

    // Buttons and bubble hidden, the background slides away and the credits appear.
    void startFinalCredits();
    // The reverse, once "Credits" finished "Scrolling".
    void endFinalCredits();
    // The first level through the loading scene for a player who has not played, else the map.
    void startNewGame();

    BaseNode* getBubbleNode() const { return bubbleNode.get(); }
    TextNode* getWelcomeText() const;
    void fitWelcomeText(TextNode* text);
    BaseNode* getButtonsNode() const { return buttonsNode.get(); }
    BaseNode* getFinalCreditsNode() const { return finalCreditsNode.get(); }
    GParallaxNode* getParallaxBg() const;

private:
    // Moves the update hook to this scene's own scheduler, so the menu runs while covered.
    void keepUpdateAlive();
    // The player selection with the name entry above it.
    void pushPlayerSelection();

    NodeWeakPtr<BaseNode> bubbleNode;
    NodeWeakPtr<BaseNode> welcomeText;
    f32 welcomeScale = 0.0f; // the greeting's authored font scale, read on first use
    NodeWeakPtr<BaseNode> buttonsNode;
    NodeWeakPtr<BaseNode> finalCreditsNode;
    NodeWeakPtr<BaseNode> parallaxBg;
};
