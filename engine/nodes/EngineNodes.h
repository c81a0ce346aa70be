// The engine's node library (sprites, texts, controls, lists, ...) as the node factory knows it.
#pragma once

class CNodeFactory;

// Registers every node class of engine/nodes under the name scene files give it. The node factory
// itself (engine/scene) knows only the scene layer's classes; the service registry calls this on
// the factory it makes.
void registerEngineNodeClasses(CNodeFactory* factory);
