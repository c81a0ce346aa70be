// Runs one tutorial script on screen: the hint dialogs, the arrows and the darkening hole, one
// step at a time. It sits in front of the game's input as a pre-handler of the scenes that start
// it, so the current step's actions can swallow presses the step does not wait for; it also times
// each step's speech (a voice cue named after the text, or a reading time by the text's length).
#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"
#include "game/shell/GameHooks.h"

class BaseNode;
class CEvent;
class SoundCue;
class GDialogNode;
class GGameLevelScene;
class GHoleAnimator;
class GNineGridHoleNode;
class GTutorialHint;
class GTutorialHintList;
class IXMLReader;
class SceneNode;
class TemplateCollectionNode;

class GTutorialController : public GTutorialRunner
{
public:
    // Clones the dialogs, the hole and the arrow layer under parent from the collection's
    // templates; all hidden. Without any dialog there is no script and nothing is ever shown.
    // levelScene is null on the level map.
    GTutorialController(BaseNode* parent, TemplateCollectionNode* templates, GGameLevelScene* levelScene);
    // Detaches and drops the windows, stops the voice and leaves the application's listeners.
    ~GTutorialController() override;

    // Reads the script; target gets the steps' requests.
    void start(IXMLReader* reader, CEventListener* target);
    // A one-step script: a small tip of the text that closes itself.
    void startMessage(const StringW& text, CEventListener* target);

    void setTutorialOff(bool off = true) { tutorialOff = off; }
    void setTipsOff(bool off = true) { tipsOff = off; }
    // On every dialog.
    void setSkipEnabled(bool enabled);
    void setSkipText(const StringW& text);

    // Joins the application's listeners and shows the first step that may be shown from
    // startIndex. False when there is nothing to show.
    bool begin(s32 startIndex);
    // One frame. False once the script is over and the windows are gone: close the controller.
    bool update(u32 elapsedMs) override;
    // The input filter; true swallows the event.
    bool onEvent(CEvent* event) override;
    // First call: the skip message stays up; second: the script ends at the next update.
    void skip() override;
    // The player declined the skip message: it goes and the step it covered shows again.
    void cancelSkip();
    // The script ends at the next update.
    void stop() override;

    bool isCurrentStepTip() const { return currentStepIsTip; }
    // Null before begin() and once past the last step.
    GTutorialHint* getCurrentStep() const;
    s32 getStepIndex() const { return stepIndex; }
    bool isSkipMessageShown() const { return skipMessageShown; }
    GDialogNode* getDialog(NameId name) const;
    BaseNode* getArrowLayer() const { return arrowLayer.get(); }
    GNineGridHoleNode* getHoleNode() const { return holeNode.get(); }
    GHoleAnimator* getHoleAnimator() const { return holeAnimator.get(); }
    s32 getReadingTime() const { return readingTime; }

    // Set by the caller between construction and begin.
    bool skipAndArrowShown = true;
    bool speechEnabled = false;
    bool autoAdvance = false;
    NameId questCharacterState;

private:
    // Puts the current step on screen, passing over the steps that must not be shown.
    void showStep();
    void showDialog(GDialogNode* dialog, const GTutorialHint& hint, bool quest, bool& darkeningPending);
    void showArrows(const GTutorialHint& hint);
    void advance(GTutorialHint* hint);
    // The level's goals are all met and its closing celebration runs: every step would tell of a
    // goal already met over the celebration, so the step on screen ends and no other shows.
    bool levelCelebrates() const;
    void playHintVoice(const StringW& key);
    void onSpeechEvent(CEvent* event);
    void stopSpeech();
    void deliverToTarget(CEvent* event);
    void leaveApplication();
    void removeWindows();

    CEventListener* eventTarget = nullptr; // the caller's; it outlives the script
    RefPtr<GTutorialHintList> hintList;
    // -1 until begin(): a script that has not begun shows nothing and lets every event through.
    s32 stepIndex = -1;
    // The step the skip message covers, shown again when the player declines, with the skip
    // button and arrow as it had them.
    s32 stepBeforeSkip = -1;
    bool stepSkipAndArrowShown = true;
    StringW skipText;
    NodeWeakPtr<BaseNode> parentNode;
    RefPtr<BaseNode> arrowLayer;
    RefPtr<BaseNode> arrowTemplate;
    Map<NameId, RefPtr<GDialogNode>> dialogs;
    GGameLevelScene* levelScene = nullptr;
    bool messageBoxDismissed = false;
    bool currentStepIsTip = false;
    bool tutorialOff = false;
    bool tipsOff = false;
    bool hintWindowPressed = false;
    bool skipMessageShown = false;
    bool timersElapsed = false;
    RefPtr<SoundCue> speechCue;
    s32 speechDelay = -1;
    s32 afterSpeechWait = -1;
    StringW pendingSpeechKey;
    s32 readingTime = -1;
    s32 clickDelay = -1;
    bool smallStyle = false;
    RefPtr<GHoleAnimator> holeAnimator;
    RefPtr<GNineGridHoleNode> holeNode;
    bool listening = false;
};

// The level map's tutorial: the script of the reader under holder, with the game's templates and the
// map scene as the target; the skip button and arrow hidden, skipping off, hints spoken or timed
// and advanced by their timers, begun at the first step. One reference, or null without a game.
GTutorialRunner* startMapTutorialController(BaseNode* holder, IXMLReader* reader, SceneNode* scene);
