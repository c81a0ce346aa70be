// Loads arbitrary bytes as a scene file through the content manager and its "snod" processor. The
// file system hands the same bytes out for every scene file the document references through "File",
// so references to itself, to other names and nested ones meet the loop refusal, the node budget and
// the depth limit; every state item class, the polygon node, the engine node library and the game's
// own nodes are registered.
#include "DiscardLog.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/nodes/EngineNodes.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/PolygonNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "engine/scene/SetProps.h"
#include "engine/scene/SetStates.h"
#include "game/nodes/CircleScrollNode.h"
#include "game/nodes/ParallaxNode.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/RectangleNode.h"
#include "game/nodes/VideoNode.h"

#include <cstdint>

namespace
{
// Serves the current input for every ".qscn" name, a bounded number of times per input.
class InputFileSystem : public CFileSystem
{
public:
    IReadFile* createAndOpenFile(const StringW& path) override
    {
        if (opens >= 64 || path.length() < 5 || !(path.subString(path.length() - 5, 5) == u".qscn"))
            return nullptr;
        ++opens;
        // Read in place: the reader never writes, and libFuzzer reports a target that does.
        return new CMemoryReadFile(const_cast<uint8_t*>(data), s32(size), path, false);
    }

    const uint8_t* data = nullptr;
    size_t size = 0;
    u32 opens = 0;
};

struct World
{
    World()
    {
        discardLog();
        // As at start-up: content value types and the random generator come from the registry.
        CServiceRegistry::getInstance();
        registerEngineNodeClasses(factory.get());
        factory->registerNodeClass(StringW(u"PolygonNode"), &createNodeOf<PolygonNode>);
        factory->registerNodeClass(StringW(u"GRectangleNode"), &createNodeOf<GRectangleNode>);
        factory->registerNodeClass(StringW(u"GParallaxNode"), &createNodeOf<GParallaxNode>);
        factory->registerNodeClass(StringW(u"GCircleScrollNode"), &createNodeOf<GCircleScrollNode>);
        factory->registerNodeClass(StringW(u"GProgressBarWithCheckpointsNode"),
                                   &createNodeOf<GProgressBarWithCheckpointsNode>);
        factory->registerNodeClass(StringW(u"GVideoNode"), &createNodeOf<GVideoNode>);
        factory->registerNodeClass(StringW(u"GVideoSpriteNode"), &createNodeOf<GVideoSpriteNode>);
        factory->registerAnimationItem(StringW(u"KeyFrame"), &createAnimationItemOf<KeyFrame>);
        factory->registerAnimationItem(StringW(u"SetProps"), &createAnimationItemOf<SetProps>);
        factory->registerAnimationItem(StringW(u"SetStates"), &createAnimationItemOf<SetStates>);
        registerSceneNodeProcessor(processors.get(), factory.get());
        // Inputs that multiply nodes through "File" would each make the full budget of a real load;
        // a smaller one reaches the same refusals many times faster.
        CSceneFile::setNodeBudget(64);
        // Every input is served again for each name it references: four levels reach the refusal
        // of deeper nesting without reading 32 documents per execution.
        CSceneFile::setFileDepthLimit(4);
    }

    RefPtr<CNodeFactory> factory{new CNodeFactory()};
    RefPtr<InputFileSystem> fileSystem{new InputFileSystem()};
    RefPtr<CContentProcessorsManager> processors{new CContentProcessorsManager(nullptr, fileSystem.get())};
    RefPtr<CContentManager> manager{new CContentManager(nullptr, fileSystem.get(), processors.get())};
};

World& world()
{
    static World* instance = new World();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    World& w = world();
    w.fileSystem->data = data;
    w.fileSystem->size = size;
    w.fileSystem->opens = 0;
    CContentObject* object = w.manager->load(ContentType::SceneNode, StringW(u"scenes/fuzz.qscn"), false);
    if (object && object->getContentType() == ContentType::SceneNode)
    {
        // The manager handed out a copy of the cached prototype; enter its states once.
        BaseNode* root = static_cast<BaseNode*>(object);
        for (auto it = root->getStates().begin(); it != root->getStates().end(); ++it)
            root->setState(it.node->key, nullptr, NameId());
    }
    if (object)
        object->drop();
    w.manager->clearCache();
    return 0;
}
