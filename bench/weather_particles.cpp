// One weather tick with 2048 live particles (the update, then the vertex fill of their quads),
// against a plain loop over a std::vector of the same records doing the same arithmetic, with the
// same sine table, into a plain vertex array.
#include "BenchSupport.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "engine/video/VertexTypes.h"
#include "game/nodes/WeatherParticlesNode.h"
#include "tests/engine/video/RecordingDriver.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Times one tick of a weather particle node against a plain loop doing the same work on copied
// particles. weather() builds the node once: its texture is a frame covering half the width and a
// quarter of the height of a 64 x 64 page, its settings come from kDocument read through an
// in-memory file, and with the shared random seeded to 11 it emits 100000 particles and takes one
// tick of 30. BM_WeatherTick repeats onTimer(30); BM_PlainParticleLoop copies the particles and
// the three key lists, then repeats the age update, the key walk and the quad fill.
const bool allocatorSettled = settleAllocator();

using Particle = GWeatherParticlesNode::Particle;
using Key = GWeatherParticlesNode::TimelineKey;

// Lifetimes long enough that no particle dies while measured; every sway, turn and key path on.
const char* kDocument = "<WeatherParticle><PPS Value=\"100000\"/>"
                        "<ParticleLifetimeRange Value=\"1000000000 1000000000\"/>"
                        "<ParticleVelRange Value=\"200 250\"/>"
                        "<ParticleAngularVelocityRange Value=\"10 50\"/>"
                        "<ParticleNormalDeltaRange Value=\"2 5\"/>"
                        "<ParticleNormalDeltaPeriodRange Value=\"500 1500\"/>"
                        "<ParticleTimeline>"
                        "<ScaleX><k T=\"0\" V=\"0.5\"/><k T=\"0.5\" V=\"1\"/><k T=\"1\" V=\"1.5\"/></ScaleX>"
                        "<ScaleY><k T=\"0\" V=\"0.5\"/><k T=\"0.5\" V=\"1\"/><k T=\"1\" V=\"1.5\"/></ScaleY>"
                        "<ColorA><k T=\"0\" V=\"0\"/><k T=\"0.1\" V=\"1\"/><k T=\"1\" V=\"0.5\"/></ColorA>"
                        "</ParticleTimeline></WeatherParticle>";

struct Weather
{
    RefPtr<GWeatherParticlesNode> node{new GWeatherParticlesNode(ContentRef(), nullptr, nullptr)};
    RefPtr<CAtlasTexture> frame;
};

Weather& weather()
{
    static Weather made = []
    {
        Weather w;
        auto* texture = new FakeTexture(ColorFormat::A8R8G8B8, 64, 64);
        RefPtr<CImageTexture> page(new CImageTexture(ContentRef(), StringW(u"page"), texture));
        texture->drop();
        w.frame = RefPtr<CAtlasTexture>(
            new CAtlasTexture(ContentRef(), page.get(), Rectf(0, 0, 0.5f, 0.25f), Vector2(), Vector2()));
        w.node->setTexture(w.frame.get());
        const std::string text(kDocument);
        auto* bytes = new u8[text.size() + 1];
        std::memcpy(bytes, text.data(), text.size());
        RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"weather.xml"), true));
        RefPtr<CXMLReader> reader(new CXMLReader(file.get()));
        w.node->readConfiguration(reader.get());
        // Seeded before emit so any draws from the shared random during emission start from the
        // same state on every run.
        CServiceRegistry::getInstance()->getRandom()->seed(11);
        // Asks for 100000; BM_WeatherTick skips with an error unless the count then equals
        // MaxParticles.
        w.node->emit(100000);
        w.node->onTimer(30); // buffers made, first keys passed
        return w;
    }();
    return made;
}

void BM_WeatherTick(benchmark::State& state)
{
    GWeatherParticlesNode* node = weather().node.get();
    if (node->getParticleCount() != GWeatherParticlesNode::MaxParticles)
        state.SkipWithError("the pool is not full");
    for (auto _ : state)
    {
        node->onTimer(30);
        benchmark::ClobberMemory();
    }
    // The count after the last tick, which stays at the full pool while nothing dies.
    state.counters["particles"] = f64(node->getParticleCount());
}
BENCHMARK(BM_WeatherTick);

// The same walk of one timeline as the node's.
void advancePlain(f32& value, s32& key, const std::vector<Key>& keys, f32 age)
{
    // A negative index, or one past the list, means the timeline is done and the value stays.
    if (key < 0 || u32(key) >= keys.size())
        return;
    const Key& next = keys[u32(key)];
    // Once age reaches the next key its value is taken exactly and the index moves on; only one
    // key is passed per call, even if age is already past several.
    if (next.T <= age)
    {
        value = next.V;
        ++key;
        return;
    }
    // Before the first key is reached, the value keeps what the particle started with.
    if (key == 0)
        return;
    const Key& previous = keys[u32(key) - 1];
    const f32 span = next.T - previous.T;
    // Linear interpolation between the keys around age: for alpha keys (0.1, 1) and (1, 0.5) at
    // age 0.55, 1 + (-0.5 / 0.9) * 0.45 = 0.75. Two keys at the same time give the earlier value,
    // avoiding a division by zero.
    value = span > 0.0f ? previous.V + (next.V - previous.V) / span * (age - previous.T) : previous.V;
}

void BM_PlainParticleLoop(benchmark::State& state)
{
    GWeatherParticlesNode* node = weather().node.get();
    // Copies, so the node's own particles and keys are untouched and both benchmarks start from
    // the same state.
    std::vector<Particle> particles(node->getParticles(), node->getParticles() + node->getParticleCount());
    const std::vector<Key> scaleX(node->getScaleXKeys().begin(), node->getScaleXKeys().end());
    const std::vector<Key> scaleY(node->getScaleYKeys().begin(), node->getScaleYKeys().end());
    const std::vector<Key> alpha(node->getAlphaKeys().begin(), node->getAlphaKeys().end());
    std::vector<StandardVertex> vertices(4 * particles.size());
    const Color tint(255, 255, 255, 255);
    // The quad size matches the frame, half of 64 by a quarter of 64; the tick in seconds goes
    // with the sway step of 30 below.
    const f32 w = 32.0f, h = 16.0f;
    const f32 seconds = 0.03f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < particles.size();)
        {
            Particle& p = particles[i];
            p.age += p.ageRate * seconds;
            // A dead particle is replaced by the last one and i stays, so the replacement is
            // updated in the same pass; with kDocument's lifetimes none die while measured.
            if (p.age >= 1.0f)
            {
                p = particles.back();
                particles.pop_back();
                continue;
            }
            p.position += p.velocity * seconds;
            p.angle += p.angularVelocity * seconds;
            p.swayTime += 30;
            // Sway time wraps to 0 once it passes the period.
            if (p.swayTime > p.swayPeriod)
                p.swayTime = 0;
            advancePlain(p.scaleX, p.scaleXKey, scaleX, p.age);
            advancePlain(p.scaleY, p.scaleYKey, scaleY, p.age);
            advancePlain(p.alpha, p.alphaKey, alpha, p.age);
            ++i;
        }
        for (size_t i = 0; i < particles.size(); ++i)
        {
            const Particle& p = particles[i];
            Vector2 c = p.position;
            // A period below 1 means no sway and also keeps the division below from dividing by
            // zero. The index adds 90 degrees to the phase: swayTime 250 of 1000 gives 90 + 90,
            // reading sineTable[180].
            if (p.swayPeriod >= 1)
                c += p.normal *
                     (p.scaleX * p.normalDelta * sineTable[(p.swayTime * 360 / p.swayPeriod + 90) % 360]);
            const f32 hw = p.scaleX * 0.5f * w;
            const f32 hh = 0.5f * p.scaleY * h;
            const Color color = Color(u32(p.alpha * 255.0f) & 0xFFu, 255, 255, 255).multiply(tint);
            const s32 degrees = s32(p.angle);
            // The double modulo maps negative angles into 0 to 359, so -30 gives 330; the cosine
            // is read 90 entries on.
            const s32 sineIndex = (degrees % 360 + 360) % 360;
            const f32 sine = sineTable[sineIndex];
            const f32 cosine = sineTable[(sineIndex + 90) % 360];
            // a and b are the corner offsets (-hw, -hh) and (hw, -hh) rotated by the angle;
            // negating them gives the opposite corners, so the four points go round the quad.
            const Vector2 a(-hw * cosine - -hh * sine, -hw * sine + -hh * cosine);
            const Vector2 b(hw * cosine - -hh * sine, hw * sine + -hh * cosine);
            const Vector2 points[4] = {c + a, c + b, c - a, c - b};
            for (u32 k = 0; k < 4; ++k)
            {
                // Only position and colour are written; the vertices' other fields keep their
                // initial values on every pass.
                StandardVertex& vertex = vertices[4 * i + k];
                vertex.pos.x = points[k].x;
                vertex.pos.y = points[k].y;
                vertex.color = color;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = f64(particles.size());
}
BENCHMARK(BM_PlainParticleLoop);
} // namespace
