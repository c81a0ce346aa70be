/*
 * Installs the message-box hooks and then registers each engine node class with the given factory,
 * pairing the name scene files use with a creator that createNodeOf makes for that class. The hook
 * step runs first and does not depend on the factory, so it happens even when the factory is null.
 * Registration follows the order written below.
 */
#include "engine/nodes/EngineNodes.h"

#include "engine/nodes/BackButtonNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/EditNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/ParticleSystemNode.h"
#include "engine/nodes/ProgressBarNode.h"
#include "engine/nodes/SliderNode.h"
#include "engine/nodes/SoundNode.h"
#include "engine/nodes/SpawnerNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"

void registerEngineNodeClasses(CNodeFactory* factory)
{
    // Hooks installed before (a game's own box, a test's stand-in) stay.
    if (!SceneManager::getMessageBoxHooks().create)
        MessageBoxNode::installHooks();
    // A null factory leaves registration out; the hook step above has already taken effect.
    if (!factory)
        return;
    // The edit box and the list follow the check box, the tab scene, particle system, sound and
    // spawner nodes the progress bar.
    factory->registerNodeClass(StringW("SpriteNode"), &createNodeOf<SpriteNode>);
    factory->registerNodeClass(StringW("NineGridSpriteNode"), &createNodeOf<NineGridSpriteNode>);
    factory->registerNodeClass(StringW("TextNode"), &createNodeOf<TextNode>);
    factory->registerNodeClass(StringW("ButtonNode"), &createNodeOf<ButtonNode>);
    factory->registerNodeClass(StringW("BackButtonNode"), &createNodeOf<BackButtonNode>);
    factory->registerNodeClass(StringW("CheckBoxNode"), &createNodeOf<CheckBoxNode>);
    factory->registerNodeClass(StringW("EditNode"), &createNodeOf<EditNode>);
    factory->registerNodeClass(StringW("ListNode"), &createNodeOf<ListNode>);
    factory->registerNodeClass(StringW("SliderNode"), &createNodeOf<SliderNode>);
    factory->registerNodeClass(StringW("ProgressBarNode"), &createNodeOf<ProgressBarNode>);
    factory->registerNodeClass(StringW("TabSceneNode"), &createNodeOf<TabSceneNode>);
    factory->registerNodeClass(StringW("ParticleSystemNode"), &createNodeOf<ParticleSystemNode>);
    factory->registerNodeClass(StringW("SoundNode"), &createNodeOf<SoundNode>);
    factory->registerNodeClass(StringW("SpawnerNode"), &createNodeOf<SpawnerNode>);
}
