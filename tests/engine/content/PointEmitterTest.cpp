/*
 * Tests that a point emitter with no radius emits exactly at its origin without drawing from the
 * random generator, and that a fixed radius range puts every emitted point on a circle of that
 * radius with unit start scale.
 */
#include "engine/content/PointEmitter.h"

#include "EmitterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(PointEmitter, ZeroRadiusEmitsAtTheOriginWithoutDrawingAnAngle)
{
    RefPtr<PointEmitter> e(new PointEmitter(ContentRef()));
    e->setOrigin(Vector2(3, -2));
    const auto state = generatorState();
    EXPECT_EQ(e->emitPosition(), Vector2(3, -2));
    // An unchanged generator state shows that no random angle was drawn.
    EXPECT_EQ(generatorState(), state);
}

TEST(PointEmitter, EmitsOnTheCircleOfTheDrawnRadius)
{
    RefPtr<PointEmitter> e(new PointEmitter(ContentRef()));
    e->setOrigin(Vector2(10, 10));
    e->radiusRange = Vector2(5, 5);
    for (int i = 0; i < 200; ++i)
    {
        const Vector2 p = e->emitPosition() - Vector2(10, 10);
        EXPECT_NEAR(p.getLength(), 5.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(e->startScale(), 1.0f);
}

} // namespace
