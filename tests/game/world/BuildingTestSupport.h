// A level built in the test: a scene manager with a template collection made by the test, a level
// scene with "Scene/Buildings", buildings placed there, and descriptions read from XML strings.
#pragma once

#include "engine/scene/PolygonNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "tests/game/support/ConfigTestSupport.h"

#include <string>
#include <vector>

// A description read from the inner elements of a "Building".
inline RefPtr<BuildingDescription> describe(const std::string& inner)
{
    RefPtr<BuildingDescription> description(new BuildingDescription());
    RefPtr<IXMLReader> reader = readerOver("<Building>" + inner + "</Building>");
    while (reader->read())
    {
        if (reader->getNodeType() == XmlNodeType::Element && reader->getNodeName() == u"Building")
        {
            description->read(*reader);
            break;
        }
    }
    return description;
}

// A serve area record; the building tests points against its template's polygon, not these.
inline std::string serveAreaXml(const char* name, const std::string& values = "")
{
    return std::string("<ServeArea Name=\"") + name + "\" " + values + "/>";
}

struct BuildingWorld
{
    RefPtr<SceneManager> manager{new SceneManager(ContentRef(), nullptr, nullptr)};
    RefPtr<TemplateCollectionNode> collection{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    RefPtr<GGameLevelScene> level;
    ControlNode* buildings = nullptr;
    std::vector<RefPtr<BuildingDescription>> kept;
    bool bound = false;

    explicit BuildingWorld(bool withCollection = true)
    {
        if (withCollection)
            manager->setTemplateCollection(collection.get());
        level = RefPtr<GGameLevelScene>(new GGameLevelScene(ContentRef(), nullptr, manager.get()));
        BaseNode* scene = new BaseNode(ContentRef(), level.get(), manager.get());
        scene->setName(NameId("Scene"));
        scene->drop();
        buildings = new ControlNode(ContentRef(), scene, manager.get());
        buildings->setName(NameId("Buildings"));
        buildings->drop();
    }
    ~BuildingWorld()
    {
        manager->setTemplateCollection(nullptr);
        level->removeAllChildren();
    }

    // A template of that name: its content has the given bounds.
    BaseNode* addTemplate(const char* name, const Vector3& bounds = Vector3(40, 30, 0))
    {
        BaseNode* node = new ControlNode(ContentRef(), collection.get(), nullptr);
        node->drop();
        node->setName(NameId(name));
        node->setBounds(bounds);
        collection->postLoad();
        return node;
    }
    // A named child of a template (or any node).
    static BaseNode* addChild(BaseNode* parent, const char* name, const Vector3& position = Vector3())
    {
        BaseNode* node = new ControlNode(ContentRef(), parent, nullptr);
        node->drop();
        node->setName(NameId(name));
        node->setPosition(position);
        return node;
    }
    // A serve polygon child of a template: the square (0, 0) .. (side, side) at position.
    static PolygonNode* addPolygon(BaseNode* parent, f32 side, const Vector3& position = Vector3())
    {
        PolygonNode* polygon = new PolygonNode(ContentRef(), parent, nullptr);
        polygon->drop();
        polygon->setName(NameId("ServeAreaPolygon"));
        polygon->setPosition(position);
        Array<Vector2> points;
        for (const Vector2& p : {Vector2(0, 0), Vector2(side, 0), Vector2(side, side), Vector2(0, side)})
            points.append(p);
        polygon->setVertices(points);
        return polygon;
    }

    // A building at position with that template, not yet bound.
    template <class T = GBuildingNode> T* add(const char* name, const Vector3& position = Vector3())
    {
        T* building = new T(ContentRef(), buildings, manager.get());
        building->drop();
        building->setName(NameId(name));
        building->setPosition(position);
        building->setBounds(Vector3(40, 30, 0));
        building->postLoad();
        building->setSceneLinks(manager.get(), level.get());
        return building;
    }

    // The level binds its buildings; each gets the level, its description and its template.
    void bind()
    {
        if (!bound)
            level->postLoad();
        bound = true;
        level->updateAbsoluteTransform();
    }
    void give(GBuildingNode* building, const RefPtr<BuildingDescription>& description,
              const char* templateName)
    {
        kept.push_back(description);
        building->setLevelScene(level.get());
        building->setLevelDescription(description.get(), false, false);
        building->setTemplateName(NameId(templateName));
        building->refreshIfDirty();
        if (building->getTemplateRoot())
            building->getTemplateRoot()->refreshIfDirty();
    }
};
