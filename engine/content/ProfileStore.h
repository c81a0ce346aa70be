// The settings and the player profiles, kept in two files named "profile.dat": one in the player's
// data folder (the settings shared by the players of the account and every player profile) and one
// in the shared data folder (the machine-wide settings).
//
// A file is the profile document (UTF-16 XML) scrambled with the store's key and followed by the
// CRC-32 of the plain document; with an empty key it is the plain document alone. Saves go to a
// temporary file that is checked, then moved over the old file, which is kept as a backup. A file
// that cannot be read is kept aside under a ".corrupt" name and the backup is loaded instead.
#pragma once

#include "engine/content/Profile.h"
#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"

#include <vector>

class CMemoryFile;
class CPropertySet;
class IFileSystem;

class CProfileStore : public CRefCounted
{
public:
    // Larger profile files are refused as damaged: a player's settings take a few hundred bytes.
    static constexpr s32 kMaxFileSize = 8 * 1024 * 1024;
    // Damaged files kept aside beside a profile file; past that many the next one stays in place.
    static constexpr u32 kMaxDamagedCopies = 99;
    // The scrambling key the game sets before the first load: one fixed text of 16 characters,
    // the same for writing and reading. It only keeps casual edits out; it is never logged.
    static const char* getDefaultKey();

    CProfileStore(IFileSystem* fileSystem, CPropertySet* appProperties);
    ~CProfileStore() override;
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    void setKey(const String& value) { key = value; }
    const String& getKey() const { return key; }

    // The user file, then the common file, then the common settings completed from their defaults.
    bool load();
    // False when neither the file nor its backup could be read. What is left of a damaged common
    // file is read when it has no sound backup; the result is false all the same. The user file's
    // players join those in memory: a name already there keeps its profile.
    bool loadUserFile();
    bool loadCommonFile();
    // True only when the whole file reached the disk and replaced the old one.
    bool saveUserFile();
    bool saveCommonFile();
    // Saves the file that holds the profile; false for a profile the store does not hold.
    bool saveFileOf(const CProfile* profile);

    // False when a player of that name exists. The store sets no limit on the number of players.
    // The new player holds the player defaults and is not selected.
    bool addProfile(const StringW& name);
    // Any removal leaves no player selected.
    void removeProfile(u32 index);
    bool selectProfile(u32 index);
    CProfile* getProfile(u32 index) const;
    CProfile* findProfile(const StringW& name) const;
    u32 getProfileCount() const { return players.getSize(); }
    CProfile* getSelectedProfile() const { return selected; }

    CProfile* getCommonDefaults() const { return commonDefaults; }
    CProfile* getPlayerDefaults() const { return playerDefaults; }
    CProfile* getGlobalProfile() const { return globalProfile; }
    CProfile* getCommonProfile() const { return commonProfile; }
    CPropertySet* getAppProperties() const { return appProperties; }

    // False once the user file read last had a checksum that did not match (a damaged file, or one
    // written without a key), or a common file read since then failed its check.
    bool isCheckPassed() const { return checkPassed; }

    StringW getUserFilePath() const;
    StringW getCommonFilePath() const;

private:
    enum class ReadResult
    {
        Missing,    // no such file
        Unreadable, // a file that holds no profile document
        Damaged,    // a common file whose checksum does not match
        Loaded,
    };

    // Reads path into memory, unscrambling it unless plain is set or the key is empty.
    ReadResult readFile(const StringW& path, bool plain, CMemoryFile*& contents, bool& crcMatched);
    // Reads path with its check: a common file that fails it is Damaged (its contents still
    // given), a user file that fails it is read again as plain text.
    ReadResult readChecked(const StringW& path, bool userFile, CMemoryFile*& contents, bool& crcMatched);
    // Reads and parses one file. A damaged common file is not parsed: its contents come back in
    // leftover, for the caller to release.
    ReadResult loadFrom(const StringW& path, bool userFile, bool& crcMatched, CMemoryFile*& leftover);
    bool loadFile(bool userFile);
    // Whether the file passes the check that loading applies; only such a file becomes the backup.
    bool isSoundFile(const StringW& path, bool userFile);
    bool holdsProfiles(CMemoryFile* contents);
    // Whether the document had a "Profiles" root; profiles are read only inside it.
    bool parseUserDocument(CMemoryFile* contents);
    bool parseCommonDocument(CMemoryFile* contents);
    // Moves a damaged file out of the way so that the next save cannot overwrite it.
    void keepAside(const StringW& path);

    bool writeUserDocument(IXMLWriter* writer) const;
    bool writeCommonDocument(IXMLWriter* writer) const;
    bool save(bool userFile);
    // The file's bytes as stored: scrambled and followed by the CRC unless the key is empty.
    bool encode(CMemoryFile* document, std::vector<u8>& bytes) const;
    bool writeFileSafely(const StringW& path, const std::vector<u8>& bytes, bool userFile);
    bool writeAndCheck(const StringW& path, const std::vector<u8>& bytes);

    void clearPlayers();

    String key;
    IFileSystem* fileSystem;
    CPropertySet* appProperties;
    CProfile* commonDefaults;
    CProfile* playerDefaults;
    CProfile* globalProfile;
    CProfile* commonProfile;
    CProfile* selected = nullptr;
    Array<CProfile*> players;
    bool checkPassed = true;
};
