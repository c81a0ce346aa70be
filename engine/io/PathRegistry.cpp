#include "engine/io/PathRegistry.h"

// Constant-initialised: usable from any file's start-up code, destroyed after all of it.
constinit CPathRegistry CPathRegistry::registry;
