/*
 * Tests the zip virtual file reader on archives that buildZip assembles in memory; ZipFixture
 * keeps the bytes alive while the archive uses them. Entries appear to be given as name, data,
 * method (0 stored, 8 deflated), then flags that the tests use for a data descriptor and for zip64
 * fields. Several tests patch the first local header at fixed offsets of the zip format: 18 for
 * the compressed size and 22 for the uncompressed size, after a 30-byte header and the name. The
 * cases cover sorted listing, descriptors, zip64, base paths, independent handles, unsupported or
 * corrupt data, truncated or foreign input, an entry cap, and how the loader recognises a zip.
 */
#include "engine/core/Logger.h"
#include "engine/io/ArchiveLoaderZip.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/VirtualFilesReaderZip.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// Keeps the archive bytes alive for the archive's lifetime.
struct ZipFixture
{
    // The bytes are moved into the member before the memory file is made over them, so the file
    // points at storage that lives as long as the fixture.
    explicit ZipFixture(std::vector<u8> data, const char16_t* name = u"test.zip") : bytes(std::move(data))
    {
        IReadFile* file = new CMemoryReadFile(bytes.data(), s32(bytes.size()), name, false);
        archive = new CVirtualFilesReaderZip(file);
        // The fixture keeps no reference to the file itself; it keeps only the archive, which it
        // drops in its destructor.
        file->drop();
    }
    ~ZipFixture() { archive->drop(); }

    std::string read(const char16_t* name)
    {
        // A missing entry reads as "<null>", so a failed lookup shows up plainly in a string
        // comparison.
        IReadFile* file = archive->createAndOpenFile(name);
        if (!file)
            return "<null>";
        std::string data = readAll(file);
        file->drop();
        return data;
    }

    std::vector<u8> bytes;
    CVirtualFilesReaderZip* archive;
};

std::string bigText()
{
    std::string text;
    // About 5000 lines of roughly 20 bytes each, about 100 KB, with only 97 distinct lines, so it
    // deflates well and is large when inflated.
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i % 97) + " of the ledger\n";
    return text;
}

void setU32(std::vector<u8>& bytes, size_t at, u32 value)
{
    // Little-endian, the byte order of zip header fields.
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = u8(value >> (8 * i));
}
} // namespace

TEST(ZipArchive, StoredDeflatedAndFolderEntriesReadBack)
{
    const std::string big = bigText();
    ZipFixture zip(buildZip({{"b.txt", "plain bytes", 0},
                             {"a/c.txt", big, 8},
                             {"A.txt", "upper", 8},
                             {"a/", "", 0},
                             {"empty.bin", "", 8}}));
    // The folder entry "a/" and the empty deflated file both count, which gives 5 entries.
    ASSERT_EQ(zip.archive->getFileCount(), 5u);
    EXPECT_STREQ(zip.archive->getArchiveType(), "zip");
    EXPECT_EQ(zip.read(u"b.txt"), "plain bytes");
    EXPECT_EQ(zip.read(u"a/c.txt"), big);
    EXPECT_EQ(zip.read(u"A.txt"), "upper");
    EXPECT_EQ(zip.read(u"a/"), "");
    EXPECT_EQ(zip.read(u"empty.bin"), "");

    // Sorted by 16-bit units, case-sensitive.
    const char* order[] = {"A.txt", "a/", "a/c.txt", "b.txt", "empty.bin"};
    // Sorted by 16-bit units: 'A' (0x41) comes before 'a' (0x61), and "a/" comes before "a/c.txt"
    // because it is a prefix of it.
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(U8(zip.archive->getFileInfo(i)->name), order[i]);
    EXPECT_EQ(zip.archive->getFileInfo(5), nullptr);
    // Lookup is case-sensitive, so "a.txt" does not match "A.txt".
    EXPECT_EQ(zip.archive->findFile(u"a.txt"), -1);
    EXPECT_EQ(zip.archive->openFile(5), nullptr);

    // Index 2 is "a/c.txt" in sorted order, and its folder part keeps the trailing slash.
    const ZipFileEntry* entry = static_cast<const ZipFileEntry*>(zip.archive->getFileInfo(2));
    EXPECT_EQ(U8(entry->folderPart), "a/");
    EXPECT_EQ(entry->header.compressionMethod, 8);
    EXPECT_EQ(entry->header.uncompressedSize, big.size());
}

TEST(ZipArchive, EntriesWithADataDescriptorAreSizedFromTheCentralDirectory)
{
    const std::string big = bigText();
    // With descriptors, the local header does not give the sizes, yet both entries read back
    // whole, including the stored one that follows the deflated one.
    ZipFixture zip(buildZip({{"first.txt", big, 8, true}, {"second.txt", "after the descriptor", 0, true}}));
    ASSERT_EQ(zip.archive->getFileCount(), 2u);
    EXPECT_EQ(zip.read(u"first.txt"), big);
    EXPECT_EQ(zip.read(u"second.txt"), "after the descriptor");
}

TEST(ZipArchive, SizesOfAllOnesAreTakenFromTheZip64FieldOrTheCentralDirectory)
{
    const std::string big = bigText();
    // Local sizes of all ones without a zip64 field: only the central directory has the sizes.
    std::vector<u8> centralOnly = buildZip({{"plain.txt", "sized elsewhere", 0}, {"next.txt", "next", 0}});
    // Sets both sizes in the first local header to all ones, with no zip64 field to resolve them.
    setU32(centralOnly, 18, 0xFFFFFFFFu);
    setU32(centralOnly, 22, 0xFFFFFFFFu);
    struct Case
    {
        const char* what;
        std::vector<u8> zip;
        std::vector<std::pair<const char16_t*, std::string>> contents;
    };
    const Case cases[] = {
        {"zip64 fields in both headers",
         buildZip({{"big.txt", big, 8, false, true},
                   {"small.txt", "stored", 0, false, true},
                   {"last.txt", "x", 0}}),
         {{u"big.txt", big}, {u"small.txt", "stored"}, {u"last.txt", "x"}}},
        {"streamed, with 8-byte sizes in the descriptor",
         buildZip(
             {{"big.txt", big, 8, true, true}, {"after.txt", "after", 0, true, true}, {"last.txt", "x", 0}}),
         {{u"big.txt", big}, {u"after.txt", "after"}, {u"last.txt", "x"}}},
        {"local sizes of all ones only",
         centralOnly,
         {{u"plain.txt", "sized elsewhere"}, {u"next.txt", "next"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZipFixture zip(c.zip);
        ASSERT_EQ(zip.archive->getFileCount(), c.contents.size());
        for (const auto& [name, text] : c.contents)
            EXPECT_EQ(zip.read(name), text);
    }

    // An entry of 4 GiB or more cannot be mounted: said so, and the entries before it stay.
    std::vector<u8> huge = buildZip({{"first.txt", "first", 0}, {"huge.bin", "x", 0, false, true}});
    // The zip64 extra field header: id 0x0001 and a data size of 16. Its uncompressed size starts
    // 4 bytes in, so its high half is at 8. The loop patches every match, in the local and the
    // central headers.
    const u8 zip64Field[] = {0x01, 0x00, 16, 0x00};
    for (size_t at = 0; at + 12 <= huge.size(); ++at)
        if (std::equal(zip64Field, zip64Field + 4, huge.begin() + std::ptrdiff_t(at)))
            setU32(huge, at + 8, 1); // the high half of the uncompressed size
    CLogCapture log;
    ZipFixture tooLarge(huge);
    // Only the entry before the oversized one is mounted.
    EXPECT_EQ(tooLarge.archive->getFileCount(), 1u);
    EXPECT_TRUE(log.contains("4 GiB or more is not supported")) << log.getText();
}

TEST(ZipArchive, BasePathIsPutBeforeNamesThatLackIt)
{
    ZipFixture zip(buildZip({{"data/x.png", "x", 0}, {"x.png", "root", 0}}));
    // "x.png" resolves to data/x.png rather than to the root x.png, and a name that already starts
    // with the base path is used unchanged.
    zip.archive->setBasePath(u"data/");
    EXPECT_EQ(zip.read(u"x.png"), "x");
    EXPECT_EQ(zip.read(u"data/x.png"), "x");
}

TEST(ZipArchive, TwoOpenFilesOfOneStoredEntryReadIndependently)
{
    ZipFixture zip(buildZip({{"s.txt", "0123456789", 0}}));
    IReadFile* a = zip.archive->createAndOpenFile(u"s.txt");
    IReadFile* b = zip.archive->createAndOpenFile(u"s.txt");
    char buffer[4] = {};
    // Each handle keeps its own position: b starts at 0 after a has read 3 bytes, and a then
    // continues from 3.
    ASSERT_EQ(a->read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    ASSERT_EQ(b->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_EQ(a->read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "345");
    a->drop();
    b->drop();
}

TEST(ZipArchive, UnsupportedMethodIsLoggedWithTheEntryName)
{
    CLogCapture log;
    ZipFixture zip(buildZip({{"odd.bin", "whatever", 12}}));
    // The entry is still listed; only opening it fails, and the failure is logged with the entry's
    // name.
    EXPECT_EQ(zip.archive->getFileCount(), 1u);
    EXPECT_EQ(zip.archive->createAndOpenFile(u"odd.bin"), nullptr);
    EXPECT_TRUE(log.contains("ERR: File has unsupported compression method: odd.bin"));
}

TEST(ZipArchive, ALeadingStubOrAnotherFormatGivesNoEntries)
{
    std::vector<u8> zip = buildZip({{"a.txt", "a", 0}});
    // With 64 bytes in front of the archive, nothing is listed.
    zip.insert(zip.begin(), 64, u8(0x90));
    ZipFixture stub(zip);
    EXPECT_EQ(stub.archive->getFileCount(), 0u);
    EXPECT_EQ(stub.archive->findFile(u"a.txt"), -1);

    ZipFixture empty(std::vector<u8>{});
    EXPECT_EQ(empty.archive->getFileCount(), 0u);
}

TEST(ZipArchive, TruncatedArchiveKeepsTheEntriesBeforeTheCut)
{
    std::vector<u8> zip = buildZip({{"one.txt", "first entry", 0}, {"two.txt", std::string(200, 'z'), 0}});
    // 30 + 7 + 11 is the first local header, the name "one.txt" and the 11 bytes of "first entry".
    // Then come the second header and name, and 100 of its 200 data bytes.
    zip.resize(30 + 7 + 11 + 30 + 7 + 100); // the second entry's data is cut short
    CLogCapture log;
    ZipFixture cut(zip);
    EXPECT_EQ(cut.archive->getFileCount(), 1u);
    EXPECT_EQ(cut.read(u"one.txt"), "first entry");
    EXPECT_TRUE(log.contains("WRN: Zip archive is truncated: test.zip"));
}

TEST(ZipArchive, HostileSizesNeitherSeekBackwardsNorHang)
{
    // A compressed size that, read as a signed relative seek, would go back to this very header.
    std::vector<u8> loop = buildZip({{"a.txt", "abc", 0}, {"b.txt", "def", 0}});
    // -(30 + 5 + 3) = -38: the header, the name "a.txt" and the 3 data bytes, the span of the
    // whole first entry. The compressed size is set to that value read as unsigned, while the
    // uncompressed size stays 3.
    setU32(loop, 18, u32(-(30 + 5 + 3)));
    setU32(loop, 22, 3);
    CLogCapture log;
    ZipFixture backwards(loop);
    EXPECT_EQ(backwards.archive->getFileCount(), 0u);

    // A size past the end of the archive.
    std::vector<u8> huge = buildZip({{"a.txt", "abc", 0}});
    // A compressed size far beyond the archive's length.
    setU32(huge, 18, 0xFFFFFFF0u);
    ZipFixture past(huge);
    EXPECT_EQ(past.archive->getFileCount(), 0u);
}

TEST(ZipArchive, DeflatedEntriesMustInflateToExactlyTheirSize)
{
    const std::string text = bigText();
    const std::vector<u8> good = buildZip({{"d.txt", text, 8}});
    // The uncompressed size field of the first local header.
    const size_t uncompressedAt = 22;
    struct Case
    {
        const char* what;
        u32 uncompressed;
        bool corruptData;
    };
    const Case cases[] = {
        {"header claims more than the data holds", u32(text.size() + 1), false},
        {"header claims less than the data holds", u32(text.size() - 1), false},
        {"header claims far more than deflate can give", 0x7FFFFFF0u, false},
        {"header claims more than 2 GiB", 0xFFFFFFF0u, false},
        {"deflate data is corrupt", u32(text.size()), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<u8> zip = good;
        setU32(zip, uncompressedAt, c.uncompressed);
        // Flips 30 bytes starting 10 bytes into the deflate data, which begins after the 30-byte
        // header and the 5-byte name.
        if (c.corruptData)
            for (size_t i = 30 + 5 + 10; i < 30 + 5 + 40; ++i)
                zip[i] = u8(zip[i] ^ 0x5A);
        CLogCapture log;
        ZipFixture fixture(zip);
        ASSERT_EQ(fixture.archive->getFileCount(), 1u);
        // In every case the entry is listed but fails to open, and an error naming it is logged.
        EXPECT_EQ(fixture.archive->openFile(0), nullptr);
        EXPECT_TRUE(log.contains("ERR: Error decompressing d.txt"));
    }
}

TEST(ZipArchive, TheNumberOfEntriesIsCapped)
{
    std::vector<ZipEntryFixture> many;
    // kMaxEntries + 2 empty stored entries named by their index; only kMaxEntries of them are
    // kept.
    for (u32 i = 0; i < CVirtualFilesReaderZip::kMaxEntries + 2; ++i)
        many.push_back({std::to_string(i), "", 0});
    CLogCapture log;
    ZipFixture zip(buildZip(many));
    EXPECT_EQ(zip.archive->getFileCount(), CVirtualFilesReaderZip::kMaxEntries);
    EXPECT_TRUE(log.contains("too many entries"));
}

TEST(ZipArchive, LoaderRecognisesByExtensionAndBySignature)
{
    CArchiveLoaderZip loader(nullptr);
    EXPECT_TRUE(loader.isALoadableFileFormat(StringW(u"data.zip")));
    EXPECT_TRUE(loader.isALoadableFileFormat(StringW(u"DATA.ZIP")));
    // Extensions match without regard to case, and .pk3 is accepted as well as .zip.
    EXPECT_TRUE(loader.isALoadableFileFormat(StringW(u"maps.Pk3")));
    EXPECT_FALSE(loader.isALoadableFileFormat(StringW(u"assets.qca")));
    // A bare "zip" with no dot is not taken as an extension.
    EXPECT_FALSE(loader.isALoadableFileFormat(StringW(u"zip")));

    std::vector<u8> zip = buildZip({{"a", "b", 0}});
    CMemoryReadFile* file = new CMemoryReadFile(zip.data(), s32(zip.size()), u"z", false);
    EXPECT_TRUE(loader.isALoadableFileFormat(file));
    file->seek(1);
    // Moved one byte in, the same file is no longer recognised, so the signature check reads from
    // the current position.
    EXPECT_FALSE(loader.isALoadableFileFormat(file));
    file->drop();
    // Three bytes are too few to hold a signature.
    CMemoryReadFile* shortFile = new CMemoryReadFile(zip.data(), 3, u"z", false);
    EXPECT_FALSE(loader.isALoadableFileFormat(shortFile));
    shortFile->drop();
}
