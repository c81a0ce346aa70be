// The game's tuning values and per-level settings, read once at start-up from
// "levels/common/GlobalConfig.xml". Each value is the "Value" attribute of an element named after
// it; an absent element keeps the value below, an element without "Value" gives the reader's
// default. The level world, buildings, tutorial and game-play code read the fields directly.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/shell/GameUtilities.h"

class GLevelModifierList;
class IXMLReader;

class GGlobalConfig : public CRefCounted
{
public:
    struct LevelRange
    {
        s32 start = 0;
        s32 end = 0;
    };

    // One "Setting" of "Settings": the environment of the levels in its ranges.
    struct LevelSetting
    {
        s32 index = 0;
        StringW name;
        NameId nameId;
        StringW effect;
        Array<LevelRange> ranges;
    };

    GGlobalConfig();
    ~GGlobalConfig() override;
    GGlobalConfig(const GGlobalConfig&) = delete;
    GGlobalConfig& operator=(const GGlobalConfig&) = delete;

    // Reads elements until the end tag "GlobalConfig" (or the end of the document).
    void read(IXMLReader* reader);

    // The first record, in document order, with a range that holds the level; null when none.
    const LevelSetting* findLevelSetting(s32 level) const;
    // Its Index (0 when none), the NameId of its Name (-1), its Name text (empty) and its Effect
    // path (empty).
    s32 getLevelSettingIndex(s32 level) const;
    NameId getLevelSettingNameId(s32 level) const;
    StringW getLevelSettingNameText(s32 level) const;
    StringW getLevelEffectPath(s32 level) const;

    // In ascending level order, the background names of every level up to the selected player's
    // "MaxUnlockedLevelIndex" (0 without a player).
    Array<StringW> getBackgroundsUpToUnlockedLevel() const;
    Array<StringW> getBackgroundsUpToLevel(s32 maxLevel) const;
    // The backgrounds of the level after the selected player's "FirstPassedLevelNum" when that
    // equals "MaxUnlockedLevelIndex"; otherwise none.
    Array<StringW> getBackgroundsForNewLevel() const;
    Array<StringW> getBackgroundsForNewLevel(s32 maxUnlockedLevel, s32 firstPassedLevel) const;

    const Array<LevelSetting>& getLevelSettings() const { return levelSettings; }
    const Map<s32, Array<StringW>>& getLevelBackgrounds() const { return levelBackgrounds; }
    // Null until the document names "EndStageModifiers".
    GLevelModifierList* getEndStageModifiers() const { return endStageModifiers; }

    s32 allowDestroyFromLevel = 5;
    s32 allowQuestBoxFromLevel = 8;
    s32 allowUniqUpIncomeFromLevel = 7;
    s32 allowUniqUpGuestsFromLevel = 8;
    s32 allowUniqUp3FromLevel = 1;
    s32 levelCompletedProgressBarTime = 7000;
    s32 higlightImpendingTime = 2000;
    s32 objectivesGroupChangeTime = 3000;
    f32 distanceBetweenElementsInServeAreaHull = 15.0f;
    f32 distanceImpendingPoinPath = 30.0f;
    s32 timeClearImpendingPoinPath = 50;
    f32 serveAreaSplineRoundingFactor = 1.0f;
    f32 serveAreaBuildingsShift = 20.0f;
    s32 serveAreaHullShowDelay = 500;
    s32 serveAreaHullHideDelay = 2000;
    f32 questDialogueMusicThrottleValue = 1.0f;
    f32 questDialogueSoundsThrottleValue = 1.0f;
    s32 speechSoundStartDelay = 200;
    s32 speechSoundStopDelay = 500;
    s32 timeTutorialSkipDelay = 1000;
    IntPair respawnDestroyPosition;
    IntPair respawnProducePosition;
    s32 highlightNextOnroadTime = 1000;
    s32 workerStandTime = 3000;
    s32 workerHappyTime = 3000;
    s32 workerMagicWorkTime = 5000;
    s32 endLevelHappyTime = 3000;
    s32 endLevelLockClickTime = 1500;
    f32 dirigibleSpeed = 5.0f;
    s32 dirigibleFirstArrivalTime = 10;
    s32 dirigibleDelay = 10000; // milliseconds; seconds in the document
    NameId questObjectiveHint;

private:
    void readSettings(IXMLReader* reader);
    void readIntroSceneBackgrounds(IXMLReader* reader);

    Array<LevelSetting> levelSettings;
    Map<s32, Array<StringW>> levelBackgrounds;
    GLevelModifierList* endStageModifiers = nullptr; // one reference
};
