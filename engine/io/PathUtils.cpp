/*
 * Splits, relates and joins paths as plain text, and reaches the disk through std::filesystem with
 * error codes, so a failed system call gives an empty or false result instead of throwing.
 * getPathRoot decides whether two paths may be related or joined, and getRelativePath and
 * resolvePath rely on it. Disk calls convert through systemPath and fromSystemPath: 16-bit units
 * as they are on Windows, elsewhere the UTF-8 converters toSystemPath and fromSystemText.
 */
#include "engine/io/PathUtils.h"

#include <filesystem>
#include <system_error>

namespace
{
const wchar kSeparators[] = {u'/', u'\\'};
const wchar kFolderEnds[] = {u'/', u'\\', u':'};

s32 findLastSeparator(const StringW& path)
{
    return path.findLastOf(kSeparators, 2);
}

// Empty when start is at or past the end, so callers can cut a prefix without checking the length
// first.
StringW textFrom(const StringW& text, u32 start)
{
    if (start >= text.length())
        return StringW();
    return text.subString(start, s32(text.length() - start));
}

// Only dots followed by a separator match, as in "./" or "..\\"; "..x" and a bare ".." do not.
bool startsWithDots(const StringW& text, u32 dots)
{
    if (text.length() < dots + 1)
        return false;
    for (u32 i = 0; i < dots; ++i)
        if (text[i] != u'.')
            return false;
    return isPathSeparator(text[dots]);
}

// Windows paths are UTF-16, as the engine's wide text is; elsewhere they are UTF-8 bytes.
#ifdef _WIN32
std::filesystem::path systemPath(const StringW& path)
{
    return std::filesystem::path(std::wstring(path.c_str(), path.c_str() + path.length()));
}

StringW fromSystemPath(const std::filesystem::path& path)
{
    const std::u16string text(path.native().begin(), path.native().end());
    return StringW(text.data(), s32(text.size()));
}
#else
std::filesystem::path systemPath(const StringW& path)
{
    return std::filesystem::path(toSystemPath(path));
}

StringW fromSystemPath(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    return fromSystemText(text.data(), text.size());
}
#endif

bool tryCreateFolder(const StringW& path)
{
    std::error_code error;
    // create_directory gives false both when the folder already exists and on an error, which the
    // error code absorbs.
    return std::filesystem::create_directory(systemPath(path), error);
}
} // namespace

StringW getFolderPath(const StringW& path)
{
    // "a/b.txt" gives last 1 and "a/"; a separator only at index 0, as in "/x", gives last 0 and
    // so an empty result.
    s32 last = path.findLastOf(kFolderEnds, 3);
    if (last <= 0)
        return StringW();
    return path.subString(0, last + 1);
}

StringW getFileExtension(const StringW& path)
{
    s32 dot = path.findLast(u'.');
    // The dot must follow the last separator: "dir.v2/file" has its dot at 3 before the separator
    // at 6 and gets no extension, while "a/b.tar.gz" gives "gz".
    if (dot < 0 || dot < findLastSeparator(path))
        return StringW();
    return textFrom(path, u32(dot + 1));
}

StringW getPathRoot(const StringW& path)
{
    u32 length = path.length();
    if (length >= 2 && path[1] == u':')
        return path.subString(0, 1);
    if (length >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]))
    {
        // A network path: the server and the share name it.
        u32 separatorsSeen = 0;
        // For "//server/share/x" the separators at 8 and 14 are counted and the root is
        // "//server/share"; without a second separator the whole path is the root.
        for (u32 i = 2; i < length; ++i)
        {
            if (isPathSeparator(path[i]) && ++separatorsSeen == 2)
                return path.subString(0, s32(i));
        }
        return path;
    }
    // An absolute path of this system has the root folder as its root, so that it is neither made
    // relative to nor joined onto a relative base.
    if (length >= 1 && isPathSeparator(path[0]))
        return StringW(u"/");
    return StringW();
}

StringW getRelativePath(const StringW& base, const StringW& path)
{
    // Paths with different roots, such as two drives, cannot be related, so path comes back
    // unchanged with its own separators.
    if (base.empty() || !(getPathRoot(base) == getPathRoot(path)))
        return path;

    s32 lastCommonSeparator = -1;
    for (u32 i = 0; i < base.length() && i < path.length(); ++i)
    {
        if (isPathSeparator(base[i]) && isPathSeparator(path[i]))
            lastCommonSeparator = s32(i);
        else if (base[i] != path[i])
            break;
    }

    // For base "a/b/c.txt" and path "a/d/e.txt" the last common separator is 1, so start is 2;
    // base has one separator after it, giving "../" then "d/e.txt". Base "a/b/" with path "a/b/c"
    // gives just "c".
    u32 start = u32(lastCommonSeparator + 1);
    StringW result;
    for (u32 i = start; i < base.length(); ++i)
        if (isPathSeparator(base[i]))
            result.append(u"../");
    result.append(textFrom(path, start));
    for (u32 i = 0; i < result.length(); ++i)
        if (result[i] == u'\\')
            result[i] = u'/';
    return result;
}

StringW resolvePath(const StringW& base, const StringW& relative)
{
    // A relative with any root, such as "C:..." or "/...", is returned as it is.
    if (base.empty() || !getPathRoot(relative).empty())
        return relative;
    s32 lastSeparator = findLastSeparator(base);
    if (lastSeparator < 0)
        return relative;

    StringW folder = base.subString(0, lastSeparator);
    StringW rest = relative;
    // For base "a/b/file.txt" and relative "../c.png", folder starts as "a/b"; the "../" is cut
    // and folder climbs to "a", giving "a/c.png". Climbing above the first folder leaves folder
    // empty.
    for (;;)
    {
        if (startsWithDots(rest, 2))
        {
            rest = textFrom(rest, 3);
            s32 up = findLastSeparator(folder);
            folder = up < 0 ? StringW() : folder.subString(0, up);
        }
        else if (startsWithDots(rest, 1))
        {
            rest = textFrom(rest, 2);
        }
        else
        {
            break;
        }
    }

    if (!folder.empty())
        return folder + u"/" + rest;
    // Climbing out of a folder of the root folder stays at the root.
    if (getPathRoot(base) == StringW(u"/"))
        return StringW(u"/") + rest;
    return rest;
}

StringW getFullPath(const StringW& path)
{
    if (path.empty())
        return StringW();
    std::error_code error;
    // absolute places a path with no root under the current folder; lexically_normal then removes
    // "." and ".." by text alone, without asking the disk.
    std::filesystem::path full = std::filesystem::absolute(systemPath(path), error);
    if (error)
        return StringW();
    return fromSystemPath(full.lexically_normal());
}

bool createDirectory(const StringW& path, bool recursive)
{
    if (!recursive)
        return tryCreateFolder(path);

    // Each level is tried whether or not the one above it could be made; the last attempt decides.
    StringW built;
    bool created = false;
    u32 start = 0;
    // For "a/b/c" the attempts are "a/", "a/b/" and "a/b/c/"; a leading separator first tries "/"
    // alone, and every '\\' becomes '/' in the text built.
    for (u32 i = 0; i < path.length(); ++i)
    {
        if (!isPathSeparator(path[i]))
            continue;
        built.appendSubstring(path, start, i - start);
        built.append(u'/');
        created = tryCreateFolder(built);
        start = i + 1;
    }
    if (start < path.length())
    {
        built.appendSubstring(path, start, path.length() - start);
        built.append(u'/');
        created = tryCreateFolder(built);
    }
    // An existing folder makes tryCreateFolder false, so the result is false when the deepest
    // level was already there.
    return created;
}

StringW getCurrentDirectory()
{
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return StringW();
    return fromSystemPath(current);
}

bool setCurrentDirectory(const StringW& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::current_path(systemPath(path), error);
    return !error;
}

bool isExistingFolder(const StringW& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    return std::filesystem::is_directory(systemPath(path), error);
}

bool existsOnDisk(const StringW& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    return std::filesystem::exists(systemPath(path), error);
}

std::string toSystemPath(const StringW& path)
{
    std::string out;
    out.reserve(path.length());
    const wchar* p = path.c_str();
    const wchar* end = p + path.length();
    while (p < end)
    {
        u32 c = *p++;
        // A high surrogate followed by a low one becomes one code point: 0xD83D, 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner becomes
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (u32(*p++) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c == u'\\')
            c = u'/';

        if (c < 0x80)
        {
            out.push_back(char(c));
        }
        else if (c < 0x800)
        {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

StringW fromSystemText(const char* text, size_t length)
{
    StringW out;
    if (!text)
        return out;
    const u8* p = reinterpret_cast<const u8*>(text);
    const u8* end = p + length;
    auto isContinuation = [&](const u8* q) { return q < end && (*q & 0xC0) == 0x80; };
    while (p < end)
    {
        u32 lead = *p++;
        // A lead that is not accepted consumes only itself, so each stray continuation byte after
        // it gives its own U+FFFD. Leads 0xC0 and 0xC1 are never accepted, as they could only
        // start an over-long form.
        u32 c = 0xFFFD;
        if (lead < 0x80)
        {
            c = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF && isContinuation(p))
        {
            c = ((lead & 0x1F) << 6) | (*p++ & 0x3F);
        }
        else if (lead >= 0xE0 && lead <= 0xEF && isContinuation(p) && isContinuation(p + 1))
        {
            u32 v = ((lead & 0x0F) << 12) | ((p[0] & 0x3Fu) << 6) | (p[1] & 0x3Fu);
            p += 2;
            // The continuation bytes stay consumed when the value is rejected: an over-long form
            // below 0x800 or a surrogate value gives one U+FFFD.
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF))
                c = v;
        }
        else if (lead >= 0xF0 && lead <= 0xF4 && isContinuation(p) && isContinuation(p + 1) &&
                 isContinuation(p + 2))
        {
            u32 v = ((lead & 0x07) << 18) | ((p[0] & 0x3Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            p += 3;
            if (v >= 0x10000 && v <= 0x10FFFF)
            {
                // Above 0xFFFF a surrogate pair is written: 0x1F600 minus 0x10000 is 0xF600,
                // giving 0xD83D and then 0xDE00.
                v -= 0x10000;
                out.append(wchar(0xD800 + (v >> 10)));
                c = 0xDC00 + (v & 0x3FF);
            }
        }
        out.append(wchar(c));
    }
    return out;
}
