// The registry of content processors by content type; it passes device events to the processors that
// listen for them.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/Types.h"

class IAudioDriver;
class IFileSystem;
class IVideoDriver;

class CContentProcessorsManager : public CEventListener
{
public:
    // Takes one reference to each non-null service.
    CContentProcessorsManager(IVideoDriver* videoDriver, IFileSystem* fileSystem);
    // The same, with the content processors of this layer registered on these services
    // (registerEngineContentProcessors); the application adds "snod" (registerSceneNodeProcessor).
    CContentProcessorsManager(IVideoDriver* videoDriver, IAudioDriver* audioDriver, IFileSystem* fileSystem);
    ~CContentProcessorsManager() override;

    // Events 11 to 14 replace the manager's own driver references.
    bool onEvent(CEvent* event) override;
    bool forwardEventDown(s32 mode, CEvent* event) override { return forwardEvent(mode, event); }

    // The first registered processor of the type, or null.
    virtual IContentProcessor* getProcessor(u32 type) const;
    // Adds a reference; a second processor for a registered type is refused.
    virtual void registerProcessor(IContentProcessor* processor);
    virtual bool onVideoDriverReleased(CEvent* event);
    virtual bool onVideoDriverCreated(CEvent* event);

    // Gives the event to every processor whose event mask shares a bit with it, in registration order.
    bool forwardEvent(s32 mode, CEvent* event);

    IVideoDriver* getVideoDriver() const { return videoDriver; }
    IAudioDriver* getAudioDriver() const { return audioDriver; }
    IFileSystem* getFileSystem() const { return fileSystem; }
    u32 getProcessorCount() const { return processors.getSize(); }

    CContentProcessorsManager(const CContentProcessorsManager&) = delete;
    CContentProcessorsManager& operator=(const CContentProcessorsManager&) = delete;

private:
    bool replaceAudioDriver(IAudioDriver* driver);

    IVideoDriver* videoDriver = nullptr;
    IAudioDriver* audioDriver = nullptr;
    IFileSystem* fileSystem = nullptr;
    Array<IContentProcessor*> processors;
};
