// GGameApplication: construction, start-up, the update and render handlers and shutdown.
#include "game/shell/GameApplication.h"

#include "engine/audio/AudioDriver.h"
#include "engine/app/Application.h"
#include "engine/core/Logger.h"
#include "engine/core/Scheduler.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/io/ContentTypes.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/PathUtils.h"
#include "engine/platform/SystemText.h"
#include "engine/platform/Win32FileSystem.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/TextDictionary.h"
#include "engine/io/XMLReader.h"
#include "engine/scene/CursorControl.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/ReplayRecorder.h"
#include "game/shell/ScreenAlignment.h"
#include "game/shell/GameUtilities.h"

#include <filesystem>

namespace
{
GGameApplication* gameInstance = nullptr;

void logInfo(const char* text)
{
    CLogger::getInstance()->log(text, 1);
}

// Reads a document of the mounted files into a configuration object; a missing one leaves it as is.
template <class Config> void readDocument(IFileSystem* files, const char16_t* path, Config* config)
{
    if (!files || !config)
        return;
    if (IXMLReader* reader = files->createXMLReader(StringW(path)))
    {
        config->read(reader);
        reader->drop();
    }
}

// Sound groups: 0 effects, 1 music, 2 more effects, 3 speech.
struct GroupDefaults
{
    s32 group;
    u32 limit;
    s32 policy;
    s32 fadeIn;
    s32 fadeOut;
};
constexpr GroupDefaults kGroupDefaults[] = {
    {0, 8, 1, 0, 1000},
    {1, 1, 1, 2000, 1000},
    {2, 16, 1, 0, 1000},
    {3, 4, 1, 0, 1000},
};
} // namespace

GGameApplication* GGameApplication::getInstance()
{
    return gameInstance;
}

GGameApplication::GGameApplication()
{
    eventMask = EVENT_CATEGORY_DEVICE | EVENT_CATEGORY_SYSTEM | EVENT_CATEGORY_KEYBOARD | EVENT_CATEGORY_MOUSE;
    barMaterial.type = MT_trans_vertex_alpha;
    barMaterial.usedLayerCount = 1;
    barMaterial.layers[0].texture = nullptr;
    barMaterial.gouraudShading = false;
    barMaterial.lighting = false;
    barMaterial.zWriteEnable = false;
    barMaterial.zBuffer = 0;
    gameInstance = this;
    globalConfig = new GGlobalConfig();
    logosConfig = new GLogosConfig();
    objectsConfig = new GObjectsConfig();
}

GGameApplication::~GGameApplication()
{
    // Nothing the application still calls may point at what goes here.
    if (application)
    {
        if (registeredListeners.linearSearch(GReplayRecorder::getInstance()) != -1)
            GReplayRecorder::getInstance()->stop();
        for (CEventListener* listener : registeredListeners)
            application->removeListener(listener);
    }
    registeredListeners.clear();
    if (gameInstance == this)
        gameInstance = nullptr;
    for (CRefCounted* object : retainedObjects)
        object->drop();
    retainedObjects.clear();
    releaseCursor();
    if (mainSceneManager)
        mainSceneManager->setScheduler(nullptr);
    if (overlaySceneManager)
        overlaySceneManager->setScheduler(nullptr);
    dropReference(overlayScheduler);
    dropReference(mainScheduler);
    dropReference(overlaySceneManager);
    dropReference(mainSceneManager);
    dropReference(contentManager);
    dropReference(globalConfig);
    dropReference(logosConfig);
    dropReference(objectsConfig);
    dropReference(application);
}

bool GGameApplication::init(const StringW& replayName, const StringW& extraArchive)
{
    application = CApplication::getInstance();
    if (!application)
        return false;
    application->grab();
    application->setMinUpdateStep(20);
    application->setMaxUpdateStep(20);

    // The first three name the player's data folders.
    CPropertySet* texts = application->getProperties();
    texts->setStringW("PublisherName", u"OrvaneEntertainment");
    texts->setStringW("StudioName", u"OrvaneWestharrow");
    texts->setStringW("TitleName", u"Farrowdale");
    texts->setStringW("TitleCaption", u"Farrowdale");

    if (CProfileStore* store = application->getProfileStore())
    {
        store->setKey(CProfileStore::getDefaultKey());
        registerSettingsDefaults(store);
        store->load();
        CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
        if (CProfile* player = store->getSelectedProfile(); player && dictionary)
            dictionary->set("user_name", player->getName());
    }

    registerStartUpClasses();
    installNodeSoundHooks();
    installVideoSoundStarter();
    startInputReplay(replayName);
    application->addListener(GReplayRecorder::getInstance(), -1000);
    registeredListeners.append(GReplayRecorder::getInstance());
    application->addListener(this, 0);
    registeredListeners.append(this);

    if (!createVideoDriver() || !createAudioDriver())
        return false;
    createContentAndScenes();
    const bool archiveMounted = mountArchives(extraArchive);
    testDeveloperMode(archiveMounted);

    if (IAudioDriver* audio = application->getAudioDriver())
        audio->setStreamingThreshold(262144);
    for (const GroupDefaults& group : kGroupDefaults)
        setSoundGroupDefaults(group.group, group.limit, group.policy, group.fadeIn, group.fadeOut);
    if (ICursorControl* cursorControl = application->getCursorControl())
        cursorControl->setVisible(false);
    applySoundSettings(false);

    readConfiguration();
    return showLogos();
}

bool GGameApplication::createVideoDriver()
{
    CProfileStore* store = application->getProfileStore();
    s32 driverType = store ? store->getCommonProfile()->getInt(SettingKey::VideoDriver) : 2;
    if (driverType < 1 || driverType > 3)
        driverType = 2;
    params.driverType = u32(driverType);
    params.audioDriverType = 1;
    params.audioOption = 1;

    CPropertySet* player = getPlayerOrDefaults();
    params.fullScreen = player && player->getBool(SettingKey::FullScreen);
    const Dimension2D<s32> desktop = getDesktopSize();
    currentGameSize = chooseGameSize(player && player->getBool(SettingKey::AutoWideMode), desktop.width);
    params.width = currentGameSize.width;
    params.height = currentGameSize.height;
    params.colorBits = 32;
    params.stencilBuffer = false;
    params.vsync = false;
    params.antiAlias = 0;
    params.desktopSizeInFullScreen = true;
    if (!params.fullScreen && desktop.height <= kFullScreenOnlyHeight)
    {
        params.fullScreen = true;
        if (store)
            store->getCommonProfile()->setBool(SettingKey::FullScreen, true);
        logInfo("run only in fullscreen mode");
    }

    // The preferred driver, then Direct3D 8, then OpenGL. A build without the asked driver goes
    // to OpenGL at once, and says so once; the stored setting keeps its value.
    u32 fallbacks[] = {params.driverType, 1, 3};
    u32 tries = 3;
    if (fallbacks[0] != 3 && !application->hasVideoDriverType(fallbacks[0]))
    {
        String line(fallbacks[0] == 1 ? "DIRECT3D8" : "DIRECT3D9");
        line.append(" driver is not part of this build; using OpenGL instead.");
        logInfo(line.c_str());
        fallbacks[0] = 3;
        tries = 1;
    }
    for (u32 i = 0; i < tries; ++i)
    {
        if (i > 0 && !application->hasVideoDriverType(fallbacks[i]))
            continue;
        params.driverType = fallbacks[i];
        params.width = currentGameSize.width;
        params.height = currentGameSize.height;
        if (application->resetVideo(params))
            break;
    }
    IVideoDriver* driver = application->getVideoDriver();
    if (!driver)
        return false;
    driver->setTextureCreationFlag(TCF_create_mip_maps, false);
    driver->setTextureCreationFlag(TCF_drop_image, true);
    return true;
}

bool GGameApplication::createAudioDriver()
{
    // The OpenAL device mixes in real time, which a stepped run does not follow.
    if (isSteppedClockRun())
        return application->resetAudio(CAudioDriverParams{0, params.audioOption});
    if (application->resetAudio(CAudioDriverParams{1, params.audioOption}))
        return true;
    return application->resetAudio(CAudioDriverParams{0, params.audioOption});
}

void GGameApplication::createContentAndScenes()
{
    contentManager = application->createContentManager();
    application->addListener(contentManager, 1);
    registeredListeners.append(contentManager);
    mainScheduler = application->createScheduler();
    overlayScheduler = application->createScheduler();
    application->addListener(mainScheduler, 2);
    application->addListener(overlayScheduler, 2);
    registeredListeners.append(mainScheduler);
    registeredListeners.append(overlayScheduler);

    mainSceneManager = application->createSceneManager();
    mainSceneManager->setSortByDepth(true);
    mainSceneManager->setScheduler(mainScheduler);
    application->addListener(mainSceneManager, 2);
    registeredListeners.append(mainSceneManager);
    // The overlay layer is drawn by the scenes that use it, not here.
    overlaySceneManager = application->createSceneManager();
    overlaySceneManager->setSortByDepth(true);
    overlaySceneManager->setScheduler(overlayScheduler);
    overlaySceneManager->setPosition(Vector3(0.0f, 0.0f, -4000.0f));
}

bool GGameApplication::mountArchives(const StringW& extraArchive)
{
    IFileSystem* files = application->getFileSystem();
    if (!files)
        return false;
    // A mount that fails is no error: the files may come from another place.
    if (!extraArchive.empty())
        files->addFileArchive(extraArchive, nullptr);
    files->addFileArchive(StringW(u"assets"), nullptr);
    return files->addFileArchive(StringW(u"assets.qca"), getPackedArchivePassPhrase()) != nullptr;
}

void GGameApplication::readConfiguration()
{
    IFileSystem* files = application->getFileSystem();
    readDocument(files, u"levels/common/GlobalConfig.xml", globalConfig);
    readDocument(files, u"logos/Logos.xml", logosConfig);
}

bool GGameApplication::showLogos()
{
    CContentObject* loaded = contentManager->load(ContentType::SceneNode, StringW(u"scenes/LogosScene.qscn"), false);
    SceneNode* scene = nodeCast<SceneNode>(dynamic_cast<BaseNode*>(loaded));
    if (!scene)
    {
        if (loaded)
            loaded->drop();
        return false;
    }
    mainSceneManager->replaceScenes(scene, SceneNode::navTo());
    loaded->drop();
    alignGameScreen();
    return true;
}

void GGameApplication::startInputReplay(const StringW& replayName)
{
    if (replayRoot.empty())
    {
        replayRoot = CWin32FileSystem::getDocumentsFolder();
        replayRoot.append(u"/Farrowdale_Replay/");
    }
    StringW dayFolder = replayRoot;
    dayFolder.append(formatLocalTime("%Y_%m_%d/"));
    GReplayRecorder* recorder = GReplayRecorder::getInstance();
    if (!replayName.empty())
    {
        StringW path = replayRoot;
        path.append(replayName);
        recorder->startPlayback(path, application);
        StringW line(u"Start replay: ");
        line.append(path);
        CLogger::getInstance()->log(line, 1);
        return;
    }
    const StringW stamp = formatLocalTime("-%Y%m%d-%H%M%S");
    createDirectory(replayRoot, false);
    createDirectory(dayFolder, false);
    if (IFileSystem* files = application->getFileSystem())
    {
        StringW profile = files->getUserDataFolder();
        profile.append(u"/profile.dat");
        StringW copy = dayFolder;
        copy.append(u"profile").append(stamp).append(u".dat");
        // No profile yet, or no room: the recording goes on without its copy.
        std::error_code ignored;
        std::filesystem::copy_file(toUtf8(profile), toUtf8(copy), std::filesystem::copy_options::overwrite_existing,
                                   ignored);
    }
    recordingPath = dayFolder;
    recordingPath.append(u"replay").append(stamp).append(u".rec");
    recorder->startRecording(recordingPath);
    StringW line(u"Start recording: ");
    line.append(recordingPath);
    CLogger::getInstance()->log(line, 1);
}

bool GGameApplication::runStep()
{
    return application && application->run();
}

void GGameApplication::releaseCursor()
{
    if (!cursor)
        return;
    // The scheduler holds its own reference and would go on moving the old cursor.
    static_cast<CScheduledObject*>(cursor)->setScheduler(nullptr);
    dropReference(cursor);
}

void GGameApplication::createCursor()
{
    releaseCursor();
    cursor = new GCursorNode(ContentRef(), nullptr, mainSceneManager);
    if (overlayScheduler)
        cursor->attachToScheduler(overlayScheduler);
}

void GGameApplication::retainObject(CRefCounted* object)
{
    if (!object)
        return;
    object->grab();
    retainedObjects.append(object);
}

void GGameApplication::applySoundSettings(bool ducking)
{
    CPropertySet* settings = getPlayerOrCommon();
    if (!settings)
        return;
    const GSoundTargets targets = computeSoundTargets(settings, ducking, globalConfig->questDialogueSoundsThrottleValue,
                                                      globalConfig->questDialogueMusicThrottleValue);
    fadeGroupVolume(targets.effects, 0, targets.fadeDuration);
    fadeGroupVolume(targets.effects, 2, targets.fadeDuration);
    fadeGroupVolume(targets.speech, 3, targets.fadeDuration);
    fadeGroupVolume(targets.music, 1, targets.fadeDuration);
    // Switched-off music only fades; switched-off sounds stop at once.
    if (!targets.soundOn)
    {
        stopSoundGroup(0);
        stopSoundGroup(2);
        stopSoundGroup(3);
    }
}

void GGameApplication::fadeGroupVolume(f32 target, s32 group, s32 duration)
{
    if (!hasSoundManager())
        return;
    GSoundManagerVolumes volumes;
    volumeFades.fade(volumes, target, group, duration);
}

const EventMap& GGameApplication::getEventMap()
{
    static const EventMap map = buildEventMap(
        nullptr, {
                     {12, &callEventMethod<GGameApplication, &GGameApplication::onVideoDriverCreated>},
                     {16, &callEventMethod<GGameApplication, &GGameApplication::onScreenResized>},
                     {18, &callEventMethod<GGameApplication, &GGameApplication::onScreenResized>},
                     {19, &callEventMethod<GGameApplication, &GGameApplication::onUpdate>},
                     {20, &callEventMethod<GGameApplication, &GGameApplication::onRender>},
                     {22, &callEventMethod<GGameApplication, &GGameApplication::onWindowActivation>},
                     {24, &callEventMethod<GGameApplication, &GGameApplication::onCloseRequest>},
                     {37, &callEventMethod<GGameApplication, &GGameApplication::onKeyDown>},
                     {38, &callEventMethod<GGameApplication, &GGameApplication::onKeyUp>},
                 });
    return map;
}

bool GGameApplication::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

bool GGameApplication::onScreenResized(CEvent*)
{
    alignGameScreen();
    return true;
}

bool GGameApplication::onUpdate(CEvent* event)
{
    const CUpdateEvent* update = eventCast<CUpdateEvent>(event);
    if (!update)
        return false;
    if (!volumeFades.isEmpty())
    {
        if (!hasSoundManager())
            return false;
        GSoundManagerVolumes volumes;
        volumeFades.advance(volumes, s32(update->step));
    }
    cacheTrimClock += s32(update->step);
    if (cacheTrimClock > 5000)
    {
        if (contentManager)
            contentManager->releaseUnused();
        cacheTrimClock = 0;
    }
    return false;
}

bool GGameApplication::onRender(CEvent*)
{
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    if (!driver || !driver->beginScene(true, true, clearColor))
        return false;
    if (mainSceneManager)
        mainSceneManager->renderScenes(driver);
    if (cursor)
        cursor->render(driver, 0);
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    driver->setMaterial(barMaterial);
    driver->setTransform(TS_world, Matrix4::identity());
    const Color black(0xFF000000u);
    driver->draw2DRectangle(black, firstBar, nullptr);
    driver->draw2DRectangle(black, secondBar, nullptr);
    driver->endScene();
    return false;
}
