// The committed content kit as its tests see it: the files by their exact names, XML documents read
// into small trees with the engine's own reader, and paths resolved the way the engine's readers
// resolve them.
#pragma once

#include "engine/core/String.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct XmlElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    std::string text;

    bool has(const std::string& attribute) const;
    // The attribute's value, empty when it is missing.
    std::string attr(const std::string& attribute) const;
    // The first direct child of that name, or null.
    const XmlElement* child(const std::string& childName) const;
    // Every element of the tree, this one first, with its parent (null for this one).
    void visit(const std::function<void(const XmlElement&, const XmlElement*)>& visitor) const;
};

// The value of a scene node element's property of that name ("Properties" child), empty when absent.
std::string propertyOf(const XmlElement& node, const std::string& name);

// Wide text of a path, as the engine's file system takes it.
StringW wideText(const std::string& text);

// The asset folder of the source tree.
std::string kitFolder();
// Every file of the kit, relative to the asset folder with '/' between folders, exact case.
const std::set<std::string>& kitFiles();
std::string readKitFile(const std::string& relative);
// The document's root element; an element named "" when the file does not parse.
XmlElement readKitXml(const std::string& relative);
// relative resolved against the folder of base, as the content manager does with its path prefix.
std::string resolveAgainst(const std::string& base, const std::string& relative);
// The frame names of every atlas description of the kit.
const std::set<std::string>& kitFrameNames();
// A file of the kit or a frame of one of its atlases.
bool isPictureOfKit(const std::string& name);
