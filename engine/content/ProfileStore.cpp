/*
 * Keeps the players' profiles, the common profile, the global profile and two default sets, and
 * moves them to and from two files: players and the common profile in the user data folder, the
 * global profile in the common one. With a non-empty key, each file is the XML XOR-ed with the key
 * by file offset, followed by a little-endian CRC-32 of the plain XML; without a key it is the
 * plain XML. Loading reads a file into memory, checks and parses it, falls back on a ".bak" copy
 * and moves damaged files aside. Saving builds the document in memory and writes and reads back a
 * ".tmp" file. It then renames the old file to the backup and the new one into place, and flushes
 * the folder.
 */
#include "engine/content/ProfileStore.h"

#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/PathUtils.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

#include <zlib.h>

#include <algorithm>
#include <string>

// fsync: a save is only trusted once the system says the bytes and the rename are on the disk.
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr char kDefaultKey[] = "qL7#farrowD4le!x";
static_assert(sizeof(kDefaultKey) == 17, "the profile key has 16 characters");

// Reading and writing both move files in blocks of this size; the last block takes what is left,
// so 10000 bytes go as 4096, 4096 and 1808.
constexpr s32 kChunkSize = 4096;
constexpr s32 kMemoryBlockSize = 65536;
const wchar kFileName[] = u"profile.dat";

void logLine(const char* text, const StringW& path, s32 level)
{
    StringW line(text);
    line.append(path);
    CLogger::getInstance()->log(line, level);
}

// Running CRC-32 through zlib: pass the previous result to go on, and crcOf(nullptr, 0, 0) for the
// starting value.
u32 crcOf(const u8* bytes, u32 count, u32 crc)
{
    return u32(crc32(uLong(crc), bytes, uInt(count)));
}

// Asks the system to put what was written to the file or folder on the disk.
bool syncToDisk(const StringW& path, bool folder)
{
    // An empty path, as for a bare file name, stands for the current folder.
    std::string systemPath = toSystemPath(path.empty() ? StringW(u".") : path);
    int fd = ::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool isElementNamed(IXMLReader* reader, XmlNodeType type, const wchar* name)
{
    return reader->getNodeType() == type && reader->getNodeName() == name;
}
} // namespace

const char* CProfileStore::getDefaultKey()
{
    return kDefaultKey;
}

// The four fixed sets are made here and given back in the destructor. Each holds a plain pointer
// back to this store.
CProfileStore::CProfileStore(IFileSystem* files, CPropertySet* properties)
    : fileSystem(files), appProperties(properties), commonDefaults(new CProfile(this)),
      playerDefaults(new CProfile(this)), globalProfile(new CProfile(this)), commonProfile(new CProfile(this))
{
    if (fileSystem)
        fileSystem->grab();
    if (appProperties)
        appProperties->grab();
}

CProfileStore::~CProfileStore()
{
    // Players are given back first, then the fixed sets, and the file system and application
    // properties last.
    clearPlayers();
    commonDefaults->drop();
    playerDefaults->drop();
    globalProfile->drop();
    commonProfile->drop();
    if (appProperties)
        appProperties->drop();
    if (fileSystem)
        fileSystem->drop();
}

void CProfileStore::clearPlayers()
{
    // Each player's reference is given back and the selection cleared, so no pointer to a dropped
    // profile is left behind.
    for (CProfile* player : players)
        player->drop();
    players.clear();
    selected = nullptr;
}

StringW CProfileStore::getUserFilePath() const
{
    StringW folder = fileSystem ? fileSystem->getUserDataFolder() : StringW();
    // Without a folder the file lives in the current folder rather than at the root.
    return folder.empty() ? StringW(kFileName) : folder + u"/" + kFileName;
}

StringW CProfileStore::getCommonFilePath() const
{
    StringW folder = fileSystem ? fileSystem->getCommonDataFolder() : StringW();
    return folder.empty() ? StringW(kFileName) : folder + u"/" + kFileName;
}

// Players.

bool CProfileStore::addProfile(const StringW& name)
{
    // A name already in use is refused with false and nothing added. A new player starts with
    // every value from the player defaults.
    if (findProfile(name))
        return false;
    CProfile* player = new CProfile(this, name);
    players.append(player);
    player->addMissing(playerDefaults);
    return true;
}

void CProfileStore::removeProfile(u32 index)
{
    if (index >= players.getSize())
        return;
    players[index]->drop();
    players.erase(index);
    // The selection is cleared whichever index is removed, since later players move down one
    // place.
    selected = nullptr;
}

bool CProfileStore::selectProfile(u32 index)
{
    if (index >= players.getSize())
        return false;
    selected = players[index];
    return true;
}

CProfile* CProfileStore::getProfile(u32 index) const
{
    return index < players.getSize() ? players[index] : nullptr;
}

CProfile* CProfileStore::findProfile(const StringW& name) const
{
    for (CProfile* player : players)
        if (player->getName() == name)
            return player;
    return nullptr;
}

// Loading.

bool CProfileStore::load()
{
    // The user file is read before the common file. The common profile, read from the user file,
    // gets its missing values from the common defaults only afterwards. Always true; problems show
    // in checkPassed and the log.
    loadUserFile();
    loadCommonFile();
    commonProfile->addMissing(commonDefaults);
    return true;
}

CProfileStore::ReadResult CProfileStore::readFile(const StringW& path, bool plain, CMemoryFile*& contents,
                                                  bool& crcMatched)
{
    contents = nullptr;
    crcMatched = true;
    IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(path) : nullptr;
    if (!file)
        return ReadResult::Missing;

    s32 size = file->getSize();
    // Negative sizes and sizes over kMaxFileSize are refused before any byte is read.
    if (size < 0 || size > kMaxFileSize)
    {
        logLine("Profile file is too large: ", path, 3);
        file->drop();
        return ReadResult::Unreadable;
    }
    const bool scrambled = !plain && !key.empty();
    // Only a scrambled file has the four-byte CRC trailer, so a 100-byte keyed file has 96 payload
    // bytes. A keyed file shorter than 4 bytes is read whole, has no trailer and fails its check.
    const bool hasTrailer = scrambled && size >= 4;
    const s32 payload = hasTrailer ? size - 4 : size;
    const u32 keyLength = key.length();

    CMemoryFile* memory = new CMemoryFile(kFileName, kMemoryBlockSize);
    u8 buffer[kChunkSize];
    u32 crc = crcOf(nullptr, 0, 0);
    bool ok = true;
    for (s32 position = 0; ok && position < payload;)
    {
        s32 count = payload - position < kChunkSize ? payload - position : kChunkSize;
        ok = file->read(buffer, count) == count;
        if (!ok)
            break;
        if (scrambled)
        {
            // The key position runs on from chunk to chunk.
            for (s32 i = 0; i < count; ++i)
                buffer[i] ^= u8(key[u32(position + i) % keyLength]);
            // The CRC runs over the unscrambled bytes, the same bytes encode takes it over.
            crc = crcOf(buffer, u32(count), crc);
        }
        ok = memory->write(buffer, count) == count;
        position += count;
    }
    if (ok && scrambled)
    {
        u8 trailer[4] = {};
        if (hasTrailer)
            ok = file->read(trailer, 4) == 4;
        // The trailer is read low byte first, the order encode appends it in.
        u32 stored = u32(trailer[0]) | u32(trailer[1]) << 8 | u32(trailer[2]) << 16 | u32(trailer[3]) << 24;
        crcMatched = hasTrailer && stored == crc;
    }
    file->drop();
    if (!ok)
    {
        logLine("Could not read profile file ", path, 3);
        memory->drop();
        return ReadResult::Unreadable;
    }
    memory->seek(0);
    contents = memory;
    return ReadResult::Loaded;
}

CProfileStore::ReadResult CProfileStore::readChecked(const StringW& path, bool userFile, CMemoryFile*& contents,
                                                     bool& crcMatched)
{
    ReadResult result = readFile(path, false, contents, crcMatched);
    // A file that loads with a matching CRC, or any file when there is no key, passes straight
    // through; Missing and Unreadable come back as they are.
    if (result != ReadResult::Loaded || key.empty() || crcMatched)
        return result;
    // A failing common file comes back as Damaged with its contents still held, and the caller
    // must drop them.
    if (!userFile)
        return ReadResult::Damaged;
    // User files written without a key stay readable.
    contents->drop();
    bool ignored = false;
    // Read again without unscrambling, and its check result is ignored; whether the text parses
    // decides later.
    return readFile(path, true, contents, ignored);
}

CProfileStore::ReadResult CProfileStore::loadFrom(const StringW& path, bool userFile, bool& crcMatched,
                                                  CMemoryFile*& leftover)
{
    CMemoryFile* contents = nullptr;
    ReadResult result = readChecked(path, userFile, contents, crcMatched);
    if (result == ReadResult::Damaged)
    {
        // Kept unparsed: what is left of it is read only when no backup can stand in.
        leftover = contents;
        return result;
    }
    if (result != ReadResult::Loaded)
        return result;
    // A file with none of the elements the parser looks for turns from readable into Unreadable.
    bool recognised = userFile ? parseUserDocument(contents) : parseCommonDocument(contents);
    contents->drop();
    return recognised ? ReadResult::Loaded : ReadResult::Unreadable;
}

bool CProfileStore::isSoundFile(const StringW& path, bool userFile)
{
    CMemoryFile* contents = nullptr;
    bool crcMatched = true;
    ReadResult result = readChecked(path, userFile, contents, crcMatched);
    // A Damaged result still carries contents, which are given back here.
    if (contents && result != ReadResult::Loaded)
        contents->drop();
    if (result != ReadResult::Loaded)
        return false;
    // Sound means the file loads and checks as loading would accept it and holds a "Profiles"
    // element somewhere.
    bool sound = holdsProfiles(contents);
    contents->drop();
    return sound;
}

bool CProfileStore::holdsProfiles(CMemoryFile* contents)
{
    IXMLReader* reader = fileSystem->createXMLReader(static_cast<IReadFile*>(contents));
    if (!reader)
        return false;
    bool found = false;
    while (!found && reader->read())
        found = isElementNamed(reader, XmlNodeType::Element, u"Profiles");
    reader->drop();
    return found;
}

bool CProfileStore::parseUserDocument(CMemoryFile* contents)
{
    IXMLReader* reader = fileSystem->createXMLReader(static_cast<IReadFile*>(contents));
    if (!reader)
        return false;
    const StringW nameAttribute(u"Name");
    const StringW activeAttribute(u"Active");
    // Profile elements count wherever they stand; the file's players join those in memory.
    bool recognised = false;
    while (reader->read())
    {
        if (isElementNamed(reader, XmlNodeType::ElementEnd, u"Profiles"))
            break;
        if (reader->getNodeType() != XmlNodeType::Element)
            continue;
        if (reader->getNodeName() == u"Profiles")
        {
            recognised = true;
            if (reader->isEmptyElement())
                break;
        }
        else if (reader->getNodeName() == u"CommonProfile")
        {
            recognised = true;
            commonProfile->readParameters(reader);
        }
        else if (reader->getNodeName() == u"Profile")
        {
            recognised = true;
            StringW name = reader->getAttributeValue(nameAttribute);
            bool active = reader->getAttributeValue(activeAttribute) == u"true";
            // A repeated name keeps the first profile's values.
            if (name.empty() || findProfile(name))
                continue;
            addProfile(name);
            // addProfile filled in the defaults, but readParameters clears the set first, so the
            // defaults are added again after reading to fill only what the file lacks.
            CProfile* player = players.getLast();
            player->readParameters(reader);
            player->addMissing(playerDefaults);
            // If several profiles are marked active, the last one read becomes the selection.
            if (active)
                selected = player;
        }
    }
    reader->drop();
    return recognised;
}

bool CProfileStore::parseCommonDocument(CMemoryFile* contents)
{
    IXMLReader* reader = fileSystem->createXMLReader(static_cast<IReadFile*>(contents));
    if (!reader)
        return false;
    bool recognised = false;
    while (reader->read())
    {
        if (!recognised)
        {
            // Nothing counts until a "Profiles" element is seen; an empty one ends the read, which
            // is still recognised.
            recognised = isElementNamed(reader, XmlNodeType::Element, u"Profiles");
            if (recognised && reader->isEmptyElement())
                break;
            continue;
        }
        if (isElementNamed(reader, XmlNodeType::ElementEnd, u"Profiles"))
            break;
        if (isElementNamed(reader, XmlNodeType::Element, u"GlobalProfile"))
            globalProfile->readParameters(reader);
    }
    reader->drop();
    return recognised;
}

void CProfileStore::keepAside(const StringW& path)
{
    // Each damaged copy keeps a name of its own: ".corrupt", then ".corrupt.1", ".corrupt.2", ...
    const StringW base = path + u".corrupt";
    // The first free name is used: with ".corrupt" and ".corrupt.1" taken, the file becomes
    // ".corrupt.2".
    for (u32 number = 0; number <= kMaxDamagedCopies; ++number)
    {
        StringW aside = base;
        if (number > 0)
            aside.append(u'.').append(number);
        if (fileSystem->existFile(aside, false))
            continue;
        if (fileSystem->renameFile(path, aside))
        {
            logLine("Damaged profile file kept as ", aside, 3);
            return;
        }
        // A failed rename to a free name ends the attempt; further names are not tried.
        break;
    }
    // Reached after a failed rename or when every name up to kMaxDamagedCopies is taken; the
    // damaged file stays where it is.
    logLine("Damaged profile file could not be moved aside: ", path, 3);
}

bool CProfileStore::loadUserFile()
{
    return loadFile(true);
}

bool CProfileStore::loadCommonFile()
{
    return loadFile(false);
}

// A file that fails its check is kept aside and its backup loaded, so that neither is lost; what is
// left of a damaged common file is read only when there is no sound backup.
bool CProfileStore::loadFile(bool userFile)
{
    if (!fileSystem)
        return false;
    const StringW path = userFile ? getUserFilePath() : getCommonFilePath();
    bool crcMatched = true;
    CMemoryFile* leftover = nullptr;
    ReadResult result = loadFrom(path, userFile, crcMatched, leftover);
    // The user file's check decides; a damaged common file only lowers it, so that a sound common
    // file read after a damaged user file does not hide it from the damaged-profiles notice.
    const bool sound = crcMatched && result != ReadResult::Unreadable;
    // A Missing file keeps crcMatched true and counts as sound. A damaged user file sets
    // checkPassed false, and a sound common file read after it leaves it false.
    if (userFile)
        checkPassed = sound;
    else if (!sound)
        checkPassed = false;
    if (result == ReadResult::Loaded)
        return true;
    // A missing file goes straight to the backup; only a file that exists but failed is moved
    // aside.
    if (result != ReadResult::Missing)
    {
        logLine("Profile file is damaged: ", path, 3);
        keepAside(path);
    }
    const StringW backup = path + u".bak";
    bool ignored = true;
    CMemoryFile* backupLeftover = nullptr;
    ReadResult backupResult = loadFrom(backup, userFile, ignored, backupLeftover);
    // A damaged backup's contents are never parsed.
    if (backupLeftover)
        backupLeftover->drop();
    if (backupResult == ReadResult::Loaded)
    {
        logLine(userFile ? "Profiles loaded from the backup " : "Settings loaded from the backup ", backup, 2);
        if (leftover)
            leftover->drop();
        return true;
    }
    if (backupResult != ReadResult::Missing)
    {
        logLine("Backup profile file is damaged: ", backup, 3);
        keepAside(backup);
    }
    // Only a common file can leave contents here, since readChecked never returns Damaged for a
    // user file, so the common parser is the one that fits.
    if (leftover)
    {
        if (parseCommonDocument(leftover))
            logLine("Settings read from what is left of the damaged file ", path, 2);
        leftover->drop();
    }
    // False even when the leftover gave some settings.
    return false;
}

// Saving.

bool CProfileStore::saveUserFile()
{
    return save(true);
}

bool CProfileStore::saveCommonFile()
{
    return save(false);
}

bool CProfileStore::saveFileOf(const CProfile* profile)
{
    if (!profile)
        return false;
    // The global profile lives in the common file, and the common profile and players in the user
    // file. The default sets belong to neither and give false.
    if (profile == globalProfile)
        return saveCommonFile();
    if (profile == commonProfile || players.linearSearch(const_cast<CProfile*>(profile)) >= 0)
        return saveUserFile();
    return false;
}

bool CProfileStore::writeUserDocument(IXMLWriter* writer) const
{
    writer->writeXMLHeader();
    writer->writeElement(u"Profiles", false);
    writer->writeLineBreak();
    writer->writeElement(u"CommonProfile", false);
    writer->writeLineBreak();
    commonProfile->writeParameters(writer);
    writer->writeClosingTag(u"CommonProfile");
    writer->writeLineBreak();
    for (const CProfile* player : players)
    {
        // Only the selected player carries Active="true", which parseUserDocument turns back into
        // the selection.
        if (player == selected)
            writer->writeElement(u"Profile", false, u"Name", player->getName().c_str(), u"Active", u"true");
        else
            writer->writeElement(u"Profile", false, u"Name", player->getName().c_str());
        writer->writeLineBreak();
        player->writeParameters(writer);
        writer->writeClosingTag(u"Profile");
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"Profiles");
    writer->writeLineBreak();
    return writer->getFailedWriteCount() == 0;
}

bool CProfileStore::writeCommonDocument(IXMLWriter* writer) const
{
    writer->writeXMLHeader();
    writer->writeElement(u"Profiles", false);
    writer->writeLineBreak();
    writer->writeElement(u"GlobalProfile", false);
    writer->writeLineBreak();
    globalProfile->writeParameters(writer);
    writer->writeClosingTag(u"GlobalProfile");
    writer->writeLineBreak();
    writer->writeClosingTag(u"Profiles");
    writer->writeLineBreak();
    return writer->getFailedWriteCount() == 0;
}

bool CProfileStore::encode(CMemoryFile* document, std::vector<u8>& bytes) const
{
    if (!document->seek(0))
        return false;
    const s32 size = document->getSize();
    bytes.resize(size_t(size));
    if (size > 0 && document->read(bytes.data(), size) != size)
        return false;
    // Without a key the file is the plain XML with no trailer, which is how readFile treats it
    // too.
    if (key.empty())
        return true;
    const u32 crc = crcOf(bytes.data(), u32(size), crcOf(nullptr, 0, 0));
    const u32 keyLength = key.length();
    // The key runs from offset 0 by file position, as in readFile: with a 16-character key, byte
    // 20 uses key character 4.
    for (s32 i = 0; i < size; ++i)
        bytes[size_t(i)] ^= u8(key[u32(i) % keyLength]);
    // The CRC of the plain bytes goes after the scrambled text, low byte first.
    for (u32 shift = 0; shift < 32; shift += 8)
        bytes.push_back(u8(crc >> shift));
    return true;
}

bool CProfileStore::save(bool userFile)
{
    const StringW path = userFile ? getUserFilePath() : getCommonFilePath();
    if (!fileSystem)
        return false;
    CMemoryFile* document = new CMemoryFile(kFileName, kMemoryBlockSize);
    IXMLWriter* writer = fileSystem->createXMLWriter(static_cast<IWriteFile*>(document));
    // A missing writer or any failed write leaves built false; the in-memory document is given
    // back either way.
    bool built = writer && (userFile ? writeUserDocument(writer) : writeCommonDocument(writer));
    if (writer)
        writer->drop();
    std::vector<u8> bytes;
    built = built && encode(document, bytes);
    document->drop();
    if (!built)
    {
        logLine("Could not prepare profile file ", path, 3);
        return false;
    }
    if (!writeFileSafely(path, bytes, userFile))
        return false;
    logLine("Profiles saved to ", path, 1);
    return true;
}

// The old file is only touched once a complete copy of the new one is on the disk; until the new
// file has taken its place, the old one is kept as the backup that loading falls back on.
bool CProfileStore::writeFileSafely(const StringW& path, const std::vector<u8>& bytes, bool userFile)
{
    const StringW temporary = path + u".tmp";
    const StringW backup = path + u".bak";
    // A temp file that fails to write or read back is removed, and the old file is not touched.
    if (!writeAndCheck(temporary, bytes))
    {
        fileSystem->removeFile(temporary);
        return false;
    }
    bool hadOld = fileSystem->existFile(path, false);
    // The old file is checked the way loading would read it before it may become the backup.
    if (hadOld && !isSoundFile(path, userFile))
    {
        // A damaged file never becomes the backup: the last good copy stays where loading finds it.
        logLine("Damaged profile file is not kept as the backup: ", path, 2);
        keepAside(path);
        hadOld = false;
    }
    // If the old file cannot become the backup, nothing has been replaced yet: the temp file is
    // removed and the old file stays.
    if (hadOld && !fileSystem->renameFile(path, backup))
    {
        logLine("Could not keep the previous profile file as a backup: ", path, 3);
        fileSystem->removeFile(temporary);
        return false;
    }
    if (!fileSystem->renameFile(temporary, path))
    {
        logLine("Could not replace profile file ", path, 3);
        // The old file is moved back from the backup so that the path still holds it.
        if (hadOld)
            fileSystem->renameFile(backup, path);
        fileSystem->removeFile(temporary);
        return false;
    }
    // Until the folder is flushed the rename may not survive a crash: the file is not safely saved.
    if (!syncToDisk(getFolderPath(path), true))
    {
        logLine("Could not flush the folder of profile file ", path, 3);
        // The new file is already in place here; false reports only that the folder flush was not
        // confirmed.
        return false;
    }
    return true;
}

bool CProfileStore::writeAndCheck(const StringW& path, const std::vector<u8>& bytes)
{
    IWriteFile* file = fileSystem->createAndWriteFile(path, false);
    if (!file)
    {
        logLine("Could not create profile file ", path, 3);
        return false;
    }
    const s32 size = s32(bytes.size());
    bool ok = true;
    for (s32 position = 0; ok && position < size; position += kChunkSize)
    {
        s32 count = size - position < kChunkSize ? size - position : kChunkSize;
        ok = file->write(bytes.data() + position, count) == count;
    }
    // The flush and the file's fsync must both succeed; a failed write ends the loop early.
    ok = ok && file->flush();
    file->drop();
    if (!ok || !syncToDisk(path, false))
    {
        logLine("Could not write profile file ", path, 3);
        return false;
    }

    // Read the file back: what the disk holds is what gets moved over the old file.
    IReadFile* check = fileSystem->createAndOpenFile(path);
    // A size that differs fails before any byte is compared.
    ok = check && check->getSize() == size;
    u8 buffer[kChunkSize];
    for (s32 position = 0; ok && position < size; position += kChunkSize)
    {
        s32 count = size - position < kChunkSize ? size - position : kChunkSize;
        ok = check->read(buffer, count) == count &&
             std::equal(buffer, buffer + count, bytes.begin() + position);
    }
    if (check)
        check->drop();
    if (!ok)
        logLine("Profile file did not read back as written: ", path, 3);
    // On false the caller removes the temporary file.
    return ok;
}
