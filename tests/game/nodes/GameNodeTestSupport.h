// Shared by the game node tests: a scene manager with a template collection, so that controls can
// instantiate their "TemplateRoot" content.
#pragma once

#include "engine/core/Scheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

struct TemplateWorld
{
    RefPtr<SceneManager> manager{new SceneManager(ContentRef(), nullptr, nullptr)};
    RefPtr<TemplateCollectionNode> collection{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};

    TemplateWorld() { manager->setTemplateCollection(collection.get()); }
    ~TemplateWorld() { manager->setTemplateCollection(nullptr); }

    // An empty template of that name; its children are the content a control instantiates.
    BaseNode* addTemplate(const char* name)
    {
        BaseNode* node = new BaseNode(ContentRef(), collection.get(), nullptr);
        node->drop();
        node->setName(NameId(name));
        collection->postLoad();
        return node;
    }
};

// A named child of parent with the given place and size.
inline BaseNode* addPart(BaseNode* parent, const char* name, f32 x, f32 y, f32 width, f32 height)
{
    BaseNode* node = new BaseNode(ContentRef(), parent, nullptr);
    node->drop();
    node->setName(NameId(name));
    node->setPosition(Vector3(x, y, 0.0f));
    node->setBounds(Vector3(width, height, 0.0f));
    return node;
}

// A scene with a scheduler of its own, as the movers find it through their owning-scene link.
struct ScheduledScene
{
    RefPtr<SceneNode> scene{new SceneNode(ContentRef(), nullptr, nullptr)};
    RefPtr<CScheduler> scheduler{new CScheduler()};

    ScheduledScene()
    {
        scene->setScheduler(scheduler.get());
        scene->setSceneLinks(nullptr, scene.get());
    }

    ~ScheduledScene() { scheduler->update(30); } // lets a detached mover leave
};
