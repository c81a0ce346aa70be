/*
 * Checks the emitter factory. It builds the point, rectangle and ellipse emitters from their
 * exact, case-sensitive class names, and each comes with its type id, a single reference, the
 * particle emitter content type and prototype sharing; other names give null. Registering a name
 * that is already held returns false and keeps the first maker, while a new name is accepted. The
 * shared factory is the one the service registry hands out.
 */
#include "engine/content/EmitterFactory.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/BaseEmitter.h"

#include <gtest/gtest.h>

namespace
{

TEST(EmitterFactory, MakesTheThreeShapesByClassName)
{
    RefPtr<CEmitterFactory> factory(new CEmitterFactory());
    const struct
    {
        const char16_t* name;
        s32 typeId;
    } shapes[] = {{u"PointEmitter", 1}, {u"RectangleEmitter", 2}, {u"EllipseEmitter", 3}};
    for (const auto& shape : shapes)
    {
        RefPtr<BaseEmitter> emitter(factory->createEmitter(StringW(shape.name), ContentRef()));
        ASSERT_TRUE(emitter);
        EXPECT_EQ(emitter->getTypeId(), shape.typeId);
        EXPECT_TRUE(emitter->getClassName() == StringW(shape.name));
        // isKindOf holds for the emitter's own id and for 0, which is the id a plain BaseEmitter
        // reports, as the Plain case below shows.
        EXPECT_TRUE(emitter->isKindOf(shape.typeId) && emitter->isKindOf(0));
        // The point emitter (id 1) is checked against 2 and the others against 1, so no shape
        // counts as a kind of another shape.
        EXPECT_FALSE(emitter->isKindOf(shape.typeId == 1 ? 2 : 1));
        EXPECT_EQ(emitter->getRefCount(), 1);
        EXPECT_EQ(emitter->getContentType(), ContentType::ParticleEmitter);
        EXPECT_EQ(emitter->getFlags(), ContentSharing::Prototype);
    }
    // BaseEmitter itself has no registration, so its name makes nothing.
    EXPECT_EQ(factory->createEmitter(StringW(u"BaseEmitter"), ContentRef()), nullptr);
    EXPECT_EQ(factory->createEmitter(StringW(u"pointemitter"), ContentRef()), nullptr);
}

TEST(EmitterFactory, KeepsTheFirstRegistrationOfAName)
{
    RefPtr<CEmitterFactory> factory(new CEmitterFactory());
    EXPECT_FALSE(factory->registerEmitter(StringW(u"PointEmitter"),
                                          [](const ContentRef& ref) { return new BaseEmitter(ref); }));
    RefPtr<BaseEmitter> point(factory->createEmitter(StringW(u"PointEmitter"), ContentRef()));
    // The refused maker did not replace the point emitter: the id is still 1.
    EXPECT_EQ(point->getTypeId(), 1);
    EXPECT_TRUE(factory->registerEmitter(StringW(u"Plain"),
                                         [](const ContentRef& ref) { return new BaseEmitter(ref); }));
    RefPtr<BaseEmitter> plain(factory->createEmitter(StringW(u"Plain"), ContentRef()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getTypeId(), 0);
    // The one every emitter file and collection is read with belongs to the service registry.
    CServiceRegistry* services = CServiceRegistry::getInstance();
    ASSERT_NE(getSharedEmitterFactory(), nullptr);
    EXPECT_EQ(getSharedEmitterFactory(), services->getEmitterFactory());
}

} // namespace
