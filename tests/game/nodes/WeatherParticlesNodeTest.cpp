// The weather node: its document reader, births on a seeded random source, the timeline walk, its
// life on the scene's scheduler, and the buffers it draws in one call.
#include "game/nodes/WeatherParticlesNode.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "engine/video/GeometryBuffer.h"
#include "tests/game/nodes/GameNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Wraps the text in an in-memory file and an XML reader so each test can feed the node a document
// without touching disk. The size handed to the file is the text's length, so the buffer's spare
// byte is not part of the document.
void readDocument(GWeatherParticlesNode* node, const std::string& text)
{
    auto* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"weather.xml"), true));
    RefPtr<CXMLReader> reader(new CXMLReader(file.get()));
    node->readConfiguration(reader.get());
}

// Each test starts from the same node, the same frame and the same random seed, so birth counts
// and positions stay the same from run to run.
struct WeatherParticlesNodeTest : ::testing::Test
{
    RefPtr<GWeatherParticlesNode> node{new GWeatherParticlesNode(ContentRef(), nullptr, nullptr)};
    // A 32 x 32 image cut to the rectangle (0, 0, 0.5, 0.25) gives a 16 x 8 pixel frame. The
    // quad-size and rotation tests below rely on that size.
    RefPtr<CAtlasTexture> frame = makeFakeFrame(32, 32, Rectf(0, 0, 0.5f, 0.25f));

    void SetUp() override
    {
        // Births draw from the shared service random source, so seeding it here fixes every place
        // and range the node picks.
        CServiceRegistry::getInstance()->getRandom()->seed(7);
        node->setTexture(frame.get());
    }

    // Rate and lifetime, with fixed birth places.
    void configure(s32 pps, f32 lifetimeLow, f32 lifetimeHigh, const char* timeline = "")
    {
        // std::to_string prints floats with six decimals, for example "5000.000000", and the
        // reader accepts that. The optional timeline goes in just before the closing tag.
        readDocument(node.get(), "<WeatherParticle><PPS Value=\"" + std::to_string(pps) +
                                     "\"/><ParticleLifetimeRange Value=\"" + std::to_string(lifetimeLow) +
                                     " " + std::to_string(lifetimeHigh) + "\"/>" + timeline +
                                     "</WeatherParticle>");
    }
};
} // namespace

TEST_F(WeatherParticlesNodeTest, ReaderTakesEachDocumentShape)
{
    struct Case
    {
        const char* label;
        const char* document;
        s32 pps;
        u32 scaleXKeys, alphaKeys;
        Vector2 emitX;
    };
    // Documents that never set EmitRectangleXSize expect (-20, 1044), which is what a fresh node
    // holds. The "empty elements" case shows that a later PPS overrides an earlier one (8, not 7),
    // and that an empty ScaleX adds no keys while the ColorA after it is still read.
    const Case cases[] = {
        {"separators",
         "<WeatherParticle><EmitRectangleXSize Value=\"3;-4\"/><PPS Value=\"9\"/></WeatherParticle>", 9, 0, 0,
         Vector2(3, -4)},
        {"comma and space", "<WeatherParticle><EmitRectangleXSize Value=\"3, 4\"/></WeatherParticle>", 0, 0,
         0, Vector2(3, 4)},
        {"timeline, then values",
         "<WeatherParticle><ParticleTimeline><ScaleX><k T=\"0\" V=\"0.5\"/><k T=\"1\" V=\"1.5\"/></ScaleX>"
         "<ColorA><k T=\"0\" V=\"1\"/></ColorA></ParticleTimeline><PPS Value=\"12\"/></WeatherParticle>",
         12, 2, 1, Vector2(-20, 1044)},
        {"other end name",
         "<WeatherParticle><ParticleTimeline><ScaleX><k T=\"0\" V=\"2\"/></ScaleX></ParticlesTimeline>"
         "<PPS Value=\"5\"/></WeatherParticle>",
         5, 1, 0, Vector2(-20, 1044)},
        {"empty elements end their readers",
         "<WeatherParticle><ParticleTimeline/><PPS Value=\"7\"/><ParticleTimeline><ScaleX/>"
         "<ColorA><k T=\"0\" V=\"0.25\"/></ColorA></ParticleTimeline><PPS Value=\"8\"/></WeatherParticle>",
         8, 0, 1, Vector2(-20, 1044)},
        {"not a document", "garbage <<<", 0, 0, 0, Vector2(-20, 1044)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new node for each case, so no case inherits keys or a rate from the one before.
        RefPtr<GWeatherParticlesNode> fresh(new GWeatherParticlesNode(ContentRef(), nullptr, nullptr));
        readDocument(fresh.get(), c.document);
        EXPECT_EQ(fresh->getPPS(), c.pps);
        EXPECT_EQ(fresh->getScaleXKeys().getSize(), c.scaleXKeys);
        EXPECT_EQ(fresh->getAlphaKeys().getSize(), c.alphaKeys);
        EXPECT_EQ(fresh->getEmitRectangleXSize(), c.emitX);
    }

    // No file: nothing read, the particles emptied.
    configure(100, 1000, 1000);
    // At 100 per second, 500 gives 50 births (100 × 0.5), so emit's argument reads as
    // milliseconds.
    node->emit(500);
    // The load fails, yet the particles are emptied and the rate read earlier stays at 100.
    node->loadConfiguration("no/such/weather.xml");
    EXPECT_EQ(node->getParticleCount(), 0u);
    EXPECT_EQ(node->getPPS(), 100);
}

TEST_F(WeatherParticlesNodeTest, BirthsFollowTheRateUpToTheCapacity)
{
    configure(100, 5000, 5000);
    node->emit(500);
    EXPECT_EQ(node->getParticleCount(), 50u);
    for (u32 i = 0; i < 50; ++i)
    {
        EXPECT_EQ(node->getParticles()[i].position.y >= -20.0f, true);
        EXPECT_FLOAT_EQ(node->getParticles()[i].scaleX, 1.0f);
    }

    // The rate and times here are far beyond the capacity. Both emits, including one near the top
    // of u32, must stop at MaxParticles.
    configure(2000000000, 5000, 5000);
    node->emit(500000);
    node->emit(4000000000u);
    EXPECT_EQ(node->getParticleCount(), GWeatherParticlesNode::MaxParticles);

    RefPtr<GWeatherParticlesNode> idle(new GWeatherParticlesNode(ContentRef(), nullptr, nullptr));
    // A node that has read nothing has a rate of 0, so even a long emit adds no particles.
    idle->emit(100000); // no configuration: no rate, no births
    EXPECT_EQ(idle->getParticleCount(), 0u);
}

TEST_F(WeatherParticlesNodeTest, BadLifetimesAndPeriodsAreBornHarmless)
{
    // A negative lifetime still gives 10 births over 100 ms. Each is born already at the end of
    // its life, with age 1, so its alpha and scale are 0.
    configure(100, -50, -50);
    node->emit(100);
    ASSERT_EQ(node->getParticleCount(), 10u);
    EXPECT_EQ(node->getParticles()[0].age, 1.0f);
    EXPECT_EQ(node->getParticles()[0].alpha, 0.0f); // drawn, if at all, invisible
    EXPECT_EQ(node->getParticles()[0].scaleX, 0.0f);
    node->setEnabled(false);
    // Switched off and with only dead particles, one update removes them and returns false, the
    // signal to leave the scheduler.
    EXPECT_FALSE(node->onTimer(30)); // switched off and empty: leaves the scheduler
    EXPECT_EQ(node->getParticleCount(), 0u);

    // A 0.5 sway period comes out as a swayPeriod of 0, and the test expects that value rather
    // than a failed read.
    readDocument(node.get(),
                 "<WeatherParticle><PPS Value=\"100\"/><ParticleLifetimeRange Value=\"1000 1000\"/>"
                 "<ParticleNormalDeltaPeriodRange Value=\"0.5 0.5\"/>"
                 "<ParticleNormalDeltaRange Value=\"5 5\"/></WeatherParticle>");
    node->emit(100);
    EXPECT_EQ(node->getParticles()[0].swayPeriod, 0);
    // An enormous sway period and centre X must still produce finite vertex heights after 30 s of
    // updates.
    readDocument(node.get(), "<WeatherParticle><ParticleNormalDeltaPeriodRange Value=\"1e20 1e20\"/>"
                             "<CenterPoint Value=\"1e30 0\"/></WeatherParticle>");
    node->emit(100);
    node->onTimer(30000);
    const GeometryBuffer* geometry = node->getGeometry();
    for (u32 i = 0; i < geometry->getVertexCount(); ++i)
        EXPECT_TRUE(std::isfinite(geometry->getVertices()[i].pos.y));
}

TEST_F(WeatherParticlesNodeTest, TimelinePassesOneKeyPerUpdate)
{
    // Lifetime is 1000 ms. The ScaleX keys are 1 at T 0, 2 at T 0.2 and 4 at T 0.3. ColorA has two
    // keys at the same T, 0.5.
    configure(100, 1000, 1000,
              "<ParticleTimeline><ScaleX><k T=\"0\" V=\"1\"/><k T=\"0.2\" V=\"2\"/><k T=\"0.3\" V=\"4\"/>"
              "</ScaleX><ScaleY><k T=\"0\" V=\"3\"/></ScaleY>"
              "<ColorA><k T=\"0.5\" V=\"0.5\"/><k T=\"0.5\" V=\"0.9\"/></ColorA></ParticleTimeline>");
    // Switching off does not stop a direct emit. 100 per second over 10 ms gives exactly one
    // particle.
    node->setEnabled(false);
    node->emit(10);
    ASSERT_EQ(node->getParticleCount(), 1u);
    // A reference into the particle array, read again after each update to see that particle's
    // values change.
    const GWeatherParticlesNode::Particle& p = node->getParticles()[0];
    node->updateParticles(0.1f);
    // Age 0.1 is halfway between the keys at 0 and 0.2, so scaleX is 1 + 0.5 × (2 − 1) = 1.5.
    EXPECT_NEAR(p.scaleX, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(p.scaleY, 3.0f); // one key holds
    EXPECT_FLOAT_EQ(p.alpha, 0.5f);  // two keys at one T: the earlier holds until T
    node->updateParticles(0.3f);     // age 0.4: passes 0.2 only
    EXPECT_FLOAT_EQ(p.scaleX, 2.0f);
    // Age 0.41 passes the key at 0.3, so the value becomes that key's 4.
    node->updateParticles(0.01f);
    EXPECT_FLOAT_EQ(p.scaleX, 4.0f);
    node->updateParticles(0.2f);
    EXPECT_FLOAT_EQ(p.alpha, 0.9f);
}

TEST_F(WeatherParticlesNodeTest, SwitchedOffItLeavesTheSchedulerAfterItsLastParticle)
{
    ScheduledScene world;
    node->setParent(world.scene.get());
    // With its scene links set, the node can find the scene's scheduler when it is first
    // collected.
    node->setSceneLinks(nullptr, world.scene.get());
    configure(100, 100, 100);
    Array<RenderEntry> list;
    // The first collection puts the node on the scene's scheduler and emits an opening burst of 50
    // particles.
    node->collectRenderables(list);
    EXPECT_EQ(node->getScheduler(), world.scheduler.get());
    EXPECT_EQ(node->getParticleCount(), 50u);
    list.clear();
    node->collectRenderables(list);
    EXPECT_EQ(list.getSize(), 1u);
    EXPECT_EQ(node->getParticleCount(), 50u); // no second burst while scheduled

    node->setEnabled(false);
    // Ten 30 ms ticks are 300 ms, past the 100 ms lifetime. Every particle dies, and the node's
    // false return takes it off the scheduler.
    for (int i = 0; i < 10; ++i)
        world.scheduler->update(30);
    EXPECT_EQ(node->getParticleCount(), 0u);
    EXPECT_EQ(node->getScheduler(), nullptr);
    node->setParent(nullptr);
}

TEST_F(WeatherParticlesNodeTest, BuffersGrowByFourAndSixPerParticleAndDrawOnce)
{
    configure(100, 5000, 5000);
    node->emit(500);
    node->onTimer(30);
    const GeometryBuffer* geometry = node->getGeometry();
    const u32 count = node->getParticleCount();
    EXPECT_EQ(geometry->getVertexCount(), 4 * count);
    EXPECT_EQ(geometry->getIndexCount(), 6 * count);
    // The second quad's six indices run from 4 to 7, which shows each quad's indices are offset by
    // 4 × its position.
    EXPECT_EQ(geometry->getIndices()[6], 4);
    EXPECT_EQ(geometry->getIndices()[11], 7);
    // Vertex 6 is the second quad's third corner. It carries the frame's far texture corner, (0.5,
    // 0.25).
    EXPECT_FLOAT_EQ(geometry->getVertices()[6].tcoords.x, 0.5f);
    EXPECT_FLOAT_EQ(geometry->getVertices()[6].tcoords.y, 0.25f);
    // The quad spans the frame's pixels: 16 x 8 at scale 1.
    const Vector3 d = geometry->getVertices()[2].pos - geometry->getVertices()[0].pos;
    // The squared diagonal is 16² + 8² = 320, the frame's size in pixels (32 × 0.5 by 32 × 0.25).
    EXPECT_NEAR(d.x * d.x + d.y * d.y, 16.0f * 16.0f + 8.0f * 8.0f, 1e-2f);

    node->setEnabled(false);
    node->updateParticles(10.0f);
    node->setEnabled(true);
    // After every particle has died, 30 ms at 100 per second gives 3 new births.
    node->emit(30);
    node->onTimer(0);
    EXPECT_EQ(geometry->getVertexCount(), 4 * count); // never shrinks
    // The vertex count stays at its high mark, so only primitiveCount (2 × 3 = 6) follows the live
    // particles.
    EXPECT_EQ(geometry->primitiveCount, 2 * node->getParticleCount());

    RecordingDriver driver;
    node->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    EXPECT_EQ(driver.draws[0].primitiveType, PT_triangles);
    // One triangle draw with an identity world matrix: the vertices already hold their positions.
    EXPECT_TRUE(driver.world.isIdentity());
}

TEST_F(WeatherParticlesNodeTest, QuadsTurnByWholeDegreesLikeTheEngineVectors)
{
    // One still particle at (16, -20), turned by its angular velocity over one second.
    for (const s32 turn : {0, 30, 90, 269, 270, 300, 450, -1, -90, -300})
    {
        SCOPED_TRACE(turn);
        const std::string spin = std::to_string(turn);
        // Zero-width ranges make one particle at (16, -20) that does not move and turns at exactly
        // `turn` degrees per second.
        readDocument(node.get(),
                     "<WeatherParticle><PPS Value=\"100\"/><ParticleLifetimeRange Value=\"10000 10000\"/>"
                     "<EmitRectangleXSize Value=\"16 16\"/><EmitRectangleYSize Value=\"-20 -20\"/>"
                     "<CenterPoint Value=\"16 1000\"/><ParticleVelRange Value=\"0 0\"/>"
                     "<ParticleAngularVelocityRange Value=\"" +
                         spin + " " + spin + "\"/></WeatherParticle>");
        node->emit(10);
        ASSERT_EQ(node->getParticleCount(), 1u);
        node->setEnabled(false);
        // While a particle lives, the update returns true even though the node is switched off.
        // 1000 ms of spin turns the quad by `turn`.
        ASSERT_TRUE(node->onTimer(1000));
        Vector2 a(-8, -4), b(8, -4); // half the 16 x 8 frame
        a.rotateByDegrees(turn);
        b.rotateByDegrees(turn);
        const Vector2 c(16, -20);
        // Corners 2 and 3 mirror corners 0 and 1 through the centre.
        const Vector2 expected[4] = {c + a, c + b, c - a, c - b};
        const StandardVertex* vertices = node->getGeometry()->getVertices();
        for (u32 k = 0; k < 4; ++k)
        {
            // EXPECT_FLOAT_EQ allows only a few units of rounding, so the node's turn must agree
            // with rotateByDegrees, including turns past 360 and negative ones.
            EXPECT_FLOAT_EQ(vertices[k].pos.x, expected[k].x) << k;
            EXPECT_FLOAT_EQ(vertices[k].pos.y, expected[k].y) << k;
        }
        // The next case then starts with no particles, so it again gets exactly one birth.
        node->setConfigurationFilename(""); // empties the particles
        node->setEnabled(true);
    }
}
