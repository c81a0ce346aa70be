// A tutorial script in memory: the "Hint" steps of a "Tutorial" document in the order they run,
// each with what it shows and the actions it waits for.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "game/objectives/TutorialActions.h"

class CEventListener;
class GGameLevelScene;
class IXMLReader;

struct TutorialArrow
{
    Vector3 position;
    Vector3 rotation; // (0, 0, degrees in 0..360)
};

// The arrow's angle brought into 0..360 (a positive whole turn stays 360); 0 for one not finite.
f32 normalizeArrowAngle(f32 degrees);

class GTutorialHint : public virtual CRefCounted
{
public:
    // Reads the step from its "Hint" element. False when the document ended inside it; what was
    // read stays.
    bool readXML(IXMLReader& reader);
    // From the "Actions" and "Arrows" elements; false likewise.
    bool readActions(IXMLReader& reader);
    bool readArrows(IXMLReader& reader);

    void startActions(CEventListener* target);
    void updateActions(s32 elapsedMs);
    // With a level scene a completed objective named by the step ends it; else the first action
    // that is done does.
    bool isDone(GGameLevelScene* level) const;
    // True when no action waits for a press or a time.
    bool waitsForNoPress() const;

    bool Tip = false;
    bool MessageBox = false;
    bool Brunhale = true;
    bool Quest = false;
    bool Darkening = false;
    bool SmallWindow = false;
    bool ObjectiveComplete = false;
    StringW ObjectiveName;
    bool GroundVisible = true;
    bool IsTutorial = false;
    Vector3 Position;
    Vector3 PositionQuest;
    Vector3 TextPosition;
    Vector3 TextPositionQuest;
    Array<StringW> Text;
    Array<StringW> TextQuest;
    StringW BrunhaleState;
    StringW BrunhaleAlign;
    StringW WindowAlign;
    StringW CharacterLeft;
    StringW CharacterRight;
    String ImageFilename; // kept, never shown
    Vector2 holeCenter;
    Vector2 holeSize;
    Array<TutorialArrow> arrows;
    Array<RefPtr<GTutorialAction>> actions;
};

class GTutorialHintList : public virtual CRefCounted
{
public:
    // Replaces the steps with those of the document. A document that ends early keeps the steps
    // read so far, with a log line; false then.
    bool readXML(IXMLReader& reader);
    // Appends a small tip of the text that closes itself after 7 s.
    void makeMessage(const StringW& text);

    u32 getCount() const { return hints.getSize(); }
    // Null at or beyond the count.
    GTutorialHint* getHint(u32 index) const { return index < hints.getSize() ? hints[index].get() : nullptr; }

private:
    Array<RefPtr<GTutorialHint>> hints;
};
