// What scenes and their nodes need of the application, which lives layers above them: its listener
// list, a scheduler per scene, the cursor, the clock and the sound manager. The application is the
// host (it implements this interface) and installs itself when it becomes the instance; without
// one, scene managers keep their schedulers to themselves and see no cursor.
#pragma once

#include "engine/core/SharedService.h"
#include "engine/core/Types.h"

class CEventListener;
class CScheduler;
class CSoundManager;
class CTimer;
class ICursorControl;

class ISceneHost
{
public:
    // False for null or an already registered listener. Holds no reference.
    virtual bool addListener(CEventListener* listener, s32 priority) = 0;
    virtual void removeListener(CEventListener* listener) = 0;
    // A new scheduler with one reference for the caller, not registered as a listener.
    virtual CScheduler* createScheduler() = 0;
    // Null without a window.
    virtual ICursorControl* getCursorControl() const = 0;
    // The application's clock: game time, never the wall clock.
    virtual CTimer* getTimer() const = 0;
    // Null until the application has made one.
    virtual CSoundManager* getSoundManager() const = 0;

protected:
    ~ISceneHost() = default;
};

// The installed host, or null.
inline ISceneHost* getSceneHost()
{
    return SharedService<ISceneHost>::get();
}
