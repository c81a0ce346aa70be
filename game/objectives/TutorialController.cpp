/*
 * Drives a tutorial from a hint list: it owns the dialog windows, an arrow layer and an optional
 * hole animator, cloned from named templates, and steps through hints one by one. begin registers
 * it as an application listener and shows the first step. onEvent swallows or passes input through
 * the current step's actions, while update counts down speech, reading and click timers and
 * advances once the step reports done. skip works in two calls: the first jumps past the last step
 * and shows a confirmation, and a second call confirms. cancelSkip or stop end that state, and
 * update removes the windows once no step is left.
 */
#include "game/objectives/TutorialController.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Event.h"
#include "engine/scene/SceneHost.h"
#include "engine/core/Random.h"
#include "engine/nodes/ListEvents.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/DialogNode.h"
#include "game/nodes/NineGridHoleNode.h"
#include "game/objectives/HoleAnimator.h"
#include "game/objectives/TutorialScript.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/GameLevelScene.h"

#include <cmath>

namespace
{
const char* const kDialogNames[4] = {"TutorialWindow", "TutorialWindowQuest", "TutorialWindowSmall",
                                     "TutorialWindowQuestSmall"};
// Time after a press during which an unfinished step can still complete before the missed-press
// sound plays.
constexpr s32 kClickDelayMs = 70;
// Fade length used whenever a speech cue is stopped.
constexpr s32 kSpeechFadeOutMs = 300;
// Sound groups silenced each time a dialog is shown inside a level.
constexpr s32 kSpeechGroup = 2;
constexpr s32 kEffectsGroup = 0;

// The global configuration's value, or its default without a game.
const GGlobalConfig* globalConfig()
{
    GGameApplication* game = GGameApplication::getInstance();
    return game ? game->getGlobalConfig() : nullptr;
}

s32 speechStartDelay()
{
    const GGlobalConfig* config = globalConfig();
    // Default speech start delay is 200 ms when no configuration exists.
    return config ? config->speechSoundStartDelay : 200;
}

s32 speechStopDelay()
{
    const GGlobalConfig* config = globalConfig();
    // Default wait after speech ends is 500 ms when no configuration exists.
    return config ? config->speechSoundStopDelay : 500;
}

CSoundManager* soundManager()
{
    ISceneHost* host = getSceneHost();
    return host ? host->getSoundManager() : nullptr;
}

bool isPlaying(const SoundCue* cue)
{
    CSoundManager* sounds = soundManager();
    // Checks the manager's list of playing cues, so a finished cue reads as not playing even while
    // the controller still holds it.
    return cue && sounds && sounds->getPlaying().linearSearch(const_cast<SoundCue*>(cue)) >= 0;
}

void detach(BaseNode* node)
{
    if (node && node->getParent())
        node->getParent()->removeChild(node);
}

// The dialog pair of a style: plain dialog first.
void stylePair(bool small, NameId pair[2])
{
    // Index 0 is the plain dialog and index 1 the quest dialog; showStep relies on this order for
    // darkening.
    pair[0] = NameId(small ? kDialogNames[2] : kDialogNames[0]);
    pair[1] = NameId(small ? kDialogNames[3] : kDialogNames[1]);
}

// The arrow's state by its angle; rotated only in the last row.
NameId arrowState(f32 angle, bool& rotated)
{
    // Angles within 3 degrees of 0, 90, 180 or 270 map to a named state. Anything else, such as
    // 45, 360 or -90, uses ArrowLeft and is rotated by the full rotation.
    rotated = false;
    if (angle >= -3.0f && angle <= 3.0f)
        return NameId("ArrowLeft");
    if (angle >= 87.0f && angle <= 93.0f)
        return NameId("ArrowUp");
    if (angle >= 177.0f && angle <= 183.0f)
        return NameId("ArrowRight");
    if (angle >= 267.0f && angle <= 273.0f)
        return NameId("ArrowDown");
    rotated = true;
    return NameId("ArrowLeft");
}
} // namespace

GTutorialController::GTutorialController(BaseNode* parent, TemplateCollectionNode* templates, GGameLevelScene* level)
    : levelScene(level)
{
    // Keyboard, mouse, node and sound events are listened for; the sound category carries the
    // speech-stopped events.
    setEventMask(EVENT_CATEGORY_KEYBOARD | EVENT_CATEGORY_MOUSE | EVENT_CATEGORY_NODE | EVENT_CATEGORY_SOUND);
    parentNode.assign(parent);
    // Without a parent or templates, the controller has no windows and no hint list, so begin
    // fails.
    if (!parent || !templates)
        return;
    BaseNode* sceneManager = parent->getSceneManager();

    arrowLayer = RefPtr<BaseNode>(new BaseNode(ContentRef(), parent, sceneManager));
    // Z 2000 keeps the arrows in front of the dialogs.
    arrowLayer->setPosition(Vector3(0.0f, 0.0f, 2000.0f));
    arrowTemplate = RefPtr<BaseNode>::shared(templates->getTemplate(NameId("TutorialArrowNew")));

    for (const char* name : kDialogNames)
    {
        BaseNode* dialogTemplate = templates->getTemplate(NameId(name));
        // Templates that are missing or are not dialogs are skipped, so the dialogs map may hold
        // fewer than four entries.
        if (!nodeCast<GDialogNode>(dialogTemplate))
            continue;
        if (GDialogNode* dialog = nodeCast<GDialogNode>(dialogTemplate->clone(parent, sceneManager)))
            dialogs.insert(NameId(name), RefPtr<GDialogNode>::shared(dialog));
    }
    for (auto& entry : dialogs)
    {
        GDialogNode* dialog = entry.value.get();
        dialog->setVisible(false);
        dialog->setSkipEnabled(true);
        dialog->setStateRecursive(NameId("Default"), nullptr, 1);
        // Each clone is told about the template collection, handling it itself or passing it to
        // its children.
        RefPtr<CTemplateCollectionChangedEvent> changed(new CTemplateCollectionChangedEvent(templates));
        if (!dialog->onEvent(changed.get()))
            dialog->forwardEventDown(DELIVER_HANDLE_THEN_DOWN, changed.get());
    }

    BaseNode* holeTemplate = templates->getTemplate(NameId("TutorialHole"));
    if (nodeCast<GNineGridHoleNode>(holeTemplate))
    {
        if (GNineGridHoleNode* hole = nodeCast<GNineGridHoleNode>(holeTemplate->clone(parent, sceneManager)))
        {
            holeNode = RefPtr<GNineGridHoleNode>::shared(hole);
            hole->setVisible(true);
            // The animator hides it again until a step shows a hole.
            holeAnimator = RefPtr<GHoleAnimator>(new GHoleAnimator(hole, Vector2()));
        }
    }

    // A hint list exists only when at least one dialog was made; without one, begin returns false.
    if (!dialogs.isEmpty())
        hintList = RefPtr<GTutorialHintList>(new GTutorialHintList());
}

GTutorialController::~GTutorialController()
{
    // The application keeps a plain pointer to its listeners.
    leaveApplication();
    detach(arrowLayer.get());
    detach(holeNode.get());
    for (auto& entry : dialogs)
        detach(entry.value.get());
    dialogs.clear();
    holeAnimator = nullptr;
    // Fades out any voice still playing so it does not outlive the controller.
    stopSpeech();
}

void GTutorialController::start(IXMLReader* reader, CEventListener* target)
{
    // Steps are read before the skip text is set, and the target is stored for the step actions
    // that showStep starts.
    if (hintList && reader)
        hintList->readXML(*reader);
    setSkipText(StringW(u"%GamePlay_SkipTutorialBtn%"));
    eventTarget = target;
}

void GTutorialController::startMessage(const StringW& text, CEventListener* target)
{
    if (hintList)
        hintList->makeMessage(text);
    setSkipText(StringW(u"%GamePlay_SkipTutorialBtn%"));
    eventTarget = target;
}

void GTutorialController::setSkipEnabled(bool enabled)
{
    for (auto& entry : dialogs)
        entry.value->setSkipEnabled(enabled);
}

void GTutorialController::setSkipText(const StringW& text)
{
    skipText = text;
    for (auto& entry : dialogs)
        entry.value->setSkipText(text);
}

GTutorialHint* GTutorialController::getCurrentStep() const
{
    // Returns null both before begin and once stepIndex is past the last hint, which is how the
    // end of the tutorial is detected.
    return hintList && stepIndex >= 0 ? hintList->getHint(u32(stepIndex)) : nullptr;
}

GDialogNode* GTutorialController::getDialog(NameId name) const
{
    auto found = dialogs.find(name);
    return found != dialogs.end() ? found->value.get() : nullptr;
}

bool GTutorialController::begin(s32 startIndex)
{
    // Resets to 0 first, so a failed begin leaves stepIndex at 0.
    stepIndex = 0;
    if (!hintList || !parentNode.get())
        return false;
    if (ISceneHost* application = getSceneHost())
        listening = application->addListener(this, 0) || listening;
    stepIndex = startIndex < 0 ? 0 : startIndex;
    showStep();
    // showStep may skip passed steps, so this can be false even with a non-empty list.
    return getCurrentStep() != nullptr;
}

void GTutorialController::leaveApplication()
{
    // Guards against removing a listener that was never added, or removing it twice.
    if (!listening)
        return;
    listening = false;
    if (ISceneHost* application = getSceneHost())
        application->removeListener(this);
}

void GTutorialController::removeWindows()
{
    detach(arrowLayer.get());
    arrowLayer = nullptr;
    for (auto& entry : dialogs)
        detach(entry.value.get());
    // Once the map is cleared, showStep can no longer find a dialog to show.
    dialogs.clear();
}

bool GTutorialController::update(u32 elapsed)
{
    const s32 ms = s32(elapsed);
    GTutorialHint* hint = getCurrentStep();
    if (!hint)
    {
        // While the skip confirmation is up, the windows stay and the controller stays alive.
        if (skipMessageShown)
            return true;
        removeWindows();
        // Returning false tells the caller the tutorial has ended.
        return false;
    }

    if (speechDelay > 0)
    {
        speechDelay -= ms;
        // The voice is played only when the start delay expires; showStep clears the key if the
        // step changes first.
        if (speechDelay <= 0 && !pendingSpeechKey.empty())
        {
            playHintVoice(pendingSpeechKey);
            pendingSpeechKey = StringW();
        }
    }
    // Armed by onSpeechEvent when the voice ends; its expiry lets an auto-advancing step finish.
    if (afterSpeechWait > 0)
    {
        afterSpeechWait -= ms;
        if (afterSpeechWait <= 0)
            timersElapsed = true;
    }
    // Set from the text length when no voice cue plays; it works like the speech wait.
    if (readingTime > 0)
    {
        readingTime -= ms;
        if (readingTime <= 0)
            timersElapsed = true;
    }

    // A request an action posts may close this controller.
    RefPtr<GTutorialController> self = RefPtr<GTutorialController>::shared(this);

    hint->updateActions(ms);
    // A step ends when its actions finish, its message box was dismissed, its kind is switched
    // off, or the level is celebrating.
    bool done = hint->isDone(levelScene) || (hint->MessageBox && messageBoxDismissed) ||
                (tutorialOff && !hint->Tip) || (hint->Tip && (tipsOff || hintWindowPressed)) ||
                levelCelebrates();
    const bool noPress = hint->waitsForNoPress();
    skipAndArrowShown = noPress;
    // Auto-advance moves on only on steps that need no press.
    if (autoAdvance && timersElapsed && noPress)
        done = true;

    // Example: a press sets 70 ms; with 16 ms updates, the count reaches -10 on the fifth update.
    // A step done by then advances; otherwise, if it waits for a press, ButtonMissed plays.
    if (clickDelay > 0)
    {
        clickDelay -= ms;
        if (clickDelay <= 0)
        {
            if (done)
                advance(hint);
            else if (!noPress)
                if (CSoundManager* sounds = soundManager())
                    sounds->play(NameId("ButtonMissed"), true, 0);
        }
        else if (done)
            advance(hint);
    }
    else if (done)
        advance(hint);
    return true;
}

bool GTutorialController::levelCelebrates() const
{
    return levelScene && levelScene->isEndLevelHappy();
}

void GTutorialController::advance(GTutorialHint* hint)
{
    hintWindowPressed = false;
    // Each MessageBox step waits for its own press.
    messageBoxDismissed = false;
    // Clears the click countdown so the missed sound cannot play for the next step.
    clickDelay = -1;
    // Each action's finish runs before the index moves, so closing requests such as resume or a
    // level modifier reach the old step's target.
    for (const RefPtr<GTutorialAction>& action : hint->actions)
        action->finish();
    ++stepIndex;
    showStep();
}

bool GTutorialController::onEvent(CEvent* event)
{
    if (!event)
        return false;
    if (CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event))
    {
        const NameId name = pressed->control ? pressed->control->getName() : NameId();
        // These buttons pass through untouched, without starting the click countdown or reaching
        // the actions.
        if (name == NameId("SkipTutorialButton") || name == NameId("ResumeTutorialButton") ||
            name == NameId("MenuButton") || name == NameId("ButtonReset") || name == NameId("HelpButton"))
            return false;
        // This flag is set only on tip steps; a press on the hint window of any other step clears
        // it.
        if (name == NameId("HintWindow"))
            if (GTutorialHint* hint = getCurrentStep())
                hintWindowPressed = hint->Tip;
        clickDelay = kClickDelayMs;
    }
    else if (eventCast<CListItemPressedEvent>(event))
        clickDelay = kClickDelayMs;
    else if (eventCast<CMouseMoveEvent>(event))
        return false;
    else if (eventCast<CSoundStoppedEvent>(event))
    {
        // Speech-stopped events are consumed here and never reach the actions.
        onSpeechEvent(event);
        return true;
    }

    GTutorialHint* hint = getCurrentStep();
    // Without a current step nothing is swallowed.
    if (!hint)
        return false;
    if (hint->MessageBox)
    {
        CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
        if (pressed && pressed->control && pressed->control->getName() == NameId("Button"))
        {
            messageBoxDismissed = true;
            // Dismissing a message box also posts a resume to the step's target.
            deliverToTarget(new GPauseRequestEvent(false));
            // The press on Button passes on, and the actions do not see it.
            return false;
        }
    }
    // Every action sees the event, even after one swallowed it.
    bool swallowed = false;
    for (const RefPtr<GTutorialAction>& action : hint->actions)
        swallowed = action->onEvent(event) || swallowed;
    return swallowed;
}

void GTutorialController::deliverToTarget(CEvent* event)
{
    RefPtr<CEvent> held(event);
    // Lets the target handle the event, or else sends it up its ancestors; with no target, only
    // the held reference is taken and dropped.
    if (eventTarget && !eventTarget->onEvent(event))
        eventTarget->forwardEventUp(DELIVER_HANDLE_THEN_UP, event);
}

void GTutorialController::onSpeechEvent(CEvent* event)
{
    const CSoundStoppedEvent* stopped = eventCast<CSoundStoppedEvent>(event);
    // Only the end of the current step's own cue counts, and only when auto-advance is on.
    if (autoAdvance && stopped && speechCue && stopped->cue == speechCue.get())
        afterSpeechWait = speechStopDelay();
}

void GTutorialController::stopSpeech()
{
    if (speechCue)
        speechCue->stop(kSpeechFadeOutMs);
    // Dropping the reference means isPlaying checks start fresh for the next voice.
    speechCue = nullptr;
}

void GTutorialController::playHintVoice(const StringW& key)
{
    // "%Word%" names the cue Word; the last character goes whatever it is.
    StringW word = key.length() >= 3 && key[0] == u'%' ? key.subString(1, s32(key.length()) - 2) : key;
    String narrow;
    narrow.assignFromWide(word.c_str());
    const NameId cue(narrow);
    // Asking again for the cue that is already playing changes nothing and leaves the timers as
    // they are.
    if (speechCue && isPlaying(speechCue.get()) && speechCue->getName() == cue)
        return;
    stopSpeech();
    CSoundManager* sounds = soundManager();
    if (SoundCue* playing = sounds ? sounds->play(cue, false, 0) : nullptr)
        speechCue = RefPtr<SoundCue>::shared(playing);
    else if (CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary())
        readingTime = textDisplayTime(s32(dictionary->lookup(narrow).length()));
    // Any earlier expiry is forgotten until the new speech or reading time runs out.
    timersElapsed = false;
}

void GTutorialController::skip()
{
    // The second call confirms: the step index stays past the end, so the next update removes the
    // windows.
    if (skipMessageShown)
    {
        skipMessageShown = false;
        leaveApplication();
        stepIndex = hintList ? s32(hintList->getCount()) : stepIndex;
        return;
    }
    for (auto& entry : dialogs)
        entry.value->showSkipMessage();
    if (arrowLayer)
        arrowLayer->setVisible(false);
    skipMessageShown = true;
    // The step before skipping is saved so cancelSkip can return to it.
    stepBeforeSkip = stepIndex;
    stepIndex = hintList ? s32(hintList->getCount()) : stepIndex;
    // With no current step and the skip message shown, update only keeps the windows.
    update(0);
}

void GTutorialController::cancelSkip()
{
    // Only meaningful between the first and second call of skip.
    if (!skipMessageShown)
        return;
    skipMessageShown = false;
    stepIndex = stepBeforeSkip;
    // Restores the flag value from when the step was shown, since update may have changed it while
    // the step was hidden.
    skipAndArrowShown = stepSkipAndArrowShown;
    clickDelay = -1;
    for (auto& entry : dialogs)
    {
        entry.value->hideSkipMessage();
        entry.value->setSkipText(skipText);
    }
    if (arrowLayer)
        arrowLayer->setVisible(true);
    // Its texts, arrows, hole and speech again; its actions go on from where they were.
    showStep();
}

void GTutorialController::stop()
{
    skipMessageShown = false;
    leaveApplication();
    // Unlike skip, no confirmation is kept, so the next update removes the windows.
    if (hintList)
        stepIndex = s32(hintList->getCount());
}

void GTutorialController::showStep()
{
    // Past the end nothing is reset; the end of the tutorial is left to update.
    if (!hintList || stepIndex >= s32(hintList->getCount()))
        return;

    // Every timer and any queued or playing voice of the previous step is cleared.
    timersElapsed = false;
    pendingSpeechKey = StringW();
    speechDelay = -1;
    afterSpeechWait = -1;
    readingTime = -1;
    stopSpeech();

    const bool tutorialSkipped = levelScene && levelScene->isTutorialSkipped();
    const bool celebrates = levelCelebrates();
    GTutorialHint* hint = nullptr;
    while ((hint = getCurrentStep()))
    {
        // Steps that no longer apply are passed over without running their actions.
        const bool passed = celebrates || (hint->Tip && tipsOff) || (!hint->Tip && tutorialOff) ||
                            (tutorialSkipped && hint->IsTutorial);
        if (!passed)
            break;
        ++stepIndex;
    }
    if (!hint)
        return;

    if (holeAnimator)
    {
        // A zero hole size hides the hole; any other size animates to the new rectangle.
        if (hint->holeSize.x != 0.0f || hint->holeSize.y != 0.0f)
        {
            holeAnimator->setTarget(hint->holeCenter, hint->holeSize, true);
            holeAnimator->setVisible(true);
        }
        else
            holeAnimator->setVisible(false);
    }

    NameId pair[2];
    stylePair(hint->SmallWindow, pair);
    // Switching between normal and small windows hides every dialog outside the new pair.
    if (smallStyle != hint->SmallWindow)
        for (auto& entry : dialogs)
            if (entry.key != pair[0] && entry.key != pair[1])
                entry.value->setVisible(false);
    currentStepIsTip = hint->Tip;
    smallStyle = hint->SmallWindow;
    stepSkipAndArrowShown = skipAndArrowShown;
    // Actions are started before the dialogs are shown.
    hint->startActions(eventTarget);
    // Darkening goes to the first dialog of the pair that is shown: the plain one, or the quest
    // one when the plain one stays hidden.
    bool darkeningPending = hint->Darkening;

    for (s32 i = 0; i < 2; ++i)
        if (GDialogNode* dialog = getDialog(pair[i]))
            showDialog(dialog, *hint, i == 1, darkeningPending);

    showArrows(*hint);
}

void GTutorialController::showDialog(GDialogNode* dialog, const GTutorialHint& hint, bool quest, bool& darkeningPending)
{
    const bool wasVisible = dialog->isVisible();
    const Array<StringW>& texts = quest ? hint.TextQuest : hint.Text;
    const Vector3& position = quest ? hint.PositionQuest : hint.Position;
    const Vector3& textPosition = quest ? hint.TextPositionQuest : hint.TextPosition;
    // A dialog shows when it has texts or its figure is requested; the quest dialog checks Quest
    // and CharacterLeft, the plain one Brunhale and CharacterRight.
    const bool shown = quest ? (!texts.isEmpty() || hint.Quest || !hint.CharacterLeft.empty())
                             : (!texts.isEmpty() || hint.Brunhale || !hint.CharacterRight.empty());
    if (!shown)
    {
        // Returns before darkening is cleared, so a hidden dialog passes the darkening on.
        dialog->setVisible(false);
        return;
    }

    BaseNode* character = dialog->getCharacter();
    if (character)
    {
        if (BaseNode* ground = character->findChild(NameId("ground"), 1))
            ground->setVisible(hint.GroundVisible);
        const GGlobalConfig* config = globalConfig();
        // The character takes the state the configuration names for the level number; outside a
        // level this is skipped.
        if (config && levelScene)
            character->setStateRecursive(config->getLevelSettingNameId(levelScene->getLevelNumber()), nullptr, 1);
    }

    if (!quest)
    {
        BaseNode* solar = dialog->getSolar();
        // A right-hand character replaces the solar figure; without one the solar figure shows and
        // the character is hidden.
        if (!hint.CharacterRight.empty())
        {
            if (solar)
                solar->setVisible(false);
            if (character)
            {
                character->setVisible(true);
                character->setStateRecursive(nameOfText(hint.CharacterRight), nullptr, 1);
            }
        }
        else
        {
            if (solar)
                solar->setVisible(true);
            if (character)
                character->setVisible(false);
        }
        if (!hint.BrunhaleState.empty())
            dialog->setStateRecursive(nameOfText(hint.BrunhaleState), nullptr, 1);
        // Alignment defaults to Right for the plain dialog.
        dialog->setStateRecursive(hint.BrunhaleAlign.empty() ? NameId("Right") : nameOfText(hint.BrunhaleAlign), nullptr, 1);
    }
    else
    {
        if (character)
        {
            if (!hint.CharacterLeft.empty())
                character->setStateRecursive(nameOfText(hint.CharacterLeft), nullptr, 1);
            else
                character->setState(questCharacterState, nullptr, NameId());
        }
        // Alignment defaults to Left for the quest dialog.
        dialog->setStateRecursive(hint.WindowAlign.empty() ? NameId("Left") : nameOfText(hint.WindowAlign), nullptr, 1);
    }

    dialog->setStateRecursive(NameId(texts.isEmpty() ? "Hide" : "Show"), nullptr, 1);
    dialog->setPosition(position);
    dialog->setVisible(true);

    // The opening sound and NavTo state play only when the dialog was hidden before; a step that
    // keeps it open does not replay them.
    if (!wasVisible)
    {
        if (CSoundManager* sounds = soundManager())
            sounds->play(NameId("TutorialWindow"), false, 0);
        dialog->setState(NameId("NavTo"), nullptr, NameId());
    }

    dialog->setDarkeningVisible(darkeningPending);
    // Cleared after the first shown dialog, so the second one of the pair gets no darkening.
    darkeningPending = false;

    if (TextNode* text = dialog->getText())
    {
        if (!texts.isEmpty())
        {
            text->setVisible(true);
            // A text position counts only when some coordinate is away from zero; its z is always
            // set to 1.
            const bool placed = std::fabs(textPosition.x) > 0.000001f || std::fabs(textPosition.y) > 0.000001f ||
                                std::fabs(textPosition.z) > 0.000001f;
            if (placed)
                text->setPosition(Vector3(textPosition.x, textPosition.y, 1.0f));
            CRandom* random = CServiceRegistry::getInstance()->getRandom();
            // Picks one of the text variants; with 3 texts nextMWC % 3 gives 0 to 2, and without a
            // random service the first is used.
            const u32 entry = random ? random->nextMWC() % texts.getSize() : 0;
            text->setText(texts[entry]);
            // Texts longer than six lines get their lines drawn 3 units closer together.
            text->setKerning(text->getLines().getSize() > 6 ? Vector2(0.0f, -3.0f) : Vector2(0.0f, 0.0f));
            if (speechEnabled)
            {
                pendingSpeechKey = texts[entry];
                // The voice is queued rather than played; update plays it once this delay runs
                // out. If the quest dialog also has texts, its key replaces the plain one.
                speechDelay = speechStartDelay();
            }
            dialog->setSkipAndArrowVisible(skipAndArrowShown);
        }
        else
        {
            text->setVisible(false);
            dialog->setSkipAndArrowVisible(false);
        }
    }

    if (levelScene)
        if (CSoundManager* sounds = soundManager())
        {
            // Inside a level, showing a dialog silences both groups.
            sounds->stopGroup(kSpeechGroup);
            sounds->stopGroup(kEffectsGroup);
        }
}

void GTutorialController::showArrows(const GTutorialHint& hint)
{
    if (!arrowLayer)
        return;
    // The previous step's arrows are removed even when the template is missing.
    arrowLayer->removeAllChildren();
    if (!arrowTemplate)
        return;
    for (const TutorialArrow& arrow : hint.arrows)
    {
        BaseNode* made = arrowTemplate->clone(arrowLayer.get(), arrowLayer->getSceneManager());
        if (!made)
            continue;
        made->setVisible(true);
        made->setPosition(arrow.position);
        bool rotated = false;
        made->setStateRecursive(arrowState(arrow.rotation.z, rotated), nullptr, 1);
        // Only arrows off the four axes are rotated; the named states already point the
        // axis-aligned ones.
        if (rotated)
            made->setRotation(arrow.rotation);
    }
}

GTutorialRunner* startMapTutorialController(BaseNode* holder, IXMLReader* reader, SceneNode* scene)
{
    GGameApplication* game = GGameApplication::getInstance();
    SceneManager* scenes = game ? game->getSceneManager() : nullptr;
    if (!holder || !reader || !scenes)
        return nullptr;
    // The map tutorial has no level scene, so the level-based checks (skipped tutorial,
    // celebration, character state) never apply.
    auto* controller = new GTutorialController(holder, scenes->getTemplateCollection(), nullptr);
    controller->start(reader, scene);
    // The skip button and arrows stay hidden, and the skip button is disabled. Spoken hints with
    // auto-advance move the map tutorial on by themselves.
    controller->skipAndArrowShown = false;
    controller->setSkipEnabled(false);
    controller->speechEnabled = true;
    controller->autoAdvance = true;
    controller->begin(0);
    // Returned even when begin finds no step; the first update then reports the end.
    return controller;
}
