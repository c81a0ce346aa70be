// The game's settings and player data in the profile store: the keys, their defaults in the
// common set (shared by the players of the account) and in every player's set, and the small
// accessors of player keys. A setting changed during play is saved with its player at once.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class CProfile;
class CProfileStore;
class CPropertySet;

namespace SettingKey
{
// Common and player sets.
inline constexpr const char* FullScreen = "FullScreen";
inline constexpr const char* WindowsCursor = "WindowsCursor";
inline constexpr const char* SoundOn = "SoundOn";
inline constexpr const char* MusicOn = "MusicOn";
inline constexpr const char* SoundVolume = "SoundVolume";
inline constexpr const char* MusicVolume = "MusicVolume";
// Common set only.
inline constexpr const char* VSync = "VSync";
inline constexpr const char* AntiAlias = "AntiAlias";
inline constexpr const char* VideoDriver = "VideoDriver";
// Player sets only.
inline constexpr const char* MaxUnlockedLevelIndex = "MaxUnlockedLevelIndex";
inline constexpr const char* LevelIndex = "LevelIndex";
inline constexpr const char* FirstPassedLevelNum = "FirstPassedLevelNum";
inline constexpr const char* AlreadyAllowedBuildings = "AlreadyAllowedBuildings";
inline constexpr const char* PlayFirstLevel = "PlayFirstLevel";
inline constexpr const char* ShowTutorialOn = "ShowTutorialOn";
inline constexpr const char* ShowTipsOn = "ShowTipsOn";
inline constexpr const char* ShowTutorialLevel = "ShowTutorialLevel";
inline constexpr const char* ShowFinalCredits = "ShowFinalCredits";
inline constexpr const char* AutoWideMode = "AutoWideMode";
inline constexpr const char* CurrentMapRotation = "CurrentMapRotation";
inline constexpr const char* HeroicMode = "HeroicMode";
// Player keys without a default: absent until first written.
inline constexpr const char* Ranks = "Ranks";
inline constexpr const char* TutorialSkip = "TutorialSkip";
} // namespace SettingKey

// Fills the store's common and player default sets; called before the profile files are loaded.
void registerSettingsDefaults(CProfileStore* store);

// The game object's application's profile store, or null.
CProfileStore* getProfileStore();
// The selected player's set, or null.
CProfile* getSelectedPlayer();
// The selected player's set, else the player defaults (what start-up reads before a player exists).
CPropertySet* getPlayerOrDefaults();
// The selected player's set, else the common set (what the sound settings read).
CPropertySet* getPlayerOrCommon();

// A float setting; 0 when absent or of another type.
f32 getFloatSetting(const CPropertySet* settings, const char* name);

// What the sound and music settings ask of the sound groups: groups 0 and 2 (effects) and 3
// (speech) follow the sound volume, group 1 the music volume; while a voice plays (ducking) the
// effects and the music are lowered by the global configuration's throttle values.
struct GSoundTargets
{
    f32 effects = 0.0f;
    f32 speech = 0.0f;
    f32 music = 0.0f;
    s32 fadeDuration = 500; // ms
    bool soundOn = false;
};
GSoundTargets computeSoundTargets(const CPropertySet* settings, bool ducking, f32 soundsThrottle,
                                  f32 musicThrottle);

// Without a selected player the readers give false and the writers do nothing; a writer saves
// the player's profile file.
bool isHeroicMode();
void setHeroicMode(bool value);
bool isTutorialSkipped();
void setTutorialSkipped(bool value);

// The "Ranks" text: medals per level, entry i for level index i. Every run that starts at '-' or
// a digit is one number, every other character separates.
Array<s32> parseRanks(const String& text);
// The numbers joined by ';'.
String formatRanks(const Array<s32>& ranks);
