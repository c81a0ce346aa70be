/*
 * Spawns copies of named templates from a scheduler callback. Template names are looked up in the
 * scene manager's template collection and the templates found are held by reference; reapply and
 * collection-change events look them up again. An enabled node joins its scene's scheduler, either
 * at once or at its next collectRenderables. onTimer adds up elapsed time, counting off a negative
 * start delay first, then turns the time into a number of copies using a rate drawn fresh each
 * tick. spawn writes the shared property set, a random LifeTime, an offset and a rotation onto a
 * chosen template, then clones it under the spawner.
 */
#include "engine/nodes/SpawnerNode.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TextConversions.h"
#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"

#include <cmath>

namespace
{
// A value of the range from the engine's generator; the range's first value without one.
f32 randomIn(const Vector2& range)
{
    CRandom* random = getSharedRandom();
    return random ? random->nextFloatInRange(range.x, range.y) : range.x;
}

void saveRange(CPropertySet* properties, const char* key, const Vector2& value, const Vector2& defaultValue)
{
    // Only a value that differs from its default is written; a range equal to the default, such as
    // ObjectsPerSecRange (1, 1), stays out of the file.
    if (value.x != defaultValue.x || value.y != defaultValue.y)
        properties->setVector2d(key, value);
}

void loadRange(const CPropertySet* properties, const char* key, Vector2& field)
{
    // A missing key leaves the field alone, so the defaults set in the class stand.
    if (PropertyRef value = properties->get(key))
        field = getVector2dValue(value.get());
}
} // namespace

SpawnerNode::SpawnerNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    // The requested callback interval; onTimer works from the elapsedMs it is handed, not from
    // this value.
    setInterval(30);
}

SpawnerNode::~SpawnerNode()
{
    // The templates and the property set are each held by one reference, released here; the
    // spawner also leaves any scheduler.
    releaseTemplates();
    setObjectsProperties(nullptr);
    setScheduler(nullptr);
}

const PropertyTable& SpawnerNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&SpawnerNode::getTemplateNames, &SpawnerNode::setTemplateNames>("ObjTemplate"),
            makeAccessorRow<&SpawnerNode::isEnabled, &SpawnerNode::setEnabled>("Enabled"),
            makeFieldRow<&SpawnerNode::IsSpawnedObjectGhost>("IsSpawnedObjectGhost"),
            makeFieldRow<&SpawnerNode::ObjectsSpawnStartDelayRange>("ObjectsSpawnStartDelayRange"),
            makeFieldRow<&SpawnerNode::ObjectsPerSecRange>("ObjectsPerSecRange"),
            makeFieldRow<&SpawnerNode::ObjectsLifeTimeRange>("ObjectsLifeTimeRange"),
            makeFieldRow<&SpawnerNode::ObjectsXDeltaRange>("ObjectsXDeltaRange"),
            makeFieldRow<&SpawnerNode::ObjectsYDeltaRange>("ObjectsYDeltaRange"),
            makeFieldRow<&SpawnerNode::ObjectsRotationDeltaRange>("ObjectsRotationDeltaRange"),
        });
    return table;
}

BaseNode* SpawnerNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<SpawnerNode>(this, parentNode, manager);
}

const StringW& SpawnerNode::getTypeName() const
{
    static const StringW name("SpawnerNode");
    return name;
}

const StringW& SpawnerNode::getClassName() const
{
    return getTypeName();
}

s32 SpawnerNode::getTypeId() const
{
    return TypeId;
}

bool SpawnerNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

// Scheduling.

CScheduler* SpawnerNode::sceneSchedulerOf() const
{
    return scene ? scene->getSceneScheduler() : nullptr;
}

void SpawnerNode::restartDelay()
{
    // Example: a range (500, 1500) that draws 800 sets -800, so onTimer must add 800 ms before the
    // first copy can appear.
    accumulator = -randomIn(ObjectsSpawnStartDelayRange);
}

void SpawnerNode::setEnabled(bool value)
{
    Enabled = value;
    if (!value)
    {
        accumulator = 0.0f;
        setScheduler(nullptr);
        return;
    }
    // Every enable draws a new start delay, even for a spawner that is already enabled. Outside a
    // scene the target is null, so the spawner is left unscheduled until collectRenderables finds
    // a scheduler.
    restartDelay();
    CScheduler* target = sceneSchedulerOf();
    if (getScheduler() != target)
        setScheduler(target);
}

void SpawnerNode::collectRenderables(Array<RenderEntry>& list)
{
    BaseNode::collectRenderables(list);
    // Joins late: a spawner enabled before it had a scene, or one taken out of its old scene's
    // scheduler by setSceneLinks, is scheduled on its first collection there.
    if (!Enabled || getScheduler())
        return;
    if (CScheduler* target = sceneSchedulerOf())
        setScheduler(target);
}

void SpawnerNode::setSceneLinks(BaseNode* manager, BaseNode* newScene)
{
    // The old scene's scheduler would keep the spawner alive and spawning where nobody sees it.
    if (newScene != scene)
        setScheduler(nullptr);
    // The base call comes after leaving the scheduler; collectRenderables then joins the new
    // scene's scheduler.
    BaseNode::setSceneLinks(manager, newScene);
}

bool SpawnerNode::onTimer(u32 elapsedMs)
{
    // While the start delay runs, the sum stays at or below zero and nothing spawns.
    accumulator += f32(elapsedMs);
    if (accumulator <= 0.0f)
        return true;
    // The rate is drawn anew on every tick, so the spacing between copies varies within the range.
    const f32 rate = randomIn(ObjectsPerSecRange);
    const f32 period = 1000.0f / rate;
    // Example: a rate of 4 gives a 250 ms period; with 600 ms added up, due is 2 and 100 ms carry
    // over to the next tick.
    const f32 due = std::trunc(accumulator / period);
    // No rate, a negative one or nothing due yet (NaN included).
    if (!(due >= 1.0f))
        return true;
    // Only the periods that spawn are taken off; the clamp catches float error that would leave a
    // slightly negative rest.
    accumulator -= period * due;
    if (!(accumulator >= 0.0f))
        accumulator = 0.0f;
    // The surplus above kMaxSpawnsPerTick has already been subtracted, so it is dropped, not
    // carried over: a rate of 1000 with 100 ms added up gives due 100, spawns 64 and loses 36.
    spawn(due < f32(kMaxSpawnsPerTick) ? s32(due) : kMaxSpawnsPerTick);
    return true;
}

void SpawnerNode::spawn(s32 n)
{
    if (templates.isEmpty() || n <= 0)
        return;
    // A reference on itself keeps the spawner alive for the whole loop, even if a call inside lets
    // go of it.
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    static const String lifeTime("LifeTime");
    // templates is checked again on each pass, so the loop stops if it has become empty.
    for (s32 i = 0; i < n && !templates.isEmpty(); ++i)
    {
        CRandom* random = getSharedRandom();
        const s32 last = s32(templates.getSize()) - 1;
        // Without a generator the first template is always chosen; the chosen template is held by
        // reference for the same reason as self.
        RefPtr<BaseNode> chosen = RefPtr<BaseNode>::shared(templates[u32(random ? random->nextIntInRange(0, last) : 0)]);
        if (objectsProperties)
        {
            // The property set and the values below are written onto the template itself before
            // clone copies it, so the template keeps the values drawn last.
            for (u32 p = 0; p < objectsProperties->getCount(); ++p)
                chosen->setPropertyByName(objectsProperties->getNameAt(p), objectsProperties->getAt(s32(p)));
        }
        // LifeTime is truncated to an int: a draw of 1499.7 gives 1499.
        chosen->setPropertyByName(lifeTime, makeIntValue(truncateToInt(randomIn(ObjectsLifeTimeRange))));
        const f32 y = randomIn(ObjectsYDeltaRange);
        const f32 x = randomIn(ObjectsXDeltaRange);
        // X and Y are replaced by the random offsets and the template's Z is kept; the rotation
        // keeps only a random Z angle.
        chosen->setPosition(Vector3(x, y, chosen->getPosition().z));
        chosen->setRotation(Vector3(0.0f, 0.0f, randomIn(ObjectsRotationDeltaRange)));
        // Cloned with the spawner as parent, so each copy becomes one of its children.
        BaseNode* copy = chosen->clone(this, sceneManager);
        if (!copy)
            continue;
        if (IsSpawnedObjectGhost)
            copy->setGhost(true);
        // Copies are shown even when the template is hidden.
        copy->setVisible(true);
    }
}

// Templates.

void SpawnerNode::releaseTemplates()
{
    // resolveTemplates grabbed each template once per entry; one drop per entry balances that.
    for (BaseNode* node : templates)
        node->drop();
    templates.clear();
}

void SpawnerNode::setTemplateNames(const String& names)
{
    // Looked up at once only when linked to a SceneManager; otherwise the names wait for a reapply
    // or collection-change event.
    templateNames = splitNameList(names, true);
    if (SceneManager* manager = nodeCast<SceneManager>(sceneManager))
        resolveTemplates(manager->getTemplateCollection());
}

String SpawnerNode::getTemplateNames() const
{
    String joined;
    // Joined with ';', so the names a and b give "a;b", which setTemplateNames splits back.
    for (u32 i = 0; i < templateNames.getSize(); ++i)
    {
        if (i > 0)
            joined.append(';');
        joined.append(templateNames[i].getName());
    }
    return joined;
}

void SpawnerNode::resolveTemplates(TemplateCollectionNode* collection)
{
    // Released first so that looking up again does not add to the held references; names the
    // collection lacks are skipped, and a name listed twice is held twice.
    releaseTemplates();
    if (!collection)
        return;
    for (NameId name : templateNames)
    {
        if (BaseNode* found = collection->getTemplate(name))
        {
            found->grab();
            templates.append(found);
        }
    }
}

bool SpawnerNode::onReapplyTemplate(CEvent* event)
{
    auto* reapply = eventCast<CReapplyTemplateEvent>(event);
    // The event's node is used when it is a SceneManager, otherwise the spawner's own scene
    // manager.
    SceneManager* manager = nodeCast<SceneManager>(reapply ? reapply->node : nullptr);
    if (!manager)
        manager = nodeCast<SceneManager>(sceneManager);
    resolveTemplates(manager ? manager->getTemplateCollection() : nullptr);
    return false;
}

bool SpawnerNode::onTemplateCollectionChanged(CEvent* event)
{
    // The loading scene announces "no collection" with a null one: the spawner then holds none.
    auto* changed = eventCast<CTemplateCollectionChangedEvent>(event);
    resolveTemplates(changed ? changed->collection : nullptr);
    return false;
}

// Copies and properties.

void SpawnerNode::setObjectsProperties(CPropertySet* properties)
{
    // Setting the held set again does nothing; otherwise the new set is grabbed before the old one
    // is dropped, and null just releases the old one.
    if (properties == objectsProperties)
        return;
    if (properties)
        properties->grab();
    if (objectsProperties)
        objectsProperties->drop();
    objectsProperties = properties;
}

void SpawnerNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const SpawnerNode* spawner = nodeCast<SpawnerNode>(other);
    if (!spawner || spawner == this)
        return;
    IsSpawnedObjectGhost = spawner->IsSpawnedObjectGhost;
    ObjectsSpawnStartDelayRange = spawner->ObjectsSpawnStartDelayRange;
    // Drawn after the delay range is copied, so the new delay comes from the copied range.
    restartDelay();
    ObjectsPerSecRange = spawner->ObjectsPerSecRange;
    ObjectsLifeTimeRange = spawner->ObjectsLifeTimeRange;
    ObjectsXDeltaRange = spawner->ObjectsXDeltaRange;
    ObjectsYDeltaRange = spawner->ObjectsYDeltaRange;
    ObjectsRotationDeltaRange = spawner->ObjectsRotationDeltaRange;
    templateNames = spawner->templateNames;
    // Templates are looked up before setEnabled; the property set below is shared with the source
    // by reference, not duplicated.
    if (SceneManager* manager = nodeCast<SceneManager>(sceneManager))
        resolveTemplates(manager->getTemplateCollection());
    setEnabled(spawner->Enabled);
    setObjectsProperties(spawner->objectsProperties);
}

void SpawnerNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    if (!templateNames.isEmpty())
        properties->setString("ObjTemplate", getTemplateNames());
    // IsSpawnedObjectGhost and Enabled default to true, so only false is written.
    if (!IsSpawnedObjectGhost)
        properties->setBool("IsSpawnedObjectGhost", false);
    if (!Enabled)
        properties->setBool("Enabled", false);
    saveRange(properties, "ObjectsSpawnStartDelayRange", ObjectsSpawnStartDelayRange, Vector2());
    saveRange(properties, "ObjectsPerSecRange", ObjectsPerSecRange, Vector2(1.0f, 1.0f));
    saveRange(properties, "ObjectsLifeTimeRange", ObjectsLifeTimeRange, Vector2(1000.0f, 1000.0f));
    saveRange(properties, "ObjectsXDeltaRange", ObjectsXDeltaRange, Vector2());
    saveRange(properties, "ObjectsYDeltaRange", ObjectsYDeltaRange, Vector2());
    saveRange(properties, "ObjectsRotationDeltaRange", ObjectsRotationDeltaRange, Vector2());
    // Written as a nested set under one key.
    if (objectsProperties)
        properties->setProperties("ObjectsProperties", objectsProperties);
}

void SpawnerNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    loadRange(properties, "ObjectsSpawnStartDelayRange", ObjectsSpawnStartDelayRange);
    // Drawn after the delay range is loaded, so the delay uses the loaded range.
    restartDelay();
    loadRange(properties, "ObjectsPerSecRange", ObjectsPerSecRange);
    loadRange(properties, "ObjectsLifeTimeRange", ObjectsLifeTimeRange);
    loadRange(properties, "ObjectsXDeltaRange", ObjectsXDeltaRange);
    loadRange(properties, "ObjectsYDeltaRange", ObjectsYDeltaRange);
    loadRange(properties, "ObjectsRotationDeltaRange", ObjectsRotationDeltaRange);
    if (PropertyRef value = properties->get("ObjectsProperties"))
    {
        CPropertySet* set = nullptr;
        // A value of another kind leaves set null and so clears the held set.
        if (value->isKindOf(PROPERTY_PROPERTIES))
            set = static_cast<const CPropertyDataProperties*>(value.get())->getValue();
        setObjectsProperties(set);
    }
    if (PropertyRef value = properties->get("ObjTemplate"))
        setTemplateNames(propertyToText(value.get()));
    // Enabled is read after the templates, so they are already looked up when setEnabled may
    // schedule the spawner.
    if (PropertyRef value = properties->get("Enabled"))
        setEnabled(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("IsSpawnedObjectGhost"))
        IsSpawnedObjectGhost = getBoolValue(value.get());
}
