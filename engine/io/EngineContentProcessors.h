// The engine's content processors, registered in their fixed order.
#pragma once

class CContentProcessorsManager;
class CNodeFactory;
class IAudioDriver;
class IFileSystem;
class IVideoDriver;

// Registers "itex", "atex", "atxc", "imag", "snod", "font", "prtc", "pemt" and "isnd" in that order;
// the manager keeps the only reference to each. Without a node factory scene files make no nodes.
void registerEngineContentProcessors(CContentProcessorsManager* manager, IVideoDriver* videoDriver,
                                     IAudioDriver* audioDriver, IFileSystem* fileSystem,
                                     CNodeFactory* nodeFactory = nullptr);
