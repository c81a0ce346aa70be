#include "engine/core/RefCounted.h"

// Out of line so that the class's type information and destructor live in one place.
CRefCounted::~CRefCounted() {}
