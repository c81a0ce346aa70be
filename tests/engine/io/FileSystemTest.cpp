/*
 * Tests CFileSystem against a fresh temporary folder the tests use as the current directory:
 * relative paths from writeBytes and writeFile are found by the file system, and the mounted
 * folder's name is checked against the current path. Lookups try loose files first, then archives
 * in mounting order; folders, zips and passphrase-protected packed archives are mounted by path,
 * recognised by content when needed, or mounted from an already open file. Other tests cover
 * failed mounts, existence checks, rename, remove, unique names, memory files, folder settings and
 * XML files by path.
 */
#include "engine/io/FileSystem.h"
#include "engine/core/Logger.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/PathUtils.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "tools/qcapack/PackedArchiveWriter.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// Returns "<null>" when no file opens, so failures compare as strings, and drops the file once
// read.
std::string open(IFileSystem* fileSystem, const char16_t* name)
{
    IReadFile* file = fileSystem->createAndOpenFile(name);
    if (!file)
        return "<null>";
    std::string data = readAll(file);
    file->drop();
    return data;
}

void writeBytes(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class FileSystemTest : public testing::Test
{
protected:
    // Each test gets its own folder and file system; the destructor drops the file system before
    // the folder member is destroyed.
    FileSystemTest() : folder(true), fileSystem(new CFileSystem()) {}
    ~FileSystemTest() override { fileSystem->drop(); }

    TempFolder folder;
    CFileSystem* fileSystem;
};
} // namespace

TEST_F(FileSystemTest, LooseFilesWinThenArchivesInMountingOrder)
{
    folder.writeFile("a.txt", "loose");
    folder.writeFile("assets/a.txt", "from the folder");
    folder.writeFile("assets/x.txt", "x from the folder");
    folder.writeFile("assets/only.txt", "only in the folder");
    writeBytes("data.zip", buildZip({{"x.txt", "x from the zip", 8}, {"z.txt", "zip only", 0}}));

    IFileArchive* mounted = fileSystem->addFileArchive(u"assets", nullptr);
    ASSERT_NE(mounted, nullptr);
    EXPECT_STREQ(mounted->getArchiveType(), "mount");
    // A folder archive is named by its absolute path with a trailing slash.
    EXPECT_EQ(U8(mounted->getArchiveName()), std::filesystem::current_path().string() + "/assets/");
    IFileArchive* zip = fileSystem->addFileArchive(u"data.zip", nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_STREQ(zip->getArchiveType(), "zip");
    EXPECT_EQ(fileSystem->getArchiveCount(), 2u);
    EXPECT_EQ(fileSystem->getArchive(0), mounted);
    // Index 2 equals the count and gives null.
    EXPECT_EQ(fileSystem->getArchive(2), nullptr);

    // Loose a.txt beats assets/a.txt, and the folder's x.txt beats the zip's because the folder
    // was mounted first.
    EXPECT_EQ(open(fileSystem, u"a.txt"), "loose");
    EXPECT_EQ(open(fileSystem, u"x.txt"), "x from the folder");
    EXPECT_EQ(open(fileSystem, u"only.txt"), "only in the folder");
    EXPECT_EQ(open(fileSystem, u"z.txt"), "zip only");
    EXPECT_EQ(open(fileSystem, u"nowhere.txt"), "<null>");

    // A file from a folder archive reports the name it was asked for.
    IReadFile* file = fileSystem->createAndOpenFile(u"only.txt");
    EXPECT_EQ(U8(file->getFileName()), "only.txt");
    file->drop();

    // With the folder gone, x.txt falls through to the zip; removing it a second time changes
    // nothing.
    fileSystem->removeArchive(mounted);
    EXPECT_EQ(fileSystem->getArchiveCount(), 1u);
    EXPECT_EQ(open(fileSystem, u"x.txt"), "x from the zip");
    fileSystem->removeArchive(mounted); // no longer mounted: ignored
    EXPECT_EQ(fileSystem->getArchiveCount(), 1u);
}

TEST_F(FileSystemTest, FolderArchivesAnswerFindFileWithExistenceOnly)
{
    folder.writeFile("assets/sub/f.txt", "f");
    IFileArchive* archive = fileSystem->addFileArchive(u"assets", nullptr);
    ASSERT_NE(archive, nullptr);
    // A folder archive answers only whether a file exists: 1 for a file, -1 for a missing name or
    // a directory, and it lists no entries it could open by index.
    EXPECT_EQ(archive->findFile(u"sub/f.txt"), 1);
    EXPECT_EQ(archive->findFile(u"sub/g.txt"), -1);
    EXPECT_EQ(archive->findFile(u"sub"), -1);
    EXPECT_EQ(archive->getFileCount(), 0u);
    EXPECT_EQ(archive->openFile(0), nullptr);
    EXPECT_EQ(archive->getFileInfo(0), nullptr);
}

TEST_F(FileSystemTest, AFailedMountIsLoggedAndLeavesTheCurrentFolder)
{
    const StringW before = getCurrentDirectory();
    CLogCapture log;
    // No assets folder exists in this test; the failed mount logs an error and leaves the current
    // directory as it was.
    EXPECT_EQ(fileSystem->addFileArchive(u"assets", nullptr), nullptr);
    EXPECT_TRUE(log.contains("ERR: Could not create archive for: assets"));
    EXPECT_TRUE(getCurrentDirectory() == before);

    // A file no loader takes.
    folder.writeFile("notes.txt", "just text");
    EXPECT_EQ(fileSystem->addFileArchive(u"notes.txt", nullptr), nullptr);
    EXPECT_TRUE(log.contains("Could not create archive for: notes.txt"));
    // A null file cannot be mounted, and no failure above added an archive.
    EXPECT_EQ(fileSystem->addArchive(nullptr, nullptr), nullptr);
    EXPECT_EQ(fileSystem->getArchiveCount(), 0u);
}

TEST_F(FileSystemTest, ArchivesAreRecognisedByContentWhenTheNameSaysNothing)
{
    std::vector<u8> packed;
    std::string error;
    ASSERT_TRUE(buildPackedArchive({{"p.txt", {'q', 'c', 'a'}}}, "phrase", packed, error));
    writeBytes("packed.bin", packed);
    writeBytes("zipped.dat", buildZip({{"z.txt", "zip", 0}}));

    // The .bin name says nothing, so the packed archive is found by content and opened with the
    // passphrase it was built with.
    IFileArchive* qca = fileSystem->addFileArchive(u"packed.bin", "phrase");
    ASSERT_NE(qca, nullptr);
    EXPECT_STREQ(qca->getArchiveType(), "qca");
    IFileArchive* zip = fileSystem->addFileArchive(u"zipped.dat", nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_STREQ(zip->getArchiveType(), "zip");
    EXPECT_EQ(open(fileSystem, u"p.txt"), "qca");
    EXPECT_EQ(open(fileSystem, u"z.txt"), "zip");

    // An archive inside an archive mounted earlier, given as an open file.
    std::vector<u8> inner = buildZip({{"inner.txt", "nested", 0}});
    writeBytes("outer.zip", buildZip({{"inner.zip", toString(inner), 0}}));
    ASSERT_NE(fileSystem->addFileArchive(u"outer.zip", nullptr), nullptr);
    IReadFile* innerFile = fileSystem->createAndOpenFile(u"inner.zip");
    ASSERT_NE(innerFile, nullptr);
    // The inner zip is mounted from the file opened through the outer archive; dropping the test's
    // reference afterwards still leaves inner.txt readable.
    EXPECT_NE(fileSystem->addArchive(innerFile, nullptr), nullptr);
    innerFile->drop();
    EXPECT_EQ(open(fileSystem, u"inner.txt"), "nested");
}

TEST_F(FileSystemTest, ExistFileLooksInArchivesOnlyWhenAsked)
{
    writeBytes("data.zip", buildZip({{"in-zip.txt", "z", 0}}));
    folder.writeFile("loose.txt", "l");
    ASSERT_NE(fileSystem->addFileArchive(u"data.zip", nullptr), nullptr);
    // The second argument says whether archives are searched; without it only loose files count.
    EXPECT_TRUE(fileSystem->existFile(u"in-zip.txt", true));
    EXPECT_FALSE(fileSystem->existFile(u"in-zip.txt", false));
    EXPECT_TRUE(fileSystem->existFile(u"loose.txt", false));
    EXPECT_FALSE(fileSystem->existFile(u"missing.txt", true));
}

TEST_F(FileSystemTest, RemoveRenameAndUniqueNames)
{
    folder.writeFile("old.txt", "content");
    folder.writeFile("target.txt", "replaced");
    // Renaming onto an existing file replaces it; once the source is gone, a second rename fails.
    EXPECT_TRUE(fileSystem->renameFile(u"old.txt", u"target.txt"));
    EXPECT_EQ(open(fileSystem, u"target.txt"), "content");
    EXPECT_FALSE(fileSystem->renameFile(u"old.txt", u"again.txt"));
    EXPECT_TRUE(fileSystem->removeFile(u"target.txt"));
    EXPECT_FALSE(fileSystem->removeFile(u"target.txt"));
    // An empty folder is no file: it stays.
    std::filesystem::create_directory(folder.path() + "/empty");
    EXPECT_FALSE(fileSystem->removeFile(u"empty"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/empty"));

    // Each name must be "rec" plus six digits and not yet exist; writing it before the next call
    // makes later calls avoid names already taken.
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = U8(fileSystem->getUniqueFileName(W(folder.path()), u"rec"));
        ASSERT_EQ(name.size(), 9u);
        EXPECT_EQ(name.substr(0, 3), "rec");
        EXPECT_EQ(name.find_first_not_of("0123456789", 3), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder.path() + "/" + name));
        folder.writeFile(name, "taken");
    }
}

TEST_F(FileSystemTest, MemoryFilesAndFolderSettings)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    // A null buffer gives no memory file in either direction.
    EXPECT_EQ(fileSystem->createMemoryReadFile(nullptr, 4, u"n", false), nullptr);
    EXPECT_EQ(fileSystem->createMemoryWriteFile(nullptr, 4, u"n", false), nullptr);
    IReadFile* in = fileSystem->createMemoryReadFile(block, 4, u"block", false);
    EXPECT_EQ(readAll(in), "abcd");
    in->drop();
    IWriteFile* fixed = fileSystem->createMemoryWriteFile(block, 4, u"block", false);
    // A fixed block takes only as many bytes as it holds, 4 of 5, and writes into the caller's
    // memory.
    EXPECT_EQ(fixed->write("XYZWV", 5), 4);
    fixed->drop();
    EXPECT_EQ(std::string(block, 4), "XYZW");
    IWriteFile* growing = fileSystem->createMemoryWriteFile(u"grow", 65536);
    EXPECT_EQ(growing->write("data", 4), 4);
    growing->drop();

    // The user data folder is empty until set, and each setter stores its path as given, relative
    // ones included.
    EXPECT_TRUE(fileSystem->getUserDataFolder().empty());
    fileSystem->setUserDataFolder(u"/tmp/u");
    fileSystem->setCommonDataFolder(u"/tmp/c");
    fileSystem->setCacheFolder(u"cache");
    EXPECT_EQ(U8(fileSystem->getUserDataFolder()), "/tmp/u");
    EXPECT_EQ(U8(fileSystem->getCommonDataFolder()), "/tmp/c");
    EXPECT_EQ(U8(fileSystem->getCacheFolder()), "cache");
}

TEST_F(FileSystemTest, XmlReadersAndWritersByPath)
{
    CLogCapture log;
    // These failures return null without writing anything to the log.
    EXPECT_EQ(fileSystem->createXMLReader(u"missing.xml"), nullptr);
    EXPECT_EQ(fileSystem->createXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
    EXPECT_EQ(fileSystem->createXMLWriter(u"no/such/folder/x.xml"), nullptr);
    EXPECT_EQ(log.getText(), "");

    IXMLWriter* writer = fileSystem->createXMLWriter(u"doc.xml");
    ASSERT_NE(writer, nullptr);
    writer->writeXMLHeader();
    writer->writeElement(u"Root", true, u"Name", u"value");
    writer->drop();

    IXMLReader* reader = fileSystem->createXMLReader(u"doc.xml");
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), XmlNodeType::Declaration);
    // The line break after the declaration is too short to be text.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(U8(reader->getNodeName()), "Root");
    EXPECT_EQ(U8(reader->getAttributeValue(StringW(u"Name"))), "value");
    reader->drop();
}
