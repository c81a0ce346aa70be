// The application without a window: null video and audio drivers, no messages, always active.
// The engine runs on it headless (tests, tools, servers) as it runs on the platform's window.
#pragma once

#include "engine/app/Application.h"

class CNullApplication : public CApplication
{
public:
    // Builds the file system, the drivers the parameters name and the subsystems.
    explicit CNullApplication(const CApplicationParams& params, IClockSource* clock = nullptr);

    // Only the null driver types (0) can be made here; others fail with the driver's message.
    bool resetVideo(const CApplicationParams& params) override;
    bool resetAudio(const CAudioDriverParams& params) override;
    // Closing ends the main loop at the next step, after the quit event.
    void closeDevice() override;

protected:
    bool createVideoDriver();
    bool createAudioDriver();
};

// The factory CApplication::getInstance uses until the platform layer installs its own: the
// application becomes the instance when it has a video driver or was asked for none (type 0).
CApplication* createNullApplication(const CApplicationParams& params);
