// GGameApplication: fitting the game screen into the window, full screen and wide mode, and the
// window events (driver created, activation, close request).
#include "engine/app/Application.h"
#include "engine/core/Logger.h"
#include "engine/content/ContentManager.h"
#include "engine/io/ContentTypes.h"
#include "engine/content/ProfileStore.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/nodes/GameTypeIds.h"
#include "game/shell/ScreenAlignment.h"

Dimension2D<s32> GGameApplication::getDesktopSize() const
{
    // Without an application or video modes, this returns a default-constructed size.
    if (!application || !application->getVideoModes())
        return Dimension2D<s32>();
    const VideoMode& device = application->getVideoModes()->device;
    return Dimension2D<s32>(device.width, device.height);
}

// computeScreenAlignment yields the bars, position and scale. The bars are kept for drawing, and
// the transform is marked dirty only after both position and scale are set.
void GGameApplication::alignGameScreen()
{
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    if (!mainSceneManager || !driver)
        return;
    const Dimension2D<s32>& screen = driver->getScreenSize();
    const GScreenAlignment alignment = computeScreenAlignment(screen.width, screen.height);
    // Only logged; the alignment is applied the same way either way.
    if (alignment.diff < 0.1f)
        CLogger::getInstance()->log("Stretched", 1);
    firstBar = alignment.firstBar;
    secondBar = alignment.secondBar;
    mainSceneManager->setPosition(alignment.position);
    mainSceneManager->setScale(alignment.scale);
    mainSceneManager->markTransformDirty();

    String ratios("Screen ratio: ");
    ratios.append(alignment.screenRatio).append(", UI ratio: ").append(alignment.uiRatio);
    ratios.append(", diff: ").append(alignment.diff);
    CLogger::getInstance()->log(ratios, 1);
    String placement("Game screen aligned. Scene pos: ");
    placement.append(alignment.position.x).append(",").append(alignment.position.y);
    placement.append("; Scale: ").append(alignment.scale.x).append(",").append(alignment.scale.y);
    CLogger::getInstance()->log(placement, 1);
}

// params always ends holding the mode last tried: newParams on success, the previous ones after a
// failure.
void GGameApplication::resetVideoOrRestore(const CApplicationParams& newParams)
{
    if (!application)
        return;
    const CApplicationParams previous = params;
    params = newParams;
    if (application->resetVideo(params))
        return;
    CLogger::getInstance()->log("Could not change the video mode; going back to the previous one", 3);
    params = previous;
    if (!application->resetVideo(params))
        CLogger::getInstance()->log("Could not restore the previous video mode", 3);
}

void GGameApplication::setFullScreen(bool on)
{
    // Going windowed is refused while the desktop is no taller than kFullScreenOnlyHeight. Going
    // full screen is never refused here.
    if (!on && getDesktopSize().height <= kFullScreenOnlyHeight)
        return;
    // The size comes from currentGameSize, so switching modes keeps the wide-mode size. The choice
    // is then stored in the selected player's profile, if there is one.
    CApplicationParams next = params;
    next.width = currentGameSize.width;
    next.height = currentGameSize.height;
    next.fullScreen = on;
    resetVideoOrRestore(next);
    if (CProfile* player = getSelectedPlayer())
    {
        player->setBool(SettingKey::FullScreen, on);
        player->save();
    }
}

void GGameApplication::applyWideMode()
{
    CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    currentGameSize = chooseGameSize(player->getBool(SettingKey::AutoWideMode), getDesktopSize().width);
    params.width = currentGameSize.width;
    params.height = currentGameSize.height;
    // In full screen only params change; the new size is used at the next reset, for example by
    // setFullScreen.
    if (!params.fullScreen)
        resetVideoOrRestore(params);
}

void GGameApplication::applyPlayerVideoSettings()
{
    CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    currentGameSize = chooseGameSize(player->getBool(SettingKey::AutoWideMode), getDesktopSize().width);
    const bool fullScreen = player->getBool(SettingKey::FullScreen);
    const bool sizeDiffers = params.width != currentGameSize.width || params.height != currentGameSize.height;
    bool reset = false;
    // Full screen wanted: reset only if currently windowed; a differing size alone does not reset.
    // Windowed wanted while in full screen: reset when the desktop height reaches
    // kFullScreenOnlyHeight. Otherwise: reset only when the size differs, such as 1024x768 against
    // a wider choice.
    if (fullScreen)
        reset = !params.fullScreen;
    else if (params.fullScreen && getDesktopSize().height >= kFullScreenOnlyHeight)
        reset = true;
    else
        reset = sizeDiffers;
    if (!reset)
        return;
    CApplicationParams next = params;
    next.width = currentGameSize.width;
    next.height = currentGameSize.height;
    next.fullScreen = fullScreen;
    resetVideoOrRestore(next);
}

bool GGameApplication::onVideoDriverCreated(CEvent*)
{
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    if (driver)
    {
        // These flags apply to textures created after this point. The caption uses "TitleCaption",
        // which setupTitleAndDictionary stores.
        driver->setTextureCreationFlag(TCF_create_mip_maps, false);
        driver->setTextureCreationFlag(TCF_drop_image, true);
    }
    if (application)
        application->setWindowCaption(propertyToWideText(application->getProperties()->get("TitleCaption").get()));
    // Re-fitted to the new driver's screen size. Returns false so that other listeners also get
    // the event.
    alignGameScreen();
    return false;
}

bool GGameApplication::onWindowActivation(CEvent* event)
{
    const CWindowActivateEvent* activation = eventCast<CWindowActivateEvent>(event);
    if (!activation)
        return false;
    String line("Window focus");
    line.append(activation->active ? "true" : "false");
    CLogger::getInstance()->log(line, 1);
    // Music and effects pause with the window; speech and the second effects group play on.
    pauseSoundGroup(!activation->active, 1);
    pauseSoundGroup(!activation->active, 0);
    // Over another window the system arrow shows; back here the player's choice.
    if (cursor && !activation->active)
        cursor->setUseWindowsCursor(true);
    else if (cursor && getSelectedPlayer())
        cursor->setUseWindowsCursor(getSelectedPlayer()->getBool(SettingKey::WindowsCursor));
    return false;
}

// Returns true while the confirmation scene is on top, or once it has been pushed. Otherwise
// returns false, including outside a level or when loading or pushing fails.
bool GGameApplication::onCloseRequest(CEvent*)
{
    CLogger::getInstance()->log("CEventSystemFlowCloseRequest event received", 1);
    if (!mainSceneManager)
        return false;
    SceneNode* first = mainSceneManager->getActiveScene();
    if (!first)
        return false;
    if (first->isKindOf(GAME_TYPE_QUIT_CONFIRMATION_SCENE))
        return true;
    bool inLevel = false;
    // Walks from the active scene down through every scene below it; a gameplay scene anywhere in
    // that stack counts.
    for (SceneNode* scene = first; scene; scene = scene->getSceneBelow())
        inLevel = inLevel || scene->isKindOf(GAME_TYPE_GAME_PLAY_SCENE);
    if (!inLevel || !contentManager)
        return false;
    CContentObject* loaded =
        contentManager->load(ContentType::SceneNode, StringW(u"scenes/QuitConfirmationScene.qscn"), false);
    bool handled = false;
    if (SceneNode* confirmation = nodeCast<SceneNode>(dynamic_cast<BaseNode*>(loaded)))
        handled = mainSceneManager->pushScene(first, confirmation, NameId("NoTransTo"), NameId(), true);
    // The load's reference is dropped whether or not the push succeeded.
    if (loaded)
        loaded->drop();
    return handled;
}
