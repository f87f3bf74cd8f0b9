/*
 * Runs particle systems in a test harness and checks where particles go, how many are alive and
 * what gets drawn. Each test builds a system on a new game object through Make, emits by hand or
 * by playing, and reads the particle list or the last frame's draw list, stepping frames where
 * time matters. The random generator is shared by the systems, so it is reseeded before each test
 * to keep results independent of test order.
 */
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/Graphics.h"
#include "support/Harness.h"

using namespace platform;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ParticleSystem::SeedRandom(7); }
    ParticleSystem* Make(std::function<void(ParticleSystem&)> init = [](ParticleSystem&) {}) {
        return GameObject::Create("Particles")->AddComponentWith<ParticleSystem>(init);
    }
    testsupport::Harness h;
};

TEST_F(ParticleSystemTest, EmittedParticlesMoveAgeAndDrawAsTintedQuadsUntilTheirLifetimeEnds) {
    ParticleSystem* p = Make([](ParticleSystem& s) {
        s.startLifetime = 0.5f;
        s.startSpeed = 3;
        s.startColor = {1, 0, 0, 1};
        s.shape.shapeType = ParticleSystemShapeType::Cone;
        // Zero angle and radius reduce the cone to one line, so all four particles start at the
        // same point and their path can be predicted.
        s.shape.angle = 0;
        s.shape.radius = 0;
        s.shape.position = {0, 1, 0};
    });
    p->gameObject()->transform().localPosition = {5, 0, 0};
    p->Emit(4);
    EXPECT_EQ(p->particleCount(), 4);
    h.Frames(1);
    // Straight along the shape's forward, from the shape's place under the object.
    const Particle& q = p->particles()[0];
    // One frame of 1/60 s at speed 3 moves a particle 0.05. The position is local, so the object's
    // x of 5 shows up only in the drawn matrix.
    EXPECT_NEAR(q.position.z, 3.0f / 60, 1e-4);
    EXPECT_NEAR(q.position.y, 1, 1e-4);
    const auto& drawn = DrawList::LastFrame().entries();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].color, (Color{1, 0, 0, 1}));
    EXPECT_NEAR(drawn[0].matrix.m[3][0], 5, 1e-4) << "local space follows the object";

    // Together with the frame already run, this takes the particles past their 0.5 s lifetime.
    h.Seconds(0.5);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
    ParticleSystem* p = Make([](ParticleSystem& s) {
        s.simulationSpace = ParticleSystemSimulationSpace::World;
        s.startSpeed = 0;
        s.shape.radius = 0;
        s.shape.position = {2, 0, 0};
    });
    p->Emit(1);
    // Moved after emission on purpose: a particle that followed the object would be drawn at x 12
    // instead of 2.
    p->gameObject()->transform().localPosition = {10, 0, 0};
    h.Frames(1);
    ASSERT_EQ(DrawList::LastFrame().entries().size(), 1u);
    EXPECT_NEAR(DrawList::LastFrame().entries()[0].matrix.m[3][0], 2, 1e-4);
}

TEST_F(ParticleSystemTest, PlayingEmitsItsRateAndBurstsStopEndsEmissionAndClearEmpties) {
    ParticleSystem* p = Make([](ParticleSystem& s) {
        s.startLifetime = 10;
        s.duration = 1;
        s.loop = false;
        s.emission.rateOverTime = 30;
        s.emission.bursts = {ParticleBurst{0, {5, 0, 0}, 1, 0.01f, 1}, ParticleBurst{0.5f, {7, 0, 0}, 2, 0.25f, 1}};
    });
    p->Play();
    EXPECT_EQ(p->particleCount(), 5) << "a burst at time 0 goes out at once";
    h.Seconds(1.1);
    // 30 from the rate, 5 + 7 + 7 from the bursts; then the one-shot system stops.
    EXPECT_NEAR(p->particleCount(), 49, 2);
    EXPECT_FALSE(p->isPlaying());
    int n = p->particleCount();
    h.Seconds(0.5);
    EXPECT_EQ(p->particleCount(), n);

    p->Play();
    p->Stop();
    h.Seconds(0.5);
    // Playing again sends the time 0 burst of 5 at once; stopping then blocks the rate and the
    // later bursts but leaves living particles alone.
    EXPECT_EQ(p->particleCount(), n + 5);
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ArcModesPlaceBurstSpreadEvenlyAndRespectTheCap) {
    ParticleSystem* p = Make([](ParticleSystem& s) {
        s.startSpeed = 0;
        s.maxParticles = 6;
        s.shape.shapeType = ParticleSystemShapeType::Circle;
        s.shape.arcMode = ParticleSystemShapeMultiModeValue::BurstSpread;
    });
    p->Emit(4);
    const auto& ps = p->particles();
    ASSERT_EQ(ps.size(), 4u);
    // Every point lies on the unit circle's four quarters, in order.
    for (size_t i = 0; i < 4; ++i) {
        // Four particles over a full circle are a quarter turn apart, so index 1 should point
        // along (0, 1). Dividing by the length tests the angle alone, whatever the radius.
        float a = static_cast<float>(i) * kPi / 2;
        float r = Vector3{ps[i].position.x, ps[i].position.y, 0}.Magnitude();
        ASSERT_GT(r, 0);
        EXPECT_NEAR(ps[i].position.x / r, std::cos(a), 1e-4);
        EXPECT_NEAR(ps[i].position.y / r, std::sin(a), 1e-4);
    }
    // Four are alive and the cap is 6, so only two of these ten fit.
    p->Emit(10);
    EXPECT_EQ(p->particleCount(), 6);
}

TEST_F(ParticleSystemTest, TheSharedGeneratorMakesEmissionRepeatable) {
    auto points = [&] {
        // Seeding inside the lambda starts both runs at the same place in the sequence; otherwise
        // the second system would carry on where the first stopped.
        ParticleSystem::SeedRandom(99);
        ParticleSystem* p = Make([](ParticleSystem& s) { s.shape.shapeType = ParticleSystemShapeType::Sphere; });
        p->Emit(3);
        std::vector<Vector3> out;
        for (const Particle& q : p->particles()) out.push_back(q.position);
        return out;
    };
    EXPECT_EQ(points(), points());
}

}  // namespace
