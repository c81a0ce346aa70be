// A stage for the front-end scenes: the headless game stage over the kit's real scene files and
// menu templates, the scene classes registered, a scene below that records the states it is given,
// and helpers that press controls, release keys and read back the saved profile file.
#pragma once

#include "tests/game/support/SceneTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/TextDictionary.h"
#include "engine/io/ContentTypes.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/BaseSceneNode.h"
#include "game/shell/BetaMessageScene.h"
#include "game/shell/CreditsScene.h"
#include "game/shell/GameSettings.h"
#include "game/shell/OptionsScene.h"
#include "game/shell/QuitConfirmationScene.h"
#include "game/shell/SelectPlayerInputNameScene.h"
#include "game/shell/SelectPlayerScene.h"
#include "tests/engine/scene/StateRecorder.h"

#include <string>
#include <vector>

// A scene of a chosen kind whose direct child records every state it is asked to enter.
template <s32 Kind> class RecordingScene : public GBaseSceneNode
{
public:
    RecordingScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
        : GBaseSceneNode(ref, parentNode, manager)
    {
        auto* recorder = new StateRecorder<>(this);
        recorder->drop();
        states = &recorder->states;
    }
    bool isKindOf(s32 id) const override { return id == Kind || GBaseSceneNode::isKindOf(id); }
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<RecordingScene>(this, parentNode, manager);
    }
    bool saw(const char* state) const
    {
        for (const std::string& s : *states)
            if (s == state)
                return true;
        return false;
    }

    std::vector<std::string>* states = nullptr;
};

class FrontEndStage : public GameStage
{
public:
    FrontEndStage()
    {
        CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
        factory->registerNodeClass(StringW(u"GSelectPlayerScene"), &createNodeOf<GSelectPlayerScene>);
        factory->registerNodeClass(StringW(u"GSelectPlayerInputNameScene"),
                                   &createNodeOf<GSelectPlayerInputNameScene>);
        factory->registerNodeClass(StringW(u"GOptionsScene"), &createNodeOf<GOptionsScene>);
        factory->registerNodeClass(StringW(u"GCreditsScene"), &createNodeOf<GCreditsScene>);
        factory->registerNodeClass(StringW(u"GQuitConfirmationScene"), &createNodeOf<GQuitConfirmationScene>);
        factory->registerNodeClass(StringW(u"GBetaMessageScene"), &createNodeOf<GBetaMessageScene>);
    }
    ~FrontEndStage()
    {
        if (game && game->getSceneManager())
            game->getSceneManager()->setTemplateCollection(nullptr);
    }

    // Starts the game over the kit with a scene of the given kind at the bottom of the chain.
    template <s32 Kind = GAME_TYPE_MAIN_MENU_SCENE> RecordingScene<Kind>* startWith()
    {
        if (!start())
            return nullptr;
        application->getFileSystem()->addFileArchive(StringW(QRN_SOURCE_DIR "/assets"), nullptr);
        RefPtr<BaseNode> templates(
            loadSceneNode(game->getContentManager(), StringW(u"scenes/TemplateCollection_menu.qscn"), true));
        manager()->setTemplateCollection(nodeCast<TemplateCollectionNode>(templates.get()));
        RefPtr<RecordingScene<Kind>> bottom(
            new RecordingScene<Kind>(ContentRef(game->getContentManager(), StringW()), nullptr, nullptr));
        bottom->setName(NameId("Below"));
        manager()->replaceScenes(bottom.get());
        run(100);
        return bottom.get();
    }

    // Pushes a scene above another one, the way the menu does, and lets it arrive.
    template <class T> T* push(SceneNode* below, const char* path)
    {
        SceneNode* scene = below->pushSceneFile(StringW(path), true, NameId("NavFromSlide"), NameId("NavTo"));
        run(400);
        return scene && scene->isKindOf(T::TypeId) ? static_cast<T*>(scene) : nullptr;
    }

    // Moves the clock and runs main-loop ticks.
    void run(u32 milliseconds)
    {
        for (u32 done = 0; done < milliseconds; done += 20)
        {
            clock.now += 20;
            application->getTimer()->sampleRealTime();
            application->tick(true, false, 20, 20, 200);
        }
    }

    SceneManager* manager() const { return game->getSceneManager(); }
    SceneNode* active() const { return manager()->getActiveScene(); }
    CProfileStore* store() const { return application->getProfileStore(); }

    void addPlayers(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names)
            store()->addProfile(StringW(name));
    }

    // The profile file on disk, read by a store of its own.
    RefPtr<CProfileStore> saved() const
    {
        RefPtr<CProfileStore> fresh(new CProfileStore(application->getFileSystem(), nullptr));
        fresh->setKey(CProfileStore::getDefaultKey());
        registerSettingsDefaults(fresh.get());
        fresh->loadUserFile();
        return fresh;
    }

    // The players and the current one as the user file on disk holds them ("*" marks the current).
    std::vector<std::string> savedPlayers() const
    {
        RefPtr<CProfileStore> fresh = saved();
        std::vector<std::string> names;
        for (u32 i = 0; i < fresh->getProfileCount(); ++i)
        {
            const CProfile* player = fresh->getProfile(i);
            names.push_back(std::string(player == fresh->getSelectedProfile() ? "*" : "") +
                            String(player->getName().c_str()).c_str());
        }
        return names;
    }
};

// The scene's reaction to a press of its child of that name (or of a stray control without one).
inline bool press(SceneNode* scene, const char* name)
{
    BaseNode* control = scene->findChild(NameId(name), -1);
    RefPtr<ControlNode> stray;
    if (!control)
    {
        stray = RefPtr<ControlNode>(new ControlNode(ContentRef(), nullptr, nullptr));
        stray->setName(NameId(name));
        control = stray.get();
    }
    return pressControl(scene, control);
}

inline std::string text(const StringW& value)
{
    return String(value.c_str()).c_str();
}
