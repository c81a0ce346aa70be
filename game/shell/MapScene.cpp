// GMapScene: binding the map's nodes, the buttons from the player's progress, turning and centring
// the circle, hints, the map tutorial and speech, and the ways off the map.
#include "game/shell/MapScene.h"

#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/Profile.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Event.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/CursorControl.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoDriver.h"
#include "game/nodes/CircleScrollNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameHooks.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/MapLocationButton.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/SceneControls.h"
#include "game/shell/VideoScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sound group of the map speech. It is paused while the window is inactive, emptied when
// another level's pack loads, and polled for music ducking.
constexpr s32 kSpeechGroup = 3;
// Larger stored rotations come from a damaged profile, not from turning the map.
constexpr f32 kMaxStoredRotation = 1.0e6f;

StringW levelFile(const char16_t* prefix, s32 index, const char16_t* suffix = u".xml")
{
    // The index counts from 0 but file numbers count from 1. For example, index 0 with
    // "levels/level" and "/Level.qscn" gives "levels/level1/Level.qscn".
    return StringW(prefix).append(index + 1).append(suffix);
}

// Where a level button stands on the turning circle: its angle from the top (degrees, clockwise),
// and the angles between which its middle lies inside the scroller's view, clear of the sides by
// one and a half buttons (the scroll arrows stand there).
struct RingPlace
{
    f32 angle = 0.0f;
    f32 leftmost = 0.0f;
    f32 rightmost = 0.0f;
};

// Needs the absolute transforms up to date; false when the button is not on one of the scroller's
// items or the geometry gives no angle.
bool findRingPlace(const GCircleScrollNode* scroller, const BaseNode* button, RingPlace& place)
{
    const BaseNode* item = button;
    // Climbs from the button to its ancestor that is a direct child of the scroller; the result is
    // null if the button is not under the scroller.
    while (item && item->getParent() != scroller)
        item = item->getParent();
    const f32 view = scroller->getBounds().x;
    Matrix4 toItem;
    // Written as !(view > 0) so that a NaN width is rejected as well.
    if (!item || !(view > 0.0f) || !item->getAbsoluteTransform().getInverse2D(toItem))
        return false;
    const Vector3 size = button->getBounds();
    Vector2 middle(size.x * 0.5f, size.y * 0.5f);
    // The button's middle goes from its own space to absolute space and then into the item's
    // space, where the item's rotation no longer applies.
    button->getAbsoluteTransform().transformVect2D(middle);
    toItem.transformVect2D(middle);
    // The item turns about its pivot point, which stands at the item's position in the scroller.
    const Vector2 fromCentre(middle.x - item->getPivotPoint().x, middle.y - item->getPivotPoint().y);
    const f32 reach = std::sqrt(fromCentre.x * fromCentre.x + fromCentre.y * fromCentre.y);
    if (!(reach > 0.0f) || !std::isfinite(reach))
        return false;
    const f32 margin = size.x * 1.5f;
    const f32 centre = item->getPosition().x;
    // atan2(x, -y) counts clockwise from straight up, with y growing downward. A point directly
    // above the pivot gives 0, and one level with it on the right gives 90; the item's own turn is
    // then added.
    place.angle = item->getRotation().z + std::atan2(fromCentre.x, -fromCentre.y) * RADTODEG;
    // The sine of the limit angle is the horizontal distance from the pivot to the allowed edge,
    // divided by the radius. For example, with view 1000, margin 150, centre 500 and reach 700,
    // rightmost is asin(350/700) = 30 and leftmost is -30.
    place.rightmost = std::asin(std::clamp((view - margin - centre) / reach, -1.0f, 1.0f)) * RADTODEG;
    place.leftmost = std::asin(std::clamp((margin - centre) / reach, -1.0f, 1.0f)) * RADTODEG;
    // The limits come out reversed when the view is too narrow for the margins. The caller then
    // sets no limits at all.
    return std::isfinite(place.angle) && place.leftmost <= place.rightmost;
}
} // namespace

GMapScene::GMapScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager)
{
    if (ISceneHost* host = getSceneHost())
    {
        // The scene owns one reference to this scheduler and registers it with the host.
        // onPauseEvent switches it on and off, and the destructor unregisters and drops it.
        mapScheduler = host->createScheduler();
        if (mapScheduler)
            host->addListener(mapScheduler, 2);
    }
}

GMapScene::~GMapScene()
{
    // The tutorial is removed from the pre-handlers and released before the scheduler goes.
    stopTutorial();
    if (mapScheduler)
    {
        if (ISceneHost* host = getSceneHost())
            host->removeListener(mapScheduler);
        mapScheduler->drop();
    }
}

const EventMap& GMapScene::getEventMap()
{
    // Extends the base scene's event table with the pause request. The table is built once and
    // shared.
    static const EventMap map = buildEventMap(&GBaseSceneNode::getEventMap(),
                                              {{GPauseRequestEvent::TypeId, &callEventMethod<GMapScene, &GMapScene::onPauseEvent>}});
    return map;
}

bool GMapScene::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

// Binding and entry.

void GMapScene::postLoad()
{
    // Cleared so that a second postLoad does not append every button twice.
    locationButtons.clear();
    stage = findSceneLayer(this);
    if (stage)
    {
        scroller = findLayerChild<GCircleScrollNode>(stage, NameId("SettingsScroller"));
        if (scroller)
        {
            for (BaseNode* page : scroller->getChildren())
            {
                // Pages are visited in child order, and within each page the buttons in child
                // order. That order is the level index used throughout: button i is level i.
                BaseNode* buttons = page->findChild(NameId("LocationButtons"), 1);
                if (!buttons)
                    continue;
                for (BaseNode* child : buttons->getChildren())
                {
                    if (GMapLocationButton* button = nodeCast<GMapLocationButton>(child))
                        locationButtons.append(button);
                }
            }
        }
        leftScrollButton = findLayerChild<ButtonNode>(stage, NameId("LeftScrollButton"));
        rightScrollButton = findLayerChild<ButtonNode>(stage, NameId("RightScrollButton"));
        hintNode = stage->findChild(NameId("HintNode"), 1);
        hint1 = hintNode ? hintNode->findChild(NameId("Hint1"), 1) : nullptr;
        // Hidden until a hover lasts long enough for update to call showHint.
        if (hint1)
            hint1->setVisible(false);
    }
    if (getSelectedPlayer() && scroller)
        scroller->rotateBy(readStoredRotation(getFloatSetting(getSelectedPlayer(), SettingKey::CurrentMapRotation)));
}

f32 GMapScene::readStoredRotation(f32 stored)
{
    // For example, 720 is kept, while 2e6, NaN or infinity give 0.
    return std::isfinite(stored) && std::fabs(stored) <= kMaxStoredRotation ? stored : 0.0f;
}

void GMapScene::linkSubtree(BaseNode* node, BaseNode* manager, BaseNode* scene)
{
    if (!node)
        return;
    ControlNode* control = nodeCast<ControlNode>(node);
    // A control's template tree lies outside its ordinary children, so both are walked; otherwise
    // template nodes would keep their old manager and scene links.
    if (ControlNode* root = control ? control->getTemplateRoot() : nullptr)
    {
        root->setSceneLinks(manager, scene);
        for (BaseNode* child : root->getChildren())
            linkSubtree(child, manager, scene);
    }
    for (BaseNode* child : node->getChildren())
        linkSubtree(child, manager, scene);
}

bool GMapScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    CProfile* player = getSelectedPlayer();
    if (!player)
        return false;
    // Read on every scene change that has a player, including changes that are not the forward
    // entry into the map.
    pendingFirstPassed = player->getInt(SettingKey::FirstPassedLevelNum);
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    // The scheduler setup, music, button refresh and sound pack run only when the map is entered
    // forward.
    if (!changed || changed->newScene != this || !changed->forward)
        return false;

    // Everything under "Scene" runs on the map's own scheduler, which a tutorial step can pause.
    SceneNode* stageScene = asSceneNode(stage);
    GGameApplication* game = GGameApplication::getInstance();
    if (stageScene && mapScheduler)
    {
        BaseNode* manager = game ? game->getSceneManager() : sceneManager;
        stageScene->setScheduler(mapScheduler);
        stageScene->setSceneLinks(manager, stageScene);
        linkSubtree(stageScene, manager, stageScene);
    }
    pauseSoundGroup(false, kSpeechGroup);
    playSoundCueIfIdle(NameId("MapMusic"));
    // The buttons' templates first (children before their parents), then their numbers.
    RefPtr<CReapplyTemplateEvent> reapply(new CReapplyTemplateEvent(this));
    deliverEvent(DELIVER_DOWN_THEN_HANDLE, reapply.get());
    for (u32 i = 0; i < locationButtons.getSize(); ++i)
        locationButtons[i]->setText(StringW(s32(i + 1)));
    // Loads the speech of the level just passed. refreshLocationButtons then uses
    // pendingFirstPassed and clears it.
    loadMapSoundPack(pendingFirstPassed);
    refreshLocationButtons();
    // Any earlier tutorial is stopped; a new one starts only when the transition ends.
    stopTutorial();
    return false;
}

bool GMapScene::onSceneTransitionEnd(CEvent* event)
{
    if (GBaseSceneNode::onSceneTransitionEnd(event))
        return true;
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    CProfile* player = getSelectedPlayer();
    if (!ended || ended->newScene != this || !player)
        return false;
    const s32 firstPassed = player->getInt(SettingKey::FirstPassedLevelNum);
    if (player->getBool(SettingKey::ShowTutorialOn))
        startMapTutorial(firstPassed);
    player->setBool(SettingKey::PlayFirstLevel, false);
    // Saved while the first-passed mark still holds. The mark is cleared only in memory, so only a
    // later save removes it. pendingFirstPassed keeps the value for this visit.
    player->save();
    pendingFirstPassed = firstPassed;
    // Shown once: the next save writes the mark.
    player->setInt(SettingKey::FirstPassedLevelNum, NoFirstPass);
    return false;
}

void GMapScene::refreshLocationButtons()
{
    CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    const s32 maxUnlocked = player->getInt(SettingKey::MaxUnlockedLevelIndex);
    s32 level = player->getInt(SettingKey::LevelIndex);
    // A selected index past the last level is clamped and written back at once.
    if (level > LastLevelIndex)
    {
        level = LastLevelIndex;
        player->setInt(SettingKey::LevelIndex, level);
        player->save();
    }
    // The selected level gives way to the last level before it that can be played: a level the
    // content lacks is shown locked.
    if (level >= 0 && !isLevelInContent(level))
    {
        // For example, with level 7, maxUnlocked 4 and level 5 missing from the content, the
        // search starts at min(7, 5) = 5 and settles on 4. If nothing is found, the selection
        // stays as it was.
        s32 playable = std::min(level, maxUnlocked + 1);
        while (playable >= 0 && !isLevelInContent(playable))
            --playable;
        if (playable >= 0)
        {
            level = playable;
            player->setInt(SettingKey::LevelIndex, level);
            player->save();
        }
    }
    // The levels shown may change: the circle turns freely until they are known.
    if (scroller)
        scroller->clearRotationLimits();
    // Turns the circle only when the selected button is off screen, so a refresh does not move a
    // map already showing it.
    if (!isButtonOnScreen(level))
        scrollToButton(level);
    const s32 prev = pendingFirstPassed;
    // Used once: a later refresh gives no unlock animation and no first-passed state.
    pendingFirstPassed = NoFirstPass;

    Array<s32> ranks = parseRanks(player->getText(SettingKey::Ranks));
    // Padded with zeros up to the button count or the selected level plus one, whichever is
    // larger. For example, two parsed ranks and 10 buttons become ten entries, so every index
    // below is valid.
    const u32 needed = std::max(u32(std::max(level + 1, 0)), locationButtons.getSize());
    while (ranks.getSize() < needed)
        ranks.append(0);

    for (u32 index = 0; index < locationButtons.getSize(); ++index)
    {
        GMapLocationButton* button = locationButtons[index];
        const s32 i = s32(index);
        // Buttons beyond the next level after the highest unlocked one are hidden. With
        // maxUnlocked 4, indexes 6 and up are hidden, while 5 stays visible as the locked next
        // level.
        if (i > maxUnlocked + 1)
        {
            button->setAvailable(false);
            button->setStateRecursive(NameId("Locked"), nullptr, 1);
            button->setVisible(false);
            // The arrow keys pass the hidden buttons by.
            button->setWantFocus(false);
            continue;
        }
        button->setVisible(true);
        if (!isLevelInContent(i))
        {
            button->setSelected(false);
            button->setAvailable(false);
            button->setStateRecursive(NameId("Locked"), nullptr, 1);
            button->setWantFocus(false);
            continue;
        }
        button->setWantFocus(true);
        button->setAvailable(true);
        // Only ranks 1 to 3 set a flag, and nothing here clears one; any other rank leaves the
        // medal flags as they were.
        if (ranks[index] == 1)
            button->setBronze(true);
        else if (ranks[index] == 2)
            button->setSilver(true);
        else if (ranks[index] == 3)
            button->setGold(true);
        // The level after the first-passed one gets the unlock animation, which also selects it.
        // Otherwise only the stored level is selected.
        if (i == prev + 1)
            button->showNewlyUnlocked();
        else if (i == level)
            button->setSelected(true);
        // Each visible, present level gets exactly one map state: first-passed, newly unlocked
        // (and turned into view), locked next level, or passed.
        if (i == prev)
            button->setStateRecursive(NameId("FirstPassed"), nullptr, 1);
        else if (i == prev + 1)
        {
            button->setStateRecursive(NameId("LastUnlocked"), nullptr, 1);
            scrollToButton(i);
        }
        else if (i == maxUnlocked + 1)
            button->setStateRecursive(NameId("Locked"), nullptr, 1);
        else
            button->setStateRecursive(NameId("Passed"), nullptr, 1);
    }
    // Runs after visibility is settled, because limitTurning bounds the circle by the first and
    // last visible buttons.
    limitTurning();
    // A page without a shown button takes no focus either, so that the arrows end at the last one.
    if (!scroller)
        return;
    for (BaseNode* page : scroller->getChildren())
    {
        ControlNode* control = nodeCast<ControlNode>(page);
        BaseNode* buttons = control ? control->findChild(NameId("LocationButtons"), 1) : nullptr;
        if (!buttons)
            continue;
        const auto& children = buttons->getChildren();
        // A page wants focus only if it holds at least one visible level button.
        control->setWantFocus(std::any_of(children.begin(), children.end(), [](const BaseNode* child) {
            return nodeCast<GMapLocationButton>(child) && child->isVisible();
        }));
    }
}

bool GMapScene::isLevelInContent(s32 index)
{
    CApplication* application = CApplication::getInstance();
    IFileSystem* files = application ? application->getFileSystem() : nullptr;
    // Without a file system every level counts as present.
    if (!files)
        return true;
    return index >= 0 && files->existFile(levelFile(u"levels/level", index, u"/Level.qscn"), true);
}

// Where the buttons are.

s32 GMapScene::screenWidth() const
{
    CApplication* application = CApplication::getInstance();
    IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
    return driver ? driver->getScreenSize().width : 0;
}

s32 GMapScene::indexOf(const BaseNode* button) const
{
    for (u32 i = 0; i < locationButtons.getSize(); ++i)
    {
        if (locationButtons[i] == button)
            return s32(i);
    }
    return -1;
}

bool GMapScene::isButtonOnScreen(s32 index)
{
    if (index < 0 || u32(index) >= locationButtons.getSize())
        return false;
    // Refreshed so that the position read below reflects the latest turn of the circle.
    updateAbsoluteTransform();
    GMapLocationButton* button = locationButtons[u32(index)];
    const f32 w = button->getBounds().x;
    const f32 x = button->getAbsoluteTransform()[12];
    // Element 12 is the x translation. On screen means at least one button width from the left
    // edge and two from the right. With width 100 on a 1280 screen, x must lie between 100 and
    // 1080.
    return w < x && x < f32(screenWidth()) - 2.0f * w;
}

f32 GMapScene::centringTurn(f32 radius, f32 dx, f32 dy)
{
    const f32 scale = std::fabs(radius) * std::sqrt(dx * dx + dy * dy);
    // A button at the top point or a page without a radius gives no direction to turn to.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return 0.0f;
    // The circle's centre is taken at (screen middle, radius), and the angle is measured between
    // the upward direction and the button's offset from that centre. For example, radius 500, dx
    // 300 and dy -400 give a length of 500 and acos(400/500) = 36.87, so the turn is -36.87
    // degrees.
    const f32 angle = std::acos(std::clamp((-radius * dy) / scale, -1.0f, 1.0f));
    const f32 sign = radius * dx < 0.0f ? -1.0f : 1.0f;
    const f32 turn = -angle * 57.29578f * sign;
    return std::isfinite(turn) ? turn : 0.0f;
}

void GMapScene::scrollToButton(s32 index)
{
    if (!scroller || index < 0 || u32(index) >= locationButtons.getSize())
        return;
    GMapLocationButton* button = locationButtons[u32(index)];
    const f32 width = f32(screenWidth());
    // Coarse pass: up to 100 steps of 5 degrees (500 at most) until the button's x lies inside the
    // screen. The fine turn below then brings it to the middle.
    for (int pass = 0; pass < 100; ++pass)
    {
        updateAbsoluteTransform();
        const f32 x = button->getAbsoluteTransform()[12];
        if (x > 0.0f && x < width)
            break;
        if (x > width)
            scroller->rotateBy(-5.0f);
        else if (x < 0.0f)
            scroller->rotateBy(5.0f);
    }
    updateAbsoluteTransform();
    const f32 radius = scroller->getRadius();
    const f32 dx = button->getAbsoluteTransform()[12] - width * 0.5f;
    const f32 dy = button->getAbsoluteTransform()[13] - radius;
    const f32 turn = centringTurn(radius, dx, dy);
    if (turn != 0.0f)
        scroller->rotateBy(turn);
}

void GMapScene::limitTurning()
{
    if (!scroller)
        return;
    // Cleared first, so with no visible button or unusable geometry the circle turns freely.
    scroller->clearRotationLimits();
    s32 first = -1;
    s32 last = -1;
    for (u32 i = 0; i < locationButtons.getSize(); ++i)
    {
        if (!locationButtons[i]->isVisible())
            continue;
        if (first < 0)
            first = s32(i);
        last = s32(i);
    }
    if (first < 0)
        return;
    updateAbsoluteTransform();
    RingPlace firstPlace, lastPlace;
    if (!findRingPlace(scroller, locationButtons[u32(first)], firstPlace) ||
        !findRingPlace(scroller, locationButtons[u32(last)], lastPlace))
        return;
    // The levels follow the ring: the last shown stands this far on from the first, going round.
    const f32 period = scroller->getBaseAngle() * f32(scroller->getItemCount());
    if (!(period > 0.0f) || !std::isfinite(period))
        return;
    // How far the last shown level lies ahead of the first, wrapped into [0, period). For example,
    // first 350 and last 20 with period 360 give a span of 30.
    f32 span = std::fmod(lastPlace.angle - firstPlace.angle, period);
    if (span < 0.0f)
        span += period;
    // Shown levels that go round the ring but for a gap narrower than the view: one is always in it.
    if (period - span <= firstPlace.rightmost - lastPlace.leftmost)
        return;
    // The first level's angle as the circle turns from here is its angle now plus the turn; of its
    // angles a whole ring apart, the one whose limits hold the present rotation, or lie nearest.
    const f32 now = scroller->getTotalRotation();
    f32 lowest = 0.0f;
    f32 highest = 0.0f;
    f32 nearest = -1.0f;
    for (s32 turns = -2; turns <= 2; ++turns)
    {
        const f32 angle = firstPlace.angle + f32(turns) * period;
        // Turning to rotation r moves the first level to angle + (r - now). Keeping it at or left
        // of rightmost gives r ≤ high. Keeping the last level, at angle + span, at or right of
        // leftmost gives r ≥ low.
        const f32 high = now + firstPlace.rightmost - angle;
        const f32 low = now + lastPlace.leftmost - (angle + span);
        const f32 outside = now > high ? now - high : (now < low ? low - now : 0.0f);
        // outside is how far the present rotation lies beyond [low, high]. The strict < keeps the
        // first of several candidates at the same distance.
        if (nearest < 0.0f || outside < nearest)
        {
            nearest = outside;
            lowest = low;
            highest = high;
        }
    }
    scroller->setRotationLimits(lowest, highest);
}

void GMapScene::storeRotation()
{
    CProfile* player = getSelectedPlayer();
    if (!player || !scroller)
        return;
    const f32 rotation = scroller->getTotalRotation();
    // A non-finite rotation is stored as 0.
    player->setFloat(SettingKey::CurrentMapRotation, std::isfinite(rotation) ? rotation : 0.0f);
}

// Input.

bool GMapScene::forwardEventDown(s32 mode, CEvent* event)
{
    // Pre-handlers, such as the running tutorial, may take an event before the map sees it.
    if (callPreHandlers(event))
        return true;
    if (const CMouseMoveEvent* move = eventCast<CMouseMoveEvent>(event))
    {
        if (dragging && scroller)
        {
            // Horizontal movement times 0.03 becomes the turn, so a 100-pixel drag turns by 3. Any
            // shown hint is hidden.
            scroller->rotateBy(f32(move->x - lastMouseX) * 0.03f);
            showHint(nullptr);
            lastMouseX = move->x;
            lastMouseY = move->y;
        }
    }
    else if (const CMouseLeftDownEvent* down = eventCast<CMouseLeftDownEvent>(event))
    {
        const Vector2 point(f32(down->x), f32(down->y));
        // A press on a scroll arrow starts no drag and does not stop the rotation the arrow
        // drives.
        const bool onScrollButton = (leftScrollButton && leftScrollButton->findHitNode(point)) ||
                                    (rightScrollButton && rightScrollButton->findHitNode(point));
        if (!onScrollButton)
        {
            // A press elsewhere stops any automatic rotation and starts a drag from this point.
            if (scroller && scroller->isRotating())
                scroller->stopRotation();
            lastMouseX = down->x;
            lastMouseY = down->y;
            dragging = true;
        }
    }
    else if (eventCast<CMouseLeftUpEvent>(event))
    {
        // Every event, including the ones handled above, still goes on to the base scene.
        dragging = false;
    }
    return GBaseSceneNode::forwardEventDown(mode, event);
}

bool GMapScene::onKeyDown(CEvent* event)
{
    // Shift is tracked on both key down and key up for the developer shift-click on a level
    // button.
    if (const CKeyDownEvent* key = eventCast<CKeyDownEvent>(event))
        shiftHeld = key->shift;
    return GBaseSceneNode::onKeyDown(event);
}

bool GMapScene::onKeyUp(CEvent* event)
{
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key)
        return GBaseSceneNode::onKeyUp(event);
    shiftHeld = key->shift;
    const u32 vk = key->virtualKey;
    CProfile* player = getSelectedPlayer();
    // Developer keys: 1 and 2 play a video clip, O turns to the selected level, and U unlocks the
    // next level.
    if (isDeveloperMode())
    {
        if (vk == '1' || vk == '2')
        {
            GGameApplication* game = GGameApplication::getInstance();
            RefPtr<BaseNode> loaded(game ? loadSceneNode(game->getContentManager(),
                                                         StringW(u"scenes/VideoScene.qscn"), true)
                                         : nullptr);
            if (GVideoScene* video = nodeCast<GVideoScene>(loaded.get()))
            {
                if (vk == '1' ? video->selectClip1() : video->selectClip2())
                    pushScene(video, false, navFrom(), navTo());
                // Handled once the video scene loads, even if no clip was chosen.
                return true;
            }
        }
        else if (vk == 'O' && player)
        {
            scrollToButton(player->getInt(SettingKey::LevelIndex));
        }
        else if (vk == 'U')
        {
            if (!player)
                return true;
            s32 m = player->getInt(SettingKey::MaxUnlockedLevelIndex);
            // Raises the highest unlocked level by one only while a button exists for it. With 10
            // buttons, m = 8 becomes 9, and m = 9 stays.
            if (m + 1 < s32(locationButtons.getSize()))
            {
                player->setInt(SettingKey::MaxUnlockedLevelIndex, m + 1);
                pendingFirstPassed = m + 1;
                player->save();
                ++m;
            }
            // The button after the newly opened one exists only below the last level.
            const s32 next = m + 1;
            if (next >= 0 && next < s32(locationButtons.getSize()))
            {
                for (u32 i = 0; i < locationButtons.getSize(); ++i)
                {
                    if (s32(i) == next)
                        locationButtons[i]->showNewlyUnlocked();
                    else
                        locationButtons[i]->setSelected(false);
                }
                player->setInt(SettingKey::LevelIndex, next);
                player->save();
            }
            refreshLocationButtons();
            return true;
        }
    }
    if (vk == kKeyEscape)
    {
        // Leaves the map the same way as the menu button, but without storing the rotation first.
        navigateViaLoading(0, StringW(), false);
        return true;
    }
    return GBaseSceneNode::onKeyUp(event);
}

bool GMapScene::onWindowActivation(CEvent* event)
{
    GBaseSceneNode::onWindowActivation(event);
    if (const CWindowActivateEvent* activation = eventCast<CWindowActivateEvent>(event))
        pauseSoundGroup(!activation->active, kSpeechGroup);
    return false;
}

bool GMapScene::onPauseEvent(CEvent* event)
{
    const GPauseRequestEvent* request = eventCast<GPauseRequestEvent>(event);
    if (request && mapScheduler)
        mapScheduler->setEnabled(!request->value);
    return true;
}

bool GMapScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    CProfile* player = getSelectedPlayer();
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    BaseNode* control = pressed ? pressed->control : nullptr;
    if (!player || !control)
        return false;
    const NameId name = control->getName();
    if (name == GameNames::MenuButton)
    {
        // The turn is stored before saving so that the next visit to the map restores it.
        storeRotation();
        player->save();
        navigateViaLoading(0, StringW(), false);
        return true;
    }
    if (name == NameId("PlayButton"))
    {
        player->save();
        storeRotation();
        player->save();
        navigateViaLoading(2, StringW(), false);
        return true;
    }
    if (name == NameId("SelectModeButton"))
    {
        stopTutorial();
        // Returns false, so the press still reaches the other handlers.
        pushSceneFile(StringW(u"scenes/SelectModeScene.qscn"), true, NameId("NoSuchState"), NameId("NavToSlide"));
        return false;
    }
    if (control == leftScrollButton || control == rightScrollButton)
    {
        // Ignored while the circle turns, so a press during hover rotation adds no second turn.
        if (scroller && !scroller->isRotating())
        {
            if (control == leftScrollButton)
                scroller->rotateForward();
            else
                scroller->rotateBackward();
        }
        return false;
    }
    if (name == GameNames::SkipTutorialButton)
    {
        if (tutorialController)
        {
            tutorialController->skip();
            // Changed only in memory here; the save after the tutorial ends in update writes it.
            player->setBool(SettingKey::ShowTutorialOn, false);
        }
        return false;
    }
    if (GMapLocationButton* button = nodeCast<GMapLocationButton>(control))
    {
        // A level that cannot be played is not chosen.
        if (!button->isAvailable())
            return true;
        // Exactly one button ends up selected: the one pressed.
        for (GMapLocationButton* other : locationButtons)
            other->setSelected(other == button);
        const s32 index = indexOf(button);
        player->setInt(SettingKey::LevelIndex, index);
        player->save();
        // A developer shift-click replays that level's map speech and tutorial.
        if (isDeveloperMode() && shiftHeld)
        {
            loadMapSoundPack(index);
            startMapTutorial(index);
        }
        return true;
    }
    return false;
}

bool GMapScene::onHoverEntered(CEvent* event)
{
    GBaseSceneNode::onHoverEntered(event);
    const CHoveredEvent* hovered = eventCast<CHoveredEvent>(event);
    BaseNode* target = hovered ? hovered->target : nullptr;
    if (GMapLocationButton* button = nodeCast<GMapLocationButton>(target))
    {
        // The hint appears after 500 ms of hovering; update counts the delay down.
        hintDelay = 500;
        hoveredButton = button;
        return true;
    }
    // Hovering an arrow turns the circle, except during a drag. onHoverLeft stops it.
    if (scroller && !dragging && target && (target == leftScrollButton || target == rightScrollButton))
    {
        if (target == leftScrollButton)
            scroller->rotateForward();
        else
            scroller->rotateBackward();
    }
    return false;
}

bool GMapScene::onHoverLeft(CEvent* event)
{
    // The control that lost the pointer sends the notice: it is the event's sender.
    const CUnhoveredEvent* left = eventCast<CUnhoveredEvent>(event);
    BaseNode* target = left ? (left->sender ? left->sender : left->target) : nullptr;
    if (scroller && target && (target == leftScrollButton || target == rightScrollButton))
        scroller->stopRotation();
    // Leaving any control hides the hint and cancels one still waiting.
    showHint(nullptr);
    hintDelay = 0;
    return false;
}

// Hint, tutorial, speech.

void GMapScene::showHint(GMapLocationButton* button)
{
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    if (!dictionary)
        return;
    static const NameId disappear("Disappear");
    static const NameId appear("Appear");
    if (!button)
    {
        const CNodeState* current = hint1 ? hint1->getCurrentState() : nullptr;
        // Starts "Disappear" only on a shown hint that is not already disappearing, so the
        // animation is not restarted.
        if (hint1 && hint1->isVisible() && !(current && current->getName() == disappear))
            hint1->setState(disappear, nullptr, NameId());
        return;
    }
    if (!hint1 || !hintNode)
        return;
    if (BaseNode* target = button->getHintTarget())
    {
        const Matrix4& at = target->getAbsoluteTransform();
        // The hint target's absolute position is carried into the hint node's space, so the hint
        // stands at that button wherever the circle has turned.
        Vector3 point(at[12], at[13], at[14]);
        Matrix4 inverse;
        for (u32 i = 0; i < 16; ++i)
            inverse[i] = 0.0f;
        hintNode->getAbsoluteTransform().getInverse(inverse);
        inverse.transformVector(point);
        hint1->setPosition(Vector3(point.x, point.y, 500.0f));
    }
    hint1->setVisible(true);
    hint1->setState(appear, nullptr, NameId());
    hintNode->setState(appear, nullptr, NameId());
    const Vector3& at = hintNode->getPosition();
    // Moved to depth 3000, the same as the tutorial holder.
    hintNode->setPosition(Vector3(at.x, at.y, 3000.0f));
    if (TextNode* text = findLayerChild<TextNode>(hint1, NameId("LevelText")))
        text->setText(dictionary->format(StringW(u"%GamePlay_LEVEL%"), button->getText()));
}

void GMapScene::stopTutorial()
{
    if (!tutorialController)
        return;
    // Removed from the pre-handlers before it is stopped and released, so no event reaches it
    // afterwards.
    removePreHandler(tutorialController);
    tutorialController->stop();
    tutorialController->drop();
    tutorialController = nullptr;
}

void GMapScene::startMapTutorial(s32 levelIndex)
{
    stopTutorial();
    // A negative index only stops the running tutorial.
    if (levelIndex < 0)
        return;
    BaseNode* holder = findChild(NameId("TutorialHolder"), 1);
    if (!holder)
    {
        auto* made = new ControlNode(getSource(), this, sceneManager);
        made->setName(NameId("TutorialHolder"));
        made->setPosition(Vector3(0.0f, 0.0f, 3000.0f));
        // The creating reference is dropped at once, and the holder is then used as a child of
        // this scene.
        made->drop();
        holder = made;
    }
    CApplication* application = CApplication::getInstance();
    IFileSystem* files = application ? application->getFileSystem() : nullptr;
    IXMLReader* reader =
        files ? files->createXMLReader(levelFile(u"scenes/MapNew/Tutorial/Level", levelIndex)) : nullptr;
    if (!reader)
        return;
    tutorialController = startMapTutorialScript(holder, reader, this);
    reader->drop();
    if (tutorialController)
        addPreHandler(tutorialController);
}

void GMapScene::loadMapSoundPack(s32 levelIndex)
{
    // The previous level's speech is removed first; a negative index leaves the group empty.
    removeSoundGroupCues(kSpeechGroup);
    GGameApplication* game = GGameApplication::getInstance();
    if (levelIndex >= 0 && game)
        registerSoundPack(game->getContentManager(), levelFile(u"sounds/SoundPackMapLevel", levelIndex));
}

void GMapScene::updateSpeechDucking()
{
    // One value for the whole process, as the ducking it drives.
    static bool speaking = false;
    const bool playing = isSoundGroupPlaying(kSpeechGroup);
    // The sound settings are applied only when speech starts or stops, not on every check.
    if (playing == speaking)
        return;
    speaking = playing;
    if (GGameApplication* game = GGameApplication::getInstance())
        game->applySoundSettings(playing);
}

bool GMapScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    // A false return from the controller's update ends the tutorial; it is stopped and the profile
    // saved.
    if (tutorialController && !tutorialController->update(elapsedMs))
    {
        stopTutorial();
        if (CProfile* player = getSelectedPlayer())
            player->save();
    }
    if (hintDelay > 0)
    {
        // For example, 500 ms at 16 ms frames shows the hint on the 32nd frame.
        hintDelay -= s32(elapsedMs);
        if (hintDelay <= 0 && hoveredButton)
        {
            showHint(hoveredButton);
            hoveredButton = nullptr;
        }
    }
    if (scroller && scroller->isRotating())
    {
        ISceneHost* host = getSceneHost();
        ICursorControl* cursor = host ? host->getCursorControl() : nullptr;
        CApplication* application = CApplication::getInstance();
        IVideoDriver* driver = application ? application->getVideoDriver() : nullptr;
        if (cursor && driver)
        {
            const Position2D<s32> at = cursor->getPosition();
            const Dimension2D<s32>& screen = driver->getScreenSize();
            // Automatic rotation stops once the cursor is outside the screen.
            if (at.x < 0 || at.y < 0 || at.x > screen.width || at.y > screen.height)
                scroller->stopRotation();
        }
    }
    // Counts down only while positive. When it runs out, ducking is checked and the timer is set
    // again to 250 ms.
    if (speechCheckTimer > 0)
    {
        speechCheckTimer -= s32(elapsedMs);
        if (speechCheckTimer <= 0)
        {
            updateSpeechDucking();
            speechCheckTimer = 250;
        }
    }
    // Always reports the update as handled.
    return true;
}
