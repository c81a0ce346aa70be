// The video scene: one of the two clips of "scenes/VideoScene.qscn" full screen above the current
// scene, with the music silenced, until the clip ends or Esc is released. Then back to the scene
// below, or, after the second clip over anything but the level map, to the main menu.
#pragma once

#include "game/shell/SceneClass.h"

class GVideoNode;

class GVideoScene : public GSceneClass<GVideoScene, GAME_TYPE_VIDEO_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GVideoScene";

    // Never cached: every load of the file makes a new scene.
    GVideoScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GVideoScene() override;

    void postLoad() override {}
    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool update(u32 elapsedMs) override;

    // Called after loading and before pushing; false when the clip cannot play.
    bool selectClip1();
    bool selectClip2();
    // Starts the clip's state on it and pauses it until the scene is entered; null when the node is
    // missing, not a video node, or has no stream.
    GVideoNode* selectClip(NameId clipName, NameId stateName);
    void finish();

    GVideoNode* getCurrentClip() const { return currentClip; }
    bool isFirstClip() const { return firstClip; }

private:
    GVideoNode* currentClip = nullptr; // a child, no reference
    bool firstClip = true;
    bool finished = false;
};
