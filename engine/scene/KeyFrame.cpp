// KeyFrame: timed keys of property values, advanced by the scene scheduler.
#include "engine/scene/KeyFrame.h"

#include "engine/core/Random.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertyObject.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"

#include <cmath>

namespace
{
// Names of the XML elements and attributes that readXml reads and writeXml writes. On a key, t is
// its time in milliseconds after the previous key, g is the index of the key to jump to once this
// key is reached, and i is the curve into this key (-1 holds the previous key's values, 0 is
// linear, a higher number picks an easing).
const StringW kKeyElement(u"KeyFrame");
const StringW kPropertiesElement(u"Properties");
const StringW kPeriod(u"Period");
const StringW kTimeSpeed(u"TimeSpeed");
const StringW kTimeShift(u"TimeShift");
const StringW kDummy(u"Dummy");
const StringW kT(u"t");
const StringW kG(u"g");
const StringW kI(u"i");

// "Value" followed by the index of a key's value: the attribute that holds it.
StringW valueAttribute(u32 index)
{
    StringW attribute(u"Value");
    // For example, index 3 gives "Value3".
    attribute.append(index);
    return attribute;
}

// The index n of an attribute named exactly as valueAttribute(n) names it (no sign, no leading
// zero), or -1.
s64 valueAttributeIndex(const StringW& name)
{
    // This is the length of "Value". Up to ten digits are accepted, so "Value" alone and "Value07"
    // give -1, and "Value12" gives 12.
    constexpr u32 kPrefix = 5;
    const u32 length = name.length();
    if (length <= kPrefix || length > kPrefix + 10 || name[0] != u'V' || name[1] != u'a' || name[2] != u'l' ||
        name[3] != u'u' || name[4] != u'e' || (name[kPrefix] == u'0' && length > kPrefix + 1))
        return -1;
    s64 index = 0;
    for (u32 k = kPrefix; k < length; ++k)
    {
        if (name[k] < u'0' || name[k] > u'9')
            return -1;
        index = index * 10 + (name[k] - u'0');
    }
    // Ten digits can exceed u32 (for example "Value9999999999"), but they cannot overflow the s64
    // sum, so the range is checked only here.
    return index <= 0xFFFFFFFFll ? index : -1;
}

s32 intAttribute(IXMLReader* reader, s32 index, s32 defaultValue)
{
    // A negative index marks an attribute that was not found, so the default is used.
    return index < 0 ? defaultValue : reader->getAttributeValueAsInt(u32(index), defaultValue);
}

// Whole milliseconds of a time, truncated; times that are negative or not numbers count as 0.
u32 wholeMs(f32 time)
{
    // The negated comparison also sends NaN to 0. For example, 12.9 gives 12 and -3 gives 0.
    if (!(time > 0.0f))
        return 0;
    // Times at or above the u32 range saturate instead of overflowing the cast.
    if (time >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return static_cast<u32>(time);
}

} // namespace

bool lerpPropertyValues(const CPropertyData* from, const CPropertyData* to, CPropertyData* out, f32 t)
{
    // On a null input nothing is written and false is returned. applyInterpolated reads the result
    // as "out changed" and only then passes out to the target.
    if (!from || !to || !out)
        return false;
    return from->lerp(to, out, t);
}

bool interpolatePropertyValues(const CPropertyData* from, const CPropertyData* to, CPropertyData* out, f32 t,
                               u32 easingIndex, f32 p1, f32 p2)
{
    if (!from || !to || !out)
        return false;
    return from->interpolate(to, out, t, easingIndex, p1, p2);
}

KeyFrame::KeyFrame() = default;

KeyFrame::~KeyFrame()
{
    // The property set owns one reference, taken by readXml or clone.
    if (values)
        values->drop();
}

const StringW& KeyFrame::getClassName() const
{
    static const StringW className("KeyFrame");
    return className;
}

const StringW& KeyFrame::getTypeName() const
{
    return getClassName();
}

s32 KeyFrame::getTypeId() const
{
    return TypeId;
}

bool KeyFrame::isKindOf(s32 id) const
{
    return id == TypeId || Base::isKindOf(id);
}

void KeyFrame::setTarget(BaseNode* node)
{
    target = node;
    // Without a target or values, the indices are not rebuilt and the playback position stays
    // where it is.
    if (!target || !values)
        return;
    // This maps each value of the set to a property index on the target; -1 means the target has
    // no such property.
    propertyIndices.build(target, values);
    currentKey = 0;
    keyTime = 0.0f;
}

s32 KeyFrame::jumpOf(u32 k) const
{
    s32 g = keys[k].g;
    // A jump to a key that does not exist (a damaged file) is no jump.
    if (Dummy || g < 0 || static_cast<u32>(g) >= keys.getSize())
        return -1;
    return g;
}

bool KeyFrame::advance()
{
    // The key walk consumes each next key's t while keyTime covers it. It returns true when a
    // backward jump was taken, that is, when a loop completed a round.
    bool wrapped = false;
    // The last jump taken: from which key and with how much time left. A second jump from the
    // same key tells how long one round of that loop takes; a round that takes no time would
    // never end, and long rounds are skipped whole instead of walked one by one.
    s32 lastJumpFrom = -1;
    f32 lastJumpTime = 0.0f;
    u32 idleJumps = 0;
    while (currentKey + 1 < keys.getSize() && keyTime >= static_cast<f32>(keys[currentKey + 1].t))
    {
        u32 t = keys[currentKey + 1].t;
        keyTime -= static_cast<f32>(t);
        currentKey += 1;
        if (t > 0)
            idleJumps = 0;
        // After a jump, currentKey becomes g and the next comparison is against key g+1. The time
        // of key g itself is not consumed again.
        s32 g = jumpOf(currentKey);
        if (g < 0)
            continue;
        wrapped = wrapped || static_cast<u32>(g) < currentKey;
        if (lastJumpFrom == static_cast<s32>(currentKey))
        {
            f32 round = lastJumpTime - keyTime;
            if (!(round > 0.0f))
            {
                // No time passed in a whole round: stay at the loop's start.
                currentKey = static_cast<u32>(g);
                keyTime = 0.0f;
                break;
            }
            // For example, with t = 0, 100, 100 and g = 0 on key 2, starting at 450: the first
            // jump leaves 250 and the second leaves 50. The round is 250 - 50 = 200, so keyTime
            // becomes fmod(50, 200) = 50, and the walk stops on key 0 with 50 left.
            keyTime = std::fmod(keyTime, round);
        }
        // Jumps between several keys that take no time at all also end.
        if (++idleJumps > keys.getSize())
        {
            currentKey = static_cast<u32>(g);
            keyTime = 0.0f;
            break;
        }
        lastJumpFrom = static_cast<s32>(currentKey);
        lastJumpTime = keyTime;
        currentKey = static_cast<u32>(g);
    }
    return wrapped;
}

void KeyFrame::seek(f32 time, bool apply)
{
    if (time == 0.0f)
    {
        // A time of 0 means start from TimeShift. A negative TimeShift starts at a random point
        // from 1 to the sum of all key times (including key 0's), clamped to s32. If no generator
        // is available, the start is 1.
        time = static_cast<f32>(TimeShift);
        if (time < 0.0f)
        {
            u64 sum = 0;
            for (const Key& key : keys)
                sum += key.t;
            if (sum > 0)
            {
                CRandom* generator = random ? random : getSharedRandom();
                s32 top = sum > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<s32>(sum);
                time = generator ? static_cast<f32>(generator->nextIntInRange(1, top)) : 1.0f;
            }
        }
    }
    keyTime = time;
    currentKey = 0;
    advance();
    if (!values || !apply)
        return;
    // Inside a hold, the key just passed is set. Otherwise the values are interpolated. At time 0
    // both paths set key currentKey.
    if (keyTime > 0.0f && currentKey + 1 < keys.getSize() && keys[currentKey + 1].i == -1)
        applyKey(currentKey);
    else
        applyInterpolated(currentKey, wholeMs(keyTime));
}

f32 KeyFrame::getCurrentTime() const
{
    // This adds the t of keys 0 through currentKey to the time into the current segment. After a
    // jump, it measures the position within the key list, not the total elapsed time.
    f32 time = keyTime;
    for (u32 k = 0; k <= currentKey && k < keys.getSize(); ++k)
        time += static_cast<f32>(keys[k].t);
    return time;
}

u32 KeyFrame::getDuration() const
{
    u32 duration = 0;
    // Key 0's t is not counted, and jumps are ignored.
    for (u32 k = 1; k < keys.getSize(); ++k)
        duration += keys[k].t;
    return duration;
}

bool KeyFrame::stop(bool finish, bool report)
{
    // Finishing leaves the target at the last key's values unless playback is already on that key.
    if (finish && !keys.isEmpty() && currentKey + 1 < keys.getSize())
        applyKey(keys.getSize() - 1);
    return Base::stop(finish, report);
}

bool KeyFrame::onTimer(u32 elapsedMs)
{
    // Returning true keeps the timer scheduled. Without a target or scheduler, or with no elapsed
    // time, nothing changes.
    if (!target || !getScheduler() || elapsedMs == 0)
        return true;
    u32 previous = currentKey;
    // TimeSpeed scales the elapsed time. For example, 0.5 makes 40 ms count as 20.
    keyTime += TimeSpeed * static_cast<f32>(elapsedMs);
    bool wrapped = advance();
    bool keep = true;
    if (currentKey + 1 < keys.getSize())
    {
        // A hold sets the key just reached once; otherwise the values follow the time, which for
        // a hold within its first millisecond is the key's own value.
        if (keys[currentKey + 1].i == -1 && currentKey != previous)
            applyKey(currentKey);
        else
            applyInterpolated(currentKey, wholeMs(keyTime));
    }
    else
    {
        // Past the last segment, the last key is applied, the keyframe leaves the scheduler, and
        // false is returned.
        if (!keys.isEmpty())
            applyKey(keys.getSize() - 1);
        setScheduler(nullptr);
        keep = false;
    }
    // The finish is reported both for each completed loop round and for the end. It carries the
    // whole milliseconds left after the key reached, and whether it was a wrap.
    if (running && (wrapped || !keep))
        postFinished(static_cast<s32>(wholeMs(keyTime)), wrapped);
    return keep;
}

void KeyFrame::applyInterpolated(u32 a, u32 m)
{
    if (!values)
        return;
    // m is the whole milliseconds past key a. Past the last key, or at 0, key a itself is applied.
    if (a + 1 >= keys.getSize() || m == 0)
    {
        applyKey(a);
        return;
    }
    u32 d = keys[a + 1].t;
    u32 f = m < d ? m : d;
    // Reaching or passing the segment's length applies the next key exactly.
    if (f == d)
    {
        applyKey(a + 1);
        return;
    }
    s32 curve = keys[a + 1].i;
    // A hold (-1) changes nothing between keys, so the values of key a that were already applied
    // remain.
    if (curve < 0 || !target)
        return;
    // For example, a segment of 200 ms with m = 50 gives t = 0.25.
    f32 t = static_cast<f32>(f) / static_cast<f32>(d);
    const Key& from = keys[a];
    const Key& to = keys[a + 1];
    for (u32 j = 0; j < propertyIndices.getSize() && j < values->getCount(); ++j)
    {
        // Values with no matching target property, or missing from either key, are skipped.
        if (propertyIndices[j] == -1 || j >= from.values.getSize() || j >= to.values.getSize())
            continue;
        // The set's own value serves as the output. It is overwritten in place and then passed to
        // the target.
        PropertyRef out = values->getAt(static_cast<s32>(j));
        bool changed = curve == 0
                           ? lerpPropertyValues(from.values[j].get(), to.values[j].get(), out.get(), t)
                           : interpolatePropertyValues(from.values[j].get(), to.values[j].get(), out.get(), t,
                                                       static_cast<u32>(curve), 0.0f, 0.0f);
        if (changed)
            target->setPropertyByIndex(propertyIndices[j], out);
    }
}

void KeyFrame::applyKey(u32 a)
{
    if (!target || !values || a >= keys.getSize())
        return;
    const Key& key = keys[a];
    for (u32 j = 0; j < propertyIndices.getSize() && j < values->getCount(); ++j)
    {
        if (propertyIndices[j] == -1 || j >= key.values.getSize() || !key.values[j])
            continue;
        // A clone is stored rather than the key's value because applyInterpolated later writes
        // into the stored value. Storing the key's own object would overwrite that key.
        values->setAt(static_cast<s32>(j), clonePropertyValue(key.values[j].get()));
        target->setPropertyByIndex(propertyIndices[j], values->getAt(static_cast<s32>(j)));
    }
}

void KeyFrame::clearKeys()
{
    // keys only view slices of keyValues, so both are cleared together.
    keys.clear();
    keyValues.clear();
    propertyIndices.clear();
    if (values)
        values->drop();
    values = nullptr;
    currentKey = 0;
    keyTime = 0.0f;
}

void KeyFrame::readXml(IXMLReader* reader, BaseNode*, CContentManager* contentManager,
                       const StringW& elementName)
{
    clearKeys();
    if (!reader)
        return;
    {
        static const StringW* const names[4] = {&kPeriod, &kTimeSpeed, &kTimeShift, &kDummy};
        s32 found[4];
        findFirstAttributes(reader, names, found);
        // The defaults are a period of 20, a TimeSpeed of 1 and a TimeShift of 0. Dummy is set
        // only when its value is 1.
        setInterval(static_cast<u32>(intAttribute(reader, found[0], 20)));
        TimeSpeed = found[1] < 0 ? 1.0f : reader->getAttributeValueAsFloat(u32(found[1]), 1.0f);
        TimeShift = intAttribute(reader, found[2], 0);
        Dummy = intAttribute(reader, found[3], 0) == 1;
    }
    // Per key value, the index of its attribute; on the stack for the usual few values.
    constexpr u32 kInlineValues = 16;
    s32 inlineValueAttributes[kInlineValues];
    Array<s32> moreValueAttributes;
    if (!reader->isEmptyElement())
    {
        while (reader->read())
        {
            XmlNodeType type = reader->getNodeType();
            if (type == XmlNodeType::ElementEnd && reader->getNodeName() == elementName)
                break;
            if (type != XmlNodeType::Element)
                continue;
            const StringW& element = reader->getNodeName();
            if (element == kPropertiesElement)
            {
                // A Dummy keyframe ignores the Properties element, so its keys carry no values.
                if (Dummy)
                    continue;
                CPropertySet* set = new CPropertySet(contentManager);
                set->readXml(reader, true, kPropertiesElement);
                if (values)
                    values->drop();
                // The number and types of each key's values come from the set read most recently.
                // A key read before any Properties element gets no values.
                values = set;
            }
            else if (element == kKeyElement)
            {
                // Filled in place: a copy would copy its values too.
                keys.append(Key());
                Key& key = keys.getLast();
                const u32 valueCount = values ? values->getCount() : 0;
                s32* valueAttributes = inlineValueAttributes;
                if (valueCount > kInlineValues)
                {
                    moreValueAttributes.clear();
                    moreValueAttributes.reallocate(valueCount);
                    for (u32 j = 0; j < valueCount; ++j)
                        moreValueAttributes.append(-1);
                    valueAttributes = moreValueAttributes.getData();
                }
                else
                {
                    for (u32 j = 0; j < valueCount; ++j)
                        valueAttributes[j] = -1;
                }
                // The first attribute of a name counts, as a search by name would find it.
                s32 tAttribute = -1;
                s32 gAttribute = -1;
                s32 iAttribute = -1;
                const u32 attributeCount = reader->getAttributeCount();
                for (u32 a = 0; a < attributeCount; ++a)
                {
                    const StringW& attribute = reader->getAttributeName(a);
                    s32* slot = nullptr;
                    if (attribute == kT)
                        slot = &tAttribute;
                    else if (attribute == kG)
                        slot = &gAttribute;
                    else if (attribute == kI)
                        slot = &iAttribute;
                    else if (valueCount > 0)
                    {
                        s64 j = valueAttributeIndex(attribute);
                        if (j >= 0 && j < s64(valueCount))
                            slot = &valueAttributes[j];
                    }
                    // Only the first attribute found for a slot is kept.
                    if (slot && *slot < 0)
                        *slot = s32(a);
                }
                key.t = static_cast<u32>(intAttribute(reader, tAttribute, 0));
                key.g = intAttribute(reader, gAttribute, -1);
                key.i = intAttribute(reader, iAttribute, -1);
                // Curve numbers outside -1 to 30 are treated as a hold.
                if (key.i < -1 || key.i > 30)
                    key.i = -1;
                // Bound to the block once all keys are read: the block moves as it grows.
                key.values = KeyValues(nullptr, valueCount);
                for (u32 j = 0; j < valueCount; ++j)
                {
                    // Each value is a clone of the set's value of that index, parsed from its
                    // attribute. A missing attribute is parsed from the empty string.
                    PropertyRef value = clonePropertyValue(values->getAt(static_cast<s32>(j)).get());
                    if (value)
                        value->fromWideText(valueAttributes[j] < 0
                                                ? getEmptyStringW()
                                                : reader->getAttributeValue(u32(valueAttributes[j])));
                    keyValues.append(value);
                }
            }
        }
    }
    // Binding must come before the loop below, which reads key.values.
    bindKeyValues();
    for (u32 k = 0; k + 1 < keys.getSize(); ++k)
    {
        const Key& from = keys[k];
        const Key& to = keys[k + 1];
        for (u32 j = 0; j < from.values.getSize() && j < to.values.getSize(); ++j)
        {
            if (from.values[j] && to.values[j])
                from.values[j]->prepareInterpolation(to.values[j].get());
        }
    }
    // The indices are rebuilt against the current target, because values may have been replaced.
    propertyIndices.build(target, values);
}

void KeyFrame::writeXml(IXMLWriter* writer, CContentManager*, const StringW& elementName) const
{
    if (!writer)
        return;
    Array<StringW> names;
    Array<StringW> texts;
    names.append(StringW(u"Type"));
    texts.append(getClassName());
    if (!name.isEmpty())
    {
        names.append(StringW(u"Name"));
        texts.append(StringW(name.getName().c_str()));
    }
    // Only attributes that differ from the defaults readXml applies are written. TimeSpeed is
    // compared with a small tolerance.
    if (getInterval() != 20)
    {
        names.append(kPeriod);
        texts.append(StringW(getInterval()));
    }
    if (std::fabs(TimeSpeed - 1.0f) > 0.000001f)
    {
        names.append(kTimeSpeed);
        texts.append(StringW(TimeSpeed));
    }
    if (TimeShift != 0)
    {
        names.append(kTimeShift);
        texts.append(StringW(TimeShift));
    }
    if (Dummy)
    {
        names.append(kDummy);
        texts.append(StringW(u"1"));
    }
    writer->writeElement(elementName.c_str(), false, names, texts);
    writer->writeLineBreak();
    if (values && values->getCount() > 0)
        values->writeXml(writer, false, kPropertiesElement, true);
    for (const Key& key : keys)
    {
        // Keys without values are written only for Dummy keyframes, and those keys are written
        // without values.
        if (key.values.isEmpty() && !Dummy)
            continue;
        names.clear();
        texts.clear();
        names.append(StringW(u"t"));
        texts.append(StringW(key.t));
        if (key.g != -1)
        {
            names.append(StringW(u"g"));
            texts.append(StringW(key.g));
        }
        if (key.i != -1)
        {
            names.append(StringW(u"i"));
            texts.append(StringW(key.i));
        }
        if (!Dummy)
        {
            for (u32 j = 0; j < key.values.getSize(); ++j)
            {
                // Values are written as Value0, Value1 and so on, in the order of the set, which
                // valueAttributeIndex reads back.
                names.append(valueAttribute(j));
                texts.append(propertyToWideText(key.values[j].get()));
            }
        }
        writer->writeElement(kKeyElement.c_str(), true, names, texts);
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
}

// The copy gets no target. Its property indices are built when setTarget is called with a target.
Base* KeyFrame::clone(BaseNode*, BaseNode*) const
{
    KeyFrame* copy = new KeyFrame();
    copy->name = name;
    copy->setInterval(getInterval());
    copy->TimeSpeed = TimeSpeed;
    copy->TimeShift = TimeShift;
    copy->Dummy = Dummy;
    copy->random = random;
    if (values)
        copy->values = values->clone().detach();
    // The copied keys still view the original's block until the clones below are appended and
    // bindKeyValues repoints them.
    copy->keys = keys;
    if (!keyValues.isEmpty())
        copy->keyValues.reallocate(keyValues.getSize());
    for (const PropertyRef& value : keyValues)
        copy->keyValues.append(clonePropertyValue(value.get()));
    copy->bindKeyValues();
    return copy;
}

// Each key's values are consecutive slices of keyValues in key order. For example, two keys of
// three values each get indices 0 to 2 and 3 to 5. This must run after keyValues stops growing,
// because appending can move the block.
void KeyFrame::bindKeyValues()
{
    u32 offset = 0;
    for (Key& key : keys)
    {
        const u32 count = key.values.getSize();
        key.values = KeyValues(keyValues.getData() + offset, count);
        offset += count;
    }
}
