/*
 * Checks that an ellipse emitter whose ranges are 10.9 and 4.5 emits only points on the outline of
 * a 10 by 4 ellipse, so the fractions are dropped.
 */
#include "engine/content/EllipseEmitter.h"

#include "EmitterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(EllipseEmitter, SemiAxesAreWholeUnits)
{
    RefPtr<EllipseEmitter> e(new EllipseEmitter(ContentRef()));
    e->xRange = Vector2(10.9f, 10.9f);
    e->yRange = Vector2(4.5f, 4.5f);
    f32 widest = 0.0f;
    for (int i = 0; i < 720; ++i)
    {
        const Vector2 p = e->emitPosition();
        // On the outline of the ellipse with semi-axes 10 and 4.
        EXPECT_NEAR((p.x / 10) * (p.x / 10) + (p.y / 4) * (p.y / 4), 1.0f, 1e-4f);
        // Over 720 draws the largest |x| must come within 0.01 of the semi-axis 10.
        widest = std::fmax(widest, std::fabs(p.x));
    }
    EXPECT_NEAR(widest, 10.0f, 0.01f);
}

} // namespace
