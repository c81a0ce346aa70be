// The mode selection scene, pushed above the level map: two mode buttons working as a radio pair
// for the player's "HeroicMode", and a text describing the selected mode, or the hovered one.
#pragma once

#include "game/shell/SceneClass.h"

class ButtonNode;
class ControlNode;
class TextNode;

class GSelectModeScene : public GSceneClass<GSelectModeScene, GAME_TYPE_SELECT_MODE_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GSelectModeScene";

    GSelectModeScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GSelectModeScene() override;

    void postLoad() override;
    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool onHoverEntered(CEvent* event) override;
    bool onHoverLeft(CEvent* event) override;

    ButtonNode* getAdventureButton() const { return adventureButton; }
    ButtonNode* getHeroicButton() const { return heroicButton; }
    TextNode* getDescriptionText() const { return descriptionText; }

private:
    void leave();
    void showDescription(bool heroic);

    ButtonNode* adventureButton = nullptr; // no references: children of the scene
    ButtonNode* heroicButton = nullptr;
    ControlNode* adventureLabel = nullptr;
    ControlNode* heroicLabel = nullptr;
    TextNode* descriptionText = nullptr;
};
