// A node tree read from scene-file text held in memory, through the given factory (null: the
// registry's), as the content manager would read a ".qscn" file.
#pragma once

#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"

#include <cstring>
#include <string>

inline RefPtr<BaseNode> parseSceneText(const std::string& text, CNodeFactory* factory = nullptr,
                                       const char16_t* name = u"memory.qscn")
{
    RefPtr<CFileSystem> fileSystem(new CFileSystem());
    auto* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(name), true));
    return RefPtr<BaseNode>(
        CSceneFile::loadDocument(nullptr, fileSystem.get(), file.get(), ContentRef(), factory));
}
