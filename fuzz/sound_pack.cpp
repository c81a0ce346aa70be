// Loads arbitrary bytes as a sound pack through the content manager and registers its cues with a
// sound manager, which then runs an update.
#include "ContentFuzzSupport.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/content/SoundPack.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::World& world = fuzzsupport::world();
    RefPtr<CContentManager> manager(
        new CContentManager(world.driver.get(), world.fileSystem.get(), world.processors.get()));
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    RefPtr<IReadFile> file(new CMemoryReadFile(copy, s32(size), StringW(u"sounds/pack.xml"), true));
    RefPtr<SoundPack> pack(loadContentFromFileAs<SoundPack>(manager.get(), file.get()));
    if (pack)
    {
        RefPtr<CSoundManager> sounds(new CSoundManager(nullptr, nullptr));
        pack->registerCues(sounds.get());
        for (SoundCue* cue : pack->getCues())
            sounds->play(cue->getName(), false, 0);
        sounds->update(20);
    }
    manager->clearCache();
    return 0;
}
