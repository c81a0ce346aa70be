/*
 * Helpers shared by the archive loaders: an extension test that ignores ASCII letter case, and a
 * conversion of file names to '/' separators.
 */
#include "engine/io/FileArchive.h"

#include "engine/io/PathUtils.h"

bool hasExtension(const StringW& path, const char* extension)
{
    StringW found = getFileExtension(path);
    u32 i = 0;
    for (; extension[i]; ++i)
    {
        if (i >= found.length())
            return false;
        wchar c = found[i];
        if (c >= u'A' && c <= u'Z')
            c = wchar(c - u'A' + u'a');
        // The expected extension is widened byte by byte, so only ASCII letters fold, e.g. "PK3"
        // matches "pk3".
        wchar e = wchar(u8(extension[i]));
        if (e >= u'A' && e <= u'Z')
            e = wchar(e - u'A' + u'a');
        if (c != e)
            return false;
    }
    // Rejects a longer found extension, e.g. "zipx" against "zip".
    return i == found.length();
}

StringW toArchiveName(const StringW& fileName)
{
    StringW name(fileName);
    for (u32 i = 0; i < name.length(); ++i)
        if (name[i] == u'\\')
            name[i] = u'/';
    return name;
}
