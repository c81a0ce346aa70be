#include "engine/app/ServiceRegistry.h"

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Random.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/property/PropertyTypeRegistry.h"
#include "engine/scene/NodeFactory.h"

#include <gtest/gtest.h>

TEST(ServiceRegistryTest, OneInstanceOwnsTheSharedServices)
{
    CServiceRegistry* registry = CServiceRegistry::getInstance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(CServiceRegistry::getInstance(), registry);

    ASSERT_NE(registry->getPropertyTypes(), nullptr);
    EXPECT_TRUE(registry->getPropertyTypes()->isRegistered(u"stringw"));
    // Property sets read their values through the registry's own type registry.
    EXPECT_EQ(getPropertyTypeRegistry(), registry->getPropertyTypes());

    ASSERT_NE(registry->getDictionary(), nullptr);
    EXPECT_EQ(registry->getDictionary(), CServiceRegistry::getInstance()->getDictionary());
    EXPECT_NE(registry->getImageCodecs(), nullptr);
    EXPECT_NE(registry->getSoundLoaders(), nullptr);

    // The node factory knows the engine's node classes on the first call.
    ASSERT_NE(registry->getNodeFactory(), nullptr);
    EXPECT_TRUE(registry->getNodeFactory()->hasNodeClass(u"BaseNode"));
    EXPECT_NE(registry->getEmitterFactory(), nullptr);

    // The shared generator starts from the default seed 5489.
    ASSERT_NE(registry->getRandom(), nullptr);
    CRandom fresh;
    EXPECT_EQ(registry->getRandom()->getZ(), fresh.getZ());
    EXPECT_EQ(registry->getRandom()->getW(), fresh.getW());
}
