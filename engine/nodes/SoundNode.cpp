/*
 * Keeps at most one referenced sound cue and matches it to the cue name, the Play flag and
 * visibility. syncPlayback is where these meet. The setters and collectRenderables call it. It
 * first drops a cue whose manager let go of it, then either starts the named cue through the
 * host's sound manager or stops the held one. Changing the name or destroying the node goes
 * through stopAndReleaseCue, which stops the cue with FadeOutTime before dropping it.
 */
#include "engine/nodes/SoundNode.h"

#include "engine/audio/Sound.h"
#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"
#include "engine/scene/SceneHost.h"

namespace
{
CSoundManager* hostSoundManager()
{
    // Null when no host is installed; syncPlayback then holds no cue and tries again on its next
    // call.
    ISceneHost* host = getSceneHost();
    return host ? host->getSoundManager() : nullptr;
}
} // namespace

SoundNode::SoundNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
}

SoundNode::~SoundNode()
{
    stopAndReleaseCue();
}

const PropertyTable& SoundNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&SoundNode::getSoundCueNameText, &SoundNode::setSoundCueNameText>("SoundCueName"),
            makeAccessorRow<&SoundNode::getPlay, &SoundNode::setPlay>("Play"),
            makeAccessorRow<&SoundNode::getFadeOutTime, &SoundNode::setFadeOutTime>("FadeOutTime"),
        });
    return table;
}

BaseNode* SoundNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<SoundNode>(this, parentNode, manager);
}

const StringW& SoundNode::getTypeName() const
{
    static const StringW name("SoundNode");
    return name;
}

const StringW& SoundNode::getClassName() const
{
    return getTypeName();
}

s32 SoundNode::getTypeId() const
{
    return TypeId;
}

bool SoundNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

void SoundNode::stopAndReleaseCue()
{
    if (!cue)
        return;
    // Stopped with the current FadeOutTime before the reference is dropped.
    cue->stop(FadeOutTime);
    cue->drop();
    cue = nullptr;
}

void SoundNode::dropDetachedCue()
{
    // Only dropped, not stopped; clearing the pointer lets the next syncPlayback start a fresh
    // cue.
    if (cue && !cue->getManager())
    {
        cue->drop();
        cue = nullptr;
    }
}

void SoundNode::setSoundCueName(NameId name)
{
    // An unchanged name returns early, so a playing cue is not cut off and started again.
    if (name == SoundCueName)
        return;
    stopAndReleaseCue();
    SoundCueName = name;
    syncPlayback();
}

void SoundNode::setSoundCueNameText(const String& text)
{
    setSoundCueName(NameId(text));
}

String SoundNode::getSoundCueNameText() const
{
    return SoundCueName.getName();
}

void SoundNode::setPlay(bool play)
{
    Play = play;
    // Synced first: with Play on and no cue held, syncPlayback may start one, which the code below
    // then finds; with Play off it has already stopped the held cue.
    syncPlayback();
    if (!Visible || !cue)
        return;
    if (!play)
    {
        cue->stop(FadeOutTime);
        return;
    }
    // A cue that is already playing is left alone.
    if (cue->getState() == SS_playing)
        return;
    // A new instance of the held one: the held one may have ended or been stopped.
    if (SoundCue* fresh = cue->play(0))
    {
        // The new instance gets the node's reference and the old one's is dropped, so the node
        // still holds one reference.
        fresh->grab();
        cue->drop();
        cue = fresh;
    }
}

void SoundNode::setFadeOutTime(s32 milliseconds)
{
    // Example: -200 is stored as 0.
    FadeOutTime = milliseconds < 0 ? 0 : milliseconds;
}

void SoundNode::syncPlayback()
{
    // Runs first so that a cue its manager let go of is replaced by one started below.
    dropDetachedCue();
    if (!sceneManager || !Visible)
        return;
    if (!Play)
    {
        // Off only stops the cue; it stays held until the name changes or the node goes.
        if (cue)
            cue->stop(FadeOutTime);
        return;
    }
    if (SoundCueName.isEmpty() || cue)
        return;
    CSoundManager* manager = hostSoundManager();
    // Grabbed so the node holds its own reference, which stopAndReleaseCue or setPlay later drops.
    cue = manager ? manager->play(SoundCueName, false, 0) : nullptr;
    if (cue)
        cue->grab();
}

void SoundNode::collectRenderables(Array<RenderEntry>& list)
{
    // A hidden node returns before its children, so none of them is collected and no cue starts.
    if (!Visible)
        return;
    refreshIfDirty();
    // Starting the cue here means it begins only once the node is collected while visible.
    syncPlayback();
    for (BaseNode* child : children)
        child->collectRenderables(list);
}

void SoundNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const SoundNode* sound = nodeCast<SoundNode>(other);
    if (!sound || sound == this)
        return;
    SoundCueName = sound->SoundCueName;
    // Values below 1 are stored as 0: both -5 and 0 give 0.
    FadeOutTime = sound->FadeOutTime < 1 ? 0 : sound->FadeOutTime;
    // Goes through setPlay so the copied flag starts or stops the cue at once.
    setPlay(sound->Play);
}

void SoundNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // An empty name and a zero fade are left out; Play is always written.
    if (!SoundCueName.isEmpty())
        properties->setString("SoundCueName", getSoundCueNameText());
    if (FadeOutTime != 0)
        properties->setInt("FadeOutTime", FadeOutTime);
    properties->setBool("Play", Play);
}

void SoundNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // Play is read before the name. With Play on, setPlay finds no name and starts nothing, and
    // then the syncPlayback of setSoundCueNameText starts the cue. The fade is read last, so a cue
    // stopped by a name change here fades with the previous FadeOutTime.
    if (PropertyRef value = properties->get("Play"))
        setPlay(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("SoundCueName"))
        setSoundCueNameText(propertyToText(value.get()));
    if (PropertyRef value = properties->get("FadeOutTime"))
        setFadeOutTime(getIntValue(value.get()));
}
