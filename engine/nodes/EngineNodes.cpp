#include "engine/nodes/EngineNodes.h"

#include "engine/scene/NodeFactory.h"

void registerEngineNodeClasses(CNodeFactory* factory)
{
    if (!factory)
        return;
    // Each node class joins the list, in the order of its type id, where it is built.
}
