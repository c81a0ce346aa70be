// Builds the kit's XML documents as UTF-8 text with a byte-order mark (the engine's reader keys the
// encoding on it), one element per line, indented by nesting.
#pragma once

#include <string>
#include <utility>
#include <vector>

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

class XmlText
{
public:
    XmlText();

    // An element with content: close() ends it.
    XmlText& open(const std::string& name, const XmlAttributes& attributes = {});
    // An element without content.
    XmlText& leaf(const std::string& name, const XmlAttributes& attributes = {});
    // An element holding only text.
    XmlText& textElement(const std::string& name, const XmlAttributes& attributes, const std::string& text);
    XmlText& comment(const std::string& text);
    XmlText& close();
    // Text already formed as XML, inserted at the current indentation, one line per line.
    XmlText& raw(const std::string& fragment);

    // The document; every element must have been closed.
    std::string str() const;

    static std::string escape(const std::string& text);

private:
    void startLine();
    void writeStart(const std::string& name, const XmlAttributes& attributes);

    std::string out;
    std::vector<std::string> openElements;
};

// Number text as the kit writes it: integers without a point, others with up to three decimals.
std::string num(double value);
