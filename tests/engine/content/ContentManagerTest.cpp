/*
 * Tests CContentManager over a real temporary folder, with a text processor and an image processor
 * registered by content type. A load finds the processor for the type, opens the path through the
 * file system and caches the result according to the object's sharing flag. With flag 1 the cached
 * object is handed out with an extra reference, with 0 it is kept as a prototype and clones are
 * handed out, and with 2 nothing is cached. Processors load nested content by pushing the current
 * file onto the path prefix stack so relative paths resolve against it. The processor registry and
 * the path registry are tested at the end.
 */
#include "engine/content/ContentManager.h"

#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathRegistry.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "tests/support/ImageTestFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Content types are made from four-character tags.
constexpr u32 TestType = makeContentType("tsta");
constexpr u32 OtherType = makeContentType("tstb");

// Keeps only the low byte of each character, enough for the ASCII paths used here.
std::string toUtf8(const StringW& text)
{
    std::string out;
    for (u32 i = 0; i < text.length(); ++i)
        out.push_back(char(text[i]));
    return out;
}

// A content object holding the text of its file; the sharing flag comes from the first character.
class TestObject : public CContentObject
{
public:
    // The sharing value goes to the base object, which the manager reads when deciding how to
    // cache.
    TestObject(const ContentRef& ref, u32 sharing, u32 contentType, std::string content)
        : CContentObject(ref, sharing), type(contentType), text(std::move(content))
    {
        // The live count lets tests check that objects were freed, not just released from the
        // cache.
        ++alive;
    }
    ~TestObject() override { --alive; }

    u32 getContentType() const override { return type; }
    CContentObject* clone() const override
    {
        // Text containing "noclone" makes this object a prototype that cannot be cloned.
        if (text.find("noclone") != std::string::npos)
            return nullptr;
        return new TestObject(source, flags, type, text);
    }

    u32 type;
    std::string text;
    CContentObject* nested = nullptr; // held

    // Shared by all objects and never reset, so tests compare it before and after rather than to a
    // fixed number.
    static inline int alive = 0;
};

// Reads a text file: "<flag> <text>", where a text "nested:<path>" loads <path> relative to this file.
class TestProcessor : public IContentProcessor
{
public:
    explicit TestProcessor(u32 contentType, s32 rank = 0) : type(contentType), order(rank) {}

    u32 getContentType() const override { return type; }
    s32 getOrder() const override { return order; }

    // Reads the whole file; "1 shared", for example, gives sharing 1 from the digit and text
    // "shared" from index 2 on.
    CContentObject* load(CContentManager* manager, IReadFile* file, const ContentRef& ref) override
    {
        seenNames.push_back(toUtf8(file->getFileName()));
        std::string content(size_t(file->getSize()), '\0');
        file->read(content.data(), s32(content.size()));
        if (content.empty() || content == "fail")
            return nullptr;
        const u32 sharing = u32(content[0] - '0');
        // A fixed ref, when set, gives every object the same cache key, forcing key collisions.
        const ContentRef made = fixedRef ? *fixedRef : ref;
        TestObject* object = new TestObject(made, sharing, type, content.substr(2));
        if (object->text.rfind("nested:", 0) == 0)
        {
            // The file being read becomes the prefix, so the nested path resolves against its
            // folder; popping afterwards keeps the stack balanced.
            manager->pushPathPrefix(file->getFileName());
            std::string path = object->text.substr(7);
            // The reference load returns is kept in nested and dropped by the tests, not by the
            // destructor.
            object->nested = manager->load(type, StringW(path.c_str()), true);
            manager->popPathPrefix();
        }
        return object;
    }

    bool save(CContentManager*, CContentObject* object, IWriteFile* file, const void* options) override
    {
        const std::string text = static_cast<TestObject*>(object)->text;
        savedOptions = options;
        // Succeeds only when every byte was written.
        return file->write(text.data(), s32(text.size())) == s32(text.size());
    }

    void onCacheEvent(CEvent*, ContentCacheMap& cache) override
    {
        // Appends to the shared calls list, recording the order in which processors get events.
        calls.push_back(type);
        cachedSeen = cache.getSize();
    }

    u32 type;
    s32 order;
    const ContentRef* fixedRef = nullptr;
    std::vector<std::string> seenNames;
    const void* savedOptions = nullptr;
    u32 cachedSeen = 0;
    // Static so the order across processors can be seen; SetUp clears it.
    static inline std::vector<u32> calls;
};

// The "imag" processor as the engine's: through the image codecs.
class ImageProcessor : public IContentProcessor
{
public:
    u32 getContentType() const override { return ContentType::Image; }
    CContentObject* load(CContentManager*, IReadFile* file, const ContentRef& ref) override
    {
        seenNames.push_back(toUtf8(file->getFileName()));
        return codecs.loadImage(file, ref);
    }
    bool save(CContentManager*, CContentObject* object, IWriteFile* file, const void* options) override
    {
        // Options, when given, are read as a pointer to an s32.
        return codecs.writeImage(static_cast<CSoftwareImage*>(object), file,
                                 static_cast<const s32*>(options));
    }
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

    CImageCodecRegistry codecs;
    std::vector<std::string> seenNames;
};

class CountingFileSystem : public CFileSystem
{
public:
    IReadFile* createAndOpenFile(const StringW& path) override
    {
        // Every path opened is recorded, so tests can count file reads and see fallback names.
        opened.push_back(toUtf8(path));
        return CFileSystem::createAndOpenFile(path);
    }
    std::vector<std::string> opened;
};

class ContentManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name includes the process id and test name so separate runs and tests do not
        // share files.
        root = std::filesystem::temp_directory_path() /
               ("qrn-content-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        fileSystem.reset(new CountingFileSystem());
        // The folder is added as an archive, so the relative paths in the tests resolve inside it.
        ASSERT_TRUE(fileSystem->addFileArchive(StringW(root.string().c_str()), nullptr));
        processors.reset(new CContentProcessorsManager(nullptr, fileSystem.get()));
        testProcessor.reset(new TestProcessor(TestType));
        imageProcessor.reset(new ImageProcessor());
        processors->registerProcessor(testProcessor.get());
        processors->registerProcessor(imageProcessor.get());
        manager.reset(new CContentManager(nullptr, fileSystem.get(), processors.get()));
        TestProcessor::calls.clear();
    }

    void TearDown() override
    {
        // The manager and its cache are released before the folder is removed.
        manager.reset();
        std::filesystem::remove_all(root);
    }

    void writeFile(const std::string& name, const std::string& content)
    {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << content;
    }

    void writeFile(const std::string& name, const Bytes& content)
    {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    }

    // The caller receives the reference load hands out and must drop it.
    TestObject* loadTest(const char* path, bool usePrefix = false)
    {
        return static_cast<TestObject*>(manager->load(TestType, StringW(path), usePrefix));
    }

    std::filesystem::path root;
    RefPtr<CountingFileSystem> fileSystem;
    RefPtr<CContentProcessorsManager> processors;
    RefPtr<TestProcessor> testProcessor;
    RefPtr<ImageProcessor> imageProcessor;
    RefPtr<CContentManager> manager;
};

TEST_F(ContentManagerTest, SharedObjectsAreHandedOutWithAReference)
{
    writeFile("a.txt", "1 shared");
    TestObject* first = loadTest("a.txt");
    ASSERT_TRUE(first);
    // Shared objects are handed out with a reference added to the cache's own.
    EXPECT_EQ(first->getRefCount(), 2); // the cache's and the caller's
    TestObject* second = loadTest("a.txt");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getRefCount(), 3);
    // The second load is served from the cache without opening the file again.
    EXPECT_EQ(fileSystem->opened.size(), 1u);
    first->drop();
    second->drop();
    EXPECT_EQ(first->getRefCount(), 1);
    const int before = TestObject::alive;
    // Only the cache still holds the object, so releasing unused entries destroys it.
    manager->releaseUnused();
    EXPECT_EQ(TestObject::alive, before - 1);
    EXPECT_EQ(manager->getCachedCount(TestType), 0u);
}

TEST_F(ContentManagerTest, PrototypesAreHandedOutAsClones)
{
    writeFile("p.txt", "0 prototype");
    RefPtr<TestObject> first(loadTest("p.txt"));
    RefPtr<TestObject> second(loadTest("p.txt"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->text, "prototype");
    CContentObject* prototype = manager->findCached(TestType, ContentRef(manager.get(), StringW("p.txt")));
    ASSERT_TRUE(prototype);
    EXPECT_NE(prototype, first.get());
    // The prototype is held by the cache alone; the callers only hold clones.
    EXPECT_EQ(prototype->getRefCount(), 1);
    EXPECT_EQ(first->getRefCount(), 1);

    // A prototype that cannot be cloned gives null and stays cached.
    writeFile("n.txt", "0 noclone");
    EXPECT_FALSE(loadTest("n.txt"));
    EXPECT_TRUE(manager->findCached(TestType, ContentRef(manager.get(), StringW("n.txt"))));
}

TEST_F(ContentManagerTest, UncachedObjectsAreNewEachTime)
{
    writeFile("u.txt", "2 uncached");
    RefPtr<TestObject> first(loadTest("u.txt"));
    RefPtr<TestObject> second(loadTest("u.txt"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(manager->getCachedCount(TestType), 0u);
    // Uncached objects are read from the file on every load.
    EXPECT_EQ(fileSystem->opened.size(), 2u);
}

TEST_F(ContentManagerTest, CachingOffLoadsAfreshAndCachesNothing)
{
    writeFile("a.txt", "1 shared");
    manager->setCaching(false);
    EXPECT_FALSE(manager->isCaching());
    RefPtr<TestObject> first(loadTest("a.txt"));
    RefPtr<TestObject> second(loadTest("a.txt"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(manager->getCachedCount(TestType), 0u);
    // With caching off, adding to the cache is refused as well.
    EXPECT_FALSE(manager->addToCache(first.get()));
}

TEST_F(ContentManagerTest, AnObjectTheCacheRefusedStaysTheCallers)
{
    // The processor makes every object under one fixed path, so the second load's object finds its
    // cache key taken: it must go to the caller alone rather than leak with an extra reference.
    const ContentRef fixed(manager.get(), StringW("fixed.txt"));
    testProcessor->fixedRef = &fixed;
    writeFile("a.txt", "1 first");
    writeFile("b.txt", "1 second");
    RefPtr<TestObject> a(loadTest("a.txt"));
    const int before = TestObject::alive;
    TestObject* b = loadTest("b.txt");
    ASSERT_TRUE(b);
    // The refused object holds only the caller's reference, so dropping it destroys it and the
    // live count returns to its earlier value.
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_TRUE(b->drop());
    EXPECT_EQ(TestObject::alive, before);
}

TEST_F(ContentManagerTest, EmptyOrMissingPathsGiveNull)
{
    EXPECT_FALSE(loadTest(""));
    // An empty path is refused before any file is opened.
    EXPECT_TRUE(fileSystem->opened.empty());
    EXPECT_FALSE(loadTest("missing.txt"));
    EXPECT_EQ(fileSystem->opened.size(), 1u); // no ".qimg" attempt for other types
    writeFile("bad.txt", "fail");
    // A file the processor refuses gives null and leaves nothing cached.
    EXPECT_FALSE(loadTest("bad.txt"));
    EXPECT_EQ(manager->getCachedCount(TestType), 0u);

    // The log threshold is lowered so the missing-processor message is captured, then put back.
    CLogger::getInstance()->setThreshold(0);
    CLogCapture capture;
    EXPECT_FALSE(manager->load(OtherType, StringW("bad.txt"), false));
    CLogger::getInstance()->setThreshold(1);
    EXPECT_TRUE(capture.contains(
        "CContentManager: IContentProcessor for the content bad.txt and type #1651798900 not found"))
        << capture.getText();
}

TEST_F(ContentManagerTest, MissingImagesFallBackToQimg)
{
    QimgTrailer trailer;
    writeFile("images/a.qimg", makeQimg(encodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}}), {}, trailer));
    RefPtr<CSoftwareImage> image(
        static_cast<CSoftwareImage*>(manager->load(ContentType::Image, StringW("images/a.png"), false)));
    ASSERT_TRUE(image);
    // The .png file is tried first; only when it is missing is the .qimg of the same base name
    // opened.
    EXPECT_EQ(fileSystem->opened, (std::vector<std::string>{"images/a.png", "images/a.qimg"}));
    EXPECT_EQ(imageProcessor->seenNames, std::vector<std::string>{"images/a.qimg"});
    // The image keeps the requested .png path as its source and cache key, not the file it was
    // read from.
    EXPECT_EQ(image->getSource().getPath(), StringW("images/a.png"));
    EXPECT_EQ(manager->findCached(ContentType::Image, ContentRef(manager.get(), StringW("images/a.png"))),
              image.get());
    // The RGB pixel 1, 2, 3 reads back as opaque 0xFF010203.
    EXPECT_EQ(image->getPixel(0, 0).color, 0xFF010203u);

    // Itex and atex fall back too; a dot in a folder name is not taken for the extension.
    writeFile("v1.0/b.qimg", makeQimg(encodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}}), {}, trailer));
    fileSystem->opened.clear();
    // No atlas texture processor is registered here, so the load gives null, but the opened names
    // show the fallback adds .qimg to the whole name instead of replacing ".0".
    EXPECT_FALSE(manager->load(ContentType::AtlasTexture, StringW("v1.0/b"), false));
    EXPECT_EQ(fileSystem->opened, (std::vector<std::string>{"v1.0/b", "v1.0/b.qimg"}));
}

TEST_F(ContentManagerTest, PathsResolveAgainstTheFileBeingRead)
{
    writeFile("scenes/menu/Main.txt", "1 nested:Button.txt");
    writeFile("scenes/menu/Button.txt", "1 nested:../common/Frame.txt");
    writeFile("scenes/common/Frame.txt", "1 frame");
    RefPtr<TestObject> main(loadTest("scenes/menu/Main.txt"));
    ASSERT_TRUE(main && main->nested);
    TestObject* button = static_cast<TestObject*>(main->nested);
    ASSERT_TRUE(button->nested);
    EXPECT_EQ(static_cast<TestObject*>(button->nested)->text, "frame");
    // The file names show the relative paths resolved against each enclosing file: Button.txt in
    // scenes/menu, then ../common back up to scenes/common.
    EXPECT_EQ(testProcessor->seenNames,
              (std::vector<std::string>{"scenes/menu/Main.txt", "scenes/menu/Button.txt",
                                        "scenes/common/Frame.txt"}));
    // Each push during loading was matched by a pop, leaving the stack empty.
    EXPECT_EQ(manager->getTopPathPrefix(), StringW());
    // The nested references are dropped here because TestObject's destructor does not drop them.
    button->nested->drop();
    main->nested->drop();
}

TEST_F(ContentManagerTest, PrefixStack)
{
    // Popping an empty stack returns an empty path instead of failing.
    EXPECT_EQ(manager->popPathPrefix(), StringW());
    EXPECT_EQ(manager->getFullPath(StringW("b.png")), StringW("b.png"));
    manager->pushPathPrefix(StringW("a/x.qscn"));
    EXPECT_EQ(manager->getFullPath(StringW("b.png")), StringW("a/b.png"));
    // The prefix's folder is a, so ../c collapses to c.
    EXPECT_EQ(manager->getFullPath(StringW("../c/b.png")), StringW("c/b.png"));
    EXPECT_EQ(manager->getRelativePath(StringW("a/images/b.png")), StringW("images/b.png"));
    EXPECT_EQ(manager->popPathPrefix(), StringW("a/x.qscn"));
    EXPECT_EQ(manager->popPathPrefix(), StringW());
    // With an empty stack the relative path is returned unchanged.
    EXPECT_EQ(manager->getRelativePath(StringW("a/b.png")), StringW("a/b.png"));
}

TEST_F(ContentManagerTest, CacheKeysAndRemoval)
{
    writeFile("a.txt", "1 a");
    writeFile("b.txt", "1 b");
    RefPtr<TestObject> a(loadTest("a.txt"));
    RefPtr<TestObject> b(loadTest("b.txt"));
    const ContentRef alias(manager.get(), StringW("alias"));
    EXPECT_TRUE(manager->cacheAs(alias, a.get()));
    // An alias key already in use is refused for another object.
    EXPECT_FALSE(manager->cacheAs(alias, b.get()));
    EXPECT_EQ(manager->findCached(TestType, alias), a.get());
    EXPECT_FALSE(manager->addToCache(a.get())); // already under its own path

    // Removing b takes b's own entry; a stays under the alias even when a's own entry goes.
    manager->removeFromCache(b.get());
    EXPECT_FALSE(manager->findCached(TestType, ContentRef(manager.get(), StringW("b.txt"))));
    manager->removeFromCache(a.get());
    EXPECT_EQ(manager->findCached(TestType, alias), a.get());
    // Removing null changes nothing; the alias is still there for TestType and is not found under
    // OtherType.
    manager->removeFromCache(nullptr);
    EXPECT_FALSE(manager->findCached(OtherType, alias));

    manager->clearCache();
    EXPECT_EQ(manager->getCachedCount(TestType), 0u);
    // Clearing the cache drops its references, leaving a with only the test's.
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST_F(ContentManagerTest, LoadFromFileCachesUnderTheFilesName)
{
    writeFile("f.txt", "1 from file");
    RefPtr<IReadFile> file(fileSystem->createAndOpenFile(StringW("f.txt")));
    ASSERT_TRUE(file);
    RefPtr<TestObject> first(static_cast<TestObject*>(manager->loadFromFile(TestType, file.get())));
    RefPtr<TestObject> second(static_cast<TestObject*>(manager->loadFromFile(TestType, file.get())));
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // The manager keeps no reference to the file it loaded from.
    EXPECT_EQ(file->getRefCount(), 1);
    // The object is cached under the file's name, so the second loadFromFile returns the same
    // object.
    EXPECT_EQ(manager->findCached(TestType, ContentRef(manager.get(), StringW("f.txt"))), first.get());
}

TEST_F(ContentManagerTest, SaveGoesThroughTheProcessor)
{
    writeFile("a.txt", "2 saved text");
    RefPtr<TestObject> object(loadTest("a.txt"));
    const std::string out = (root / "out.txt").string();
    const s32 quality = 80;
    EXPECT_TRUE(manager->save(TestType, object.get(), StringW(out.c_str()), &quality));
    // The options pointer reaches the processor unchanged.
    EXPECT_EQ(testProcessor->savedOptions, &quality);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved text");

    // Saving fails for a type with no processor and for a path whose folder does not exist.
    EXPECT_FALSE(manager->save(OtherType, object.get(), StringW(out.c_str()), nullptr));
    EXPECT_FALSE(manager->save(TestType, object.get(), StringW((root / "no/such/dir/x.txt").string().c_str()),
                               nullptr));

    // An image saved through the "imag" processor, as the screenshot key does.
    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(2, 2)));
    image->fill(Color(0xFF0000FF));
    const std::string shot = (root / "shot.png").string();
    EXPECT_TRUE(manager->save(ContentType::Image, image.get(), StringW(shot.c_str()), nullptr));
    RefPtr<CSoftwareImage> back(
        static_cast<CSoftwareImage*>(manager->load(ContentType::Image, StringW(shot.c_str()), false)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel(1, 1).color, 0xFF0000FFu);
}

TEST_F(ContentManagerTest, ReleaseUnusedKeepsWhatIsHeld)
{
    writeFile("a.txt", "1 a");
    writeFile("b.txt", "1 b");
    RefPtr<TestObject> held(loadTest("a.txt"));
    loadTest("b.txt")->drop();
    manager->releaseUnused();
    // b was held only by the cache and is released; a, still held by the test, stays.
    EXPECT_EQ(manager->getCachedCount(TestType), 1u);
    EXPECT_EQ(manager->findCached(TestType, ContentRef(manager.get(), StringW("a.txt"))), held.get());
}

TEST_F(ContentManagerTest, CacheEventsReachProcessorsByOrder)
{
    RefPtr<TestProcessor> late(new TestProcessor(OtherType, 1));
    RefPtr<TestProcessor> early(new TestProcessor(makeContentType("tstz"), 0));
    processors->registerProcessor(late.get());
    processors->registerProcessor(early.get());
    const ContentRef ref(manager.get(), StringW("x"));
    RefPtr<TestObject> a(new TestObject(ref, 1, OtherType, "a"));
    RefPtr<TestObject> b(new TestObject(ref, 1, makeContentType("tstz"), "b"));
    manager->addToCache(a.get());
    manager->addToCache(b.get());

    CVideoDriverReleasedEvent event;
    // Delivering the event to the manager's processors returns false here.
    EXPECT_FALSE(manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, &event));
    // "tstb" sorts before "tstz" by type value, but its processor's order 1 puts it last; the
    // "tsta" processor has nothing cached and is not called.
    EXPECT_EQ(TestProcessor::calls, (std::vector<u32>{makeContentType("tstz"), OtherType}));
    // The processor is given the cache of its own type, which holds one object.
    EXPECT_EQ(late->cachedSeen, 1u);
    // Clearing before the test ends releases the cache's references to the test's objects.
    manager->clearCache();
}

TEST(ContentProcessorsManager, RegistryRefusesDuplicatesAndPassesDeviceEvents)
{
    RefPtr<CContentProcessorsManager> processors(new CContentProcessorsManager(nullptr, nullptr));
    RefPtr<TestProcessor> first(new TestProcessor(ContentType::SceneNode));
    RefPtr<TestProcessor> second(new TestProcessor(ContentType::SceneNode));
    processors->registerProcessor(first.get());
    processors->registerProcessor(second.get());
    processors->registerProcessor(nullptr);
    // A second processor for a type already registered is refused and the first kept; a null
    // processor is ignored.
    EXPECT_EQ(processors->getProcessor(ContentType::SceneNode), first.get());
    // The refused processor is not referenced by the registry.
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_FALSE(processors->getProcessor(ContentType::FilePath));
    EXPECT_EQ(processors->getProcessorCount(), 1u);

    // Only processors listening for the event's category are given it.
    struct Listening : TestProcessor
    {
        Listening() : TestProcessor(ContentType::ImageTexture) { eventMask = EVENT_CATEGORY_DEVICE; }
        bool onVideoDriverReleased(CEvent*) override
        {
            ++released;
            return true;
        }
        int released = 0;
    };
    RefPtr<Listening> listening(new Listening());
    processors->registerProcessor(listening.get());
    CVideoDriverReleasedEvent event;
    EXPECT_FALSE(processors->deliverEvent(DELIVER_HANDLE_THEN_DOWN, &event));
    // The device event reaches the processor whose mask lists the device category.
    EXPECT_EQ(listening->released, 1);
    CUpdateEvent update;
    processors->forwardEvent(1, &update);
    // An update event is outside that category and is not passed on.
    EXPECT_EQ(listening->released, 1);
}

TEST(PathRegistry, InternsPathsInOrderOfFirstUse)
{
    // The registry is one instance shared by all tests, so ids are checked relative to the first
    // one obtained here.
    CPathRegistry& registry = CPathRegistry::instance();
    // An empty path gets no id.
    EXPECT_EQ(registry.intern(StringW()), -1);
    const s32 first = registry.intern(StringW("registry/Images/a.png"));
    const s32 second = registry.intern(StringW("registry/images/a.png"));
    const s32 third = registry.intern(StringW("registry\\images\\a.png"));
    EXPECT_EQ(second, first + 1);
    // Paths differing only in letter case or separator each get a new id, in order of first use.
    EXPECT_EQ(third, first + 2);
    // Interning a path again returns its existing id.
    EXPECT_EQ(registry.intern(StringW("registry/Images/a.png")), first);
    EXPECT_EQ(registry.getPath(second), StringW("registry/images/a.png"));
    EXPECT_EQ(ContentRef(nullptr, -1).getPath(), StringW());
    // An id that was never handed out gives an empty path, as -1 does.
    EXPECT_EQ(ContentRef(nullptr, 0x7FFFFFF0).getPath(), StringW());
    EXPECT_EQ(ContentType::SceneNode, 0x646F6E73u);
    EXPECT_EQ(ContentType::Image, 0x67616D69u);
}

} // namespace
