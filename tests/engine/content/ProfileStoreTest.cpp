/*
 * Tests how CProfileStore saves and loads player, common and global profiles, running every store
 * over a temporary user folder and common folder. FaultyFileSystem wraps the real file system so
 * that single steps of a save can fail: creating the file, writing within a byte budget, honest
 * write counts, flushing, or a chosen rename. The fixture builds a fresh file system and store for
 * each session, so writing with one store and reading with another in loadedStore shows what
 * survives on disk. The tests check the scrambled format (the document XORed with the key, then a
 * CRC-32 trailer), the fallback to plain files, defaults filling in values, the .bak left by each
 * save, moving damaged files aside to .corrupt names, and that a failed save still leaves the
 * previous file loadable.
 */
#include "engine/content/ProfileStore.h"

#include "engine/content/Profile.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/property/PropertyData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<u8>;

// Builds the wide string from the C string, so any text after an embedded NUL is dropped; here it
// only carries folder paths.
StringW wide(const std::string& text)
{
    return StringW(text.c_str());
}

// A file that is missing or cannot be opened yields an empty vector, so tests can compare contents
// without checking first that the file exists.
Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so a shorter damaged copy fully replaces the old contents and leaves no stale
// tail behind.
void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Copies the characters as single bytes, with no terminator and no byte order mark, which gives
// the plain narrow text the loader must also accept.
Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A write file that gives up after a budget of bytes, lies about what it wrote, or fails its flush.
class FaultyWriteFile : public IWriteFile
{
public:
    // Takes over the reference to file and drops it in the destructor. A negative budget means
    // writes are never limited.
    FaultyWriteFile(IWriteFile* file, s64 budget, bool lie, bool failFlush)
        : inner(file), budget(budget), lie(lie), failFlush(failFlush)
    {
    }
    ~FaultyWriteFile() override { inner->drop(); }

    // Passes on at most the remaining budget and reduces it by what was passed. With a budget of
    // 100, writes of 64, 64 and 64 pass 64, then 36, then nothing, leaving the budget at 0.
    s32 write(const void* buffer, s32 size) override
    {
        s32 allowed = budget < 0 || budget >= size ? size : s32(budget);
        if (budget >= 0)
            budget -= allowed;
        s32 written = allowed > 0 ? inner->write(buffer, allowed) : 0;
        // With lie set, the full requested size is reported even when fewer bytes (or none)
        // reached the file, so the caller cannot detect the loss from this count.
        return lie ? size : written;
    }
    bool seek(s32 position, bool relative) override { return inner->seek(position, relative); }
    s32 getPos() const override { return inner->getPos(); }
    const StringW& getFileName() const override { return inner->getFileName(); }
    // When failFlush is set the inner flush is skipped and false is returned, even though the data
    // may already be in the file.
    bool flush() override { return !failFlush && inner->flush(); }

private:
    IWriteFile* inner;
    s64 budget;
    bool lie;
    bool failFlush;
};

// Fault settings for the next operations. Write faults are copied into each file when it is
// created, so changing them later does not affect a file that is already open.
struct Faults
{
    bool failCreate = false;
    s64 writeBudget = -1; // bytes accepted before writes fail; -1 for no limit
    bool lieAboutWrites = false;
    bool failFlush = false;
    s32 failRenamesFrom = -1; // renames with this number (from 0) and later fail
};

class FaultyFileSystem : public CFileSystem
{
public:
    Faults faults;
    // Advances only while failRenamesFrom is set, because of the short-circuit below, so renames
    // made before faults are set are not counted.
    s32 renames = 0;

    IWriteFile* createAndWriteFile(const StringW& path, bool append) override
    {
        if (faults.failCreate)
            return nullptr;
        IWriteFile* file = CFileSystem::createAndWriteFile(path, append);
        if (!file)
            return nullptr;
        // Wraps every file that could be created, so a write file with all faults off simply
        // passes calls through.
        return new FaultyWriteFile(file, faults.writeBudget, faults.lieAboutWrites, faults.failFlush);
    }

    bool renameFile(const StringW& oldPath, const StringW& newPath) override
    {
        // With failRenamesFrom at 1, the first rename tests 0 >= 1, succeeds and leaves renames at
        // 1; the second tests 1 >= 1 and fails, as does every rename after it.
        if (faults.failRenamesFrom >= 0 && renames++ >= faults.failRenamesFrom)
            return false;
        return CFileSystem::renameFile(oldPath, newPath);
    }
};

// User and group id that the child process switches to, and that owns the locked folder in the
// flush test.
constexpr uid_t kNobody = 65534;

// Runs body as a user without special rights, so that folder permissions apply: as root, in a
// child process that gives its rights up. True when the body returned true.
bool runWithoutPrivileges(const std::function<bool()>& body)
{
    // Without root rights, folder permissions already apply, so the body runs in this process.
    if (geteuid() != 0)
        return body();
    const pid_t child = fork();
    if (child == 0)
    {
        // The group goes first, because once the user id is given up the process can no longer
        // change its group. Exit code 2 marks that rights could not be dropped, which counts as
        // failure.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        // _exit leaves the child without running the static destructors and exit handlers it
        // copied from the test process.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    // False if fork failed, the wait failed, the child was killed, or it exited with anything but
    // 0.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each test gets its own temporary root holding empty user and common folders, removed again
// afterwards. log gathers what the store logs so tests can search it.
class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "profile_store_XXXXXX").string();
        // mkdtemp creates the folder and overwrites the XXXXXX in pattern itself, so pattern then
        // holds the created path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directory(root / "user");
        fs::create_directory(root / "common");
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps teardown from throwing even when a test left a folder it
        // cannot remove.
        fs::remove_all(root, ignored);
    }

    // Tests create several of these over the same folders to act as separate runs of the game that
    // share only the files on disk.
    RefPtr<FaultyFileSystem> makeFileSystem()
    {
        RefPtr<FaultyFileSystem> files(new FaultyFileSystem());
        files->setUserDataFolder(wide((root / "user").string()));
        files->setCommonDataFolder(wide((root / "common").string()));
        return files;
    }

    // A store as the game sets it up: its defaults and key.
    RefPtr<CProfileStore> makeStore(IFileSystem* files, const char* key = CProfileStore::getDefaultKey())
    {
        RefPtr<CProfileStore> store(new CProfileStore(files, nullptr));
        // The key is set before any load or save. The player defaults appear in each player
        // profile and the common defaults in the common profile, as the tests below check.
        store->setKey(key);
        store->getPlayerDefaults()->setInt("MaxUnlockedLevelIndex", -1);
        store->getPlayerDefaults()->setBool("ShowTipsOn", true);
        store->getCommonDefaults()->setInt("SoundVolume", 60);
        store->getCommonDefaults()->setBool("FullScreen", true);
        return store;
    }

    // Loads both files into a new store over a new file system, showing what a fresh session would
    // read from disk.
    RefPtr<CProfileStore> loadedStore(const char* key = CProfileStore::getDefaultKey())
    {
        RefPtr<FaultyFileSystem> files = makeFileSystem();
        RefPtr<CProfileStore> store = makeStore(files.get(), key);
        store->load();
        return store;
    }

    // Lists the player names narrowed to plain strings in store order, so whole lists can be
    // compared at once.
    std::vector<std::string> playerNames(const CProfileStore* store) const
    {
        std::vector<std::string> names;
        for (u32 i = 0; i < store->getProfileCount(); ++i)
        {
            String narrow;
            narrow.assignFromWide(store->getProfile(i)->getName().c_str());
            names.push_back(narrow.c_str());
        }
        return names;
    }

    fs::path userFile() const { return root / "user" / "profile.dat"; }
    fs::path commonFile() const { return root / "common" / "profile.dat"; }

    fs::path root;
    CLogCapture log;
};

std::u16string u16Of(const StringW& s)
{
    return std::u16string(s.c_str(), s.length());
}

std::u16string stringWOf(const CPropertySet* set, const char* name)
{
    PropertyRef value = set->get(name);
    return value ? u16Of(propertyToWideText(value.get())) : u"<none>";
}
} // namespace

TEST_F(ProfileStoreTest, ScrambledRoundTripKeepsPlayersOrderSelectionAndValues)
{
    {
        RefPtr<FaultyFileSystem> files = makeFileSystem();
        RefPtr<CProfileStore> store = makeStore(files.get());
        ASSERT_TRUE(store->addProfile(u"Ada"));
        ASSERT_TRUE(store->addProfile(u"Bo"));
        // A repeated name is refused and the profile count stays at two.
        EXPECT_FALSE(store->addProfile(u"Bo"));
        store->getProfile(0)->setInt("LevelIndex", 4);
        store->getProfile(1)->setInt("LevelIndex", 9);
        store->getProfile(1)->setStringW("Ranks", u"3;2;1 & <more>");
        store->getProfile(1)->setFloat("Zoom", 1.5f);
        store->getCommonProfile()->setInt("SoundVolume", 35);
        store->getGlobalProfile()->setBool("Installed", true);
        ASSERT_TRUE(store->selectProfile(1));
        // Saving a player profile writes the user file, and saving the global profile writes the
        // common file.
        EXPECT_TRUE(store->getProfile(1)->save());
        EXPECT_TRUE(store->getGlobalProfile()->save());
    }

    // The user file is the XOR-scrambled document followed by the CRC-32 of the plain bytes.
    Bytes stored = readBytes(userFile());
    ASSERT_GT(stored.size(), 8u);
    const std::string key = CProfileStore::getDefaultKey();
    // Drops the 4-byte trailer. The key repeats along the document: with its 16 bytes, byte 17 is
    // XORed with key[1].
    Bytes plain(stored.begin(), stored.end() - 4);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] ^= u8(key[i % key.size()]);
    // 0xFF 0xFE is the UTF-16 little-endian byte order mark, so the descrambled bytes begin a
    // UTF-16 document.
    EXPECT_EQ(plain[0], 0xFF);
    EXPECT_EQ(plain[1], 0xFE);
    u32 crc = u32(crc32(0, plain.data(), uInt(plain.size())));
    // The CRC-32 (zlib, starting at 0) is stored low byte first.
    EXPECT_EQ(Bytes(stored.end() - 4, stored.end()),
              (Bytes{u8(crc), u8(crc >> 8), u8(crc >> 16), u8(crc >> 24)}));

    RefPtr<CProfileStore> store = loadedStore();
    EXPECT_TRUE(store->isCheckPassed());
    EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"Ada", "Bo"}));
    // The selection survives the round trip by index as well as by name.
    EXPECT_EQ(store->getSelectedProfile(), store->getProfile(1));
    EXPECT_EQ(store->getProfile(0)->getInt("LevelIndex"), 4);
    EXPECT_EQ(store->getProfile(1)->getInt("LevelIndex"), 9);
    EXPECT_EQ(stringWOf(store->getProfile(1), "Ranks"), u"3;2;1 & <more>");
    // The float is compared as the text it reads back as.
    EXPECT_EQ(store->getProfile(1)->getText("Zoom"), String("1.5").c_str());
    EXPECT_EQ(store->getCommonProfile()->getInt("SoundVolume"), 35);
    EXPECT_TRUE(store->getGlobalProfile()->getBool("Installed"));
    // Defaults fill what the file lacks.
    EXPECT_EQ(store->getProfile(0)->getInt("MaxUnlockedLevelIndex"), -1);
    EXPECT_TRUE(store->getCommonProfile()->getBool("FullScreen"));
    // The save leaves no temporary file behind once it succeeds.
    EXPECT_FALSE(fs::exists(root / "user" / "profile.dat.tmp"));
}

TEST_F(ProfileStoreTest, PlainFileLoadsThroughTheFallbackOnceAKeyIsSet)
{
    {
        RefPtr<FaultyFileSystem> files = makeFileSystem();
        // An empty key saves the document without scrambling and without a trailer.
        RefPtr<CProfileStore> store = makeStore(files.get(), "");
        store->addProfile(u"Plain");
        store->getProfile(0)->setInt("LevelIndex", 2);
        ASSERT_TRUE(store->saveUserFile());
    }
    Bytes stored = readBytes(userFile());
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], 0xFF); // the plain document, no trailer
    EXPECT_EQ(stored[1], 0xFE);
    // A last zero byte fits UTF-16LE text ending in an ASCII character with no trailer after it.
    EXPECT_EQ(stored.back(), 0x00);

    // Loading with the default key cannot descramble this file, yet its players still load through
    // the plain fallback.
    RefPtr<CProfileStore> store = loadedStore();
    EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(store->getProfile(0)->getInt("LevelIndex"), 2);
    // The fallback is reported as a failed check, but the file is left in place rather than moved
    // aside.
    EXPECT_FALSE(store->isCheckPassed());
    EXPECT_TRUE(fs::exists(userFile()));
}

TEST_F(ProfileStoreTest, DefaultsCompleteLoadedProfilesAndRepeatedNamesKeepTheFirst)
{
    // Plain narrow text with no byte order mark or trailer, holding a repeated name, an empty name
    // and a second Active entry.
    writeBytes(userFile(),
               textBytes("<Profiles>\n"
                         "<Profile Name=\"Cy\" Active=\"true\"><Parameters>"
                         "<int Name=\"LevelIndex\" Value=\"3\"/><bool Name=\"ShowTipsOn\" Value=\"false\"/>"
                         "</Parameters></Profile>\n"
                         "<Profile Name=\"Cy\"><Parameters><int Name=\"LevelIndex\" Value=\"8\"/>"
                         "</Parameters></Profile>\n"
                         "<Profile Name=\"\"><Parameters/></Profile>\n"
                         "<Profile Name=\"Dee\" Active=\"TRUE\"/>\n"
                         "</Profiles>\n"));
    RefPtr<CProfileStore> store = loadedStore("");
    // The second Cy, whose LevelIndex of 8 is lost, and the nameless entry are both dropped.
    EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"Cy", "Dee"}));
    // Cy is selected even though Dee's entry also carries an Active attribute.
    EXPECT_EQ(store->getSelectedProfile(), store->getProfile(0));
    CProfile* cy = store->getProfile(0);
    EXPECT_EQ(cy->getInt("LevelIndex"), 3);
    EXPECT_FALSE(cy->getBool("ShowTipsOn"));
    EXPECT_EQ(cy->getInt("MaxUnlockedLevelIndex"), -1);
    // Dee has no parameters in the file, so the player default for ShowTipsOn applies.
    EXPECT_TRUE(store->getProfile(1)->getBool("ShowTipsOn"));
    EXPECT_EQ(store->getCommonProfile()->getInt("SoundVolume"), 60);
}

TEST_F(ProfileStoreTest, ALoadAddsTheFilesPlayersToThoseThereWhateverTheRoot)
{
    // The root element is Players rather than Profiles, and the players still load.
    writeBytes(userFile(), textBytes("<Players><Profile Name=\"Ann\" Active=\"true\"/>"
                                     "<Profile Name=\"Bo\"/></Players>"));
    RefPtr<CProfileStore> store = loadedStore("");
    EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(store->getSelectedProfile(), store->getProfile(0));
    // Loading again keeps who is there, with their values, and adds only the names it lacks.
    store->getProfile(0)->setInt("LevelIndex", 7);
    store->removeProfile(1);
    store->addProfile(u"Cy");
    EXPECT_TRUE(store->loadUserFile());
    // Ann keeps her unsaved value, Cy stays, and Bo, missing from memory, is added back at the
    // end.
    EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"Ann", "Cy", "Bo"}));
    EXPECT_EQ(store->getProfile(0)->getInt("LevelIndex"), 7);
}

TEST_F(ProfileStoreTest, StoreSetsNoLimitOnPlayers)
{
    std::string document = "<Profiles>";
    for (int i = 0; i < 12; ++i)
        document += "<Profile Name=\"p" + std::to_string(i) + "\"/>";
    writeBytes(userFile(), textBytes(document + "</Profiles>"));
    {
        RefPtr<CProfileStore> crowded = loadedStore("");
        EXPECT_EQ(crowded->getProfileCount(), 12u);
        EXPECT_TRUE(crowded->addProfile(u"thirteen"));
        ASSERT_TRUE(crowded->selectProfile(12));
        // Switching to the default key before saving makes the file readable by the loadedStore
        // call below, which uses that key.
        crowded->setKey(CProfileStore::getDefaultKey());
        ASSERT_TRUE(crowded->saveUserFile());
    }
    RefPtr<CProfileStore> loaded = loadedStore();
    EXPECT_EQ(loaded->getProfileCount(), 13u);
    EXPECT_EQ(loaded->getSelectedProfile(), loaded->getProfile(12));
}

TEST_F(ProfileStoreTest, RemovingAnyPlayerClearsTheSelection)
{
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    for (const char16_t* name : {u"a", u"b", u"c"})
        store->addProfile(name);
    // Index 3 is past the end of three players and is refused.
    EXPECT_FALSE(store->selectProfile(3));
    ASSERT_TRUE(store->selectProfile(2));
    // Removing player 0 clears the selection even though player 2 was the one selected.
    store->removeProfile(0);
    EXPECT_EQ(store->getSelectedProfile(), nullptr);
    EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"b", "c"}));
    store->selectProfile(0);
    store->removeProfile(0);
    EXPECT_EQ(store->getSelectedProfile(), nullptr);
    // Removing an index past the end changes nothing.
    store->removeProfile(5);
    EXPECT_EQ(store->getProfileCount(), 1u);
}

TEST_F(ProfileStoreTest, EachProfileSavesOnlyTheFileThatHoldsIt)
{
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    // The global profile lives in the common file, while the common profile lives in the user
    // file, as the checks below show.
    EXPECT_TRUE(store->getGlobalProfile()->save());
    EXPECT_TRUE(fs::exists(commonFile()));
    EXPECT_FALSE(fs::exists(userFile()));
    fs::remove(commonFile());
    EXPECT_TRUE(store->getCommonProfile()->save());
    EXPECT_TRUE(fs::exists(userFile()));
    EXPECT_FALSE(fs::exists(commonFile()));
    // The defaults set belongs to no file and cannot be saved, nor can a profile created without a
    // store.
    EXPECT_FALSE(store->getPlayerDefaults()->save());
    CProfile stray(nullptr);
    EXPECT_FALSE(stray.save());
}

TEST_F(ProfileStoreTest, MissingFilesGiveNoPlayersAndTheDefaults)
{
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    EXPECT_FALSE(store->loadUserFile());
    EXPECT_FALSE(store->loadCommonFile());
    // load() is true when both files are missing, since there was nothing damaged to read; only
    // the separate loads report that no file was found.
    EXPECT_TRUE(store->load());
    EXPECT_EQ(store->getProfileCount(), 0u);
    EXPECT_TRUE(store->isCheckPassed());
    EXPECT_EQ(store->getCommonProfile()->getInt("SoundVolume"), 60);
}

// A damaged file is kept aside instead of being overwritten by the next save, and the backup that
// every save leaves behind is loaded in its place.
TEST_F(ProfileStoreTest, DamagedFileIsKeptAsideAndTheBackupLoaded)
{
    // Each case damages the main user file in its own way, and every one must fail the check.
    struct Case
    {
        const char* name;
        void (*damage)(Bytes&);
    } cases[] = {
        {"changed byte", [](Bytes& b) { b[b.size() / 2] ^= 0x20; }},
        {"changed trailer", [](Bytes& b) { b.back() ^= 1; }},
        {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"too short for a trailer", [](Bytes& b) { b.resize(3); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const fs::path& file : fs::directory_iterator(root / "user"))
            fs::remove(file);
        {
            RefPtr<FaultyFileSystem> files = makeFileSystem();
            RefPtr<CProfileStore> store = makeStore(files.get());
            store->addProfile(u"First");
            // The second save turns the file holding only First into the backup, so the backup
            // lacks Second.
            ASSERT_TRUE(store->saveUserFile());
            store->addProfile(u"Second");
            ASSERT_TRUE(store->saveUserFile());
        }
        Bytes damaged = readBytes(userFile());
        c.damage(damaged);
        writeBytes(userFile(), damaged);

        RefPtr<CProfileStore> store = loadedStore();
        EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"First"}));
        EXPECT_FALSE(store->isCheckPassed());
        EXPECT_EQ(readBytes(root / "user" / "profile.dat.corrupt"), damaged);
        // The damaged file was moved to .corrupt rather than copied, so the main name is free.
        EXPECT_FALSE(fs::exists(userFile()));

        // Saving again writes a new file and leaves the damaged one alone.
        store->addProfile(u"Third");
        ASSERT_TRUE(store->saveUserFile());
        EXPECT_EQ(readBytes(root / "user" / "profile.dat.corrupt"), damaged);
        RefPtr<CProfileStore> again = loadedStore();
        // Second existed only in the damaged file and is gone; Third joins the backup's First.
        EXPECT_EQ(playerNames(again.get()), (std::vector<std::string>{"First", "Third"}));
        EXPECT_TRUE(again->isCheckPassed());
    }
}

TEST_F(ProfileStoreTest, DamagedFileWithoutBackupGivesNoPlayers)
{
    writeBytes(userFile(), textBytes("not a profile at all"));
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    EXPECT_FALSE(store->loadUserFile());
    EXPECT_EQ(store->getProfileCount(), 0u);
    EXPECT_FALSE(store->isCheckPassed());
    // With no backup there is nothing to load, but the damaged file is still moved aside and the
    // log says so.
    EXPECT_TRUE(fs::exists(root / "user" / "profile.dat.corrupt"));
    EXPECT_TRUE(log.contains("damaged"));

    // Later damaged files are kept beside the first, each under its own number.
    for (const char* text : {"second damage", "third damage"})
    {
        writeBytes(userFile(), textBytes(text));
        // A new store over the same folder each time; existing .corrupt names are not overwritten,
        // so each file gets the next number.
        EXPECT_FALSE(makeStore(files.get())->loadUserFile());
    }
    EXPECT_EQ(readBytes(root / "user" / "profile.dat.corrupt"), textBytes("not a profile at all"));
    EXPECT_EQ(readBytes(root / "user" / "profile.dat.corrupt.1"), textBytes("second damage"));
    EXPECT_EQ(readBytes(root / "user" / "profile.dat.corrupt.2"), textBytes("third damage"));
}

// A common file that fails its check is never taken as good: it is kept aside, its backup loaded,
// and the saves after it leave the good backup in place until a new good file can replace it.
TEST_F(ProfileStoreTest, DamagedCommonFileFallsBackToItsBackupAndNeverBecomesIt)
{
    struct Case
    {
        const char* name;
        void (*damage)(Bytes&);
        // Unmovable cases set failRenamesFrom to 0, so every rename fails while loading.
        bool movable; // whether the damaged file can be moved aside while loading
    } cases[] = {
        {"cut to 100 bytes", [](Bytes& b) { b.resize(100); }, true},
        {"cut to 10 bytes", [](Bytes& b) { b.resize(10); }, true},
        {"changed byte", [](Bytes& b) { b[b.size() / 2] ^= 0x04; }, true},
        {"changed trailer", [](Bytes& b) { b.back() ^= 1; }, true},
        {"cut, and cannot be moved aside", [](Bytes& b) { b.resize(100); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const fs::path& file : fs::directory_iterator(root / "common"))
            fs::remove(file);
        {
            RefPtr<FaultyFileSystem> files = makeFileSystem();
            RefPtr<CProfileStore> store = makeStore(files.get());
            store->getGlobalProfile()->setInt("Runs", 1);
            ASSERT_TRUE(store->saveCommonFile());
            store->getGlobalProfile()->setInt("Runs", 2);
            ASSERT_TRUE(store->saveCommonFile());
        }
        // After two saves the backup holds the file with Runs at 1.
        const Bytes good = readBytes(root / "common" / "profile.dat.bak");
        Bytes damaged = readBytes(commonFile());
        c.damage(damaged);
        writeBytes(commonFile(), damaged);

        RefPtr<FaultyFileSystem> files = makeFileSystem();
        RefPtr<CProfileStore> store = makeStore(files.get());
        files->faults.failRenamesFrom = c.movable ? -1 : 0;
        // Unlike the user file, the common load reports true when its backup stood in.
        EXPECT_TRUE(store->loadCommonFile());
        // The damaged-profiles notice hears of it, though the backup stood in.
        EXPECT_FALSE(store->isCheckPassed());
        EXPECT_EQ(store->getGlobalProfile()->getInt("Runs"), 1);
        // The damaged file is kept aside only when the rename worked; otherwise it is still at the
        // main name.
        EXPECT_EQ(fs::exists(root / "common" / "profile.dat.corrupt"), c.movable);
        // Faults are cleared so the saves below run normally.
        files->faults = Faults();

        store->getGlobalProfile()->setInt("Runs", 3);
        ASSERT_TRUE(store->saveCommonFile());
        // The first save after the damaged load keeps the good backup instead of replacing it with
        // the damaged main file.
        EXPECT_EQ(readBytes(root / "common" / "profile.dat.bak"), good);
        // In the unmovable case this shows that the save itself moves the still-present damaged
        // file to .corrupt rather than into the backup.
        EXPECT_EQ(readBytes(root / "common" / "profile.dat.corrupt"), damaged);
        store->getGlobalProfile()->setInt("Runs", 4);
        ASSERT_TRUE(store->saveCommonFile());
        // After a second save the main file is good, so it can become the backup, and a fresh load
        // reads 4.
        EXPECT_EQ(loadedStore()->getGlobalProfile()->getInt("Runs"), 4);
    }
}

TEST_F(ProfileStoreTest, DamagedCommonFileWithoutBackupGivesWhatIsLeft)
{
    {
        RefPtr<FaultyFileSystem> files = makeFileSystem();
        RefPtr<CProfileStore> store = makeStore(files.get());
        store->getGlobalProfile()->setInt("Runs", 7);
        // The long note makes the file long enough that cutting 100 bytes still leaves Runs
        // readable, as the checks below rely on.
        store->getGlobalProfile()->setStringW("Note", StringW(std::string(200, 'n').c_str()));
        ASSERT_TRUE(store->saveCommonFile());
    }
    Bytes damaged = readBytes(commonFile());
    damaged.resize(damaged.size() - 100);
    writeBytes(commonFile(), damaged);
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    // The load reports failure but keeps the values it could read before the cut.
    EXPECT_FALSE(store->loadCommonFile());
    EXPECT_EQ(store->getGlobalProfile()->getInt("Runs"), 7);
    EXPECT_EQ(readBytes(root / "common" / "profile.dat.corrupt"), damaged);
}

// A damaged backup is kept aside too, rather than left for a later save to overwrite.
TEST_F(ProfileStoreTest, DamagedBackupIsKeptAside)
{
    for (const char* folder : {"user", "common"})
    {
        SCOPED_TRACE(folder);
        const bool userFolder = std::string(folder) == "user";
        {
            RefPtr<FaultyFileSystem> files = makeFileSystem();
            RefPtr<CProfileStore> store = makeStore(files.get());
            // Two saves, so that a backup exists.
            for (int run = 0; run < 2; ++run)
            {
                store->addProfile(StringW(run));
                ASSERT_TRUE(userFolder ? store->saveUserFile() : store->saveCommonFile());
            }
        }
        const fs::path main = root / folder / "profile.dat";
        const fs::path backup = root / folder / "profile.dat.bak";
        Bytes damagedBackup = readBytes(backup);
        damagedBackup.resize(damagedBackup.size() / 2);
        writeBytes(backup, damagedBackup);
        // The main file is garbage as well, so the loader must turn to the damaged backup.
        writeBytes(main, textBytes("garbage"));

        RefPtr<FaultyFileSystem> files = makeFileSystem();
        RefPtr<CProfileStore> store = makeStore(files.get());
        EXPECT_FALSE(userFolder ? store->loadUserFile() : store->loadCommonFile());
        // The backup is renamed by adding .corrupt to its own name, leaving no .bak for a later
        // save to overwrite.
        EXPECT_EQ(readBytes(root / folder / "profile.dat.bak.corrupt"), damagedBackup);
        EXPECT_FALSE(fs::exists(backup));
    }
}

// Whatever step of a save fails, the save reports it and the previous profile still loads.
TEST_F(ProfileStoreTest, FailedSaveLeavesThePreviousProfileLoadable)
{
    struct Case
    {
        const char* name;
        Faults faults;
    } cases[] = {
        {"file cannot be created", {.failCreate = true}},
        {"first write fails", {.writeBudget = 0}},
        {"write fails midway", {.writeBudget = 100}},
        {"last bytes not written", {.writeBudget = 400}},
        {"writes claim success but lose bytes", {.writeBudget = 64, .lieAboutWrites = true}},
        {"flush fails", {.failFlush = true}},
        {"old file cannot become the backup", {.failRenamesFrom = 0}},
        {"new file cannot take its place", {.failRenamesFrom = 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const fs::path& file : fs::directory_iterator(root / "user"))
            fs::remove(file);
        {
            RefPtr<FaultyFileSystem> files = makeFileSystem();
            RefPtr<CProfileStore> store = makeStore(files.get());
            store->addProfile(u"Saved");
            store->getProfile(0)->setStringW("Ranks", StringW(std::string(300, 'r').c_str()));
            ASSERT_TRUE(store->saveUserFile());

            store->addProfile(u"Unsaved");
            files->faults = c.faults;
            EXPECT_FALSE(store->saveUserFile());
            // A failed save changes nothing in memory.
            EXPECT_EQ(store->getProfileCount(), 2u); // memory is unchanged
        }
        // No temporary file is left behind even when the save failed partway.
        EXPECT_FALSE(fs::exists(root / "user" / "profile.dat.tmp"));
        RefPtr<CProfileStore> store = loadedStore();
        EXPECT_EQ(playerNames(store.get()), (std::vector<std::string>{"Saved"}));
        // The saved player comes back with its whole 300-character value.
        EXPECT_EQ(stringWOf(store->getProfile(0), "Ranks").size(), 300u);
    }
}

// A save is reported only once the rename that put the file in place is on the disk too: in a
// folder that cannot be read, the folder cannot be flushed.
TEST_F(ProfileStoreTest, SaveIsFalseWhenTheFolderCannotBeFlushed)
{
    const fs::path locked = root / "locked";
    fs::create_directory(locked);
    if (geteuid() == 0)
    {
        // Root reads every folder: the save runs in a child process without those rights.
        ASSERT_EQ(chown(root.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(locked.c_str(), kNobody, kNobody), 0);
    }
    auto save = [&]
    {
        RefPtr<FaultyFileSystem> files = makeFileSystem();
        // Only the user folder is redirected into the locked folder.
        files->setUserDataFolder(wide(locked.string()));
        RefPtr<CProfileStore> store = makeStore(files.get());
        store->addProfile(u"Flushed");
        return store->saveUserFile();
    };
    ASSERT_EQ(chmod(locked.c_str(), 0700), 0);
    EXPECT_TRUE(runWithoutPrivileges(save));
    // With 0300 the owner can still enter and write the folder but not read it, so the save's file
    // steps can succeed while opening the folder to flush it fails.
    ASSERT_EQ(chmod(locked.c_str(), 0300), 0);
    EXPECT_FALSE(runWithoutPrivileges(save));
    // Restoring read access lets TearDown remove the folder.
    ASSERT_EQ(chmod(locked.c_str(), 0700), 0);
}

TEST_F(ProfileStoreTest, SaveKeepsThePreviousFileAsBackup)
{
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    store->addProfile(u"One");
    ASSERT_TRUE(store->saveUserFile());
    // The first save has no earlier file, so it leaves no backup.
    EXPECT_FALSE(fs::exists(root / "user" / "profile.dat.bak"));
    Bytes first = readBytes(userFile());
    store->addProfile(u"Two");
    ASSERT_TRUE(store->saveUserFile());
    EXPECT_EQ(readBytes(root / "user" / "profile.dat.bak"), first);
}

TEST_F(ProfileStoreTest, KeyIsNeverLogged)
{
    RefPtr<FaultyFileSystem> files = makeFileSystem();
    RefPtr<CProfileStore> store = makeStore(files.get());
    store->addProfile(u"Logged");
    store->saveUserFile();
    // The garbage file makes the next load log about damage, which gives the log something to
    // search.
    writeBytes(userFile(), textBytes("garbage"));
    RefPtr<CProfileStore> loaded = loadedStore();
    EXPECT_FALSE(log.getText().empty());
    // No log text contains the key, not even the damage reports.
    EXPECT_EQ(log.getText().find(CProfileStore::getDefaultKey()), std::string::npos);
    // Pins the default key at 16 bytes, the length the scrambling cycles through.
    EXPECT_EQ(std::string(CProfileStore::getDefaultKey()).size(), 16u);
}
