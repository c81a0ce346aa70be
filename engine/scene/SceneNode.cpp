// SceneNode: the scene's own scheduler, its place in the scene chain and the scene changes.
#include "engine/scene/SceneNode.h"

#include "engine/content/ContentManager.h"
#include "engine/io/ContentTypes.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneManager.h"

SceneNode::SceneNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

SceneNode::~SceneNode() = default;

const PropertyTable& SceneNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(ControlNode::getPropertyTable(), {});
    return table;
}

BaseNode* SceneNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<SceneNode>(this, parentNode, manager);
}

const StringW& SceneNode::getTypeName() const
{
    static const StringW name("SceneNode");
    return name;
}

const StringW& SceneNode::getClassName() const
{
    return getTypeName();
}

s32 SceneNode::getTypeId() const
{
    return TypeId;
}

bool SceneNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

bool SceneNode::onStateFinished(CEvent* event)
{
    // The control's own handling comes first, and only a state end it leaves unhandled goes up the
    // tree.
    if (ControlNode::onStateFinished(event))
        return true;
    return forwardEventUp(DELIVER_HANDLE_THEN_UP, event);
}

NameId SceneNode::navTo()
{
    static const NameId name("NavTo");
    return name;
}

NameId SceneNode::navFrom()
{
    static const NameId name("NavFrom");
    return name;
}

NameId SceneNode::navBackTo()
{
    static const NameId name("NavBackTo");
    return name;
}

NameId SceneNode::navBackFrom()
{
    static const NameId name("NavBackFrom");
    return name;
}

bool SceneNode::pushScene(SceneNode* newScene, bool oldStaysVisible, NameId outState, NameId inState)
{
    // A scene whose manager is missing or is not a SceneManager cannot change scenes, so the call
    // is refused with false.
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    if (!newScene || !manager)
        return false;
    // The scene that gets covered is the manager's active scene, not necessarily this one. A push
    // made from a scene lower in the chain still covers the one on top.
    return manager->pushScene(manager->getActiveScene(), newScene, outState, inState, oldStaysVisible);
}

bool SceneNode::goBack(s32 steps, NameId outState, NameId inState)
{
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    if (!manager)
        return false;
    // The walk starts one below this scene and takes `steps` more links. With steps 0 the target
    // is the scene directly below; with steps 2 it is three below. If the chain ends first, the
    // target becomes null and is passed on as such.
    SceneNode* target = sceneBelow;
    for (s32 i = 0; i < steps && target; ++i)
        target = target->sceneBelow;
    return manager->popToScene(this, target, outState, inState);
}

SceneNode* SceneNode::showMessageBox(NameId templateName, const Array<StringW>& buttonTexts,
                                     const StringW& title, const StringW& body)
{
    SceneManager* manager = nodeCast<SceneManager>(sceneManager);
    if (!manager)
        return nullptr;
    return manager->showMessageBox(this, templateName, buttonTexts, title, body);
}

SceneNode* SceneNode::pushSceneFile(const StringW& path, bool oldStaysVisible, NameId outState,
                                    NameId inState)
{
    // Scene files are loaded through the content manager that loaded this scene. Without one, or
    // with an empty path, nothing is loaded and null is returned.
    CContentManager* contents = getSource().owner;
    if (path.empty() || !contents)
        return nullptr;
    CContentObject* loaded = contents->load(ContentType::SceneNode, path, true);
    if (!loaded)
        return nullptr;
    SceneNode* scene = nullptr;
    // The type is checked before the cast, because the loader may hand back content of another
    // type. In that case nothing is pushed.
    if (loaded->getContentType() == ContentType::SceneNode)
        scene = nodeCast<SceneNode>(static_cast<BaseNode*>(loaded));
    bool pushed = scene && pushScene(scene, oldStaysVisible, outState, inState);
    // The reference from load is dropped in every case, pushed or not. The returned scene carries
    // no reference for the caller.
    loaded->drop();
    return pushed ? scene : nullptr;
}

void SceneNode::stopStateOnChildren(NameId name)
{
    if (templateRoot && templateRoot->getChildCount() > 0)
    {
        // State-stop handlers may change the child lists. So each list is copied and every child
        // grabbed before any stop, which keeps the loop's nodes alive until their own stop has
        // returned. Template content is done before the direct children.
        Array<BaseNode*> held(templateRoot->getChildren());
        for (BaseNode* child : held)
            child->grab();
        for (BaseNode* child : held)
        {
            child->stopState(name, true);
            child->drop();
        }
    }
    Array<BaseNode*> held(children);
    for (BaseNode* child : held)
        child->grab();
    for (BaseNode* child : held)
    {
        child->stopState(name, true);
        child->drop();
    }
}
