// The engine's content processors, registered in their fixed order.
#pragma once

class CContentProcessorsManager;
class IAudioDriver;
class IFileSystem;
class IVideoDriver;

// Registers "itex", "atex", "atxc", "imag", "font", "prtc", "pemt" and "isnd" in that order; the
// manager keeps the only reference to each.
void registerEngineContentProcessors(CContentProcessorsManager* manager, IVideoDriver* videoDriver,
                                     IAudioDriver* audioDriver, IFileSystem* fileSystem);
