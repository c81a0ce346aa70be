// A scene manager over the kit, as the game's loading scene sets one up: the kit's dictionary, the
// engine's and the game's node classes, every atlas of the kit held (scene files name atlas frames,
// found only once their atlas is loaded), a template collection of the kit and one plain scene on
// screen that notes the message-box results it receives. Shared by the headless and the display tests of the kit.
#pragma once

#include "tests/assets/AssetTestSupport.h"
#include "tests/support/ContentTestSupport.h"

#include "engine/content/AtlasTextureCollection.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

#include <string>
#include <vector>

class MessageBoxNode;

class KitSceneWorld
{
public:
    // Serves the kit from the folder, or from the packed archive at archive when it is not empty.
    explicit KitSceneWorld(IVideoDriver* driver = nullptr, const std::string& archive = std::string());
    ~KitSceneWorld();
    KitSceneWorld(const KitSceneWorld&) = delete;
    KitSceneWorld& operator=(const KitSceneWorld&) = delete;

    // Loads a scene file of the kit through the content manager; null when it does not load.
    RefPtr<BaseNode> loadScene(const std::string& path);
    // Makes the template collection of path the manager's and puts the scene on screen.
    bool show(const std::string& templateCollection);
    // Asks the scene for a message box of the template; texts are dictionary references or plain.
    MessageBoxNode* showBox(const char* templateName, std::initializer_list<const char16_t*> buttonTexts,
                            const char16_t* title, const char16_t* body);
    // Lets ms milliseconds pass in steps of one frame: scene schedulers, then the event queue.
    void advance(u32 ms);
    // A press and release of the left button at a screen point.
    void clickAt(const Vector2& point);
    // The screen point at the centre of a node.
    static Vector2 centreOf(const BaseNode* node);
    void render(IVideoDriver* driver);

    ScratchFolder folder; // an empty current folder: every file comes from the mounted kit
    ContentWorld world;
    RefPtr<SceneManager> manager;
    RefPtr<CScheduler> flushScheduler;
    RefPtr<SceneNode> scene;
    std::vector<RefPtr<AtlasTextureCollection>> atlases;
    // "48:<result>" for each message-box-closed event the scene received.
    std::vector<std::string> log;
    bool mounted = false;
};
