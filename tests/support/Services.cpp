// Linked into the test programs of the layers below the application: makes the service registry
// before the first test, as the application does at start-up, so that code under test finds the
// shared codecs, factories, dictionary and random generator.
#include "engine/app/ServiceRegistry.h"

namespace
{
const bool servicesMade = CServiceRegistry::getInstance() != nullptr;
} // namespace
