// The property values that refer to content loaded through the content manager: a file path, a font,
// a sound and an atlas texture. In XML they are written as a path relative to the file being written,
// and reading the path loads the content relative to the file being read.
#pragma once

#include "engine/core/Array.h"
#include "engine/property/PropertyData.h"
#include "engine/property/PropertyObject.h"

class CAtlasTexture;
class CContentManager;
class CContentObject;
class CFilePath;
class CFont;

// What the four classes share: one counted reference to a content object and the content manager
// that text is turned into content through (not counted).
class CPropertyDataContent : public CPropertyData
{
public:
    ~CPropertyDataContent() override;

    // The path of the held object, relative to the path prefix of a content manager when there is one.
    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    // Identity: both hold the same object (two empty values of one class are equal).
    bool equals(const CPropertyData* other) const override;

    CContentObject* getObject() const { return object; }
    CContentManager* getOwner() const { return owner; }

protected:
    explicit CPropertyDataContent(CContentManager* newOwner) : owner(newOwner) {}

    // Holds newObject instead of the current one; a non-null object brings its own manager as owner.
    void take(CContentObject* newObject);
    // The manager whose path prefix the text form is relative to.
    virtual CContentManager* getTextManager() const = 0;
    // Loads content of type through the owner and holds it (or nothing when the load failed).
    void loadAndTake(u32 type, const StringW& path);
    // Stepped interpolation: result holds target's object once t reaches 1, else this one's. False
    // when either is missing (another class) or nothing changed.
    bool lerpStepped(const CPropertyDataContent* target, CPropertyDataContent* result, f32 t) const;

    CContentObject* object = nullptr;
    CContentManager* owner = nullptr;
};

class CPropertyDataFilePath final : public CPropertyDataContent
{
public:
    static constexpr s32 kTypeId = PROPERTY_FILE_PATH;

    explicit CPropertyDataFilePath(CContentManager* owner = nullptr) : CPropertyDataContent(owner) {}

    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }
    PropertyRef clone() const override;
    // An empty text, or a value without owner, changes nothing.
    void fromWideText(const StringW& text) override;
    bool lerp(const CPropertyData*, CPropertyData*, f32) const override { return false; }

    CFilePath* getFilePath() const;
    void setFilePath(CFilePath* filePath);

private:
    CContentManager* getTextManager() const override;
};

class CPropertyDataFont final : public CPropertyDataContent
{
public:
    static constexpr s32 kTypeId = PROPERTY_FONT;

    explicit CPropertyDataFont(CContentManager* owner = nullptr) : CPropertyDataContent(owner) {}

    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }
    PropertyRef clone() const override;
    // Loads the font; an empty text or a failed load leaves the value empty.
    void fromWideText(const StringW& text) override;
    // Switches to to's font once t reaches 1.
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;

    CFont* getFont() const;
    void setFont(CFont* font);

private:
    CContentManager* getTextManager() const override { return owner; }
};

class CPropertyDataSound final : public CPropertyDataContent
{
public:
    static constexpr s32 kTypeId = PROPERTY_SOUND;

    explicit CPropertyDataSound(CContentManager* owner = nullptr) : CPropertyDataContent(owner) {}

    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }
    PropertyRef clone() const override;
    void fromWideText(const StringW& text) override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;

    // A content object of type "isnd", or null.
    CContentObject* getSound() const { return object; }
    // Objects of another content type are refused (the value becomes empty).
    void setSound(CContentObject* sound);

private:
    CContentManager* getTextManager() const override { return owner; }
};

class CPropertyDataAtlasTexture final : public CPropertyDataContent
{
public:
    static constexpr s32 kTypeId = PROPERTY_ATLAS_TEXTURE;

    explicit CPropertyDataAtlasTexture(CContentManager* owner = nullptr) : CPropertyDataContent(owner) {}
    ~CPropertyDataAtlasTexture() override;

    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }
    PropertyRef clone() const override;
    // An empty text, or a value without owner, changes nothing.
    void fromWideText(const StringW& text) override;
    // Frame animation: between two numbered frames of one animation the in-between frames are picked.
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
    // Loads every frame between this value's and to's frame numbers into the frame list.
    void prepareInterpolation(const CPropertyData* to) override;

    CAtlasTexture* getTexture() const;
    void setTexture(CAtlasTexture* texture);
    // Entry k is frame (from + k * step); null for frames that did not load.
    const Array<CAtlasTexture*>& getFrames() const { return frames; }

private:
    CContentManager* getTextManager() const override;
    void clearFrames();

    Array<CAtlasTexture*> frames;
};

// Makers: a new value holding a reference to the object (null allowed), its owner the object's manager.
PropertyRef makeAtlasTextureValue(CAtlasTexture* texture);
PropertyRef makeFontValue(CFont* font);
PropertyRef makeFilePathValue(CFilePath* filePath);
PropertyRef makeSoundValue(CContentObject* sound);

// The held object when value is of that class, else null; no reference added.
CAtlasTexture* getAtlasTextureValue(const CPropertyData* value);
CFont* getFontValue(const CPropertyData* value);
CFilePath* getFilePathValue(const CPropertyData* value);
CContentObject* getSoundValue(const CPropertyData* value);

// Registers "font", "atlasTexture", "filePath" and "sound" in that order; their creators make empty
// values owned by the manager given to them.
class CPropertyTypeRegistry;
void registerContentPropertyTypes(CPropertyTypeRegistry* registry);

// Property-table rows over content fields: accessor rows whose getter returns the raw pointer and
// whose setter takes it (adding its own reference).
template <> struct PropertyField<CAtlasTexture*>
{
    static CAtlasTexture* fromValue(const CPropertyData* value) { return getAtlasTextureValue(value); }
    static PropertyRef toValue(CAtlasTexture* field) { return makeAtlasTextureValue(field); }
};
template <> struct PropertyField<CFont*>
{
    static CFont* fromValue(const CPropertyData* value) { return getFontValue(value); }
    static PropertyRef toValue(CFont* field) { return makeFontValue(field); }
};
template <> struct PropertyField<CFilePath*>
{
    static CFilePath* fromValue(const CPropertyData* value) { return getFilePathValue(value); }
    static PropertyRef toValue(CFilePath* field) { return makeFilePathValue(field); }
};
