/*
 * Exercises the engine's file streams: disk read and write files opened by wide path, a growable
 * in-memory file made of fixed-size blocks, a view over a caller's byte block that can be read and
 * overwritten in place, and a window that exposes a sub-range of another read file. Objects come
 * from the create functions or constructors and are released with drop, so reference counts decide
 * their lifetime. Disk tests work inside a TempFolder, and readAll from the support header drains
 * a stream into a string.
 */
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/ReadFileWindow.h"
#include "engine/io/WriteFile.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(DiskFiles, WriteThenReadBackAndAppendOrTruncate)
{
    TempFolder folder;
    const StringW path = folder.wide("round.bin");

    // false opens for a truncating write. After 5 bytes the position is 5, and flush must succeed
    // before drop releases the stream.
    IWriteFile* out = createWriteFile(path, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->write("hello", 5), 5);
    EXPECT_EQ(out->getPos(), 5);
    EXPECT_TRUE(out->flush());
    out->drop();

    out = createWriteFile(path, true);
    ASSERT_NE(out, nullptr);
    // In append mode every write lands at the end whatever the position.
    EXPECT_TRUE(out->seek(0));
    EXPECT_EQ(out->write(" world", 6), 6);
    out->drop();

    IReadFile* in = createReadFile(path);
    ASSERT_NE(in, nullptr);
    // The file now holds the 5 original bytes plus the 6 appended ones, 11 in all.
    EXPECT_EQ(in->getSize(), 11);
    EXPECT_EQ(readAll(in, 3), "hello world");
    // With true the seek is relative to the current position. After all 11 bytes were read, -5
    // lands at 6, the start of "world".
    EXPECT_TRUE(in->seek(-5, true));
    EXPECT_EQ(readAll(in), "world");
    // The stream keeps the exact wide path it was opened with.
    EXPECT_TRUE(in->getFileName() == path);
    in->drop();

    // Opening again without append truncates the existing file to zero bytes, even though nothing
    // is written.
    out = createWriteFile(path, false);
    out->drop();
    in = createReadFile(path);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->getSize(), 0);
    in->drop();
}

TEST(DiskFiles, MissingEmptyAndFolderNamesDoNotOpen)
{
    TempFolder folder;
    // Each failed open returns nullptr rather than a stream object that is not open.
    EXPECT_EQ(createReadFile(folder.wide("missing.txt")), nullptr);
    EXPECT_EQ(createReadFile(StringW()), nullptr);
    // A folder opens as a stream on this system but is no file.
    EXPECT_EQ(createReadFile(folder.wide()), nullptr);
    EXPECT_EQ(createWriteFile(StringW(), false), nullptr);
    EXPECT_EQ(createWriteFile(folder.wide("no/such/folder/x"), false), nullptr);

    // A CReadFile built directly on an empty name stays unopened; read then returns 0 bytes and
    // seek fails.
    CReadFile closed{StringW()};
    char buffer[4];
    EXPECT_FALSE(closed.isOpen());
    EXPECT_EQ(closed.read(buffer, 4), 0);
    EXPECT_FALSE(closed.seek(0));
}

TEST(DiskFiles, BackslashesBecomeSlashesOnTheDisk)
{
    TempFolder folder;
    folder.writeFile("sub/f.txt", "abc");
    // The support folder joined with backslashes must still open the file written with slashes.
    IReadFile* in = createReadFile(W(folder.path() + "\\sub\\f.txt"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readAll(in), "abc");
    in->drop();
}

TEST(DiskFiles, FlushReportsAWriteTheDeviceRefused)
{
    // The result of the single write is not checked; flush must report that the device refused the
    // byte.
    IWriteFile* full = createWriteFile(u"/dev/full", false);
    // Systems without the device skip the test instead of failing it.
    if (!full)
        GTEST_SKIP() << "no /dev/full here";
    full->write("x", 1);
    EXPECT_FALSE(full->flush());
    full->drop();
}

TEST(MemoryFile, GrowsByWholeBlocksAndSeeksOnlyWithinWhatWasWritten)
{
    CMemoryFile* file = new CMemoryFile(u"virtual", 4);
    // A write that ends exactly on a block boundary gets the next block too.
    EXPECT_EQ(file->write("abcd", 4), 4);
    EXPECT_EQ(file->getBlockCount(), 2u);
    EXPECT_EQ(file->write("efghij", 6), 6);
    // Ten bytes in 4-byte blocks give size 10, not the 12 bytes of capacity that three blocks
    // hold.
    EXPECT_EQ(file->getSize(), 10);
    EXPECT_TRUE(file->seek(0));
    char buffer[16] = {};
    // Asking for 16 bytes from position 0 returns only the 10 written; the rest of the buffer
    // stays zero.
    EXPECT_EQ(file->read(buffer, 16), 10);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    // Position 10 is the end and may be reached, but 11 fails and leaves the position where the
    // read stopped.
    EXPECT_FALSE(file->seek(11));
    EXPECT_EQ(file->getPos(), 10);

    // Overwriting in the middle keeps the size.
    EXPECT_TRUE(file->seek(3));
    EXPECT_EQ(file->write("XYZ", 3), 3);
    EXPECT_EQ(file->getSize(), 10);
    // After the 3-byte overwrite the position is 6, so a relative seek of -6 returns to 0.
    EXPECT_TRUE(file->seek(-6, true));
    EXPECT_EQ(readAll(file, 3), "abcXYZghij");
    file->drop();
}

TEST(MemoryFile, LargeWritesAcrossManyBlocksReadBackExactly)
{
    std::string data;
    for (int i = 0; i < 100000; ++i)
        data.push_back(char((i * 7919) >> 3));
    CMemoryFile* file = new CMemoryFile(u"big", 1000);
    s32 written = 0;
    // 777-byte pieces into 1000-byte blocks make most writes straddle a block boundary; the 129th
    // piece is 100000 - 128*777 = 544 bytes.
    for (size_t at = 0; at < data.size(); at += 777)
        written += file->write(data.data() + at, s32(std::min<size_t>(777, data.size() - at)));
    EXPECT_EQ(written, s32(data.size()));
    EXPECT_TRUE(file->seek(0));
    EXPECT_EQ(readAll(file, 1234), data);
    file->drop();
}

TEST(MemoryReadFile, ReadsAndWritesStopAtTheEndOfTheBlock)
{
    char block[8];
    std::memcpy(block, "01234567", 8);
    // false means the file does not own block, so drop leaves the stack array alone.
    CMemoryReadFile* file = new CMemoryReadFile(block, 8, u"block", false);
    char buffer[8] = {};
    EXPECT_TRUE(file->seek(6));
    // From position 6 only 2 of the 8 bytes remain, so a 5-byte read is cut to 2.
    EXPECT_EQ(file->read(buffer, 5), 2);
    EXPECT_EQ(std::string(buffer, 2), "67");
    // The failed seek leaves the position at 8, where the read ended.
    EXPECT_FALSE(file->seek(9));
    EXPECT_EQ(file->getPos(), 8);
    EXPECT_FALSE(file->seek(-1));
    EXPECT_TRUE(file->seek(8));
    EXPECT_EQ(file->read(buffer, 1), 0);

    // Both faces share the position.
    EXPECT_TRUE(file->seek(5));
    // From 5 only 3 bytes fit, so the write is cut to 3 and changes the caller's array in place
    // without growing it.
    EXPECT_EQ(file->write("abcdef", 6), 3);
    EXPECT_EQ(std::string(block, 8), "01234abc");
    IWriteFile* writeFace = file;
    EXPECT_EQ(writeFace->getPos(), 8);
    file->drop();
}

TEST(MemoryReadFile, FreesAnOwnedBlock)
{
    // Leak checkers see the difference; here it must simply not crash or double free.
    u8* block = new u8[16]();
    // true hands block to the file, which frees it on drop; the test does not delete it itself.
    CMemoryReadFile* file = new CMemoryReadFile(block, 16, u"owned", true);
    file->drop();
}

TEST(ReadFileWindow, ReadsOnlyItsRangeAndClampsSeeks)
{
    std::string data(1000, '\0');
    for (int i = 0; i < 1000; ++i)
        data[size_t(i)] = char(i);
    // The parent does not own the string's bytes, so data must outlive both windows.
    IReadFile* parent = new CMemoryReadFile(data.data(), 1000, u"parent", false);
    IReadFile* window = createReadFileWindow(u"window", parent, 100, 10);
    IReadFile* other = createReadFileWindow(u"other", parent, 500, 20);
    // The reads below still work after this drop, so each window keeps the parent alive.
    parent->drop();

    char buffer[50];
    // A 50-byte read is clamped to the window's 10 bytes.
    EXPECT_EQ(window->read(buffer, 50), 10);
    EXPECT_EQ(std::string(buffer, 10), data.substr(100, 10));
    // Seeks in a window clamp instead of failing: -5 becomes 0 and 20 becomes 10, and both report
    // success.
    EXPECT_TRUE(window->seek(-5));
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_TRUE(window->seek(20));
    EXPECT_EQ(window->getPos(), 10);
    EXPECT_EQ(window->getSize(), 10);

    // Interleaved reads through one parent: each read seeks the parent first.
    window->seek(0);
    std::string a, b;
    for (int i = 0; i < 5; ++i)
    {
        char c[2];
        ASSERT_EQ(window->read(c, 2), 2);
        a.append(c, 2);
        ASSERT_EQ(other->read(c, 2), 2);
        b.append(c, 2);
    }
    EXPECT_EQ(a, data.substr(100, 10));
    EXPECT_EQ(b, data.substr(500, 10));
    window->drop();
    other->drop();

    // A window with no parent acts as an empty file, whatever length was asked for.
    IReadFile* empty = createReadFileWindow(u"none", nullptr, 0, 10);
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->read(buffer, 4), 0);
    empty->drop();
}

TEST(ReadFileWindow, AWindowPastItsParentReadsWhatTheParentHas)
{
    char data[16] = "0123456789abcde";
    IReadFile* parent = new CMemoryReadFile(data, 16, u"parent", false);
    // The window claims far more than the 16-byte parent holds, so reading it yields only bytes 12
    // to 15, including the string's terminating zero.
    IReadFile* window = createReadFileWindow(u"w", parent, 12, 0x7FFFFFF0);
    parent->drop();
    EXPECT_EQ(readAll(window), std::string("cde\0", 4));
    window->drop();
}
