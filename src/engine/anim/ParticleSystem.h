#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/WorldDrawable.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

// A value drawn uniformly from [min, max] for each particle.
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;
};

struct ParticleBurst {
  float time = 0.0f;  // seconds into the emitter's cycle
  int count = 1;
};

// Local: particles move with the emitter. World: they stay where they were born in scene space.
enum class SimulationSpace { Local, World };

// One live particle, as the renderer reads it. size and color are already "over life".
struct Particle {
  Vec2 position;
  Vec2 velocity;
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 1.0f;
  float size = 1.0f;
  float rotation = 0.0f;  // degrees
  float angularVelocity = 0.0f;
  Color startColor;
  Color color;
};

// A small CPU emitter: bursts and a steady rate over a cycle of `duration` seconds (repeating when
// looping), particles with a random lifetime, speed, size and direction inside a cone, pulled by
// gravity, their size and colour moving between two keys over their life. Positions are in the
// emitter's space (or scene space, see SimulationSpace), in the units of that space (reference
// pixels under a canvas). The animation system moves it every frame while its object is active.
//
// Random draws come from its own stream: seeded with randomSeed when that is set (the same
// particles every play), else with a number from engine::Random at each play (so `--seed` replays).
//
// Each particle is drawn as its sprite (a plain square without one), in the interface when the
// emitter sits under a canvas, else in the scene world.
class ParticleSystem : public Component, public UiDrawable, public WorldDrawable {
 public:
  // Main.
  float duration = 1.0f;
  bool looping = true;
  bool playOnAwake = true;
  FloatRange startLifetime{1.0f, 1.0f};
  FloatRange startSpeed{100.0f, 100.0f};
  FloatRange startSize{20.0f, 20.0f};
  FloatRange startRotation{0.0f, 0.0f};
  FloatRange angularVelocity{0.0f, 0.0f};
  Color startColor = Color::White();
  Vec2 gravity{0.0f, 0.0f};  // units per second squared
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 100;
  bool unscaledTime = false;
  std::uint32_t randomSeed = 0;

  // Emission.
  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;

  // Shape: direction of travel in degrees (0 = +x, 90 = up), spread as the cone's full width,
  // birth anywhere within `radius` of the emitter.
  float angle = 90.0f;
  float spread = 0.0f;
  float radius = 0.0f;

  // Over lifetime: multipliers of the start size and start colour, from birth to death.
  float sizeOverLifeStart = 1.0f;
  float sizeOverLifeEnd = 1.0f;
  Color colorOverLifeStart = Color::White();
  Color colorOverLifeEnd = Color::White();

  // What each particle shows; observed, it lives as long as the run's sprite cache.
  const Sprite* sprite = nullptr;

  // Starts a cycle (a system already emitting carries on). withChildren: every particle system below too.
  void Play(bool withChildren = true);
  // Stops emitting; the particles alive play out unless clear.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  // Playing: started and not stopped; a cycle that does not loop stops playing once it ended and
  // its particles died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Playing or still showing particles (with children: any of them).
  bool IsAlive(bool withChildren = true) const;
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float time() const { return static_cast<float>(time_); }

  // Moves the simulation `delta` seconds on; the animation system calls it every frame.
  void Simulate(float delta);

  void OnEnable() override;
  void PopulateUi(DrawList& list, const UiNodeRect& node, float alpha) const override;
  void DrawWorld(DrawList& list, const Affine2& worldToScreen) const override;

 private:
  friend class AnimationSystem;

  void StartCycle();
  void AgeParticles(float delta);
  void EmitOver(double from, double to);
  void Spawn(int count);
  void RefreshLook(Particle& p) const;
  std::vector<ParticleSystem*> Family(bool withChildren);
  // Where the emitter sits in the space its particles' positions are kept in.
  Affine2 EmitterPlacement() const;
  void DrawParticles(DrawList& list, const Affine2& toScreen, float alpha) const;

  std::vector<Particle> particles_;
  RandomStream random_;
  double time_ = 0.0;
  double rateCarry_ = 0.0;
  bool playing_ = false;
  bool emitting_ = false;
  bool registered_ = false;
};

}  // namespace engine
