// The data folders under a temporary XDG_DATA_HOME, and the existence test.
#include "engine/platform/Win32FileSystem.h"

#include "engine/app/NullApplication.h"
#include "engine/core/Logger.h"
#include "engine/io/PathUtils.h"
#include "engine/property/PropertySet.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace
{
// Converts through toSystemPath so wide results can be compared as std::string with the temporary
// folder's narrow paths.
std::string narrow(const StringW& text)
{
    return toSystemPath(text);
}

// Masks st_mode with 0777 so only the permission bits are compared, without the file-type bits. A
// failing stat gives 0, which matches none of the expected modes, so a missing folder fails the
// check.
mode_t permissionsOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// Each test gets a fresh temporary folder whose "share" child, not yet made, is XDG_DATA_HOME. The
// three name properties give the levels of the expected paths.
class DataFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = new CNullApplication(CApplicationParams());
        CPropertySet* properties = application->getProperties();
        properties->setStringW("PublisherName", u"OrvaneEntertainment");
        properties->setStringW("StudioName", u"OrvaneWestharrow");
        properties->setStringW("TitleName", u"Farrowdale");
        fileSystem = new CWin32FileSystem(application);
    }

    void TearDown() override
    {
        // Dropped in the reverse order of creation.
        fileSystem->drop();
        application->drop();
    }

    // Members are initialised in declaration order. So folder.path exists before dataHome uses it,
    // and dataHome before data takes its c_str(). Destruction runs the other way: the environment
    // is restored before the folder is removed.
    CTempFolder folder;
    std::string dataHome = folder.path + "/share";
    CScopedEnvironment data{"XDG_DATA_HOME", dataHome.c_str()};
    CApplication* application = nullptr;
    CWin32FileSystem* fileSystem = nullptr;
};
} // namespace

TEST_F(DataFolders, UserFolderHasPublisherStudioAndTitleLevelsForThisUserOnly)
{
    const std::string user = narrow(fileSystem->getUserDataFolder());
    // Publisher, studio and title are nested in that order under XDG_DATA_HOME.
    EXPECT_EQ(user, dataHome + "/OrvaneEntertainment/OrvaneWestharrow/Farrowdale");
    EXPECT_TRUE(isExistingFolder(fileSystem->getUserDataFolder()));
    // The missing base folder was made too; every level made here is private.
    for (const std::string& level : {dataHome, dataHome + "/OrvaneEntertainment",
                                     dataHome + "/OrvaneEntertainment/OrvaneWestharrow", user})
        EXPECT_EQ(permissionsOf(level), mode_t(0700)) << level;

    // An empty studio leaves its level out.
    application->getProperties()->setStringW("StudioName", u"");
    // With an empty studio the path keeps two levels, so an empty name is skipped rather than made
    // into an empty path part.
    EXPECT_EQ(narrow(fileSystem->getUserDataFolder()), dataHome + "/OrvaneEntertainment/Farrowdale");
}

TEST_F(DataFolders, ExistingFoldersKeepTheirRights)
{
    const std::string publisher = dataHome + "/OrvaneEntertainment";
    // mkdir's mode is reduced by the umask, so chmod sets the exact 0750 that must survive. This
    // shows only the levels the file system makes itself get 0700.
    ASSERT_EQ(mkdir(dataHome.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(publisher.c_str(), 0700), 0);
    ASSERT_EQ(chmod(publisher.c_str(), 0750), 0);
    fileSystem->getUserDataFolder();
    EXPECT_EQ(permissionsOf(publisher), mode_t(0750));
}

TEST_F(DataFolders, SharedFolderIsNeverOpenedToOtherUsers)
{
    CLogCapture log;
    const std::string common = narrow(fileSystem->getCommonDataFolder());
    // The shared folder leaves out the studio level even though one is set here: publisher, then
    // title.
    EXPECT_EQ(common, dataHome + "/OrvaneEntertainment/Farrowdale");
    EXPECT_EQ(permissionsOf(common), mode_t(0700));
    EXPECT_TRUE(log.contains("to other users"));

    // Called again: the folder exists and nothing more is said.
    log.clear();
    fileSystem->getCommonDataFolder();
    EXPECT_FALSE(log.contains("to other users"));
    // Granting access is refused for this folder, and the mode stays at 0700.
    EXPECT_FALSE(grantUsersFullAccess(fileSystem->getCommonDataFolder()));
    EXPECT_EQ(permissionsOf(common), mode_t(0700));
}

// Without a studio the user folder would be publisher/title, the same path as the shared one, so
// the shared folder gets a "Common" child.
TEST_F(DataFolders, WithoutAStudioTheSharedFolderStaysApartFromTheUsers)
{
    // Both folders keep a "profile.dat": they must never be the same folder.
    application->getProperties()->setStringW("StudioName", u"");
    const StringW user = fileSystem->getUserDataFolder();
    const StringW common = fileSystem->getCommonDataFolder();
    EXPECT_FALSE(user == common);
    EXPECT_EQ(narrow(common), dataHome + "/OrvaneEntertainment/Farrowdale/Common");
    EXPECT_TRUE(isExistingFolder(common));
}

TEST_F(DataFolders, ConfiguredFoldersWin)
{
    fileSystem->setUserDataFolder(u"/somewhere/user");
    fileSystem->setCommonDataFolder(u"/somewhere/common");
    fileSystem->setCacheFolder(u"/somewhere/cache");
    EXPECT_EQ(narrow(fileSystem->getUserDataFolder()), "/somewhere/user");
    EXPECT_EQ(narrow(fileSystem->getCommonDataFolder()), "/somewhere/common");
    EXPECT_EQ(narrow(fileSystem->getCacheFolder()), "/somewhere/cache");
    // Configured folders are returned as given and not created: "/somewhere" still does not exist.
    EXPECT_FALSE(isExistingFolder(u"/somewhere"));
}

TEST_F(DataFolders, CacheFolderBelowTheCurrentFolder)
{
    const StringW previous = CWin32FileSystem::getCurrentDirectory();
    // The cache folder is relative to the current folder, so the test moves into the temporary
    // folder. The folder made there is then removed with it.
    ASSERT_TRUE(
        CWin32FileSystem::setCurrentDirectory(fromSystemText(folder.path.data(), folder.path.size())));
    EXPECT_EQ(narrow(fileSystem->getCacheFolder()), "cache");
    EXPECT_TRUE(isExistingFolder(u"cache"));
    // The previous folder is restored so later tests do not run inside a removed folder.
    ASSERT_TRUE(CWin32FileSystem::setCurrentDirectory(previous));
}

TEST_F(DataFolders, ExistFileCountsFoldersAndFiles)
{
    const std::string file = folder.path + "/present.txt";
    std::ofstream(file) << "x";
    // The folder is checked with false and the file with true as the second argument; both count
    // as existing.
    EXPECT_TRUE(fileSystem->existFile(fromSystemText(folder.path.data(), folder.path.size()), false));
    EXPECT_TRUE(fileSystem->existFile(fromSystemText(file.data(), file.size()), true));
    EXPECT_FALSE(fileSystem->existFile(u"/no/such/entry", true));
}

TEST(SystemFolders, AppDataFolderFollowsTheEnvironment)
{
    {
        CScopedEnvironment data("XDG_DATA_HOME", "/data/home");
        // An absolute XDG_DATA_HOME is used as is for both the per-user and the common folder. The
        // inner scope restores the variable before the next setting.
        EXPECT_EQ(narrow(CWin32FileSystem::getAppDataFolder()), "/data/home");
        EXPECT_EQ(narrow(CWin32FileSystem::getCommonAppDataFolder()), "/data/home");
    }
    // A relative setting is ignored.
    CScopedEnvironment data("XDG_DATA_HOME", "relative/path");
    CScopedEnvironment home("HOME", "/home/player");
    // With a relative XDG_DATA_HOME the answer falls back to HOME plus ".local/share".
    EXPECT_EQ(narrow(CWin32FileSystem::getAppDataFolder()), "/home/player/.local/share");
}

TEST(SystemFolders, DocumentsFolderFromTheUserFolderSettings)
{
    CTempFolder folder;
    CScopedEnvironment home("HOME", folder.path.c_str());
    // XDG_CONFIG_HOME is unset so the settings file is looked for under HOME/.config.
    CScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    // No settings: the home folder.
    EXPECT_EQ(narrow(CWin32FileSystem::getDocumentsFolder()), folder.path);

    mkdir((folder.path + "/.config").c_str(), 0700);
    std::ofstream(folder.path + "/.config/user-dirs.dirs")
        << "# written by the "
           "desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    // The comment line and the desktop entry are skipped. "$HOME" in the documents entry is
    // replaced by the home folder.
    EXPECT_EQ(narrow(CWin32FileSystem::getDocumentsFolder()), folder.path + "/Papers");

    // A value that is neither absolute nor below $HOME is not taken.
    std::ofstream(folder.path + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"relative\"\n";
    EXPECT_EQ(narrow(CWin32FileSystem::getDocumentsFolder()), folder.path);
}
