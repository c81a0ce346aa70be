// GGameApplication: the keyboard before any scene sees it: Alt+Enter for every player, and the
// developer mode with its keys (transparent screenshots, clear colour, objects configuration,
// speed, dictionary switch).
#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentTypes.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/ObjectsConfig.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace
{
// Shared by the free accessors and the game object. testDeveloperMode, watchTypedWord and
// setDeveloperMode can switch it on, and nothing in this file switches it off again.
bool developerMode = false;
// While this is true, onKeyDown does not pass characters to watchTypedWord, so typing the word has
// no effect.
bool archiveMounted = false;
// Index into dictionaryPaths of the dictionary switchDictionary loaded last. It starts at 0, so
// the first F3 loads index 1.
s32 dictionaryToggle = 0;
// Typing it switches developer mode on.
constexpr char kDeveloperWord[8] = {'m', 'i', 'l', 'd', 'p', 'l', 'a', 'y'};

// Virtual-key codes compared with key->virtualKey: Enter for Alt+Enter on key-down, F3 for the
// dictionary switch on key-up.
constexpr u32 kKeyEnter = 13;
constexpr u32 kKeyF3 = 114;
} // namespace

StringW dictionaryPaths[2] = {StringW(u"../assets_en/strings/Dictionary.xml"),
                              StringW(u"../assets_ru/strings/Dictionary.xml")};

bool isDeveloperMode()
{
    return developerMode;
}

void setDeveloperMode(bool on)
{
    developerMode = on;
}

bool isArchiveMounted()
{
    return archiveMounted;
}

void setArchiveMounted(bool on)
{
    archiveMounted = on;
}

// archiveMounted is set first, so when there is no file system or no "cheats" file it keeps the
// packed-archive state. When the file exists, developer mode turns on only without the archive.
void GGameApplication::testDeveloperMode(bool packedArchiveMounted)
{
    archiveMounted = packedArchiveMounted;
    IFileSystem* files = application ? application->getFileSystem() : nullptr;
    if (!files || !files->existFile(StringW(u"cheats"), true))
        return;
    // A "cheats" file inside a shipped archive does not make a player a developer.
    if (!archiveMounted)
        developerMode = true;
    // Cleared in both cases once the file is found, so from then on typing the word is watched
    // again.
    archiveMounted = false;
}

void GGameApplication::watchTypedWord(u16 character)
{
    // Lower-cased so that "MILDPLAY" also matches. A key without a character stores 0, which
    // breaks any partial match.
    const char typed = character ? char(std::towlower(wint_t(character))) : 0;
    // typedKeys is a sliding window over the last 8 entries. When it is full, the oldest is
    // shifted out. For example, after "xmildpla" a typed "y" drops the x and leaves "mildplay".
    if (typedCount == sizeof(typedKeys))
    {
        std::memmove(typedKeys, typedKeys + 1, sizeof(typedKeys) - 1);
        --typedCount;
    }
    typedKeys[typedCount++] = typed;
    // Compared only when the window is full, since the word fills all 8 slots. Resetting
    // typedCount stops the same keystrokes from matching again.
    if (typedCount == sizeof(typedKeys) && std::memcmp(typedKeys, kDeveloperWord, sizeof(kDeveloperWord)) == 0)
    {
        developerMode = true;
        typedCount = 0;
    }
}

// Order: the typed-word watch, then Alt+Enter for every player, then the developer keys. Every
// path returns false, so scenes still receive the key.
bool GGameApplication::onKeyDown(CEvent* event)
{
    const CKeyDownEvent* key = eventCast<CKeyDownEvent>(event);
    if (!key)
        return false;
    if (!archiveMounted)
        watchTypedWord(key->character);
    if (key->alt && key->virtualKey == kKeyEnter)
        setFullScreen(!params.fullScreen);
    if (!developerMode)
        return false;

    const bool controlShift = key->control && key->shift;
    // There is no return after the screenshot, so the later checks still run for this key. None of
    // them can match 'S'.
    if (controlShift && key->virtualKey == 'S')
        saveTransparentScreenshot();
    if (controlShift && key->virtualKey == 'K')
    {
        // Any non-zero colour, including one set through setClearColor, goes to 0; only 0 goes to
        // opaque white.
        clearColor = clearColor.color == 0 ? Color(0xFFFFFFFFu) : Color(0u);
        return false;
    }
    if (controlShift && key->virtualKey == 'R')
    {
        loadObjectsConfiguration(*objectsConfig, application->getFileSystem(), true);
        return false;
    }
    // Also fires with Ctrl held. For example, Shift+3 gives '3' - '0' = 3 as the speed.
    if (key->shift && key->virtualKey >= '1' && key->virtualKey <= '4')
        application->setSpeed(s32(key->virtualKey - '0'));
    return false;
}

// The only handler in this file that returns true, and only for F3 released in developer mode.
bool GGameApplication::onKeyUp(CEvent* event)
{
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key || !developerMode || key->virtualKey != kKeyF3)
        return false;
    switchDictionary();
    return true;
}

void GGameApplication::switchDictionary()
{
    // Flipped before loading. If the reader cannot be made, the toggle still moves on, and the
    // delimiter and language event below still follow.
    dictionaryToggle = dictionaryToggle == 0 ? 1 : 0;
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    IFileSystem* files = application->getFileSystem();
    if (dictionary && files)
    {
        if (IXMLReader* reader = files->createXMLReader(dictionaryPaths[dictionaryToggle]))
        {
            dictionary->load(reader);
            reader->drop();
        }
    }
    updateThousandsDelimiter();
    // One event is made and delivered to both managers; the drop at the end releases this
    // function's reference.
    CLanguageChangedEvent* changed = new CLanguageChangedEvent();
    for (SceneManager* manager : {mainSceneManager, overlaySceneManager})
    {
        if (manager)
            manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, changed);
    }
    changed->drop();
}

CSoftwareImage* GGameApplication::renderFrameImage(Color clear)
{
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    if (!driver)
        return nullptr;
    // Only this frame clears with the given colour; the game's own is put back after it.
    const Color kept = clearColor;
    clearColor = clear;
    // The frame is kept as drawn, before the swap hands the buffer back.
    driver->requestScreenShot();
    // requestScreenShot comes before onRender so the capture belongs to this frame. clearColor is
    // swapped for this one call only.
    onRender(nullptr);
    clearColor = kept;
    return driver->createScreenShot();
}

// Two frames of the same scene are rendered, one over black and one over white. An opaque pixel
// has equal red in both, giving difference 0 and alpha 255. A fully transparent pixel has 0 and
// 255, giving −255 and alpha 0. Half cover, say 64 and 191, gives −127 and alpha 128.
StringW GGameApplication::saveTransparentScreenshot()
{
    CSoftwareImage* onBlack = renderFrameImage(Color(0u));
    CSoftwareImage* onWhite = renderFrameImage(Color(0xFFFFFFFFu));
    StringW written;
    if (onBlack && onWhite && contentManager)
    {
        // What the white clear shows through is transparent: alpha from the red difference.
        CSoftwareImage* result = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, onBlack);
        // The common area of the two captures. Pixels outside it keep what was copied from the
        // black frame.
        const u32 width = std::min(result->getSize().width, onWhite->getSize().width);
        const u32 height = std::min(result->getSize().height, onWhite->getSize().height);
        for (u32 y = 0; y < height; ++y)
        {
            for (u32 x = 0; x < width; ++x)
            {
                Color pixel = result->getPixel(x, y);
                const s32 difference = s32(pixel.getRed()) - s32(onWhite->getPixel(x, y).getRed());
                pixel.setAlpha(u32(difference < 0 ? 255 + difference : 255));
                result->setPixel(x, y, pixel);
            }
        }
        IFileSystem* files = application->getFileSystem();
        // Takes the first free number: screenshot0.png, then screenshot1.png, and so on. Without a
        // file system the loop does not run. Otherwise it stops at the first free name, whether
        // the save worked or not.
        for (s32 number = 0; files; ++number)
        {
            StringW path = files->getUserDataFolder();
            path.append(u"/screenshot").append(number).append(u".png");
            if (files->existFile(path, false))
                continue;
            if (contentManager->save(ContentType::Image, result, path, nullptr))
                written = path;
            else
                CLogger::getInstance()->log(StringW(u"Could not save the screenshot ") + path, 2);
            break;
        }
        // The result is dropped after saving; either capture may be null when its render failed.
        result->drop();
    }
    if (onBlack)
        onBlack->drop();
    if (onWhite)
        onWhite->drop();
    return written;
}
