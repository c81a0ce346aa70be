// Level modifiers and their list: small rules that each change one level setting (a speed factor,
// an addend or a permission). Lists come from a building description's "LevelModifiers", the
// global configuration's "EndStageModifiers" and the tutorial.
//
// The modifier kinds belong to the level configuration, above this folder: it installs their
// factory (setLevelModifierCreator). Until then a list reads its element and keeps no modifier.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class GLevelConfig;
class IXMLReader;

class GLevelModifier : public virtual CRefCounted
{
public:
    // Changes the configuration's settings.
    virtual void apply(GLevelConfig& config) const = 0;
    // value = the float attribute "Value" of the element the reader stands on, 0 when absent.
    virtual void read(IXMLReader& reader);

    f32 getValue() const { return value; }
    void setValue(f32 newValue) { value = newValue; }

protected:
    f32 value = 0.0f;
};

// A new modifier (one reference) of the named kind, or null for a name of no kind.
using LevelModifierCreator = GLevelModifier* (*)(const StringW& type);
void setLevelModifierCreator(LevelModifierCreator creator);
// Through the installed creator; null without one.
GLevelModifier* createLevelModifier(const StringW& type);

class GLevelModifierList : public virtual CRefCounted
{
public:
    GLevelModifierList() = default;
    ~GLevelModifierList() override;
    GLevelModifierList(const GLevelModifierList&) = delete;
    GLevelModifierList& operator=(const GLevelModifierList&) = delete;

    // Empties the list, then reads up to the end tag of elementName (or the end of the document):
    // each "Modifier" element of a known "Type" becomes a modifier reading its "Value".
    void read(IXMLReader* reader, const StringW& elementName);
    // Every modifier in list order.
    void applyAll(GLevelConfig& config) const;
    void clear();

    const Array<GLevelModifier*>& getModifiers() const { return modifiers; }

private:
    Array<GLevelModifier*> modifiers; // one reference each
};
