/*
 * Implements property values that each hold one counted reference to a content object: a file
 * path, a font, a sound or an atlas texture. Every change of the held object goes through take,
 * which balances grab and drop and adopts the object's content manager as owner. Text becomes
 * content by loading through that owner, and content becomes text as its path, made relative when
 * a manager is known. Fonts and sounds switch object in one step during interpolation. Atlas
 * textures step through numbered frames, using a list that prepareInterpolation fills beforehand.
 */
#include "engine/content/PropertyContentValues.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentManager.h"
#include "engine/content/FilePath.h"
#include "engine/content/Font.h"
#include "engine/property/PropertyTypeRegistry.h"

#include <cmath>

namespace
{
// Gives other as a T when both values are of one class, else null, so a mismatched argument to
// equals or lerp becomes a plain failure rather than a bad cast.
template <class T> const T* sameClass(const CPropertyData* self, const CPropertyData* other)
{
    return self->isSameClass(other) ? static_cast<const T*>(other) : nullptr;
}

// The same check for an output value that is about to be written.
template <class T> T* sameClass(const CPropertyData* self, CPropertyData* other)
{
    return self->isSameClass(other) ? static_cast<T*>(other) : nullptr;
}
} // namespace

// --- common ---------------------------------------------------------------------------------------

CPropertyDataContent::~CPropertyDataContent()
{
    if (object)
        object->drop();
}

void CPropertyDataContent::take(CContentObject* newObject)
{
    // Holding the same object again changes neither its count nor the owner.
    if (newObject == object)
        return;
    // The new object is grabbed before the old one is dropped, so releasing the old object cannot
    // bring the new one's count to zero before the value holds it.
    if (newObject)
        newObject->grab();
    if (object)
        object->drop();
    object = newObject;
    // A null object leaves the previous owner in place, so a value emptied this way can still load
    // from text.
    if (object)
        owner = object->getSource().owner;
}

void CPropertyDataContent::loadAndTake(u32 type, const StringW& path)
{
    // The loaded object comes with a reference for this caller. take adds the value's own
    // reference, and the drop below releases the caller's. A failed load passes null to take,
    // which empties the value.
    CContentObject* loaded = owner->load(type, path, true);
    // A foreign object cached under the path is not content of this value's type.
    if (loaded && loaded->getContentType() != type)
    {
        loaded->drop();
        loaded = nullptr;
    }
    take(loaded);
    if (loaded)
        loaded->drop();
}

StringW CPropertyDataContent::toWideText() const
{
    if (!object)
        return StringW();
    const StringW& path = object->getSource().getPath();
    CContentManager* manager = getTextManager();
    // Without a manager the full source path is returned unchanged.
    return manager ? manager->getRelativePath(path) : StringW(path);
}

String CPropertyDataContent::toText() const
{
    String narrow;
    // The narrow form is derived from the wide one, so both forms come from the same path.
    const StringW wide = toWideText();
    narrow.assignFromWide(wide.c_str(), s32(wide.length()));
    return narrow;
}

void CPropertyDataContent::fromText(const String& text)
{
    StringW wide;
    // Widened, then handled by the class's own fromWideText, so narrow and wide text load the same
    // way.
    wide.assignFromNarrow(text.c_str(), s32(text.length()));
    fromWideText(wide);
}

bool CPropertyDataContent::equals(const CPropertyData* other) const
{
    const CPropertyDataContent* same = sameClass<CPropertyDataContent>(this, other);
    // This compares identity, not paths: two values read from one path are equal only if the
    // manager gave back the same object.
    return same && same->object == object;
}

// --- file path ------------------------------------------------------------------------------------

const StringW& CPropertyDataFilePath::getTypeName() const
{
    // A function-local static, built once and shared by every value of the class.
    static const StringW name(u"filePath");
    return name;
}

const StringW& CPropertyDataFilePath::getClassName() const
{
    static const StringW name(u"CPropertyDataFilePath");
    return name;
}

PropertyRef CPropertyDataFilePath::clone() const
{
    // The copy keeps the original's owner and holds the same object, counted once more.
    CPropertyDataFilePath* copy = new CPropertyDataFilePath(owner);
    copy->take(object);
    return PropertyRef(copy);
}

void CPropertyDataFilePath::fromWideText(const StringW& text)
{
    if (!owner || text.empty())
        return;
    // The text is made absolute through the owner and wrapped in a new CFilePath; nothing is
    // loaded from disk.
    CFilePath* path = new CFilePath(ContentRef(owner, owner->getFullPath(text)));
    take(path);
    // take added the value's reference, so the reference from creation is released here.
    path->drop();
}

CFilePath* CPropertyDataFilePath::getFilePath() const
{
    return contentAs<CFilePath>(object);
}

void CPropertyDataFilePath::setFilePath(CFilePath* filePath)
{
    take(filePath);
}

CContentManager* CPropertyDataFilePath::getTextManager() const
{
    // Text is made relative to the manager the path object came from, which take also makes the
    // owner.
    return object ? object->getSource().owner : nullptr;
}

bool CPropertyDataContent::lerpStepped(const CPropertyDataContent* target, CPropertyDataContent* result,
                                       f32 t) const
{
    if (!target || !result)
        return false;
    // For example, t = 0.99 keeps this value's object, and t = 1 or more switches to the target's.
    CContentObject* picked = t >= 1.0f ? target->object : object;
    // Returning false when result already holds the pick lets callers skip needless updates.
    if (result->object == picked)
        return false;
    result->take(picked);
    return true;
}

// --- font -----------------------------------------------------------------------------------------

const StringW& CPropertyDataFont::getTypeName() const
{
    static const StringW name(u"font");
    return name;
}

const StringW& CPropertyDataFont::getClassName() const
{
    static const StringW name(u"CPropertyDataFont");
    return name;
}

PropertyRef CPropertyDataFont::clone() const
{
    // The copy starts without owner and take gives it the object's manager. Copying an empty font
    // therefore yields a value that ignores text.
    CPropertyDataFont* copy = new CPropertyDataFont(nullptr);
    copy->take(object);
    return PropertyRef(copy);
}

void CPropertyDataFont::fromWideText(const StringW& text)
{
    // Without owner, text is ignored and the value stays as it was.
    if (owner)
        loadAndTake(CFont::kContentType, text);
}

bool CPropertyDataFont::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    return lerpStepped(sameClass<CPropertyDataFont>(this, to), sameClass<CPropertyDataFont>(this, out), t);
}

CFont* CPropertyDataFont::getFont() const
{
    return contentAs<CFont>(object);
}

void CPropertyDataFont::setFont(CFont* font)
{
    take(font);
}

// --- sound ----------------------------------------------------------------------------------------

const StringW& CPropertyDataSound::getTypeName() const
{
    static const StringW name(u"sound");
    return name;
}

const StringW& CPropertyDataSound::getClassName() const
{
    static const StringW name(u"CPropertyDataSound");
    return name;
}

PropertyRef CPropertyDataSound::clone() const
{
    CPropertyDataSound* copy = new CPropertyDataSound(nullptr);
    copy->take(object);
    return PropertyRef(copy);
}

void CPropertyDataSound::fromWideText(const StringW& text)
{
    if (owner)
        loadAndTake(ContentType::Sound, text);
}

bool CPropertyDataSound::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    return lerpStepped(sameClass<CPropertyDataSound>(this, to), sameClass<CPropertyDataSound>(this, out), t);
}

void CPropertyDataSound::setSound(CContentObject* sound)
{
    take(sound && sound->getContentType() == ContentType::Sound ? sound : nullptr);
}

// --- atlas texture --------------------------------------------------------------------------------

CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture()
{
    // Frame references are released here; the base destructor then releases the held texture.
    clearFrames();
}

const StringW& CPropertyDataAtlasTexture::getTypeName() const
{
    static const StringW name(u"atlasTexture");
    return name;
}

const StringW& CPropertyDataAtlasTexture::getClassName() const
{
    static const StringW name(u"CPropertyDataAtlasTexture");
    return name;
}

void CPropertyDataAtlasTexture::clearFrames()
{
    // Entries may be null for frames that did not load.
    for (CAtlasTexture* frame : frames)
        if (frame)
            frame->drop();
    frames.clear();
}

PropertyRef CPropertyDataAtlasTexture::clone() const
{
    CPropertyDataAtlasTexture* copy = new CPropertyDataAtlasTexture(owner);
    copy->take(object);
    for (CAtlasTexture* frame : frames)
    {
        // Each copied frame gets its own reference, so the copy and the original release their
        // lists independently.
        if (frame)
            frame->grab();
        copy->frames.append(frame);
    }
    return PropertyRef(copy);
}

void CPropertyDataAtlasTexture::fromWideText(const StringW& text)
{
    if (!owner || text.empty())
        return;
    loadAndTake(CAtlasTexture::kContentType, text);
}

CAtlasTexture* CPropertyDataAtlasTexture::getTexture() const
{
    return contentAs<CAtlasTexture>(object);
}

void CPropertyDataAtlasTexture::setTexture(CAtlasTexture* texture)
{
    take(texture);
}

CContentManager* CPropertyDataAtlasTexture::getTextManager() const
{
    return object ? object->getSource().owner : nullptr;
}

void CPropertyDataAtlasTexture::prepareInterpolation(const CPropertyData* to)
{
    const CPropertyDataAtlasTexture* target = sameClass<CPropertyDataAtlasTexture>(this, to);
    CAtlasTexture* from = getTexture();
    CAtlasTexture* last = target ? target->getTexture() : nullptr;
    // When either texture is missing, the previous frame list is kept untouched.
    if (!from || !last)
        return;
    clearFrames();
    const s32 first = from->getFrameNumber();
    const s32 end = last->getFrameNumber();
    // Unnumbered textures (-1) or equal numbers leave the list empty, and lerp then loads any
    // frame it needs by name.
    if (first == -1 || end == -1 || first == end)
        return;
    CContentManager* manager = from->getSource().owner;
    // Both ends are included: frames 3 to 6 give entries 3, 4, 5, 6, and frames 5 to 2 give 5, 4,
    // 3, 2. So entry k is frame first + k * step.
    const s32 step = end > first ? 1 : -1;
    for (s32 n = first;; n += step)
    {
        // The list keeps each loaded frame's reference until clearFrames. A missing manager or a
        // failed load stores null, so later entries keep their positions.
        frames.append(manager ? loadContentAs<CAtlasTexture>(manager, from->getFrameName(n), false)
                              : nullptr);
        if (n == end)
            break;
    }
}

bool CPropertyDataAtlasTexture::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const CPropertyDataAtlasTexture* target = sameClass<CPropertyDataAtlasTexture>(this, to);
    CPropertyDataAtlasTexture* result = sameClass<CPropertyDataAtlasTexture>(this, out);
    if (!target || !result)
        return false;

    CAtlasTexture* from = getTexture();
    CAtlasTexture* last = target->getTexture();
    CContentObject* picked = nullptr;
    CAtlasTexture* loaded = nullptr;
    // A t of 1 or more jumps to the target's object, whatever its frame number.
    if (t >= 1.0f)
        picked = target->object;
    else if (from && last && from->getFrameNumber() != -1 && last->getFrameNumber() != -1)
    {
        const s32 span = last->getFrameNumber() - from->getFrameNumber();
        // For example, frames 3 to 7 with t = 0.6 give span 4 and offset trunc(2.4) = 2, so entry
        // 2, which is frame 5, is picked.
        const f32 offset = std::trunc(t * f32(span));
        // |offset| <= |span| < 10000 for t in [-1, 1); anything further is no frame of this animation.
        const s32 d = std::fabs(offset) <= 10000.0f ? s32(offset) : 0;
        const u32 index = u32(d < 0 ? -d : d);
        // The list runs from this frame towards to's: an offset the other way is not in it.
        const bool sameWay = d == 0 || (d > 0) == (span > 0);
        if (sameWay && index < frames.getSize() && frames[index])
            picked = frames[index];
        else
        {
            CContentManager* manager = from->getSource().owner;
            if (manager)
                loaded = loadContentAs<CAtlasTexture>(manager, from->getFrameName(from->getFrameNumber() + d),
                                                      false);
            picked = loaded;
        }
    }
    else
        picked = object;

    bool changed = false;
    // changed reports only a real switch of the held object.
    if (result->object != picked)
    {
        result->take(picked);
        changed = true;
    }
    if (loaded)
        loaded->drop();
    return changed;
}

// --- makers and readers ---------------------------------------------------------------------------

PropertyRef makeAtlasTextureValue(CAtlasTexture* texture)
{
    // Made without owner, setTexture gives the value the texture's manager. A null texture leaves
    // a value with no owner, which ignores text.
    CPropertyDataAtlasTexture* value = new CPropertyDataAtlasTexture(nullptr);
    value->setTexture(texture);
    return PropertyRef(value);
}

PropertyRef makeFontValue(CFont* font)
{
    CPropertyDataFont* value = new CPropertyDataFont(nullptr);
    value->setFont(font);
    return PropertyRef(value);
}

PropertyRef makeFilePathValue(CFilePath* filePath)
{
    CPropertyDataFilePath* value = new CPropertyDataFilePath(nullptr);
    value->setFilePath(filePath);
    return PropertyRef(value);
}

PropertyRef makeSoundValue(CContentObject* sound)
{
    CPropertyDataSound* value = new CPropertyDataSound(nullptr);
    value->setSound(sound);
    return PropertyRef(value);
}

CAtlasTexture* getAtlasTextureValue(const CPropertyData* value)
{
    // The type id is checked before the cast, so a value of any other property type gives null.
    return value && value->getTypeId() == PROPERTY_ATLAS_TEXTURE
               ? static_cast<const CPropertyDataAtlasTexture*>(value)->getTexture()
               : nullptr;
}

CFont* getFontValue(const CPropertyData* value)
{
    return value && value->getTypeId() == PROPERTY_FONT
               ? static_cast<const CPropertyDataFont*>(value)->getFont()
               : nullptr;
}

CFilePath* getFilePathValue(const CPropertyData* value)
{
    return value && value->getTypeId() == PROPERTY_FILE_PATH
               ? static_cast<const CPropertyDataFilePath*>(value)->getFilePath()
               : nullptr;
}

CContentObject* getSoundValue(const CPropertyData* value)
{
    return value && value->getTypeId() == PROPERTY_SOUND
               ? static_cast<const CPropertyDataSound*>(value)->getSound()
               : nullptr;
}

void registerContentPropertyTypes(CPropertyTypeRegistry* registry)
{
    // A null registry is ignored.
    if (!registry)
        return;
    // Each creator makes an empty value whose owner is the manager passed when it is created.
    registry->registerType(u"font",
                           [](CContentManager* owner) { return PropertyRef(new CPropertyDataFont(owner)); });
    registry->registerType(u"atlasTexture", [](CContentManager* owner)
                           { return PropertyRef(new CPropertyDataAtlasTexture(owner)); });
    registry->registerType(u"filePath", [](CContentManager* owner)
                           { return PropertyRef(new CPropertyDataFilePath(owner)); });
    registry->registerType(u"sound",
                           [](CContentManager* owner) { return PropertyRef(new CPropertyDataSound(owner)); });
}
