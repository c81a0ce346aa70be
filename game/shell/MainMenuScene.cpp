// GMainMenuScene: the menu's buttons and keys, its arrival, the new-game rule and the final credits.
#include "game/shell/MainMenuScene.h"

#include "engine/app/Application.h"
#include "engine/core/Scheduler.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/CursorControl.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/nodes/ParallaxNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneControls.h"

namespace
{
// The virtual key code that onKeyUp checks in developer mode to start the final credits.
constexpr u32 kKeyA = 65;

// The buttons that open a scene above the menu, with the menu's out-state and the scene's in-state.
struct MenuPush
{
    const char* button;
    const char16_t* path;
    const char* outState;
    const char* inState;
};
// Order matters: entry 0 is the quit confirmation, which onKeyUp reuses for Esc.
constexpr MenuPush kMenuPushes[] = {
    {"QuitButton", u"scenes/QuitConfirmationScene.qscn", "NoTransTo", "NavTo"},
    {"ChangePlayerButton", u"scenes/SelectPlayerScene.qscn", "NavFromSlide", "NavTo"},
    {"OptionsButton", u"scenes/OptionsScene.qscn", "NavFromSlide", "NavToSlide"},
    {"AchievementsButton", u"scenes/AchievementsScene.qscn", "NavFromSlide", "NavTo"},
};

// A null node is passed over, so a child missing from the scene file leaves the menu working.
void enterState(BaseNode* node, const char* state)
{
    if (node)
    {
        const NameId name(state);
        node->setState(name, nullptr, name);
    }
}
} // namespace

GMainMenuScene::GMainMenuScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
}

GMainMenuScene::~GMainMenuScene() = default;

BaseNode* GMainMenuScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GMainMenuScene>(this, parentNode, manager);
}

const StringW& GMainMenuScene::getTypeName() const
{
    static const StringW name(u"GMainMenuScene");
    return name;
}

const StringW& GMainMenuScene::getClassName() const
{
    return getTypeName();
}

s32 GMainMenuScene::getTypeId() const
{
    return TypeId;
}

bool GMainMenuScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

TextNode* GMainMenuScene::getWelcomeText() const
{
    return nodeCast<TextNode>(welcomeText.get());
}

// welcomeScale is taken only on the first call (0 or less means unset), so every call starts from
// the authored size instead of shrinking a shrunk size again. Example: authored 1.0, room 300 and
// width 450 give 0.667. A later shorter name of width 240 returns to 1.0. A room of 0 keeps the
// authored size.
void GMainMenuScene::fitWelcomeText(TextNode* text)
{
    // The longest names do not fit the sign at the authored size: the greeting shrinks to its width.
    if (welcomeScale <= 0.0f)
        welcomeScale = text->getFontScale();
    text->setFontScale(welcomeScale);
    const f32 room = text->getBounds().x;
    const f32 width = text->getTextWidth();
    if (room > 0.0f && width > room)
        text->setFontScale(welcomeScale * room / width);
}

GParallaxNode* GMainMenuScene::getParallaxBg() const
{
    return nodeCast<GParallaxNode>(parallaxBg.get());
}

void GMainMenuScene::postLoad()
{
    // Nodes are found once after loading and kept in members. The handlers below test each one
    // before use.
    bubbleNode.assign(findChild(NameId("Scene_bubl"), 1));
    if (BaseNode* bubble = bubbleNode.get())
        welcomeText.assign(nodeCast<TextNode>(bubble->findChild(NameId("WelcomeText"), 1)));
    buttonsNode.assign(findChild(NameId("Buttons"), 1));
    if (BaseNode* backdrop = findChild(NameId("BgScene"), 1))
    {
        finalCreditsNode.assign(backdrop->findChild(NameId("FinalCredits"), 1));
        parallaxBg.assign(nodeCast<GParallaxNode>(backdrop->findChild(NameId("ParallaxBg"), 1)));
    }
    // Credit lines move: drawn where they are, not snapped to whole pixels.
    BaseNode* credits = finalCreditsNode ? finalCreditsNode->findChild(NameId("Credits"), -1) : nullptr;
    if (credits)
    {
        for (BaseNode* line : credits->getChildren())
        {
            if (TextNode* text = nodeCast<TextNode>(line))
                text->setPixelSnap(false);
        }
    }
}

// Handlers.

bool GMainMenuScene::onControlPressed(CEvent* event)
{
    // The base handler runs first; only presses it leaves unhandled reach the menu's buttons.
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    if (!pressed || !pressed->control)
        return false;
    const NameId name = pressed->control->getName();
    if (name == NameId("NewGameButton"))
    {
        startNewGame();
        return true;
    }
    // A control that is neither "NewGameButton" nor in the table gives false.
    for (const MenuPush& push : kMenuPushes)
    {
        if (name == NameId(push.button))
        {
            pushSceneFile(StringW(push.path), true, NameId(push.outState), NameId(push.inState));
            return true;
        }
    }
    return false;
}

bool GMainMenuScene::onKeyUp(CEvent* event)
{
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key)
        return false;
    if (key->virtualKey == kKeyEscape)
    {
        const MenuPush& quit = kMenuPushes[0];
        pushSceneFile(StringW(quit.path), true, NameId(quit.outState), NameId(quit.inState));
        return true;
    }
    // The key is reported as not handled even when the credits start.
    if (isDeveloperMode() && key->virtualKey == kKeyA)
        startFinalCredits();
    return false;
}

bool GMainMenuScene::onMessageBoxClosed(CEvent* event)
{
    // The base handler's result is ignored; this handler always returns true.
    GBaseSceneNode::onMessageBoxClosed(event);
    // The damaged-profiles warning has one button: a box closed any other way (-1) means the same,
    // or the player would be left in the menu without a player.
    if (eventCast<CMessageBoxClosedEvent>(event))
        pushPlayerSelection();
    return true;
}

bool GMainMenuScene::onChildStateFinished(CEvent* event)
{
    BaseNode::onChildStateFinished(event);
    const CChildAnimStateFinishedEvent* finished = eventCast<CChildAnimStateFinishedEvent>(event);
    // The credits end only when the "Credits" node finishes its "Scrolling" state; other finished
    // states are ignored.
    if (finished && finished->node && finished->node->getName() == NameId("Credits") &&
        finished->stateName == NameId("Scrolling"))
        endFinalCredits();
    return false;
}

bool GMainMenuScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    // Each update scrolls the parallax backdrop toward the cursor's screen position.
    GParallaxNode* parallax = getParallaxBg();
    CApplication* application = CApplication::getInstance();
    ICursorControl* cursor = application ? application->getCursorControl() : nullptr;
    if (parallax && cursor)
    {
        const Position2D<s32> point = cursor->getPosition();
        parallax->scrollToScreenPoint(point.x, point.y);
    }
    return true;
}

void GMainMenuScene::keepUpdateAlive()
{
    // Puts the update object back on this scene's scheduler when they differ. Both scene handlers
    // call it before checking which scene is new, so it runs for every event the base leaves
    // unhandled.
    CScheduler* own = getScheduler();
    if (updateObject->getScheduler() != own)
        updateObject->setScheduler(own);
}

bool GMainMenuScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    keepUpdateAlive();
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed || changed->newScene != this)
        return false;
    GGameApplication* game = GGameApplication::getInstance();
    // Content no longer in use is released each time the menu becomes the current scene.
    if (game && game->getContentManager())
        game->getContentManager()->releaseUnused();
    // Music already playing goes on without a restart.
    playSoundCueIfIdle(GameNames::MenuMusic);

    CProfile* player = getSelectedPlayer();
    if (TextNode* text = getWelcomeText())
    {
        // Without a player the greeting would name nobody ("Welcome, !") under the player selection.
        CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
        // Without a dictionary, a present player's greeting keeps its previous text, but it is
        // still fitted below.
        if (!player)
            text->setText(StringW());
        else if (dictionary)
            text->setText(dictionary->format(StringW(u"%MainMenu_WelcomeTxt%"), player->getName()));
        fitWelcomeText(text);
    }
    if (player && player->getBool(SettingKey::ShowFinalCredits))
    {
        // The flag is cleared and saved before the credits start, so they show once even if the
        // game closes during them.
        player->setBool(SettingKey::ShowFinalCredits, false);
        player->save();
        startFinalCredits();
    }
    return true;
}

bool GMainMenuScene::onSceneTransitionEnd(CEvent* event)
{
    if (GBaseSceneNode::onSceneTransitionEnd(event))
        return true;
    keepUpdateAlive();
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    if (!ended || ended->newScene != this)
        return false;
    // With a player selected, nothing more happens on arrival.
    if (getSelectedPlayer())
        return true;
    CProfileStore* store = getProfileStore();
    // The damaged-profiles warning appears only when keepOld is set and the profile check failed.
    // Closing it by any means leads to pushPlayerSelection through onMessageBoxClosed.
    if (ended->keepOld && store && !store->isCheckPassed())
    {
        Array<StringW> buttons;
        buttons.append(StringW(u"%OkBtn%"));
        showMessageBox(NameId("MessageBox1Button"), buttons, StringW(u"%Warning%"), StringW(u"%ProfilesDamaged%"));
        return true;
    }
    pushPlayerSelection();
    return true;
}

void GMainMenuScene::pushPlayerSelection()
{
    // The name-input scene is pushed second, so it lies above the player selection.
    pushSceneFile(StringW(u"scenes/SelectPlayerScene.qscn"), true, navFrom(), navTo());
    pushSceneFile(StringW(u"scenes/SelectPlayerInputNameScene.qscn"), true, navFrom(), navTo());
}

void GMainMenuScene::startNewGame()
{
    CProfile* player = getSelectedPlayer();
    if (player && player->getBool(SettingKey::PlayFirstLevel))
    {
        // A maximum unlocked index of −1 resets the level index to 0 before saving. This path
        // navigates with 2; without a player or without the flag, it navigates with 1.
        if (player->getInt(SettingKey::MaxUnlockedLevelIndex) == -1)
            player->setInt(SettingKey::LevelIndex, 0);
        player->save();
        navigateViaLoading(2, StringW(), false);
        return;
    }
    navigateViaLoading(1, StringW(), false);
}

void GMainMenuScene::startFinalCredits()
{
    // Buttons and greeting are hidden at once while the backdrop slides out and the credits
    // appear. endFinalCredits reverses each step with "NavBackToSlide" and "Disappear".
    if (BaseNode* buttons = buttonsNode.get())
        buttons->setVisible(false);
    if (BaseNode* bubble = bubbleNode.get())
        bubble->setVisible(false);
    enterState(findChild(NameId("BgScene"), 1), "NavFromSlide");
    enterState(finalCreditsNode.get(), "Appear");
}

void GMainMenuScene::endFinalCredits()
{
    if (BaseNode* buttons = buttonsNode.get())
    {
        buttons->setVisible(true);
        enterState(buttons, "NavBackToSlide");
    }
    if (BaseNode* bubble = bubbleNode.get())
    {
        bubble->setVisible(true);
        enterState(bubble, "NavBackToSlide");
    }
    enterState(finalCreditsNode.get(), "Disappear");
    enterState(findChild(NameId("BgScene"), 1), "NavBackToSlide");
}
