/*
 * Emits, moves and draws the 2D particles of one emitter, with start and stop calls that can also
 * reach emitters below it. Each Simulate step ages the living particles first and then emits for
 * the stretch of cycle that passed, so newborns first move in the next step. Emitting and playing
 * are separate states: a finished cycle stops emission, while playing lasts until the last
 * particle is gone, unless Stop ends both. Positions are kept in emitter or scene space according
 * to simulationSpace, and both drawing paths choose their matrix by the same setting.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace engine {
namespace {

// A cycle far shorter than a frame would otherwise wrap thousands of times in one step.
constexpr int kMaxCyclesPerStep = 16;

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color LerpColor(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren || !gameObject()) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::OnEnable() {
  if (!registered_) {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Register(this);
  }
  // Starts this emitter alone. One still playing from before is not restarted by being enabled
  // again.
  if (playOnAwake && !playing_) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) {
    // Tests emission, not playing: a one-shot whose last particles are still fading can start
    // again and keeps them, while a running cycle is left undisturbed.
    if (!p->emitting_) p->StartCycle();
  }
}

void ParticleSystem::StartCycle() {
  playing_ = true;
  emitting_ = true;
  time_ = 0.0;
  rateCarry_ = 0.0;
  // A nonzero seed is applied again at each start, so every run begins from the same random state;
  // 0 picks a new seed each time.
  random_.Reseed(randomSeed != 0 ? randomSeed : Random::NextUInt());
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  for (ParticleSystem* p : Family(withChildren)) {
    // Without clear, the living particles stay and Simulate goes on ageing them, so IsAlive
    // remains true until they run out.
    p->playing_ = false;
    p->emitting_ = false;
    if (clear) p->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) p->particles_.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem& p) { return p.playing_ || !p.particles_.empty(); };
  if (!withChildren || !gameObject()) return alive(*this);
  for (const ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
    if (alive(*p)) return true;
  }
  return false;
}

void ParticleSystem::Emit(int count) {
  Spawn(count);
}

void ParticleSystem::Simulate(float delta) {
  if (delta < 0.0f) delta = 0.0f;
  AgeParticles(delta);
  if (emitting_ && duration <= 0.0f) {
    // No cycle to spread over: its bursts go out at once, and that is all it emits.
    for (const ParticleBurst& burst : bursts) Spawn(burst.count);
    emitting_ = false;
  }
  if (emitting_) {
    const double cycle = duration;
    double from = time_;
    double to = time_ + delta;
    int wraps = 0;
    // With duration 2, time 1.5 and delta 1, this emits over 1.5 to 2, wraps, and leaves 0 to 0.5
    // for the call after the loop. Spans exclude their end, so a burst at 0 fires once per cycle
    // and not twice at the seam.
    while (to >= cycle && emitting_) {
      EmitOver(from, cycle);
      if (!looping) {
        emitting_ = false;
        time_ = cycle;
        break;
      }
      to -= cycle;
      from = 0.0;
      // From the sixteenth wrap on, the remaining whole cycles are dropped along with their
      // emission. The remainder keeps the position in the cycle and ends the loop.
      if (++wraps >= kMaxCyclesPerStep) to = std::fmod(to, cycle);
    }
    if (emitting_) {
      EmitOver(from, to);
      time_ = to;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::AgeParticles(float delta) {
  for (Particle& p : particles_) p.age += delta;
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  for (Particle& p : particles_) {
    // Velocity is updated before position, so gravity already acts in the same step: from rest,
    // gravity -10 and delta 0.1 give velocity -1 and a move of -0.1.
    p.velocity = p.velocity + gravity * delta;
    p.position = p.position + p.velocity * delta;
    p.rotation += p.angularVelocity * delta;
    RefreshLook(p);
  }
}

void ParticleSystem::RefreshLook(Particle& p) const {
  const float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  // Worked out from the start size, not the current one, so repeated calls do not compound.
  p.size = p.startSize * Lerp(sizeOverLifeStart, sizeOverLifeEnd, t);
  p.color = Multiply(p.startColor, LerpColor(colorOverLifeStart, colorOverLifeEnd, t));
}

// Bursts due in [from, to) of the cycle and the steady rate over that span.
void ParticleSystem::EmitOver(double from, double to) {
  // The span is reversed when duration was lowered below the time already reached; nothing is
  // emitted for it.
  if (to < from) return;
  for (const ParticleBurst& burst : bursts) {
    if (burst.time >= from && burst.time < to) Spawn(burst.count);
  }
  if (rateOverTime > 0.0f) {
    // The fraction is carried so that short frames lose nothing: a rate of 10 over 0.25 seconds
    // gives 2.5, which spawns 2 and keeps 0.5, and the next such span spawns 3.
    rateCarry_ += (to - from) * rateOverTime;
    const double whole = std::floor(rateCarry_);
    rateCarry_ -= whole;
    Spawn(static_cast<int>(whole));
  }
}

void ParticleSystem::Spawn(int count) {
  const float toRadians = std::numbers::pi_v<float> / 180.0f;
  const Transform* emitter = transform();
  // Particles beyond maxParticles are dropped, not postponed. A negative count spawns none.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // The order of the random draws matters: with a fixed seed, moving or adding one changes the
    // values that all later draws receive.
    p.lifetime = random_.Range(startLifetime.min, startLifetime.max);
    const float speed = random_.Range(startSpeed.min, startSpeed.max);
    // Degrees, with the spread centred on the angle: 90 with a spread of 30 gives 75 to 105.
    float direction = angle + random_.Range(-spread * 0.5f, spread * 0.5f);
    p.startSize = random_.Range(startSize.min, startSize.max);
    p.rotation = random_.Range(startRotation.min, startRotation.max);
    p.angularVelocity = random_.Range(angularVelocity.min, angularVelocity.max);
    if (radius > 0.0f) p.position = random_.InsideUnitCircle() * radius;
    if (simulationSpace == SimulationSpace::World && emitter) {
      // Scene-space particles take the emitter's placement once, at birth, so later moves of the
      // emitter leave them behind.
      p.position = emitter->TransformPoint({p.position.x, p.position.y, 0.0f}).xy();
      direction += emitter->rotation();
    }
    p.velocity = Vec2{std::cos(direction * toRadians), std::sin(direction * toRadians)} * speed;
    p.startColor = startColor;
    // Needs the lifetime, start size and start colour set above; it gives the particle a valid
    // look before its first ageing.
    RefreshLook(p);
    particles_.push_back(p);
  }
}

Affine2 ParticleSystem::EmitterPlacement() const {
  const Transform* t = transform();
  const Vec3 scale = t->lossyScale();
  return Affine2::Trs(t->position().xy(), t->rotation(), {scale.x, scale.y});
}

void ParticleSystem::PopulateUi(DrawList& list, const UiNodeRect& node, float alpha) const {
  if (simulationSpace == SimulationSpace::Local) {
    DrawParticles(list, node.world, alpha);
    return;
  }
  // Born in scene space: undo where the emitter is now, so they stay where they were left.
  bool invertible = false;
  const Affine2 fromScene = EmitterPlacement().Inverse(&invertible);
  // An emitter scaled flat has no inverse, so its scene-space particles are not drawn.
  if (invertible) DrawParticles(list, node.world * fromScene, alpha);
}

void ParticleSystem::DrawWorld(DrawList& list, const Affine2& worldToScreen) const {
  DrawParticles(
      list, simulationSpace == SimulationSpace::Local ? worldToScreen * EmitterPlacement() : worldToScreen,
      1.0f);
}

void ParticleSystem::DrawParticles(DrawList& list, const Affine2& toScreen, float alpha) const {
  const Vec2 axis = toScreen.AxisScale();
  for (const Particle& p : particles_) {
    const float a = p.color.a * alpha;
    if (a <= 0.0f || p.size <= 0.0f) continue;
    const Affine2 map = toScreen * Affine2::Trs(p.position, p.rotation, {p.size, p.size});
    const Color color{p.color.r, p.color.g, p.color.b, a};
    // The corners are those of a unit square centred on the origin, which the map scales, turns
    // and moves: size 2 reaches from -1 to 1 around the particle's position. Three corners are
    // enough, as an affine map fixes the fourth.
    list.AddQuad(sprite, {p.size * axis.x, p.size * axis.y}, map.Apply({-0.5f, -0.5f}),
                 map.Apply({0.5f, -0.5f}), map.Apply({-0.5f, 0.5f}), color);
  }
}

}  // namespace engine
