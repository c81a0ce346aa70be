/*
 * Builds a small element tree from the kit's XML files with the engine's own XML reader, turns the
 * reader's wide text into UTF-8 std::string, and lists the kit's files and atlas frame names once
 * per process. readKitXml feeds every attribute, name and text through narrow, and kitFrameNames
 * reads each atlas description through readKitXml. Nothing here writes to the kit folder.
 */
#include "tests/assets/AssetTestSupport.h"

#include "engine/core/RefCounted.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/PathUtils.h"
#include "engine/io/XMLReader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// UTF-8 of wide text; unlike the disk form of a path, backslashes stay.
std::string narrow(const StringW& text)
{
    std::string result;
    for (u32 i = 0; i < text.length(); ++i)
    {
        // Each code unit becomes one to three bytes. For example, 0xE9 gives 0xC0|(0xE9>>6) = 0xC3
        // and then 0x80|(0xE9&0x3F) = 0xA9.
        const u32 c = text[i];
        if (c < 0x80)
        {
            result += char(c);
        }
        else if (c < 0x800)
        {
            result += char(0xC0 | (c >> 6));
            result += char(0x80 | (c & 0x3F));
        }
        else
        {
            result += char(0xE0 | (c >> 12));
            result += char(0x80 | ((c >> 6) & 0x3F));
            result += char(0x80 | (c & 0x3F));
        }
    }
    return result;
}

} // namespace

StringW wideText(const std::string& text)
{
    return fromSystemText(text.data(), text.size());
}

bool XmlElement::has(const std::string& attribute) const
{
    for (const auto& [key, value] : attributes)
        if (key == attribute)
            return true;
    return false;
}

std::string XmlElement::attr(const std::string& attribute) const
{
    for (const auto& [key, value] : attributes)
        if (key == attribute)
            return value;
    return std::string();
}

const XmlElement* XmlElement::child(const std::string& childName) const
{
    for (const XmlElement& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

void XmlElement::visit(const std::function<void(const XmlElement&, const XmlElement*)>& visitor) const
{
    // The walker is a std::function captured by reference so that it can call itself. The order is
    // pre-order: a parent is visited before any of its children.
    std::function<void(const XmlElement&, const XmlElement*)> walk = [&](const XmlElement& e, const XmlElement* parent) {
        visitor(e, parent);
        for (const XmlElement& c : e.children)
            walk(c, &e);
    };
    walk(*this, nullptr);
}

std::string kitFolder()
{
    return std::string(QRN_SOURCE_DIR) + "/assets";
}

const std::set<std::string>& kitFiles()
{
    // The set is built on the first call only. Files added to the folder after that are not seen
    // for the rest of the run.
    static const std::set<std::string> files = [] {
        std::set<std::string> result;
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(kitFolder()))
            if (entry.is_regular_file())
                result.insert(fs::relative(entry.path(), kitFolder()).generic_string());
        return result;
    }();
    return files;
}

std::string readKitFile(const std::string& relative)
{
    // A file that cannot be opened gives an empty string, because the stream yields no characters.
    std::ifstream in(kitFolder() + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

XmlElement readKitXml(const std::string& relative)
{
    const std::string bytes = readKitFile(relative);
    u8* block = new u8[bytes.size() + 1];
    std::memcpy(block, bytes.data(), bytes.size());
    RefPtr<CMemoryReadFile> file(new CMemoryReadFile(block, s32(bytes.size()), wideText(relative), true));
    RefPtr<CXMLReader> reader(new CXMLReader(file.get()));
    XmlElement document;
    // The stack holds the open element and its ancestors, each the last child of its parent. A
    // later push_back into some element's children can only move siblings that were already
    // closed, so the stored pointers stay valid.
    std::vector<XmlElement*> open{&document};
    while (reader->read())
    {
        XmlElement* current = open.back();
        switch (reader->getNodeType())
        {
        case XmlNodeType::Element:
        {
            XmlElement element;
            element.name = narrow(reader->getNodeName());
            for (u32 i = 0; i < reader->getAttributeCount(); ++i)
                element.attributes.emplace_back(narrow(reader->getAttributeName(i)), narrow(reader->getAttributeValue(i)));
            current->children.push_back(std::move(element));
            // A self-closing element gets no ElementEnd, so it is never pushed.
            if (!reader->isEmptyElement())
                open.push_back(&current->children.back());
            break;
        }
        case XmlNodeType::ElementEnd:
            // The document holder at the bottom is never popped, even when end tags outnumber
            // start tags.
            if (open.size() > 1)
                open.pop_back();
            break;
        case XmlNodeType::Text:
            // Text is added to whichever element is open, so text split around child elements is
            // joined together.
            current->text += narrow(reader->getNodeData());
            break;
        default:
            break;
        }
    }
    // Only the first top-level element is returned. A stray later one is dropped.
    return document.children.empty() ? XmlElement{} : document.children.front();
}

std::string propertyOf(const XmlElement& node, const std::string& name)
{
    // When several properties share the name, the first one wins.
    if (const XmlElement* properties = node.child("Properties"))
        for (const XmlElement& p : properties->children)
            if (p.attr("Name") == name)
                return p.attr("Value");
    return std::string();
}

std::string resolveAgainst(const std::string& base, const std::string& relative)
{
    return narrow(resolvePath(wideText(base), wideText(relative)));
}

const std::set<std::string>& kitFrameNames()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> result;
        for (const std::string& file : kitFiles())
        {
            // Only files under "atlases/" that end in ".xml" are read. Each "t" child adds its "n"
            // attribute, and duplicate names collapse in the set.
            if (file.rfind("atlases/", 0) != 0 || file.size() < 4 || file.compare(file.size() - 4, 4, ".xml") != 0)
                continue;
            for (const XmlElement& t : readKitXml(file).children)
                if (t.name == "t")
                    result.insert(t.attr("n"));
        }
        return result;
    }();
    return names;
}

bool isPictureOfKit(const std::string& name)
{
    return kitFiles().count(name) != 0 || kitFrameNames().count(name) != 0;
}
