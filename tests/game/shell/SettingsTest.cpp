// Settings defaults and player data: the registered defaults, the player accessors, the "Ranks"
// text, the sound targets and the volume fades.
#include "tests/game/support/GameTestSupport.h"

#include "engine/content/ProfileStore.h"
#include "game/shell/GameSettings.h"
#include "game/shell/VolumeFades.h"

#include <map>

TEST(SettingsTest, DefaultsOfTheCommonAndThePlayerSets)
{
    // Both arguments are null: this test only registers defaults and adds a profile in memory,
    // with no loading or saving.
    CProfileStore store(nullptr, nullptr);
    registerSettingsDefaults(&store);
    CProfile* common = store.getCommonDefaults();
    EXPECT_TRUE(common->getBool(SettingKey::FullScreen));
    EXPECT_FALSE(common->getBool(SettingKey::WindowsCursor));
    EXPECT_FLOAT_EQ(getFloatSetting(common, SettingKey::SoundVolume), 60.0f);
    EXPECT_FLOAT_EQ(getFloatSetting(common, SettingKey::MusicVolume), 40.0f);
    EXPECT_TRUE(common->getBool(SettingKey::VSync));
    EXPECT_EQ(common->getInt(SettingKey::VideoDriver), 2);
    // HeroicMode is a per-player key. The common set has no entry for it, so indexOf is negative,
    // while the player set below reads it as false.
    EXPECT_LT(common->indexOf(SettingKey::HeroicMode), 0);

    // A new player starts at level -1 with no ranks.
    ASSERT_TRUE(store.addProfile(StringW(u"New")));
    CProfile* player = store.getProfile(0);
    for (const char* key : {SettingKey::MaxUnlockedLevelIndex, SettingKey::LevelIndex, SettingKey::FirstPassedLevelNum,
                            SettingKey::ShowTutorialLevel})
        EXPECT_EQ(player->getInt(key), -1) << key;
    // Ranks and TutorialSkip get no default entry in the player set. VideoDriver, a common key, is
    // missing there too and reports exactly -1.
    EXPECT_LT(player->indexOf(SettingKey::Ranks), 0);
    EXPECT_LT(player->indexOf(SettingKey::TutorialSkip), 0);
    EXPECT_TRUE(player->getBool(SettingKey::AutoWideMode));
    EXPECT_TRUE(player->getBool(SettingKey::PlayFirstLevel));
    EXPECT_FALSE(player->getBool(SettingKey::HeroicMode));
    EXPECT_EQ(player->getInt(SettingKey::CurrentMapRotation), 0);
    EXPECT_TRUE(player->getText(SettingKey::AlreadyAllowedBuildings).empty());
    EXPECT_EQ(player->indexOf(SettingKey::VideoDriver), -1);
}

TEST(SettingsTest, PlayerAccessorsNeedASelectedPlayerAndSaveAtOnce)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    // No player yet: readers give false, writers store nothing.
    EXPECT_FALSE(isHeroicMode());
    setHeroicMode(true);
    setTutorialSkipped(true);
    EXPECT_FALSE(isHeroicMode());
    EXPECT_FALSE(isTutorialSkipped());

    CProfileStore* store = stage.application->getProfileStore();
    ASSERT_TRUE(store->addProfile(StringW(u"Dee")));
    ASSERT_TRUE(store->selectProfile(0));
    setHeroicMode(true);
    setTutorialSkipped(true);
    EXPECT_TRUE(isHeroicMode());
    EXPECT_TRUE(isTutorialSkipped());

    // Saved with the player: a fresh store reads the same values.
    CProfileStore reread(stage.application->getFileSystem(), stage.application->getProperties());
    // This second store shares the stage's file system and properties and uses the default key.
    // Finding one profile with both flags set shows that each setter saved at once, with no
    // explicit save call.
    reread.setKey(CProfileStore::getDefaultKey());
    ASSERT_TRUE(reread.load());
    ASSERT_EQ(reread.getProfileCount(), 1u);
    EXPECT_TRUE(reread.getProfile(0)->getBool(SettingKey::HeroicMode));
    EXPECT_TRUE(reread.getProfile(0)->getBool(SettingKey::TutorialSkip));
}

TEST(SettingsTest, RanksReadAnySeparatorAndWriteSemicolons)
{
    // Any non-digit run separates entries. "3, 0 2" gives 3, 0, 2; ";;1;" skips its empty fields;
    // "x3y" keeps only 3. An over-long digit run clamps to ±2147483647.
    const std::pair<const char*, std::vector<s32>> cases[] = {
        {"3;0;2", {3, 0, 2}}, {"3, 0 2", {3, 0, 2}}, {"", {}}, {";;1;", {1}}, {"2;-1", {2, -1}}, {"x3y", {3}},
        // A digit run past the int range is one entry, whatever value it saturates to.
        {"1;999999999999;2", {1, 2147483647, 2}}, {"-999999999999;3", {-2147483647, 3}},
    };
    for (const auto& [text, expected] : cases)
    {
        Array<s32> ranks = parseRanks(String(text));
        ASSERT_EQ(ranks.getSize(), expected.size()) << text;
        for (u32 i = 0; i < ranks.getSize(); ++i)
            EXPECT_EQ(ranks[i], expected[i]) << text;
    }
    // The round trip normalises every separator to a semicolon.
    EXPECT_STREQ(formatRanks(parseRanks(String("3, 0 2"))).c_str(), "3;0;2");
}

TEST(SettingsTest, SoundTargetsFollowTheSwitchesVolumesAndDucking)
{
    RefPtr<CPropertySet> settings(new CPropertySet());
    settings->setBool(SettingKey::SoundOn, true);
    settings->setBool(SettingKey::MusicOn, true);
    settings->setFloat(SettingKey::SoundVolume, 60.0f);
    settings->setFloat(SettingKey::MusicVolume, 40.0f);

    // Volumes are percentages, so 60 and 40 become 0.6 and 0.4. The last two arguments scale
    // effects and music when ducked: 0.6×0.5=0.3 and 0.4×0.25=0.1. The fade shortens from 500 to
    // 100 ms.
    GSoundTargets plain = computeSoundTargets(settings.get(), false, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(plain.effects, 0.6f);
    EXPECT_FLOAT_EQ(plain.speech, 0.6f);
    EXPECT_FLOAT_EQ(plain.music, 0.4f);
    EXPECT_EQ(plain.fadeDuration, 500);

    GSoundTargets ducked = computeSoundTargets(settings.get(), true, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(ducked.effects, 0.3f);
    EXPECT_FLOAT_EQ(ducked.speech, 0.6f); // speech is never lowered
    EXPECT_FLOAT_EQ(ducked.music, 0.1f);
    EXPECT_EQ(ducked.fadeDuration, 100);

    settings->setBool(SettingKey::SoundOn, false);
    // With SoundOn false, effects and speech drop to zero whatever the factors.
    GSoundTargets off = computeSoundTargets(settings.get(), false, 1.0f, 1.0f);
    EXPECT_FALSE(off.soundOn);
    EXPECT_FLOAT_EQ(off.effects, 0.0f);
    EXPECT_FLOAT_EQ(off.speech, 0.0f);
    EXPECT_FLOAT_EQ(off.music, 0.4f); // music keeps its own switch
}

namespace
{
// A fake group mixer: four groups start at full volume. writes records the order of setGroupVolume
// calls so a pass's order can be checked. An unknown group read through operator[] is inserted at
// 0.
class Volumes : public IGroupVolumes
{
public:
    f32 getGroupVolume(s32 group) override { return volumes[group]; }
    void setGroupVolume(f32 volume, s32 group) override
    {
        volumes[group] = volume;
        writes.push_back(group);
    }
    std::map<s32, f32> volumes{{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}};
    std::vector<s32> writes;
};
} // namespace

TEST(VolumeFadesTest, FadesRunLinearlyAndEndAtTheirTarget)
{
    Volumes volumes;
    GVolumeFades fades;
    // Group 1 falls from 1.0 to 0 over 500 ms, so after 50 ms it stands at 0.9. Group 0 falls to
    // 0.5 over 100 ms: 0.75 at 50 ms, then finished and removed at 100.
    fades.fade(volumes, 0.0f, 1, 500);
    fades.fade(volumes, 0.5f, 0, 100);
    EXPECT_EQ(fades.getCount(), 2u);
    fades.advance(volumes, 50);
    EXPECT_FLOAT_EQ(volumes.volumes[1], 0.9f);
    EXPECT_FLOAT_EQ(volumes.volumes[0], 0.75f);
    fades.advance(volumes, 50);
    EXPECT_FLOAT_EQ(volumes.volumes[0], 0.5f);
    EXPECT_EQ(fades.getCount(), 1u);
    // Overshooting the duration by far still lands exactly on the target.
    fades.advance(volumes, 1000);
    EXPECT_FLOAT_EQ(volumes.volumes[1], 0.0f);
    EXPECT_TRUE(fades.isEmpty());
}

TEST(VolumeFadesTest, OneFadePerGroupRestartedOrCancelled)
{
    Volumes volumes;
    GVolumeFades fades;
    fades.fade(volumes, 0.0f, 2, 1000);
    // Halfway through 1000 ms from 1.0 to 0, so 0.5. The restart then runs from 0.5 to 1.0 over
    // 100 ms, giving 0.75 after 50.
    fades.advance(volumes, 500);
    EXPECT_FLOAT_EQ(volumes.volumes[2], 0.5f);
    // A new target restarts the group's fade from where it stands.
    fades.fade(volumes, 1.0f, 2, 100);
    EXPECT_EQ(fades.getCount(), 1u);
    fades.advance(volumes, 50);
    EXPECT_FLOAT_EQ(volumes.volumes[2], 0.75f);
    // Fading to the volume the group has cancels the running fade.
    fades.fade(volumes, 0.75f, 2, 100);
    EXPECT_TRUE(fades.isEmpty());
    fades.fade(volumes, 1.0f, 3, 100); // already there: nothing to do
    EXPECT_TRUE(fades.isEmpty());
}

TEST(VolumeFadesTest, AFinishedFadeMakesRoomForTheLastInTheSamePass)
{
    Volumes volumes;
    GVolumeFades fades;
    fades.fade(volumes, 0.0f, 0, 10);
    fades.fade(volumes, 0.0f, 1, 100);
    fades.fade(volumes, 0.0f, 2, 0); // a zero duration ends at the first step
    // Cleared so that only the writes of the next pass are compared.
    volumes.writes.clear();
    // The fades sit as groups 0, 1, 2. Group 0 reaches its target at 10 ms, and the last fade,
    // group 2, is moved into its slot and handled in the same pass. Group 1 then steps 10 of 100
    // ms, from 1.0 to 0.9.
    fades.advance(volumes, 10);
    // Group 0 ends, group 2 moves into its place and ends too, then group 1 steps.
    EXPECT_EQ(volumes.writes, (std::vector<s32>{0, 2, 1}));
    EXPECT_EQ(fades.getCount(), 1u);
    EXPECT_FLOAT_EQ(volumes.volumes[1], 0.9f);
}
