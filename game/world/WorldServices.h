// The game's services as the level world reaches them; each null before the game has made it.
#pragma once

class CSoundManager;
class GGlobalConfig;

const GGlobalConfig* globalConfig();
CSoundManager* soundManager();
