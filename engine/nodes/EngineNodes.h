// The engine's node library (sprites, texts, controls, lists, ...) as the node factory knows it.
#pragma once

class CNodeFactory;

// Registers every node class of engine/nodes under the name scene files give it, in a fixed order.
// The node factory itself (engine/scene) knows only the scene layer's classes; the service registry
// calls this on the factory it makes, before any game class, so that no game class can take an
// engine name. Message boxes are made by the scene manager only, never from a scene file: unless
// hooks are installed already, this installs the scene manager's message-box hooks.
void registerEngineNodeClasses(CNodeFactory* factory);
