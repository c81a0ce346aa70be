// Loads arbitrary bytes as a content document of one type through the content manager and its
// processor, with every page, texture and emitter reference the document names loading.
#include "ContentFuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::world().load(ContentType::ParticleCollection, data, size, u"fx/all.xml");
    return 0;
}
