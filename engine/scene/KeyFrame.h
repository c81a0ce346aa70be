// Animates property values of its target over time between timed keys: each key holds one value
// per animated property, the time from the previous key, how the values change on the way to it
// (hold, linear or an easing curve) and optionally the key to jump back to (a loop).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/property/PropertyData.h"
#include "engine/scene/ListView.h"
#include "engine/scene/PropertyIndices.h"
#include "engine/scene/StateAnimationItems.h"

class CPropertySet;
class CRandom;

// from->lerp(to, out, t) when all three exist; otherwise false.
bool lerpPropertyValues(const CPropertyData* from, const CPropertyData* to, CPropertyData* out, f32 t);
// from->interpolate(...) when all three exist; otherwise false.
bool interpolatePropertyValues(const CPropertyData* from, const CPropertyData* to, CPropertyData* out, f32 t,
                               u32 easingIndex, f32 p1, f32 p2);

// The values of one key, in the one block its item keeps for all its keys.
using KeyValues = ListView<PropertyRef>;

class KeyFrame : public Base
{
public:
    static constexpr s32 TypeId = 1;

    struct Key
    {
        // One per animated property, in the set's order; empty for a timing-only key.
        KeyValues values;
        // ms from the previous key to this one.
        u32 t = 0;
        // Index of the key to jump to when this one is reached, -1 for none.
        s32 g = -1;
        // -1 hold until the key is reached, 0 linear, 1 to 30 the easing curve.
        s32 i = -1;
    };

    KeyFrame();
    ~KeyFrame() override;
    KeyFrame(const KeyFrame&) = delete;
    KeyFrame& operator=(const KeyFrame&) = delete;

    const StringW& getClassName() const override;
    const StringW& getTypeName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void setTarget(BaseNode* node) override;
    void seek(f32 time, bool apply) override;
    f32 getCurrentTime() const override;
    u32 getDuration() const override;
    bool stop(bool finish, bool report) override;
    void readXml(IXMLReader* reader, BaseNode* sceneManager, CContentManager* contentManager,
                 const StringW& elementName) override;
    void writeXml(IXMLWriter* writer, CContentManager* contentManager,
                  const StringW& elementName) const override;
    Base* clone(BaseNode* node, BaseNode* sceneManager) const override;
    bool onTimer(u32 elapsedMs) override;

    // Sets the values of key a on the target.
    void applyKey(u32 a);
    // Sets the values m ms past key a on the way to key a + 1.
    void applyInterpolated(u32 a, u32 m);

    // Draws the random start of a negative TimeShift; the service registry's generator when null.
    void setRandom(CRandom* generator) { random = generator; }

    const Array<Key>& getKeys() const { return keys; }
    // The time from the previous key to key k; an index past the keys changes nothing.
    void setKeyTime(u32 k, u32 ms)
    {
        if (k < keys.getSize())
            keys[k].t = ms;
    }
    CPropertySet* getValues() const { return values; }
    const PropertyIndices& getPropertyIndices() const { return propertyIndices; }
    u32 getCurrentKey() const { return currentKey; }
    f32 getKeyTime() const { return keyTime; }
    s32 getTimeShift() const { return TimeShift; }
    f32 getTimeSpeed() const { return TimeSpeed; }
    bool isDummy() const { return Dummy; }

private:
    // Moves currentKey on while keyTime covers the next key's time, taking the keys' jumps; true
    // when a jump went back (a loop).
    bool advance();
    void clearKeys();
    // Points each key's values at its part of keyValues, which holds them key after key.
    void bindKeyValues();
    // The jump target of key k, or -1 when it has none that can be taken.
    s32 jumpOf(u32 k) const;

    PropertyIndices propertyIndices;
    Array<Key> keys;
    Array<PropertyRef> keyValues;
    u32 currentKey = 0;
    f32 keyTime = 0.0f;
    CPropertySet* values = nullptr; // one reference
    s32 TimeShift = 0;
    f32 TimeSpeed = 1.0f;
    bool Dummy = false;
    CRandom* random = nullptr; // not a reference
};
