/*
 * Maps emitter class names to creator functions. The constructor registers the three built-in
 * kinds, and createEmitter looks a name up and calls its creator.
 */
#include "engine/content/EmitterFactory.h"

#include "engine/content/EllipseEmitter.h"
#include "engine/content/PointEmitter.h"
#include "engine/content/RectangleEmitter.h"

CEmitterFactory::CEmitterFactory()
{
    registerEmitter(u"PointEmitter",
                    [](const ContentRef& ref) -> BaseEmitter* { return new PointEmitter(ref); });
    registerEmitter(u"RectangleEmitter",
                    [](const ContentRef& ref) -> BaseEmitter* { return new RectangleEmitter(ref); });
    registerEmitter(u"EllipseEmitter",
                    [](const ContentRef& ref) -> BaseEmitter* { return new EllipseEmitter(ref); });
}

CEmitterFactory::~CEmitterFactory() = default;

bool CEmitterFactory::registerEmitter(const StringW& name, EmitterCreator creator)
{
    // A null creator is refused, so every stored creator can be called without a check.
    if (!creator)
        return false;
    // When the name is already taken, insert reports inserted as false and the earlier creator
    // stays in place.
    return creators.insert(name, creator).inserted;
}

BaseEmitter* CEmitterFactory::createEmitter(const StringW& name, const ContentRef& ref) const
{
    const auto* node = creators.findNode(name);
    // An unknown name gives null without calling anything.
    return node ? node->value(ref) : nullptr;
}
