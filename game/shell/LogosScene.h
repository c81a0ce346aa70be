// The first scene of every run. When it becomes current it registers the game's classes and sets
// up the title; then it shows the start-up logos one after another, each for its time, cross-fading
// between two holders (holder 2 shows the current logo, holder 1 fades the previous one out); a
// skippable logo ends early on Esc or a click. After the last logo it goes to the main menu through
// the loading scene. The logos are taken out of the configuration as they show: once per run.
#pragma once

#include "game/shell/BaseSceneNode.h"

class SpriteNode;

class GLogosScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_LOGOS_SCENE;

    GLogosScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GLogosScene() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Finds the holders, backgrounds and sprites of the scene file and keeps the game running while
    // the window is inactive.
    void postLoad() override;
    // Esc skips; the base's back navigation is not used.
    bool onKeyUp(CEvent* event) override;
    // A left click skips and reaches no child.
    bool forwardEventDown(s32 mode, CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool update(u32 elapsedMs) override;

    // Ends the current logo at the next update when it may be skipped. Always true.
    virtual bool skip();
    // Shows the next logo of the configuration; false when the list has run out (the last logo
    // then fades out for a second).
    bool showNextLogo();

    s32 getLogoTimeLeft() const { return logoTimeLeft; }
    bool isLogoSkippable() const { return logoSkippable; }
    bool areLogosDone() const { return logosDone; }

private:
    // Holder 1 takes over what holder 2 shows and starts fading it out.
    void copyHolder2IntoHolder1();

    bool logoSkippable = false;
    s32 logoTimeLeft = 0;
    // Children of this scene: plain pointers.
    BaseNode* logo1Holder = nullptr;
    BaseNode* logo2Holder = nullptr;
    BaseNode* bg1 = nullptr;
    BaseNode* bg2 = nullptr;
    SpriteNode* logo1Sprite = nullptr;
    SpriteNode* logo2Sprite = nullptr;
    bool logosDone = false;
};
