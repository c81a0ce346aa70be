// GIntroScene: the step lists, the steps, progress and the scene's arrival.
#include "game/shell/IntroScene.h"

#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/io/ContentTypes.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/ObjectsConfig.h"

namespace
{
using S = GIntroScene;

// Each step pairs an operation with a weight, and the bar shows the summed weights of finished
// steps over the list's total. List A totals 835, so after the sound pack alone the bar stands at
// 616/835, about 74%. Atlases and templates come before the push that shows the scene using them,
// and the push is last.
const S::Step kListA[] = {{&S::loadSoundPack, 616.0f},
                          {&S::loadCommonAtlas, 3.0f},
                          {&S::loadMainMenuAtlas, 29.0f},
                          {&S::loadMenuTemplates, 40.0f},
                          {&S::pushMainMenu, 147.0f}};
// The main-menu list after the first time: the sound pack and the common atlas, which list A
// loads, are not loaded again.
const S::Step kListB[] = {{&S::loadMainMenuAtlas, 160.0f}, {&S::loadMenuTemplates, 47.0f}, {&S::pushMainMenu, 130.0f}};
// Mode 1, the map: its atlases and templates, then the push.
const S::Step kListC[] = {{&S::loadMapMenuAtlas, 27.0f},
                          {&S::loadCharactersAtlas, 13.0f},
                          {&S::loadMapTemplates, 42.0f},
                          {&S::pushMap, 623.0f}};
// Mode 2 on a push or replacement loads the whole level, with weights totalling 1554.
// prepareFirstLevelVideo must follow loadGamePlayScene because it tells that scene about the
// video, and startLevel needs both scenes loaded before it.
const S::Step kListD[] = {{&S::loadBuildingsAtlas, 90.0f},       {&S::loadEnv1Atlas, 42.0f},
                          {&S::loadGameMenuAtlas, 8.0f},         {&S::loadCharactersAtlas, 21.0f},
                          {&S::loadEnvironmentAtlas, 81.0f},     {&S::loadLevelSounds, 5.0f},
                          {&S::loadObjectsConfiguration, 18.0f}, {&S::loadLevelTemplates, 405.0f},
                          {&S::loadCommonTemplates, 238.0f},     {&S::loadLevelScene, 241.0f},
                          {&S::loadGamePlayScene, 47.0f},        {&S::prepareFirstLevelVideo, 5.0f},
                          {&S::startLevel, 353.0f}};
// Mode 2 on a return: the configuration and the two scenes are rebuilt and the level started
// again, without reloading atlases, sounds or templates.
const S::Step kListE[] = {{&S::loadObjectsConfiguration, 381.0f},
                          {&S::loadLevelScene, 45.0f},
                          {&S::loadGamePlayScene, 111.0f},
                          {&S::startLevel, 113.0f}};
// Mode 3: the scene named in setup is loaded, then pushed.
const S::Step kListF[] = {{&S::loadNamedScene, 30.0f}, {&S::pushNamedScene, 30.0f}};

// Shared by every intro scene, since each load builds a new one. It is cleared on the first
// main-menu arrival, and setFirstMainMenuLoad can set it again.
bool firstMainMenuLoad = true;
// Game-play callbacks copied in by setLevelHooks. The video hooks are skipped when empty; an empty
// startLevel hook abandons the level.
GIntroScene::LevelHooks levelHooks;

CContentManager* gameContents()
{
    GGameApplication* game = GGameApplication::getInstance();
    return game ? game->getContentManager() : nullptr;
}

void logError(const StringW& text)
{
    CLogger::getInstance()->log(text, 3);
}
} // namespace

void GIntroScene::setLevelHooks(const LevelHooks& hooks)
{
    levelHooks = hooks;
}

void GIntroScene::setFirstMainMenuLoad(bool value)
{
    firstMainMenuLoad = value;
}

// For ListNone or any other value, count is 0 and the result null, so update runs no step and
// updateProgress has no total to draw.
const GIntroScene::Step* GIntroScene::getSteps(StepList list, u32& count)
{
    switch (list)
    {
    case ListA:
        count = u32(std::size(kListA));
        return kListA;
    case ListB:
        count = u32(std::size(kListB));
        return kListB;
    case ListC:
        count = u32(std::size(kListC));
        return kListC;
    case ListD:
        count = u32(std::size(kListD));
        return kListD;
    case ListE:
        count = u32(std::size(kListE));
        return kListE;
    case ListF:
        count = u32(std::size(kListF));
        return kListF;
    default:
        count = 0;
        return nullptr;
    }
}

GIntroScene::GIntroScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
    // Every load of the scene file builds a new loading scene.
    flags = ContentSharing::Uncached;
}

// Releases whichever loaded scenes are still held; pushVideo and pushNamedScene already drop
// theirs after the push.
GIntroScene::~GIntroScene()
{
    dropReference(levelScene);
    dropReference(gamePlayScene);
    dropReference(videoScene);
    dropReference(namedScene);
}

BaseNode* GIntroScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GIntroScene>(this, parentNode, manager);
}

const StringW& GIntroScene::getTypeName() const
{
    static const StringW name(u"GIntroScene");
    return name;
}

const StringW& GIntroScene::getClassName() const
{
    return getTypeName();
}

s32 GIntroScene::getTypeId() const
{
    return TypeId;
}

bool GIntroScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

// For example, LevelIndex 0 gives level 1: folder "levels/level1/", templates
// "levels/level1/Templates.qscn", sounds "sounds/SoundPackLevel1.xml", and "atlases/" plus the
// name of level 1's setting plus ".xml". Without a selected player these paths are not set here.
void GIntroScene::postLoad()
{
    if (BaseNode* stage = findChild(NameId("Scene"), 1))
    {
        progressBg.assign(stage->findChild(NameId("ProgressBg"), 1));
        progressBar.assign(stage->findChild(NameId("Progress"), 1));
        background.assign(nodeCast<SpriteNode>(stage->findChild(NameId("Bg"), 1)));
    }
    if (CProfile* player = getSelectedPlayer())
    {
        const s32 n = player->getInt(SettingKey::LevelIndex) + 1;
        levelNumber = n;
        levelFolder = StringW(u"levels/level");
        levelFolder.append(int(n));
        levelFolder.append(u"/");
        GGameApplication* game = GGameApplication::getInstance();
        GGlobalConfig* config = game ? game->getGlobalConfig() : nullptr;
        environmentAtlasPath = StringW(u"atlases/");
        if (config)
            environmentAtlasPath.append(config->getLevelSettingNameText(n));
        environmentAtlasPath.append(u".xml");
        levelTemplatesPath = levelFolder + u"Templates.qscn";
        levelSoundPackPath = StringW(u"sounds/SoundPackLevel");
        levelSoundPackPath.append(int(n));
        levelSoundPackPath.append(u".xml");
    }
    // Loading goes on while the window is in the background.
    setRunWhileInactive(true);
}

// Must run before the scene arrives, because onSceneChanged picks the step list from mode and the
// push steps use keepBelowVisible.
void GIntroScene::setup(s32 newMode, const StringW& name, bool keep)
{
    mode = newMode;
    sceneName = name;
    keepBelowVisible = keep;
}

// Scenes of any other class are left untouched.
void setupLoadingScene(SceneNode* loadingScene, s32 mode, const StringW& name, bool keepBelowVisible)
{
    // A scene file's class may claim the loading scene's kind without being one.
    if (auto* intro = dynamic_cast<GIntroScene*>(loadingScene))
        intro->setup(mode, name, keepBelowVisible);
}

// Applies to the whole application. It is switched on in postLoad and off by every step that
// pushes the next scene.
void GIntroScene::setRunWhileInactive(bool value)
{
    if (CApplication* application = CApplication::getInstance())
        application->setRunWhileInactive(value);
}

// Events.

bool GIntroScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    GGameApplication* game = GGameApplication::getInstance();
    if (changed->newScene != this)
    {
        // Covered or left: a new game cursor, in its default state.
        if (game)
            game->createCursor();
        return false;
    }
    if (GCursorNode* cursor = game ? game->getCursor() : nullptr)
        cursor->setVisible(false);
    // Sound groups 1, 0, 2 and 3 are stopped, in that order, before loading begins.
    for (s32 group : {1, 0, 2, 3})
        stopSoundGroup(group);
    showRandomBackground();

    // Each arrival starts the chosen list from its beginning, resetting the index, the weights and
    // the abandoned flag, so arriving again after a failure loads once more.
    stepList = ListNone;
    switch (mode)
    {
    case 0:
        stepList = firstMainMenuLoad ? ListA : ListB;
        firstMainMenuLoad = false;
        // Group 3 cues are removed here for modes 0, 1 and 3. In mode 2, list D removes them
        // itself in loadLevelSounds and list E keeps them.
        removeSoundGroupCues(3);
        break;
    case 1:
        stepList = ListC;
        removeSoundGroupCues(3);
        break;
    case 2:
        // Arriving by a push or a replacement loads everything; a return only restarts the level.
        stepList = changed->forward ? ListD : ListE;
        break;
    case 3:
        stepList = ListF;
        removeSoundGroupCues(3);
        break;
    default:
        break;
    }
    steps = getSteps(stepList, stepCount);
    stepIndex = 0;
    weightDone = 0.0f;
    weightTotal = 0.0f;
    for (u32 i = 0; i < stepCount; ++i)
        weightTotal += steps[i].weight;
    abandoned = false;
    updateProgress();
    return true;
}

// Mode 3 is left to the base class. When the old scene was kept, the overlay and the main template
// collection are emptied. Unused content is released before the first step.
bool GIntroScene::onSceneTransitionEnd(CEvent* event)
{
    if (GBaseSceneNode::onSceneTransitionEnd(event))
        return true;
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    if (!ended || ended->newScene != this || mode == 3)
        return false;
    stepTimer = 0;
    GGameApplication* game = GGameApplication::getInstance();
    if (ended->keepOld && game)
    {
        if (SceneManager* overlay = game->getOverlaySceneManager())
            overlay->replaceScenes(nullptr);
        if (SceneManager* manager = game->getSceneManager())
            manager->setTemplateCollection(nullptr);
    }
    if (CContentManager* contents = gameContents())
        contents->releaseUnused();
    return true;
}

bool GIntroScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    // At most one step runs per call, and only once more than 10 ms have gathered. With 5 ms
    // frames a step runs every third frame; with 16 ms frames it runs every frame. Unused content
    // is released before each step, except in mode 3, and an abandoned level runs no further
    // steps.
    stepTimer += s32(elapsedMs);
    if (stepTimer > 10)
    {
        stepTimer = 0;
        if (mode != 3)
        {
            if (CContentManager* contents = gameContents())
                contents->releaseUnused();
        }
        if (stepIndex < stepCount && !abandoned)
        {
            // A step may replace the chain this scene belongs to.
            grab();
            (this->*steps[stepIndex].operation)();
            // The reference taken above keeps this scene alive while weightDone and stepIndex are
            // updated after the step returns. A step's weight counts even when the step failed.
            weightDone += steps[stepIndex].weight;
            ++stepIndex;
            drop();
        }
    }
    updateProgress();
    return true;
}

// The bar's width is the background's width times done over total; for example, 648 of 835 gives
// about 77.6% of it. Nothing changes when the total is 0 or either node is missing.
void GIntroScene::updateProgress()
{
    BaseNode* full = progressBg.get();
    BaseNode* bar = progressBar.get();
    if (std::fabs(weightTotal) <= 1e-6f || !full || !bar)
        return;
    const Vector3 size = full->getBounds();
    bar->setBounds(Vector3(size.x * weightDone / weightTotal, size.y, size.z));
    bar->markTransformDirty();
    bar->updateAbsoluteTransform();
    // The screen is drawn between steps, also when a step takes long.
    if (GGameApplication* game = GGameApplication::getInstance())
    {
        // Sends a render event at once, so the screen updates between steps rather than only after
        // control returns.
        RefPtr<CEvent> render(new CRenderEvent());
        game->onEvent(render.get());
    }
}

// Prefers the backgrounds of the level about to be played for the first time, and otherwise uses
// every background up to the highest unlocked level. The index is drawn from 0 to the last
// position, and the picture is loaded from "scenes/Loading/" plus the chosen name.
void GIntroScene::showRandomBackground()
{
    GGameApplication* game = GGameApplication::getInstance();
    SpriteNode* sprite = nodeCast<SpriteNode>(background.get());
    if (!game || !sprite || !game->getGlobalConfig())
        return;
    Array<StringW> names = game->getGlobalConfig()->getBackgroundsForNewLevel();
    if (names.isEmpty())
        names = game->getGlobalConfig()->getBackgroundsUpToUnlockedLevel();
    CRandom* random = CServiceRegistry::getInstance()->getRandom();
    if (names.isEmpty() || !random)
        return;
    const s32 index = random->nextIntInRange(0, s32(names.getSize()) - 1);
    if (CAtlasTexture* picture =
            loadContentAs<CAtlasTexture>(game->getContentManager(), StringW(u"scenes/Loading/") + names[u32(index)], false))
    {
        sprite->setAtlasTexture(picture);
        // Drops the reference that the load returned.
        picture->drop();
    }
}

// Loading helpers.

void GIntroScene::loadAndHold(u32 type, const StringW& path)
{
    // Hands the loaded object to holdContent, then drops the load's own reference. A failed load
    // is skipped without a message.
    CContentManager* contents = gameContents();
    if (CContentObject* loaded = contents ? contents->load(type, path, false) : nullptr)
    {
        holdContent(loaded);
        loaded->drop();
    }
}

// The caller owns one reference to the returned scene. A root that is not a scene is dropped and
// null is returned.
SceneNode* GIntroScene::loadScene(const StringW& path)
{
    BaseNode* root = loadSceneNode(gameContents(), path, true);
    SceneNode* scene = asSceneNode(root);
    if (!scene && root)
        root->drop();
    return scene;
}

bool GIntroScene::loadTemplates(const StringW& path, const StringW& fallback, bool overlay)
{
    // The particle collection is loaded ahead of every template collection.
    loadParticleCollection();
    BaseNode* root = loadSceneNode(gameContents(), path, true);
    // The fallback is tried only when the first path gives nothing, not when it gives a node of
    // the wrong kind.
    if (!root && !fallback.empty())
        root = loadSceneNode(gameContents(), fallback, true);
    if (!root)
        return false;
    GGameApplication* game = GGameApplication::getInstance();
    // overlay selects the overlay scene manager instead of the main one.
    SceneManager* manager = game ? (overlay ? game->getOverlaySceneManager() : game->getSceneManager()) : nullptr;
    TemplateCollectionNode* collection = nodeCast<TemplateCollectionNode>(root);
    if (collection && manager)
        manager->setTemplateCollection(collection);
    root->drop();
    // True only when a template collection was installed; a root of another kind is dropped and
    // gives false.
    return collection && manager;
}

void GIntroScene::abandonLevel(const StringW& message)
{
    // After logging, no further step runs. When the failure box cannot be shown, the loader goes
    // straight to the map.
    logError(message);
    abandoned = true;
    if (!tellLevelFailed())
        navigateViaLoading(1, StringW(), false);
}

bool GIntroScene::tellLevelFailed()
{
    // Returns false, so that abandonLevel navigates by itself, when there is no dictionary or the
    // box does not open. The level number in the text is the one set in postLoad.
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    if (!dictionary)
        return false;
    // The box comes from the common templates, which a failure early in the list precedes.
    GGameApplication* game = GGameApplication::getInstance();
    if (SceneManager* manager = game ? game->getSceneManager() : nullptr; manager && !manager->getTemplateCollection())
        loadCommonTemplates();
    Array<StringW> buttons;
    buttons.append(StringW(u"%OkBtn%"));
    const StringW body = dictionary->format(StringW(u"%LevelNotPlayable%"), StringW(int(levelNumber)));
    if (!showMessageBox(NameId("MessageBox1Button"), buttons, StringW(u"%Warning%"), body))
        return false;
    // Marks that the open box is the failure box, so that closing it leads to the map in
    // onMessageBoxClosed.
    failureShown = true;
    // The loading screen hides the pointer; the box needs it.
    if (game)
    {
        if (GCursorNode* cursor = game->getCursor())
            cursor->setVisible(true);
        else
            game->createCursor();
    }
    return true;
}

bool GIntroScene::onMessageBoxClosed(CEvent* event)
{
    if (GBaseSceneNode::onMessageBoxClosed(event))
        return true;
    // Only the failure box is answered here; any other box is left to other handlers.
    if (!failureShown)
        return false;
    // Cleared first, so a second close event does not navigate twice.
    failureShown = false;
    navigateViaLoading(1, StringW(), false);
    return true;
}

// The steps.

void GIntroScene::loadSoundPack()
{
    // The first step of list A, so it runs on the first main-menu load only.
    registerSoundPack(gameContents(), StringW(u"sounds/SoundPack.xml"));
}

void GIntroScene::loadCommonAtlas()
{
    CContentManager* contents = gameContents();
    GGameApplication* game = GGameApplication::getInstance();
    // Retained by the game object rather than by this scene, so the common atlas outlives the
    // loading screen.
    if (CContentObject* atlas = contents ? contents->load(ContentType::AtlasCollection, StringW(u"atlases/Common.xml"), false)
                                         : nullptr)
    {
        game->retainObject(atlas);
        atlas->drop();
    }
}

void GIntroScene::loadMainMenuAtlas()
{
    loadAndHold(ContentType::AtlasCollection, StringW(u"atlases/MainMenu.xml"));
}

void GIntroScene::loadMapMenuAtlas()
{
    loadAndHold(ContentType::AtlasCollection, StringW(u"atlases/MapMenu.xml"));
}

void GIntroScene::loadCharactersAtlas()
{
    loadAndHold(ContentType::AtlasCollection, StringW(u"atlases/Characters1.xml"));
}

void GIntroScene::loadBuildingsAtlas()
{
    loadAndHold(ContentType::AtlasCollection, StringW(u"atlases/Buildings.xml"));
}

void GIntroScene::loadEnv1Atlas()
{
    loadAndHold(ContentType::AtlasCollection, StringW(u"atlases/Env1.xml"));
}

void GIntroScene::loadGameMenuAtlas()
{
    loadAndHold(ContentType::AtlasCollection, StringW(u"atlases/GameMenu.xml"));
}

void GIntroScene::loadEnvironmentAtlas()
{
    loadAndHold(ContentType::AtlasCollection, environmentAtlasPath);
}

void GIntroScene::loadParticleCollection()
{
    loadAndHold(ContentType::ParticleCollection, StringW(u"scenes/ParticleCollection.xml"));
}

void GIntroScene::loadMenuTemplates()
{
    // Falls back to the common template collection when the menu file gives nothing.
    loadTemplates(StringW(u"scenes/TemplateCollection_menu.qscn"), StringW(u"scenes/TemplateCollection.qscn"), false);
}

void GIntroScene::loadMapTemplates()
{
    // Falls back to the common template collection when the map file gives nothing.
    loadTemplates(StringW(u"scenes/TemplateCollection_map.qscn"), StringW(u"scenes/TemplateCollection.qscn"), false);
}

void GIntroScene::loadCommonTemplates()
{
    loadTemplates(StringW(u"scenes/TemplateCollection.qscn"), StringW(), false);
}

void GIntroScene::loadLevelTemplates()
{
    // Without them the level's places, buildings and road have nothing to show or build.
    if (!loadTemplates(levelTemplatesPath, StringW(u"levels/common/TemplateCollection.qscn"), true))
        abandonLevel(StringW(u"Unable to load level templates: ") + levelTemplatesPath);
}

void GIntroScene::loadLevelSounds()
{
    // The previous level's group 3 cues are removed before this level's pack and the common
    // phrases are registered.
    removeSoundGroupCues(3);
    registerSoundPack(gameContents(), levelSoundPackPath);
    registerSoundPack(gameContents(), StringW(u"sounds/CommonPhrases.xml"));
}

void GIntroScene::loadObjectsConfiguration()
{
    GGameApplication* game = GGameApplication::getInstance();
    GObjectsConfig* config = game ? game->getObjectsConfig() : nullptr;
    CApplication* application = CApplication::getInstance();
    // Without an application, the configuration loader is given a null file system.
    if (config)
        ::loadObjectsConfiguration(*config, application ? application->getFileSystem() : nullptr, false);
}

void GIntroScene::loadLevelScene()
{
    // Any earlier level scene is released first, so running the step again never holds two.
    dropReference(levelScene);
    const StringW path = levelFolder + u"Level.qscn";
    SceneNode* scene = loadScene(path);
    // Only a scene of the game-level kind is kept; any other scene is dropped and the level
    // abandoned.
    if (scene && scene->isKindOf(GAME_TYPE_GAME_LEVEL_SCENE))
    {
        levelScene = scene;
        return;
    }
    if (scene)
        scene->drop();
    abandonLevel(StringW(u"Unable to load level scene: ") + path);
}

void GIntroScene::loadGamePlayScene()
{
    dropReference(gamePlayScene);
    BaseNode* root = loadSceneNode(gameContents(), StringW(u"scenes/GamePlayScene.qscn"), true);
    if (!root)
    {
        abandonLevel(StringW(u"Unable to load GamePlayScene.qscn"));
        return;
    }
    // A scene file whose root is of another kind is dropped rather than kept as the game-play
    // scene.
    if (!root->isKindOf(GAME_TYPE_GAME_PLAY_SCENE))
    {
        root->drop();
        abandonLevel(StringW(u"Unable to identify GamePlayScene.qscn"));
        return;
    }
    gamePlayScene = static_cast<SceneNode*>(root);
}

void GIntroScene::prepareFirstLevelVideo()
{
    CProfile* player = getSelectedPlayer();
    // Runs only when the player's PlayFirstLevel flag is set, and keeps the loaded scene only if
    // it is of the video kind.
    if (!player || !player->getBool(SettingKey::PlayFirstLevel))
        return;
    dropReference(videoScene);
    SceneNode* scene = loadScene(StringW(u"scenes/VideoScene.qscn"));
    if (scene && scene->isKindOf(GAME_TYPE_VIDEO_SCENE))
        videoScene = scene;
    else if (scene)
        scene->drop();
    // Both hooks are optional; they run only when the video and game-play scenes are both loaded.
    if (videoScene && gamePlayScene)
    {
        if (levelHooks.selectClip1)
            levelHooks.selectClip1(videoScene);
        if (levelHooks.setVideoBeforeStart)
            levelHooks.setVideoBeforeStart(gamePlayScene, true);
    }
}

void GIntroScene::startLevel()
{
    // Returns without a message when a scene is missing, since the step that failed to load it has
    // already abandoned the level.
    if (!gamePlayScene || !levelScene || !levelScene->isKindOf(GAME_TYPE_GAME_LEVEL_SCENE))
        return;
    if (!levelHooks.startLevel || !levelHooks.startLevel(gamePlayScene, levelFolder, levelScene))
    {
        abandonLevel(StringW(u"Unable to start level: ") + levelFolder);
        return;
    }
    // The game-play scene is pushed first and the video above it, so the video shows before the
    // level.
    pushScene(gamePlayScene, false, navFrom(), navTo());
    setRunWhileInactive(false);
    pushVideo();
}

void GIntroScene::pushVideo()
{
    if (!videoScene)
        return;
    // After the push this scene keeps no reference to the video, so the destructor has nothing
    // left to release for it.
    pushScene(videoScene, false, navFrom(), navTo());
    dropReference(videoScene);
    setRunWhileInactive(false);
}

void GIntroScene::pushMainMenu()
{
    // keepBelowVisible, set in setup, decides whether the scene below stays shown.
    pushSceneFile(StringW(u"scenes/MainMenuScene.qscn"), keepBelowVisible, navFrom(), navTo());
    setRunWhileInactive(false);
}

void GIntroScene::pushMap()
{
    pushSceneFile(StringW(u"scenes/MapNewScene.qscn"), keepBelowVisible, navFrom(), navTo());
    setRunWhileInactive(false);
}

void GIntroScene::loadNamedScene()
{
    dropReference(namedScene);
    // Loads the scene named in setup; when the file gives no scene, namedScene is null and
    // pushNamedScene does nothing.
    namedScene = loadScene(sceneName);
}

void GIntroScene::pushNamedScene()
{
    if (!namedScene)
        return;
    // keepBelowVisible from setup applies; afterwards this scene drops its own reference to the
    // pushed scene.
    pushScene(namedScene, keepBelowVisible, navFrom(), navTo());
    dropReference(namedScene);
    setRunWhileInactive(false);
}
