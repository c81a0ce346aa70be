// The XML form of a node tree (".qscn" scene files, content "snod"): reading a node's element with
// its properties, states, used atlas collections and children (nested or referenced through "File"),
// and writing a tree back fully expanded.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/io/ContentRef.h"

class BaseNode;
class CContentManager;
class CNodeFactory;
class CPropertySet;
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLReader;
class IXMLWriter;

class CSceneFile
{
public:
    // Nested "SceneNode" elements, counted through referenced files too; deeper ones are skipped
    // whole, so that a hostile file cannot exhaust the stack.
    static constexpr u32 kMaxNodeDepth = 200;
    // Nodes one outermost load may make, referenced files and their copies included.
    static constexpr u32 kMaxNodesPerDocument = 50000;
    // A lower budget than kMaxNodesPerDocument for every later load (a fuzz target's); larger
    // values give kMaxNodesPerDocument.
    static void setNodeBudget(u32 nodes);
    static u32 getNodeBudget();
    // Scene files referenced through "File" inside one another.
    static constexpr u32 kMaxFileDepth = 32;
    // A lower limit than kMaxFileDepth for every later load (a fuzz target's, which reaches the
    // refusal sooner); larger values give kMaxFileDepth.
    static void setFileDepthLimit(u32 files);
    static u32 getFileDepthLimit();

    // The document root: a node of the class named by "ClassOverride", else "Type" (no "BaseNode"
    // fallback), with ref as its source, filled from its element. Null when the file cannot be read,
    // names no known class, or is already being read further up (a "File" loop).
    static BaseNode* loadDocument(CContentManager* manager, IFileSystem* fileSystem, IReadFile* file,
                                  const ContentRef& ref, CNodeFactory* factory);
    // The XML header and the root's element, with the file's name as the path prefix.
    static bool saveDocument(CContentManager* manager, IFileSystem* fileSystem, const BaseNode* root,
                             IWriteFile* file);

    // Reads the node's content, the reader standing just after its "SceneNode" start tag, up to and
    // including its closing tag; then the node's postLoad. A null factory means the registry's.
    static void loadNodeContent(BaseNode* node, IXMLReader* reader, CNodeFactory* factory);
    // The node's "SceneNode" element with its properties, states and children; ghosts are left out.
    static void saveNode(const BaseNode* node, IXMLWriter* writer);

    // The node's whole property set through its class's own operations.
    static void saveProperties(const BaseNode* node, CPropertySet* properties);
    static void loadProperties(BaseNode* node, const CPropertySet* properties);

    // "Uses": each "AtlasTextureCollection" is loaded (and left to the cache).
    static void readUses(BaseNode* node, IXMLReader* reader);
    // "States": the node's states are replaced by the "State" elements; the first of a name wins.
    static void readStates(BaseNode* node, IXMLReader* reader, CNodeFactory* factory);
    static void writeStates(const BaseNode* node, IXMLWriter* writer);

    // The files being read right now, outermost first (normalised names).
    static const Array<StringW>& getFilesBeingRead();
};
