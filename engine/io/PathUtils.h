// Path utilities on wide text: folder, extension and root of a path, relative paths, resolving a path
// against a base, absolute paths, creating folders and the current folder.
// Both '/' and '\\' separate folders; ':' ends a drive name. On the disk every '\\' becomes '/'.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

#include <string>

inline bool isPathSeparator(wchar c)
{
    return c == u'/' || c == u'\\';
}

// The text up to and including the last '/', '\\' or ':'; empty when there is none or it is the first.
StringW getFolderPath(const StringW& path);
// The text after the last '.' when that dot follows the last separator; otherwise empty.
StringW getFileExtension(const StringW& path);
// What two paths must share to be relative to each other: a drive letter, a network server and share,
// or "/" for an absolute path of this system; empty for a relative path.
StringW getPathRoot(const StringW& path);
// path seen from base, with '/' separators; base counts as a folder only when it ends in a separator.
StringW getRelativePath(const StringW& base, const StringW& path);
// relative joined to the folder of base, with leading "./" and "../" applied.
StringW resolvePath(const StringW& base, const StringW& relative);

// The absolute, normalised form of path; empty when the system cannot give one.
StringW getFullPath(const StringW& path);
// Creates the folder, or with recursive every missing level of it; true when the last level was created.
bool createDirectory(const StringW& path, bool recursive);
StringW getCurrentDirectory();
bool setCurrentDirectory(const StringW& path);
bool isExistingFolder(const StringW& path);
// True for anything with that name on the disk, files and folders alike.
bool existsOnDisk(const StringW& path);

// Wide text to the system's UTF-8, with every '\\' turned into '/'.
std::string toSystemPath(const StringW& path);
// UTF-8 text from the system to wide text (invalid bytes become U+FFFD).
StringW fromSystemText(const char* text, size_t length);
