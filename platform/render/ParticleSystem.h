#pragma once
// Particle systems driven by hand: the game emits a count at a shape pose it
// sets itself, or lets a playing system emit from its rate and bursts. Live
// particles move by their velocity until their lifetime ends and are drawn as
// small camera-facing quads through Graphics::DrawMesh, late in the frame.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Sphere, Cone, Circle, Box, Mesh };
// How the emission point goes round the shape's arc.
enum class ParticleSystemShapeMultiModeValue { Random, Loop, PingPong, BurstSpread };

struct MinMaxCount {
    float constant = 0;
    float constantMin = 0;
    float constantMax = 0;
};

struct ParticleBurst {
    float time = 0;
    MinMaxCount count;
    int cycleCount = 1;
    float repeatInterval = 0.01f;
    float probability = 1;
};

struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
};

struct ShapeModule {
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1;
    float angle = 25;  // cone opening, degrees
    float arc = 360;   // degrees of the circle used
    ParticleSystemShapeMultiModeValue arcMode = ParticleSystemShapeMultiModeValue::Random;
    float arcSpeed = 1;  // turns a second for the loop and ping-pong modes
    Vector3 position{};
    Vector3 rotation{};  // Euler degrees
    Vector3 scale{1, 1, 1};
    std::shared_ptr<const Mesh> mesh;  // for the mesh shape: vertices and normals emit
};

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float lifetime = 0;   // left
    float startLifetime = 1;
    float size = 0.1f;
    Color color;
};

class ParticleSystem : public Component {
public:
    // Main module.
    float duration = 1;
    bool loop = true;
    bool playOnAwake = false;
    float startLifetime = 0.5f;
    float startSpeed = 2;
    float startSize = 0.1f;
    Color startColor = Color::White();
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useUnscaledTime = false;
    Vector3 gravity{};
    int maxParticles = 500;

    EmissionModule emission;
    ShapeModule shape;
    std::shared_ptr<const Material> material;
    int layer = 0;

    void Play();
    // Stops emitting; with `clear` the live particles go too.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    // Emits at once from the shape as it stands; beyond maxParticles nothing is added.
    void Emit(int count);
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // One step of `seconds`: moves and ages the particles, and emits while playing.
    void Simulate(float seconds);
    void Draw();

    // The one random generator of every particle system (and of whoever wants
    // the same stream, such as burst probabilities); tests seed it.
    static std::mt19937& Random();
    static void SeedRandom(std::uint32_t seed) { Random().seed(seed); }
    static float Random01();

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override { Draw(); }
    void OnDisable() override { playing_ = false; }

private:
    void EmitOne(int index, int count);
    void EmitFromPlay(float from, float to);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0;
    float rateDebt_ = 0;
    float arcPhase_ = 0;
    Mesh quad_ = Mesh::Quad();
    MaterialPropertyBlock block_;
};

}  // namespace platform
