// Shared by the game node tests: a scene manager with a template collection, so that controls can
// instantiate their "TemplateRoot" content; scheduled scenes; atlas frames over fake textures.
#pragma once

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/engine/video/RecordingDriver.h"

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

// An atlas frame over a fake driver texture of the given size; with an image, the texture is made
// from it and keeps it, as a page kept for hit tests does.
inline RefPtr<CAtlasTexture> makeFakeFrame(u32 width, u32 height, const Rectf& uv, const Vector2& before = Vector2(),
                                           const Vector2& after = Vector2(), CSoftwareImage* image = nullptr)
{
    auto* texture = image ? new FakeTexture(image) : new FakeTexture(ColorFormat::A8R8G8B8, width, height);
    RefPtr<CImageTexture> page(new CImageTexture(ContentRef(), StringW(u"page"), texture));
    texture->drop();
    return RefPtr<CAtlasTexture>(new CAtlasTexture(ContentRef(), page.get(), uv, before, after));
}
