// The eleven modifier kinds, their factory and the list reader.
#include "game/shell/LevelModifierList.h"

#include "engine/io/XMLReader.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
// Names the document in the log lines written when a modifier is left out.
const char kModifiersDocument[] = "Level modifiers";

// A factor multiplies one setting. A missing, negative or endless value would stop building or
// walking for good, or run time backwards: such a modifier is not read, and apply passes over it
// when it is set directly. 0 stays possible (the tutorial sends it on purpose).
class FactorModifier : public GLevelModifier
{
public:
    // setting points at one float member of GLevelSettings, and createLevelModifier passes a
    // different member for each of the seven factor kinds, so this one class serves all of them.
    explicit FactorModifier(f32 GLevelSettings::*setting) : field(setting) {}

    // Example: a factor of 2 with modifiers 0.5 and then 3 goes 2 × 0.5 = 1, then 1 × 3 = 3. A
    // product such as 1e30 × 1e30 is infinite, so the factor stays 1e30.
    void apply(GLevelConfig& config) const override
    {
        // Factors compound: a product that overflows keeps the factor it had.
        const f32 product = config.settings.*field * value;
        // The value is checked here as well as in read because a value given through setValue
        // never passes through read.
        if (std::isfinite(value) && value >= 0.0f && std::isfinite(product))
            config.settings.*field = product;
    }

    bool read(IXMLReader& reader) override
    {
        // Presence is tested before the base read because the base read turns an absent attribute
        // into 0, which would otherwise pass as a legal factor.
        const bool present = !reader.getAttributeValue(GameNames::Value).empty();
        GLevelModifier::read(reader);
        if (present && std::isfinite(value) && value >= 0.0f)
            return true;
        // The log line names the element's own Type, so it shows which of the seven factor kinds
        // was dropped.
        logConfigProblem(kModifiersDocument, reader.getAttributeValue(StringW(u"Type")),
                         "factor missing, negative or not finite, modifier left out");
        return false;
    }

private:
    f32 GLevelSettings::*field;
};

// The workers an order needs change by floor(addend + 0.5): kept within what an int and a worker
// count can take.
class WorkersCostModifier : public GLevelModifier
{
public:
    void apply(GLevelConfig& config) const override
    {
        if (!std::isfinite(value))
            return;
        // The clamp is applied to the running sum. Example: an addend of 800 plus 500 is held at
        // 1000. A NaN value has already returned above and leaves the addend untouched.
        const f32 limit = GLevelSettings::kWorkersCostLimit;
        config.settings.workersCostAddend = std::clamp(config.settings.workersCostAddend + value, -limit, limit);
    }

    bool read(IXMLReader& reader) override
    {
        GLevelModifier::read(reader);
        // Only the single value is bounded here, so 1500 is refused while two modifiers of 600 are
        // read and their sum is clamped in apply.
        if (std::isfinite(value) && std::fabs(value) <= GLevelSettings::kWorkersCostLimit)
            return true;
        logConfigProblem(kModifiersDocument, StringW(u"WorkersCostA"),
                         "not finite or beyond 1000, modifier left out");
        return false;
    }
};

class PermissionModifier : public GLevelModifier
{
public:
    explicit PermissionModifier(bool GLevelSettings::*setting) : field(setting) {}

    // Any positive value sets the flag; 0, negative values and NaN clear it. For
    // "CanIncomeDeliverySuspendB" the flag written is incomeDeliverySuspended.
    void apply(GLevelConfig& config) const override { config.settings.*field = value > 0.0f; }

private:
    bool GLevelSettings::*field;
};
} // namespace

bool GLevelModifier::read(IXMLReader& reader)
{
    // An absent "Value" gives 0. Subclasses call this first and then judge the result.
    value = reader.getAttributeValueAsFloat(GameNames::Value, 0.0f);
    return true;
}

GLevelModifier* createLevelModifier(const StringW& type)
{
    // The Type text must match exactly. A name of no kind gives null, and the list reader passes
    // over that element.
    if (type == u"MaterialDeliveryTimeM")
        return new FactorModifier(&GLevelSettings::materialDeliveryTimeFactor);
    if (type == u"WorkerDeliveryTimeM")
        return new FactorModifier(&GLevelSettings::workerDeliveryTimeFactor);
    if (type == u"WorkerSpeedM")
        return new FactorModifier(&GLevelSettings::workerSpeedFactor);
    if (type == u"WorkersCostA")
        return new WorkersCostModifier();
    if (type == u"GuestsCountM")
        return new FactorModifier(&GLevelSettings::guestsCountFactor);
    if (type == u"BuildTimeM")
        return new FactorModifier(&GLevelSettings::buildTimeFactor);
    if (type == u"CanBuildingsBroke")
        return new PermissionModifier(&GLevelSettings::buildingsCanBreak);
    if (type == u"CanBuildingsFire")
        return new PermissionModifier(&GLevelSettings::buildingsCanCatchFire);
    if (type == u"IncomeDeliveryTimeM")
        return new FactorModifier(&GLevelSettings::incomeDeliveryTimeFactor);
    if (type == u"CanIncomeDeliverySuspendB")
        return new PermissionModifier(&GLevelSettings::incomeDeliverySuspended);
    if (type == u"RandomResourceAppearTimeM")
        return new FactorModifier(&GLevelSettings::randomResourceAppearTimeFactor);
    return nullptr;
}

GLevelModifierList::~GLevelModifierList()
{
    clear();
}

void GLevelModifierList::clear()
{
    // Each modifier gives up the one reference the list holds. The array is then emptied so the
    // destructor or a later read does not drop the same pointers again.
    for (GLevelModifier* modifier : modifiers)
        modifier->drop();
    modifiers.clear();
}

void GLevelModifierList::read(IXMLReader* reader, const StringW& elementName)
{
    clear();
    if (!reader)
        return;
    // An empty-form element has no end tag. Without this return the loop would read on past it,
    // collecting later siblings' "Modifier" elements up to the end of the document.
    if (reader->getNodeType() == XmlNodeType::Element && reader->isEmptyElement() &&
        reader->getNodeName() == elementName)
        return;
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // Only the end tag named elementName stops reading; end tags of other names, and
        // non-"Modifier" elements, are passed over.
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == elementName)
            return;
        if (type != XmlNodeType::Element || !(reader->getNodeName() == u"Modifier"))
            continue;
        GLevelModifier* modifier = createLevelModifier(reader->getAttributeValue(u"Type"));
        if (!modifier)
            continue;
        // A rejected modifier is dropped at once, so the list holds only accepted ones, each with
        // the single reference from createLevelModifier.
        if (modifier->read(*reader))
            modifiers.append(modifier);
        else
            modifier->drop();
    }
}

void GLevelModifierList::applyAll(GLevelConfig& config) const
{
    // Order matters for the clamped addend. From 800, +500 then −500 gives 1000 then 500, but −500
    // then +500 gives 300 then 800.
    for (const GLevelModifier* modifier : modifiers)
        modifier->apply(config);
}
