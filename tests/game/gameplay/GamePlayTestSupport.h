// The play screen on the kit's scene file (or a variant of its text) over the fixture level: the
// game's classes registered, the kit's scene, templates and tabs document copied to the stage.
#pragma once

#include "tests/game/support/LevelHarness.h"
#include "tests/game/support/SceneText.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileStore.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/main/GameClasses.h"
#include "game/shell/GameClassRegistry.h"

#include <string>

// The state a node plays, or none.
inline NameId stateOf(const BaseNode* node)
{
    return node && node->getCurrentState() ? node->getCurrentState()->getName() : NameId();
}

inline std::string kitText(const char* file)
{
    return readTextFile(std::string(QRN_SOURCE_DIR) + "/assets/" + file);
}

// The scene text with its first occurrence of from replaced.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct PlayStage
{
    explicit PlayStage(const LevelPlayer& levelPlayer = LevelPlayer())
    {
        copyKitFiles(stage, {"scenes/GamePlayScene.qscn", "scenes/TabsConfiguration.xml", "strings/Dictionary.xml"});
        addGameClasses();
        level = loadFixtureLevel(stage, levelPlayer);
        registerStartUpClasses();
        registerGameClasses();
        setupTitleAndDictionary();
        if (CProfile* selected = player())
            selected->setBool(SettingKey::AutoWideMode, false);
    }

    // The events the level queued on its manager after the last frame hold it: delivered, they let
    // go, as the main loop would (a scene kept beside the stage is gone by now, declared after it).
    ~PlayStage()
    {
        if (SceneManager* overlay = stage.game ? stage.game->getOverlaySceneManager() : nullptr)
            overlay->flushEvents();
    }

    CProfile* player() { return stage.application->getProfileStore()->getSelectedProfile(); }

    // A sound pack "sounds/<pack>.xml" of the cues, each with a sound file of its own name, so
    // that the test audio driver logs their plays.
    void registerCues(const char* pack, std::initializer_list<const char*> cues)
    {
        std::string text = "<?xml version=\"1.0\"?>\n<SoundPack>\n";
        for (const char* cue : cues)
        {
            text += std::string("<SoundCue Name=\"") + cue + "\"><Sound Filename=\"" + cue + ".wav\"/></SoundCue>\n";
            stage.folder.write(std::string("assets/sounds/") + cue + ".wav", "bytes");
        }
        const std::string file = std::string("sounds/") + pack + ".xml";
        stage.folder.write("assets/" + file, text + "</SoundPack>\n");
        registerSoundPack(stage.game->getContentManager(), StringW(std::u16string(file.begin(), file.end()).c_str()));
    }

    // The kit's scene file as the loading scene loads it.
    RefPtr<GGamePlayScene> loadKitScene()
    {
        RefPtr<BaseNode> root(loadSceneNode(stage.game->getContentManager(), StringW(u"scenes/GamePlayScene.qscn"), false));
        return RefPtr<GGamePlayScene>::shared(nodeCast<GGamePlayScene>(root.get()));
    }

    // The kit's scene with the fixture level started in it, shown and played for 200 ms; null when
    // the level did not start.
    RefPtr<GGamePlayScene> startKitLevel()
    {
        RefPtr<GGamePlayScene> scene = loadKitScene();
        if (!scene || !scene->startLevel(StringW(u"levels/test/"), level.get()) ||
            !stage.game->getSceneManager()->replaceScenes(scene.get()))
            return RefPtr<GGamePlayScene>();
        runGameFor(stage, 200);
        return scene;
    }

    // Scene-file text read through the game's node factory.
    RefPtr<GGamePlayScene> parse(const std::string& text)
    {
        RefPtr<BaseNode> root = parseSceneText(text);
        return RefPtr<GGamePlayScene>::shared(nodeCast<GGamePlayScene>(root.get()));
    }

    GameStage stage;
    RefPtr<GGameLevelScene> level;
};
