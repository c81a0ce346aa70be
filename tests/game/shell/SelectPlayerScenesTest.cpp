// The player selection and the name entry over the kit's scene files: the first start that makes a
// player by name, the names refused, cancelling, deleting, the button limits and Esc.
#include "FrontEndTestSupport.h"

#include "engine/nodes/EditNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"

namespace
{
constexpr u32 kEscape = 27;
constexpr u32 kEnter = 13;

// Types the name into the entry the way the edit box reports it.
void typeName(GSelectPlayerInputNameScene* entry, const char16_t* name)
{
    entry->getNameEdit()->setText(StringW(name));
    RefPtr<CValueChangedEvent> changed(new CValueChangedEvent(entry->getNameEdit()));
    entry->onEvent(changed.get());
}

bool inErrorState(GSelectPlayerInputNameScene* entry)
{
    const BaseNode* error = entry->findChild(NameId("ErrorText"), -1);
    return error && error->getCurrentState() && error->getCurrentState()->getName() == NameId("Error");
}

StringW numbered(u32 i)
{
    return StringW(("P" + std::to_string(i)).c_str());
}

struct Buttons
{
    bool ok, newPlayer, remove;
    bool operator==(const Buttons&) const = default;
};

Buttons buttonsOf(const GSelectPlayerScene* selection)
{
    return {selection->getOkButton()->isEnabled(), selection->getNewPlayerButton()->isEnabled(),
            selection->getDeletePlayerButton()->isEnabled()};
}
} // namespace

TEST(SelectPlayerScenesTest, FirstStartMakesAPlayerByNameAndChoosesIt)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    // The menu pushes both at once when nobody plays yet.
    auto* selection = stage.push<GSelectPlayerScene>(menu, "scenes/SelectPlayerScene.qscn");
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(selection->getPlayersList() && selection->getOkButton() && selection->getNewPlayerButton() &&
                selection->getDeletePlayerButton());
    EXPECT_EQ(buttonsOf(selection), (Buttons{false, true, false}));
    // Without any player no key leaves.
    EXPECT_TRUE(keyUp(selection, kEscape));
    auto* entry = stage.push<GSelectPlayerInputNameScene>(selection, "scenes/SelectPlayerInputNameScene.qscn");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->getNameEdit() && entry->getOkButton());
    EXPECT_EQ(entry->getNameEdit()->getMaxTextLength(), 16);
    EXPECT_TRUE(entry->getNameEdit()->getText().empty());
    EXPECT_FALSE(entry->getOkButton()->isEnabled());
    // Enter with nothing typed is swallowed and does nothing.
    EXPECT_TRUE(keyUp(entry, kEnter));
    stage.run(200);
    EXPECT_EQ(stage.active(), entry);

    typeName(entry, u"Ada");
    EXPECT_TRUE(entry->getOkButton()->isEnabled());
    EXPECT_TRUE(keyUp(entry, kEnter));
    stage.run(400);
    // Made, saved, not yet current; the selection highlights it.
    EXPECT_EQ(stage.active(), selection);
    EXPECT_EQ(stage.savedPlayers(), (std::vector<std::string>{"Ada"}));
    EXPECT_EQ(stage.store()->getSelectedProfile(), nullptr);
    EXPECT_EQ(selection->getPlayersList()->getSelectedIndex(), 0);
    EXPECT_EQ(text(selection->getPlayersList()->getItemText(0, 0)), "Ada");
    EXPECT_TRUE(selection->getPlayersList()->isFocused());
    EXPECT_EQ(buttonsOf(selection), (Buttons{true, true, true}));

    EXPECT_TRUE(press(selection, "OkButton"));
    stage.run(400);
    EXPECT_EQ(stage.active(), menu);
    EXPECT_TRUE(menu->saw("NavBackToSlide"));
    EXPECT_EQ(stage.savedPlayers(), (std::vector<std::string>{"*Ada"}));
    EXPECT_EQ(text(CServiceRegistry::getInstance()->getDictionary()->lookup("user_name")), "Ada");
}

TEST(SelectPlayerScenesTest, NameEntryRefusesEmptyTakenAndEleventhNames)
{
    const struct
    {
        const char16_t* name;
        u32 existing; // players before: "P0", "P1", ...
        bool accepted;
    } cases[] = {
        {u"", 1, false},     // only by Enter on a disabled OK would it get here: OK refuses it too
        {u"P0", 1, false},   // taken, exactly
        {u"p0", 1, true},    // case makes a different name
        {u"P0 ", 1, false},  // taken once the spaces around it are trimmed
        {u"   ", 1, false},  // nothing but spaces
        {u" Q ", 1, true},   // kept as "Q"
        {u"Zed", 9, true},   // the tenth player
        {u"Zed", 10, false}, // an eleventh is refused even though the store would take it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(text(StringW(c.name)) + " after " + std::to_string(c.existing));
        FrontEndStage stage;
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        for (u32 i = 0; i < c.existing; ++i)
            stage.store()->addProfile(numbered(i));
        auto* entry = stage.push<GSelectPlayerInputNameScene>(menu, "scenes/SelectPlayerInputNameScene.qscn");
        ASSERT_NE(entry, nullptr);
        // Held, so that it can be looked at after it went back.
        RefPtr<GSelectPlayerInputNameScene> held = RefPtr<GSelectPlayerInputNameScene>::shared(entry);
        typeName(entry, c.name);
        EXPECT_TRUE(press(entry, "OkButton"));
        stage.run(400);
        EXPECT_EQ(stage.store()->getProfileCount(), c.existing + (c.accepted ? 1 : 0));
        EXPECT_EQ(stage.active(), c.accepted ? static_cast<SceneNode*>(menu) : entry);
        EXPECT_EQ(inErrorState(entry), !c.accepted);
        if (c.accepted)
        {
            StringW trimmed(c.name);
            trimmed.trim();
            EXPECT_NE(stage.store()->findProfile(trimmed), nullptr);
        }
        if (!c.accepted)
        {
            EXPECT_TRUE(entry->getNameEdit()->isFocused());
        }
    }
}

TEST(SelectPlayerScenesTest, CancellingTheNameEntryLeavesTheHighlightAlone)
{
    for (const bool byEscape : {true, false})
    {
        FrontEndStage stage;
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        stage.addPlayers({u"Ada", u"Bo", u"Cy"});
        stage.store()->selectProfile(0);
        auto* selection = stage.push<GSelectPlayerScene>(menu, "scenes/SelectPlayerScene.qscn");
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->getPlayersList()->getSelectedIndex(), 0);
        EXPECT_TRUE(press(selection, "NewPlayerButton"));
        stage.run(400);
        auto* entry = dynamic_cast<GSelectPlayerInputNameScene*>(stage.active());
        ASSERT_NE(entry, nullptr);
        typeName(entry, u"Dee");
        EXPECT_TRUE(byEscape ? keyUp(entry, kEscape) : press(entry, "CancelButton"));
        stage.run(400);
        EXPECT_EQ(stage.active(), selection);
        EXPECT_EQ(stage.store()->getProfileCount(), 3u);
        EXPECT_EQ(selection->getPlayersList()->getSelectedIndex(), 0);
    }
}

TEST(SelectPlayerScenesTest, DeletingAfterYesMovesTheHighlightAndTheButtonsFollowTheCount)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    stage.addPlayers({u"Ada", u"Bo", u"Cy%Bo%"});
    stage.store()->selectProfile(2);
    auto* selection = stage.push<GSelectPlayerScene>(menu, "scenes/SelectPlayerScene.qscn");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->getPlayersList()->getSelectedIndex(), 2);

    // The question has its title and names the player (a '%' in a name is no dictionary key).
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    dictionary->set(String("SelectPlayer_DeleteTitle"), StringW(u"Remove player"));
    dictionary->set(String("SelectPlayer_WantDeleteName"), StringW(u"Remove #p?"));
    EXPECT_TRUE(press(selection, "DeletePlayerButton"));
    stage.run(100);
    ASSERT_NE(stage.active(), selection); // the question is shown
    const auto* box = nodeCast<MessageBoxNode>(stage.active());
    ASSERT_TRUE(box && box->getTitleText() && box->getBodyText());
    EXPECT_EQ(text(box->getTitleText()->getShownText()), "Remove player");
    EXPECT_EQ(text(box->getBodyText()->getShownText()), "Remove Cy%Bo%?");
    // "No", and a box closed another way, keep the player.
    EXPECT_TRUE(boxClosed(selection, 1));
    EXPECT_TRUE(boxClosed(selection, -1));
    EXPECT_EQ(stage.store()->getProfileCount(), 3u);
    EXPECT_TRUE(boxClosed(selection, 0));
    EXPECT_EQ(stage.savedPlayers(), (std::vector<std::string>{"Ada", "Bo"}));
    EXPECT_EQ(stage.store()->getSelectedProfile(), nullptr);
    EXPECT_EQ(selection->getPlayersList()->getSelectedIndex(), 1);

    selection->getPlayersList()->selectItem(0, true);
    boxClosed(selection, 0);
    EXPECT_EQ(selection->getPlayersList()->getSelectedIndex(), 0);
    EXPECT_EQ(text(selection->getPlayersList()->getItemText(0, 0)), "Bo");
    boxClosed(selection, 0);
    EXPECT_EQ(stage.store()->getProfileCount(), 0u);
    EXPECT_EQ(buttonsOf(selection), (Buttons{false, true, false}));
}

TEST(SelectPlayerScenesTest, NewPlayerIsOfferedBelowTenPlayers)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    for (s32 i = 0; i < 10; ++i)
        stage.store()->addProfile(numbered(u32(i)));
    auto* selection = stage.push<GSelectPlayerScene>(menu, "scenes/SelectPlayerScene.qscn");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(buttonsOf(selection), (Buttons{true, false, true}));
    boxClosed(selection, 0);
    EXPECT_EQ(buttonsOf(selection), (Buttons{true, true, true}));
}

TEST(SelectPlayerScenesTest, EscKeepsTheCurrentPlayerOrChoosesTheHighlightedOne)
{
    for (const bool withCurrent : {true, false})
    {
        SCOPED_TRACE(withCurrent ? "current player" : "no current player");
        FrontEndStage stage;
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        stage.addPlayers({u"Ada", u"Bo"});
        if (withCurrent)
            stage.store()->selectProfile(0);
        auto* selection = stage.push<GSelectPlayerScene>(menu, "scenes/SelectPlayerScene.qscn");
        ASSERT_NE(selection, nullptr);
        selection->getPlayersList()->selectItem(1, true);
        keyUp(selection, kEscape);
        stage.run(400);
        EXPECT_EQ(stage.active(), menu);
        EXPECT_TRUE(menu->saw("NavBackToSlide"));
        // Without a current player Esc is a full choice: recorded in the file and named in texts.
        const char16_t* current = withCurrent ? u"Ada" : u"Bo";
        ASSERT_NE(stage.store()->getSelectedProfile(), nullptr);
        EXPECT_EQ(stage.store()->getSelectedProfile()->getName(), StringW(current));
        if (!withCurrent)
        {
            EXPECT_EQ(stage.savedPlayers(), (std::vector<std::string>{"Ada", "*Bo"}));
            EXPECT_EQ(text(CServiceRegistry::getInstance()->getDictionary()->lookup("user_name")), "Bo");
        }
    }
}
