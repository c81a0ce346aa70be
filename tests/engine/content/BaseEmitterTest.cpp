/*
 * Tests the particle emitter base through PointEmitter and RectangleEmitter. emit(ms) adds elapsed
 * time, works out from the particles-per-second range how many particles are due, and appends them
 * to an external array whose capacity caps the count. Each particle's starting values come from
 * the emitter's ranges. The file also covers XML save and load under file key names, the property
 * table and cloning. The fixture reserves the array, attaches it before use and detaches it before
 * the array goes away.
 */
#include "engine/content/BaseEmitter.h"

#include "EmitterTestSupport.h"
#include "engine/content/PointEmitter.h"
#include "engine/content/RectangleEmitter.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct EmitterFixture
{
    // The capacity reserved here is the most particles emit will ever add; the full-array case
    // shows it never grows.
    explicit EmitterFixture(u32 capacity = 500) : emitter(new PointEmitter(ContentRef()))
    {
        particles.reallocate(capacity);
        emitter->setParticleArray(&particles);
    }
    // Detaching leaves the emitter with no pointer into the array after the fixture is destroyed.
    ~EmitterFixture() { emitter->setParticleArray(nullptr); }

    Array<Particle> particles;
    RefPtr<PointEmitter> emitter;
};

TEST(BaseEmitter, TheRemainderCarriesOverFromCallToCall)
{
    EmitterFixture f;
    std::vector<u32> emittedAt;
    for (u32 t = 30; t <= 300; t += 30)
    {
        const u32 before = f.particles.getSize();
        EXPECT_TRUE(f.emitter->emit(30));
        if (f.particles.getSize() > before)
            emittedAt.push_back(t);
    }
    // At the default 10 per second one particle is due every 100 ms: at 120 one is emitted and 20
    // ms carry over, at 210 the total is 20 + 90 = 110, leaving 10, and at 300 it is 10 + 90 =
    // 100.
    EXPECT_EQ(emittedAt, (std::vector<u32>{120, 210, 300}));
}

TEST(BaseEmitter, NoArrayNoRateOrAFullArrayEmitNothing)
{
    RefPtr<PointEmitter> lone(new PointEmitter(ContentRef()));
    // Without a particle array emit reports failure.
    EXPECT_FALSE(lone->emit(1000));

    EmitterFixture stalled;
    stalled.emitter->ppsRange = Vector2(0, 0);
    EXPECT_TRUE(stalled.emitter->emit(500));
    EXPECT_TRUE(stalled.emitter->emit(500));
    EXPECT_EQ(stalled.particles.getSize(), 0u);
    // With a zero rate nothing is emitted, but the time keeps adding up.
    EXPECT_FLOAT_EQ(stalled.emitter->getAccumulatedTime(), 1000.0f);

    EmitterFixture full(2);
    EXPECT_TRUE(full.emitter->emit(1000)); // ten due, room for two
    EXPECT_EQ(full.particles.getSize(), 2u);
    // When room runs out, the remaining due particles are discarded rather than carried into the
    // next call.
    EXPECT_FLOAT_EQ(full.emitter->getAccumulatedTime(), 0.0f);
    EXPECT_TRUE(full.emitter->emit(1000));
    EXPECT_EQ(full.particles.getSize(), 2u);
    // A full array is neither grown nor overwritten.
    EXPECT_EQ(full.particles.getCapacity(), 2u);
}

TEST(BaseEmitter, ParticlesStartFromTheRangesAndDegenerateRangesDrawNothing)
{
    EmitterFixture f;
    PointEmitter& e = *f.emitter;
    e.setOrigin(Vector2(5, 6));
    e.lifeTimeRange = Vector2(2000, 2000);
    e.velocityXRange = Vector2(10, 10);
    e.velocityRotationAngleRange = Vector2(90, 90);
    e.accelYRange = Vector2(-3, -3);
    e.angleRange = Vector2(45, 45);
    e.colorStart = Color(0xFF000000u);
    e.colorEnd = Color(0x00FFFFFFu);
    e.scaleRange = Vector2(1, 3);
    e.startScaleTimeRange = Vector2(500, 500);

    // Every range is degenerate, so emitting must not draw from the random generator; comparing
    // its state before and after proves it.
    const auto state = generatorState();
    ASSERT_TRUE(e.emit(100));
    EXPECT_EQ(generatorState(), state);
    ASSERT_EQ(f.particles.getSize(), 1u);
    const Particle& p = f.particles[0];
    EXPECT_EQ(p.lifetime, 2000u);
    EXPECT_EQ(p.age, 0u);
    EXPECT_FLOAT_EQ(p.positionX, 5.0f);
    EXPECT_FLOAT_EQ(p.positionY, 6.0f);
    // (10, 0) turned by 90 degrees.
    EXPECT_FLOAT_EQ(p.velocityX, 0.0f);
    EXPECT_FLOAT_EQ(p.velocityY, 10.0f);
    EXPECT_FLOAT_EQ(p.accelerationY, -3.0f);
    EXPECT_FLOAT_EQ(p.angle, 45.0f);
    EXPECT_FLOAT_EQ(p.colorA, 1.0f);
    // Speeds are per second: over the 2 s lifetime alpha falls from 1 to 0, giving -0.5, and red
    // rises from 0 to 1, giving 0.5.
    EXPECT_FLOAT_EQ(p.colorSpeedA, -0.5f);
    EXPECT_FLOAT_EQ(p.colorSpeedR, 0.5f);
    // The scale range gives the start and end scale, not a random pick: the particle starts at 1
    // and ends at 3.
    EXPECT_FLOAT_EQ(p.scale, 1.0f);
    EXPECT_FLOAT_EQ(p.growInTime, 500.0f);
    // The end scale is reached when the particle dies: 2 more over the 1.5 s after the grow-in.
    EXPECT_FLOAT_EQ(p.scaleSpeed, 2.0f / 1.5f);
}

TEST(BaseEmitter, GrowInNotBelowTheLifetimeAndZeroLifetimesStayFinite)
{
    EmitterFixture f;
    f.emitter->lifeTimeRange = Vector2(1000, 1000);
    f.emitter->startScaleTimeRange = Vector2(1000, 1000);
    f.emitter->scaleRange = Vector2(1, 2);
    ASSERT_TRUE(f.emitter->emit(100));
    // A grow-in as long as the lifetime leaves no grow-in, so the scale goes from 1 to 2 over the
    // whole 1 s, a speed of 1.
    EXPECT_FLOAT_EQ(f.particles[0].growInTime, 0.0f);
    EXPECT_FLOAT_EQ(f.particles[0].scaleSpeed, 1.0f);

    f.emitter->lifeTimeRange = Vector2(0, 0);
    f.emitter->colorEnd = Color(0u);
    ASSERT_TRUE(f.emitter->emit(100));
    const Particle& dying = f.particles[1];
    EXPECT_EQ(dying.lifetime, 0u);
    // A zero lifetime still gives finite speeds, so no division by the lifetime is left unguarded.
    EXPECT_TRUE(std::isfinite(dying.colorSpeedA) && std::isfinite(dying.scaleSpeed));
}

TEST(BaseEmitter, SavesOnlyChangedKeysUnderTheirFileNamesAndReadsThemBack)
{
    RefPtr<PointEmitter> plain(new PointEmitter(ContentRef()));
    const std::string empty = writtenText([&](IXMLWriter* w) { plain->saveXml(w); });
    EXPECT_NE(empty.find("<ParticleEmitter Type=\"PointEmitter\">"), std::string::npos);
    // A default emitter writes only its element and type, with no Properties block.
    EXPECT_EQ(empty.find("Properties"), std::string::npos);

    RefPtr<PointEmitter> e(new PointEmitter(ContentRef()));
    e->setName("Smoke");
    e->ppsRange = Vector2(5, 8);
    e->accelXRange = Vector2(1, 2);
    e->setColors(Array<Color>{Color(0xFF00FF00u), Color(0x80112233u)});
    e->colorEnd = Color(0x00FFFFFFu);
    e->scaleVariation = 0.5f;
    e->radiusRange = Vector2(1, 2);
    const std::string text = writtenText([&](IXMLWriter* w) { e->saveXml(w); });
    EXPECT_NE(text.find("\"AccelerationXRange\""), std::string::npos);
    // The file key AccelerationXRange is written instead of the table name AccelXRange.
    EXPECT_EQ(text.find("AccelXRange"), std::string::npos);
    // Colors are written as hex values joined by semicolons.
    EXPECT_NE(text.find("ff00ff00;80112233"), std::string::npos);
    EXPECT_EQ(text.find("LifeTimeRange"), std::string::npos);
    EXPECT_EQ(text.find("ColorStart"), std::string::npos);
    // Keys are written in a fixed order, so ColorsRange comes before AccelerationXRange.
    EXPECT_LT(text.find("ColorsRange"), text.find("AccelerationXRange"));
    EXPECT_LT(text.find("ScaleVariation"), text.find("RadiusRange"));

    RefPtr<PointEmitter> back(new PointEmitter(ContentRef()));
    RefPtr<IXMLReader> reader = readerAt(text, u"ParticleEmitter");
    back->loadXml(reader.get());
    EXPECT_EQ(back->getName(), StringW(u"Smoke"));
    EXPECT_EQ(back->ppsRange, Vector2(5, 8));
    EXPECT_EQ(back->accelXRange, Vector2(1, 2));
    ASSERT_EQ(back->getColors().getSize(), 2u);
    EXPECT_EQ(back->getColors()[1].color, 0x80112233u);
    EXPECT_EQ(back->colorEnd.color, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(back->scaleVariation, 0.5f);
    EXPECT_EQ(back->radiusRange, Vector2(1, 2));
    // Keys that were not written read back at their defaults, such as the (2000, 3000) lifetime.
    EXPECT_EQ(back->lifeTimeRange, Vector2(2000, 3000));
}

TEST(BaseEmitter, ReadsOnlyTheFileKeysAndStopsAtItsOwnElement)
{
    const std::string text = R"(<Emitters>
<ParticleEmitter Type="PointEmitter"><Properties>
  <vector2d Name="AccelXRange" Value="7;7"/>
  <vector2d Name="AccelerationYRange" Value="3;4"/>
  <int Name="PPSRange" Value="9"/>
  <string Name="ColorsRange" Value="ff000000"/>
</Properties></ParticleEmitter>
<Properties><vector2d Name="VelocityXRange" Value="1;1"/></Properties>
</Emitters>)";
    RefPtr<PointEmitter> e(new PointEmitter(ContentRef()));
    e->setColors(Array<Color>{Color(1u)});
    RefPtr<IXMLReader> reader = readerAt(text, u"ParticleEmitter");
    e->loadXml(reader.get());
    // AccelXRange is a table name, not a file key, so reading ignores it.
    EXPECT_EQ(e->accelXRange, Vector2(0, 0));
    EXPECT_EQ(e->accelYRange, Vector2(3, 4));
    EXPECT_EQ(e->ppsRange, Vector2(0, 0));   // a value of another type reads as (0, 0)
    EXPECT_EQ(e->getColors().getSize(), 2u); // the list grows, it is not replaced
    // The Properties block after the emitter's own element belongs to something else and is not
    // read.
    EXPECT_EQ(e->velocityXRange, Vector2(0, 0));

    // An empty emitter element has no properties, and what follows it is not its own.
    RefPtr<PointEmitter> bare(new PointEmitter(ContentRef()));
    RefPtr<IXMLReader> second = readerAt(R"(<List><ParticleEmitter Type="PointEmitter"/>
        <Properties><vector2d Name="PPSRange" Value="1;1"/></Properties></List>)",
                                         u"ParticleEmitter");
    bare->loadXml(second.get());
    EXPECT_EQ(bare->ppsRange, Vector2(10, 10));
    // Reading an empty emitter element consumes nothing after it, so the reader can still advance.
    EXPECT_TRUE(second->read());
}

TEST(BaseEmitter, PropertyTableNamesAndWrongTypes)
{
    RefPtr<RectangleEmitter> e(new RectangleEmitter(ContentRef()));
    EXPECT_TRUE(e->setPropertyByName("AccelXRange", makeVector2dValue(Vector2(2, 3))));
    EXPECT_EQ(e->accelXRange, Vector2(2, 3));
    // The table answers to its own names only; the file key name is refused.
    EXPECT_FALSE(e->setPropertyByName("AccelerationXRange", makeVector2dValue(Vector2(2, 3))));
    e->setPropertyByName("PPSRange", makeIntValue(4));
    EXPECT_EQ(e->ppsRange, Vector2(0, 0));
    e->setPropertyByName("Name", makeIntValue(4));
    // An int given to the string Name property is converted to its text.
    EXPECT_EQ(e->getName(), StringW(u"4"));
    EXPECT_TRUE(e->setPropertyByName("YRange", makeVector2dValue(Vector2(1, 5))));
    EXPECT_EQ(getVector2dValue(e->getPropertyByName("YRange").get()), Vector2(1, 5));
    // RadiusRange is not in the rectangle emitter's table, so the lookup gives null.
    EXPECT_EQ(e->getPropertyByName("RadiusRange").get(), nullptr);
    EXPECT_EQ(e->getPropertyTable().getSize(), 19u);
    EXPECT_EQ(e->getPropertyTable()[1].name, String("AtlasTexture"));
}

TEST(BaseEmitter, ClonesCopyTheSettingsButNotThePlacement)
{
    RefPtr<RectangleEmitter> e(new RectangleEmitter(ContentRef(nullptr, StringW(u"fx/sparks.xml"))));
    Array<Particle> particles;
    e->setParticleArray(&particles);
    e->setOrigin(Vector2(4, 4));
    e->setName("Sparks");
    e->xRange = Vector2(1, 2);
    e->yRange = Vector2(3, 4);
    e->colorVariation = 0.25f;
    // clone() returns the base pointer type, so the cast relies on the clone keeping its concrete
    // type, which the type id check confirms.
    RefPtr<RectangleEmitter> copy(static_cast<RectangleEmitter*>(e->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getTypeId(), RectangleEmitter::kTypeId);
    EXPECT_EQ(copy->getSource(), e->getSource());
    EXPECT_EQ(copy->getName(), StringW(u"Sparks"));
    EXPECT_EQ(copy->xRange, Vector2(1, 2));
    EXPECT_EQ(copy->yRange, Vector2(3, 4));
    EXPECT_FLOAT_EQ(copy->colorVariation, 0.25f);
    // Placement is not copied: the clone starts at the origin with no particle array.
    EXPECT_EQ(copy->getOrigin(), Vector2(0, 0));
    EXPECT_EQ(copy->getParticleArray(), nullptr);
}

} // namespace
