// The game's class list in its two registration groups, and the title and thousands delimiter
// taken from the dictionary.
#include "tests/game/support/GameTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/scene/NodeFactory.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameClassRegistry.h"

namespace
{
// Each creator names its node after N, so the name read back shows which creator the factory used
// for a class name.
template <int N> BaseNode* createMarked(const ContentRef& ref)
{
    BaseNode* node = new SceneNode(ref, nullptr, nullptr);
    node->setName(NameId(std::to_string(N).c_str()));
    return node;
}

NameId createdName(const char16_t* className)
{
    RefPtr<BaseNode> node(CServiceRegistry::getInstance()->getNodeFactory()->createNode(StringW(className), ContentRef()));
    return node ? node->getName() : NameId("<none>");
}
} // namespace

TEST(GameClassRegistryTest, StartUpClassesFirstTheRestWithTheTitle)
{
    // The class list is global, so it is cleared before the test and again at its end, keeping
    // other tests' entries out.
    clearGameClasses();
    addGameClass(StringW(u"RegStartOnly"), &createMarked<1>, GAME_CLASS_AT_START_UP);
    // The two flags are combined, so this class belongs to both registration groups.
    addGameClass(StringW(u"RegBoth"), &createMarked<2>, GAME_CLASS_AT_START_UP | GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"RegTitleOnly"), &createMarked<3>, GAME_CLASS_WITH_TITLE);
    // The same name is added a second time with a different creator. The check after
    // registerGameClasses shows which of the two wins.
    addGameClass(StringW(u"RegTitleOnly"), &createMarked<4>, GAME_CLASS_WITH_TITLE);

    registerStartUpClasses();
    EXPECT_EQ(createdName(u"RegStartOnly"), NameId("1"));
    EXPECT_EQ(createdName(u"RegBoth"), NameId("2"));
    // Before the title set-up the factory does not know the other classes.
    EXPECT_EQ(createdName(u"RegTitleOnly"), NameId("<none>"));

    // Registering the title group again keeps RegBoth's creator from the start-up group unchanged.
    registerGameClasses();
    EXPECT_EQ(createdName(u"RegBoth"), NameId("2"));
    // A name listed twice keeps its first creator.
    EXPECT_EQ(createdName(u"RegTitleOnly"), NameId("3"));
    clearGameClasses();
}

TEST(GameClassRegistryTest, TitleAndThousandsDelimiterFromTheDictionary)
{
    struct Case
    {
        const char* entries;
        const char16_t* caption;
        wchar delimiter;
    } cases[] = {
        {"<s n=\"TitleName\">Valley</s><s n=\"ThousandsDelimiter\">. </s>", u"Valley", u'.'},
        {"<s n=\"TitleName\"></s>", u"Farrowdale", u','},
        {"", u"%TitleName%", u','},
        {"<s n=\"ThousandsDelimiter\"></s>", u"%TitleName%", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entries);
        GameStage stage;
        stage.folder.write("assets/strings/Dictionary.xml",
                           std::string("<?xml version=\"1.0\"?>\n<Dictionary>") + c.entries + "</Dictionary>");
        ASSERT_TRUE(stage.start());
        CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
        // start() has already loaded the file once. Clearing the dictionary and setting '?' as the
        // delimiter makes the checked values come from this second setup alone.
        dictionary->clear();
        thousandsDelimiter = u'?';
        setupTitleAndDictionary();
        EXPECT_TRUE(stage.application->captions.back() == c.caption);
        EXPECT_TRUE(propertyToWideText(stage.application->getProperties()->get("TitleCaption").get()) == c.caption);
        EXPECT_EQ(thousandsDelimiter, c.delimiter);
    }
    // The delimiter and the dictionary are global, so they are put back for the tests that follow.
    thousandsDelimiter = u',';
    CServiceRegistry::getInstance()->getDictionary()->clear();
}

TEST(GameClassRegistryTest, DelimiterTakesTheFirstCharacterWithLineBreaksAsSpaces)
{
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    // "\n" and "\r\n" both give a space, and an empty entry gives 0. The cleared dictionary below,
    // with no entry at all, gives ','.
    const std::pair<const char16_t*, wchar> cases[] = {{u" ", u' '}, {u"\n", u' '}, {u"\r\n", u' '},
                                                       {u"'", u'\''}, {u"", 0}};
    for (auto [text, delimiter] : cases)
    {
        dictionary->set("ThousandsDelimiter", StringW(text));
        updateThousandsDelimiter();
        EXPECT_EQ(thousandsDelimiter, delimiter);
    }
    dictionary->clear();
    updateThousandsDelimiter();
    EXPECT_EQ(thousandsDelimiter, u',');
}

TEST(GameClassRegistryTest, AMissingDictionaryKeepsTheEntriesThereAre)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    dictionary->clear();
    // This entry is set by hand before the call. It survives the setup and becomes the caption.
    // With no ThousandsDelimiter entry, the delimiter is ','.
    dictionary->set("TitleName", u"Kept");
    setupTitleAndDictionary();
    EXPECT_TRUE(stage.application->captions.back() == u"Kept");
    EXPECT_EQ(thousandsDelimiter, u',');
    dictionary->clear();
}
