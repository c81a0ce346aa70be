// The tutorial controller on a template collection built here and a stepped clock: how steps
// advance, which presses it swallows, the missed-press cue, speech and reading times, skipping,
// message boxes, the dialogs and arrows each step shows, and what it leaves behind.
#include "game/objectives/TutorialController.h"

#include "engine/content/ProfileStore.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/content/TextDictionary.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/DialogNode.h"
#include "game/nodes/NineGridHoleNode.h"
#include "game/objectives/HoleAnimator.h"
#include "game/objectives/TutorialScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/PauseRequestEvent.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/GameTestSupport.h"
#include "tests/game/world/BuildingTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const kDialogs[4] = {"TutorialWindow", "TutorialWindowQuest", "TutorialWindowSmall",
                                 "TutorialWindowQuestSmall"};
const char* const kArrowStates[4] = {"ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"};

template <class T = BaseNode> T* addNamed(BaseNode* parent, const char* name)
{
    T* node = new T(ContentRef(), parent, nullptr);
    node->drop();
    node->setName(NameId(name));
    return node;
}

class TutorialControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stage.application->fakeAudio = true;
        ASSERT_TRUE(stage.start());
        std::string pack = "<?xml version=\"1.0\"?>\n<SoundPack>\n";
        for (const char* cue : {"ButtonMissed", "TutorialWindow", "Welcome", "A"})
        {
            pack += std::string("<SoundCue Name=\"") + cue + "\"><Sound Filename=\"" + cue + ".wav\"/></SoundCue>\n";
            stage.folder.write(std::string("assets/sounds/") + cue + ".wav", "any bytes");
        }
        stage.folder.write("assets/sounds/TutorialCues.xml", pack + "</SoundPack>\n");
        registerSoundPack(stage.game->getContentManager(), StringW(u"sounds/TutorialCues.xml"));
        FakeSound::playLog().clear();

        scene->setScheduler(scheduler.get());
        parent = addNamed(scene.get(), "Scene");
        scene->setSceneLinks(nullptr, scene.get());
        for (const char* name : {"Other", "ApartmentButton", "HintWindow", "Button", "SkipTutorialButton",
                                 "ResumeTutorialButton"})
            controls[name] = addNamed<ControlNode>(scene.get(), name);

        for (const char* name : kDialogs)
            addDialog(name);
        BaseNode* arrow = addNamed(templates.get(), "TutorialArrowNew");
        arrow->setRotation(Vector3(0, 0, 7));
        BaseNode* body = addNamed(arrow, "Body");
        for (const char* state : kArrowStates)
        {
            body->addState(new CNodeState(NameId(state)));
            body->getState(NameId(state))->drop();
        }
        addNamed<GNineGridHoleNode>(templates.get(), "TutorialHole");
        templates->postLoad();
    }

    void TearDown() override
    {
        controller = nullptr;
        scene->removeAllChildren();
    }

    void addDialog(const char* name)
    {
        GDialogNode* dialog = addNamed<GDialogNode>(templates.get(), name);
        addNamed(dialog, "Darkening");
        addNamed(dialog, "SOLAR");
        addNamed(addNamed(dialog, "Character"), "ground");
        BaseNode* window = addNamed<ControlNode>(dialog, "HintWindow");
        addNamed(window, "Bg");
        addNamed<TextNode>(window, "Text");
        addNamed<ButtonNode>(window, "SkipTutorialButton");
        addNamed<ButtonNode>(window, "ResumeTutorialButton")->setVisible(false);
        addNamed<SpriteNode>(window, "Arrow");
        dialog->postLoad();
    }

    // A running controller of the script's hints (the Tutorial root is added).
    GTutorialController* run(const std::string& hints, GGameLevelScene* level = nullptr, bool begin = true)
    {
        controller = RefPtr<GTutorialController>(
            new GTutorialController(parent, templates.get(), level));
        controller->start(readerOver("<Tutorial>" + hints + "</Tutorial>").get(), target.get());
        if (begin)
            controller->begin(0);
        return controller.get();
    }

    // A step of the text waiting for a click, then an empty one; begun with the two options.
    GTutorialController* runSpoken(const std::string& text, bool speech, bool autoAdvance)
    {
        run("<Hint><Text Value='" + text + "'/><Actions><Action Type='MouseClick'/></Actions></Hint><Hint/>", nullptr,
            false);
        controller->speechEnabled = speech;
        controller->autoAdvance = autoAdvance;
        controller->begin(0);
        return controller.get();
    }

    bool press(const char* name)
    {
        RefPtr<CEvent> event(new CControlPressedEvent(controls.at(name)));
        return controller->onEvent(event.get());
    }

    GDialogNode* dialog(const char* name) const { return controller->getDialog(NameId(name)); }

    // Which of the four dialogs show, as "1010".
    std::string shown() const
    {
        std::string flags;
        for (const char* name : kDialogs)
            flags += dialog(name) && dialog(name)->isVisible() ? '1' : '0';
        return flags;
    }

    GameStage stage;
    RefPtr<SceneNode> scene{new SceneNode(ContentRef(), nullptr, nullptr)};
    RefPtr<CScheduler> scheduler{new CScheduler()};
    RefPtr<TemplateCollectionNode> templates{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    RefPtr<GameEventRecorder> target{new GameEventRecorder()};
    BaseNode* parent = nullptr;
    std::map<std::string, BaseNode*> controls;
    RefPtr<GTutorialController> controller;
};

s32 countPlays(const char* cue)
{
    s32 count = 0;
    for (const std::string& file : FakeSound::playLog())
        count += file.find(std::string("/") + cue + ".wav") != std::string::npos ? 1 : 0;
    return count;
}
} // namespace

TEST_F(TutorialControllerTest, AWrongPressIsSwallowedAndMissedOnceWhileTheRightOneAdvancesAtOnce)
{
    run("<Hint><Text Value='%One%'/><Actions><Action Type='ControlPress' Controls='ApartmentButton'/></Actions></Hint>"
        "<Hint><Actions><Action Type='BuildingPress'/></Actions></Hint>"
        "<Hint><Actions><Action Type='Timed' Time='100000'/></Actions></Hint>");
    EXPECT_TRUE(press("Other"));
    controller->update(30);
    controller->update(30);
    EXPECT_EQ(countPlays("ButtonMissed"), 0);
    controller->update(30);
    EXPECT_EQ(countPlays("ButtonMissed"), 1);
    // Again while the cue still plays: not restarted.
    EXPECT_TRUE(press("Other"));
    controller->update(100);
    EXPECT_EQ(countPlays("ButtonMissed"), 1);

    // The awaited press goes through and the step ends in the next update.
    EXPECT_FALSE(press("ApartmentButton"));
    EXPECT_TRUE(controller->update(10));
    EXPECT_EQ(controller->getStepIndex(), 1);

    // A step waiting for no press, time or list item misses nothing.
    stage.application->getSoundManager()->stopGroup(-1);
    stage.application->getSoundManager()->onEvent(RefPtr<CEvent>(new CUpdateEvent(10)).get());
    EXPECT_TRUE(press("Other"));
    controller->update(100);
    EXPECT_EQ(countPlays("ButtonMissed"), 1);
    EXPECT_EQ(controller->getStepIndex(), 1);
    // Menu and skip presses pass untouched.
    EXPECT_FALSE(press("SkipTutorialButton"));
}

TEST_F(TutorialControllerTest, AScriptThatHasNotBegunLetsEveryPressThrough)
{
    // The level's script is loaded before the level starts; the press that starts the level must
    // reach the play screen, not the first step's click action.
    run("<Hint><Actions><Action Type='MouseClick'/></Actions></Hint>", nullptr, false);
    EXPECT_EQ(controller->getCurrentStep(), nullptr);
    EXPECT_FALSE(press("Other"));
    EXPECT_FALSE(controller->onEvent(RefPtr<CEvent>(new CListItemPressedEvent(controls.at("Other"), 0, NameId())).get()));
    controller->begin(0);
    EXPECT_TRUE(press("Other"));
}

TEST_F(TutorialControllerTest, TipsEndWhenSwitchedOffOrWhenTheHintWindowIsPressed)
{
    run("<Hint Tip='true'><Actions><Action Type='Timed' Time='100000'/></Actions></Hint>"
        "<Hint><Actions><Action Type='ControlPress' Controls='ApartmentButton'/></Actions></Hint>"
        "<Hint Tip='true'><Text Value='%Tip%'/></Hint>"
        "<Hint><Actions><Action Type='Timed' Time='100000'/></Actions></Hint>");
    EXPECT_TRUE(controller->isCurrentStepTip());
    press("HintWindow");
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 1);
    EXPECT_FALSE(controller->isCurrentStepTip());
    // On a step that is no tip the hint window only delays.
    press("HintWindow");
    controller->update(100);
    EXPECT_EQ(controller->getStepIndex(), 1);

    // Later tips are passed over.
    controller->setTipsOff(true);
    press("ApartmentButton");
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 3);

    // A tip that shows when the tips go off ends at the next update.
    run("<Hint Tip='true'/><Hint><Actions><Action Type='Timed' Time='100000'/></Actions></Hint>");
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 0);
    controller->setTipsOff(true);
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 1);
}

TEST_F(TutorialControllerTest, SpeechPlaysTheCueOfTheTextOrAllowsAReadingTime)
{
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    ASSERT_TRUE(dictionary);
    dictionary->set(String("Long"), StringW(std::u16string(120, u'x').c_str()));
    dictionary->set(String("Short"), StringW(std::u16string(30, u'x').c_str()));
    struct Case
    {
        const char* text;
        const char* cue; // null: none plays
        s32 readingTime;
    };
    const Case cases[] = {
        {"%Welcome%", "Welcome", -1},
        {"Welcome", "Welcome", -1}, // the last character goes only after a leading '%'
        {"%Ab", "A", -1},
        {"%Long%", nullptr, 10000},
        {"%Short%", nullptr, 4000},
    };
    for (const Case& c : cases)
    {
        FakeSound::playLog().clear();
        runSpoken(c.text, true, false);
        controller->update(190);
        EXPECT_EQ(countPlays(c.cue ? c.cue : "Welcome"), 0) << c.text;
        controller->update(10);
        if (c.cue)
        {
            EXPECT_EQ(countPlays(c.cue), 1) << c.text;
        }
        // The update that speaks also counts its own 10 ms off the reading time.
        EXPECT_EQ(controller->getReadingTime(), c.readingTime < 0 ? -1 : c.readingTime - 10) << c.text;
    }

    // With autoAdvance a silent step ends when its reading time ran out...
    runSpoken("%Short%", true, true);
    controller->update(190);
    controller->update(10);
    controller->update(3980);
    EXPECT_EQ(controller->getStepIndex(), 0);
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 1);

    // ... and a spoken one 500 ms after its voice stopped.
    runSpoken("%Welcome%", true, true);
    controller->update(200);
    SoundCue* voice = nullptr;
    for (SoundCue* playing : stage.application->getSoundManager()->getPlaying())
        if (playing->getName() == NameId("Welcome"))
            voice = playing;
    ASSERT_TRUE(voice);
    controller->update(10000);
    EXPECT_EQ(controller->getStepIndex(), 0);
    RefPtr<CEvent> stopped(new CSoundStoppedEvent(voice));
    EXPECT_TRUE(controller->onEvent(stopped.get()));
    controller->update(490);
    EXPECT_EQ(controller->getStepIndex(), 0);
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 1);

    // Without speech no timer runs out: the step waits for its press.
    runSpoken("%Short%", false, true);
    controller->update(20000);
    EXPECT_EQ(controller->getStepIndex(), 0);
}

TEST_F(TutorialControllerTest, TheFirstSkipShowsItsMessageAndTheSecondEndsTheScript)
{
    run("<Hint><Text Value='%One%'/><Arrows><Arrow Position='1,2'/></Arrows>"
        "<Actions><Action Type='MouseClick'/></Actions></Hint>");
    // Held here: the controller lets go of its windows when the script ends.
    RefPtr<GDialogNode> window = RefPtr<GDialogNode>::shared(dialog("TutorialWindow"));
    ASSERT_TRUE(window && window->isVisible());
    controller->skip();
    EXPECT_EQ(window->getText()->getText(), StringW(u"%GamePlay_SkipTutorialMsg%"));
    EXPECT_FALSE(controller->getArrowLayer()->isVisible());
    EXPECT_TRUE(controller->update(10));
    EXPECT_TRUE(controller->update(10));
    EXPECT_EQ(window->getParent(), parent);
    // Input passes freely meanwhile.
    EXPECT_FALSE(press("Other"));
    controller->skip();
    EXPECT_FALSE(controller->update(10));
    EXPECT_EQ(window->getParent(), nullptr);
}

// The player pressed Skip by mistake and declines the question: the step it covered comes back as
// it was shown (its text, its arrows, the skip button and window arrow that the step before gave
// it, the skip text) and still waits for its press; a second question can be confirmed.
TEST_F(TutorialControllerTest, DecliningTheSkipMessageShowsTheStepItCoveredAgain)
{
    run("<Hint><Text Value='%One%'/><Actions><Action Type='MouseClick'/></Actions></Hint>"
        "<Hint><Text Value='%Two%'/><Arrows><Arrow Position='1,2'/></Arrows>"
        "<Actions><Action Type='ControlPress' Controls='ApartmentButton'/><Action Type='Timed' Time='60000'/>"
        "</Actions></Hint><Hint><Text Value='%Three%'/></Hint>");
    controller->setSkipText(StringW(u"%GamePlay_SkipTutorialBtn%"));
    press("HintWindow");
    controller->update(10);
    ASSERT_EQ(controller->getStepIndex(), 1);
    controller->update(10); // the step now waits for a press: its own skip button would be hidden
    GDialogNode* window = dialog("TutorialWindow");
    ASSERT_TRUE(window->getSkipButton()->isVisible());

    controller->skip();
    EXPECT_TRUE(window->getResumeButton()->isVisible());
    EXPECT_EQ(window->getSkipButton()->getText(), StringW(u"%GamePlay_TutorialContinue%"));
    // The decline's own press is no missed press of the step.
    EXPECT_FALSE(press("ResumeTutorialButton"));
    controller->cancelSkip();
    EXPECT_FALSE(controller->isSkipMessageShown());
    EXPECT_EQ(controller->getStepIndex(), 1);
    EXPECT_EQ(window->getText()->getText(), StringW(u"%Two%"));
    EXPECT_EQ(window->getSkipButton()->getText(), StringW(u"%GamePlay_SkipTutorialBtn%"));
    EXPECT_TRUE(window->getSkipButton()->isVisible());
    EXPECT_TRUE(window->getArrow()->isVisible());
    EXPECT_FALSE(window->getResumeButton()->isVisible());
    EXPECT_TRUE(controller->getArrowLayer()->isVisible());
    EXPECT_EQ(controller->getArrowLayer()->getChildCount(), 1u);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(controller->update(20));
    EXPECT_EQ(countPlays("ButtonMissed"), 0);
    EXPECT_EQ(controller->getStepIndex(), 1);
    EXPECT_TRUE(press("Other")); // still swallowed: the step waits
    EXPECT_FALSE(press("ApartmentButton"));
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 2);

    // Declining twice over, then confirming.
    controller->cancelSkip();
    EXPECT_EQ(controller->getStepIndex(), 2);
    controller->skip();
    controller->skip();
    EXPECT_FALSE(controller->update(10));
}

// The level's goals are all met and the town celebrates: the step on screen ends with its actions'
// end, and no later step shows, neither then nor in a script begun during the celebration.
TEST_F(TutorialControllerTest, NoStepShowsWhileTheLevelCelebratesItsGoals)
{
    const std::string script = "<Hint><Text Value='%One%'/><Actions><Action Type='GeneratePauseRequest'/>"
                               "</Actions></Hint><Hint><Text Value='%Two%'/></Hint><Hint Tip='true'/>";
    BuildingWorld world;
    world.bind();
    run(script, world.level.get());
    ASSERT_EQ(shown(), "1000");
    ASSERT_TRUE(controller->update(10));
    ASSERT_EQ(controller->getStepIndex(), 0);
    world.level->setEndLevelHappy(true);
    FakeSound::playLog().clear();
    EXPECT_TRUE(controller->update(10));
    EXPECT_EQ(controller->getStepIndex(), 3);
    EXPECT_EQ(dialog("TutorialWindow")->getText()->getText(), StringW(u"%One%"));
    EXPECT_EQ(countPlays("TutorialWindow"), 0);
    const GPauseRequestEvent* resume = target->last<GPauseRequestEvent>();
    ASSERT_TRUE(resume);
    EXPECT_FALSE(resume->value);
    EXPECT_FALSE(controller->update(10));

    run(script, world.level.get());
    EXPECT_EQ(shown(), "0000");
    EXPECT_EQ(countPlays("TutorialWindow"), 0);
    EXPECT_FALSE(controller->update(10));
    controller = nullptr;
}

TEST_F(TutorialControllerTest, EachMessageBoxStepWaitsForItsOwnPress)
{
    run("<Hint MessageBox='true'><Text Value='%One%'/></Hint>"
        "<Hint><Actions><Action Type='ControlPress' Controls='ApartmentButton'/></Actions></Hint>"
        "<Hint MessageBox='true'><Text Value='%Two%'/></Hint><Hint/>");
    controller->update(1000);
    EXPECT_EQ(controller->getStepIndex(), 0);
    EXPECT_FALSE(press("Button"));
    const GPauseRequestEvent* resume = target->last<GPauseRequestEvent>();
    ASSERT_TRUE(resume);
    EXPECT_FALSE(resume->value);
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 1);
    press("ApartmentButton");
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 2);
    controller->update(1000);
    EXPECT_EQ(controller->getStepIndex(), 2);
    press("Button");
    controller->update(10);
    EXPECT_EQ(controller->getStepIndex(), 3);
}

TEST_F(TutorialControllerTest, TutorialStepsArePassedOverForAPlayerWhoSkipsTheTutorial)
{
    const std::string script = "<Hint><IsTutorial/><Text Value='%One%'/></Hint><Hint Tip='true'><Text Value='%Two%'/></Hint>";
    run(script);
    EXPECT_EQ(controller->getStepIndex(), 0); // the map: no level

    CProfileStore* store = stage.application->getProfileStore();
    store->addProfile(StringW(u"Tess"));
    store->selectProfile(store->getProfileCount() - 1);
    setTutorialSkipped(true);
    ASSERT_TRUE(isTutorialSkipped());
    BuildingWorld world;
    world.bind();
    ASSERT_TRUE(world.level->isTutorialSkipped());
    run(script, world.level.get());
    EXPECT_EQ(controller->getStepIndex(), 1);
    controller = nullptr;
}

TEST_F(TutorialControllerTest, NoApplicationListenerIsLeftBehind)
{
    const u32 before = stage.application->getListenerCount();
    run("<Hint><Text Value='%One%'/></Hint>");
    EXPECT_TRUE(stage.application->isListening(controller.get()));
    // Destroyed without a stop.
    controller = nullptr;
    EXPECT_EQ(stage.application->getListenerCount(), before);

    run("<Hint><Text Value='%One%'/></Hint>");
    controller->stop();
    EXPECT_FALSE(stage.application->isListening(controller.get()));
    EXPECT_FALSE(controller->update(10));
}

TEST_F(TutorialControllerTest, WithoutDialogTemplatesNothingShowsAndTheScriptEnds)
{
    RefPtr<TemplateCollectionNode> empty(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    controller = RefPtr<GTutorialController>(
        new GTutorialController(parent, empty.get(), nullptr));
    controller->start(readerOver("<Tutorial><Hint><Text Value='%One%'/></Hint></Tutorial>").get(), target.get());
    EXPECT_FALSE(controller->begin(0));
    EXPECT_FALSE(stage.application->isListening(controller.get()));
    EXPECT_FALSE(controller->update(10));
}

TEST_F(TutorialControllerTest, EachStepShowsTheDialogsOfItsStyle)
{
    struct Case
    {
        const char* hint;
        const char* shown; // TutorialWindow, ...Quest, ...Small, ...QuestSmall
        const char* darkened;
    };
    const Case cases[] = {
        {"<Hint><Text Value='%One%'/></Hint>", "1000", "0000"},
        {"<Hint Brunhale='true'/>", "1000", "0000"},
        {"<Hint Brunhale='false'/>", "0000", "0000"},
        {"<Hint><CharacterRight Value='Mage'/></Hint>", "1000", "0000"},
        {"<Hint Quest='true' Darkening='true'/>", "0100", "0100"},
        {"<Hint Brunhale='true' Darkening='true'><TextQuest Value='%Q%'/></Hint>", "1100", "1000"},
        {"<Hint><CharacterLeft Value='Elf'/></Hint>", "0100", "0000"},
        {"<Hint SmallWindow='true' Brunhale='true' Quest='true'/>", "0011", "0000"},
    };
    for (const Case& c : cases)
    {
        run(std::string(c.hint) + "<Hint/>");
        EXPECT_EQ(shown(), c.shown) << c.hint;
        std::string darkened;
        for (const char* name : kDialogs)
            darkened += dialog(name)->getDarkening()->isVisible() && dialog(name)->isVisible() ? '1' : '0';
        EXPECT_EQ(darkened, c.darkened) << c.hint;
    }

    // The advisor's picture or the named character; the text where the step puts it.
    FakeSound::playLog().clear();
    run("<Hint><CharacterRight Value='Mage'/><TextPosition Value='0,0,5'/><Text Value='%One%'/></Hint>"
        "<Hint><GroundVisible Value='false'/><Text Value='%One%'/></Hint>"
        "<Hint SmallWindow='true' Brunhale='true'/>");
    GDialogNode* plain = dialog("TutorialWindow");
    EXPECT_FALSE(plain->getSolar()->isVisible());
    EXPECT_TRUE(plain->getCharacter()->isVisible());
    EXPECT_EQ(plain->getText()->getPosition(), Vector3(0, 0, 1));
    EXPECT_EQ(countPlays("TutorialWindow"), 1);
    press("Other");
    controller->update(10);
    controller->stop();
    run("<Hint><Text Value='%One%'/></Hint><Hint><GroundVisible Value='false'/><Text Value='%Two%'/></Hint>"
        "<Hint SmallWindow='true' Brunhale='true'/>",
        nullptr, false);
    controller->begin(1);
    plain = dialog("TutorialWindow");
    EXPECT_TRUE(plain->getSolar()->isVisible());
    EXPECT_FALSE(plain->getCharacter()->findChild(NameId("ground"), 1)->isVisible());
    EXPECT_EQ(plain->getText()->getText(), StringW(u"%Two%"));
}

TEST_F(TutorialControllerTest, ASmallStepHidesTheNormalDialogsAndAShownDialogIsNotAnnouncedAgain)
{
    run("<Hint><Text Value='%One%'/><Actions><Action Type='ControlPress' Controls='ApartmentButton'/></Actions></Hint>"
        "<Hint><Text Value='%Two%'/><Actions><Action Type='ControlPress' Controls='ApartmentButton'/></Actions></Hint>"
        "<Hint SmallWindow='true' Brunhale='true'><Actions><Action Type='Timed' Time='100000'/></Actions></Hint>");
    EXPECT_EQ(shown(), "1000");
    EXPECT_EQ(countPlays("TutorialWindow"), 1);
    press("ApartmentButton");
    controller->update(10);
    EXPECT_EQ(dialog("TutorialWindow")->getText()->getText(), StringW(u"%Two%"));
    EXPECT_EQ(countPlays("TutorialWindow"), 1);
    press("ApartmentButton");
    controller->update(10);
    EXPECT_EQ(shown(), "0010");
    EXPECT_EQ(countPlays("TutorialWindow"), 2);
}

TEST_F(TutorialControllerTest, ArrowsTakeTheStateOfTheirAngleAndTurnOnlyOffTheFourAxes)
{
    struct Case
    {
        f32 angle;
        const char* state;
        f32 rotation;
    };
    const Case cases[] = {
        {0, "ArrowLeft", 7},  {3, "ArrowLeft", 7},  {90, "ArrowUp", 7},    {183, "ArrowRight", 7},
        {267, "ArrowDown", 7}, {45, "ArrowLeft", 45}, {360, "ArrowLeft", 360}, {274, "ArrowLeft", 274},
    };
    std::string arrows;
    for (const Case& c : cases)
        arrows += "<Arrow Position='10,20' Rotation='" + std::to_string(c.angle) + "'/>";
    run("<Hint><Text Value='%One%'/><Arrows>" + arrows + "</Arrows></Hint>");
    BaseNode* layer = controller->getArrowLayer();
    ASSERT_EQ(layer->getChildCount(), std::size(cases));
    for (u32 i = 0; i < std::size(cases); ++i)
    {
        BaseNode* arrow = layer->getChildren()[i];
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_EQ(arrow->getPosition(), Vector3(10, 20, 0));
        EXPECT_EQ(arrow->getRotation().z, cases[i].rotation) << cases[i].angle;
        CNodeState* state = arrow->findChild(NameId("Body"), 1)->getCurrentState();
        ASSERT_TRUE(state) << cases[i].angle;
        EXPECT_EQ(state->getName(), NameId(cases[i].state)) << cases[i].angle;
    }
}

TEST_F(TutorialControllerTest, AStepWithAHoleOpensItAndOneWithoutClosesIt)
{
    run("<Hint><Hole Position='300,200' Size='100,50'/><Actions><Action Type='ControlPress' Controls='ApartmentButton'/></Actions></Hint>"
        "<Hint><Actions><Action Type='Timed' Time='100000'/></Actions></Hint>");
    GNineGridHoleNode* hole = controller->getHoleNode();
    ASSERT_TRUE(hole);
    EXPECT_TRUE(hole->isVisible());
    scheduler->update(1000);
    EXPECT_EQ(hole->getHoleTopLeft(), Vector2(250, 175));
    EXPECT_EQ(hole->getHoleBottomRight(), Vector2(350, 225));
    press("ApartmentButton");
    controller->update(10);
    EXPECT_FALSE(hole->isVisible());
}

TEST_F(TutorialControllerTest, TheLevelMapsTutorialHidesSkippingAndAdvancesOnItsTimers)
{
    SceneManager* scenes = stage.game->getSceneManager();
    RefPtr<TemplateCollectionNode> previous = RefPtr<TemplateCollectionNode>::shared(scenes->getTemplateCollection());
    scenes->setTemplateCollection(templates.get());
    RefPtr<GTutorialRunner> runner(startMapTutorialController(
        parent, readerOver("<Tutorial><Hint><Text Value='%Short%'/></Hint><Hint/></Tutorial>").get(), scene.get()));
    scenes->setTemplateCollection(previous.get());
    auto* map = dynamic_cast<GTutorialController*>(runner.get());
    ASSERT_TRUE(map);
    GDialogNode* window = map->getDialog(NameId("TutorialWindow"));
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_FALSE(window->getSkipButton()->isVisible());
    EXPECT_FALSE(window->getSkipButton()->isEnabled());
    EXPECT_TRUE(stage.application->isListening(map));
    // Spoken (or read) and then advanced by its timer, with no press.
    EXPECT_TRUE(runner->update(200));
    EXPECT_TRUE(runner->update(5000));
    EXPECT_EQ(map->getStepIndex(), 1);
    runner->stop();
    EXPECT_FALSE(runner->update(10));

    // Without a script there is nothing to run.
    EXPECT_EQ(startMapTutorialController(parent, nullptr, scene.get()), nullptr);
}

// Level 1's script as the kit has it, for a player with the tutorial off and the tips on: nothing
// shows while no house stands; the tip that names the houses' gold comes with the first one and
// points up at the gold counter, without the window's own arrow at whatever lies beside it.
TEST_F(TutorialControllerTest, TheKitsHouseTipWaitsForAHouseWithTheTutorialOff)
{
    // The level's answer to the script's question whether a house stands.
    struct Level : GameEventRecorder
    {
        bool onEvent(CEvent* event) override
        {
            if (auto* query = eventCast<GBuildingExistsQueryEvent>(event))
            {
                query->answer = houseStands && query->buildings.linearSearch(NameId("Cottage1")) >= 0;
                return true;
            }
            return GameEventRecorder::onEvent(event);
        }
        bool houseStands = false;
    };
    RefPtr<Level> level(new Level());
    controller = RefPtr<GTutorialController>(new GTutorialController(parent, templates.get(), nullptr));
    controller->start(readerOver(readTextFile(std::string(QRN_SOURCE_DIR) + "/assets/levels/level1/Tutorial.xml")).get(),
                      level.get());
    controller->speechEnabled = true;
    controller->autoAdvance = true;
    controller->setTutorialOff(true);
    controller->begin(0);
    for (int frame = 0; frame < 300; ++frame)
        ASSERT_TRUE(controller->update(30));
    EXPECT_EQ(shown(), "0000") << "no window before a house stands";
    EXPECT_EQ(controller->getArrowLayer()->getChildCount(), 0u);

    level->houseStands = true;
    controller->update(30);
    controller->update(30);
    ASSERT_EQ(shown(), "0010") << "the tip, in its small window";
    GDialogNode* tip = dialog("TutorialWindowSmall");
    EXPECT_EQ(tip->getText()->getText(), StringW(u"%Tutorial_Level1_Tip%"));
    EXPECT_FALSE(tip->findChild(NameId("Arrow"), 2)->isVisible());
    BaseNode* layer = controller->getArrowLayer();
    ASSERT_EQ(layer->getChildCount(), 1u);
    EXPECT_EQ(layer->getChildren()[0]->findChild(NameId("Body"), 1)->getCurrentState()->getName(), NameId("ArrowUp"));
    // The tip ends on its timer, and with it the script: the rest is the tutorial's.
    bool running = true;
    for (int frame = 0; frame < 300 && running; ++frame)
        running = controller->update(30);
    EXPECT_FALSE(running);
}
