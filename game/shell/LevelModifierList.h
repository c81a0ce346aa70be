// Level modifiers and their list: small rules that each change one level setting (a speed factor,
// an addend or a permission). Lists come from a building description's "LevelModifiers", the
// global configuration's "EndStageModifiers" and the tutorial.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class GLevelConfig;
class IXMLReader;

// The factors, the addend and the permissions a level's modifiers change.
struct GLevelSettings
{
    // The addend's bounds: an order never needs more or fewer workers than this moves.
    static constexpr f32 kWorkersCostLimit = 1000.0f;

    // Factors 1, addend 0, breaking and fire permitted, income delivered.
    void reset() { *this = GLevelSettings(); }

    f32 materialDeliveryTimeFactor = 1.0f;
    f32 workerDeliveryTimeFactor = 1.0f;
    f32 workerSpeedFactor = 1.0f;
    f32 incomeDeliveryTimeFactor = 1.0f;
    bool incomeDeliverySuspended = false;
    f32 workersCostAddend = 0.0f;
    f32 buildTimeFactor = 1.0f;
    bool buildingsCanBreak = true;
    bool buildingsCanCatchFire = true;
    f32 guestsCountFactor = 1.0f;
    f32 randomResourceAppearTimeFactor = 1.0f;
};

class GLevelModifier : public virtual CRefCounted
{
public:
    // Changes the configuration's settings.
    virtual void apply(GLevelConfig& config) const = 0;
    // value = the float attribute "Value" of the element the reader stands on, 0 when absent.
    // False (with a log line) for a value the kind cannot use; the caller then drops the modifier.
    virtual bool read(IXMLReader& reader);

    f32 getValue() const { return value; }
    void setValue(f32 newValue) { value = newValue; }

protected:
    f32 value = 0.0f;
};

// A new modifier (one reference) of the named kind, or null for a name of no kind.
GLevelModifier* createLevelModifier(const StringW& type);

class GLevelModifierList : public virtual CRefCounted
{
public:
    GLevelModifierList() = default;
    ~GLevelModifierList() override;
    GLevelModifierList(const GLevelModifierList&) = delete;
    GLevelModifierList& operator=(const GLevelModifierList&) = delete;

    // Empties the list, then reads up to the end tag of elementName (or the end of the document):
    // each "Modifier" element of a known "Type" becomes a modifier reading its "Value". Nothing is
    // read when the reader stands on elementName written in the empty form.
    void read(IXMLReader* reader, const StringW& elementName);
    // Every modifier in list order.
    void applyAll(GLevelConfig& config) const;
    void clear();

    const Array<GLevelModifier*>& getModifiers() const { return modifiers; }

private:
    Array<GLevelModifier*> modifiers; // one reference each
};
