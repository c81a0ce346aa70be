// The factory, the stock, income, workers, crafted items, guests and happiness kinds, and the
// three kinds that wait for the player.
#include "game/objectives/ObjectiveKinds.h"

#include "engine/content/TextDictionary.h"
#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/scene/SceneManager.h"
#include "game/nodes/GameTypeIds.h"
#include "game/objectives/Objective.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameClassRegistry.h"
#include "game/world/BuildingNode.h"

#include <cmath>

namespace
{
// Null until setGroupTutorialQuery installs a query; until then hasGroupTutorial answers false for
// every scene.
GroupTutorialQuery groupTutorialQuery = nullptr;
// Default-constructed, so every function pointer is null until setObjectiveLevelReads is called.
// Each reader below checks its pointer and then reads zero or false.
ObjectiveLevelReads levelReads;

// Type id checked with isKindOf before the main scene manager is searched.
constexpr s32 kSceneManagerType = 24;
// Type id checked with isKindOf before the found bar is kept as a progress bar.
constexpr s32 kProgressBarType = 16;


// A float target as the player reads it: truncated toward zero, saturated.
s64 shownInteger(f32 value)
{
    // NaN and infinities show as 0 rather than being clamped.
    if (!std::isfinite(value))
        return 0;
    // The value is truncated and clamped as f64, so a huge float never overflows the s64 cast. For
    // example, 1234.9 gives 1234, -3.7 gives -3, and 1e12 gives 2147483647.
    return s64(std::clamp<f64>(std::trunc(f64(value)), -2147483647.0, 2147483647.0));
}

NameId narrowName(const StringW& text)
{
    // An empty attribute gives the default NameId. Otherwise the NameId is built from a narrow
    // String made of the text.
    return text.empty() ? NameId() : NameId(String(text.c_str()));
}

// The game-play scene among the main scene manager's children; null when there is none.
BaseNode* findGamePlayScene(bool& hasManager)
{
    GGameApplication* game = GGameApplication::getInstance();
    BaseNode* manager = game ? game->getSceneManager() : nullptr;
    // hasManager lets callers tell "no scene manager" apart from "manager but no game-play scene".
    // UserTutorialWaitObjective treats these two cases differently.
    hasManager = manager && manager->isKindOf(kSceneManagerType);
    if (!hasManager)
        return nullptr;
    static const NameId name("GamePlayScene");
    BaseNode* scene = manager->findChild(name, 1);
    // A child with the right name but the wrong type counts as absent.
    return scene && scene->isKindOf(GAME_TYPE_GAME_PLAY_SCENE) ? scene : nullptr;
}

// Money, Gold, Crystal, Food and Materials: the stock of one resource against a float target.
class GStockObjective : public GObjective
{
public:
    GStockObjective(const char* resourceName, const char* className, bool moneyText, const char16_t* hintKey)
        : resource(resourceName), money(moneyText), completeHint(hintKey)
    {
        // Crystal and Food pass a null class name, so they keep the nameId the base constructor
        // gave.
        if (className)
            nameId = NameId(className);
    }
    void readXML(IXMLReader* reader) override
    {
        GObjective::readXML(reader);
        if (!reader)
            return;
        // A missing Value leaves the target at 0, which is met as soon as the level exists and the
        // objective is enabled.
        target = readFiniteFloatAttribute(*reader, StringW(u"Value"), 0.0f, kObjectivesDocument);
        infoText = reader->getAttributeValue(StringW(u"InfoStr"));
    }
    bool checkCompleted(bool force) override
    {
        const GGameLevelScene* level = levelScene.get();
        // The stock is converted to float and compared against the target. With a target of 500, a
        // stock of 499 is not met and 500 is. Without a level scene the condition is false.
        return applyCondition(force, enabled && level && target <= f32(level->getResourceAmount(resource)));
    }
    StringW descriptionText(bool) const override { return infoText; }
    StringW progressText() const override
    {
        const GGameLevelScene* level = levelScene.get();
        // Without a level scene the stock shows as 0.
        const StringW stock = groupedNumber(level ? level->getResourceAmount(resource) : 0);
        const StringW goal = groupedNumber(shownInteger(target));
        // Money wraps both numbers in the %MoneyDollar% text, so the result reads like
        // "$1,200/$5,000" in the dictionary's format.
        if (money)
            return progressPair(dictionaryText("%MoneyDollar%", stock), dictionaryText("%MoneyDollar%", goal));
        return progressPair(stock, goal);
    }
    // The hint shown when the goal is met; only crystals and food have one.
    StringW completeHintText() const { return completeHint ? StringW(completeHint) : StringW(); }

    f32 target = 0.0f;
    StringW infoText;

private:
    NameId resource;
    bool money;
    const char16_t* completeHint;
};

class GIncomeLevelObjective : public GObjective
{
public:
    GIncomeLevelObjective() { nameId = NameId("GIncomeLevelObjective"); }
    void readXML(IXMLReader* reader) override
    {
        GObjective::readXML(reader);
        if (reader)
            target = readFiniteFloatAttribute(*reader, StringW(u"Value"), 0.0f, kObjectivesDocument);
    }
    bool checkCompleted(bool force) override
    {
        const GGameLevelScene* level = levelScene.get();
        // Compares against the level's served income rather than a resource stock; it is otherwise
        // the same rule as the stock kinds.
        return applyCondition(force, enabled && level && target <= f32(level->getServedIncome()));
    }
    StringW descriptionText(bool full) const override
    {
        // full selects the longer description key; both keys take the truncated target.
        return dictionaryText(full ? "%Obj_IncomeFull%" : "%Obj_Income%", groupedNumber(shownInteger(target)));
    }
    StringW progressText() const override
    {
        const GGameLevelScene* level = levelScene.get();
        return progressPair(dictionaryText("%MoneyDollar%", groupedNumber(level ? level->getServedIncome() : 0)),
                      dictionaryText("%MoneyDollar%", groupedNumber(shownInteger(target))));
    }

    f32 target = 0.0f;
};

// The kinds with an integer target read from "Value".
class GCountObjective : public GObjective
{
public:
    void readXML(IXMLReader* reader) override
    {
        GObjective::readXML(reader);
        if (reader)
            targetCount = reader->getAttributeValueAsInt(StringW(u"Value"), 0);
    }

    s32 targetCount = 0;
};

class GWorkersLevelObjective : public GCountObjective
{
public:
    GWorkersLevelObjective() { nameId = NameId("GWorkersLevelObjective"); }
    bool checkCompleted(bool force) override
    {
        // Requires the major office to exist, so even a target of 0 is not met on a level without
        // one.
        return applyCondition(force, enabled && office() && workers() >= targetCount);
    }
    StringW descriptionText(bool) const override { return dictionaryText("%Obj_Workers%", decimalNumber(targetCount)); }
    StringW progressText() const override { return progressPair(decimalNumber(workers()), decimalNumber(targetCount)); }

private:
    GMajorOfficeNode* office() const
    {
        const GGameLevelScene* level = levelScene.get();
        return level ? level->getMajorOffice() : nullptr;
    }
    s32 workers() const
    {
        GMajorOfficeNode* found = office();
        const auto read = getObjectiveLevelReads().defaultKindWorkerCount;
        // Reads 0 when there is no office or when no worker-count read has been installed.
        return found && read ? read(found) : 0;
    }
};

class GCraftItemObjective : public GCountObjective
{
public:
    void readXML(IXMLReader* reader) override
    {
        GCountObjective::readXML(reader);
        if (!reader)
            return;
        itemId = narrowName(reader->getAttributeValue(StringW(u"Name")));
        // A craft target of zero or less becomes 1, so at least one item must be crafted.
        if (targetCount <= 0)
            targetCount = 1;
        infoText = reader->getAttributeValue(StringW(u"InfoStr"));
    }
    bool checkCompleted(bool force) override
    {
        // Once the count has reached the target, latched skips the count on later checks. The
        // crafted counts restart when a group ends, so without the latch a met goal could fall
        // back to incomplete.
        if (!force && !latched)
        {
            if (!(enabled && crafted() >= targetCount))
            {
                // Not yet met: completed is cleared, and stays false, until the count reaches the
                // target. For example, with a target of 3, crafting 3 latches and completes, and a
                // later count of 0 keeps it completed.
                if (completed)
                    completed = false;
                return completed;
            }
            latched = true;
        }
        // force and the latch both end here, completing through setCompleted only on the first
        // transition.
        if (!completed)
            setCompleted(true);
        return completed;
    }
    // A restart empties the crafted counts: what was latched before must be earned again.
    void reset() override
    {
        GCountObjective::reset();
        latched = false;
    }
    StringW descriptionText(bool) const override { return infoText; }
    StringW progressText() const override
    {
        // The shown count is capped at the target, so 5 crafted of 3 reads "3/3".
        return progressPair(decimalNumber(std::min(crafted(), targetCount)), decimalNumber(targetCount));
    }

    NameId itemId;
    bool latched = false;
    StringW infoText;

private:
    s32 crafted() const
    {
        GGameLevelScene* level = levelScene.get();
        const auto read = getObjectiveLevelReads().craftedCount;
        return level && read ? read(level, itemId) : 0;
    }
};

class GGuestsCountObjective : public GCountObjective
{
public:
    GGuestsCountObjective() { nameId = NameId("GGuestsCountObjective"); }
    bool checkCompleted(bool force) override { return applyCondition(force, enabled && guests() >= targetCount); }
    StringW descriptionText(bool) const override { return dictionaryText("%Obj_HaveGuests%", decimalNumber(targetCount)); }
    StringW progressText() const override { return progressPair(decimalNumber(guests()), decimalNumber(targetCount)); }

private:
    s32 guests() const
    {
        // Guests are read as the level resource named "Guests".
        static const NameId name("Guests");
        const GGameLevelScene* level = levelScene.get();
        return level ? level->getResourceAmount(name) : 0;
    }
};

class GHappinessObjective : public GCountObjective
{
public:
    GHappinessObjective() { nameId = NameId("GHappinessObjective"); }
    bool checkCompleted(bool) override
    {
        // Completes on its first check whatever force or the target are; targetCount is used only
        // in the description.
        if (!completed)
            setCompleted(true);
        return completed;
    }
    StringW descriptionText(bool) const override { return dictionaryText("%Obj_Happiness%", decimalNumber(targetCount)); }
};

// The user-driven kinds are not listed.
class GHiddenObjective : public GObjective
{
public:
    void readXML(IXMLReader* reader) override
    {
        GObjective::readXML(reader);
        // hidden is set after the base read, so these kinds end up hidden whatever the base read
        // set.
        hidden = true;
    }
};

class UserStageCompleteObjective : public GHiddenObjective
{
public:
    UserStageCompleteObjective() { nameId = NameId("UserStageCompleteObjective"); }
    bool checkCompleted(bool force) override
    {
        // force completes at once without looking at the office.
        if (force)
            return applyCondition(true, true);
        GGameLevelScene* level = levelScene.get();
        GMajorOfficeNode* office = level ? level->getMajorOffice() : nullptr;
        if (!office)
            return false;
        const ObjectiveLevelReads& reads = getObjectiveLevelReads();
        // A read that is not installed counts as 0.
        auto count = [office](s32 (*read)(GMajorOfficeNode*)) { return read ? s64(read(office)) : 0; };
        // stageEndedSeen and workersBack are kept in fields after each check. For example, 10
        // workers with 7 present and 3 holding gives 10-7 == 3, which is true; with 2 holding it
        // is false.
        stageEndedSeen = level->isStageEnded();
        // Every worker away from the office holds where it stands.
        workersBack = count(reads.workerCount) - count(reads.workersPresent) == count(reads.workersHolding);
        // Without an installed teleport read this kind completes only when forced.
        const bool ready = reads.teleportReady && reads.teleportReady(office);
        return applyCondition(false, enabled && ready && stageEndedSeen && workersBack);
    }

    bool stageEndedSeen = false;
    bool workersBack = false;
};

class UserTutorialWaitObjective : public GHiddenObjective
{
public:
    UserTutorialWaitObjective() { nameId = NameId("UserTutorialWaitObjective"); }
    bool checkCompleted(bool force) override
    {
        if (force)
            return applyCondition(true, true);
        bool hasManager = false;
        BaseNode* scene = findGamePlayScene(hasManager);
        // No scene manager: false, with completed left untouched.
        if (!hasManager)
            return false;
        if (!scene)
            return completed;
        // Completes once no group tutorial is reported, which is immediately when no query has
        // been installed.
        return applyCondition(false, !hasGroupTutorial(scene));
    }
};

class UserResourcePickingObjective : public GCountObjective
{
public:
    UserResourcePickingObjective() { nameId = NameId("UserResourcePickingObjective"); }
    void readXML(IXMLReader* reader) override
    {
        GCountObjective::readXML(reader);
        if (!reader)
            return;
        infoText = reader->getAttributeValue(StringW(u"InfoStr"));
        resourceId = narrowName(reader->getAttributeValue(StringW(u"ResourceForPicking")));
    }
    void activate() override
    {
        GCountObjective::activate();
        // The bar is searched for only while none is held. It is kept as a weak pointer, so get()
        // returns null once that node is gone.
        if (!progressBar)
        {
            bool hasManager = false;
            static const NameId barName("ResourcePickingProgressBar");
            if (BaseNode* scene = findGamePlayScene(hasManager))
            {
                BaseNode* bar = scene->findChild(barName, 5);
                if (bar && bar->isKindOf(kProgressBarType))
                    progressBar.assign(bar);
            }
        }
        BaseProgressBarNode* bar = progressBar.get();
        if (!bar)
            return;
        // Each activation resets the bar to the range 0 to targetCount, sets its value to 0 and
        // puts it in the Start state.
        bar->setMaxValue(f32(targetCount));
        bar->setMinValue(0.0f);
        bar->setValue(0.0f);
        static const NameId startState("Start");
        bar->setState(startState, nullptr, NameId());
    }
    bool checkCompleted(bool force) override
    {
        if (BaseProgressBarNode* bar = progressBar.get())
            bar->setValue(f32(stock()));
        // The applyCondition result is not used; the completed flag is read after it instead.
        // While completed, each check sets the bar's End state again.
        applyCondition(force, enabled && stock() >= targetCount);
        if (completed)
        {
            static const NameId endState("End");
            if (BaseProgressBarNode* bar = progressBar.get())
                bar->setState(endState, nullptr, NameId());
        }
        return completed;
    }
    StringW descriptionText(bool) const override { return infoText; }
    StringW progressText() const override { return progressPair(groupedNumber(stock()), groupedNumber(targetCount)); }

    StringW infoText;
    NameId resourceId;
    NodeWeakPtr<BaseProgressBarNode> progressBar;

private:
    s32 stock() const
    {
        const GGameLevelScene* level = levelScene.get();
        return level ? level->getResourceAmount(resourceId) : 0;
    }
};
} // namespace

GObjective* createObjective(const StringW& type)
{
    // Types are matched in order: stock kinds, then income, workers, crafted items, guests and
    // happiness, then the building-count kinds, then the user-driven kinds. Anything else gives
    // null.
    if (type == u"Money")
        return new GStockObjective("Money", "GMoneyLevelObjective", true, nullptr);
    if (type == u"Gold")
        return new GStockObjective("Gold", "GGoldLevelObjective", false, nullptr);
    if (type == u"Crystal")
        return new GStockObjective("Crystal", nullptr, false, u"%GamePlay_CompleteHintCrystal%");
    if (type == u"Food")
        return new GStockObjective("Food", nullptr, false, u"%GamePlay_CompleteHintFood%");
    if (type == u"Materials")
        return new GStockObjective("Materials", "GMaterialsLevelObjective", false, nullptr);
    if (type == u"Income")
        return new GIncomeLevelObjective();
    if (type == u"Workers")
        return new GWorkersLevelObjective();
    if (type == u"CraftItem")
        return new GCraftItemObjective();
    if (type == u"GuestsCount")
        return new GGuestsCountObjective();
    if (type == u"Happiness")
        return new GHappinessObjective();
    if (GObjective* counting = createBuildingCountObjective(type))
        return counting;
    if (type == u"UserStageCompleteObjective")
        return new UserStageCompleteObjective();
    if (type == u"UserTutorialWaitObjective")
        return new UserTutorialWaitObjective();
    if (type == u"UserResourcePickingObjective")
        return new UserResourcePickingObjective();
    return nullptr;
}

bool isUserDrivenObjectiveType(NameId type)
{
    static const NameId stage("UserStageCompleteObjective");
    static const NameId tutorial("UserTutorialWaitObjective");
    static const NameId picking("UserResourcePickingObjective");
    // An empty NameId never counts as user-driven.
    return !type.isEmpty() && (type == stage || type == tutorial || type == picking);
}

void setGroupTutorialQuery(GroupTutorialQuery query)
{
    groupTutorialQuery = query;
}

bool hasGroupTutorial(BaseNode* gamePlayScene)
{
    return gamePlayScene && groupTutorialQuery && groupTutorialQuery(gamePlayScene);
}

void setObjectiveLevelReads(const ObjectiveLevelReads& reads)
{
    levelReads = reads;
}

const ObjectiveLevelReads& getObjectiveLevelReads()
{
    return levelReads;
}

StringW groupedNumber(s64 value)
{
    // Clamped to ±2147483647 before the s32 cast, so 3000000000 shows as 2147483647 and
    // -2147483648 as -2147483647.
    return formatGroupedInteger(s32(std::clamp<s64>(value, -2147483647, 2147483647)), thousandsDelimiter);
}

StringW decimalNumber(s64 value)
{
    // Passing 0 as the delimiter gives digits without grouping.
    return formatGroupedInteger(s32(std::clamp<s64>(value, -2147483647, 2147483647)), 0);
}

StringW progressPair(const StringW& done, const StringW& goal)
{
    // For example, "12" and "50" give "12/50".
    StringW text = done;
    text.append(u"/");
    text.append(goal);
    return text;
}

StringW dictionaryText(const char* key, const StringW& argument)
{
    const CTextDictionary* dictionary = getSharedDictionary();
    // Without a shared dictionary the text is empty.
    return dictionary ? dictionary->format(StringW(key), argument) : StringW();
}
