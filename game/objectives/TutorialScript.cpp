/*
 * Builds a tutorial script in memory from an XML reader: the list reads each "Hint" element into a
 * step, and the step reads its flags from attributes and its content from child elements. The
 * helper readChildren walks one element's children and lets each reader pick the ones it knows.
 * When the document ends early, that result bubbles up through every reader, and the partly read
 * step is still kept. The steps' actions are started, updated and polled by the code that runs the
 * script, and makeMessage builds a one-step script without a document.
 */
#include "game/objectives/TutorialScript.h"

#include "engine/core/Logger.h"
#include "engine/io/XMLReader.h"
#include "engine/property/PropertyData.h"
#include "game/shell/ConfigReading.h"

#include <cmath>

namespace
{
// The document name passed to every logConfigProblem call in this file.
const char* const kDocument = "tutorial script";

// Calls onChild (false: the document ended inside the child) for every element start up to the
// end tag of the element the reader stands on. An element in the empty form has no end tag and
// no children, so nothing is read and the elements after it stay for the caller. False when the
// document ends first.
template <typename OnChild> bool readChildren(IXMLReader& reader, OnChild onChild)
{
    // An element in the empty form, or a reader not on an element start, counts as fully read with
    // no children.
    if (reader.getNodeType() != XmlNodeType::Element || reader.isEmptyElement())
        return true;
    const StringW name = reader.getNodeName();
    // Every element start at any depth reaches onChild, so the children of an element the callback
    // ignores are offered to it too.
    while (reader.read())
    {
        const XmlNodeType type = reader.getNodeType();
        // The end tag is matched by name only, which stops the walk at the end of the element the
        // reader stood on.
        if (type == XmlNodeType::ElementEnd && reader.getNodeName() == name)
            return true;
        if (type == XmlNodeType::Element && !onChild())
            return false;
    }
    // Reached only when read() runs out before the end tag.
    logConfigProblem(kDocument, name, "the document ends inside the element; what was read is kept");
    return false;
}

const StringW& valueOf(const IXMLReader& reader)
{
    return reader.getAttributeValue(StringW(u"Value"));
}

Vector3 vectorOf(const IXMLReader& reader, const char16_t* attribute)
{
    return parseVector3dW(reader.getAttributeValue(StringW(attribute)).c_str());
}

Vector2 pairOf(const IXMLReader& reader, const char16_t* attribute)
{
    return parseVector2dW(reader.getAttributeValue(StringW(attribute)).c_str());
}
} // namespace

f32 normalizeArrowAngle(f32 degrees)
{
    // NaN and infinities become 0, so an arrow with a bad angle is still drawn.
    if (!std::isfinite(degrees))
        return 0.0f;
    // A remainder rather than steps of 360: a huge angle is not changed by one step.
    f32 angle = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input; for example -90 gives -90, and adding 360 makes it 270.
    if (angle < 0.0f)
        angle += 360.0f;
    // A whole turn keeps its sign: 720 gives 360, while 0 and -360 give 0.
    if (angle == 0.0f)
        return degrees > 0.0f ? 360.0f : 0.0f;
    return angle;
}

bool GTutorialHint::readXML(IXMLReader& reader)
{
    // The flags come from attributes of the "Hint" element itself; the other fields come from its
    // child elements.
    Tip = readFlagAttribute(reader, StringW(u"Tip"));
    MessageBox = readFlagAttribute(reader, StringW(u"MessageBox"));
    Brunhale = readFlagAttribute(reader, StringW(u"Brunhale"));
    Quest = readFlagAttribute(reader, StringW(u"Quest"));
    Darkening = readFlagAttribute(reader, StringW(u"Darkening"));
    SmallWindow = readFlagAttribute(reader, StringW(u"SmallWindow"));
    ObjectiveComplete = readFlagAttribute(reader, StringW(u"ObjectiveComplete"));
    ObjectiveName = reader.getAttributeValue(StringW(u"ObjectiveName"));
    // Each child element is handled by name, and unknown names are passed over; the lambda returns
    // false only when a nested Actions or Arrows read hits the end of the document.
    return readChildren(reader, [&] {
        const StringW& name = reader.getNodeName();
        if (name == u"Position")
            Position = vectorOf(reader, u"Value");
        else if (name == u"PositionQuest")
            PositionQuest = vectorOf(reader, u"Value");
        else if (name == u"TextPosition")
            TextPosition = vectorOf(reader, u"Value");
        else if (name == u"TextPositionQuest")
            TextPositionQuest = vectorOf(reader, u"Value");
        else if (name == u"Hole")
        {
            // One "Hole" element gives both the centre and the size of the darkening hole.
            holeCenter = pairOf(reader, u"Position");
            holeSize = pairOf(reader, u"Size");
        }
        else if (name == u"Text")
            Text.append(valueOf(reader));
        else if (name == u"TextQuest")
            TextQuest.append(valueOf(reader));
        else if (name == u"GroundVisible")
            GroundVisible = readFlagAttribute(reader, StringW(u"Value"));
        else if (name == u"ImageFilename")
            ImageFilename = String(valueOf(reader).c_str());
        else if (name == u"Actions")
            return readActions(reader);
        else if (name == u"Arrows")
            return readArrows(reader);
        else if (name == u"BrunhaleState")
            BrunhaleState = valueOf(reader);
        else if (name == u"BrunhaleAlign")
            BrunhaleAlign = valueOf(reader);
        else if (name == u"WindowAlign")
            WindowAlign = valueOf(reader);
        else if (name == u"CharacterLeft")
            CharacterLeft = valueOf(reader);
        else if (name == u"CharacterRight")
            CharacterRight = valueOf(reader);
        else if (name == u"IsTutorial")
            IsTutorial = true;
        return true;
    });
}

bool GTutorialHint::readActions(IXMLReader& reader)
{
    return readChildren(reader, [&] {
        // Children with other names are passed over.
        if (reader.getNodeName() != u"Action")
            return true;
        const StringW& type = reader.getAttributeValue(StringW(u"Type"));
        RefPtr<GTutorialAction> action(createTutorialAction(type));
        // A Type that createTutorialAction does not know is skipped with a log line, and the steps
        // after it still load.
        if (!action)
        {
            logConfigProblem(kDocument, StringW(u"Action"), "unknown Type, the action is passed over");
            return true;
        }
        action->readXML(reader);
        actions.append(action);
        return true;
    });
}

bool GTutorialHint::readArrows(IXMLReader& reader)
{
    return readChildren(reader, [&] {
        if (reader.getNodeName() != u"Arrow")
            return true;
        TutorialArrow arrow;
        arrow.position = vectorOf(reader, u"Position");
        // A missing or non-finite Rotation is read as 0, then brought into 0..360 and stored as a
        // turn about the z axis.
        const f32 angle = readFiniteFloatAttribute(reader, StringW(u"Rotation"), 0.0f, kDocument);
        arrow.rotation = Vector3(0.0f, 0.0f, normalizeArrowAngle(angle));
        arrows.append(arrow);
        return true;
    });
}

void GTutorialHint::startActions(CEventListener* target)
{
    for (const RefPtr<GTutorialAction>& action : actions)
        action->start(target);
}

void GTutorialHint::updateActions(s32 elapsedMs)
{
    for (const RefPtr<GTutorialAction>& action : actions)
        action->update(elapsedMs);
}

bool GTutorialHint::isDone(GGameLevelScene* level) const
{
    // With a level scene, a step that names an objective and is flagged ObjectiveComplete counts
    // as done at once, whatever its actions say.
    if (level && !ObjectiveName.empty() && ObjectiveComplete)
        return true;
    // Otherwise one finished action is enough to end the step; a step with no actions is never
    // done.
    for (const RefPtr<GTutorialAction>& action : actions)
        if (action->isDone())
            return true;
    return false;
}

bool GTutorialHint::waitsForNoPress() const
{
    for (const RefPtr<GTutorialAction>& action : actions)
    {
        const s32 kind = action->kind();
        // Any action of kind 1, 4 or 5 makes the result false; a step without actions gives true.
        if (kind == 1 || kind == 4 || kind == 5)
            return false;
    }
    return true;
}

bool GTutorialHintList::readXML(IXMLReader& reader)
{
    // The old steps are dropped even when the document turns out to be empty.
    hints.clear();
    while (reader.read())
    {
        // Hint elements are picked up anywhere before the Tutorial end tag, and other elements are
        // passed over.
        if (isElementEnd(reader, u"Tutorial"))
            return true;
        if (!isElementStart(reader, u"Hint"))
            continue;
        RefPtr<GTutorialHint> hint(new GTutorialHint());
        const bool complete = hint->readXML(reader);
        // The step is appended before the completeness check, so a step cut short by the end of
        // the document is kept.
        hints.append(hint);
        if (!complete)
            return false;
    }
    // A document that runs out without a Tutorial end tag still gives true.
    return true;
}

void GTutorialHintList::makeMessage(const StringW& text)
{
    RefPtr<GTutorialHint> hint(new GTutorialHint());
    // The text goes into TextQuest rather than Text.
    hint->Tip = true;
    hint->SmallWindow = true;
    hint->Position = Vector3(0.0f, 0.0f, 1400.0f);
    hint->TextQuest.append(text);
    // The timed action of 7000 ms lets the tip end by itself.
    hint->actions.append(RefPtr<GTutorialAction>(new GTutorialTimedAction(7000)));
    hints.append(hint);
}
