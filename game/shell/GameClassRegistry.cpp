// The game's class list, its registration and the title set-up.
#include "game/shell/GameClassRegistry.h"

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/io/FileSystem.h"
#include "engine/content/TextDictionary.h"
#include "engine/io/XMLReader.h"
#include "engine/property/PropertySet.h"

// ',' until updateThousandsDelimiter reads the dictionary; 0 means no delimiter.
wchar thousandsDelimiter = u',';

namespace
{
struct GameClass
{
    StringW name;
    NodeCreator creator;
    u32 groups;
};

// Built on first use, so the list exists whenever addGameClass first runs, even during static
// initialisation.
Array<GameClass>& gameClasses()
{
    static Array<GameClass> classes;
    return classes;
}

// groups is a bit mask, so a class with both bits set is registered by both calls. Without a node
// factory, nothing is registered.
void registerGroup(u32 group)
{
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    if (!factory)
        return;
    for (const GameClass& entry : gameClasses())
    {
        if (entry.groups & group)
            factory->registerNodeClass(entry.name, entry.creator);
    }
}
} // namespace

void addGameClass(const StringW& name, NodeCreator creator, u32 groups)
{
    gameClasses().append(GameClass{name, creator, groups});
}

void clearGameClasses()
{
    gameClasses().clear();
}

void registerStartUpClasses()
{
    registerGroup(GAME_CLASS_AT_START_UP);
}

void registerGameClasses()
{
    registerGroup(GAME_CLASS_WITH_TITLE);
}

void updateThousandsDelimiter()
{
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    if (!dictionary)
        return;
    const StringW key(u"%ThousandsDelimiter%");
    const StringW text = dictionary->expand(key);
    // An unchanged key means the dictionary lacks it, giving ','. Empty text gives 0. A leading
    // carriage return or line feed gives a space, so "\n" becomes ' '. Any other text gives its
    // first character, so "." gives '.'.
    if (text == key)
        thousandsDelimiter = u',';
    else if (text.empty())
        thousandsDelimiter = 0;
    else
        thousandsDelimiter = (text[0] == 13 || text[0] == 10) ? u' ' : text[0];
}

void setupTitleAndDictionary()
{
    CApplication* application = CApplication::getInstance();
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    if (!application || !dictionary)
        return;
    if (IFileSystem* files = application->getFileSystem())
    {
        if (IXMLReader* reader = files->createXMLReader(StringW(u"strings/Dictionary.xml")))
        {
            dictionary->load(reader);
            reader->drop();
        }
    }
    // Looked up after the load, even when no reader could be made; an empty result falls back to
    // the fixed title.
    StringW title = dictionary->lookup("TitleName");
    if (title.empty())
        title = u"Farrowdale";
    application->getProperties()->setStringW("TitleCaption", title);
    application->setWindowCaption(title);
    updateThousandsDelimiter();
}
