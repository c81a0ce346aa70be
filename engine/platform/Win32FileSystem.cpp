#include "engine/platform/Win32FileSystem.h"

#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Logger.h"
#include "engine/io/PathUtils.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/SystemText.h"
#include "engine/property/PropertyData.h"
#include "engine/property/PropertySet.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Folder settings files are a few hundred bytes; anything larger is not one.
constexpr long kMaxUserDirsFileSize = 64 * 1024;

std::string getHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

// Creates the folder for this user alone when it is missing; an existing folder keeps its rights.
bool createPrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST;
}

// Every missing level of an absolute path, created for this user alone.
void createPrivateFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        createPrivateFolder(path.substr(0, slash));
    createPrivateFolder(path);
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a quoted absolute path or one that
// starts with $HOME. Empty when the file has none or is not what it should be.
std::string readDocumentsSetting(const std::string& file, const std::string& home)
{
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        return std::string();
    std::string text;
    char chunk[1024];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), stream)) > 0 &&
           long(text.size()) < kMaxUserDirsFileSize)
        text.append(chunk, got);
    std::fclose(stream);

    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const size_t close = line.find('"', key.size());
        if (close == std::string::npos)
            return std::string();
        std::string value = line.substr(key.size(), close - key.size());
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (value.empty() || value[0] != '/')
            return std::string();
        return value;
    }
    return std::string();
}
} // namespace

CWin32FileSystem::CWin32FileSystem(CApplication* owner)
    : CFileSystem(owner, CServiceRegistry::getInstance()->getRandom())
{
}

bool CWin32FileSystem::existFile(const StringW& path, bool alsoInArchives) const
{
    if (alsoInArchives)
    {
        for (IFileArchive* archive : archives)
            if (archive->findFile(path) != -1)
                return true;
    }
    return existsOnDisk(path);
}

StringW CWin32FileSystem::getNameProperty(const char* name) const
{
    if (!application || !application->getProperties())
        return StringW();
    PropertyRef value = application->getProperties()->get(name);
    return value ? value->toWideText() : StringW();
}

StringW CWin32FileSystem::getUserDataFolder()
{
    if (!userDataFolder.empty())
    {
        CCrashHandler::setReportFolder(userDataFolder);
        return userDataFolder;
    }
    StringW folder = getAppDataFolder();
    if (folder.empty())
        return StringW();
    createPrivateFolders(toSystemPath(folder));
    const StringW studio = getNameProperty("StudioName");
    folder.append(u"/").append(getNameProperty("PublisherName"));
    createPrivateFolder(toSystemPath(folder));
    if (!studio.empty())
    {
        folder.append(u"/").append(studio);
        createPrivateFolder(toSystemPath(folder));
    }
    folder.append(u"/").append(getNameProperty("TitleName"));
    createPrivateFolder(toSystemPath(folder));
    // A crash report belongs with the user's other files of the program.
    CCrashHandler::setReportFolder(folder);
    return folder;
}

StringW CWin32FileSystem::getCommonDataFolder()
{
    if (!commonDataFolder.empty())
        return commonDataFolder;
    StringW folder = getCommonAppDataFolder();
    if (folder.empty())
        return StringW();
    createPrivateFolders(toSystemPath(folder));
    folder.append(u"/").append(getNameProperty("PublisherName"));
    createPrivateFolder(toSystemPath(folder));
    folder.append(u"/").append(getNameProperty("TitleName"));
    // Without a studio level the user's folder is this same folder, and both keep a
    // "profile.dat": the shared one gets a level of its own so that neither overwrites the other.
    if (getNameProperty("StudioName").empty())
    {
        createPrivateFolder(toSystemPath(folder));
        folder.append(u"/Common");
    }
    const std::string systemFolder = toSystemPath(folder);
    if (mkdir(systemFolder.c_str(), 0700) == 0)
        grantUsersFullAccess(folder);
    return folder;
}

StringW CWin32FileSystem::getCacheFolder()
{
    if (!cacheFolder.empty())
        return cacheFolder;
    const StringW folder(u"cache");
    mkdir("cache", 0777);
    return folder;
}

StringW CWin32FileSystem::getCurrentDirectory()
{
    return ::getCurrentDirectory();
}

bool CWin32FileSystem::setCurrentDirectory(const StringW& path)
{
    return ::setCurrentDirectory(path);
}

StringW CWin32FileSystem::getAppDataFolder()
{
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return fromUtf8(dataHome);
    const std::string home = getHomeFolder();
    if (home.empty())
        return StringW();
    return fromUtf8((home + "/.local/share").c_str());
}

StringW CWin32FileSystem::getCommonAppDataFolder()
{
    return getAppDataFolder();
}

StringW CWin32FileSystem::getDocumentsFolder()
{
    const std::string home = getHomeFolder();
    if (home.empty())
        return StringW();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        configHome && configHome[0] == '/' ? std::string(configHome) : home + "/.config";
    const std::string documents = readDocumentsSetting(config + "/user-dirs.dirs", home);
    return fromUtf8((documents.empty() ? home : documents).c_str());
}

bool grantUsersFullAccess(const StringW& folder)
{
    StringW line(u"Not opening ");
    line.append(folder);
    line.append(u" to other users: shared data stays private to this user");
    CLogger::getInstance()->log(line, 1);
    return false;
}
