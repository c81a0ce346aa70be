// The results screen over a finished level: a time bar with one checkpoint per objective group
// fills over the configured time, revealing each group's result as it passes; at the end a star
// or a failure shows and OK leads on, to the map or, after the last level, to the main menu.
#pragma once

#include "engine/core/Array.h"
#include "game/shell/SceneClass.h"

class ButtonNode;
class GProgressBarWithCheckpointsNode;
class TextNode;

class GLevelCompletedScene : public GSceneClass<GLevelCompletedScene, GAME_TYPE_LEVEL_COMPLETED_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GLevelCompletedScene";
    static constexpr s32 LastLevelIndex = 44;

    GLevelCompletedScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GLevelCompletedScene() override;

    void postLoad() override;
    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool update(u32 elapsedMs) override;

    // Keeps a reference to the finished level.
    void setLevelScene(BaseNode* level);
    // To the map, or to the main menu with the final credits after the last level.
    void continueToNext();

    // The bar positions of the groups: each group's share of the bonuses summed up. Negative
    // bonuses count as 0; when nothing is left the groups share the bar equally.
    static Array<f32> checkpointShares(const Array<s32>& bonuses);

    const Array<f32>& getCheckpoints() const { return checkpoints; }
    s32 getDuration() const { return duration; }
    s32 getSpeed() const { return speed; }
    s32 getPassedShown() const { return passedShown; }
    BaseNode* getLevelScene() const { return levelScene; }

private:
    Array<f32> checkpoints;  // positions still to be reached, the next first
    Array<bool> groupResults;
    s32 groupCount = 0;
    s32 duration = 7000;
    s32 elapsed = 0;
    s32 nextCheckpoint = 0;
    s32 passedShown = 0;
    BaseNode* levelScene = nullptr; // one reference
    GProgressBarWithCheckpointsNode* timeBar = nullptr; // children of the scene, no references
    BaseNode* sceneChild = nullptr;
    TextNode* titleText = nullptr;
    TextNode* numberText = nullptr;
    ButtonNode* okButton = nullptr;
    s32 speed = 1;
};
