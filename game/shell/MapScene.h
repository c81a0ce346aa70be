// The level map: a turning circle of level buttons built from the player's progress. The player
// turns it by dragging or with the two scroll buttons, sees the level number over a hovered
// button, picks a level, and leaves to play it, to the main menu, or to the mode selection above
// the map. A short map tutorial may run after a level was passed for the first time.
#pragma once

#include "engine/core/Array.h"
#include "game/shell/SceneClass.h"

class ButtonNode;
class CScheduler;
class GCircleScrollNode;
class GMapLocationButton;
class GTutorialRunner;

class GMapScene : public GSceneClass<GMapScene, GAME_TYPE_MAP_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GMapScene";
    static constexpr s32 LastLevelIndex = 44;
    // No level passed for the first time waits to be shown.
    static constexpr s32 NoFirstPass = -10;

    GMapScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GMapScene() override;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    // Dragging turns the circle; the event then goes on down.
    bool forwardEventDown(s32 mode, CEvent* event) override;

    void postLoad() override;
    bool onKeyDown(CEvent* event) override;
    bool onKeyUp(CEvent* event) override;
    bool onWindowActivation(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool onHoverEntered(CEvent* event) override;
    bool onHoverLeft(CEvent* event) override;
    // Game event 4142: a tutorial step freezes (true) or frees everything under "Scene".
    bool onPauseEvent(CEvent* event);
    bool update(u32 elapsedMs) override;

    void refreshLocationButtons();
    // A level is offered only when the content holds its scene ("levels/levelN/Level.qscn").
    static bool isLevelInContent(s32 index);
    bool isButtonOnScreen(s32 index);
    void scrollToButton(s32 index);
    // Null hides the hint.
    void showHint(GMapLocationButton* button);
    void startMapTutorial(s32 levelIndex);
    void stopTutorial();
    void loadMapSoundPack(s32 levelIndex);
    void updateSpeechDucking();
    void linkSubtree(BaseNode* node, BaseNode* sceneManager, BaseNode* scene);

    // The stored "CurrentMapRotation" when it is finite and within reason, else 0.
    static f32 readStoredRotation(f32 stored);
    // The turn (degrees) that centres a button at (dx, dy) from the top of a circle of radius R; 0
    // when the distance or the radius is 0.
    static f32 centringTurn(f32 radius, f32 dx, f32 dy);

    const Array<GMapLocationButton*>& getLocationButtons() const { return locationButtons; }
    GCircleScrollNode* getScroller() const { return scroller; }
    BaseNode* getHint1() const { return hint1; }
    GTutorialRunner* getTutorial() const { return tutorialController; }
    CScheduler* getMapScheduler() const { return mapScheduler; }
    s32 getPendingFirstPassed() const { return pendingFirstPassed; }
    bool isDragging() const { return dragging; }

private:
    s32 indexOf(const BaseNode* button) const;
    // "CurrentMapRotation" = the circle's rotation when it is finite.
    void storeRotation();
    // The circle turns no further than keeps the shown levels in reach: the first stops at the
    // view's right side and the last at its left side, so that turning back always brings them in.
    void limitTurning();
    s32 screenWidth() const;

    GTutorialRunner* tutorialController = nullptr; // one reference
    Array<GMapLocationButton*> locationButtons;    // children, no references
    s32 hintDelay = 0;
    GMapLocationButton* hoveredButton = nullptr;
    ButtonNode* leftScrollButton = nullptr;
    ButtonNode* rightScrollButton = nullptr;
    BaseNode* hintNode = nullptr;
    BaseNode* hint1 = nullptr;
    s32 pendingFirstPassed = NoFirstPass;
    GCircleScrollNode* scroller = nullptr;
    BaseNode* stage = nullptr; // "Scene"
    bool dragging = false;
    s32 lastMouseX = 0;
    s32 lastMouseY = 0;
    CScheduler* mapScheduler = nullptr; // one reference
    s32 speechCheckTimer = 1;
    // Shift as the last key event reported it: replays reproduce the developer click.
    bool shiftHeld = false;
};
