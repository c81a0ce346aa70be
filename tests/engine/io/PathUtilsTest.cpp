/*
 * Table-driven checks of the path helpers: splitting off the folder, extension and root; computing
 * relative paths and resolving them against a base; creating folders; switching the current
 * folder; and converting between UTF-8 system text and wide strings. Inputs go through W and
 * results through U8, so each case compares narrow strings. Relative and resolved results use
 * forward slashes, while folder and root parts keep the input's separators.
 */
#include "engine/io/PathUtils.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};

struct TwoPathCase
{
    const char* base;
    const char* path;
    const char* expected;
};
} // namespace

TEST(PathUtils, FolderExtensionAndRoot)
{
    // The folder keeps its trailing separator, and a drive prefix such as "C:" counts as one. "/x"
    // gives "" because the root slash is not kept.
    const PathCase folders[] = {
        {"C:\\games\\run.exe", "C:\\games\\"},
        {"run.exe", ""},
        {"a/b/c.png", "a/b/"},
        {"/x", ""},
        {"C:run.exe", "C:"},
        {"", ""},
    };
    for (const PathCase& c : folders)
        EXPECT_EQ(U8(getFolderPath(W(c.input))), c.expected) << c.input;

    // Only the text after the last dot of the last component counts, with its case kept: "a.b/c"
    // and "trailing." give "".
    const PathCase extensions[] = {
        {"a.b/c", ""}, {"x.tar.png", "png"}, {"noext", ""}, {"dir\\file.Qscn", "Qscn"}, {"trailing.", ""},
    };
    for (const PathCase& c : extensions)
        EXPECT_EQ(U8(getFileExtension(W(c.input))), c.expected) << c.input;

    // A drive root gives the letter alone, server paths keep the server and share with their
    // separators, and Unix paths give "/".
    const PathCase roots[] = {
        {"C:/a", "C"},
        {"\\\\server\\share\\dir\\f", "\\\\server\\share"},
        {"//server/share", "//server/share"},
        {"/usr/share", "/"},
        {"relative/path", ""},
    };
    for (const PathCase& c : roots)
        EXPECT_EQ(U8(getPathRoot(W(c.input))), c.expected) << c.input;
}

TEST(PathUtils, RelativePaths)
{
    // The base's last component is taken as a file unless it ends in a separator, so "a/b/c" means
    // folder a/b and one .. reaches a. Paths on another drive, or absolute paths against a
    // relative base, come back unchanged.
    const TwoPathCase cases[] = {
        {"a/b/c", "a/x.png", "../x.png"},
        {"a/b/c/", "a/x.png", "../../x.png"},
        {"C:/a/b/", "D:/a/x", "D:/a/x"},
        {"a\\b\\", "a\\c\\d.png", "../c/d.png"},
        {"", "a/b", "a/b"},
        {"scenes/Main.qscn", "scenes/images/bg.png", "images/bg.png"},
        {"/home/u/game/", "/home/u/game/assets/x.png", "assets/x.png"},
        {"game/", "/etc/passwd", "/etc/passwd"},
    };
    for (const TwoPathCase& c : cases)
        EXPECT_EQ(U8(getRelativePath(W(c.base), W(c.path))), c.expected) << c.base << " | " << c.path;
}

TEST(PathUtils, ResolvingAgainstABase)
{
    // The target is taken from the base's folder, with . and .. folded. A .. above the top is
    // dropped, so "../../x.png" from scenes/ gives x.png, and absolute targets come back
    // unchanged.
    const TwoPathCase cases[] = {
        {"scenes/menu/Main.qscn", "../images/bg.png", "scenes/images/bg.png"},
        {"Main.qscn", "x.png", "x.png"},
        {"scenes/Main.qscn", "./x.png", "scenes/x.png"},
        {"scenes/Main.qscn", "../../x.png", "x.png"},
        {"a\\b\\c.qscn", ".\\..\\d.png", "a/d.png"},
        {"", "x.png", "x.png"},
        {"scenes/Main.qscn", "C:/abs.png", "C:/abs.png"},
        {"scenes/Main.qscn", "/abs/x.png", "/abs/x.png"},
        {"/data/Main.qscn", "../x.png", "/x.png"},
    };
    for (const TwoPathCase& c : cases)
        EXPECT_EQ(U8(resolvePath(W(c.base), W(c.path))), c.expected) << c.base << " | " << c.path;
}

TEST(PathUtils, CreatingFoldersLevelByLevel)
{
    TempFolder folder(true);
    // true creates each missing level; a second call on a folder that already exists returns
    // false.
    EXPECT_TRUE(createDirectory(u"a/b/c", true));
    EXPECT_TRUE(std::filesystem::is_directory("a/b/c"));
    EXPECT_FALSE(createDirectory(u"a/b/c", true));
    EXPECT_TRUE(createDirectory(u"a\\b\\d\\", true));
    EXPECT_TRUE(std::filesystem::is_directory("a/b/d"));
    EXPECT_TRUE(createDirectory(u"single", false));
    EXPECT_FALSE(createDirectory(u"single", false));
    // Without the recursive flag the missing parent x makes creation fail.
    EXPECT_FALSE(createDirectory(u"x/y", false));
}

TEST(PathUtils, CurrentFolderAndFullPaths)
{
    TempFolder folder;
    const StringW before = getCurrentDirectory();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(setCurrentDirectory(folder.wide()));
    // getCurrentDirectory is compared with the canonical form of the temporary folder.
    const std::string canonical = std::filesystem::canonical(folder.path()).string();
    EXPECT_EQ(U8(getCurrentDirectory()), canonical);
    // getFullPath folds .. against the current folder even though the file does not exist.
    EXPECT_EQ(U8(getFullPath(u"x/../y/z.png")), canonical + "/y/z.png");
    EXPECT_FALSE(setCurrentDirectory(u"definitely/not/here"));
    // Restores the starting folder for the tests that run after this one.
    EXPECT_TRUE(setCurrentDirectory(before));
    EXPECT_TRUE(getFullPath(StringW()).empty());
}

TEST(PathUtils, SystemTextIsUtf8BothWays)
{
    // e-acute, a CJK character and a character beyond 16 bits (a surrogate pair).
    const std::string utf8 = "caf\xC3\xA9/\xE6\xBC\xA2\xF0\x9F\x98\x80.png";
    const StringW wide = W(utf8);
    // Twelve units: c, a, f, e-acute, the slash, the CJK character as one unit, the two surrogate
    // units, then .png.
    EXPECT_EQ(wide.length(), 12u);
    EXPECT_EQ(wide[3], 0xE9);
    EXPECT_EQ(wide[5], 0x6F22);
    EXPECT_EQ(wide[6], 0xD83D);
    EXPECT_EQ(toSystemPath(wide), utf8);

    // Broken input never reads past its end and becomes replacement characters.
    EXPECT_EQ(W("\xC3").length(), 1u);
    EXPECT_EQ(W("\xC3")[0], 0xFFFD);
    // An unpaired high surrogate is written as the UTF-8 replacement character's bytes.
    const wchar lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(toSystemPath(StringW(lone)), "a\xEF\xBF\xBD"
                                           "b");
    // toSystemPath also turns backslashes into slashes.
    EXPECT_EQ(toSystemPath(StringW(u"a\\b")), "a/b");
}
