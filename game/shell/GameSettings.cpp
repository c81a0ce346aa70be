// Settings defaults and player accessors.
#include "game/shell/GameSettings.h"

#include "engine/app/Application.h"
#include "engine/core/TextConversions.h"
#include "engine/content/ProfileStore.h"
#include "engine/property/PropertyValues.h"
#include "game/shell/GameApplication.h"

void registerSettingsDefaults(CProfileStore* store)
{
    // A null store leaves both default sets unfilled.
    if (!store)
        return;
    // The six keys the two sets share get the same values in both, so a changed default must be
    // changed in both places.
    CProfile* common = store->getCommonDefaults();
    common->setBool(SettingKey::FullScreen, true);
    common->setBool(SettingKey::WindowsCursor, false);
    common->setBool(SettingKey::SoundOn, true);
    common->setBool(SettingKey::MusicOn, true);
    common->setFloat(SettingKey::SoundVolume, 60.0f);
    common->setFloat(SettingKey::MusicVolume, 40.0f);
    common->setBool(SettingKey::VSync, true);
    common->setInt(SettingKey::AntiAlias, 0);
    common->setInt(SettingKey::VideoDriver, 2);

    CProfile* player = store->getPlayerDefaults();
    player->setBool(SettingKey::FullScreen, true);
    player->setBool(SettingKey::WindowsCursor, false);
    player->setBool(SettingKey::SoundOn, true);
    player->setBool(SettingKey::MusicOn, true);
    player->setFloat(SettingKey::SoundVolume, 60.0f);
    player->setFloat(SettingKey::MusicVolume, 40.0f);
    // The level indices start at -1, below the first index 0.
    player->setInt(SettingKey::MaxUnlockedLevelIndex, -1);
    player->setInt(SettingKey::LevelIndex, -1);
    player->setInt(SettingKey::FirstPassedLevelNum, -1);
    player->setString(SettingKey::AlreadyAllowedBuildings, String());
    player->setBool(SettingKey::PlayFirstLevel, true);
    player->setBool(SettingKey::ShowTutorialOn, true);
    player->setBool(SettingKey::ShowTipsOn, true);
    player->setInt(SettingKey::ShowTutorialLevel, -1);
    player->setBool(SettingKey::ShowFinalCredits, false);
    player->setBool(SettingKey::AutoWideMode, true);
    player->setInt(SettingKey::CurrentMapRotation, 0);
    player->setBool(SettingKey::HeroicMode, false);
}

CProfileStore* getProfileStore()
{
    // Through the game object: asking for settings never makes an application.
    GGameApplication* game = GGameApplication::getInstance();
    // Null when there is no game object, the game object has no application, or the application
    // has no store.
    CApplication* application = game ? game->getApplication() : nullptr;
    return application ? application->getProfileStore() : nullptr;
}

CProfile* getSelectedPlayer()
{
    CProfileStore* store = getProfileStore();
    return store ? store->getSelectedProfile() : nullptr;
}

CPropertySet* getPlayerOrDefaults()
{
    CProfileStore* store = getProfileStore();
    if (!store)
        return nullptr;
    // Differs from getPlayerOrCommon only in its fallback: the player defaults instead of the
    // common set.
    if (CProfile* player = store->getSelectedProfile())
        return player;
    return store->getPlayerDefaults();
}

CPropertySet* getPlayerOrCommon()
{
    CProfileStore* store = getProfileStore();
    if (!store)
        return nullptr;
    if (CProfile* player = store->getSelectedProfile())
        return player;
    return store->getCommonProfile();
}

f32 getFloatSetting(const CPropertySet* settings, const char* name)
{
    // A null set gives 0 without a lookup.
    return settings ? getFloatValue(settings->get(name).get()) : 0.0f;
}

GSoundTargets computeSoundTargets(const CPropertySet* settings, bool ducking, f32 soundsThrottle,
                                  f32 musicThrottle)
{
    // A null set returns these initial values: volumes 0, soundOn false, fadeDuration 500.
    GSoundTargets targets;
    if (!settings)
        return targets;
    targets.soundOn = settings->getBool(SettingKey::SoundOn);
    const bool musicOn = settings->getBool(SettingKey::MusicOn);
    const f32 soundFactor = ducking ? soundsThrottle : 1.0f;
    const f32 musicFactor = ducking ? musicThrottle : 1.0f;
    // Ducking fades in 100 ms, the return to normal in 500 ms. Example: SoundVolume 60,
    // MusicVolume 40, throttles 0.5 and 0.25 while ducking give effects 0.6 × 0.5 = 0.3, speech
    // 0.6, music 0.4 × 0.25 = 0.1; without ducking 0.6, 0.6 and 0.4.
    targets.fadeDuration = ducking ? 100 : 500;
    const f32 sound = targets.soundOn ? getFloatSetting(settings, SettingKey::SoundVolume) * 0.01f : 0.0f;
    // MusicOn is read apart from SoundOn, so music keeps its volume with the sound off.
    const f32 music = musicOn ? getFloatSetting(settings, SettingKey::MusicVolume) * 0.01f : 0.0f;
    targets.effects = sound * soundFactor;
    // Speech is never throttled, so a voice keeps the full sound volume while it ducks the rest.
    targets.speech = sound;
    targets.music = music * musicFactor;
    return targets;
}

namespace
{
bool readPlayerBool(const char* key)
{
    CProfile* player = getSelectedPlayer();
    // No player or an absent key both read as false.
    return player && player->getBool(key);
}

void writePlayerBool(const char* key, bool value)
{
    CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    player->setBool(key, value);
    // Saved after every write, so a change reaches the profile file at once.
    player->save();
}
} // namespace

bool isHeroicMode()
{
    return readPlayerBool(SettingKey::HeroicMode);
}

void setHeroicMode(bool value)
{
    writePlayerBool(SettingKey::HeroicMode, value);
}

bool isTutorialSkipped()
{
    return readPlayerBool(SettingKey::TutorialSkip);
}

void setTutorialSkipped(bool value)
{
    writePlayerBool(SettingKey::TutorialSkip, value);
}

Array<s32> parseRanks(const String& text)
{
    Array<s32> ranks;
    // Empty text gives an empty array. Example: "3;-1;2" gives 3, -1, 2, and "5-3" gives 5 and -3,
    // since the '-' starts the second number.
    const char* cursor = text.c_str();
    while (*cursor)
    {
        if (*cursor != '-' && (*cursor < '0' || *cursor > '9'))
        {
            ++cursor;
            continue;
        }
        const char* end = cursor;
        ranks.append(parseInt(cursor, &end));
        // When the reader consumes nothing, its result is still appended and the walk steps one
        // character on.
        cursor = end > cursor ? end : cursor + 1;
        // A run too long for an int is still one entry: the reader stops where it saturates, so
        // the rest of the digits would become a second entry and shift every later rank.
        while (*cursor >= '0' && *cursor <= '9')
            ++cursor;
    }
    return ranks;
}

String formatRanks(const Array<s32>& ranks)
{
    String text;
    // The inverse of parseRanks for its own output: {3, -1, 2} gives "3;-1;2", an empty array
    // gives empty text.
    for (u32 i = 0; i < ranks.getSize(); ++i)
    {
        if (i > 0)
            text.append(";");
        text.append(int(ranks[i]));
    }
    return text;
}
