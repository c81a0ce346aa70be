// Shared by the engine node tests: pages and atlas frames on fake textures that keep their images,
// a tiny original font built in memory, the process dictionary emptied around each test, and a
// scene manager with a template collection whose scene logs what its controls report.
#pragma once

#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/engine/video/RecordingDriver.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/Font.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Scheduler.h"
#include "engine/image/SoftwareImage.h"
#include "engine/nodes/EngineNodes.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A page texture of w x h pixels of one colour, its image kept as a real driver keeps it.
// A text node's text, "unbound" for no node.
inline std::string textOf(const TextNode* node)
{
    return node ? std::string(String(node->getText().c_str()).c_str()) : std::string("unbound");
}

inline RefPtr<CImageTexture> makePage(u32 w, u32 h, u32 argb = 0xFFFFFFFFu)
{
    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(w, h)));
    image->fill(Color(argb));
    RefPtr<ITexture> texture(new FakeTexture(image.get()));
    return RefPtr<CImageTexture>(new CImageTexture(ContentRef(), StringW(u"page"), texture.get()));
}

// A frame of a page: uv in fractions of the page, margins trimmed before and after.
inline RefPtr<CAtlasTexture> makeFrame(CImageTexture* page, const Rectf& uv, Vector2 before = Vector2(),
                                       Vector2 after = Vector2())
{
    return RefPtr<CAtlasTexture>(new CAtlasTexture(ContentRef(), page, uv, before, after));
}

// Lower-case letters 8 wide on page 0, upper-case letters 8 wide on page 1, space and ",.-" 4 wide;
// every glyph 10 high, so the line height is 10. The pair "av" kerns by -2. A character it lacks
// draws as the space.
class TestFont : public CFont
{
public:
    TestFont() : CFont(ContentRef())
    {
        pages[0] = makePage(64, 64);
        pages[1] = makePage(64, 64);
        for (const RefPtr<CImageTexture>& page : pages)
        {
            CAtlasTexture* frame =
                new CAtlasTexture(ContentRef(), page.get(), Rectf(0, 0, 1, 1), Vector2(), Vector2());
            textures.append(frame);
        }
        for (char16_t c = u'a'; c <= u'z'; ++c)
            addGlyph(c, 0, 8.0f);
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            addGlyph(c, 1, 8.0f);
        for (char16_t c : std::u16string(u" ,.-"))
            addGlyph(c, 0, 4.0f);
        defaultGlyph = charMap.findValue(u' ');
        lineHeight = 10.0f;
        kerning[kerningKey(u'a', u'v')] = -2;
    }

    void readXML(IXMLReader*) override {}
    void writeXML(IXMLWriter*) const override {}

    void setGlobalKerning(const Vector2& value) { globalKerning = value; }
    void setGlobalBaseline(f32 value) { globalBaseline = value; }

    RefPtr<CImageTexture> pages[2];

private:
    void addGlyph(char16_t c, s32 page, f32 width)
    {
        const u32 index = glyphs.getSize();
        FontGlyph glyph;
        glyph.texture = page;
        glyph.x1 = f32(index % 8) * 8.0f;
        glyph.y1 = f32(index / 8 % 6) * 10.0f;
        glyph.x2 = glyph.x1 + width;
        glyph.y2 = glyph.y1 + 10.0f;
        glyph.width = width;
        glyph.height = 10.0f;
        charMap.insert(c, s32(index));
        glyphs.append(glyph);
    }
};

// The process dictionary, empty for the test and emptied again after it.
class DictionaryScope
{
public:
    DictionaryScope() { dictionary()->clear(); }
    ~DictionaryScope() { dictionary()->clear(); }
    DictionaryScope(const DictionaryScope&) = delete;
    DictionaryScope& operator=(const DictionaryScope&) = delete;

    void set(const char* key, const char16_t* text) { dictionary()->set(String(key), StringW(text)); }
    static CTextDictionary* dictionary() { return CServiceRegistry::getInstance()->getDictionary(); }
};

// Logs "<scene>:<id>" for scene events and "<id>:<control name>" for the clicked, control-pressed
// and value-changed notifications that reach it, "<scene>:48:<result>" for closed message boxes.
class LoggingScene : public SceneNode
{
public:
    LoggingScene(const char* name, std::vector<std::string>* eventLog)
        : SceneNode(ContentRef(), nullptr, nullptr), log(eventLog)
    {
        setName(NameId(name));
        setBounds(Vector3(800.0f, 600.0f, 0.0f));
    }

    bool onEvent(CEvent* event) override
    {
        const s32 id = event->getTypeId();
        if (auto* e = eventCast<CClickedEvent>(event))
            log->push_back("65:" + name(e->control));
        else if (auto* e = eventCast<CControlPressedEvent>(event))
            log->push_back("67:" + name(e->control));
        else if (auto* e = eventCast<CValueChangedEvent>(event))
            log->push_back("68:" + name(e->sender));
        else if (auto* e = eventCast<CMessageBoxClosedEvent>(event))
            log->push_back(name(this) + ":48:" + std::to_string(e->result));
        else if (id == 47)
            log->push_back(name(this) + ":47");
        return SceneNode::onEvent(event);
    }

    static std::string name(const BaseNode* node)
    {
        return node ? std::string(node->getName().getName().c_str()) : std::string("null");
    }

    std::vector<std::string>* log;
};

// Adds a node of class T named name under parent; parent keeps the only reference.
template <class T>
T* addNode(BaseNode* parent, const char* name, Vector3 position = Vector3(),
           Vector3 bounds = Vector3(100.0f, 100.0f, 0.0f))
{
    T* node = new T(ContentRef(), parent, nullptr);
    node->drop();
    node->setName(NameId(name));
    node->setPosition(position);
    node->setBounds(bounds);
    return node;
}

// A scene manager showing one logging scene, with an empty template collection the test fills.
class ControlWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEngineNodeClasses(nullptr);
        manager = new SceneManager(ContentRef(), nullptr, nullptr);
        flushScheduler = new CScheduler();
        manager->setScheduler(flushScheduler);
        collection = new TemplateCollectionNode(ContentRef(), nullptr, nullptr);
        manager->setTemplateCollection(collection);
        scene = new LoggingScene("scene", &log);
    }

    void TearDown() override
    {
        scene->drop();
        manager->setScheduler(nullptr);
        manager->drop();
        collection->drop();
        flushScheduler->drop();
    }

    // A template of the collection: a node named name (of class T) that the test fills.
    template <class T = BaseNode> T* addTemplate(const char* name)
    {
        T* root = new T(ContentRef(), collection, nullptr);
        root->drop();
        root->setName(NameId(name));
        return root;
    }

    template <class T>
    static T* add(BaseNode* parent, const char* name, Vector3 position = Vector3(),
                  Vector3 bounds = Vector3(100.0f, 100.0f, 0.0f))
    {
        return addNode<T>(parent, name, position, bounds);
    }

    // Puts the scene on screen (it arrives at once) and forgets what that logged.
    void show()
    {
        collection->postLoad();
        ASSERT_TRUE(manager->replaceScenes(scene));
        flush();
        log.clear();
    }

    void refresh()
    {
        for (BaseNode* child : manager->getChildren())
            child->refreshIfDirty();
    }

    void flush()
    {
        refresh();
        manager->flushEvents();
    }

    bool mouse(s32 id, s32 x, s32 y)
    {
        refresh();
        RefPtr<CEvent> event = makeMouseEvent(id, x, y);
        const bool handled = manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
        flush();
        return handled;
    }

    // A press and a release at one point, then the queue delivered.
    void clickAt(s32 x, s32 y)
    {
        mouse(27, x, y);
        mouse(30, x, y);
    }

    bool key(u32 virtualKey)
    {
        RefPtr<CEvent> event(new CKeyDownEvent(0, virtualKey, false, false, 0, false));
        const bool handled = manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
        flush();
        return handled;
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    SceneManager* manager = nullptr;
    CScheduler* flushScheduler = nullptr;
    TemplateCollectionNode* collection = nullptr;
    LoggingScene* scene = nullptr;
    std::vector<std::string> log;
};
