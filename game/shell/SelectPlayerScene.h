// The player selection: lists the players by name, makes the highlighted one the current player,
// opens the name entry for a new one and deletes one after a question. The main menu pushes it,
// with the name entry above it when no player is selected.
#pragma once

#include "game/shell/SceneClass.h"

class ControlNode;
class ListNode;

class GSelectPlayerScene : public GSceneClass<GSelectPlayerScene, GAME_TYPE_SELECT_PLAYER_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GSelectPlayerScene";
    // The most players the front end lets exist.
    static constexpr u32 kMaxPlayers = 10;

    using GSceneClass::GSceneClass;

    void postLoad() override;

    bool onKeyUp(CEvent* event) override;
    bool onMessageBoxClosed(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool onListItemPressed(CEvent* event) override;

    // One item per player in the store's order; with selectCurrent the current player is highlighted.
    void fillPlayersList(bool selectCurrent);
    // Makes the highlighted player current, records it, brings the game to its settings and returns
    // to the menu. Nothing without a current player afterwards.
    void choosePlayer();
    // Removes the highlighted player; the selection moves to the item that takes its place.
    void deleteHighlightedPlayer();
    // The remove question's text, naming the highlighted player.
    StringW deleteQuestion() const;

    s32 getKnownPlayerCount() const { return knownPlayerCount; }
    ListNode* getPlayersList() const { return playersList; }
    ControlNode* getOkButton() const { return okButton; }
    ControlNode* getNewPlayerButton() const { return newPlayerButton; }
    ControlNode* getDeletePlayerButton() const { return deletePlayerButton; }

private:
    void enableButtons(u32 count);

    // Players when the scene was last left, or last entered forwards: a different count on return
    // means the name entry made a player.
    s32 knownPlayerCount = 0;
    ListNode* playersList = nullptr;       // not a reference
    ControlNode* okButton = nullptr;       // not a reference
    ControlNode* newPlayerButton = nullptr;    // not a reference
    ControlNode* deletePlayerButton = nullptr; // not a reference
};
