// The application's file system on this desktop: the portable file system with the existence test
// and the three data folders taken from the system. Folder names come from the application's
// properties "PublisherName", "StudioName" and "TitleName".
//
// Per-user data lives under $XDG_DATA_HOME (default ~/.local/share). Data "shared by every user
// of the machine" stays private to the user too: a folder writable by all users would let one
// tamper with another's files.
#pragma once

#include "engine/core/String.h"
#include "engine/io/FileSystem.h"

class CWin32FileSystem : public CFileSystem
{
public:
    explicit CWin32FileSystem(CApplication* application);

    // True for an entry of a mounted archive (when asked) or for any file or folder on the disk.
    bool existFile(const StringW& path, bool alsoInArchives) const override;
    // The configured folder, else the application-data folder / publisher [/ studio] / title, each
    // missing level created for this user only. Empty when the system gives no data folder.
    StringW getUserDataFolder() override;
    // The configured folder, else the application-data folder / publisher / title.
    StringW getCommonDataFolder() override;
    // The configured folder, else "cache" below the current folder (created when missing).
    StringW getCacheFolder() override;

    static StringW getCurrentDirectory();
    static bool setCurrentDirectory(const StringW& path);
    // $XDG_DATA_HOME, else $HOME/.local/share; empty when neither can be found.
    static StringW getAppDataFolder();
    // The same folder: nothing on this system is shared between users.
    static StringW getCommonAppDataFolder();
    // XDG_DOCUMENTS_DIR of the user's folder settings, else the home folder.
    static StringW getDocumentsFolder();

private:
    StringW getNameProperty(const char* name) const;
};

// Never widens a folder's access rights: writes why to the log and returns false.
bool grantUsersFullAccess(const StringW& folder);
