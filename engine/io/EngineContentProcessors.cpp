/*
 * Creates each engine content processor with the drivers and services it needs and registers it
 * with the processors manager in a fixed order. Each processor starts with the one reference from
 * new. It is registered and then that reference is dropped, so the manager's own reference is what
 * keeps the processor alive.
 */
#include "engine/io/EngineContentProcessors.h"

#include "engine/io/AtlasTextureCollectionProcessor.h"
#include "engine/io/AtlasTextureProcessor.h"
#include "engine/io/ContentProcessorsManager.h"
#include "engine/io/FontProcessor.h"
#include "engine/io/ImageProcessor.h"
#include "engine/io/ImageTextureProcessor.h"
#include "engine/io/ParticleCollectionProcessor.h"
#include "engine/io/ParticleEmitterProcessor.h"
#include "engine/io/SoundProcessor.h"
#include "engine/scene/SceneNodeProcessor.h"

namespace
{
// Dropping right after registering passes ownership to the manager. Calling this before the
// manager holds its own reference would free the processor.
void add(CContentProcessorsManager* manager, IContentProcessor* processor)
{
    manager->registerProcessor(processor);
    processor->drop();
}
} // namespace

void registerEngineContentProcessors(CContentProcessorsManager* manager, IVideoDriver* videoDriver,
                                     IAudioDriver* audioDriver, IFileSystem* fileSystem, CNodeFactory* nodeFactory)
{
    // Returning before any new means that without a manager no processor is created and none is
    // left unowned.
    if (!manager)
        return;
    add(manager, new CImageTextureProcessor(videoDriver));
    add(manager, new CAtlasTextureProcessor(videoDriver));
    add(manager, new CAtlasTextureCollectionProcessor(fileSystem));
    add(manager, new CImageProcessor());
    add(manager, new CSceneNodeProcessor(fileSystem, videoDriver, nodeFactory));
    add(manager, new CFontProcessor(fileSystem, videoDriver));
    add(manager, new CParticleCollectionProcessor(fileSystem));
    add(manager, new CParticleEmitterProcessor(fileSystem));
    add(manager, new CSoundProcessor(audioDriver));
}
