// GDebugStatsScene: the overlay's text node and its once-a-second text.
#include "game/shell/DebugStatsScene.h"

#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/Font.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/GameApplication.h"

#ifndef QRN_BUILD_NUMBER
#define QRN_BUILD_NUMBER "0"
#endif
#ifndef QRN_BUILD_DATE
#define QRN_BUILD_DATE "unknown"
#endif

namespace
{
GDebugStatsScene::ReplayStatusSource replayStatusSource = nullptr;
// At this size the longest line, the build stamp, stays under 230 of the game screen's 1024 units
// and the two lines within 26: left of any title ribbon (centred, at most 420 wide) and of the play
// screen's first counter, and above its gold display.
constexpr f32 kTextScale = 0.3f;
} // namespace

void GDebugStatsScene::setReplayStatusSource(ReplayStatusSource source)
{
    replayStatusSource = source;
}

GDebugStatsScene::GDebugStatsScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
    updateObject->setInterval(1000);
}

GDebugStatsScene::~GDebugStatsScene() = default;

BaseNode* GDebugStatsScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GDebugStatsScene>(this, parentNode, manager);
}

const StringW& GDebugStatsScene::getTypeName() const
{
    static const StringW name(u"GDebugStatsScene");
    return name;
}

const StringW& GDebugStatsScene::getClassName() const
{
    return getTypeName();
}

s32 GDebugStatsScene::getTypeId() const
{
    return TypeId;
}

bool GDebugStatsScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

bool GDebugStatsScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed || changed->newScene != this || textNode)
        return false;
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    BaseNode* created = factory ? factory->createNode(StringW(u"TextNode"), ContentRef()) : nullptr;
    if (TextNode* text = nodeCast<TextNode>(created))
    {
        addChild(text);
        text->setPivotPoint(Vector2(0.0f, 0.0f));
        text->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        // Small in the corner: at the caption font's own size the lines ran across the title
        // ribbons that panel scenes centre at the top of the screen.
        text->setFontScale(kTextScale);
        textNode = text;
        GGameApplication* game = GGameApplication::getInstance();
        if (CFont* font = loadContentAs<CFont>(game ? game->getContentManager() : nullptr,
                                               StringW(u"fonts/Caption.qfnt"), false))
        {
            text->setFont(font);
            font->drop();
        }
    }
    if (created)
        created->drop();
    return true;
}

bool GDebugStatsScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    CApplication* application = CApplication::getInstance();
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    if (!textNode || !driver)
        return true;
    GReplayStatus replay;
    if (replayStatusSource)
        replayStatusSource(replay);
    textNode->setText(composeText(driver->getFPS(), replay));
    return true;
}

f32 GDebugStatsScene::getTextScale()
{
    return kTextScale;
}

const StringW& GDebugStatsScene::buildLine()
{
    static const StringW line("Build: " QRN_BUILD_NUMBER " Date: " QRN_BUILD_DATE);
    return line;
}

StringW GDebugStatsScene::composeText(s32 fps, const GReplayStatus& replay)
{
    // Built in one place across refreshes, as the text grows and shrinks by a line.
    static StringW text;
    text = buildLine();
    text.append(u"\nfps: ");
    text.append(int(fps));
    if (replay.replayedRecords != 0)
    {
        text.append(u"\nreplay: ");
        text.append(unsigned(replay.replayedRecords));
        text.append(u"\\ ");
        text.append(unsigned(replay.totalRecords));
    }
    if (!replay.recording)
    {
        if (replay.active)
        {
            text.append(u"\nreplay working: ");
            text.append(unsigned(replay.clock / 1000));
            text.append(u"\\ ");
            text.append(unsigned(replay.nextRecordTime / 1000));
        }
        else
        {
            text.append(u"\nreplay: Stop work!");
        }
    }
    return text;
}
