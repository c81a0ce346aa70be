/*
 * Builds each engine content processor on the services given and registers it with the manager in
 * a fixed order.
 */
#include "engine/content/EngineContentProcessors.h"

#include "engine/content/AtlasTextureCollectionProcessor.h"
#include "engine/content/AtlasTextureProcessor.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/FontProcessor.h"
#include "engine/content/ImageProcessor.h"
#include "engine/content/ImageTextureProcessor.h"
#include "engine/content/ParticleCollectionProcessor.h"
#include "engine/content/ParticleEmitterProcessor.h"
#include "engine/content/SoundPackProcessor.h"
#include "engine/content/SoundProcessor.h"

namespace
{
void add(CContentProcessorsManager* manager, IContentProcessor* processor)
{
    // registerProcessor adds its own reference, so dropping the one from new leaves the manager
    // holding the only one; a processor refused as a duplicate is destroyed by this drop.
    manager->registerProcessor(processor);
    processor->drop();
}
} // namespace

void registerEngineContentProcessors(CContentProcessorsManager* manager, IVideoDriver* videoDriver,
                                     IAudioDriver* audioDriver, IFileSystem* fileSystem)
{
    // With no manager nothing is built, so nothing is left unowned.
    if (!manager)
        return;
    // Null services are passed on unchanged to each processor.
    add(manager, new CImageTextureProcessor(videoDriver));
    add(manager, new CAtlasTextureProcessor(videoDriver));
    add(manager, new CAtlasTextureCollectionProcessor(fileSystem));
    add(manager, new CImageProcessor());
    add(manager, new CFontProcessor(fileSystem, videoDriver));
    add(manager, new CParticleCollectionProcessor(fileSystem));
    add(manager, new CParticleEmitterProcessor(fileSystem));
    add(manager, new CSoundProcessor(audioDriver));
    add(manager, new CSoundPackProcessor(fileSystem));
}
