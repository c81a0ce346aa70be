// Linked into every game test program: before each test the shared random generator starts afresh,
// so that a test's draws do not depend on the tests run before it. Seeding alone would not do it
// (a seed keeps one of the two multiply-with-carry words), so a fresh generator is copied in.
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

namespace
{
class FreshRandomBeforeEachTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
            *random = CRandom();
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRandomBeforeEachTest());
    return true;
}();
} // namespace
