// The shared names, defined in the order in which they are interned: a translation unit
// initialises its globals in definition order.
#include "game/shell/GameNames.h"

namespace GameNames
{
// A NameId defined in another translation unit may be constructed before or after these, so code
// there that reads these names during its own static initialisation can find them not yet
// constructed. Within this file, moving a definition moves its place in the interning order.
const NameId TutorialWindow("TutorialWindow");
const NameId ButtonMissed("ButtonMissed");
const NameId ButtonClick("ButtonClick");
const NameId ButtonOver("ButtonOver");
const NameId MenuMusic("MenuMusic");
const NameId MainMenuAmbient("MainMenuAmbient");
const NameId Building("Building");
const NameId Destroying("Destroying");
const NameId AlmostEnd("AlmostEnd");
const NameId LevelCompleted("LevelCompleted");
const NameId Income("Income");
const NameId WorkersTrained("WorkersTrained");
const NameId Broken("Broken");
const NameId Fire("Fire");
const NameId Salute("Salute");
const NameId Applause("Applause");
const NameId ObjectiveComplete("ObjectiveComplete");
const NameId SoundVolumeChange("SoundVolumeChange");
// The tutorial window variants are defined here, after the sound cues, though the header lists
// them with TutorialWindow.
const NameId TutorialWindowQuest("TutorialWindowQuest");
const NameId TutorialWindowSmall("TutorialWindowSmall");
const NameId TutorialWindowQuestSmall("TutorialWindowQuestSmall");
const NameId Up1("Up1");
const NameId Up2("Up2");
const NameId SkipTutorialButton("SkipTutorialButton");
const NameId Norm("Norm");
const NameId Anim("Anim");
const NameId Highlight("Highlight");
const NameId Fight("Fight");
const NameId Panic("Panic");
const NameId Reflect("Reflect");
const NameId Default("Default");
// isQuestToolItem in GameUtilities matches exactly these four; a new quest tool must be added to
// its list as well.
const NameId QuestHammer("QuestHammer");
const NameId QuestAxe("QuestAxe");
const NameId QuestPickAxe("QuestPickAxe");
const NameId QuestGardenScissors("QuestGardenScissors");
// resourceLimits caps Gold, Materials, Crystal and Food only; Money, Guests and Stone have no
// entry there.
const NameId Materials("Materials");
const NameId Gold("Gold");
const NameId Money("Money");
const NameId Guests("Guests");
const NameId Stone("Stone");
const NameId Crystal("Crystal");
const NameId Food("Food");
const NameId BurstGold("BurstGold");
const NameId BurstMoney("BurstMoney");
const NameId MenuButton("MenuButton");
const NameId HelpButton("HelpButton");
const NameId ButtonReset("ButtonReset");
// Value is a StringW, not a NameId: it is compared as attribute text, not as an interned integer.
const StringW Value(u"Value");
const NameId Player1("Player1");
} // namespace GameNames
