/*
 * Turns SceneNodeText trees into the engine's scene XML. The setters append properties, states,
 * atlas uses and children in call order, and write walks the tree depth first. For each SceneNode
 * element it emits the uses, then the properties, then the states, then the child nodes. State
 * items are built here as finished XML strings, with their names and values escaped when built,
 * and write pastes them in raw. The node makers fill in the usual properties for each engine
 * class, and chainNavigation links sibling controls by name.
 */
#include "tools/kitgen/SceneText.h"

#include <cstdio>

// Joins the components with ';' in x, y order, each formatted by num.
std::string vec2(double x, double y)
{
    return num(x) + ";" + num(y);
}

std::string vec3(double x, double y, double z)
{
    return num(x) + ";" + num(y) + ";" + num(z);
}

// "%08x" pads to eight lower-case digits: 0x90201008 gives "90201008" and 0xFF gives "000000ff".
// The 16-byte buffer holds those digits and the terminator.
std::string argb(uint32_t colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", colour);
    return buffer;
}

namespace
{
// The name and value are escaped, while the type is used unescaped as the tag name.
std::string propertyXml(const Prop& p)
{
    return "<" + p.type + " Name=\"" + XmlText::escape(p.name) + "\" Value=\"" + XmlText::escape(p.value) + "\"/>";
}
} // namespace

StateItem setProps(const std::string& kind, const std::vector<Prop>& values)
{
    std::string xml = "<" + kind + " Type=\"SetProps\">\n";
    for (const Prop& p : values)
        xml += "  " + propertyXml(p) + "\n";
    return StateItem{xml + "</" + kind + ">"};
}

// A timeShift of 0 writes no TimeShift attribute, and g and i are left out when they are -1, their
// Key defaults. A key's values become Value0, Value1 and so on, in order.
StateItem keyFrames(const std::vector<Prop>& properties, const std::vector<Key>& keys, int timeShift)
{
    std::string xml = "<Animator Type=\"KeyFrame\"";
    if (timeShift != 0)
        xml += " TimeShift=\"" + std::to_string(timeShift) + "\"";
    xml += ">\n  <Properties>\n";
    for (const Prop& p : properties)
        xml += "    " + propertyXml(p) + "\n";
    xml += "  </Properties>\n";
    for (const Key& key : keys)
    {
        xml += "  <KeyFrame t=\"" + std::to_string(key.t) + "\"";
        if (key.g != -1)
            xml += " g=\"" + std::to_string(key.g) + "\"";
        if (key.i != -1)
            xml += " i=\"" + std::to_string(key.i) + "\"";
        for (size_t v = 0; v < key.values.size(); ++v)
            xml += " Value" + std::to_string(v) + "=\"" + XmlText::escape(key.values[v]) + "\"";
        xml += "/>\n";
    }
    return StateItem{xml + "</Animator>"};
}

// The animator starts TintColor at from. The second key, with i 0, reaches to at the given time.
// For example, fade(0x00FFFFFF, 0xFFFFFFFF, 200) goes from transparent white to opaque white in
// 200 ms.
StateItem fade(uint32_t from, uint32_t to, int milliseconds)
{
    return keyFrames({{"color", "TintColor", argb(from)}}, {{0, -1, -1, {argb(from)}}, {milliseconds, 0, -1, {argb(to)}}});
}

// The animator has no properties, only keys at 0 and at the given milliseconds, so only its length
// matters.
StateItem delay(int milliseconds)
{
    return StateItem{"<Animator Type=\"KeyFrame\" Dummy=\"1\">\n  <KeyFrame t=\"0\"/>\n  <KeyFrame t=\"" +
                     std::to_string(milliseconds) + "\"/>\n</Animator>"};
}

StateItem setStates(const std::string& kind, const std::string& state, const std::string& children)
{
    return StateItem{"<" + kind + " Type=\"SetStates\">\n  <State Name=\"" + XmlText::escape(state) + "\" Children=\"" +
                     XmlText::escape(children) + "\"/>\n</" + kind + ">"};
}

// An empty name adds no Name property. Otherwise Name is the node's first property.
SceneNodeText::SceneNodeText(std::string nodeType, const std::string& nodeName)
    : type(std::move(nodeType)), name(nodeName)
{
    if (!nodeName.empty())
        props.push_back(Prop{"string", "Name", nodeName});
}

// Each call appends, so setting the same property twice writes two entries.
SceneNodeText& SceneNodeText::prop(const std::string& propType, const std::string& propName, const std::string& value)
{
    props.push_back(Prop{propType, propName, value});
    return *this;
}

SceneNodeText& SceneNodeText::position(double x, double y, double z)
{
    return prop("vector3d", "Position", vec3(x, y, z));
}

SceneNodeText& SceneNodeText::bounds(double width, double height)
{
    return prop("vector3d", "Bounds", vec3(width, height, 0));
}

SceneNodeText& SceneNodeText::tint(uint32_t colour)
{
    return prop("color", "TintColor", argb(colour));
}

SceneNodeText& SceneNodeText::state(const NodeState& nodeState)
{
    states.push_back(nodeState);
    return *this;
}

SceneNodeText& SceneNodeText::child(const SceneNodeText& node)
{
    // The node is copied, so changes made to the caller's node afterwards do not reach this tree.
    children.push_back(node);
    return *this;
}

SceneNodeText& SceneNodeText::uses(const std::string& atlasCollection)
{
    usesList.push_back(atlasCollection);
    return *this;
}

// Empty Uses, Properties and States sections are left out entirely, and NextState is written only
// when it is set. Item XML goes in through raw, unescaped, so it must already be well formed.
void SceneNodeText::write(XmlText& xml) const
{
    xml.open("SceneNode", {{"Type", type}});
    if (!usesList.empty())
    {
        xml.open("Uses");
        for (const std::string& path : usesList)
            xml.leaf("AtlasTextureCollection", {{"Value", path}});
        xml.close();
    }
    if (!props.empty())
    {
        xml.open("Properties");
        for (const Prop& p : props)
            xml.leaf(p.type, {{"Name", p.name}, {"Value", p.value}});
        xml.close();
    }
    if (!states.empty())
    {
        xml.open("States");
        for (const NodeState& s : states)
        {
            XmlAttributes attributes{{"Name", s.name}};
            if (!s.next.empty())
                attributes.push_back({"NextState", s.next});
            xml.open("State", attributes);
            for (const StateItem& item : s.items)
                xml.raw(item.xml);
            xml.close();
        }
        xml.close();
    }
    for (const SceneNodeText& node : children)
        node.write(xml);
    xml.close();
}

// Writes this node as the root of a fresh XmlText and returns the text.
std::string SceneNodeText::document() const
{
    XmlText xml;
    write(xml);
    return xml.str();
}

SceneNodeText sprite(const std::string& name, const std::string& frame, double x, double y, double z)
{
    SceneNodeText node("SpriteNode", name);
    node.position(x, y, z);
    // An empty frame writes no AtlasTexture, which leaves the picture to be set later, for example
    // by a state.
    if (!frame.empty())
        node.prop("atlasTexture", "AtlasTexture", frame);
    return node;
}

SceneNodeText nineGrid(const std::string& name, const std::string& frame, double x, double y, double z, double width,
                       double height, const std::string& topLeftDelta, const std::string& bottomRightDelta)
{
    SceneNodeText node("NineGridSpriteNode", name);
    node.position(x, y, z).bounds(width, height);
    node.prop("atlasTexture", "AtlasTexture", frame);
    node.prop("vector2d", "TopLeftDelta", topLeftDelta).prop("vector2d", "BottomRightDelta", bottomRightDelta);
    return node;
}

SceneNodeText text(const std::string& name, const std::string& font, const std::string& content, double x, double y,
                   double z, double width, double height, int horizontalAlign, int verticalAlign, uint32_t colour)
{
    SceneNodeText node("TextNode", name);
    node.position(x, y, z).bounds(width, height).tint(colour);
    node.prop("int", "TextHAlign", std::to_string(horizontalAlign));
    node.prop("int", "TextVAlign", std::to_string(verticalAlign));
    node.prop("font", "Font", font);
    if (!content.empty())
        node.prop("stringw", "Text", content);
    return node;
}

SceneNodeText rectangle(const std::string& name, double x, double y, double z, double width, double height,
                        uint32_t fill, uint32_t border)
{
    SceneNodeText node("GRectangleNode", name);
    node.position(x, y, z).bounds(width, height);
    // A zero colour writes no property, so the border is left out when it is 0. A transparent
    // colour such as 0x00FFFFFF is still written.
    if (border)
        node.prop("color", "BorderColor", argb(border));
    if (fill)
        node.prop("color", "FillColor", argb(fill));
    return node;
}

SceneNodeText screenDim(double x, double y, double z, uint32_t fill)
{
    // The rectangle starts one screen up and left and is three screens each way: at (0, 0) it
    // covers -1024 to 2048 across and -768 to 1536 down.
    return rectangle("Dim", x - 1024, y - 768, z, 3 * 1024, 3 * 768, fill, 0);
}

void chainNavigation(const std::vector<SceneNodeText*>& controls, bool vertical)
{
    // The first control gets no Up or Left link and the last gets no Down or Right. A single
    // control gets no links at all.
    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (i > 0)
            controls[i]->prop("string", vertical ? "NavUpObjectName" : "NavLeftObjectName", controls[i - 1]->getName());
        if (i + 1 < controls.size())
            controls[i]->prop("string", vertical ? "NavDownObjectName" : "NavRightObjectName",
                              controls[i + 1]->getName());
    }
}

// The controls are taken by value, so the pointers refer to this local vector's elements and stay
// valid while chaining. The linked copies are then added.
void addChained(SceneNodeText& parent, std::vector<SceneNodeText> controls, bool vertical)
{
    std::vector<SceneNodeText*> chain;
    for (SceneNodeText& control : controls)
        chain.push_back(&control);
    chainNavigation(chain, vertical);
    for (const SceneNodeText& control : controls)
        parent.child(control);
}

SceneNodeText sceneRoot(const std::string& type, const std::string& name, double z)
{
    SceneNodeText root(type, name);
    // Only the root's z is set. Its children's own depths are added on top of it.
    root.position(0, 0, z).bounds(1024, 768);
    return root;
}
