// GLogosScene: the logo sequence with its cross-fades, skipping and the way on to the main menu.
#include "game/shell/LogosScene.h"

#include "engine/app/Application.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/io/ContentTypes.h"
#include "engine/content/ImageTexture.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/video/Texture.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/SceneControls.h"

namespace
{
// The event kind that forwardEventDown tests with isKindOf to treat an event as a skipping click.
constexpr s32 kMouseLeftDown = 27;
// The stretch modes of a sprite: 1 stretch to the node, 2 the node takes the image's size.
constexpr s32 kStretchToNode = 1;
constexpr s32 kNaturalSize = 2;

// These states start a holder's cross-fade. "Swap0" is used for holder 2 only while it has not yet
// shown a logo. Both names are function-local statics built on first use.
const NameId& swapState()
{
    static const NameId name("Swap");
    return name;
}

const NameId& firstSwapState()
{
    static const NameId name("Swap0");
    return name;
}

// Searches one level down only. A null parent gives null, so postLoad's chain of lookups carries
// on through a missing holder.
BaseNode* directChild(BaseNode* parent, const char* name)
{
    return parent ? parent->findChild(NameId(name), 1) : nullptr;
}
} // namespace

GLogosScene::GLogosScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
}

GLogosScene::~GLogosScene() = default;

BaseNode* GLogosScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GLogosScene>(this, parentNode, manager);
}

const StringW& GLogosScene::getTypeName() const
{
    static const StringW name(u"GLogosScene");
    return name;
}

const StringW& GLogosScene::getClassName() const
{
    return getTypeName();
}

s32 GLogosScene::getTypeId() const
{
    return TypeId;
}

bool GLogosScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

void GLogosScene::postLoad()
{
    GBaseSceneNode::postLoad();
    BaseNode* content = directChild(this, "Scene");
    logo1Holder = directChild(content, "Logo1");
    logo2Holder = directChild(content, "Logo2");
    BaseNode* background1 = directChild(logo1Holder, "Bg");
    BaseNode* background2 = directChild(logo2Holder, "Bg");
    // A "Bg" of another node kind is not kept. With bg1 or bg2 null, copyHolder2IntoHolder1 and
    // showNextLogo skip their work on the holders.
    bg1 = background1 && background1->isKindOf(GAME_TYPE_RECTANGLE_NODE) ? background1 : nullptr;
    bg2 = background2 && background2->isKindOf(GAME_TYPE_RECTANGLE_NODE) ? background2 : nullptr;
    logo1Sprite = nodeCast<SpriteNode>(directChild(logo1Holder, "Logo"));
    logo2Sprite = nodeCast<SpriteNode>(directChild(logo2Holder, "Logo"));
    GGameApplication* game = GGameApplication::getInstance();
    // Keeps updates running while the window is inactive, so the logo timers go on counting.
    if (game && game->getApplication())
        game->getApplication()->setRunWhileInactive(true);
}

bool GLogosScene::skip()
{
    // Clearing the flag lets a logo be skipped only once. The true result marks an Esc or a click
    // as handled even when the logo cannot be skipped.
    if (logoSkippable)
    {
        logoTimeLeft = 0;
        logoSkippable = false;
    }
    return true;
}

bool GLogosScene::onKeyUp(CEvent* event)
{
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    // The base handler is not called here, so the base's back navigation never sees Esc.
    return key && key->virtualKey == kKeyEscape && skip();
}

bool GLogosScene::forwardEventDown(s32 mode, CEvent* event)
{
    // The function returns before the base is reached, so a left click never gets to a child node.
    if (event && event->isKindOf(kMouseLeftDown))
        return skip();
    return GBaseSceneNode::forwardEventDown(mode, event);
}

bool GLogosScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed || changed->newScene != this)
        return false;
    // Runs only when the base did not handle the event and this scene is the new one.
    registerGameClasses();
    setupTitleAndDictionary();
    return true;
}

bool GLogosScene::onSceneTransitionEnd(CEvent* event)
{
    if (GBaseSceneNode::onSceneTransitionEnd(event))
        return true;
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    if (!ended || ended->newScene != this)
        return false;
    // The first logo starts only when the transition into this scene has ended.
    showNextLogo();
    return true;
}

bool GLogosScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    // Example: a logo of 3000 ms with 16 ms updates reaches 3000 − 3008 = −8 at the 188th update
    // and moves on. A remainder of exactly 0 still counts as showing.
    logoTimeLeft -= s32(elapsedMs);
    if (logoTimeLeft >= 0)
        return true;
    GGameApplication* game = GGameApplication::getInstance();
    GLogosConfig* logos = game ? game->getLogosConfig() : nullptr;
    // Leaving needs both an empty list and logosDone. The first time the list is found empty,
    // showNextLogo sets logosDone and a 1000 ms fade-out; only when that time runs out does the
    // scene navigate.
    if ((!logos || logos->getLogos().isEmpty()) && logosDone)
    {
        navigateViaLoading(0, StringW(), false);
        return false;
    }
    showNextLogo();
    return true;
}

void GLogosScene::copyHolder2IntoHolder1()
{
    // Needs holder 1's sprite, holder and background. It uses logo2Sprite and bg2 without a test,
    // so every caller tests both first.
    if (!logo1Sprite || !logo1Holder || !bg1)
        return;
    logo1Holder->setState(swapState(), nullptr, NameId());
    logo1Sprite->setAtlasTexture(logo2Sprite->getAtlasTexture());
    bg1->setTintColor(bg2->getTintColor());
    const Vector3& from = logo2Sprite->getPosition();
    // Takes holder 2's x and y but keeps holder 1 sprite's own z.
    logo1Sprite->setPosition(Vector3(from.x, from.y, logo1Sprite->getPosition().z));
    logo1Sprite->setImageStretchX(logo2Sprite->getImageStretchX());
    logo1Sprite->setImageStretchY(logo2Sprite->getImageStretchY());
    logo1Sprite->setBounds(logo2Sprite->getBounds());
}

bool GLogosScene::showNextLogo()
{
    GGameApplication* game = GGameApplication::getInstance();
    GLogosConfig* logos = game ? game->getLogosConfig() : nullptr;
    if (!logos || logos->getLogos().isEmpty())
    {
        // With no logos left, holder 2 hands its logo to holder 1 to fade out. Holder 2's image is
        // then removed and its background tint replaced.
        if (logo2Sprite && bg2)
        {
            copyHolder2IntoHolder1();
            logo2Sprite->setAtlasTexture(nullptr);
            bg2->setTintColor(Color(0x00FFFFFFu));
        }
        logosDone = true;
        logoTimeLeft = 1000;
        return false;
    }

    // Copied by value because erase(0) below removes the element.
    const GLogosConfig::Logo logo = logos->getLogos()[0];
    CContentManager* contents = game->getContentManager();
    CContentObject* loaded =
        contents ? contents->load(ContentType::AtlasTexture, StringW(logo.image.c_str()), false) : nullptr;
    // Content that did not load as an atlas texture leaves texture null. The sprite then shows no
    // image and the logo's time becomes 0.
    CAtlasTexture* texture = loaded && loaded->getContentType() == ContentType::AtlasTexture
                                 ? static_cast<CAtlasTexture*>(loaded)
                                 : nullptr;
    Vector2 position;
    Vector2 size;
    s32 stretch = kNaturalSize;
    ITexture* image = texture && texture->getImageTexture() ? texture->getImageTexture()->getTexture() : nullptr;
    if (image && logo1Holder)
    {
        const f32 width = f32(image->getOriginalSize().width);
        const f32 height = f32(image->getOriginalSize().height);
        if (logo.stretched && width > 0.0f && height > 0.0f)
        {
            // Scales by the longer side to fit 1024 by 768 and centres the result. Example:
            // 2048×1024 gives scale 0.5, size 1024×512 and position (0, 128). Example: 600×900
            // gives scale 768/900, size 512×768 and position (256, 0).
            const f32 scale = width > height ? 1024.0f / width : 768.0f / height;
            size = Vector2(width * scale, height * scale);
            position = Vector2((1024.0f - size.x) * 0.5f, (768.0f - size.y) * 0.5f);
            stretch = kStretchToNode;
        }
        else
        {
            // An unstretched logo keeps its natural size and is centred in holder 1's bounds.
            // Example: a holder of 1024×768 and an image of 400×200 give (312, 284). The size
            // stays (0, 0) under kNaturalSize.
            const Vector3 holder = logo1Holder->getBounds();
            position = Vector2((holder.x - width) * 0.5f, (holder.y - height) * 0.5f);
        }
    }
    logoTimeLeft = texture ? logo.time : 0;
    logoSkippable = logo.skippable;
    // The logo is removed from the shared configuration, so each logo shows once per run.
    logos->getLogos().erase(0);

    if (logo2Sprite && bg2)
    {
        copyHolder2IntoHolder1();
        // The state is chosen before the new texture is set, so holder 2 gets "Swap0" only when it
        // held no logo before.
        logo2Holder->setState(logo2Sprite->getAtlasTexture() ? swapState() : firstSwapState(), nullptr, NameId());
        logo2Sprite->setAtlasTexture(texture);
        bg2->setTintColor(logo.bgColor);
        logo2Sprite->setPosition(Vector3(position.x, position.y, logo2Sprite->getPosition().z));
        logo2Sprite->setImageStretchX(stretch);
        logo2Sprite->setImageStretchY(stretch);
        logo2Sprite->setBounds(Vector3(size.x, size.y, 0.0f));
    }
    // The reference from load is given back after the sprite has been set, including when the
    // content was not an atlas texture.
    if (loaded)
        loaded->drop();
    return true;
}
