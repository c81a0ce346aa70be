// CSceneNodeProcessor: the "snod" content processor.
#include "engine/scene/SceneNodeProcessor.h"

#include "engine/content/ContentProcessorsManager.h"
#include "engine/io/FileSystem.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/VideoDriver.h"

CSceneNodeProcessor::CSceneNodeProcessor(IFileSystem* files, IVideoDriver* driver, CNodeFactory* factory)
    : fileSystem(files), videoDriver(driver), nodeFactory(factory)
{
    // Each non-null service gets one reference here. The destructor drops them in the reverse
    // order.
    if (fileSystem)
        fileSystem->grab();
    if (videoDriver)
        videoDriver->grab();
    if (nodeFactory)
        nodeFactory->grab();
}

CSceneNodeProcessor::~CSceneNodeProcessor()
{
    if (nodeFactory)
        nodeFactory->drop();
    if (videoDriver)
        videoDriver->drop();
    if (fileSystem)
        fileSystem->drop();
}

CContentObject* CSceneNodeProcessor::load(CContentManager* manager, IReadFile* file, const ContentRef& ref)
{
    // Parsing and node creation are left to the scene file loader, which is given the held file
    // system and factory. A null result passes straight back to the caller.
    return CSceneFile::loadDocument(manager, fileSystem, file, ref, nodeFactory);
}

bool CSceneNodeProcessor::save(CContentManager* manager, CContentObject* object, IWriteFile* file,
                               const void*)
{
    // Null objects and content of any other type are refused before the static cast to BaseNode.
    if (!object || object->getContentType() != ContentType::SceneNode)
        return false;
    return CSceneFile::saveDocument(manager, fileSystem, static_cast<BaseNode*>(object), file);
}

void registerSceneNodeProcessor(CContentProcessorsManager* manager, CNodeFactory* factory)
{
    if (!manager)
        return;
    CSceneNodeProcessor* processor =
        new CSceneNodeProcessor(manager->getFileSystem(), manager->getVideoDriver(), factory);
    manager->registerProcessor(processor);
    // Once registered, the processor lives on the manager's reference. The one held from creation
    // is given up here.
    processor->drop();
}
