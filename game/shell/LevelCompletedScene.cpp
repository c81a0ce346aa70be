// GLevelCompletedScene: setting the bar up from the level's groups, the reveal one checkpoint per
// update, the rank, and the way on.
#include "game/shell/LevelCompletedScene.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/Profile.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Event.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameHooks.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/SceneControls.h"

namespace
{
// Formats the dictionary text for the key with one argument, giving an empty string instead of
// failing when no dictionary service is registered.
StringW formatText(const char16_t* key, const StringW& argument)
{
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    return dictionary ? dictionary->format(StringW(key), argument) : StringW();
}
} // namespace

GLevelCompletedScene::GLevelCompletedScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager)
{
}

GLevelCompletedScene::~GLevelCompletedScene()
{
    // setLevelScene(nullptr) drops the held level reference and leaves the pointer null.
    setLevelScene(nullptr);
}

void GLevelCompletedScene::postLoad()
{
    // The nodes are looked up once after loading and kept as plain pointers. When "Scene" is
    // missing, every pointer stays null and the handlers below skip the work that needs them.
    sceneChild = findChild(NameId("Scene"), 1);
    if (!sceneChild)
        return;
    timeBar = nodeCast<GProgressBarWithCheckpointsNode>(sceneChild->findChild(NameId("TimeProgressBar"), 1));
    titleText = nodeCast<TextNode>(sceneChild->findChild(NameId("TitleText"), 1));
    okButton = nodeCast<ButtonNode>(sceneChild->findChild(NameId("OkButton"), 1));
    BaseNode* numbers = sceneChild->findChild(NameId("NumbersControl"), 1);
    // The number text lives inside "NumbersControl", so it is looked up only when that control
    // exists.
    numberText = numbers ? nodeCast<TextNode>(numbers->findChild(NameId("Nomber"), 1)) : nullptr;
}

void GLevelCompletedScene::setLevelScene(BaseNode* level)
{
    // The new level is grabbed before the old one is dropped, so passing in the scene already held
    // never lets its count reach zero between the two calls.
    if (level)
        level->grab();
    if (levelScene)
        levelScene->drop();
    levelScene = level;
}

// Summed in s64 so large bonuses cannot overflow. For example, bonuses {3, -2, 1} sum to 4 and
// give shares {0.75, 0, 0.25}, while {0, 0} give {0.5, 0.5}. Empty input returns an empty array
// without any division.
Array<f32> GLevelCompletedScene::checkpointShares(const Array<s32>& bonuses)
{
    s64 sum = 0;
    for (s32 bonus : bonuses)
        sum += bonus > 0 ? bonus : 0;
    Array<f32> shares;
    for (s32 bonus : bonuses)
    {
        if (sum > 0)
            shares.append(f32(f64(bonus > 0 ? bonus : 0) / f64(sum)));
        else
            shares.append(1.0f / f32(bonuses.getSize()));
    }
    return shares;
}

bool GLevelCompletedScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    // The set-up runs only when this scene becomes the new scene with both the bar and the level
    // present; otherwise the event passes on unhandled.
    if (!changed || changed->newScene != this || !timeBar || !levelScene)
        return false;
    // OK stays disabled until the last checkpoint is revealed or a control press skips ahead.
    if (okButton)
        okButton->setEnabled(false);
    if (!CServiceRegistry::getInstance()->getDictionary())
        return false;
    GLevelOutcome outcome;
    readLevelOutcome(levelScene, outcome);
    const Array<s32> bonuses = getObjectiveGroupBonuses();
    groupCount = s32(bonuses.getSize());
    if (titleText)
        titleText->setText(formatText(u"%Level_End%", StringW(outcome.levelNumber)));
    if (numberText)
        numberText->setText(formatText(u"%number_etaps%", StringW(u"0/").append(groupCount)));

    timeBar->setMinValue(0.0f);
    timeBar->setMaxValue(1.0f);
    timeBar->setStateRecursive(NameId(isHeroicMode() ? "WithTime" : "WithoutTime"), nullptr, 1);
    timeBar->clearCheckpoints();
    GGameApplication* game = GGameApplication::getInstance();
    if (game && game->getGlobalConfig())
        duration = game->getGlobalConfig()->levelCompletedProgressBarTime;

    // checkpoints holds running totals in 0..1 while the bar is given each group's own share. For
    // example, shares {0.75, 0, 0.25} become checkpoints {0.75, 0.75, 1.0}.
    checkpoints.clear();
    f32 running = 0.0f;
    for (f32 share : checkpointShares(bonuses))
    {
        running += share;
        checkpoints.append(running);
        timeBar->getCheckpointPositions().push_back(share);
    }
    nextCheckpoint = 0;
    // Results are matched to checkpoints by index. Checkpoints beyond the end of the results are
    // passed without being marked.
    groupResults = outcome.groupResults;
    timeBar->rebuildCheckpoints();
    timeBar->setValue(0.0f);
    // A level without groups has nothing to reveal: OK at once rather than never.
    if (checkpoints.isEmpty() && okButton)
        okButton->setEnabled(true);
    return false;
}

bool GLevelCompletedScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    // elapsed advances by speed times real time, so after a skip (speed 20) the bar fills twenty
    // times faster.
    elapsed += s32(elapsedMs) * speed;
    if (checkpoints.isEmpty())
        return true;
    // A configured time of 0 or less reveals everything at once, one checkpoint per update.
    const f32 value = duration > 0 ? f32(elapsed) / f32(duration) : 1.0f;
    if (timeBar)
        timeBar->setValue(value);
    // Only the front checkpoint is compared, so at most one is revealed per update even when the
    // value has passed several.
    if (checkpoints[0] > value)
        return true;

    if (timeBar && nextCheckpoint < s32(groupResults.getSize()))
    {
        BaseNode* control = sceneChild ? sceneChild->findChild(NameId("NumbersControl"), 1) : nullptr;
        if (groupResults[u32(nextCheckpoint)])
        {
            ++passedShown;
            timeBar->setCheckpointPassed(u32(nextCheckpoint));
            if (control)
                control->setStateRecursive(NameId("PassedOk"), nullptr, 1);
            if (numberText && levelScene)
                numberText->setText(formatText(u"%number_etaps%", StringW(passedShown).append(u"/").append(groupCount)));
        }
        else
        {
            timeBar->setCheckpointFailed(u32(nextCheckpoint));
            if (control)
                control->setStateRecursive(NameId("PassedFail"), nullptr, 1);
        }
    }
    // Advanced even when nothing was marked, keeping the checkpoint list and groupResults aligned
    // by index.
    ++nextCheckpoint;
    checkpoints.erase(0);
    // The cue plays only at normal speed, so a skipped reveal stays silent.
    if (speed < 2)
        playSoundCue(NameId("Checkpoint"));
    if (checkpoints.isEmpty())
    {
        // A star needs at least half the groups, rounded up: with 5 groups, (5 + 1) / 2 = 3
        // passes; with 4 groups, 2.
        if (levelScene)
            setState(NameId(passedShown < (groupCount + 1) / 2 ? "Fail" : "Star"), nullptr, NameId());
        if (sceneChild)
            sceneChild->setState(NameId("Rank"), nullptr, NameId());
        if (okButton)
            okButton->setEnabled(true);
    }
    return true;
}

void GLevelCompletedScene::continueToNext()
{
    CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    s32 level = player->getInt(SettingKey::LevelIndex);
    // A first pass has already moved "LevelIndex" on to the next level.
    if (level > player->getInt(SettingKey::MaxUnlockedLevelIndex))
        --level;
    // Mode 0 of the loading scene leads to the main menu and mode 1 to the level map.
    if (level == LastLevelIndex)
    {
        player->setBool(SettingKey::ShowFinalCredits, true);
        player->save();
        navigateViaLoading(0, StringW(), false);
    }
    else
    {
        navigateViaLoading(1, StringW(), false);
    }
}

bool GLevelCompletedScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    if (pressed && pressed->control && pressed->control == okButton)
    {
        continueToNext();
        return true;
    }
    // Any press other than OK skips ahead: the bar speeds up and OK is enabled at once, before the
    // reveal ends.
    speed = 20;
    if (okButton)
        okButton->setEnabled(true);
    return false;
}

bool GLevelCompletedScene::onKeyUp(CEvent* event)
{
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    // Escape and Return leave like OK, even while the reveal is still running.
    const u32 key = releasedKey(event);
    if (key != kKeyEscape && key != kKeyReturn)
        return false;
    continueToNext();
    return true;
}
