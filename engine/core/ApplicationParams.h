// Creation parameters of the application and of its video and audio drivers.
#pragma once

#include "engine/core/Types.h"

// The audio part of the creation parameters, handed to the audio drivers and to resetAudio.
struct CAudioDriverParams
{
    u32 audioDriverType = 0; // 0 null, 1 OpenAL
    u32 audioOption = 0;     // passed to the driver with the type
};

struct CApplicationParams
{
    // Video part: resetVideo replaces driverType .. externalWindow at once.
    u32 driverType = 0; // 0 null, 1 Direct3D 8, 2 Direct3D 9, 3 OpenGL
    s32 width = 800;    // -1 with an external window: take the window's size
    s32 height = 600;
    u32 colorBits = 16;
    bool fullScreen = false;
    bool resizable = false;
    bool stencilBuffer = false;
    bool vsync = false;
    u8 antiAlias = 0;
    bool desktopSizeInFullScreen = false;
    bool preserveFpuPrecision = false;
    void* externalWindow = nullptr; // after the own window is created it holds that window

    // Audio part: resetAudio replaces these two.
    u32 audioDriverType = 0;
    u32 audioOption = 0;

    const char* version = "0.9.5"; // never replaced by a copy

    CAudioDriverParams getAudioParams() const { return {audioDriverType, audioOption}; }

    // Copies driverType .. externalWindow from another parameter set, keeping the audio part and version.
    void assignVideoPart(const CApplicationParams& other)
    {
        driverType = other.driverType;
        width = other.width;
        height = other.height;
        colorBits = other.colorBits;
        fullScreen = other.fullScreen;
        resizable = other.resizable;
        stencilBuffer = other.stencilBuffer;
        vsync = other.vsync;
        antiAlias = other.antiAlias;
        desktopSizeInFullScreen = other.desktopSizeInFullScreen;
        preserveFpuPrecision = other.preserveFpuPrecision;
        externalWindow = other.externalWindow;
    }
};
