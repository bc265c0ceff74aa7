/*
 * Simulates and draws a pool of particles whose live ones are the first _count entries of
 * _particles. While enabled, a frame callback runs Simulate, which ages and moves the live
 * particles and then passes the elapsed stretch of the cycle to EmitCycle; that turns rate and
 * bursts into counts for Emit, which fills free slots. Render only reads the pool, working out
 * colour and size from each particle's age. Play, Stop and Clear change just the playing state or
 * the count, and can reach the systems of child objects as well.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Time.h"
#include "engine/render/DrawContext.h"
#include "engine/runner/LoopWake.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
// Late in the frame, after the game's own updates have moved and started effects.
constexpr int kUpdateOrder = 1000;
constexpr int kDefaultMaxParticles = 100;

// Each system draws from its own generator, so effects never shift the game's random sequence;
// seeds come from a counter, so a run is still the same every time.
uint64_t NextSeed() {
    static uint64_t counter = 0x9E3779B97F4A7C15ull;
    uint64_t z = (counter += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Zero would hold the xorshift in Random01 at zero for good.
    return z ? z : 1;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

ParticleSystem::Gradient ParticleSystem::Gradient::Linear(Color a, Color b) {
    Key keys[] = {{0, a}, {1, b}};
    return FromKeys(keys);
}

// Keys past MaxKeys are cut off before the sort, so the ones lost are the last given, not the
// latest in time. No keys at all give the default gradient.
ParticleSystem::Gradient ParticleSystem::Gradient::FromKeys(std::span<const Key> keys) {
    Gradient g;
    if (keys.empty()) return g;
    g._count = int(std::min(keys.size(), size_t(MaxKeys)));
    std::copy_n(keys.begin(), g._count, g._keys.begin());
    // By time, keys of the same time in the order given; an insertion sort, since a stable sort
    // takes a buffer from the heap and a merge effect makes its gradient on every move.
    for (int i = 1; i < g._count; ++i) {
        const Key key = g._keys[size_t(i)];
        int j = i;
        // The strict comparison stops at a key of equal time, which keeps equal keys in the order
        // given.
        for (; j > 0 && g._keys[size_t(j - 1)].time > key.time; --j) g._keys[size_t(j)] = g._keys[size_t(j - 1)];
        g._keys[size_t(j)] = key;
    }
    return g;
}

// Times outside the keys take the nearest end's colour. Two keys of one time make a step: with
// keys at 0, 0.5, 0.5 and 1, t = 0.5 gives the first of the pair, and anything just above it
// blends from the second.
Color ParticleSystem::Gradient::Evaluate(float t) const {
    if (t <= _keys[0].time) return _keys[0].color;
    for (int i = 1; i < _count; ++i) {
        const Key& hi = _keys[size_t(i)];
        if (t <= hi.time) {
            const Key& lo = _keys[size_t(i - 1)];
            float span = hi.time - lo.time;
            return span > 0 ? Color::Lerp(lo.color, hi.color, (t - lo.time) / span) : hi.color;
        }
    }
    return _keys[size_t(_count - 1)].color;
}

ParticleSystem::ParticleSystem() : _random(NextSeed()) { SetMaxParticles(kDefaultMaxParticles); }

// The whole pool is allocated here so that Emit never allocates. Live particles are dropped, even
// when the size stays the same.
void ParticleSystem::SetMaxParticles(int count) {
    _particles.assign(size_t(std::max(count, 0)), Particle{});
    _count = 0;
}

void ParticleSystem::SetBursts(std::vector<Burst> bursts) {
    _bursts = std::move(bursts);
    // One counter per burst, at the same index; EmitCycle relies on both lists having the same
    // length.
    _burstFired.assign(_bursts.size(), 0);
}

float ParticleSystem::Random01() {
    _random ^= _random >> 12;
    _random ^= _random << 25;
    _random ^= _random >> 27;
    // The shift leaves the top 24 bits, which a float holds exactly, so the result runs from 0 to
    // 16777215/16777216 and never reaches 1.
    return float((_random * 0x2545F4914F6CDD1Dull) >> 40) * (1.0f / 16777216.0f);
}

// Calls f on this system, then on those of all descendants, depth first; objects without a
// particle system are still searched below. The lists of children and components are being walked
// meanwhile, so f must not add to or remove from them.
template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
    f(*this);
    if (!withChildren) return;
    auto visit = [&f](const GameObject& object, auto& self) -> void {
        for (auto& child : object.Children()) {
            for (auto& component : child->Components())
                if (auto* ps = dynamic_cast<ParticleSystem*>(component.get())) f(*ps);
            self(*child, self);
        }
    };
    visit(gameObject(), visit);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        // A system already playing goes on undisturbed, and so does a one-shot whose last
        // particles are still fading, since _playing stays set until they are gone.
        if (ps._playing) return;
        ps._playing = true;
        ps._time = 0;
        ps.RestartCycle();
    });
}

void ParticleSystem::Stop(bool withChildren) {
    // Only emission ends: live particles go on moving until their lifetime is over.
    ForEach(withChildren, [](ParticleSystem& ps) { ps._playing = false; });
}

void ParticleSystem::Clear(bool withChildren) {
    // The clock and _playing are left alone, so a playing system goes on emitting into the emptied
    // pool.
    ForEach(withChildren, [](ParticleSystem& ps) { ps._count = 0; });
}

// The start delay counts as emitting, though nothing is born during it.
bool ParticleSystem::IsEmitting() const { return _playing && (_looping || _time < double(_startDelay + _duration)); }

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (_playing || _count > 0) return true;
    if (!withChildren) return false;
    auto visit = [](const GameObject& object, auto& self) -> bool {
        for (auto& child : object.Children()) {
            for (auto& component : child->Components())
                if (auto* ps = dynamic_cast<const ParticleSystem*>(component.get()); ps && ps->IsAlive(false))
                    return true;
            if (self(*child, self)) return true;
        }
        return false;
    };
    return visit(gameObject(), visit);
}

void ParticleSystem::RestartCycle() {
    // Both must start afresh with each cycle: a leftover fraction would carry into the next one,
    // and bursts marked as fired would stay silent.
    _rateCarry = 0;
    std::fill(_burstFired.begin(), _burstFired.end(), 0);
}

// Existing particles move before new ones are emitted, so a newborn is first drawn at age 0 where
// it was born, and first moves in the next step.
void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (int i = 0; i < _count;) {
        Particle& p = _particles[size_t(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap and has not been aged yet, so i stays put to
            // handle it next. The order of particles, and with it the order of drawing, is not
            // kept.
            p = _particles[size_t(--_count)];
            continue;
        }
        p.velocity.y -= _gravity * dt;
        p.position = p.position + p.velocity * dt;
        ++i;
    }
    if (!_playing) return;

    double end = double(_startDelay) + double(_duration);
    double from = _time;
    _time += dt;
    if (_looping) {
        // A long frame may finish several cycles; each one emits its full share.
        while (_time >= end) {
            // With a delay of 1 and a duration of 2, a step from 2.9 to 3.4 emits for 2.9 to 3,
            // sets _time back to 1.4 and then emits for 1 to 1.4 below. Time returns to the end of
            // the delay, so the delay is waited out only once. The loop needs a positive duration
            // to end.
            EmitCycle(from, end);
            _time -= _duration;
            from = _startDelay;
            RestartCycle();
        }
        EmitCycle(from, _time);
    } else {
        // Emission is cut at the end of the cycle. In later steps from lies past end, and
        // EmitCycle returns without doing anything.
        EmitCycle(from, std::min(_time, end));
        // Tested after emitting, so particles born in the last step keep the system playing until
        // they die.
        if (_time >= end && _count == 0) _playing = false;
    }
}

// Emits for the stretch from one clock time to another within a single cycle. Both are shifted to
// count from the end of the start delay, and the part before it is cut off.
void ParticleSystem::EmitCycle(double from, double to) {
    double a = std::max(from - _startDelay, 0.0);
    double b = to - _startDelay;
    if (b <= 0 || b < a) return;
    _rateCarry += double(_rate) * (b - a);
    // The small margin keeps a rate times a frame time that should be a whole number from
    // flooring one short through rounding.
    double whole = std::floor(_rateCarry + 1e-6);
    // The margin can round up past what was carried: 0.9999999 counts as 1 and would leave a small
    // negative remainder, which is raised to 0.
    _rateCarry = std::max(_rateCarry - whole, 0.0);
    Emit(int(whole));
    for (size_t i = 0; i < _bursts.size(); ++i) {
        const Burst& burst = _bursts[i];
        // Catches up on every repeat that is due: with time 0.5, interval 0.2 and 3 cycles, a
        // first step reaching 0.75 fires two and leaves the one at 0.9 for later. An interval of 0
        // fires all cycles at once.
        while (_burstFired[i] < burst.cycles && double(burst.time + _burstFired[i] * burst.interval) <= b) {
            Emit(burst.count);
            ++_burstFired[i];
        }
    }
}

void ParticleSystem::Emit(int n) {
    const float halfAngle = _angle * std::numbers::pi_v<float> / 180.f;
    // Once the pool is full the rest of n is lost, not owed to a later frame.
    for (int k = 0; k < n && _count < int(_particles.size()); ++k) {
        Vec3 position, direction;
        if (_emitter == Emitter::Cone) {
            // The cone is a flat fan around local up: an angle of 30 spreads directions from 30
            // degrees left to 30 degrees right. The start point is picked separately, along a line
            // of _radius to either side.
            float a = (Random01() * 2 - 1) * halfAngle;
            direction = {std::sin(a), std::cos(a), 0};
            position = {(Random01() * 2 - 1) * _radius, 0, 0};
        } else {
            float a = Random01() * 2 * std::numbers::pi_v<float>;
            direction = {std::cos(a), std::sin(a), 0};
            // The square root spreads births evenly over the disc: a quarter of them fall within
            // half the radius, which holds a quarter of the area. Without it they would crowd at
            // the centre. Particles fly straight outwards from where they start.
            position = direction * (_radius * std::sqrt(Random01()));
        }
        // World particles take the object's transform once, at birth, and do not follow it
        // afterwards; local ones are transformed anew each time they are drawn.
        if (_space == Space::World) {
            const Transform& t = transform();
            Vec3 origin = t.TransformPoint({});
            // Subtracting the transformed origin removes the translation and leaves rotation and
            // scale.
            Vec3 worldDir = t.TransformPoint(direction) - origin;
            float length = worldDir.Length();
            // Brought back to length 1 so that the object's scale does not change the speed. A
            // scale that flattens the direction to nothing leaves the local one in use.
            direction = length > 0 ? worldDir * (1 / length) : direction;
            position = t.TransformPoint(position);
        }
        Particle& p = _particles[size_t(_count++)];
        p.position = position;
        p.velocity = direction * Pick(_startSpeed);
        p.age = 0;
        // Kept above zero because colour and size divide age by lifetime.
        p.lifetime = std::max(Pick(_startLifetime), 1e-4f);
        p.size = Pick(_startSize);
        // One random number serves the whole blend, so the channels move together and the colour
        // lies between the two ends.
        p.color = Color::Lerp(_startColor.min, _startColor.max, Random01());
    }
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return _space == Space::Local ? transform().TransformPoint(p.position) : p.position;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    // Simulate removes a particle once its age reaches its lifetime, so a live one gives a ratio
    // from 0 to just under 1.
    return Multiply(p.color, _colorOverLifetime.Evaluate(p.age / p.lifetime));
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float factor = Lerp(_sizeBirth, _sizeDeath, p.age / p.lifetime);
    // The object's scale at the time of drawing applies in both spaces; its absolute value keeps a
    // mirrored object from giving negative sizes.
    return p.size * factor * std::abs(transform().LossyScale().x);
}

void ParticleSystem::Render(DrawContext& context) {
    for (int i = 0; i < _count; ++i) {
        const Particle& p = _particles[size_t(i)];
        float size = CurrentSize(p);
        context.DrawSprite(_sprite, WorldPosition(p), {size, size}, 0, CurrentColor(p));
    }
}

void ParticleSystem::OnEnable() {
    // Frames are asked for only while something is to be seen moving, so a still effect left
    // enabled does not keep the loop awake.
    if (!_update)
        _update = FrameUpdates::Main().Add(
            [this] {
                Simulate(Time().deltaTime);
                // Asked after Simulate, so the step in which the last particle of a finished
                // one-shot dies requests no further frame.
                if (_playing || _count > 0) LoopWake::RequestFrame();
            },
            kUpdateOrder, FrameUpdates::Cadence::WhenAwake);
    // Children are left out here; Play on a system that is still playing changes nothing.
    if (_playOnAwake) Play(false);
}

// The callback holds this, so it has to be removed. Particles, clock and _playing are kept, and
// enabling again resumes from the same point.
void ParticleSystem::OnDisable() {
    FrameUpdates::Main().Remove(_update);
    _update = 0;
}

namespace {
ParticleSystem::Range ReadRange(const PrefabReader& r, std::string_view key, ParticleSystem::Range fallback) {
    if (!r.Has(key)) return fallback;
    if (r.Raw()[std::string(key)].is_number()) return r.Float(key);
    std::vector<float> v = r.Floats(key);
    if (v.size() != 2) r.Fail(key, "expected a number or [min, max]");
    return {v[0], v[1]};
}
}  // namespace

// Reads the settings over the current ones: the current value serves as the fallback, so ranges,
// colours and modes not given in the prefab stay as they were.
void ParticleSystem::Deserialize(const PrefabReader& r) {
    r.Read(*this, Setter{"duration", &ParticleSystem::_duration, &ParticleSystem::SetDuration},
           Field{"looping", &ParticleSystem::_looping}, Field{"startDelay", &ParticleSystem::_startDelay},
           Field{"gravity", &ParticleSystem::_gravity}, Field{"playOnAwake", &ParticleSystem::_playOnAwake});
    _startLifetime = ReadRange(r, "startLifetime", _startLifetime);
    _startSpeed = ReadRange(r, "startSpeed", _startSpeed);
    _startSize = ReadRange(r, "startSize", _startSize);
    if (r.Has("startColor")) {
        // An array is read as a pair of colours, so a single colour has to be written in another
        // form.
        if (r.Raw()["startColor"].is_array()) {
            std::vector<Color> c = r.Colors("startColor");
            if (c.size() != 2) r.Fail("startColor", "expected a colour or [min, max] colours");
            _startColor = {c[0], c[1]};
        } else {
            SetStartColor(r.Color("startColor"));
        }
    }
    std::string space = r.String("simulationSpace", _space == Space::World ? "world" : "local");
    if (space != "local" && space != "world") r.Fail("simulationSpace", "expected \"local\" or \"world\"");
    _space = space == "world" ? Space::World : Space::Local;
    if (r.Has("maxParticles")) {
        int max = r.Int("maxParticles");
        if (max < 1 || max > 100000) r.Fail("maxParticles", "expected 1 to 100000");
        // Called only when the key is present, since it empties the pool.
        SetMaxParticles(max);
    }

    PrefabReader emission = r.Child("emission");
    emission.Read(*this, Setter{"rateOverTime", &ParticleSystem::_rate, &ParticleSystem::SetEmissionRate});
    if (emission.Has("bursts")) {
        std::vector<Burst> bursts;
        for (auto& b : emission.Array("bursts")) {
            Burst burst;
            burst.time = b.Float("time", 0);
            burst.count = b.Int("count", burst.count);
            // One cycle by default, with the interval then playing no part.
            burst.cycles = b.Int("cycles", 1);
            burst.interval = b.Float("interval", 0);
            if (burst.count < 0 || burst.cycles < 1) b.Fail("count", "a burst needs count >= 0 and cycles >= 1");
            bursts.push_back(burst);
        }
        // Goes through the setter so that the fired counters are resized along with the list.
        SetBursts(std::move(bursts));
    }

    PrefabReader shape = r.Child("shape");
    std::string type = shape.String("type", _emitter == Emitter::Circle ? "circle" : "cone");
    if (type != "cone" && type != "circle") shape.Fail("type", "expected \"cone\" or \"circle\"");
    _emitter = type == "circle" ? Emitter::Circle : Emitter::Cone;
    shape.Read(*this, Field{"angle", &ParticleSystem::_angle}, Field{"radius", &ParticleSystem::_radius});

    if (r.Has("colorOverLifetime")) {
        // A string is one colour for the whole lifetime; otherwise a list of keys is expected, in
        // any order, as FromKeys sorts them.
        if (r.Raw()["colorOverLifetime"].is_string()) {
            _colorOverLifetime = Gradient::Constant(r.Color("colorOverLifetime"));
        } else {
            std::vector<Gradient::Key> keys;
            for (auto& k : r.Array("colorOverLifetime")) keys.push_back({k.Float("time"), k.Color("color")});
            // An empty list would otherwise replace the current gradient with the default one.
            if (keys.empty()) r.Fail("colorOverLifetime", "expected a colour or a list of {time, color}");
            _colorOverLifetime = Gradient::FromKeys(keys);
        }
    }
    if (r.Has("sizeOverLifetime")) {
        std::vector<float> s = r.Floats("sizeOverLifetime");
        if (s.size() != 2) r.Fail("sizeOverLifetime", "expected [birth, death]");
        SetSizeOverLifetime(s[0], s[1]);
    }

    PrefabReader renderer = r.Child("renderer");
    if (renderer.Has("sprite")) {
        std::string text = renderer.String("sprite");
        auto sprite = Sprite::Parse(text);
        if (!sprite) renderer.Fail("sprite", "\"" + text + "\" is neither a shape nor a texture key");
        _sprite = *sprite;
    }
    // The sorting settings are read from the renderer block too, not from the top level.
    DeserializeSorting(renderer);
}

}  // namespace eng
