// The loading screen, through which every navigation that replaces the scene chain passes. It is
// told a mode (0 main menu, 1 level map, 2 level, 3 a named scene file), shows a random picture and
// runs the mode's loading steps one per scheduler tick, growing its bar by each step's weight and
// drawing a frame after each; the last step pushes the target scene above it.
#pragma once

#include "engine/core/String.h"
#include "game/shell/BaseSceneNode.h"

class CContentObject;

class GIntroScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_INTRO_SCENE;

    using StepOperation = void (GIntroScene::*)();
    struct Step
    {
        StepOperation operation;
        f32 weight;
    };
    // The six lists: A, B (mode 0, first and later loads), C (mode 1), D and E (mode 2, arriving
    // and returning), F (mode 3).
    enum StepList : s32
    {
        ListNone = -1,
        ListA,
        ListB,
        ListC,
        ListD,
        ListE,
        ListF,
    };

    // What the loading scene needs of the level, game-play and video scenes, which live in the
    // folders above: installed by them. Missing calls count as failures.
    struct LevelHooks
    {
        // The game-play scene starts the level of the folder on the loaded level scene.
        bool (*startLevel)(SceneNode* gamePlayScene, const StringW& levelFolder, SceneNode* levelScene) = nullptr;
        // The game-play scene waits for the video before it starts.
        void (*setVideoBeforeStart)(SceneNode* gamePlayScene, bool value) = nullptr;
        // The video scene plays its first clip.
        void (*selectClip1)(SceneNode* videoScene) = nullptr;
    };
    static void setLevelHooks(const LevelHooks& hooks);

    // The first main-menu load of the run also loads the global sound pack and common atlas.
    static void setFirstMainMenuLoad(bool value);
    static const Step* getSteps(StepList list, u32& count);

    GIntroScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GIntroScene() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void postLoad() override;

    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    // The box that told of a level that could not be shown: its close leads to the map.
    bool onMessageBoxClosed(CEvent* event) override;
    bool update(u32 elapsedMs) override;

    // Called by navigation right after loading, before the scene shows.
    void setup(s32 mode, const StringW& sceneName, bool keepBelowVisible);
    // The bar's width from the weights done; then a frame is drawn.
    void updateProgress();

    // The steps.
    void loadSoundPack();
    void loadCommonAtlas();
    void loadMainMenuAtlas();
    void loadMapMenuAtlas();
    void loadCharactersAtlas();
    void loadBuildingsAtlas();
    void loadEnv1Atlas();
    void loadGameMenuAtlas();
    void loadEnvironmentAtlas();
    void loadParticleCollection();
    void loadMenuTemplates();
    void loadMapTemplates();
    void loadCommonTemplates();
    void loadLevelTemplates();
    void loadLevelSounds();
    void loadObjectsConfiguration();
    void loadLevelScene();
    void loadGamePlayScene();
    void prepareFirstLevelVideo();
    void startLevel();
    void pushVideo();
    void pushMainMenu();
    void pushMap();
    void loadNamedScene();
    void pushNamedScene();

    s32 getMode() const { return mode; }
    StepList getStepList() const { return stepList; }
    u32 getStepIndex() const { return stepIndex; }
    u32 getStepCount() const { return stepCount; }
    f32 getWeightDone() const { return weightDone; }
    f32 getWeightTotal() const { return weightTotal; }
    const StringW& getLevelFolder() const { return levelFolder; }
    const StringW& getEnvironmentAtlasPath() const { return environmentAtlasPath; }
    const StringW& getLevelTemplatesPath() const { return levelTemplatesPath; }
    const StringW& getLevelSoundPackPath() const { return levelSoundPackPath; }
    BaseNode* getBackground() const { return background.get(); }
    SceneNode* getLevelScene() const { return levelScene; }
    SceneNode* getGamePlayScene() const { return gamePlayScene; }
    SceneNode* getVideoScene() const { return videoScene; }

private:
    // Loads through the game object's content manager and keeps the object for the scene's life.
    void loadAndHold(u32 type, const StringW& path);
    // A template collection from the first of the paths that loads, for the main or the overlay
    // scene manager; false when neither gives one.
    bool loadTemplates(const StringW& path, const StringW& fallback, bool overlay);
    // The scene file's root when it is a scene, with one reference, else null.
    SceneNode* loadScene(const StringW& path);
    void showRandomBackground();
    // A level that cannot be shown: logged, the player is told in a message box, and the map
    // follows its close (at once when no box can be shown).
    void abandonLevel(const StringW& message);
    bool tellLevelFailed();
    void setRunWhileInactive(bool value);

    NodeWeakPtr<BaseNode> progressBg;
    NodeWeakPtr<BaseNode> progressBar;
    NodeWeakPtr<BaseNode> background;
    f32 weightDone = 0.0f;
    f32 weightTotal = 0.0f;
    StepList stepList = ListNone;
    const Step* steps = nullptr;
    u32 stepCount = 0;
    u32 stepIndex = 0;
    s32 stepTimer = 0;
    s32 mode = 0;
    StringW sceneName;
    bool keepBelowVisible = false;
    // Set once this scene gave the level up: no further steps run.
    bool abandoned = false;
    // The level's failure is shown in a message box; the map comes when it closes.
    bool failureShown = false;
    s32 levelNumber = 0;
    SceneNode* levelScene = nullptr;    // one reference
    SceneNode* gamePlayScene = nullptr; // one reference
    SceneNode* videoScene = nullptr;    // one reference
    SceneNode* namedScene = nullptr;    // one reference
    StringW levelFolder;
    StringW environmentAtlasPath;
    StringW levelTemplatesPath;
    StringW levelSoundPackPath;
};

// The loading-scene set-up that navigation calls (installed with GBaseSceneNode::setLoadingSceneSetup).
void setupLoadingScene(SceneNode* loadingScene, s32 mode, const StringW& name, bool keepBelowVisible);
