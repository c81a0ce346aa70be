// The game's services as the level world reaches them; each null before the game has made it.
#pragma once

#include "engine/core/NameId.h"

class BaseNode;
class CSoundManager;
class GGlobalConfig;

const GGlobalConfig* globalConfig();
CSoundManager* soundManager();
// Plays a cue of the game's sound manager; nothing before it exists. An exclusive cue is not
// started again while it plays.
void playWorldCue(NameId cue, bool exclusive = false);
// The state on the node and its direct children, with the control nodes' fallback; nothing for null.
void setGroupState(BaseNode* node, NameId state);
