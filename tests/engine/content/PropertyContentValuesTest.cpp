/*
 * Tests the property values that hold loaded content: atlas textures, fonts, file paths and
 * sounds. A fixture writes scratch files and loads them through a content world's manager. Each
 * test makes values through the type registry or the make...Value helpers, feeds them text or XML,
 * and reads the held object back through the get...Value accessors. Text resolves against the path
 * prefix pushed on the manager and is written relative to it. Atlas values also step through
 * numbered frames that prepareInterpolation gathers and lerp picks from.
 */
#include "engine/content/PropertyContentValues.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/FilePath.h"
#include "engine/content/Font.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyTypeRegistry.h"
#include "engine/property/PropertyValues.h"
#include "tests/support/ContentTestSupport.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class ContentValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes run0003 to run0007, a five-frame numbered run. No run0002 is written, and the
        // before-the-start case depends on that.
        for (int n = 3; n <= 7; ++n)
            folder.write("anim/run000" + std::to_string(n) + ".png", pngBytes(4, 4));
        folder.write("ui/button.png", pngBytes(4, 4));
        folder.write("ui/glow.png", pngBytes(4, 4));
        // A font file with a single glyph, enough for the font to load.
        folder.write("ui/small.qfnt", R"(<Font Type="Bitmap"><c c="x" r="0,0,4,4"/></Font>)");
        // Borrowed from the world, which keeps ownership, so it stays valid only while the fixture
        // lives.
        manager = world.manager.get();
    }

    PropertyRef create(const char16_t* type, CContentManager* owner)
    {
        return getPropertyTypeRegistry()->create(StringW(type), owner);
    }
    RefPtr<CAtlasTexture> frame(const char16_t* path)
    {
        return RefPtr<CAtlasTexture>(loadContentAs<CAtlasTexture>(manager, StringW(path), false));
    }
    PropertyRef atlasValue(const char16_t* path) { return makeAtlasTextureValue(frame(path).get()); }

    // Declared before world, so the folder is built before it and destroyed after it.
    ScratchFolder folder;
    ContentWorld world;
    CContentManager* manager = nullptr;
};

TEST_F(ContentValuesTest, RegistryMakesEmptyValuesOwnedByTheGivenManager)
{
    // Pairs each registry name with the type id its empty value must report.
    const struct
    {
        const char16_t* name;
        s32 id;
    } types[] = {{u"font", 15}, {u"atlasTexture", 13}, {u"filePath", 14}, {u"sound", 16}};
    for (const auto& t : types)
    {
        PropertyRef value = create(t.name, manager);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->getTypeId(), t.id);
        EXPECT_TRUE(value->getTypeName() == StringW(t.name));
        // These casts assume each of the four listed types is a CPropertyDataContent.
        EXPECT_EQ(static_cast<CPropertyDataContent*>(value.get())->getOwner(), manager);
        EXPECT_EQ(static_cast<CPropertyDataContent*>(value.get())->getObject(), nullptr);
        // With no object held, the value's text is empty.
        EXPECT_TRUE(value->toWideText().empty());
    }
}

TEST_F(ContentValuesTest, PathsResolveAgainstTheFileBeingReadAndAreWrittenRelativeToIt)
{
    // With this prefix, "button.png" resolves to "ui/button.png" and "../videos/intro.ogv"
    // resolves to "videos/intro.ogv".
    manager->pushPathPrefix(StringW(u"ui/scene.qscn"));
    RefPtr<CPropertySet> set(new CPropertySet(manager));
    RefPtr<IXMLReader> reader = readerOver(R"(<Properties>
        <atlasTexture Name="Image" Value="button.png"/>
        <font Name="Font" Value="small.qfnt"/>
        <filePath Name="Video" Value="../videos/intro.ogv"/>
        <sound Name="Click" Value="click.ogg"/>
    </Properties>)");
    ASSERT_TRUE(readToFirstElement(reader.get()));
    ASSERT_TRUE(set->readXml(reader.get(), true, StringW(u"Properties")));

    CAtlasTexture* image = getAtlasTextureValue(set->get("Image").get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getSource().getPath() == StringW(u"ui/button.png"));
    CFont* font = getFontValue(set->get("Font").get());
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->getSource().getPath() == StringW(u"ui/small.qfnt"));
    CFilePath* video = getFilePathValue(set->get("Video").get());
    ASSERT_NE(video, nullptr);
    // videos/intro.ogv is never written, yet the file path keeps it: a path value does not need an
    // existing file.
    EXPECT_TRUE(video->getPath() == StringW(u"videos/intro.ogv"));
    // No audio driver: the sound does not load and the value stays empty.
    EXPECT_EQ(getSoundValue(set->get("Click").get()), nullptr);

    XmlOutput out;
    set->writeXml(out.writer.get(), false, StringW(), false);
    const std::string text = out.text();
    EXPECT_NE(text.find("<atlasTexture Name=\"Image\" Value=\"button.png\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<font Name=\"Font\" Value=\"small.qfnt\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<filePath Name=\"Video\" Value=\"../videos/intro.ogv\" />"), std::string::npos)
        << text;
    // A sound with no object is still written, with an empty Value.
    EXPECT_NE(text.find("<sound Name=\"Click\" Value=\"\" />"), std::string::npos) << text;
    // Once the prefix is popped, the same value writes its full path.
    manager->popPathPrefix();
    EXPECT_TRUE(set->get("Image")->toWideText() == StringW(u"ui/button.png"));
}

TEST_F(ContentValuesTest, EmptyTextEmptiesFontAndSoundButKeepsFilePathAndAtlasTexture)
{
    PropertyRef font = create(u"font", manager);
    font->fromWideText(StringW(u"ui/small.qfnt"));
    ASSERT_NE(getFontValue(font.get()), nullptr);
    // Empty text clears a font.
    font->fromWideText(StringW());
    EXPECT_EQ(getFontValue(font.get()), nullptr);

    PropertyRef atlas = create(u"atlasTexture", manager);
    // Narrow text is accepted as well as wide text.
    atlas->fromText(String("ui/button.png"));
    ASSERT_NE(getAtlasTextureValue(atlas.get()), nullptr);
    // Empty text leaves the loaded texture in place.
    atlas->fromWideText(StringW());
    EXPECT_NE(getAtlasTextureValue(atlas.get()), nullptr);
    // ui/missing.png is never written, so the load fails and the value is cleared.
    atlas->fromWideText(StringW(u"ui/missing.png"));
    EXPECT_EQ(getAtlasTextureValue(atlas.get()), nullptr);

    PropertyRef path = create(u"filePath", manager);
    path->fromWideText(StringW(u"a.txt"));
    // Empty text is ignored by a file path, which keeps "a.txt".
    path->fromWideText(StringW());
    ASSERT_NE(getFilePathValue(path.get()), nullptr);
    EXPECT_TRUE(getFilePathValue(path.get())->getPath() == StringW(u"a.txt"));

    // Without an owner text is ignored.
    PropertyRef orphan = create(u"font", nullptr);
    orphan->fromWideText(StringW(u"ui/small.qfnt"));
    EXPECT_EQ(getFontValue(orphan.get()), nullptr);
}

TEST_F(ContentValuesTest, ClonesShareTheObjectAndEqualityIsIdentity)
{
    PropertyRef a = atlasValue(u"ui/button.png");
    PropertyRef b = a->clone();
    EXPECT_EQ(getAtlasTextureValue(b.get()), getAtlasTextureValue(a.get()));
    // The clone holds the same texture, so the two values count as equal.
    EXPECT_TRUE(a->equals(b.get()));
    EXPECT_FALSE(a->equals(atlasValue(u"ui/glow.png").get()));
    // A texture and an empty font differ.
    EXPECT_FALSE(a->equals(makeFontValue(nullptr).get()));
    // Two empty fonts count as equal.
    EXPECT_TRUE(makeFontValue(nullptr)->equals(makeFontValue(nullptr).get()));
    // Two empty values still differ when their types differ.
    EXPECT_FALSE(makeFontValue(nullptr)->equals(makeFilePathValue(nullptr).get()));

    // An empty font value's clone has no owner; an empty file path's keeps it.
    PropertyRef font = create(u"font", manager)->clone();
    font->fromWideText(StringW(u"ui/small.qfnt"));
    // The clone has no owner, so the text is ignored here, just as with the orphan above.
    EXPECT_EQ(getFontValue(font.get()), nullptr);
    PropertyRef path = create(u"filePath", manager)->clone();
    path->fromWideText(StringW(u"x.ogv"));
    EXPECT_NE(getFilePathValue(path.get()), nullptr);
}

TEST_F(ContentValuesTest, FontAndSoundSwitchOnlyAtTheEnd)
{
    PropertyRef from = create(u"font", manager);
    from->fromWideText(StringW(u"ui/small.qfnt"));
    PropertyRef to = makeFontValue(nullptr);
    PropertyRef out = from->clone();
    // Before t reaches 1 the font keeps its start value, and lerp reports nothing to apply.
    EXPECT_FALSE(from->lerp(to.get(), out.get(), 0.5f));
    // At t = 1 it switches to the empty target, and lerp reports the change.
    EXPECT_TRUE(from->lerp(to.get(), out.get(), 1.0f));
    EXPECT_EQ(getFontValue(out.get()), nullptr);
    // A target of another type is refused.
    EXPECT_FALSE(from->lerp(to.get(), makeIntValue(1).get(), 1.0f));
    // Empty file paths report nothing changed, even at t = 1.
    EXPECT_FALSE(create(u"filePath", manager)
                     ->lerp(create(u"filePath", manager).get(), create(u"filePath", manager).get(), 1.0f));
}

struct FrameCase
{
    const char16_t* from;
    const char16_t* to;
    f32 t;
    const char16_t* picked;
};

TEST_F(ContentValuesTest, AtlasTextureAnimatesThroughNumberedFrames)
{
    // The numbered cases expect the offset t × 4 (five frames), with the fraction dropped, counted
    // from `from` towards `to`. For 3→7 at 0.6 that is 2.4, so run0005. For 7→3 it is 7 − 2, again
    // run0005. At 0.99 it is 3.96, so run0006. Frames that are not numbered switch only at 1.0.
    const FrameCase cases[] = {
        {u"anim/run0003.png", u"anim/run0007.png", 0.6f, u"anim/run0005.png"},
        {u"anim/run0007.png", u"anim/run0003.png", 0.6f, u"anim/run0005.png"},
        {u"anim/run0003.png", u"anim/run0007.png", 0.0f, u"anim/run0003.png"},
        {u"anim/run0003.png", u"anim/run0007.png", 0.99f, u"anim/run0006.png"},
        {u"anim/run0003.png", u"anim/run0007.png", 1.0f, u"anim/run0007.png"},
        {u"ui/button.png", u"ui/glow.png", 0.9f, u"ui/button.png"},
        {u"ui/button.png", u"ui/glow.png", 1.0f, u"ui/glow.png"},
    };
    for (const FrameCase& c : cases)
    {
        // Traces the case's index within the array.
        SCOPED_TRACE(&c - cases);
        PropertyRef from = atlasValue(c.from);
        PropertyRef to = atlasValue(c.to);
        from->prepareInterpolation(to.get());
        // The output starts empty, so the first lerp always has something to apply.
        PropertyRef out = makeAtlasTextureValue(nullptr);
        EXPECT_TRUE(from->lerp(to.get(), out.get(), c.t));
        ASSERT_NE(getAtlasTextureValue(out.get()), nullptr);
        EXPECT_TRUE(getAtlasTextureValue(out.get())->getSource().getPath() == StringW(c.picked));
        // Asked again for the same frame: nothing to apply.
        EXPECT_FALSE(from->lerp(to.get(), out.get(), c.t));
    }

    // Before the start the frame is the one before the first (frame 2, missing here), never one of
    // the prepared frames that lie the other way.
    PropertyRef from = atlasValue(u"anim/run0003.png");
    PropertyRef to = atlasValue(u"anim/run0007.png");
    from->prepareInterpolation(to.get());
    PropertyRef out = from->clone();
    // An offset of −0.25 × 4 = −1 points at run0002, which does not exist. The output changes to
    // empty, so lerp returns true.
    EXPECT_TRUE(from->lerp(to.get(), out.get(), -0.25f));
    EXPECT_EQ(getAtlasTextureValue(out.get()), nullptr);
}

TEST_F(ContentValuesTest, PreparedFramesListEveryFrameOnTheWayWithGapsAsNull)
{
    // Removed before the frames are gathered, so that frame is missing when prepareInterpolation
    // looks for it.
    std::filesystem::remove("anim/run0005.png");
    PropertyRef from = atlasValue(u"anim/run0007.png");
    PropertyRef to = atlasValue(u"anim/run0003.png");
    from->prepareInterpolation(to.get());
    // Frames are listed in travel order from run0007 down: index 1 is run0006 and index 2 is the
    // removed run0005.
    const Array<CAtlasTexture*>& frames = static_cast<CPropertyDataAtlasTexture*>(from.get())->getFrames();
    ASSERT_EQ(frames.getSize(), 5u);
    EXPECT_EQ(frames[2], nullptr);
    EXPECT_TRUE(frames[1]->getSource().getPath() == StringW(u"anim/run0006.png"));
    // The missing frame is looked up again and stays missing.
    PropertyRef out = makeAtlasTextureValue(frame(u"anim/run0007.png").get());
    // 0.5 × 4 = 2 lands on the gap. The output changes from run0007 to empty, so lerp returns
    // true.
    EXPECT_TRUE(from->lerp(to.get(), out.get(), 0.5f));
    EXPECT_EQ(getAtlasTextureValue(out.get()), nullptr);
    // The frames travel with a clone.
    PropertyRef copy = from->clone();
    EXPECT_EQ(static_cast<CPropertyDataAtlasTexture*>(copy.get())->getFrames().getSize(), 5u);
}

} // namespace
