// A node that records the names of the states it is asked to enter, for the tests of nodes and
// scenes that put states on their children. Base is BaseNode or a node class made like it.
#pragma once

#include "engine/scene/BaseNode.h"

#include <string>
#include <vector>

template <class Base = BaseNode> class StateRecorder : public Base
{
public:
    explicit StateRecorder(BaseNode* parentNode) : Base(ContentRef(), parentNode, nullptr) {}
    void setState(NameId name, StateFallback fallback, NameId reported) override
    {
        states.push_back(name.getName().c_str());
        Base::setState(name, fallback, reported);
    }
    std::vector<std::string> states;
};
