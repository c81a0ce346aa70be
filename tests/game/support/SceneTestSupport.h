// Shared by the scene tests: the events a player's presses, keys and message-box answers become, kit
// files copied into a stage, and classes registered with the node factory.
#pragma once

#include "tests/game/support/GameTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Event.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/BaseSceneNode.h"

#include <filesystem>

inline bool pressControl(BaseNode* scene, BaseNode* control)
{
    RefPtr<CControlPressedEvent> pressed(new CControlPressedEvent(control));
    return scene->onEvent(pressed.get());
}

inline bool keyUp(BaseNode* scene, u32 virtualKey)
{
    RefPtr<CKeyUpEvent> key(new CKeyUpEvent(0, virtualKey, false, false, 0, false));
    return scene->onEvent(key.get());
}

// A message box's answer: the index of its button, or -1 when it closed without one.
inline bool boxClosed(BaseNode* scene, s32 result)
{
    RefPtr<CMessageBoxClosedEvent> closed(new CMessageBoxClosedEvent(result));
    return scene->onEvent(closed.get());
}

// Copies files of the kit in assets/ into the stage's asset folder.
inline void copyKitFiles(GameStage& stage, std::initializer_list<const char*> files)
{
    for (const char* file : files)
    {
        const std::filesystem::path target = std::filesystem::path(stage.folder.path) / "assets" / file;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(QRN_SOURCE_DIR) / "assets" / file, target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// Registers a class with the node factory of the running services.
template <class T> void registerClass(const char16_t* name)
{
    CServiceRegistry::getInstance()->getNodeFactory()->registerNodeClass(StringW(name), &createNodeOf<T>);
}
