// CSceneFile: reading and writing node trees as "SceneNode" elements.
#include "engine/scene/SceneFile.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/io/ContentTypes.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"

#include <utility>

namespace
{
// Element and attribute names of the scene format, compared with the reader's names.
const StringW kSceneNode(u"SceneNode");
const StringW kUses(u"Uses");
const StringW kAtlasCollection(u"AtlasTextureCollection");
const StringW kProperties(u"Properties");
const StringW kStates(u"States");
const StringW kState(u"State");
const StringW kType(u"Type");
const StringW kClassOverride(u"ClassOverride");
const StringW kFile(u"File");
const StringW kValue(u"Value");
const StringW kName(u"Name");
const StringW kNextState(u"NextState");
const StringW kBaseNode(u"BaseNode");

// Main thread only, like all loading.
Array<StringW> filesBeingRead;
// How many loadNodeContent calls are running, referenced files included; compared with
// kMaxNodeDepth.
u32 nodeDepth = 0;
// Nodes made for the outermost document being read, referenced files and their copies included.
u32 nodesMade = 0;
// The setters cap both limits at the class maxima.
u32 nodeBudget = CSceneFile::kMaxNodesPerDocument;
u32 fileDepthLimit = CSceneFile::kMaxFileDepth;
// Cleared with nodesMade when an outermost document starts, so the warning is logged once per
// document.
bool budgetReported = false;
// The set a node's properties are read into, kept between nodes; taken while in use, so that a
// load started from inside loadProperties makes its own.
RefPtr<CPropertySet> spareProperties;

u32 countNodes(const BaseNode* node)
{
    // The node plus all its descendants: a root with two children, one of which has a child,
    // counts 4.
    u32 count = 1;
    for (const BaseNode* child : node->getChildren())
        count += countNodes(child);
    return count;
}

// True while the outermost document may still grow; logs once when it may not.
bool withinBudget()
{
    if (nodesMade < nodeBudget)
        return true;
    if (!budgetReported)
    {
        CLogger::getInstance()->log("Scene file makes too many nodes; the rest are left out", 3);
        budgetReported = true;
    }
    return false;
}

// Counts nodes about to be kept when they all fit; otherwise none are kept and the budget is spent.
bool takeFromBudget(u32 nodes)
{
    // nodesMade <= nodeBudget is tested first, so the subtraction cannot wrap if setNodeBudget
    // lowered the budget during a load. Example: budget 100, 90 made, 15 asked: 15 > 10, so none
    // are kept.
    if (nodesMade <= nodeBudget && nodes <= nodeBudget - nodesMade)
    {
        nodesMade += nodes;
        return true;
    }
    // Spending the rest makes every later withinBudget call fail for this document.
    nodesMade = nodeBudget;
    withinBudget();
    return false;
}

CNodeFactory* factoryOrDefault(CNodeFactory* factory)
{
    return factory ? factory : getSharedNodeFactory();
}

CContentManager* managerOf(const BaseNode* node)
{
    return node->getSource().owner;
}

// The attributes of a "SceneNode" element that loading reads, found in one pass; absent ones are
// the empty string.
struct NodeAttributes
{
    const StringW* file;
    const StringW* classOverride;
    const StringW* type;
};

NodeAttributes nodeAttributes(IXMLReader* reader)
{
    static const StringW* const names[] = {&kFile, &kClassOverride, &kType};
    s32 found[3];
    findFirstAttributes(reader, names, found);
    return NodeAttributes{&reader->getAttributeValue(u32(found[0])),
                          &reader->getAttributeValue(u32(found[1])),
                          &reader->getAttributeValue(u32(found[2]))};
}

// A new node of the class the element names: "ClassOverride" when the factory knows it, else "Type".
BaseNode* createNodeFor(CNodeFactory* factory, const NodeAttributes& attributes, const ContentRef& ref)
{
    BaseNode* node = nullptr;
    // An empty or unknown ClassOverride falls back to Type; the result is null when the factory
    // knows neither.
    if (!attributes.classOverride->empty())
        node = factory->createNode(*attributes.classOverride, ref);
    if (!node)
        node = factory->createNode(*attributes.type, ref);
    return node;
}

// Reads past the rest of the "SceneNode" element the reader stands in.
void skipNodeElement(IXMLReader* reader)
{
    // The element the reader stands in counts as open; callers call this only for a non-empty one.
    u32 open = 1;
    while (open > 0 && reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // An empty nested element has no end of its own, so it is not counted as open.
        if (type == XmlNodeType::Element && reader->getNodeName() == kSceneNode && !reader->isEmptyElement())
            ++open;
        else if (type == XmlNodeType::ElementEnd && reader->getNodeName() == kSceneNode)
            --open;
    }
}

bool isSeparator(wchar c)
{
    return c == u'/' || c == u'\\';
}

// The path with '/' between its parts and its "." and ".." parts applied, so that two spellings of
// one file compare equal. Written in place: the result is never longer than the path.
StringW normalisedPath(const StringW& path)
{
    const u32 length = path.length();
    StringW result;
    wchar* out = result.overwrite(length);
    u32 used = 0;
    // A leading separator becomes the root "/", which ".." never removes.
    if (length > 0 && isSeparator(path[0]))
        out[used++] = u'/';
    const u32 root = used;
    u32 start = 0;
    // k == length acts as a final separator, so the last part is handled too.
    for (u32 k = 0; k <= length; ++k)
    {
        if (k < length && !isSeparator(path[k]))
            continue;
        const wchar* part = path.c_str() + start;
        const u32 partLength = k - start;
        start = k + 1;
        // Empty parts from doubled separators and "." parts are dropped.
        if (partLength == 0 || (partLength == 1 && part[0] == u'.'))
            continue;
        // The last part kept starts after the last '/' written past the root.
        u32 last = used;
        while (last > root && out[last - 1] != u'/')
            --last;
        // A kept ".." (one with nothing before it to cancel) is never cancelled by a later "..":
        // "../../x" stays as it is.
        const bool lastIsUp = used - last == 2 && out[last] == u'.' && out[last + 1] == u'.';
        if (partLength == 2 && part[0] == u'.' && part[1] == u'.' && used > root && !lastIsUp)
        {
            // Drops the last part and the '/' before it. Examples: "a/b/../c" gives "a/c", "x/.."
            // gives the empty path, and "a\..\..\x" gives "../x".
            used = last > root ? last - 1 : root;
            continue;
        }
        if (used > root)
            out[used++] = u'/';
        std::memcpy(out + used, part, partLength * sizeof(wchar));
        used += partLength;
    }
    result.erase(used, length - used);
    return result;
}

} // namespace

void CSceneFile::setFileDepthLimit(u32 files)
{
    fileDepthLimit = files < kMaxFileDepth ? files : kMaxFileDepth;
}

u32 CSceneFile::getFileDepthLimit()
{
    return fileDepthLimit;
}

void CSceneFile::setNodeBudget(u32 nodes)
{
    nodeBudget = nodes < kMaxNodesPerDocument ? nodes : kMaxNodesPerDocument;
}

u32 CSceneFile::getNodeBudget()
{
    return nodeBudget;
}

const Array<StringW>& CSceneFile::getFilesBeingRead()
{
    return filesBeingRead;
}

BaseNode* CSceneFile::loadDocument(CContentManager* manager, IFileSystem* fileSystem, IReadFile* file,
                                   const ContentRef& ref, CNodeFactory* factory)
{
    if (!fileSystem || !file)
        return nullptr;
    factory = factoryOrDefault(factory);
    if (!factory)
        return nullptr;
    // Compared in normalised form, so "a/b.xml" and "a/./b.xml" name the same file in the chain.
    StringW name = normalisedPath(file->getFileName());
    // A file already in the chain being read is refused, whether it names itself or comes back
    // through others.
    if (filesBeingRead.linearSearch(name) >= 0)
    {
        String line("Scene file refers to itself through \"File\": ");
        line.append(String(file->getFileName().c_str()));
        CLogger::getInstance()->log(line, 3);
        return nullptr;
    }
    // The chain is counted before this file joins it: with a limit of 4 and four files open, a
    // fifth is refused.
    if (filesBeingRead.getSize() >= fileDepthLimit)
    {
        String line("Scene files nested too deeply through \"File\": ");
        line.append(String(file->getFileName().c_str()));
        CLogger::getInstance()->log(line, 3);
        return nullptr;
    }
    RefPtr<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;

    // Budget and warning are reset only for the outermost document; referenced files share its
    // budget.
    if (filesBeingRead.isEmpty())
    {
        nodesMade = 0;
        budgetReported = false;
    }
    // The name and path prefix are pushed here and popped after the loop; nothing in between
    // returns early, so both always come off.
    filesBeingRead.append(name);
    if (manager)
        manager->pushPathPrefix(file->getFileName());
    BaseNode* node = nullptr;
    bool rootSeen = false;
    // The first "SceneNode" element is the root; loadNodeContent reads up to its end, and the loop
    // stops after it.
    while (!rootSeen && reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == kSceneNode)
            break;
        if (type != XmlNodeType::Element || !(reader->getNodeName() == kSceneNode))
            continue;
        rootSeen = true;
        if (!withinBudget())
            break;
        // Counted before the node is made, so a root of unknown class still uses a place.
        ++nodesMade;
        node = createNodeFor(factory, nodeAttributes(reader.get()), ref);
        if (node)
            loadNodeContent(node, reader.get(), factory);
    }
    if (manager)
        manager->popPathPrefix();
    // Removes the name appended above, which is the last in the array.
    filesBeingRead.erase(filesBeingRead.getSize() - 1);
    if (rootSeen && !node)
    {
        String line("Scene file root names no known node class: ");
        line.append(String(file->getFileName().c_str()));
        CLogger::getInstance()->log(line, 2);
    }
    // A cut file would give a tree without its later nodes, which the game could not tell from a
    // whole one.
    if (node && reader->isCutShort())
    {
        String line("Scene file is cut short: ");
        line.append(String(file->getFileName().c_str()));
        CLogger::getInstance()->log(line, 3);
        node->drop();
        node = nullptr;
    }
    return node;
}

bool CSceneFile::saveDocument(CContentManager* manager, IFileSystem* fileSystem, const BaseNode* root,
                              IWriteFile* file)
{
    if (!fileSystem || !file)
        return false;
    RefPtr<IXMLWriter> writer(fileSystem->createXMLWriter(file));
    if (!writer)
        return false;
    writer->writeXMLHeader();
    if (manager)
        manager->pushPathPrefix(file->getFileName());
    if (root)
        saveNode(root, writer.get());
    if (manager)
        manager->popPathPrefix();
    // Success only when the writer recorded no failed write; a null root still writes the header.
    return writer->getFailedWriteCount() == 0;
}

void CSceneFile::loadNodeContent(BaseNode* node, IXMLReader* reader, CNodeFactory* factory)
{
    if (!node || !reader)
        return;
    factory = factoryOrDefault(factory);
    CContentManager* manager = managerOf(node);
    // Raised for this node's children and lowered before postLoad, which runs once all of the
    // node's elements are read.
    ++nodeDepth;
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // Nested calls consume their own ends, so the first "SceneNode" end seen here closes this
        // node.
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == kSceneNode)
            break;
        if (type != XmlNodeType::Element)
            continue;
        const StringW& element = reader->getNodeName();
        if (element == kUses)
        {
            readUses(node, reader);
        }
        else if (element == kProperties)
        {
            RefPtr<CPropertySet> values(std::move(spareProperties));
            // The spare set serves only when it belongs to this node's manager; otherwise a new
            // one is made.
            if (!values || values->getOwner() != manager)
                values = RefPtr<CPropertySet>(new CPropertySet(manager));
            // Properties are applied only when the element was read without failure.
            if (values->readXml(reader, true, kProperties))
                loadProperties(node, values.get());
            // Kept for the next node unless a loader holds on to it.
            if (values->getRefCount() == 1)
            {
                // Cleared before it is kept, so the next node does not see these values.
                values->clearForReuse();
                spareProperties = std::move(values);
            }
        }
        else if (element == kStates)
        {
            readStates(node, reader, factory);
        }
        else if (element == kSceneNode)
        {
            const NodeAttributes attributes = nodeAttributes(reader);
            const StringW& file = *attributes.file;
            if (!file.empty())
            {
                // A reference needs this node's manager and room in the budget; otherwise it is
                // skipped.
                if (!manager || !withinBudget())
                    continue;
                StringW path(file);
                // Asked before loadKept, to tell a tree read just now from one cached before.
                const bool wasCached = manager->findCached(ContentType::SceneNode,
                                                           ContentRef(manager, manager->getFullPath(path)));
                bool held = false;
                CContentObject* loaded = manager->loadKept(ContentType::SceneNode, path, true, held);
                if (!loaded)
                    continue;
                // Only the scene-node processor makes "snod" content, and it makes nodes only.
                if (loaded->getContentType() != ContentType::SceneNode)
                {
                    // A held object is the cache's; only an object that is not held is released
                    // here.
                    if (!held)
                        loaded->drop();
                    continue;
                }
                auto* tree = static_cast<BaseNode*>(loaded);
                if (!held)
                {
                    // Read now and not cached: its nodes were counted as they were made.
                    node->addChild(tree);
                    // The reference from loading is released once the tree is attached.
                    tree->drop();
                    continue;
                }
                // The cache keeps the tree and the reference gets a copy, which counts too: copies
                // made at every file depth would otherwise multiply the budget. Without room for
                // one, a tree read just now goes in itself and leaves the cache; one cached before
                // is left out.
                if (takeFromBudget(countNodes(tree)))
                {
                    // handOut makes the copy; when it gives none, nothing is attached, but the
                    // budget stays spent.
                    if (CContentObject* copy = manager->handOut(tree, true))
                    {
                        node->addChild(static_cast<BaseNode*>(copy));
                        copy->drop();
                    }
                }
                else if (!wasCached)
                {
                    // Grabbed first, so the tree does not depend on the cache's reference while it
                    // leaves the cache.
                    tree->grab();
                    manager->removeFromCache(tree);
                    node->addChild(tree);
                    tree->drop();
                }
                continue;
            }
            // Tested before the child is made; a skipped element is read past together with
            // everything inside it.
            bool tooDeep = nodeDepth >= kMaxNodeDepth;
            if (tooDeep || !withinBudget())
            {
                if (tooDeep)
                    CLogger::getInstance()->log("Scene nodes nested too deeply; the deeper ones are skipped",
                                                3);
                if (!reader->isEmptyElement())
                    skipNodeElement(reader);
                continue;
            }
            ContentRef ref(manager, s32(-1));
            BaseNode* child = nullptr;
            if (factory)
            {
                // A class unknown to the factory gives a plain BaseNode, so its subtree is still
                // read rather than lost.
                child = createNodeFor(factory, attributes, ref);
                if (!child)
                    child = factory->createNode(kBaseNode, ref);
            }
            // Without any factory, the node is built directly.
            if (!child)
                child = new BaseNode(ref, nullptr, nullptr);
            // Counted whether its content loads or not, matching the withinBudget test above.
            ++nodesMade;
            node->addChild(child);
            // Attached before its content is read; the creation reference is dropped afterwards.
            loadNodeContent(child, reader, factory);
            child->drop();
        }
    }
    --nodeDepth;
    node->postLoad();
}

void CSceneFile::saveNode(const BaseNode* node, IXMLWriter* writer)
{
    // A ghost is not written, and neither is anything below it.
    if (!node || !writer || node->isGhost())
        return;
    // Only Type is written: children read through "File" are written out inline with the rest of
    // the tree, and no ClassOverride is kept.
    writer->writeElement(kSceneNode.c_str(), false, kType.c_str(), node->getTypeName().c_str());
    writer->writeLineBreak();
    RefPtr<CPropertySet> values(new CPropertySet(managerOf(node)));
    saveProperties(node, values.get());
    // A node with no saved values gets no "Properties" element.
    if (values->getCount() > 0)
        values->writeXml(writer, false, kProperties, true);
    if (!node->getStates().isEmpty())
        writeStates(node, writer);
    for (const BaseNode* child : node->getChildren())
        saveNode(child, writer);
    writer->writeClosingTag(kSceneNode.c_str());
    writer->writeLineBreak();
}

void CSceneFile::saveProperties(const BaseNode* node, CPropertySet* properties)
{
    if (node)
        node->saveProperties(properties);
}

void CSceneFile::loadProperties(BaseNode* node, const CPropertySet* properties)
{
    if (node)
        node->loadProperties(properties);
}

void CSceneFile::readUses(BaseNode* node, IXMLReader* reader)
{
    if (!node || !reader)
        return;
    CContentManager* manager = managerOf(node);
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == kUses)
            break;
        // Only "AtlasTextureCollection" children count, and only when there is a manager to load
        // them.
        if (type != XmlNodeType::Element || !(reader->getNodeName() == kAtlasCollection) || !manager)
            continue;
        StringW path(reader->getAttributeValue(kValue));
        // Loaded for its effect on the manager; this function keeps no reference.
        if (CContentObject* collection = manager->load(ContentType::AtlasCollection, path, true))
            collection->drop();
    }
}

void CSceneFile::readStates(BaseNode* node, IXMLReader* reader, CNodeFactory* factory)
{
    if (!node || !reader)
        return;
    // Each "States" element replaces the node's states rather than adding to them.
    node->clearStates();
    CContentManager* manager = managerOf(node);
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == kStates)
            break;
        if (type != XmlNodeType::Element || !(reader->getNodeName() == kState))
            continue;
        static const StringW* const names[] = {&kName, &kNextState};
        s32 found[2];
        findFirstAttributes(reader, names, found);
        // An absent Name or NextState attribute reads as empty text.
        RefPtr<CNodeState> state(new CNodeState(nameOfText(reader->getAttributeValue(u32(found[0])))));
        state->setNextState(nameOfText(reader->getAttributeValue(u32(found[1]))));
        state->readXml(reader, node->getSceneManager(), node, manager, factory);
        // The first state of a name stays; a later one is dropped here.
        node->addState(state.get());
    }
}

void CSceneFile::writeStates(const BaseNode* node, IXMLWriter* writer)
{
    if (!node || !writer)
        return;
    writer->writeElement(kStates.c_str(), false);
    writer->writeLineBreak();
    // Each state writes its own element, in the order the states container iterates.
    for (auto it = node->getStates().begin(); it != node->getStates().end(); ++it)
        it.node->value->writeXml(writer, node->getSceneManager(), managerOf(node));
    writer->writeClosingTag(kStates.c_str());
    writer->writeLineBreak();
}
