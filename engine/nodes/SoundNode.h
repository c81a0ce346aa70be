// Lets a scene file start a sound cue: with a cue name and Play on, the node starts the cue
// through the application's sound manager when it is first collected while visible in a linked
// scene, and stops it (with its fade-out) when Play goes off, the name changes or the node goes.
// It draws nothing.
#pragma once

#include "engine/core/NameId.h"
#include "engine/scene/BaseNode.h"

class SoundCue;

class SoundNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 20;

    SoundNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~SoundNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Starts the cue when due; never adds the node to the list.
    void collectRenderables(Array<RenderEntry>& list) override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // A new name stops and lets go of the held cue first.
    void setSoundCueName(NameId name);
    NameId getSoundCueName() const { return SoundCueName; }
    // The name's text; an empty text is no name.
    void setSoundCueNameText(const String& text);
    String getSoundCueNameText() const;
    // On restarts a held cue that no longer plays; off stops it (it stays held).
    void setPlay(bool play);
    bool getPlay() const { return Play; }
    // Negative values are stored as 0.
    void setFadeOutTime(s32 milliseconds);
    s32 getFadeOutTime() const { return FadeOutTime; }
    // In a linked scene and visible: starts the named cue when none is held and Play is on,
    // stops the held one when Play is off.
    void syncPlayback();
    // The playing instance this node started, or null.
    SoundCue* getCue() const { return cue; }

private:
    // A cue its manager let go of (the audio driver went, its group was removed) is dropped.
    void dropDetachedCue();
    void stopAndReleaseCue();

    NameId SoundCueName;
    SoundCue* cue = nullptr; // one reference
    bool Play = false;
    s32 FadeOutTime = 0;
};
