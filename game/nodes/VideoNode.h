// A Theora video inside a scene: frames are decoded into an image, uploaded to a driver texture and
// shown by a sprite the node makes for itself; the file's sound runs as a cue kept in step with the
// picture, and timed subtitle entries become node states. GVideoSpriteNode shows videos whose frames
// carry the picture in the left half and an alpha mask in the right half.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Dimension2D.h"
#include "engine/core/NameId.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"
#include "game/nodes/TheoraVideo.h"

class CAtlasTexture;
class CFilePath;
class CSoftwareImage;
class SpriteNode;

// The sound track of a playing video, as the node drives it.
class IVideoSound : public virtual CRefCounted
{
public:
    // Milliseconds played.
    virtual f32 getPosition() const = 0;
    virtual bool isPaused() const = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void stop() = 0;
};

// Starts the sound of the video file registered under cueName (one reference for the caller), or
// null when there is none; installed by whoever owns the sound manager.
using VideoSoundStarter = IVideoSound* (*)(const ContentRef& ref, const StringW& videoPath, NameId cueName);

class GVideoNode : public BaseNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = GAME_TYPE_VIDEO_NODE;

    struct Subtitle
    {
        s32 time;
        NameId state;
    };

    GVideoNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GVideoNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Draws the sprite once a decoded frame was uploaded; a visible node that is neither
    // registered nor paused joins its scene's scheduler.
    void collectRenderables(Array<RenderEntry>& list) override;
    // The node takes the sprite's bounds.
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void setSceneLinks(BaseNode* sceneManager, BaseNode* scene) override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // The picture size the image and texture take.
    virtual Dimension2D<u32> getVideoSize() const;
    // A fresh image and texture for the sprite; false without a driver texture or when the
    // picture is larger than the driver takes.
    virtual bool createFrameTexture();
    virtual void copyFrame();
    // Shows every subtitle due before timeMs, each after "HideSubtitle".
    virtual void updateSubtitles(s32 timeMs);

    void setVideoFile(CFilePath* filePath);
    CFilePath* getVideoFile() const { return videoFile; }
    bool play(const StringW& path);
    void stop();
    void setPaused(bool paused);
    bool isPaused() const { return Paused; }
    void setLooped(bool value) { Looped = value; }
    bool isLooped() const { return Looped; }
    void setPlaySound(bool value) { PlaySound = value; }
    bool getPlaySound() const { return PlaySound; }
    void setPlaying(bool value);
    // No open stream, or its end was reached.
    bool isVideoEnded() const { return decoder.isEnded(); }
    bool isPlaying() const { return !decoder.isEnded(); }
    const StringW& getSubtitleTimesText() const { return subtitleTimesText; }
    void setSubtitleTimesText(const StringW& text) { subtitleTimesText = text; }
    void parseSubtitleTimes();
    const Array<Subtitle>& getSubtitles() const { return subtitles; }

    bool startSound();
    void uploadFrame();
    // The scheduled step: keeps the picture in step with the sound, decodes, loops, shows subtitles.
    bool updatePlayback(u32 ms);
    bool onTimer(u32 elapsedMs) override { return updatePlayback(elapsedMs); }
    bool onVideoDriverReleased(CEvent* event);
    bool onVideoDriverCreated(CEvent* event);

    const CTheoraVideo& getDecoder() const { return decoder; }
    CSoftwareImage* getImage() const { return image; }
    CAtlasTexture* getFrameTexture() const { return frameTexture; }
    SpriteNode* getSprite() const { return sprite; }
    IVideoSound* getSound() const { return sound; }

    static void setSoundStarter(VideoSoundStarter starter);

protected:
    void releaseFrame();
    void releaseSound();
    void joinSceneScheduler();

    CSoftwareImage* image = nullptr;       // one reference
    CAtlasTexture* frameTexture = nullptr; // one reference
    SpriteNode* sprite = nullptr;          // kept out of the saved children; one reference
    bool frameUploaded = false;            // the texture holds a decoded frame
    bool Looped = false;
    bool Paused = false;
    bool PlaySound = false;
    StringW videoFileText;
    CFilePath* videoFile = nullptr; // one reference
    CTheoraVideo decoder;
    NameId soundCueName;
    IVideoSound* sound = nullptr; // one reference
    u32 subtitleClock = 0;
    Array<Subtitle> subtitles; // latest first: the next one due is last
    StringW subtitleTimesText;
};

class GVideoSpriteNode : public GVideoNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_VIDEO_SPRITE_NODE;

    GVideoSpriteNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GVideoSpriteNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Half the picture's width: the right half is the mask.
    Dimension2D<u32> getVideoSize() const override;
    bool createFrameTexture() override;
    void copyFrame() override;

    CSoftwareImage* getCompositionImage() const { return compositionImage; }
    // Composition images of that size currently shared.
    static u32 countSharedImages();

private:
    void releaseComposition();

    CSoftwareImage* compositionImage = nullptr; // one reference, shared by size
};
