// GVideoScene: clip selection, the music pause while it plays, and the way out.
#include "game/shell/VideoScene.h"

#include "engine/core/Event.h"
#include "engine/scene/SceneEvents.h"
#include "game/nodes/VideoNode.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneControls.h"

namespace
{
// The sound group stopped when the scene is entered.
constexpr s32 kMusicGroup = 1;
} // namespace

GVideoScene::GVideoScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager)
{
    flags = ContentSharing::Uncached;
}

GVideoScene::~GVideoScene() = default;

bool GVideoScene::selectClip1()
{
    // Set before the lookup, so finish routes by the clip asked for even when it cannot play.
    firstClip = true;
    currentClip = selectClip(NameId("Clip1"), NameId("PlayClip1"));
    return currentClip != nullptr;
}

bool GVideoScene::selectClip2()
{
    firstClip = false;
    currentClip = selectClip(NameId("Clip2"), NameId("PlayClip2"));
    return currentClip != nullptr;
}

GVideoNode* GVideoScene::selectClip(NameId clipName, NameId stateName)
{
    BaseNode* stage = findChild(NameId("Scene"), 1);
    GVideoNode* clip = stage ? nodeCast<GVideoNode>(stage->findChild(clipName, 1)) : nullptr;
    if (!clip)
        return nullptr;
    clip->setState(stateName, nullptr, NameId());
    // The state is started first; a clip that counts as ended right after it is refused.
    if (clip->isVideoEnded())
        return nullptr;
    clip->setLooped(false);
    // Paused until onSceneChanged sees the scene entered, so playback starts only once the scene
    // is shown.
    clip->setPaused(true);
    return clip;
}

void GVideoScene::finish()
{
    // The scene change that follows takes the update off the scheduler, but only once it is
    // delivered: never navigate twice.
    if (finished)
        return;
    finished = true;
    SceneNode* below = getSceneBelow();
    // The second clip over no scene, or over one that is not the level map, goes through loading;
    // the first clip, or a second clip over the map, returns to the scene below.
    if (!firstClip && (!below || !below->isKindOf(GAME_TYPE_MAP_SCENE)))
        navigateViaLoading(0, StringW(), false);
    else
        goBack(0, navBackFrom(), navBackTo());
}

bool GVideoScene::onKeyUp(CEvent* event)
{
    // The base result is ignored and true returned, so no key passes below the video.
    GBaseSceneNode::onKeyUp(event);
    if (releasedKey(event) == kKeyEscape)
        finish();
    return true;
}

bool GVideoScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (changed && changed->newScene == this)
    {
        stopSoundGroup(kMusicGroup);
        if (currentClip)
            currentClip->setPaused(false);
    }
    return true;
}

bool GVideoScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    // Called each update once the clip is gone or ended; the finished flag limits this to one
    // navigation.
    if (!currentClip || currentClip->isVideoEnded())
        finish();
    return true;
}
