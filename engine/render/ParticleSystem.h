#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/app/FrameUpdates.h"
#include "engine/core/Math.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace eng {

// Particles emitted over time and in bursts, simulated on the frame clock (scaled time) and drawn
// as soft discs (or any sprite) through the renderer, in its sorting layer and order. Storage is
// fixed at MaxParticles: emitting past it drops the extra particles, and no frame allocates. Properties follow the usual modules: main (duration,
// looping, start values, gravity, space), emission (rate, bursts), shape (cone or circle), colour
// and size over lifetime, renderer (sprite, sorting).
class ParticleSystem : public Renderable {
public:
    // A value picked at random between min and max for each particle (equal ends: a constant).
    struct Range {
        float min = 0, max = 0;
        constexpr Range() = default;
        constexpr Range(float value) : min(value), max(value) {}
        constexpr Range(float lo, float hi) : min(lo), max(hi) {}
    };
    struct ColorRange {
        Color min, max;
    };
    // Colour keys over the normalised age 0..1, blended linearly; a particle's colour is its start
    // colour times the gradient's colour at its age.
    class Gradient {
    public:
        static constexpr int MaxKeys = 8;
        struct Key {
            float time = 0;
            Color color;
        };
        Gradient() : Gradient(Color{}) {}
        static Gradient Constant(Color c) { return Gradient(c); }
        // From `a` at birth to `b` at death.
        static Gradient Linear(Color a, Color b);
        // Keys sorted by time; more than MaxKeys are cut.
        static Gradient FromKeys(std::span<const Key> keys);
        Color Evaluate(float t) const;
        int KeyCount() const { return _count; }

    private:
        explicit Gradient(Color c) : _count(1) { _keys[0] = {0, c}; }
        std::array<Key, MaxKeys> _keys{};
        int _count = 0;
    };
    struct Burst {
        float time = 0;      // seconds into the cycle
        int count = 10;
        int cycles = 1;      // how many times it fires
        float interval = 0;  // seconds between its cycles
    };
    enum class Emitter { Cone, Circle };
    enum class Space { Local, World };
    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };

    ParticleSystem();

    // Main module.
    float Duration() const { return _duration; }
    void SetDuration(float seconds) { _duration = seconds > 0 ? seconds : 0.001f; }
    bool Looping() const { return _looping; }
    void SetLooping(bool looping) { _looping = looping; }
    float StartDelay() const { return _startDelay; }
    void SetStartDelay(float seconds) { _startDelay = seconds; }
    Range StartLifetime() const { return _startLifetime; }
    void SetStartLifetime(Range seconds) { _startLifetime = seconds; }
    Range StartSpeed() const { return _startSpeed; }
    void SetStartSpeed(Range unitsPerSecond) { _startSpeed = unitsPerSecond; }
    Range StartSize() const { return _startSize; }
    void SetStartSize(Range worldUnits) { _startSize = worldUnits; }
    ColorRange StartColor() const { return _startColor; }
    void SetStartColor(Color c) { _startColor = {c, c}; }
    void SetStartColor(ColorRange c) { _startColor = c; }
    // Downward acceleration in units per second squared.
    float Gravity() const { return _gravity; }
    void SetGravity(float g) { _gravity = g; }
    // Local: particles move with the system's transform; world: they stay where they were emitted
    // (trails behind a moving object).
    Space SimulationSpace() const { return _space; }
    void SetSimulationSpace(Space space) { _space = space; }
    int MaxParticles() const { return int(_particles.size()); }
    void SetMaxParticles(int count);  // clears the live particles
    // Plays each time the component becomes active and enabled.
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool on) { _playOnAwake = on; }

    // Emission module.
    float EmissionRate() const { return _rate; }
    void SetEmissionRate(float perSecond) { _rate = perSecond < 0 ? 0 : perSecond; }
    const std::vector<Burst>& Bursts() const { return _bursts; }
    void SetBursts(std::vector<Burst> bursts);

    // Shape module: a cone opening around the local +Y axis (half angle in degrees, base radius),
    // or a circle emitting outward from anywhere inside its radius.
    Emitter EmitterShape() const { return _emitter; }
    void SetEmitterShape(Emitter emitter) { _emitter = emitter; }
    float ShapeAngle() const { return _angle; }
    void SetShapeAngle(float degrees) { _angle = degrees; }
    float ShapeRadius() const { return _radius; }
    void SetShapeRadius(float radius) { _radius = radius; }

    // Colour and size over lifetime.
    const Gradient& ColorOverLifetime() const { return _colorOverLifetime; }
    void SetColorOverLifetime(const Gradient& g) { _colorOverLifetime = g; }
    // A particle's size is its start size times a factor going linearly from `birth` to `death`.
    void SetSizeOverLifetime(float birth, float death) { _sizeBirth = birth, _sizeDeath = death; }
    float SizeAtBirth() const { return _sizeBirth; }
    float SizeAtDeath() const { return _sizeDeath; }

    // What each particle looks like: a soft glow unless set (a shape or a texture key).
    const eng::Sprite& Sprite() const { return _sprite; }
    void SetSprite(eng::Sprite sprite) { _sprite = std::move(sprite); }

    // Starts a new cycle from time 0 (nothing when already playing); with children, every particle
    // system below this object too.
    void Play(bool withChildren = true);
    // Stops emitting; live particles run out their lifetime.
    void Stop(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const;
    // Playing or holding live particles (with children: any system below as well).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return _count; }

    // Advances by `dt` seconds; the frame loop calls it with the scaled frame time.
    void Simulate(float dt);

    std::span<const Particle> Particles() const { return {_particles.data(), size_t(_count)}; }
    Vec3 WorldPosition(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
    // Diameter in world units.
    float CurrentSize(const Particle& p) const;

    void Render(DrawContext& context) override;
    void Deserialize(const PrefabReader& reader) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float Random01();
    float Pick(Range r) { return r.min + (r.max - r.min) * Random01(); }
    void Emit(int n);
    void EmitCycle(double from, double to);
    void RestartCycle();
    template <class F>
    void ForEach(bool withChildren, F f);

    float _duration = 1;
    bool _looping = false;
    float _startDelay = 0;
    Range _startLifetime{1};
    Range _startSpeed{1};
    Range _startSize{0.2f};
    ColorRange _startColor{};
    float _gravity = 0;
    Space _space = Space::Local;
    bool _playOnAwake = false;
    float _rate = 10;
    std::vector<Burst> _bursts;
    std::vector<int> _burstFired;  // per burst, cycles fired in the current cycle
    Emitter _emitter = Emitter::Cone;
    float _angle = 25;
    float _radius = 0;
    Gradient _colorOverLifetime;
    float _sizeBirth = 1, _sizeDeath = 1;
    eng::Sprite _sprite = Sprite::Of(Shape::Glow);

    std::vector<Particle> _particles;  // fixed capacity; the first _count are alive
    int _count = 0;
    bool _playing = false;
    double _time = 0;         // since the start of the current cycle, start delay included
    double _rateCarry = 0;    // fractional particles owed by the emission rate
    uint64_t _random;
    FrameUpdates::Id _update = 0;
};

}  // namespace eng
