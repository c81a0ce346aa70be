// The packed archive that the build makes from the kit serves, on its own, the same files as the
// folder: the game mounts the folder first and the archive second, so the archive matters exactly
// when the folder is absent.
#include "tests/assets/AssetTestSupport.h"
#include "tests/support/ContentTestSupport.h"

#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentLoad.h"
#include "engine/io/PathUtils.h"
#include "engine/io/XMLReader.h"
#include "engine/content/Font.h"
#include "engine/io/PackedArchive.h"

#include <gtest/gtest.h>

namespace
{

std::string readAll(IReadFile* file)
{
    std::string bytes(size_t(file->getSize()), '\0');
    file->seek(0);
    if (file->read(bytes.data(), s32(bytes.size())) != s32(bytes.size()))
        return std::string();
    return bytes;
}
} // namespace

TEST(KitArchive, AloneServesEveryFileOfTheFolderWithTheSameBytes)
{
    ScratchFolder folder;
    ContentWorld world;
    IFileArchive* archive = world.fileSystem->addFileArchive(wideText(QRN_KIT_ARCHIVE), getPackedArchivePassPhrase());
    ASSERT_TRUE(archive) << QRN_KIT_ARCHIVE;
    EXPECT_EQ(archive->getFileCount(), kitFiles().size());
    for (const std::string& name : kitFiles())
    {
        RefPtr<IReadFile> file(world.fileSystem->createAndOpenFile(wideText(name)));
        ASSERT_TRUE(file) << name;
        EXPECT_TRUE(readAll(file.get()) == readKitFile(name)) << name;
    }

    // Content loads from it as from the folder: a description and the pages it names beside itself.
    RefPtr<AtlasTextureCollection> atlas(loadContentAs<AtlasTextureCollection>(world.manager.get(), wideText("atlases/Common.xml"), false));
    ASSERT_TRUE(atlas);
    EXPECT_GT(atlas->getFrames().getSize(), 50u);
    RefPtr<CFont> font(loadContentAs<CFont>(world.manager.get(), wideText("fonts/Caption.qfnt"), false));
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->getTextures()[0]);
}
