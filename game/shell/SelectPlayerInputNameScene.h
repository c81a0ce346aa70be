// The name entry of a new player: an edit field and OK, which creates the player's profile and
// returns to the player selection; Cancel and Esc return without one.
#pragma once

#include "game/shell/SceneClass.h"

class ControlNode;
class EditNode;

class GSelectPlayerInputNameScene : public GSceneClass<GSelectPlayerInputNameScene, GAME_TYPE_SELECT_PLAYER_INPUT_NAME_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GSelectPlayerInputNameScene";

    using GSceneClass::GSceneClass;

    void postLoad() override;

    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool onValueChanged(CEvent* event) override;

    // Creates the player named in the edit field and goes back; an empty or taken name, a full
    // player list or a store that refuses the player puts the scene into its "Error" state instead.
    void confirmName();

    EditNode* getNameEdit() const { return nameEdit; }
    ControlNode* getOkButton() const { return okButton; }

private:
    EditNode* nameEdit = nullptr;   // not a reference
    ControlNode* okButton = nullptr; // not a reference
};
