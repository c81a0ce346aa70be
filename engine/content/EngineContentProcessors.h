// The engine's content processors, registered in their fixed order.
#pragma once

class CContentProcessorsManager;
class IAudioDriver;
class IFileSystem;
class IVideoDriver;

// Registers "itex", "atex", "atxc", "imag", "font", "prtc", "pemt", "isnd" and "sndp" in that order; the
// manager keeps the only reference to each. Scene files ("snod") are the scene layer's: the
// application adds their processor after these (registerSceneNodeProcessor). It listens to no
// events, so its place in the list changes nothing.
void registerEngineContentProcessors(CContentProcessorsManager* manager, IVideoDriver* videoDriver,
                                     IAudioDriver* audioDriver, IFileSystem* fileSystem);
