/*
 * Checks the packed archive format end to end: buildPackedArchive and packFolder write archives,
 * scramblePackedBytes applies the position-based scrambling, and CVirtualFilesReaderQCA reads the
 * table and entries back, either alone or mounted through CFileSystem. The helpers build archives
 * in memory and wrap them in a QcaFixture that keeps the bytes alive as long as the reader. They
 * also patch single table fields by scrambling replacement bytes for their file position. The
 * tests rely on this layout: a 16-byte plain header with the table offset as a little-endian word
 * at byte 4 and the entry count at byte 8. Each table record holds a 2-byte name length, the name,
 * then a 4-byte offset and a 4-byte size.
 */
#include "engine/io/PackedArchive.h"
#include "engine/core/Logger.h"
#include "engine/io/ArchiveLoaderQCA.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/VirtualFilesReaderQCA.h"
#include "tools/qcapack/PackedArchiveWriter.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace
{
// The default phrase for building, reading and patching; the damaged-header test also checks that
// it never appears in the log.
const std::string kPhrase = getPackedArchivePassPhrase();

// A failed build marks the test as failed and shows the builder's message, but the function still
// returns whatever bytes were produced.
std::vector<u8> pack(const std::vector<PackedArchiveSource>& entries, const std::string& phrase = kPhrase)
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(buildPackedArchive(entries, phrase, bytes, error)) << error;
    return bytes;
}

PackedArchiveSource source(const std::string& name, const std::string& data)
{
    return {name, std::vector<u8>(data.begin(), data.end())};
}

struct QcaFixture
{
    // The memory file does not own bytes, so the fixture must outlive the archive. The reader
    // keeps its own reference to the file, which lets the local one be dropped at once.
    explicit QcaFixture(std::vector<u8> data, const std::string& phrase = kPhrase) : bytes(std::move(data))
    {
        IReadFile* file = new CMemoryReadFile(bytes.data(), s32(bytes.size()), u"test.qca", false);
        archive = new CVirtualFilesReaderQCA(file, phrase.c_str());
        file->drop();
    }
    ~QcaFixture() { archive->drop(); }

    // Returns the marker "<null>" when no entry of that name opens, so a failed comparison shows
    // which case happened.
    std::string read(const StringW& name)
    {
        IReadFile* file = archive->createAndOpenFile(name);
        if (!file)
            return "<null>";
        std::string data = readAll(file);
        file->drop();
        return data;
    }

    std::vector<u8> bytes;
    CVirtualFilesReaderQCA* archive;
};

// Little-endian read: the byte at at is the lowest.
u32 getU32(const std::vector<u8>& bytes, size_t at)
{
    u32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= u32(bytes[at + size_t(i)]) << (8 * i);
    return value;
}

// Rewrites plain bytes at a position after the header, scrambling them as the archive stores them.
void patchScrambled(std::vector<u8>& bytes, u32 at, std::vector<u8> plain)
{
    // Scrambling depends only on the position and undoes itself, so scrambling the replacement
    // with its target offset gives the stored form.
    scramblePackedBytes(plain.data(), u32(plain.size()), at, kPhrase.c_str(), u32(kPhrase.size()));
    std::memcpy(bytes.data() + at, plain.data(), plain.size());
}

std::vector<u8> le32(u32 value)
{
    return {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
}

// The table stores the entries in this order, while the reader sorts them by name, which puts
// images/bg.png at index 0.
const std::vector<PackedArchiveSource> kThree = {
    source("scenes/LogosScene.qscn", "<Scene/>"),
    source("images/bg.png", std::string(300, 'p')),
    source("strings/Dictionary.xml", "<Dictionary/>"),
};
} // namespace

TEST(PackedArchive, PackedEntriesReadBackByExactName)
{
    QcaFixture qca(pack(kThree));
    ASSERT_EQ(qca.archive->getFileCount(), 3u);
    EXPECT_STREQ(qca.archive->getArchiveType(), "qca");
    EXPECT_EQ(qca.read(u"scenes/LogosScene.qscn"), "<Scene/>");
    EXPECT_EQ(qca.read(u"images/bg.png"), std::string(300, 'p'));
    EXPECT_EQ(qca.read(u"strings/Dictionary.xml"), "<Dictionary/>");
    // Lookup is exact: neither a change of case nor a backslash separator finds an entry.
    EXPECT_EQ(qca.archive->findFile(u"Scenes/LogosScene.qscn"), -1);
    EXPECT_EQ(qca.archive->findFile(u"scenes\\LogosScene.qscn"), -1);
    EXPECT_EQ(U8(qca.archive->getFileInfo(0)->name), "images/bg.png");
    // Index 3 is one past the last of three entries and gives nullptr.
    EXPECT_EQ(qca.archive->getFileInfo(3), nullptr);
    // The data is stored scrambled.
    EXPECT_EQ(toString(qca.bytes).find("Dictionary"), std::string::npos);
}

TEST(PackedArchive, LatinOneNamesAreOneCharacterPerByte)
{
    // The byte 0xE9 is not UTF-8 here; each name byte becomes one wide character of the same
    // value.
    QcaFixture qca(pack({source("caf\xE9.txt", "x")}));
    const wchar name[] = {u'c', u'a', u'f', 0xE9, u'.', u't', u'x', u't', 0};
    EXPECT_EQ(qca.read(name), "x");
}

TEST(PackedArchive, EmptyPassPhraseStoresEverythingPlain)
{
    // With an empty phrase the builder and the reader both leave the bytes as they are, so the XML
    // text appears verbatim in the archive.
    QcaFixture qca(pack(kThree, ""), "");
    EXPECT_NE(toString(qca.bytes).find("<Dictionary/>"), std::string::npos);
    EXPECT_EQ(qca.read(u"strings/Dictionary.xml"), "<Dictionary/>");
}

TEST(PackedArchive, ScramblingDependsOnlyOnTheFilePosition)
{
    const char* phrase = "key";
    std::vector<u8> a(20, 0);
    // Scrambling zeros at position 0 exposes the key stream: bytes 0 to 15 stay zero and bytes 16
    // to 19 become k, e, y, k.
    scramblePackedBytes(a.data(), 20, 0, phrase, 3);
    // The header stays plain; from position 16 on the pass phrase repeats from its first byte.
    EXPECT_EQ(std::string(a.begin(), a.begin() + 16), std::string(16, '\0'));
    EXPECT_EQ(std::string(a.begin() + 16, a.end()), "keyk");
    std::vector<u8> b(3, 0);
    // Starting at 19, the phrase index is (19 - 16) % 3 = 0, so the output begins again at k; a
    // second pass restores the zeros.
    scramblePackedBytes(b.data(), 3, 16 + 3, phrase, 3);
    EXPECT_EQ(toString(b), "key");
    scramblePackedBytes(b.data(), 3, 16 + 3, phrase, 3);
    EXPECT_EQ(toString(b), std::string(3, '\0'));
}

// The word-wise scrambling against the byte-wise rule it must match, for phrases shorter and longer
// than a step and for ranges that start inside the header or mid-phrase.
TEST(PackedArchive, ScramblingMatchesTheByteRuleForAnyRange)
{
    // The fixed seed makes failures repeatable, and phrase bytes run from 1 to 255 so that no
    // phrase holds a zero byte.
    std::mt19937 random(3);
    for (u32 length : {1u, 2u, 3u, 7u, 8u, 13u, 31u, 32u, 33u, 64u, 600u})
    {
        std::string phrase;
        for (u32 i = 0; i < length; ++i)
            phrase.push_back(char(1 + random() % 255));
        for (int round = 0; round < 40; ++round)
        {
            // Positions below 100 let ranges start inside the 16-byte header, and data runs from 0
            // to 299 bytes.
            const u32 position = random() % 100;
            std::vector<u8> data(random() % 300);
            for (u8& b : data)
                b = u8(random());
            std::vector<u8> expected = data;
            // Reference rule: the byte at file position p = position + i is XORed with phrase[(p -
            // 16) % length] once p reaches 16. For example, position 10 and i 8 give p 18 and
            // phrase index 2.
            for (u32 i = 0; i < expected.size(); ++i)
                if (position + i >= 16)
                    expected[i] ^= u8(phrase[(position + i - 16) % length]);
            scramblePackedBytes(data.data(), u32(data.size()), position, phrase.c_str(), length);
            ASSERT_EQ(data, expected) << "length " << length << " at " << position;
        }
    }
}

TEST(PackedArchive, DamagedHeadersAndTablesGiveAnEmptyArchiveWithALogLine)
{
    const std::vector<u8> good = pack(kThree);
    // Record lengths follow from the names; the first record is 2 + 22 + 8 = 32 bytes.
    const u32 tableOffset = getU32(good, 4);
    // Record sizes in the table: name length (2) + name + offset and size (8), sorted as packed.
    const u32 firstRecord = tableOffset;
    const u32 secondRecord = firstRecord + 2 + u32(kThree[0].name.size()) + 8;
    const u32 thirdRecord = secondRecord + 2 + u32(kThree[1].name.size()) + 8;

    struct Case
    {
        const char* what;
        std::vector<u8> bytes;
        const char* logged;
    };
    std::vector<Case> cases;
    {
        std::vector<u8> b = good;
        b[0] = 'X';
        cases.push_back({"wrong magic", b, "WRN: Not a packed archive: test.qca"});
    }
    {
        std::vector<u8> b = good;
        // The cut falls 5 bytes into the third record: its length word and 3 name bytes remain,
        // and the rest is gone.
        b.resize(thirdRecord + 5);
        cases.push_back({"table ends in the third record", b, "Unable to read file description"});
    }
    {
        std::vector<u8> b = good;
        // The table offset points one byte past the end of the file.
        std::memcpy(b.data() + 4, le32(u32(b.size()) + 1).data(), 4);
        cases.push_back({"table offset past the end", b, "Unable to read file description"});
    }
    {
        std::vector<u8> b = good;
        // A count of 0xFFFFFFFF cannot fit in the bytes that remain, so reading the records fails.
        std::memcpy(b.data() + 8, le32(0xFFFFFFFFu).data(), 4);
        cases.push_back({"entry count far beyond the table", b, "Unable to read file description"});
    }
    // Ten bytes cannot hold the 16-byte header, so the magic check fails first.
    cases.push_back(
        {"shorter than a header", std::vector<u8>(good.begin(), good.begin() + 10), "Not a packed"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Collects log lines for this case only; each case expects no entries and one given
        // fragment.
        CLogCapture log;
        QcaFixture qca(c.bytes);
        EXPECT_EQ(qca.archive->getFileCount(), 0u);
        EXPECT_EQ(qca.archive->findFile(u"images/bg.png"), -1);
        EXPECT_TRUE(log.contains(c.logged)) << log.getText();
        // The pass phrase never reaches the log.
        EXPECT_FALSE(log.contains(kPhrase.c_str()));
    }
}

TEST(PackedArchive, EntriesOutsideTheArchiveAreRejected)
{
    std::vector<u8> bytes = pack(kThree);
    const u32 tableOffset = getU32(bytes, 4);
    // The first record's size field: after its length word and name, then the offset.
    const u32 sizeField = tableOffset + 2 + u32(kThree[0].name.size()) + 4;
    // A size of 0xFFFFFFF0 puts the first entry's end far past the file.
    patchScrambled(bytes, sizeField, le32(0xFFFFFFF0u));
    // Skips the 4-byte size, then the second record's length word and name, to reach its offset
    // field.
    const u32 secondOffsetField = sizeField + 4 + 2 + u32(kThree[1].name.size());
    // An offset 10 bytes before the end, together with bg.png's 300-byte size, runs past the file.
    patchScrambled(bytes, secondOffsetField, le32(u32(bytes.size()) - 10));

    CLogCapture log;
    QcaFixture qca(bytes);
    // Rejected entries are removed from the table, so only the third is listed and their names are
    // not found.
    EXPECT_EQ(qca.archive->getFileCount(), 1u);
    EXPECT_EQ(qca.read(u"strings/Dictionary.xml"), "<Dictionary/>");
    EXPECT_EQ(qca.archive->findFile(u"scenes/LogosScene.qscn"), -1);
    EXPECT_TRUE(log.contains("WRN: Packed archive entry lies outside the archive: scenes/LogosScene.qscn"));
    EXPECT_TRUE(log.contains("outside the archive: images/bg.png"));
}

TEST(PackedArchive, RepeatedNamesAllLoadAndTheLookupFindsOneOfThem)
{
    // Found by fuzzing: a table may name two entries alike; both stay openable by index.
    QcaFixture qca(pack({source("same.txt", "first"), source("same.txt", "second one")}));
    ASSERT_EQ(qca.archive->getFileCount(), 2u);
    const s32 found = qca.archive->findFile(u"same.txt");
    ASSERT_GE(found, 0);
    EXPECT_EQ(U8(qca.archive->getFileInfo(u32(found))->name), "same.txt");
    std::vector<std::string> contents;
    for (u32 i = 0; i < 2; ++i)
    {
        IReadFile* file = qca.archive->openFile(i);
        ASSERT_NE(file, nullptr);
        contents.push_back(readAll(file));
        file->drop();
    }
    // Sorting makes the check independent of which duplicate the reader lists first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second one"}));
}

TEST(PackedArchive, AnEmptyEntryIsFoundButCannotBeOpened)
{
    // The zero-length entry is listed and found at index 0, but opening it gives nullptr.
    QcaFixture qca(pack({source("empty.txt", ""), source("full.txt", "x")}));
    EXPECT_EQ(qca.archive->findFile(u"empty.txt"), 0);
    EXPECT_EQ(qca.archive->createAndOpenFile(u"empty.txt"), nullptr);
}

TEST(PackedArchive, TheWrongPassPhraseReadsNothingUseful)
{
    // The wrong phrase turns the table into other bytes. The loop only requires that opening every
    // listed entry returns normally, and the real name is not found.
    QcaFixture qca(pack(kThree), "a different pass phrase");
    for (u32 i = 0; i < qca.archive->getFileCount(); ++i)
    {
        IReadFile* file = qca.archive->openFile(i);
        if (file)
            file->drop();
    }
    EXPECT_EQ(qca.archive->findFile(u"images/bg.png"), -1);
}

TEST(PackedArchive, TheToolPacksAFolderThatTheFileSystemMounts)
{
    TempFolder folder(true);
    folder.writeFile("content/scenes/Main.qscn", "<Scene Name=\"Main\"/>");
    folder.writeFile("content/images/a.png", std::string(1000, '\x89'));
    // The relative paths content and assets.qca name items inside the temporary folder.
    folder.writeFile("content/top.txt", "top");
    std::string error;
    ASSERT_TRUE(packFolder("content", "assets.qca", kPhrase, error)) << error;

    CFileSystem* fileSystem = new CFileSystem();
    // Entry names are relative to the packed folder, so content/ is not part of them; the opened
    // file reports that entry name.
    IFileArchive* archive = fileSystem->addFileArchive(u"assets.qca", kPhrase.c_str());
    ASSERT_NE(archive, nullptr);
    EXPECT_STREQ(archive->getArchiveType(), "qca");
    EXPECT_EQ(archive->getFileCount(), 3u);
    IReadFile* file = fileSystem->createAndOpenFile(u"scenes/Main.qscn");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), "<Scene Name=\"Main\"/>");
    EXPECT_EQ(U8(file->getFileName()), "scenes/Main.qscn");
    file->drop();
    EXPECT_TRUE(fileSystem->existFile(u"images/a.png", true));
    fileSystem->drop();
}

TEST(PackedArchive, LoaderRecognisesByExtensionAndByMagic)
{
    // A loader with no file system is enough for these format checks.
    CArchiveLoaderQCA loader(nullptr);
    EXPECT_TRUE(loader.isALoadableFileFormat(StringW(u"assets.qca")));
    // The extension is matched without regard to case.
    EXPECT_TRUE(loader.isALoadableFileFormat(StringW(u"ASSETS.QCA")));
    EXPECT_FALSE(loader.isALoadableFileFormat(StringW(u"data.zip")));

    std::vector<u8> bytes = pack(kThree);
    CMemoryReadFile* file = new CMemoryReadFile(bytes.data(), s32(bytes.size()), u"noext", false);
    // Recognising by magic must rewind the file, so the position is 0 afterwards.
    EXPECT_TRUE(loader.isALoadableFileFormat(file));
    EXPECT_EQ(file->getPos(), 0);
    file->drop();
    // Fifteen bytes is one short of the 16-byte header, so even a valid magic is rejected.
    CMemoryReadFile* shortFile = new CMemoryReadFile(bytes.data(), 15, u"short", false);
    EXPECT_FALSE(loader.isALoadableFileFormat(shortFile));
    shortFile->drop();
}
