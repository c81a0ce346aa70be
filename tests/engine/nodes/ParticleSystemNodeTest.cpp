// The particle-system node in a scene with a point emitter, on textures a recording driver can draw:
// the fixed particle limit, colours through the emitter's list or its start and end, the grow-in,
// quads and the one draw call, global particles that stay when the node moves, pre-generation and
// the scene-file keys.
#include "engine/nodes/ParticleSystemNode.h"
#include "NodeWorld.h"

#include "engine/content/PointEmitter.h"
#include "engine/property/PropertySet.h"
#include "engine/video/GeometryBuffer.h"

#include <gtest/gtest.h>

namespace
{
class ParticleSystemNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        page = makePage(64, 32);
        // A 16 x 8 frame at the page's top left.
        frame = makeFrame(page.get(), Rectf(0.0f, 0.0f, 0.25f, 0.25f));
        emitter = RefPtr<PointEmitter>(new PointEmitter(ContentRef()));
        emitter->ppsRange = Vector2(10.0f, 10.0f);
        emitter->lifeTimeRange = Vector2(1000.0f, 1000.0f);
        node = add<ParticleSystemNode>(scene, "fire", Vector3(100.0f, 50.0f, 0.0f));
        node->setParticleTexture(frame.get());
    }

    // Frames (where the node and its emitter join the scheduler), each followed by a tick of ms.
    void run(u32 ticks, u32 ms = 30)
    {
        for (u32 i = 0; i < ticks; ++i)
        {
            collect();
            manager->getSceneScheduler(scene)->update(ms);
        }
    }

    Array<RenderEntry> collect()
    {
        refresh();
        Array<RenderEntry> list;
        scene->collectRenderables(list);
        return list;
    }

    // One particle, emitted at once; the emitter then stops.
    const Particle& single()
    {
        emitter->ppsRange = Vector2(1000.0f, 1000.0f);
        node->setEmitter(emitter.get());
        emitter->emit(1);
        node->setEmitterEnabled(false);
        EXPECT_EQ(node->getParticles().getSize(), 1u);
        return node->getParticles()[0];
    }

    static u32 argb(const Particle& p) { return ColorF(p.colorR, p.colorG, p.colorB, p.colorA).toArgb(); }

    RefPtr<CImageTexture> page;
    RefPtr<CAtlasTexture> frame;
    RefPtr<PointEmitter> emitter;
    ParticleSystemNode* node = nullptr;
};
} // namespace

TEST_F(ParticleSystemNodeTest, KeepsAtMostTheLimitAndLetsParticlesDie)
{
    show();
    emitter->ppsRange = Vector2(100000.0f, 100000.0f);
    node->setEmitter(emitter.get());
    run(4);
    EXPECT_EQ(node->getParticles().getSize(), ParticleSystemNode::kCapacity);
    EXPECT_EQ(node->getParticles().getCapacity(), ParticleSystemNode::kCapacity);
    EXPECT_EQ(node->getGeometry()->primitiveCount, 2 * ParticleSystemNode::kCapacity);
    EXPECT_EQ(node->getGeometry()->getIndexCount(), 6 * ParticleSystemNode::kCapacity);

    // Without the emitter they all die at their lifetime, and the array keeps its room.
    node->setEmitterEnabled(false);
    run(40);
    EXPECT_TRUE(node->getParticles().isEmpty());
    EXPECT_EQ(node->getParticles().getCapacity(), ParticleSystemNode::kCapacity);
    EXPECT_EQ(node->getScheduler(), nullptr); // nothing left to update
    node->setEmitterEnabled(true);
    run(1);
    EXPECT_FALSE(node->getParticles().isEmpty());
    EXPECT_NE(node->getScheduler(), nullptr);
}

TEST_F(ParticleSystemNodeTest, ColoursFollowTheListOrFadeFromStartToEnd)
{
    show();
    struct Case
    {
        std::vector<u32> list;
        u32 start, end;
        std::vector<std::pair<u32, u32>> expected; // age in ms, colour
    } cases[] = {
        // Three list colours: the first at birth, the second at half the lifetime, towards the third.
        {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 0xFFFFFFFFu, 0xFFFFFFFFu,
         {{250, 0xFF7F7F00u}, {500, 0xFF00FF00u}, {750, 0xFF007F7Fu}, {950, 0xFF0019E5u}}},
        // One list colour: ColorStart fades to ColorEnd.
        {{0xFF123456u}, 0xFF000000u, 0x00FFFFFFu, {{500, 0x7F7F7F7Fu}, {900, 0x19E5E5E5u}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list.size());
        Array<Color> list;
        for (u32 colour : c.list)
            list.append(Color(colour));
        emitter->setColors(list);
        emitter->colorStart = Color(c.start);
        emitter->colorEnd = Color(c.end);
        single();
        u32 age = 0;
        for (const auto& [at, colour] : c.expected)
        {
            node->update(at - age);
            age = at;
            ASSERT_EQ(node->getParticles().getSize(), 1u);
            const u32 got = argb(node->getParticles()[0]);
            // Within one step per channel of float rounding.
            for (u32 shift : {0u, 8u, 16u, 24u})
                EXPECT_NEAR(s32((got >> shift) & 0xFF), s32((colour >> shift) & 0xFF), 1) << std::hex << got;
        }
        node->update(1000);
        EXPECT_TRUE(node->getParticles().isEmpty());
    }

    // A particle of no lifetime dies at its first update, before its share of it is taken.
    emitter->setColors(Array<Color>{Color(0xFF000000u), Color(0xFFFFFFFFu), Color(0xFF00FF00u)});
    emitter->lifeTimeRange = Vector2(0.0f, 0.0f);
    single();
    node->update(30);
    EXPECT_TRUE(node->getParticles().isEmpty());
}

TEST_F(ParticleSystemNodeTest, GrowsInThenScalesToTheEndAndDrawsOneQuadEach)
{
    show();
    emitter->scaleRange = Vector2(1.0f, 2.0f);
    emitter->startScaleTimeRange = Vector2(300.0f, 300.0f);
    single();
    node->update(150);
    EXPECT_FLOAT_EQ(node->getParticles()[0].scale, 0.0f); // the scale before this step's time
    node->update(150);
    EXPECT_FLOAT_EQ(node->getParticles()[0].scale, 1.0f); // grown in
    node->update(350);
    EXPECT_NEAR(node->getParticles()[0].scale, 1.5f, 1e-4f); // halfway from 1 to 2 over 700 ms

    // One quad: the 16 x 8 frame at scale 1.5 around the particle, tinted by the node's colour.
    node->setTintColor(Color(0x80FFFFFFu));
    Array<RenderEntry> list = collect();
    node->update(0);
    ASSERT_EQ(list.getSize(), 1u);
    const StandardVertex* v = node->getGeometry()->getVertices();
    const Particle& p = node->getParticles()[0];
    EXPECT_NEAR(v[0].pos.x, p.positionX - 12.0f, 1e-4f);
    EXPECT_NEAR(v[0].pos.y, p.positionY - 6.0f, 1e-4f);
    EXPECT_NEAR(v[2].pos.x, p.positionX + 12.0f, 1e-4f);
    EXPECT_NEAR(v[2].pos.y, p.positionY + 6.0f, 1e-4f);
    EXPECT_EQ(v[0].color.color & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NEAR(s32(v[0].color.getAlpha()), 128, 1);
    EXPECT_FLOAT_EQ(v[2].tcoords.x, 0.25f);
    EXPECT_FLOAT_EQ(v[2].tcoords.y, 0.25f);

    RefPtr<RecordingDriver> driver(new RecordingDriver());
    node->render(driver.get(), 0);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2u);
    EXPECT_EQ(driver->draws[0].indices, (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(driver->draws[0].material.layers[0].texture, page.get());
    EXPECT_FLOAT_EQ(driver->draws[0].world[12], 100.0f); // the node's place
    EXPECT_FLOAT_EQ(driver->draws[0].world[13], 50.0f);
    EXPECT_TRUE(driver->world == Matrix4()); // and back
}

TEST_F(ParticleSystemNodeTest, GlobalParticlesStayWhenTheNodeMoves)
{
    show();
    node->setGlobal(true);
    node->setGlobalParentName(NameId("scene"));
    scene->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    refresh();
    EXPECT_EQ(node->getEmitterOrigin(), Vector3(100.0f, 50.0f, 0.0f)); // in the scene's space
    node->setEmitter(emitter.get());
    run(4);
    ASSERT_EQ(node->getParticles().getSize(), 1u);
    const f32 x = node->getParticles()[0].positionX;
    node->setPosition(Vector3(200.0f, 50.0f, 0.0f));
    run(1);
    EXPECT_FLOAT_EQ(node->getParticles()[0].positionX, x);
    EXPECT_FLOAT_EQ(emitter->getOrigin().x, 200.0f);

    // Drawn in the global parent's space.
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    node->render(driver.get(), 0);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_FLOAT_EQ(driver->draws[0].world[12], 10.0f);

    // Moved under a parent of another name, the node forgets the old one: screen space.
    BaseNode* holder = add<BaseNode>(scene, "holder", Vector3(5.0f, 0.0f, 0.0f));
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(node);
    node->setParent(holder);
    node->setGlobalParentName(NameId("nowhere"));
    collect();
    EXPECT_EQ(node->getEmitterOrigin(), Vector3(215.0f, 50.0f, 0.0f));
}

TEST_F(ParticleSystemNodeTest, PregeneratesOnceInBoundedSteps)
{
    show();
    emitter->lifeTimeRange = Vector2(2000.0f, 2000.0f);
    node->setPregenTime(1000);
    node->setEmitter(emitter.get());
    collect();
    // Five steps of 200 ms at 10 a second.
    EXPECT_EQ(node->getParticles().getSize(), 10u);
    collect();
    EXPECT_EQ(node->getParticles().getSize(), 10u);

    // A huge time from a file runs a bounded number of steps.
    ParticleSystemNode* other = add<ParticleSystemNode>(scene, "other");
    other->setParticleTexture(frame.get());
    RefPtr<PointEmitter> second(new PointEmitter(ContentRef()));
    second->lifeTimeRange = Vector2(1e9f, 1e9f);
    other->setEmitter(second.get());
    other->setPregenTime(2000000000);
    collect();
    EXPECT_EQ(other->getParticles().getSize(),
              u32(ParticleSystemNode::kMaxPregenSteps * ParticleSystemNode::kPregenStep / 100));
}

TEST_F(ParticleSystemNodeTest, WithoutADrawableTextureNothingMoves)
{
    show();
    RefPtr<CImageTexture> bare(new CImageTexture(ContentRef(), StringW(u"bare"), nullptr));
    RefPtr<CAtlasTexture> undrawable = makeFrame(bare.get(), Rectf(0, 0, 1, 1));
    node->setParticleTexture(undrawable.get());
    node->setEmitter(emitter.get());
    emitter->emit(1000);
    ASSERT_FALSE(node->getParticles().isEmpty());
    EXPECT_FALSE(node->update(30));
    EXPECT_EQ(node->getParticles()[0].age, 0u);
    EXPECT_TRUE(collect().isEmpty());
    EXPECT_FALSE(node->hitTest(Vector2(100.0f, 50.0f)));
}

TEST_F(ParticleSystemNodeTest, SceneFileKeys)
{
    RefPtr<ParticleSystemNode> plain(new ParticleSystemNode(ContentRef(), nullptr, nullptr));
    RefPtr<CPropertySet> defaults(new CPropertySet());
    plain->saveProperties(defaults.get());
    EXPECT_EQ(defaults->getCount(), 0u);

    node->setAdditiveBlending(true);
    node->setPregenTime(500);
    node->setGlobal(true);
    node->setGlobalParentName(NameId("scene"));
    node->setEmitterEnabled(false);
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    EXPECT_GE(saved->indexOf("ParticleTexture"), 0);
    EXPECT_LT(saved->indexOf("AtlasTexture"), 0);
    EXPECT_LT(saved->indexOf("EmitterName"), 0); // no emitter
    plain->loadProperties(saved.get());
    EXPECT_TRUE(plain->getAdditiveBlending());
    EXPECT_EQ(plain->getPregenTime(), 500);
    EXPECT_TRUE(plain->isGlobal());
    EXPECT_EQ(plain->getGlobalParentName(), NameId("scene"));
    EXPECT_FALSE(plain->isEmitterEnabled());
    EXPECT_EQ(plain->getParticleTexture(), frame.get());
}
