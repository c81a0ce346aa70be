// Builds scene files (".qscn"): nodes with their class, properties, states and children, and the
// state animation items (key frames, property setters, state setters) in the form the engine reads.
#pragma once

#include "tools/kitgen/XmlText.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Prop
{
    std::string type; // the value's type name: "int", "bool", "float", "color", "vector2d", ...
    std::string name;
    std::string value;
};

std::string vec2(double x, double y);
std::string vec3(double x, double y, double z);
// A colour as the engine writes it: eight lower-case hexadecimal digits of ARGB.
std::string argb(uint32_t colour);

// One animation item of a state, already in its XML form.
struct StateItem
{
    std::string xml;
};

// kind is "Animator", "StartAnimator" or "EndAnimator".
StateItem setProps(const std::string& kind, const std::vector<Prop>& values);
struct Key
{
    int t = 0;
    int i = -1; // -1 hold, 0 linear, 1 to 30 eased
    int g = -1; // jump back to this key when reached
    std::vector<std::string> values;
};
// A key-frame animator over the properties (their values in the Prop are the start values).
StateItem keyFrames(const std::vector<Prop>& properties, const std::vector<Key>& keys, int timeShift = 0);
// A fade of the node's TintColor from one colour to another, linear over the time.
StateItem fade(uint32_t from, uint32_t to, int milliseconds);
// A timing-only animator that reports after the given milliseconds.
StateItem delay(int milliseconds);
// Puts a state on the named descendants (all direct children when children is empty).
StateItem setStates(const std::string& kind, const std::string& state, const std::string& children);

struct NodeState
{
    NodeState(std::string stateName, std::vector<StateItem> stateItems, std::string nextState = {})
        : name(std::move(stateName)), items(std::move(stateItems)), next(std::move(nextState))
    {
    }

    std::string name;
    std::vector<StateItem> items;
    std::string next;
};

class SceneNodeText
{
public:
    SceneNodeText(std::string type, const std::string& name);

    SceneNodeText& prop(const std::string& type, const std::string& name, const std::string& value);
    SceneNodeText& position(double x, double y, double z);
    SceneNodeText& bounds(double width, double height);
    SceneNodeText& tint(uint32_t colour);
    SceneNodeText& state(const NodeState& state);
    SceneNodeText& child(const SceneNodeText& node);
    SceneNodeText& uses(const std::string& atlasCollection);

    const std::string& getName() const { return name; }
    void write(XmlText& xml) const;
    // The node as a whole scene file.
    std::string document() const;

private:
    std::string type;
    std::string name;
    std::vector<std::string> usesList;
    std::vector<Prop> props;
    std::vector<NodeState> states;
    std::vector<SceneNodeText> children;
};

// Node makers for the engine's classes.
SceneNodeText sprite(const std::string& name, const std::string& frame, double x, double y, double z);
SceneNodeText nineGrid(const std::string& name, const std::string& frame, double x, double y, double z, double width,
                       double height, const std::string& topLeftDelta, const std::string& bottomRightDelta);
SceneNodeText text(const std::string& name, const std::string& font, const std::string& content, double x, double y,
                   double z, double width, double height, int horizontalAlign, int verticalAlign, uint32_t colour);
SceneNodeText rectangle(const std::string& name, double x, double y, double z, double width, double height,
                        uint32_t fill, uint32_t border);
// The dimming of the screen below a modal layer: the 1024 x 768 screen whose corner is at (x, y) and a
// screen's width and height more on each side, so that the strips beside the picture in a wide
// window are dimmed too.
SceneNodeText screenDim(double x, double y, double z, uint32_t fill);
// Arrow-key navigation along a row or column of sibling controls, in the order given: each control's
// Up and Down (vertical) or Left and Right names its neighbours. Set before the controls are added.
void chainNavigation(const std::vector<SceneNodeText*>& controls, bool vertical);
// Chains a row or column of controls as above and adds them to parent in that order.
void addChained(SceneNodeText& parent, std::vector<SceneNodeText> controls, bool vertical);
// A scene root above the scene below it: its parts draw from depth z on, over that scene.
SceneNodeText sceneRoot(const std::string& type, const std::string& name, double z);
