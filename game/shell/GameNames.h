// The names every game source file shares: sound cues, windows and buttons, node states,
// resources and quest items. They are interned once before the program's main function runs, so
// game code compares them as integers; the identifiers themselves are never written to a file.
#pragma once

#include "engine/core/NameId.h"
#include "engine/core/String.h"

namespace GameNames
{
// Tutorial windows.
extern const NameId TutorialWindow;
extern const NameId TutorialWindowQuest;
extern const NameId TutorialWindowSmall;
extern const NameId TutorialWindowQuestSmall;

// Sound cues.
extern const NameId ButtonMissed;
extern const NameId ButtonClick;
extern const NameId ButtonOver;
extern const NameId MenuMusic;
extern const NameId MainMenuAmbient;
extern const NameId Building;
extern const NameId Destroying;
extern const NameId AlmostEnd;
extern const NameId LevelCompleted;
extern const NameId Income;
extern const NameId WorkersTrained;
extern const NameId Broken;
extern const NameId Fire;
extern const NameId Salute;
extern const NameId Applause;
extern const NameId ObjectiveComplete;
extern const NameId SoundVolumeChange;

// Unique-upgrade types.
extern const NameId Up1;
extern const NameId Up2;

// Node states.
extern const NameId Norm;
extern const NameId Anim;
extern const NameId Highlight;
extern const NameId Fight;
extern const NameId Panic;
extern const NameId Reflect;
extern const NameId Default;

// Quest tool items.
extern const NameId QuestHammer;
extern const NameId QuestAxe;
extern const NameId QuestPickAxe;
extern const NameId QuestGardenScissors;

// Resources and their effects.
extern const NameId Materials;
extern const NameId Gold;
extern const NameId Money;
extern const NameId Guests;
extern const NameId Stone;
extern const NameId Crystal;
extern const NameId Food;
extern const NameId BurstGold;
extern const NameId BurstMoney;

// Buttons.
extern const NameId SkipTutorialButton;
extern const NameId MenuButton;
extern const NameId HelpButton;
extern const NameId ButtonReset;

// The attribute that carries a configuration element's value.
extern const StringW Value;

extern const NameId Player1;
} // namespace GameNames
