// Fills a scene with short-lived copies of templates: on its scene's scheduler it clones, at a
// random rate, randomly chosen templates of the scene manager's collection as its own children,
// each with properties applied, a random "LifeTime", offset and rotation. Removing the copies is
// left to the templates themselves.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/Vector2.h"
#include "engine/scene/BaseNode.h"

class CPropertySet;
class TemplateCollectionNode;

class SpawnerNode : public BaseNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = 21;
    // Copies made in one call at most: a hostile rate drops the rest instead of stalling the frame.
    static constexpr s32 kMaxSpawnsPerTick = 64;

    SpawnerNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~SpawnerNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Joins its scene's scheduler when enabled and not yet scheduled.
    void collectRenderables(Array<RenderEntry>& list) override;
    // Leaving a scene leaves that scene's scheduler too.
    void setSceneLinks(BaseNode* sceneManager, BaseNode* scene) override;
    bool onReapplyTemplate(CEvent* event) override;
    bool onTemplateCollectionChanged(CEvent* event) override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // The scheduled callback: always stays scheduled.
    bool onTimer(u32 elapsedMs) override;
    // Makes n copies (none without templates).
    void spawn(s32 n);

    // Off leaves the scheduler; on draws a new start delay and joins the scene's scheduler.
    void setEnabled(bool value);
    bool isEnabled() const { return Enabled; }
    // Names split on ';', trimmed, empty ones dropped.
    void setTemplateNames(const String& names);
    String getTemplateNames() const;
    // Holds the collection's templates of the names; a null collection holds none.
    void resolveTemplates(TemplateCollectionNode* collection);
    const Array<BaseNode*>& getTemplates() const { return templates; }
    void setObjectsProperties(CPropertySet* properties);
    CPropertySet* getObjectsProperties() const { return objectsProperties; }
    f32 getAccumulator() const { return accumulator; }

    bool IsSpawnedObjectGhost = true;
    Vector2 ObjectsSpawnStartDelayRange;
    Vector2 ObjectsPerSecRange{1.0f, 1.0f};
    Vector2 ObjectsLifeTimeRange{1000.0f, 1000.0f};
    Vector2 ObjectsXDeltaRange;
    Vector2 ObjectsYDeltaRange;
    Vector2 ObjectsRotationDeltaRange;

private:
    // The owning scene's scheduler, or null outside a scene.
    CScheduler* sceneSchedulerOf() const;
    void restartDelay();
    void releaseTemplates();

    Array<NameId> templateNames;
    Array<BaseNode*> templates; // one reference each
    f32 accumulator = 0.0f;     // negative while the start delay runs
    bool Enabled = true;
    CPropertySet* objectsProperties = nullptr; // one reference
};
