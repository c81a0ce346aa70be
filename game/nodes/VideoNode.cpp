// GVideoNode and GVideoSpriteNode: playback on the scene's scheduler, the frame texture behind the
// sprite, sound drift correction, subtitles and the shared composition images of the sprite variant.
#include "game/nodes/VideoNode.h"

#include "engine/app/Application.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/FilePath.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TextConversions.h"
#include "engine/image/SoftwareImage.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/property/PropertySet.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <algorithm>

namespace
{
// One starter is shared by every video node; while it is null, startSound makes no sound.
VideoSoundStarter soundStarter = nullptr;

// Composition images by size; the list holds no reference.
Array<CSoftwareImage*>& sharedCompositions()
{
    // A function-local static built on first use; releaseComposition removes an entry when its
    // last holder lets go.
    static Array<CSoftwareImage*> images;
    return images;
}

NameId hideSubtitleState()
{
    static const NameId name("HideSubtitle");
    return name;
}

IVideoDriver* currentDriver()
{
    CApplication* application = CApplication::getInstance();
    // Null when there is no application, which createFrameTexture treats as failure.
    return application ? application->getVideoDriver() : nullptr;
}
} // namespace

void GVideoNode::setSoundStarter(VideoSoundStarter starter)
{
    soundStarter = starter;
}

GVideoNode::GVideoNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    // The interval is set before the node joins any scheduler; joining happens later, in play,
    // setPaused or collectRenderables.
    setInterval(30);
}

GVideoNode::~GVideoNode()
{
    // stop goes first, so the sound is released and the node leaves its scheduler before the frame
    // and sprite are released.
    stop();
    releaseFrame();
    if (sprite)
    {
        sprite->setParent(nullptr);
        sprite->drop();
        sprite = nullptr;
    }
    if (videoFile)
        videoFile->drop();
    videoFile = nullptr;
}

const PropertyTable& GVideoNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&GVideoNode::isLooped, &GVideoNode::setLooped>("Looped"),
            makeAccessorRow<&GVideoNode::isPaused, &GVideoNode::setPaused>("Paused"),
            makeAccessorRow<&GVideoNode::isPlaying, &GVideoNode::setPlaying>("Play"),
            makeAccessorRow<&GVideoNode::getPlaySound, &GVideoNode::setPlaySound>("PlaySound"),
            makeAccessorRow<&GVideoNode::getVideoFile, &GVideoNode::setVideoFile>("VideoFile"),
            makeAccessorRow<&GVideoNode::getSubtitleTimesText, &GVideoNode::setSubtitleTimesText>(
                "SubtitleTimesText"),
        });
    return table;
}

const EventMap& GVideoNode::getEventMap()
{
    static const EventMap map =
        buildEventMap(&BaseNode::getEventMap(), {{11, &callEventMethod<GVideoNode, &GVideoNode::onVideoDriverReleased>},
                                                 {12, &callEventMethod<GVideoNode, &GVideoNode::onVideoDriverCreated>}});
    return map;
}

bool GVideoNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GVideoNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GVideoNode>(this, parentNode, manager);
}

const StringW& GVideoNode::getTypeName() const
{
    static const StringW name(u"GVideoNode");
    return name;
}

const StringW& GVideoNode::getClassName() const
{
    return getTypeName();
}

s32 GVideoNode::getTypeId() const
{
    return TypeId;
}

bool GVideoNode::isKindOf(s32 id) const
{
    // Accepts its own id and 0 without asking BaseNode.
    return id == TypeId || id == 0;
}

// Tree, drawing and transform.

void GVideoNode::joinSceneScheduler()
{
    CScheduler* target = scene ? scene->getSceneScheduler() : nullptr;
    // Does nothing without a scene or a scene scheduler, and never re-registers with the scheduler
    // it already has.
    if (target && getScheduler() != target)
        setScheduler(target);
}

void GVideoNode::setSceneLinks(BaseNode* manager, BaseNode* newScene)
{
    // A node that moves to another scene first leaves the old scene's scheduler; it rejoins the
    // new one from collectRenderables or play.
    if (newScene != scene)
        setScheduler(nullptr);
    BaseNode::setSceneLinks(manager, newScene);
    // The sprite gets the same links explicitly, alongside the base call.
    if (sprite)
        sprite->setSceneLinks(manager, newScene);
}

void GVideoNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    BaseNode::collectRenderables(list);
    // Until a decoded frame is in the texture there is no picture to show.
    if (sprite && frameUploaded)
        sprite->collectRenderables(list);
    // A paused node stays off the scheduler until it is resumed.
    if (!getScheduler() && !Paused)
        joinSceneScheduler();
}

void GVideoNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    if (!sprite)
        return;
    // The sprite is updated first so that its bounds are current before the node copies them.
    sprite->updateAbsoluteTransform();
    const Vector3 spriteBounds = sprite->getBounds();
    if (!(spriteBounds == Bounds))
    {
        Bounds = spriteBounds;
        // Marking the transform dirty makes the next pass recompute with the new bounds.
        transformDirty = true;
    }
}

void GVideoNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    if (sprite)
        sprite->updateAbsoluteColor();
}

// Playback.

void GVideoNode::setVideoFile(CFilePath* filePath)
{
    if (filePath != videoFile)
    {
        holdReference(videoFile, filePath);
    }
    // Only a path that differs from the one in use stops playback and resets the cue name. Setting
    // the same path again, or null, leaves playback running.
    if (videoFile && videoFile->getPath() != videoFileText)
    {
        stop();
        videoFileText = videoFile->getPath();
        soundCueName = NameId(String(videoFileText.c_str()));
    }
}

void GVideoNode::setPlaying(bool value)
{
    // Plays the last path set, either by setVideoFile or by an earlier play.
    if (value)
        play(StringW(videoFileText));
    else
        stop();
}

bool GVideoNode::play(const StringW& path)
{
    // The path and cue name change even when the open below fails.
    videoFileText = path;
    soundCueName = NameId(String(videoFileText.c_str()));
    if (decoder.open(path) && createFrameTexture())
    {
        // A paused node is not scheduled, so decoding waits until setPaused(false).
        if (!Paused)
            joinSceneScheduler();
        startSound();
        // Runs so the node takes the sprite's bounds at once.
        updateAbsoluteTransform();
        // Subtitles are parsed only here, so text loaded or set afterwards takes effect on the
        // next play.
        parseSubtitleTimes();
        return true;
    }
    if (sprite)
        sprite->setAtlasTexture(nullptr);
    return false;
}

void GVideoNode::releaseSound()
{
    if (!sound)
        return;
    sound->stop();
    sound->drop();
    sound = nullptr;
}

void GVideoNode::stop()
{
    releaseSound();
    decoder.close();
    // Leaving the scheduler ends the timer calls into updatePlayback.
    setScheduler(nullptr);
}

void GVideoNode::setPaused(bool paused)
{
    Paused = paused;
    if (paused)
        setScheduler(nullptr);
    else
        joinSceneScheduler();
    // The sound pauses and resumes together with the picture.
    if (sound)
        sound->setPaused(paused);
}

bool GVideoNode::startSound()
{
    // Any earlier sound is stopped first, so a node keeps at most one.
    releaseSound();
    // False when sound is turned off for this node or no starter has been installed.
    if (!PlaySound || !soundStarter)
        return false;
    sound = soundStarter(getSource(), videoFileText, soundCueName);
    return sound != nullptr;
}

void GVideoNode::releaseFrame()
{
    if (image)
        image->drop();
    image = nullptr;
    if (frameTexture)
        frameTexture->drop();
    frameTexture = nullptr;
}

Dimension2D<u32> GVideoNode::getVideoSize() const
{
    // The full decoded picture; GVideoSpriteNode overrides this with half the width.
    return Dimension2D<u32>(decoder.getPictureWidth(), decoder.getPictureHeight());
}

bool GVideoNode::createFrameTexture()
{
    // Every call starts with no image or texture. frameUploaded stays false until uploadFrame
    // copies a decoded frame, so the sprite is not drawn in the meantime.
    releaseFrame();
    frameUploaded = false;
    if (!sprite)
    {
        // A ghost child: drawn and moved with the node, never saved or cloned with it.
        sprite = new SpriteNode(ContentRef(), nullptr, sceneManager);
        sprite->setGhost(true);
        addChild(sprite);
        sprite->drop();
    }
    IVideoDriver* driver = currentDriver();
    const Dimension2D<u32> size = getVideoSize();
    // A hostile header may ask for any size: refuse before anything is allocated.
    if (!driver || size.width == 0 || size.height == 0 || size.width > driver->getMaximalTextureSize() ||
        size.height > driver->getMaximalTextureSize())
        return false;
    // The image is first made at the picture size, since that is the size the driver is asked for.
    image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, size);
    if (!image->getData())
    {
        releaseFrame();
        return false;
    }
    // Filled before the driver copies it into the texture: new memory holds anything.
    image->fill(Color(0xFF000000u));
    ITexture* texture = driver->createDeviceDependentTexture(image);
    if (!texture)
    {
        releaseFrame();
        return false;
    }
    const Dimension2D<u32> textureSize = texture->getSize();
    // When the driver returns a texture of another size, the image is remade at that size so it
    // matches the texture it is copied into.
    if (textureSize != size)
    {
        image->drop();
        image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, textureSize);
        if (image->getData())
            image->fill(Color(0xFF000000u));
    }
    CImageTexture* page = new CImageTexture(ContentRef(), StringW(), texture);
    texture->drop();
    const Dimension2D<u32>& original = texture->getOriginalSize();
    // The UVs cover only the part of the texture that the original picture fills. For an original
    // of 640 x 360 on a 1024 x 512 texture, u = 0.625 and v is about 0.703; a zero texture side
    // gives 1.
    const f32 u = textureSize.width ? f32(original.width) / f32(textureSize.width) : 1.0f;
    const f32 v = textureSize.height ? f32(original.height) / f32(textureSize.height) : 1.0f;
    frameTexture = new CAtlasTexture(ContentRef(), page, Rectf(0.0f, 0.0f, u, v), Vector2(), Vector2());
    page->drop();
    sprite->setAtlasTexture(frameTexture);
    return true;
}

void GVideoNode::copyFrame()
{
    // The decoder writes the current frame into the image; the texture is untouched until
    // uploadFrame.
    if (image)
        decoder.copyToImage(image);
}

void GVideoNode::uploadFrame()
{
    // Returns without effect when any link from image to driver texture is missing, as after a
    // driver release.
    if (!image || !image->getData() || !frameTexture || !frameTexture->getImageTexture())
        return;
    ITexture* texture = frameTexture->getImageTexture()->getTexture();
    if (!texture)
        return;
    void* pixels = texture->lock(false);
    if (!pixels)
        return;
    const Dimension2D<u32>& size = texture->getSize();
    // Copies with scaling into the texture's size, format and pitch, so the image need not share
    // its layout.
    image->copyToBufferScaling(pixels, size.width, size.height, texture->getColorFormat(), texture->getPitch());
    texture->unlock();
    // Latches true once the decoder reports a frame number of 0 or more; later uploads never clear
    // it.
    frameUploaded = frameUploaded || decoder.getFrameNumber() >= 0;
}

bool GVideoNode::updatePlayback(u32 ms)
{
    if (sound)
    {
        const f32 position = sound->getPosition();
        // diff is the sound's lead over the picture in milliseconds; a positive value means the
        // picture lags.
        const f32 diff = position - decoder.getFrameTime();
        // With the sound at 1000 and the frame at 900, diff is 100 and the step is doubled so the
        // picture catches up. With the sound at 1000 and the frame at 1300, diff is -300 and the
        // step is quartered. Slowing down only applies once the sound position has passed 0.1.
        if (diff > 50.0f)
            ms *= 2;
        else if (position > 0.1f)
        {
            if (diff < -600.0f)
                ms >>= 3;
            else if (diff < -200.0f)
                ms >>= 2;
            else if (diff < -50.0f)
                ms >>= 1;
        }
        // When the sound is far ahead it waits, and it resumes only once the lead falls under 300.
        // The gap between the two limits keeps it from toggling on every step.
        if (diff > 1500.0f)
        {
            if (!sound->isPaused())
                sound->setPaused(true);
        }
        else if (diff < 300.0f && sound->isPaused())
        {
            sound->setPaused(false);
        }
    }
    // ms is the adjusted step, so the picture runs faster or slower than the timer.
    const bool newFrame = decoder.advance(ms);
    if (decoder.isEnded())
    {
        // At the end a looped video rewinds and restarts its sound. In either case this step stops
        // here, with no subtitle check and no new frame.
        if (Looped && decoder.rewind())
            startSound();
        return true;
    }
    // Subtitles are checked once 300 ms or more of adjusted time has built up; the clock restarts
    // at 0, dropping any excess.
    subtitleClock += ms;
    if (subtitleClock >= 300)
    {
        subtitleClock = 0;
        updateSubtitles(s32(decoder.getFrameTime()));
    }
    // Only a newly decoded frame is copied and uploaded.
    if (newFrame)
    {
        copyFrame();
        uploadFrame();
    }
    return true;
}

// Subtitles.

void GVideoNode::parseSubtitleTimes()
{
    // Starts from an empty list each time, so entries already shown come back on the next play.
    subtitles.clear();
    if (subtitleTimesText.empty())
        return;
    StringW text(subtitleTimesText);
    for (u32 i = 0; i < text.length(); ++i)
    {
        // Carriage returns and line feeds also act as separators, so entries may be written one
        // per line.
        if (text[i] == 13 || text[i] == 10)
            text[i] = u';';
    }
    for (const StringW& piece : splitString(text, u';'))
    {
        // Text such as "500: ShowA" gives time 500 and state ShowA. Pieces without a colon are
        // skipped, and anything after a second colon is dropped.
        Array<StringW> parts = splitString(piece, u':');
        if (parts.getSize() < 2)
            continue;
        parts[0].trim();
        parts[1].trim();
        subtitles.append(Subtitle{parseIntW(parts[0].c_str()), NameId(String(parts[1].c_str()))});
    }
    // Sorting latest first puts the next entry due at the end, where updateSubtitles pops it.
    // Entries with equal times keep their text order, so the later one in the text is popped
    // first.
    std::stable_sort(subtitles.begin(), subtitles.end(),
                     [](const Subtitle& a, const Subtitle& b) { return a.time > b.time; });
}

void GVideoNode::updateSubtitles(s32 timeMs)
{
    // Pops every entry strictly earlier than timeMs. When several are due at once, each is shown
    // in turn after the hide state, and the last one popped is the one left showing.
    while (!subtitles.isEmpty() && subtitles[subtitles.getSize() - 1].time < timeMs)
    {
        const NameId state = subtitles[subtitles.getSize() - 1].state;
        setStateRecursive(hideSubtitleState(), nullptr, -1);
        setStateRecursive(state, nullptr, -1);
        subtitles.erase(subtitles.getSize() - 1);
    }
}

// Driver changes.

bool GVideoNode::onVideoDriverReleased(CEvent*)
{
    // The frame data belongs to the old driver, so it is dropped and the sprite stays hidden until
    // a new texture holds a frame.
    releaseFrame();
    frameUploaded = false;
    if (sprite)
        sprite->setAtlasTexture(nullptr);
    return false;
}

bool GVideoNode::onVideoDriverCreated(CEvent*)
{
    // The rebuilt texture gets the decoder's current frame at once instead of waiting for the next
    // one.
    if (createFrameTexture())
    {
        copyFrame();
        uploadFrame();
    }
    return false;
}

// Copies and scene files.

void GVideoNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const GVideoNode* video = nodeCast<GVideoNode>(other);
    if (!video)
        return;
    // A different path stops this node's playback; playback itself, Paused and the sound are not
    // copied.
    setVideoFile(video->videoFile);
    Looped = video->Looped;
    PlaySound = video->PlaySound;
    // Both the parsed entries and the text are copied, so the copy has the same pending subtitles.
    subtitles = video->subtitles;
    subtitleTimesText = video->subtitleTimesText;
}

void GVideoNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    if (videoFile)
        properties->set("VideoFile", makeFilePathValue(videoFile));
    // Only true flags and non-empty text are written; loadProperties keeps the current values for
    // missing keys.
    if (Looped)
        properties->setBool("Looped", true);
    if (PlaySound)
        properties->setBool("PlaySound", true);
    if (!subtitleTimesText.empty())
        properties->setStringW("SubtitleTimes", subtitleTimesText);
}

void GVideoNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("VideoFile"))
    {
        if (CFilePath* path = getFilePathValue(value.get()))
            setVideoFile(path);
    }
    if (PropertyRef value = properties->get("Looped"))
        Looped = getBoolValue(value.get());
    if (PropertyRef value = properties->get("PlaySound"))
        PlaySound = getBoolValue(value.get());
    if (PropertyRef value = properties->get("SubtitleTimes"))
        subtitleTimesText = propertyToWideText(value.get());
}

// GVideoSpriteNode.

GVideoSpriteNode::GVideoSpriteNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GVideoNode(ref, parentNode, manager)
{
}

GVideoSpriteNode::~GVideoSpriteNode()
{
    // Gives back the shared composition image; the base destructor then releases the rest.
    releaseComposition();
}

BaseNode* GVideoSpriteNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GVideoSpriteNode>(this, parentNode, manager);
}

const StringW& GVideoSpriteNode::getTypeName() const
{
    static const StringW name(u"GVideoSpriteNode");
    return name;
}

const StringW& GVideoSpriteNode::getClassName() const
{
    return getTypeName();
}

s32 GVideoSpriteNode::getTypeId() const
{
    return TypeId;
}

bool GVideoSpriteNode::isKindOf(s32 id) const
{
    return id == TypeId || id == GVideoNode::TypeId || id == 0;
}

Dimension2D<u32> GVideoSpriteNode::getVideoSize() const
{
    // A 512 x 256 picture gives a 256 x 256 texture, the size of the left half.
    return Dimension2D<u32>(decoder.getPictureWidth() / 2, decoder.getPictureHeight());
}

u32 GVideoSpriteNode::countSharedImages()
{
    return sharedCompositions().getSize();
}

void GVideoSpriteNode::releaseComposition()
{
    if (!compositionImage)
        return;
    Array<CSoftwareImage*>& list = sharedCompositions();
    // A count of 1 means this node holds the last reference. The list entry is removed before the
    // drop, so the list never keeps a freed image.
    if (compositionImage->getRefCount() == 1)
    {
        const s32 index = list.linearSearch(compositionImage);
        if (index >= 0)
            list.eraseUnordered(u32(index));
    }
    compositionImage->drop();
    compositionImage = nullptr;
}

bool GVideoSpriteNode::createFrameTexture()
{
    // Any earlier composition is given back first, since the picture size may have changed.
    releaseComposition();
    if (!GVideoNode::createFrameTexture() || !image)
        return false;
    // The decoder writes the whole picture (both halves) here.
    const Dimension2D<u32> size(decoder.getPictureWidth(), decoder.getPictureHeight());
    // Nodes playing pictures of the same size share one composition image, and each holds a
    // reference to it.
    for (CSoftwareImage* shared : sharedCompositions())
    {
        if (shared->getSize() == size)
        {
            shared->grab();
            compositionImage = shared;
            return true;
        }
    }
    // A new image starts with one reference, which belongs to this node; the list adds none.
    CSoftwareImage* created = new CSoftwareImage(getSource(), ColorFormat::A8R8G8B8, size);
    if (!created->getData())
    {
        // Without a composition image copyFrame does nothing, even though the base texture already
        // exists.
        created->drop();
        return false;
    }
    sharedCompositions().append(created);
    compositionImage = created;
    return true;
}

void GVideoSpriteNode::copyFrame()
{
    if (!compositionImage || !image || !compositionImage->getData() || !image->getData() ||
        image->getFormat() != ColorFormat::A8R8G8B8)
        return;
    // The whole picture is decoded into the composition and then folded into the half-width image.
    decoder.copyToImage(compositionImage);
    const u32 half = getVideoSize().width;
    // Both limits take the smaller of the two images, because the image may have been remade at a
    // larger texture size.
    const u32 rows = std::min(image->getHeight(), compositionImage->getHeight());
    const u32 columns = std::min(half, image->getWidth());
    const u32* source = reinterpret_cast<const u32*>(compositionImage->getData());
    u32* target = reinterpret_cast<u32*>(image->getData());
    // Pitches are in bytes; dividing by 4 gives strides in 32-bit pixels.
    const u32 sourceStride = compositionImage->getPitch() / 4;
    const u32 targetStride = image->getPitch() / 4;
    for (u32 y = 0; y < rows; ++y)
    {
        const u32* row = source + std::size_t(y) * sourceStride;
        u32* out = target + std::size_t(y) * targetStride;
        // Colour comes from the left half and alpha from the low byte of the pixel half a picture
        // to the right. With half 256, column 10 takes its colour from column 10 and its alpha
        // from column 266.
        for (u32 x = 0; x < columns; ++x)
            out[x] = (row[x] & 0x00FFFFFFu) | (row[x + half] & 0xFFu) << 24;
    }
}
