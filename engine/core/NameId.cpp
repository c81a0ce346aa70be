/*
 * Builds names by interning their text in the process-wide registry.
 */
#include "engine/core/NameId.h"

constinit CNameRegistry CNameRegistry::instance;

NameId::NameId(const String& name) : id(CNameRegistry::getInstance().intern(name)) {}

NameId::NameId(const char* name) : NameId(String(name)) {}
