/*
 * Sets up a headless scene world over the content kit: it mounts the kit folder or a packed
 * archive, registers the engine's and the game's node classes, loads every atlas and the string
 * dictionary, then creates a scene manager with its own scheduler and one noting scene. `mounted`
 * stays true only if every one of those loads succeeded. Tests call show before showBox, clickAt
 * or render. advance steps time in fixed frames, running each scene's scheduler, refreshing dirty
 * nodes and flushing the manager's scheduler in that order.
 */
#include "tests/assets/KitScenes.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/TextDictionary.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "game/main/GameClasses.h"
#include "game/shell/GameClassRegistry.h"

namespace
{
// advance rounds up to whole frames. advance(40) runs passes at 0, 16 and 32, so three frames or
// 48 ms, and advance(0) runs none.
constexpr u32 kFrameMs = 16;

// A plain scene filling the screen, noting the message-box results it receives.
class NotingScene : public SceneNode
{
public:
    // The 800 by 600 bounds make the scene cover the screen that clicks are aimed at. Each message
    // box result is logged as "48:" followed by its number.
    explicit NotingScene(std::vector<std::string>* eventLog) : SceneNode(ContentRef(), nullptr, nullptr), log(eventLog)
    {
        setName(NameId("KitScene"));
        setBounds(Vector3(800.0f, 600.0f, 0.0f));
    }

    bool onEvent(CEvent* event) override
    {
        if (auto* closed = eventCast<CMessageBoxClosedEvent>(event))
            log->push_back("48:" + std::to_string(closed->result));
        return SceneNode::onEvent(event);
    }

    std::vector<std::string>* log;
};

CTextDictionary* dictionary()
{
    return CServiceRegistry::getInstance()->getDictionary();
}
} // namespace

KitSceneWorld::KitSceneWorld(IVideoDriver* driver, const std::string& archive) : world(driver)
{
    // With an empty archive name the plain kit folder is mounted without a pass phrase. Otherwise
    // the packed archive is opened with the engine's pass phrase.
    mounted = archive.empty() ? world.fileSystem->addFileArchive(wideText(kitFolder()), nullptr) != nullptr
                              : world.fileSystem->addFileArchive(wideText(archive), getPackedArchivePassPhrase()) != nullptr;
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    registerSceneNodeProcessor(world.processors.get(), factory);
    // The game's classes join after the engine's, as at start-up.
    addGameClasses();
    registerStartUpClasses();
    registerGameClasses();

    for (const std::string& file : kitFiles())
    {
        // Every file under "atlases/" whose name contains ".xml" is loaded. The references are
        // kept for the world's lifetime, and one failed load clears `mounted`.
        if (file.rfind("atlases/", 0) != 0 || file.find(".xml") == std::string::npos)
            continue;
        atlases.emplace_back(loadContentAs<AtlasTextureCollection>(world.manager.get(), wideText(file), false));
        mounted = mounted && atlases.back();
    }

    RefPtr<IXMLReader> reader(world.fileSystem->createXMLReader(wideText("strings/Dictionary.xml")));
    if (!reader || !dictionary()->load(reader.get()))
        mounted = false;

    manager = RefPtr<SceneManager>(new SceneManager(ContentRef(), nullptr, nullptr));
    flushScheduler = RefPtr<CScheduler>(new CScheduler());
    manager->setScheduler(flushScheduler.get());
    scene = RefPtr<SceneNode>(new NotingScene(&log));
}

KitSceneWorld::~KitSceneWorld()
{
    // The scene goes first. The manager then drops its scheduler and template collection before
    // its own reference is released. The dictionary belongs to the shared registry, so it is
    // emptied for the next world.
    scene = nullptr;
    atlases.clear();
    manager->setScheduler(nullptr);
    manager->setTemplateCollection(nullptr);
    manager = nullptr;
    dictionary()->clear();
}

RefPtr<BaseNode> KitSceneWorld::loadScene(const std::string& path)
{
    CContentObject* object = world.manager->load(ContentType::SceneNode, wideText(path), false);
    // A path that loads as some other content type is dropped, and the caller gets null.
    if (object && object->getContentType() != ContentType::SceneNode)
    {
        object->drop();
        object = nullptr;
    }
    return RefPtr<BaseNode>(static_cast<BaseNode*>(object));
}

bool KitSceneWorld::show(const std::string& templateCollection)
{
    RefPtr<BaseNode> root = loadScene(templateCollection);
    TemplateCollectionNode* collection = nodeCast<TemplateCollectionNode>(root.get());
    if (!collection)
        return false;
    manager->setTemplateCollection(collection);
    // One frame lets the new scene settle. The log is then cleared so that it records only results
    // that come after the display.
    if (!manager->replaceScenes(scene.get()))
        return false;
    advance(kFrameMs);
    log.clear();
    return true;
}

MessageBoxNode* KitSceneWorld::showBox(const char* templateName, std::initializer_list<const char16_t*> buttonTexts,
                                       const char16_t* title, const char16_t* body)
{
    Array<StringW> texts;
    for (const char16_t* text : buttonTexts)
        texts.append(StringW(text));
    SceneNode* box = scene->showMessageBox(NameId(templateName), texts, StringW(title), StringW(body));
    // The result is null when the template does not produce a MessageBoxNode.
    return nodeCast<MessageBoxNode>(box);
}

void KitSceneWorld::advance(u32 ms)
{
    for (u32 passed = 0; passed < ms; passed += kFrameMs)
    {
        // A copy: a scene that finishes its transition may leave the manager's children.
        Array<BaseNode*> scenes;
        for (BaseNode* child : manager->getChildren())
            scenes.append(child);
        // Scenes that have no scheduler are skipped. Dirty nodes are refreshed only after every
        // scene's scheduler has run, and the manager's scheduler runs last.
        for (BaseNode* child : scenes)
            if (SceneNode* each = nodeCast<SceneNode>(child); each && each->getScheduler())
                each->getScheduler()->update(kFrameMs);
        for (BaseNode* child : manager->getChildren())
            child->refreshIfDirty();
        flushScheduler->update(kFrameMs);
    }
}

void KitSceneWorld::clickAt(const Vector2& point)
{
    // Coordinates are cut toward zero, so (12.7, 5.2) becomes (12, 5). Down and up each get their
    // own frame.
    const RefPtr<CEvent> events[] = {RefPtr<CEvent>(new CMouseLeftDownEvent(s32(point.x), s32(point.y), 0)),
                                     RefPtr<CEvent>(new CMouseLeftUpEvent(s32(point.x), s32(point.y), 0))};
    for (const RefPtr<CEvent>& event : events)
    {
        manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
        advance(kFrameMs);
    }
}

Vector2 KitSceneWorld::centreOf(const BaseNode* node)
{
    const Matrix4& m = node->getAbsoluteTransform();
    const Vector3& bounds = node->getBounds();
    // Elements 12 and 13 of the absolute transform are added to half the bounds. A node at (100,
    // 50) with bounds (200, 80) gives (200, 90).
    return Vector2(m[12] + bounds.x * 0.5f, m[13] + bounds.y * 0.5f);
}

void KitSceneWorld::render(IVideoDriver* driver)
{
    manager->renderScenes(driver);
}
