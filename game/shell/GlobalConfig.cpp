// GGlobalConfig: the reader of "levels/common/GlobalConfig.xml" and the per-level lookups.
#include "game/shell/GlobalConfig.h"

#include "engine/core/TextConversions.h"
#include "engine/content/ProfileStore.h"
#include "engine/io/XMLReader.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelModifierList.h"

#include <algorithm>
#include <cstdint>

namespace
{
// How the "Value" attribute of an element is read and converted before it is stored in its field.
enum class ValueKind
{
    Int,
    Seconds, // seconds in the document, kept in milliseconds
    Float,
    Throttle, // a float clamped into [0, 1]
    IntPair,
    Name,
};

// One row of the element table: the element name, the conversion, and a pointer to the field it
// writes. Only the member pointer that matches kind is set and the others stay null, so
// applyScalar must use the one its switch case names.
struct ScalarValue
{
    const char16_t* element;
    ValueKind kind;
    s32 GGlobalConfig::*intField = nullptr;
    f32 GGlobalConfig::*floatField = nullptr;
    IntPair GGlobalConfig::*pairField = nullptr;
    NameId GGlobalConfig::*nameField = nullptr;
    s32 intWhenMissing = 0;
    f32 floatWhenMissing = 0.0f;
};

// Builds an Int row; whenMissing is what the reader returns when the element is present but has no
// "Value".
ScalarValue intValue(const char16_t* element, s32 GGlobalConfig::*field, s32 whenMissing = 0)
{
    return ScalarValue{element, ValueKind::Int, field, nullptr, nullptr, nullptr, whenMissing, 0.0f};
}

// Builds a row for a float field, of kind Float unless Throttle is passed.
ScalarValue floatValue(const char16_t* element, f32 GGlobalConfig::*field, ValueKind kind = ValueKind::Float,
                       f32 whenMissing = 0.0f)
{
    return ScalarValue{element, kind, nullptr, field, nullptr, nullptr, 0, whenMissing};
}

// read searches these rows, in order, for every element other than Settings, IntroSceneBackgrounds
// and EndStageModifiers; names must match exactly, and an unlisted element is ignored. A row's
// whenMissing applies only to an element without "Value"; an absent element keeps the field's
// initializer. For DirigibleDelay the 10 is in seconds, so a bare element gives 10 * 1000 = 10000
// ms.
const ScalarValue kScalars[] = {
    intValue(u"AllowDestroyFromLevel", &GGlobalConfig::allowDestroyFromLevel),
    intValue(u"AllowQuestBoxFromLevel", &GGlobalConfig::allowQuestBoxFromLevel),
    intValue(u"AllowUniqUpIncomeFromLevel", &GGlobalConfig::allowUniqUpIncomeFromLevel),
    intValue(u"AllowUniqUpGuestsFromLevel", &GGlobalConfig::allowUniqUpGuestsFromLevel),
    intValue(u"AllowUniqUp3FromLevel", &GGlobalConfig::allowUniqUp3FromLevel),
    intValue(u"LevelCompletedProgressBarTime", &GGlobalConfig::levelCompletedProgressBarTime),
    intValue(u"HiglightImpendingTime", &GGlobalConfig::higlightImpendingTime),
    intValue(u"ObjectivesGroupChangeTime", &GGlobalConfig::objectivesGroupChangeTime),
    floatValue(u"DistanceBetweenElementsInServeAreaHull", &GGlobalConfig::distanceBetweenElementsInServeAreaHull),
    floatValue(u"DistanceImpendingPoinPath", &GGlobalConfig::distanceImpendingPoinPath),
    intValue(u"TimeClearImpendingPoinPath", &GGlobalConfig::timeClearImpendingPoinPath),
    floatValue(u"ServeAreaSplineRoundingFactor", &GGlobalConfig::serveAreaSplineRoundingFactor),
    floatValue(u"ServeAreaBuildingsShift", &GGlobalConfig::serveAreaBuildingsShift),
    intValue(u"ServeAreaHullShowDelay", &GGlobalConfig::serveAreaHullShowDelay),
    intValue(u"ServeAreaHullHideDelay", &GGlobalConfig::serveAreaHullHideDelay),
    floatValue(u"QuestDialogueMusicThrottleValue", &GGlobalConfig::questDialogueMusicThrottleValue,
               ValueKind::Throttle),
    floatValue(u"QuestDialogueSoundsThrottleValue", &GGlobalConfig::questDialogueSoundsThrottleValue,
               ValueKind::Throttle),
    intValue(u"SpeechSoundStartDelay", &GGlobalConfig::speechSoundStartDelay),
    intValue(u"SpeechSoundStopDelay", &GGlobalConfig::speechSoundStopDelay),
    intValue(u"TimeTutorialSkipDelay", &GGlobalConfig::timeTutorialSkipDelay),
    ScalarValue{u"RespawnDestroyPosition", ValueKind::IntPair, nullptr, nullptr,
                &GGlobalConfig::respawnDestroyPosition},
    ScalarValue{u"RespawnProducePosition", ValueKind::IntPair, nullptr, nullptr,
                &GGlobalConfig::respawnProducePosition},
    intValue(u"HighlightNextOnroadTime", &GGlobalConfig::highlightNextOnroadTime),
    intValue(u"WorkerStandTime", &GGlobalConfig::workerStandTime),
    intValue(u"WorkerHappyTime", &GGlobalConfig::workerHappyTime),
    intValue(u"WorkerMagicWorkTime", &GGlobalConfig::workerMagicWorkTime),
    intValue(u"EndLevelHappyTime", &GGlobalConfig::endLevelHappyTime),
    intValue(u"EndLevelLockClickTime", &GGlobalConfig::endLevelLockClickTime),
    floatValue(u"DirigibleSpeed", &GGlobalConfig::dirigibleSpeed, ValueKind::Float, 5.0f),
    intValue(u"DirigibleFirstArrivalTime", &GGlobalConfig::dirigibleFirstArrivalTime, 4000),
    ScalarValue{u"DirigibleDelay", ValueKind::Seconds, &GGlobalConfig::dirigibleDelay, nullptr, nullptr,
                nullptr, 10},
    ScalarValue{u"QuestObjectiveHint", ValueKind::Name, nullptr, nullptr, nullptr,
                &GGlobalConfig::questObjectiveHint},
};

// True only on an opening tag with exactly this name, never on its end tag.
bool isElement(IXMLReader* reader, const char16_t* name)
{
    return reader->getNodeType() == XmlNodeType::Element && reader->getNodeName() == name;
}

bool isElementEnd(IXMLReader* reader, const char16_t* name)
{
    return reader->getNodeType() == XmlNodeType::ElementEnd && reader->getNodeName() == name;
}

// Writes one value into config through the row's member pointer, always reading the attribute
// named by GameNames::Value.
void applyScalar(GGlobalConfig& config, const ScalarValue& value, IXMLReader* reader)
{
    const StringW& key = GameNames::Value;
    switch (value.kind)
    {
    case ValueKind::Int:
        config.*value.intField = reader->getAttributeValueAsInt(key, value.intWhenMissing);
        break;
    case ValueKind::Seconds:
    {
        // A hostile value must not overflow on the way to milliseconds.
        s64 ms = s64(reader->getAttributeValueAsInt(key, value.intWhenMissing)) * 1000;
        // For example, Value 3000000 gives 3,000,000,000 ms, which is above INT32_MAX
        // (2147483647), so 2147483647 is stored; a large negative value is held at INT32_MIN the
        // same way.
        config.*value.intField = s32(std::clamp<s64>(ms, INT32_MIN, INT32_MAX));
        break;
    }
    case ValueKind::Float:
        config.*value.floatField = reader->getAttributeValueAsFloat(key, value.floatWhenMissing);
        break;
    case ValueKind::Throttle:
        // Without "Value" the throttle becomes 0, not the row's floatWhenMissing. 1.5 is stored as
        // 1 and -0.2 as 0.
        config.*value.floatField = std::clamp(reader->getAttributeValueAsFloat(key, 0.0f), 0.0f, 1.0f);
        break;
    case ValueKind::IntPair:
        // For example, "10;20" stores 10 and 20; parseIntRange decides which characters separate.
        config.*value.pairField = parseIntRange(reader->getAttributeValue(key).c_str());
        break;
    case ValueKind::Name:
        config.*value.nameField = NameId(String(reader->getAttributeValue(key).c_str()));
        break;
    }
}

// The effect given to a Setting whose "Effect" attribute is empty; it is built on first use and
// shared by every caller.
const StringW& defaultEffect()
{
    static const StringW path(u"levels/common/Effects/Rain.xml");
    return path;
}
} // namespace

GGlobalConfig::GGlobalConfig() = default;

// Gives back the one reference that read kept on the modifier list.
GGlobalConfig::~GGlobalConfig()
{
    if (endStageModifiers)
        endStageModifiers->drop();
}

// Walks the stream element by element. Each handler consumes its own children, so on return the
// reader stands after that element. A repeated scalar overwrites the earlier one. Nothing is reset
// first, so a value the document does not name keeps whatever it had.
void GGlobalConfig::read(IXMLReader* reader)
{
    if (!reader)
        return;
    while (reader->read())
    {
        // Stops at the closing tag so that the caller can go on reading after it; without this
        // check the loop runs to the document's end.
        if (isElementEnd(reader, u"GlobalConfig"))
            return;
        if (reader->getNodeType() != XmlNodeType::Element)
            continue;
        const StringW& name = reader->getNodeName();
        if (name == u"Settings")
        {
            readSettings(reader);
            continue;
        }
        if (name == u"IntroSceneBackgrounds")
        {
            readIntroSceneBackgrounds(reader);
            continue;
        }
        if (name == u"EndStageModifiers")
        {
            // A repeated EndStageModifiers replaces the earlier list. The new list is built first,
            // then the old one's reference is dropped, and this object keeps the new list's single
            // reference.
            GLevelModifierList* list = new GLevelModifierList();
            if (endStageModifiers)
                endStageModifiers->drop();
            endStageModifiers = list;
            // A self-closing element has no end tag for the list to stop at, so it stays empty
            // instead of reading on into the following elements.
            if (!reader->isEmptyElement())
                list->read(reader, name);
            continue;
        }
        // Linear search: the first row whose name matches is applied and the search stops.
        for (const ScalarValue& value : kScalars)
        {
            if (name == value.element)
            {
                applyScalar(*this, value, reader);
                break;
            }
        }
    }
}

void GGlobalConfig::readSettings(IXMLReader* reader)
{
    // Cleared before anything else, so a second Settings element replaces the first one's records,
    // even when it is empty.
    levelSettings.clear();
    if (reader->isEmptyElement())
        return;
    while (reader->read())
    {
        if (isElementEnd(reader, u"Settings"))
            return;
        if (!isElement(reader, u"Setting"))
            continue;
        // A missing Index gives 0, and a missing or empty Effect is replaced by the default rain
        // effect.
        LevelSetting setting;
        setting.index = reader->getAttributeValueAsInt(u"Index", 0);
        setting.name = reader->getAttributeValue(u"Name");
        setting.nameId = NameId(String(setting.name.c_str()));
        setting.effect = reader->getAttributeValue(u"Effect");
        if (setting.effect.empty())
            setting.effect = defaultEffect();
        bool settingsEnded = false;
        // A self-closing Setting is stored without ranges, so findLevelSetting never returns it.
        if (!reader->isEmptyElement())
        {
            while (reader->read())
            {
                if (isElementEnd(reader, u"Setting"))
                    break;
                // A document that closes the list inside a record ends both.
                if (isElementEnd(reader, u"Settings"))
                {
                    settingsEnded = true;
                    break;
                }
                // Each Levels child adds an inclusive range. A missing Start or End reads as 0,
                // and a range whose Start is above its End holds no level.
                if (isElement(reader, u"Levels"))
                    setting.ranges.append(LevelRange{reader->getAttributeValueAsInt(u"Start", 0),
                                                     reader->getAttributeValueAsInt(u"End", 0)});
            }
        }
        // Appended only after its children are read, so records keep document order;
        // findLevelSetting's first-match rule depends on that order.
        levelSettings.append(setting);
        if (settingsEnded)
            return;
    }
}

// Unlike readSettings, this keeps earlier entries: a later Setting with the same Level replaces
// only that level's list.
void GGlobalConfig::readIntroSceneBackgrounds(IXMLReader* reader)
{
    if (reader->isEmptyElement())
        return;
    while (reader->read())
    {
        if (isElementEnd(reader, u"IntroSceneBackgrounds"))
            return;
        if (!isElement(reader, u"Setting"))
            continue;
        s32 level = reader->getAttributeValueAsInt(u"Level", 0);
        // Name holds several background names separated by ';'; for example, "a;b" stores two
        // entries for that level.
        levelBackgrounds[level] = splitString(reader->getAttributeValue(u"Name"), u';');
    }
}

// Scans records in document order and each record's ranges in order. For example, with a range
// [1,5] in the first record and [3,3] in a later one, level 3 gets the first record.
const GGlobalConfig::LevelSetting* GGlobalConfig::findLevelSetting(s32 level) const
{
    for (const LevelSetting& setting : levelSettings)
    {
        for (const LevelRange& range : setting.ranges)
        {
            if (range.start <= level && level <= range.end)
                return &setting;
        }
    }
    return nullptr;
}

s32 GGlobalConfig::getLevelSettingIndex(s32 level) const
{
    const LevelSetting* setting = findLevelSetting(level);
    return setting ? setting->index : 0;
}

NameId GGlobalConfig::getLevelSettingNameId(s32 level) const
{
    const LevelSetting* setting = findLevelSetting(level);
    return setting ? setting->nameId : NameId();
}

StringW GGlobalConfig::getLevelSettingNameText(s32 level) const
{
    const LevelSetting* setting = findLevelSetting(level);
    return setting ? setting->name : StringW();
}

StringW GGlobalConfig::getLevelEffectPath(s32 level) const
{
    const LevelSetting* setting = findLevelSetting(level);
    return setting ? setting->effect : StringW();
}

Array<StringW> GGlobalConfig::getBackgroundsUpToUnlockedLevel() const
{
    // Without a selected player the limit is level 0, which still takes in any entry keyed at 0 or
    // below.
    CProfile* player = getSelectedPlayer();
    return getBackgroundsUpToLevel(player ? player->getInt(SettingKey::MaxUnlockedLevelIndex) : 0);
}

// Relies on the map iterating its keys in ascending order, because the loop stops at the first key
// above maxLevel. With keys 1, 3 and 7 and maxLevel 5, the names of levels 1 and 3 are returned,
// in that order.
Array<StringW> GGlobalConfig::getBackgroundsUpToLevel(s32 maxLevel) const
{
    Array<StringW> names;
    for (const auto& entry : levelBackgrounds)
    {
        if (entry.key > maxLevel)
            break;
        for (const StringW& name : entry.value)
            names.append(name);
    }
    return names;
}

Array<StringW> GGlobalConfig::getBackgroundsForNewLevel() const
{
    CProfile* player = getSelectedPlayer();
    // Without a selected player there is no new level, so the result is empty.
    if (!player)
        return Array<StringW>();
    return getBackgroundsForNewLevel(player->getInt(SettingKey::MaxUnlockedLevelIndex),
                                     player->getInt(SettingKey::FirstPassedLevelNum));
}

Array<StringW> GGlobalConfig::getBackgroundsForNewLevel(s32 maxUnlockedLevel, s32 firstPassedLevel) const
{
    // The numbers come from the player's file: the last int has no next level.
    if (maxUnlockedLevel != firstPassedLevel || firstPassedLevel == INT32_MAX)
        return Array<StringW>();
    // For example, when both numbers are 4, the result is the backgrounds keyed at level 5.
    return levelBackgrounds.findValue(firstPassedLevel + 1);
}
