/*
 * Runs a particle system from its clock to the draw list. Update passes the frame time to
 * Simulate, which ages and moves the living particles, removes the dead and then emits from bursts
 * and the steady rate. Emit keeps the number within maxParticles, and EmitOne places a new
 * particle by the shape. Draw adds one camera-facing quad per particle. Simulate tests playing_
 * only after the ageing, so particles already out finish their lives after a Stop without clear.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace platform {

// One generator with a fixed seed serves every system, so runs that draw numbers in the same order
// get the same values.
std::mt19937& ParticleSystem::Random() {
    static std::mt19937 generator{12345u};
    return generator;
}

float ParticleSystem::Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Random()); }

void ParticleSystem::Awake() {
    particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (!playing_) {
        playTime_ = 0;
        rateDebt_ = 0;
    }
    playing_ = true;
    // Bursts at time 0 go out at once, as a system starts.
    EmitFromPlay(-1, 0);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Covers times after from, up to and including to, so adjoining spans neither skip a burst nor
// fire it twice. A burst at 0.5 with 3 cycles and an interval of 0.25 is due at 0.5, 0.75 and 1,
// with a new roll of the probability for each.
void ParticleSystem::EmitFromPlay(float from, float to) {
    for (const ParticleBurst& b : emission.bursts) {
        for (int c = 0; c < std::max(b.cycleCount, 1); ++c) {
            float at = b.time + static_cast<float>(c) * b.repeatInterval;
            if (at > from && at <= to && Random01() <= b.probability)
                Emit(static_cast<int>(std::nearbyint(b.count.constant)));
        }
    }
}

void ParticleSystem::Simulate(float seconds) {
    // Age and move first, so a particle emitted this frame lives its whole lifetime.
    for (Particle& p : particles_) {
        p.lifetime -= seconds;
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
    }
    // Removal comes before emission so that the dead free their places under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.lifetime <= 0; });
    if (!playing_ || seconds <= 0) return;

    float from = playTime_;
    playTime_ += seconds;
    if (emission.enabled) {
        EmitFromPlay(from, std::min(playTime_, duration));
        // Carries the fraction over between frames: a rate of 10 with steps of 0.25 s gives 2.5,
        // emits 2 and keeps 0.5, then emits 3.
        rateDebt_ += emission.rateOverTime * seconds;
        int n = static_cast<int>(rateDebt_);
        rateDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    if (playTime_ >= duration) {
        if (loop) {
            // With a duration of 2, a time of 2.1 becomes 0.1, and the next call emits the bursts
            // due from 0 to there. The lower limit keeps a duration of 0 out of the division.
            playTime_ = std::fmod(playTime_, std::max(duration, 1e-3f));
            EmitFromPlay(-1, playTime_);
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::Emit(int count) {
    if (!emission.enabled || count <= 0) return;
    int room = std::max(maxParticles, 0) - particleCount();
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) EmitOne(i, count);
}

void ParticleSystem::EmitOne(int index, int count) {
    using Multi = ParticleSystemShapeMultiModeValue;
    float turn = 0;  // 0..1 of the arc
    switch (shape.arcMode) {
        case Multi::Random: turn = Random01(); break;
        case Multi::BurstSpread: turn = static_cast<float>(index) / static_cast<float>(std::max(count, 1)); break;
        case Multi::Loop: turn = arcPhase_ - std::floor(arcPhase_); break;
        case Multi::PingPong: {
            // Wraps the phase to 0..2 and folds the upper half back: 1.3 gives 0.7.
            float f = arcPhase_ - 2.0f * std::floor(arcPhase_ * 0.5f);
            turn = f <= 1 ? f : 2 - f;
            break;
        }
    }
    // Divided by count, so a whole batch advances the phase by arcSpeed times the frame time,
    // whatever its size.
    arcPhase_ += shape.arcSpeed * (useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) /
                 static_cast<float>(std::max(count, 1));
    float a = turn * shape.arc * kDeg2Rad;
    Vector3 radial{std::cos(a), std::sin(a), 0};

    Vector3 pos{}, dir{0, 0, 1};
    switch (shape.shapeType) {
        case ParticleSystemShapeType::Cone: {
            // The square root spreads points evenly over the disc: a quarter of its area lies
            // within half the radius, and 0.25 gives 0.5. Without it they would crowd the centre.
            pos = radial * (shape.radius * std::sqrt(Random01()));
            float tilt = shape.angle * kDeg2Rad;
            dir = (Vector3{0, 0, 1} * std::cos(tilt) + radial * std::sin(tilt)).Normalized();
            break;
        }
        case ParticleSystemShapeType::Circle:
            pos = radial * (shape.radius * std::sqrt(Random01()));
            dir = radial;
            break;
        case ParticleSystemShapeType::Sphere: {
            float z = Random01() * 2 - 1, r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {radial.x * r, radial.y * r, z};
            pos = dir * (shape.radius * std::cbrt(Random01()));
            break;
        }
        case ParticleSystemShapeType::Box:
            pos = {Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f};
            break;
        case ParticleSystemShapeType::Mesh:
            if (shape.mesh && shape.mesh->vertexCount() > 0) {
                // Rounding can bring the product up to the full count, so the index is capped at
                // the last vertex.
                int v = std::min(static_cast<int>(Random01() * static_cast<float>(shape.mesh->vertexCount())),
                                 shape.mesh->vertexCount() - 1);
                pos = shape.mesh->vertices()[static_cast<size_t>(v)];
                if (static_cast<int>(shape.mesh->normals().size()) > v) dir = shape.mesh->normals()[static_cast<size_t>(v)];
            }
            break;
    }
    Matrix4x4 shapeM = Matrix4x4::TRS(shape.position, Quaternion::Euler(shape.rotation), shape.scale);
    pos = shapeM.MultiplyPoint3x4(pos);
    dir = shapeM.MultiplyVector(dir).Normalized();
    // World particles take the system's transform once, at birth, and don't follow it afterwards;
    // local ones get it in Draw.
    if (simulationSpace == ParticleSystemSimulationSpace::World) {
        Matrix4x4 L = transform().LocalToWorldMatrix();
        pos = L.MultiplyPoint3x4(pos);
        dir = L.MultiplyVector(dir).Normalized();
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * startSpeed;
    // Kept above 0 because Draw divides by startLifetime.
    p.lifetime = p.startLifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Draw() {
    if (particles_.empty()) return;
    Camera* cam = Camera::main();
    Quaternion facing = cam ? cam->transform().rotation() : Quaternion::Identity();
    bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    Matrix4x4 L = local ? transform().LocalToWorldMatrix() : Matrix4x4::Identity();
    for (const Particle& p : particles_) {
        Vector3 world = local ? L.MultiplyPoint3x4(p.position) : p.position;
        // Shrinks as it ages, so a burst fades out without a blend curve.
        float s = p.size * (p.lifetime / p.startLifetime);
        // DrawMesh copies the colour into its entry, so one block serves all particles in turn.
        block_.SetColor(kBaseColor, p.color);
        Graphics::DrawMesh(quad_, Matrix4x4::TRS(world, facing, {s, s, s}), material.get(), &block_, layer);
    }
}

}  // namespace platform
