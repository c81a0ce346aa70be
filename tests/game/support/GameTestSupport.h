// A headless stage for the game object: an application whose video resets make null drivers for
// any type (unless told to fail, as the missing Direct3D drivers do), with a desktop of the test's
// size, a hand-driven clock and a temporary folder for assets and profiles.
#pragma once

#include "engine/app/Application.h"
#include "engine/app/NullApplication.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/scene/CursorControl.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/NullVideoDriver.h"
#include "game/shell/BaseSceneNode.h"
#include "game/shell/GameApplication.h"
#include "tests/engine/video/RecordingDriver.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// Whole milliseconds, moved by the test.
class StepClock : public IClockSource
{
public:
    bool queryFrequency(s64& frequency) override
    {
        frequency = 1000;
        return true;
    }
    bool readCounter(s64& count) override
    {
        count = now;
        return true;
    }
    u32 getTickCount() override { return u32(now); }

    s64 now = 0;
};

// A null driver that records the frames and the one-colour rectangles drawn into them, and makes
// fake textures of images.
class FrameDriver : public CNullVideoDriver
{
public:
    explicit FrameDriver(const CApplicationParams& params) : CNullVideoDriver(params, nullptr)
    {
        for (s32 i = 0; i < BuiltInMaterialTypeCount; ++i)
            addAndDropMaterialRenderer(i, new CMaterialRenderer());
    }
    bool beginScene(bool clearBack, bool clearZ, Color color, void* window, const Recti* source) override
    {
        ++frames;
        clearColor = color;
        rectangles.clear();
        return CNullVideoDriver::beginScene(clearBack, clearZ, color, window, source);
    }
    // Images become fake textures, so that pictures load.
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override { return new FakeTexture(image); }
    using CNullVideoDriver::draw2DRectangle;
    void draw2DRectangle(Color color, const Recti& rect, const Recti*) override
    {
        rectangles.push_back({color, rect});
    }
    // A two-pixel frame kept when asked for before the frame ends: the clear colour, then opaque
    // red. Without the request there is nothing to read back.
    void requestScreenShot() override { screenShotRequested = true; }
    CSoftwareImage* createScreenShot() override
    {
        if (!screenShotRequested)
            return nullptr;
        screenShotRequested = false;
        CSoftwareImage* image = new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(2, 1));
        image->setPixel(0, 0, clearColor);
        image->setPixel(1, 0, Color(0xFFFF0000u));
        return image;
    }
    bool screenShotRequested = false;

    struct Drawn
    {
        Color color;
        Recti rect;
    };
    u32 frames = 0;
    Color clearColor;
    std::vector<Drawn> rectangles;
};

// The system cursor as the game sees it: where the test puts it, shown or hidden.
class FakeCursorControl : public ICursorControl
{
public:
    void setVisible(bool value) override { visible = value; }
    bool isVisible() const override { return visible; }
    void setPosition(const Position2D<s32>& value) override { position = value; }
    Position2D<s32> getPosition() const override { return position; }
    void updatePosition() override {}
    Array<Position2D<s32>> getPositions() const override { return positions; }
    const Array<Position2D<s32>>& getPositionsRef() const override { return positions; }
    void setCursorImage(const CSoftwareImage*, s32, s32) override {}

    bool visible = true;
    Position2D<s32> position;
    Array<Position2D<s32>> positions;
};

class TestApplication : public CNullApplication
{
public:
    explicit TestApplication(IClockSource* clock) : CNullApplication(CApplicationParams(), clock) {}

    // The display's resolution (the desktop and the device).
    void setDesktop(s32 width, s32 height)
    {
        videoModes->desktop = VideoMode{width, height, 32};
        videoModes->device = videoModes->desktop;
    }

    bool resetVideo(const CApplicationParams& newParams) override
    {
        params.assignVideoPart(newParams);
        releaseVideoDriver();
        tried.push_back(params.driverType);
        if (failNext > 0)
        {
            --failNext;
            return false;
        }
        if (params.fullScreen && params.desktopSizeInFullScreen)
        {
            params.width = videoModes->desktop.width;
            params.height = videoModes->desktop.height;
        }
        if (failing.count(params.driverType))
        {
            static const char* const messages[] = {
                "Could not create null driver.", "Could not create DIRECT3D8 Driver.",
                "Could not create DIRECT3D9 Driver.", "Could not create OpenGL driver."};
            CLogger::getInstance()->log(params.driverType < 4 ? messages[params.driverType] : "unknown type",
                                        3);
            return false;
        }
        lastDriver = new FrameDriver(params);
        return installVideoDriver(lastDriver);
    }

    bool hasVideoDriverType(u32 driverType) const override { return !absent.count(driverType); }

    // With openAL set, audio type 1 is OpenAL Soft on its null backend, which plays in real time.
    bool resetAudio(const CAudioDriverParams& newParams) override
    {
        if (fakeAudio)
        {
            releaseAudioDriver();
            return installAudioDriver(new FakeAudioDriver());
        }
        if (!openAL || newParams.audioDriverType != 1)
            return CNullApplication::resetAudio(newParams);
        setenv("ALSOFT_DRIVERS", "null", 1);
        releaseAudioDriver();
        COpenALAudioDriver* driver = COpenALAudioDriver::create(
            newParams, fileSystem, CServiceRegistry::getInstance()->getSoundLoaders());
        return driver && installAudioDriver(driver);
    }

    void setWindowCaption(const StringW& caption) override { captions.push_back(caption); }
    ICursorControl* getCursorControl() const override { return const_cast<FakeCursorControl*>(&mouse); }

    bool openAL = false;
    // Every audio driver is a FakeAudioDriver: sounds play without a device and log their files.
    bool fakeAudio = false;
    // Types whose creation fails: the Direct3D ones by default, as in a build that has them on a
    // machine that cannot run them.
    std::set<u32> failing{1, 2};
    // Types this build holds no driver of, as the Direct3D ones on this platform.
    std::set<u32> absent;
    // The next resets that fail whatever their type.
    s32 failNext = 0;
    std::vector<u32> tried;
    std::vector<StringW> captions;
    FakeCursorControl mouse;           // never dropped: it lives as long as the application
    FrameDriver* lastDriver = nullptr; // the application holds it
};

// A fresh folder, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrn-game-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // Writes text to a file below the folder, making its folders.
    void write(const std::string& relative, const std::string& text) const
    {
        std::filesystem::path file = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    StringW wide(const std::string& relative = std::string()) const
    {
        return StringW((relative.empty() ? path : path + "/" + relative).c_str());
    }
    std::string path;
};

// A game scene that is also kind of one more type id (a loading, level, game-play or video scene).
template <s32 Kind> class KindOfScene : public GBaseSceneNode
{
public:
    KindOfScene(const ContentRef& ref, BaseNode* parent, BaseNode* manager)
        : GBaseSceneNode(ref, parent, manager)
    {
    }
    bool isKindOf(s32 id) const override { return id == Kind || GBaseSceneNode::isKindOf(id); }
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* manager) const override
    {
        return cloneNodeAs<KindOfScene>(this, parent, manager);
    }
};

inline std::string sceneFile(const char* type, const char* name)
{
    return std::string("<?xml version=\"1.0\"?>\n<SceneNode Type=\"") + type +
           "\">\n<Properties>\n<string Name=\"Name\" Value=\"" + name +
           "\" />\n</Properties>\n</SceneNode>\n";
}

// The application made current, an asset folder with a first scene, and a data folder for
// profiles. start() runs the game object's start-up on it.
class GameStage
{
public:
    GameStage()
    {
        // The game mounts "assets" and "assets.qca" of the working folder: the stage's own, never
        // a kit lying beside the test.
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
        application = new TestApplication(&clock);
        CApplication::setInstance(application);
        application->setDesktop(1280, 1024);
        application->getFileSystem()->setUserDataFolder(folder.wide("data"));
        std::filesystem::create_directories(folder.path + "/data");
        folder.write("assets/scenes/LogosScene.qscn", sceneFile("SceneNode", "Logos"));
    }

    ~GameStage()
    {
        if (game)
            game->drop();
        game = nullptr;
        application->drop();
        CApplication::setInstance(nullptr);
        std::error_code ignored;
        std::filesystem::current_path(previousFolder, ignored);
    }

    bool start()
    {
        game = new GGameApplication();
        game->setReplayRoot(folder.wide("Farrowdale_Replay/"));
        return game->init(StringW(), folder.wide("assets"));
    }

    StepClock clock;
    TempFolder folder;
    std::filesystem::path previousFolder;
    TestApplication* application;
    GGameApplication* game = nullptr;
};

// Moves the stage's clock and runs main-loop ticks of 20 ms each.
inline void runGameFor(GameStage& stage, u32 milliseconds)
{
    for (u32 done = 0; done < milliseconds; done += 20)
    {
        stage.clock.now += 20;
        stage.application->getTimer()->sampleRealTime();
        stage.application->tick(true, false, 20, 20, 200);
    }
}
