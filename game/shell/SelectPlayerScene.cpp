// GSelectPlayerScene: the player list, choosing, creating and deleting players.
#include "game/shell/SelectPlayerScene.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/ListNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneControls.h"

namespace
{
// Built on the first call and reused, so every goBack from this scene passes the same navigation
// name.
NameId navBackToSlide()
{
    static const NameId name("NavBackToSlide");
    return name;
}

// Zero when no profile store exists, so callers treat a missing store like an empty player list;
// onKeyUp then keeps the scene open.
u32 playerCount()
{
    CProfileStore* store = getProfileStore();
    return store ? store->getProfileCount() : 0;
}
} // namespace

void GSelectPlayerScene::postLoad()
{
    // Any control missing from the layer stays null; the methods below test each pointer before
    // use.
    const BaseNode* layer = findSceneLayer(this);
    playersList = findLayerChild<ListNode>(layer, NameId("PlayersList"));
    okButton = findLayerChild<ControlNode>(layer, NameId("OkButton"));
    newPlayerButton = findLayerChild<ControlNode>(layer, NameId("NewPlayerButton"));
    deletePlayerButton = findLayerChild<ControlNode>(layer, NameId("DeletePlayerButton"));
}

void GSelectPlayerScene::fillPlayersList(bool selectCurrent)
{
    CProfileStore* store = getProfileStore();
    if (!playersList || !store)
        return;
    const u32 count = store->getProfileCount();
    // The count comes from the store first, so item i always stands for profile i; a null profile
    // skips only that item's text and highlight.
    playersList->setItemsCount(s32(count));
    for (u32 i = 0; i < count; ++i)
    {
        const CProfile* player = store->getProfile(i);
        if (!player)
            continue;
        playersList->setItemText(s32(i), 0, player->getName());
        // Compared by pointer with the store's selected profile, so only that entry gets the
        // highlight.
        if (selectCurrent && player == store->getSelectedProfile())
            playersList->selectItem(s32(i), true);
    }
    playersList->layoutItems();
}

void GSelectPlayerScene::enableButtons(u32 count)
{
    // With 0 players only New Player is enabled; at kMaxPlayers (10) New Player is disabled while
    // OK and Delete stay enabled.
    if (okButton)
        okButton->setEnabled(count > 0);
    if (newPlayerButton)
        newPlayerButton->setEnabled(count < kMaxPlayers);
    if (deletePlayerButton)
        deletePlayerButton->setEnabled(count > 0);
}

void GSelectPlayerScene::choosePlayer()
{
    CProfileStore* store = getProfileStore();
    if (!store)
        return;
    // Without a list, profile 0 is chosen; if the store then has no selected profile, nothing is
    // saved or applied.
    store->selectProfile(u32(playersList ? playersList->getSelectedIndex() : 0));
    CProfile* player = store->getSelectedProfile();
    if (!player)
        return;
    // The choice is written to the user file, then sound, video and cursor are applied from the
    // now-current player.
    store->saveUserFile();
    if (GGameApplication* game = GGameApplication::getInstance())
    {
        game->applySoundSettings(false);
        game->applyPlayerVideoSettings();
        game->createCursor();
    }
    if (CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary())
        dictionary->set(String("user_name"), player->getName());
    goBack(0, navBackFrom(), navBackToSlide());
}

void GSelectPlayerScene::deleteHighlightedPlayer()
{
    CProfileStore* store = getProfileStore();
    if (!playersList || !store)
        return;
    // Deleting index 2 of 3 players leaves 2, so index 2 is out of range and item 1 (the last) is
    // highlighted; deleting index 0 keeps index 0.
    const s32 index = playersList->getSelectedIndex();
    store->removeProfile(u32(index));
    store->saveUserFile();
    fillPlayersList(false);
    const u32 count = store->getProfileCount();
    if (count > 0)
    {
        playersList->selectItem(index < s32(count) ? index : s32(count) - 1, true);
        playersList->layoutItems();
    }
    // Runs for a count of 0 too, which disables OK and Delete and leaves only New Player.
    enableButtons(count);
}

StringW GSelectPlayerScene::deleteQuestion() const
{
    // The question names the player it removes, where the dictionary has the named form.
    const CProfileStore* store = getProfileStore();
    const CTextDictionary* dictionary = getSharedDictionary();
    // -1 without a list, which leads to the plain question below.
    const s32 index = playersList ? playersList->getSelectedIndex() : -1;
    const CProfile* player = store && index >= 0 ? store->getProfile(u32(index)) : nullptr;
    if (!player || !dictionary || !dictionary->contains(String("SelectPlayer_WantDeleteName")))
        return StringW(u"%SelectPlayer_WantDelete%");
    // The box's text expands the question again: a '%' in the name stays a '%'.
    StringW name;
    const StringW& given = player->getName();
    // Each '%' is doubled, so the name "A%B" becomes "A%%B".
    for (u32 i = 0; i < given.length(); ++i)
    {
        const wchar c = given[i];
        if (c == u'%')
            name.append(wchar(u'%'));
        name.append(c);
    }
    return dictionary->format(StringW(u"%SelectPlayer_WantDeleteName%"), name);
}

bool GSelectPlayerScene::onControlPressed(CEvent* event)
{
    // The base class gets the event first; if it consumes it, no button here reacts.
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    const NameId name = controlName(pressed ? pressed->control : nullptr);
    if (name == NameId("OkButton"))
    {
        choosePlayer();
        return true;
    }
    if (name == NameId("NewPlayerButton"))
    {
        // The name entry goes on top; its return reaches onSceneChanged as a backward change,
        // where a new player count is noticed.
        pushSceneFile(StringW(u"scenes/SelectPlayerInputNameScene.qscn"), true, navFrom(), navTo());
        return true;
    }
    if (name == NameId("DeletePlayerButton"))
    {
        Array<StringW> buttons;
        buttons.append(StringW(u"%Yes%"));
        buttons.append(StringW(u"%No%"));
        // "%Yes%" is button 0 and "%No%" button 1; onMessageBoxClosed deletes only on result 0.
        showMessageBox(NameId("MessageBox2Buttons"), buttons, StringW(u"%SelectPlayer_DeleteTitle%"),
                       deleteQuestion());
        return true;
    }
    return false;
}

bool GSelectPlayerScene::onMessageBoxClosed(CEvent* event)
{
    // The base result is ignored: this handler always reports the event handled.
    GBaseSceneNode::onMessageBoxClosed(event);
    const CMessageBoxClosedEvent* closed = eventCast<CMessageBoxClosedEvent>(event);
    // Only "Yes" deletes: "No", and a box closed any other way, keep the player.
    if (closed && closed->result == 0)
        deleteHighlightedPlayer();
    return true;
}

bool GSelectPlayerScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    // Read once and used by both the entering and the leaving branch.
    const u32 count = playerCount();
    if (changed->newScene == this)
    {
        if (changed->forward)
        {
            // Entering forwards highlights the current player and takes the count as the baseline
            // for the next return.
            fillPlayersList(true);
            knownPlayerCount = s32(count);
        }
        else
        {
            fillPlayersList(false);
            // Back from the name entry with one more player: highlight it.
            if (playersList && s32(count) != knownPlayerCount && count > 0)
            {
                // The last item is highlighted: with 2 known players and 3 now, index 2.
                playersList->selectItem(s32(count) - 1, true);
                playersList->layoutItems();
            }
            if (playersList)
                playersList->setFocused(true);
        }
        enableButtons(count);
        return true;
    }
    if (changed->oldScene == this)
    {
        // Recorded on leaving, so the return compares against the count from before the name
        // entry.
        knownPlayerCount = s32(count);
        return true;
    }
    return false;
}

bool GSelectPlayerScene::onKeyUp(CEvent* event)
{
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    // Nobody may leave while no player exists.
    if (playerCount() == 0)
        return true;
    const u32 key = releasedKey(event);
    if (key == kKeyEscape)
    {
        // Without a current player, Esc chooses the highlighted one with every step of a choice,
        // so that the game never runs on a player it has not switched to.
        CProfileStore* store = getProfileStore();
        if (store && !store->getSelectedProfile())
            choosePlayer();
        else
            goBack(0, navBackFrom(), navBackToSlide());
        return false;
    }
    if (key == kKeyReturn)
    {
        // Return makes the highlighted player current, like OK.
        choosePlayer();
        return true;
    }
    return false;
}

bool GSelectPlayerScene::onListItemPressed(CEvent*)
{
    // A press on an item only plays the click; choosing waits for OK or Return.
    playSoundCue(GameNames::ButtonClick);
    return true;
}
