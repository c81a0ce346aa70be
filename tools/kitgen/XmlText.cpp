/*
 * Builds an XML document in one string, where each call writes a whole indented line. open and
 * close push and pop a stack of element names. That stack sets the indentation depth and gives
 * close the name for the end tag. Calls must nest, because close always ends the most recently
 * opened element, and str throws while any element is still open.
 */
#include "tools/kitgen/XmlText.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

XmlText::XmlText()
{
    // The output begins with the UTF-8 byte-order mark bytes, followed by the declaration line.
    out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void XmlText::startLine()
{
    // Indents two spaces per open element, so three open elements give six spaces.
    out.append(openElements.size() * 2, ' ');
}

void XmlText::writeStart(const std::string& name, const XmlAttributes& attributes)
{
    startLine();
    out += "<" + name;
    for (const auto& [key, value] : attributes)
        out += " " + key + "=\"" + escape(value) + "\"";
}

XmlText& XmlText::open(const std::string& name, const XmlAttributes& attributes)
{
    writeStart(name, attributes);
    out += ">\n";
    // The name is pushed only after the start tag is written, so the tag itself sits at its
    // parent's depth and its children sit one level deeper.
    openElements.push_back(name);
    return *this;
}

XmlText& XmlText::leaf(const std::string& name, const XmlAttributes& attributes)
{
    writeStart(name, attributes);
    out += "/>\n";
    return *this;
}

XmlText& XmlText::textElement(const std::string& name, const XmlAttributes& attributes, const std::string& text)
{
    writeStart(name, attributes);
    out += ">" + escape(text) + "</" + name + ">\n";
    return *this;
}

XmlText& XmlText::comment(const std::string& text)
{
    startLine();
    out += "<!-- " + text + " -->\n";
    return *this;
}

XmlText& XmlText::close()
{
    if (openElements.empty())
        throw std::logic_error("XmlText: close without open");
    // The name is copied before pop_back, which destroys the string that back() refers to.
    const std::string name = openElements.back();
    openElements.pop_back();
    // Indentation is taken after the pop, so the end tag lines up with its start tag.
    startLine();
    out += "</" + name + ">\n";
    return *this;
}

XmlText& XmlText::raw(const std::string& fragment)
{
    size_t start = 0;
    while (start < fragment.size())
    {
        size_t end = fragment.find('\n', start);
        if (end == std::string::npos)
            end = fragment.size();
        // Empty lines produce nothing, including the one after a trailing newline; for example,
        // "a\n\nb\n" writes two lines.
        if (end > start)
        {
            startLine();
            out.append(fragment, start, end - start);
            out += "\n";
        }
        start = end + 1;
    }
    return *this;
}

std::string XmlText::str() const
{
    if (!openElements.empty())
        throw std::logic_error("XmlText: unclosed element " + openElements.back());
    return out;
}

std::string XmlText::escape(const std::string& text)
{
    std::string result;
    for (char c : text)
    {
        switch (c)
        {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += c;
        }
    }
    return result;
}

std::string num(double value)
{
    // Values within 1e-9 of an integer print as that integer, so 2.0000000001 gives "2".
    if (std::fabs(value - std::round(value)) < 1e-9)
        return std::to_string(static_cast<long long>(std::llround(value)));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text(buffer);
    // Trailing zeros are stripped, then a bare point: 1.250 becomes "1.25", and 0.0004 prints as
    // "0.000", which becomes "0".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
