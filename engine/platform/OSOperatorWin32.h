// Questions about the operating system and the machine, and the system clipboard.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class COSOperatorWin32 : public CRefCounted
{
public:
    // The distribution's name, then the kernel's name, release and machine, as in
    // "Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 x86_64"; empty when the system
    // reports no version.
    virtual StringW getOperatingSystemVersion();
    // Nothing for an empty text or without a clipboard.
    virtual void copyToClipboard(const StringW& text);
    // Empty without a clipboard or without text on it.
    virtual StringW getTextFromClipboard();
    // The first processor's clock; false when the system does not tell.
    virtual bool getProcessorSpeedMHz(u32* mhz);
    // Physical memory in kilobytes, into the outputs given.
    virtual bool getSystemMemory(u32* totalKB, u32* availableKB);

    // The pieces of the version text, for systems that describe themselves in these files.
    static StringW composeVersion(const char* osReleaseText, const char* kernelName,
                                  const char* kernelRelease, const char* machine);
    // The "cpu MHz" of the first processor in /proc/cpuinfo text.
    static bool parseProcessorSpeed(const char* cpuInfoText, u32* mhz);
};
