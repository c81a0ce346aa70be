// Profiles for end-to-end runs: a player stored before the program starts, the profile file a
// run saved, read back through the game's own profile store, and a saved file's bytes.
#pragma once

#include "GameRun.h"

#include "engine/content/ProfileStore.h"
#include "engine/io/FileSystem.h"
#include "game/shell/GameSettings.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// The profile store over a run's user data folder, with the game's settings defaults. The file
// system it reads through lives as long as the store.
class SavedProfiles
{
public:
    explicit SavedProfiles(const GameFolders& folders) : files(new CFileSystem())
    {
        std::filesystem::create_directories(folders.userDataFolder());
        files->setUserDataFolder(StringW(folders.userDataFolder().c_str()));
        store = std::make_unique<CProfileStore>(files.get(), nullptr);
        store->setKey(CProfileStore::getDefaultKey());
        registerSettingsDefaults(store.get());
    }

    // Reads "profile.dat"; false when it is missing or unreadable.
    bool load() { return store->load(); }
    CProfileStore* operator->() const { return store.get(); }
    CProfileStore& get() const { return *store; }

private:
    RefPtr<CFileSystem> files;
    std::unique_ptr<CProfileStore> store;
};

// Stores one selected player, windowed (Xvfb has no window manager, and a full-screen start
// covers the whole display), before the run starts.
inline bool storeWindowedPlayer(const GameFolders& folders, const char* name = "Tester")
{
    SavedProfiles profiles(folders);
    if (!profiles->addProfile(StringW(name)) || !profiles->selectProfile(profiles->getProfileCount() - 1))
        return false;
    profiles->getSelectedProfile()->setBool(SettingKey::FullScreen, false);
    return profiles->saveUserFile();
}

// Stores a windowed player past the first-level video, whose next level is levelIndex with
// maxUnlocked the last level passed: New Game leads to the map, its Play to that level. Without
// tutorialOn the level starts without its tutorial.
inline bool storeMapPlayer(const GameFolders& folders, const char* name, int levelIndex, int maxUnlocked,
                           bool tutorialOn = true)
{
    SavedProfiles profiles(folders);
    if (!profiles->addProfile(StringW(name)) || !profiles->selectProfile(profiles->getProfileCount() - 1))
        return false;
    CProfile* player = profiles->getSelectedProfile();
    player->setBool(SettingKey::FullScreen, false);
    player->setBool(SettingKey::PlayFirstLevel, false);
    player->setInt(SettingKey::MaxUnlockedLevelIndex, maxUnlocked);
    player->setInt(SettingKey::LevelIndex, levelIndex);
    if (!tutorialOn)
        player->setBool(SettingKey::ShowTutorialOn, false);
    return profiles->saveUserFile();
}

// A file's bytes; empty when it cannot be read.
inline std::string readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
