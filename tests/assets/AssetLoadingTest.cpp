// The kit loads through the content manager as the game loads it: atlases with all their frames,
// fonts with their pages and kerning, the particle collection with its emitters' pictures, the
// dictionary, and the pictures the code opens by path.
#include "tests/assets/AssetTestSupport.h"
#include "tests/support/ContentTestSupport.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentLoad.h"
#include "engine/io/PathUtils.h"
#include "engine/io/XMLReader.h"
#include "engine/content/Font.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/ParticleCollection.h"
#include "engine/content/TextDictionary.h"
#include "engine/content/BaseEmitter.h"

#include <gtest/gtest.h>

namespace
{

// Each test builds a fresh content world and mounts the kit folder as an archive with no pass
// phrase; SetUp asserts the mount, so a missing kit fails every test before any load.
class KitLoading : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(world.fileSystem->addFileArchive(wideText(kitFolder()), nullptr)); }

    template <class T> RefPtr<T> load(const std::string& path)
    {
        // A failed load yields an empty pointer, which each test asserts on with the path in the
        // message.
        return RefPtr<T>(loadContentAs<T>(world.manager.get(), wideText(path), false));
    }

    // The current folder is an empty scratch folder, so every file comes from the mounted kit.
    ScratchFolder folder;
    // Declared after the scratch folder, so it is built once the empty folder is in place and
    // destroyed before that folder goes away.
    ContentWorld world;
};
} // namespace

TEST_F(KitLoading, EveryAtlasLoadsItsPagesAndFrames)
{
    for (const std::string& file : kitFiles())
    {
        // rfind with position 0 is a prefix test: only XML descriptions under atlases/ are
        // checked, not the page pictures stored beside them.
        if (file.rfind("atlases/", 0) != 0 || file.find(".xml") == std::string::npos)
            continue;
        RefPtr<AtlasTextureCollection> atlas = load<AtlasTextureCollection>(file);
        ASSERT_TRUE(atlas) << file;
        for (u32 i = 0; i < atlas->getPages().getSize(); ++i)
            EXPECT_TRUE(atlas->getPages()[i]) << file << " page " << i;
        // Counts the description's t elements so the loaded collection's frame count can be
        // compared with the document.
        size_t described = 0;
        for (const XmlElement& t : readKitXml(file).children)
            if (t.name == "t")
            {
                ++described;
                // A frame is found later by its exact name.
                RefPtr<CAtlasTexture> frame = load<CAtlasTexture>(t.attr("n"));
                ASSERT_TRUE(frame) << t.attr("n");
                const Rectf& uv = frame->getUV();
                // Each frame's UV rectangle must lie inside the unit square of its page and have
                // positive width; equal left and right would mean an empty frame.
                EXPECT_TRUE(uv.left >= 0 && uv.top >= 0 && uv.right <= 1 && uv.bottom <= 1 && uv.left < uv.right)
                    << t.attr("n");
            }
        EXPECT_EQ(atlas->getFrames().getSize(), described) << file;
    }
}

TEST_F(KitLoading, FontsLoadWithPagesGlyphsAndKerning)
{
    int kernedFonts = 0;
    for (const std::string& file : kitFiles())
    {
        if (file.rfind("fonts/", 0) != 0 || file.find(".qfnt") == std::string::npos)
            continue;
        RefPtr<CFont> font = load<CFont>(file);
        ASSERT_TRUE(font) << file;
        // Printable ASCII and Latin-1 (no soft hyphen): typed names such as "Zoë" draw their letters.
        EXPECT_EQ(font->getGlyphs().getSize(), 95u + 94u) << file;
        // Each of these letters needs a char map entry and a positive glyph width, so a glyph that
        // is present but empty still fails.
        for (char16_t c : std::u16string(u"\u00eb\u00e9\u00df\u00d8\u00c5\u00f1"))
        {
            ASSERT_TRUE(font->getCharMap().findNode(c)) << file << " lacks " << u32(c);
            EXPECT_GT(font->getGlyph(c).width, 0.0f) << file << " " << u32(c);
        }
        for (u32 i = 0; i < font->getTextures().getSize(); ++i)
            EXPECT_TRUE(font->getTextures()[i]) << file;
        // A line height above 10 and a measured width above 50 for a sample with digits, a comma
        // and a percent sign rule out a font whose metrics all read as zero.
        EXPECT_GT(font->getLineHeight(), 10.0f) << file;
        EXPECT_GT(font->measureText(StringW(u"Farrowdale 1,234%"), Vector2()).x, 50.0f) << file;
        // The bool adds 1 when either pair has a nonzero adjustment, so a font counts once however
        // many pairs it kerns.
        kernedFonts += font->getKerning(u'A', u'V') != 0 || font->getKerning(u'T', u'o') != 0;
    }
    EXPECT_GE(kernedFonts, 5);
}

TEST_F(KitLoading, ParticleEmittersFindTheirPicturesInTheCommonAtlas)
{
    // The loading scene loads the common atlas before any particle collection and keeps it.
    RefPtr<AtlasTextureCollection> common = load<AtlasTextureCollection>("atlases/Common.xml");
    ASSERT_TRUE(common);
    RefPtr<ParticleCollection> particles = load<ParticleCollection>("scenes/ParticleCollection.xml");
    ASSERT_TRUE(particles);
    // At least three emitters, each with a resolved atlas frame; the map key, a path, is printed
    // on failure.
    EXPECT_GE(particles->getEmitters().getSize(), 3u);
    for (auto it = particles->getEmitters().getIterator(); it.node; ++it)
        EXPECT_TRUE(it.node->value->getAtlasTexture()) << toSystemPath(it.node->key);
}

TEST_F(KitLoading, DictionaryFillsTheTextsWithTheirArguments)
{
    // Built directly and fed an XML reader from the file system, without the content manager the
    // other tests load through.
    RefPtr<CTextDictionary> dictionary(new CTextDictionary());
    RefPtr<IXMLReader> reader(world.fileSystem->createXMLReader(wideText("strings/Dictionary.xml")));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(dictionary->load(reader.get()));
    EXPECT_TRUE(dictionary->lookup("TitleName") == StringW(u"Farrowdale"));
    // format fills the text of the %-wrapped key with the argument; expand replaces every %Key%
    // inside a longer text.
    EXPECT_TRUE(dictionary->format(StringW(u"%MainMenu_WelcomeTxt%"), StringW(u"Ann")) == StringW(u"Welcome, Ann!"));
    EXPECT_TRUE(dictionary->expand(StringW(u"%Yes% / %No%")) == StringW(u"Yes / No"));
}

TEST_F(KitLoading, PicturesTheCodeOpensByPathLoad)
{
    // Widths and heights that the texture's original size must match for each picture opened by a
    // fixed path.
    const struct
    {
        const char* path;
        u32 width, height;
    } pictures[] = {{"logos/Engine.png", 512, 256},
                    {"logos/Title.png", 1024, 768},
                    {"scenes/Loading/Meadow.png", 1024, 768},
                    {"scenes/Loading/Riverside.png", 1024, 768},
                    {"scenes/Loading/Harvest.png", 1024, 768}};
    for (const auto& picture : pictures)
    {
        RefPtr<CAtlasTexture> frame = load<CAtlasTexture>(picture.path);
        ASSERT_TRUE(frame) << picture.path;
        ITexture* texture = frame->getImageTexture()->getTexture();
        ASSERT_TRUE(texture) << picture.path;
        EXPECT_EQ(texture->getOriginalSize().width, picture.width) << picture.path;
        EXPECT_EQ(texture->getOriginalSize().height, picture.height) << picture.path;
    }
}
