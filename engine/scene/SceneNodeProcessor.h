// Content "snod": scene files loaded into node trees through the node factory, and node trees
// written back as scene files.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/io/ContentTypes.h"

class CContentProcessorsManager;
class CNodeFactory;
class IFileSystem;
class IVideoDriver;

class CSceneNodeProcessor : public IContentProcessor
{
public:
    // Takes one reference to each non-null service; a null factory means the service registry's.
    CSceneNodeProcessor(IFileSystem* fileSystem, IVideoDriver* videoDriver, CNodeFactory* factory);
    ~CSceneNodeProcessor() override;
    CSceneNodeProcessor(const CSceneNodeProcessor&) = delete;
    CSceneNodeProcessor& operator=(const CSceneNodeProcessor&) = delete;

    u32 getContentType() const override { return ContentType::SceneNode; }
    // The root node with its subtree, or null for a file that cannot be read, a root of no known
    // class or a file that is already being read (a "File" loop).
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override;
    bool save(CContentManager* manager, CContentObject* object, IWriteFile* file,
              const void* options) override;
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

private:
    IFileSystem* fileSystem = nullptr;
    IVideoDriver* videoDriver = nullptr;
    CNodeFactory* nodeFactory = nullptr;
};

// Registers a "snod" processor with the manager's file system and video driver (the manager keeps
// the only reference).
void registerSceneNodeProcessor(CContentProcessorsManager* manager, CNodeFactory* factory);
