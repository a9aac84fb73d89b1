#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationJson.h"
#include "engine/anim/AnimationProperties.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/res/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

using engine::Animator;
using engine::GameObject;
using engine::ParticleSystem;

namespace {

const std::filesystem::path kFixtureRoot =
    std::filesystem::path(PULSEGYM_SOURCE_DIR) / "tests" / "data" / "resources";
const std::filesystem::path kShippedRoot = std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources";

// An arm that swings in the looping "idle", rises and holds in "Raise" (while the face changes
// sprite and colour), and a "Squat" that blends a heavy and a slim variant along "Blend".
constexpr const char* kController = R"({
  "parameters": { "Blend": 0 },
  "clips": [
    { "name": "Swing", "length": 1, "loop": true,
      "tracks": [ { "path": "Arm", "property": "localRotation", "keys": [[0, 0], [1, 100]] } ] },
    { "name": "Raise", "length": 1, "loop": false,
      "tracks": [ { "path": "Arm", "property": "localRotation", "keys": [[0, 200], [1, 300]] },
                  { "path": "Face", "property": "sprite", "interpolation": "step",
                    "keys": [[0, "Common/btn_02"], [0.5, "Common/dot"]] },
                  { "path": "Face", "property": "color", "keys": [[0, 1, 0, 0, 1], [1, 0, 0, 1, 1]] } ] },
    { "name": "Heavy", "length": 1, "tracks": [ { "path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 0]] } ] },
    { "name": "Slim", "length": 1, "tracks": [ { "path": "Arm", "property": "localPosition.x", "keys": [[0, 10], [1, 10]] } ] }
  ],
  "defaultState": "idle",
  "states": [ { "name": "idle", "clip": "Swing" },
              { "name": "Raise", "clip": "Raise" },
              { "name": "Squat", "blend": { "parameter": "Blend", "motions": [
                  { "clip": "Slim", "threshold": 1 }, { "clip": "Heavy", "threshold": 0 } ] } } ]
})";

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::SetRoot(kFixtureRoot);
    engine::RegisterAnimComponents();
    app_.BeginRun();
  }
  void TearDown() override {
    app_.EndRun();
    engine::Resources::SetRoot(kShippedRoot);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_.Step();
  }

  // A person with an arm and a face, animated from its root.
  Animator* MakePerson() {
    person_ = GameObject::Create("Person");
    arm_ = GameObject::Create("Arm", person_->transform());
    face_ = GameObject::Create("Face", person_->transform())->AddComponent<engine::Image>();
    auto controller = engine::ParseAnimatorController(kController, "test");
    EXPECT_NE(controller, nullptr);
    Animator* animator = person_->AddComponent<Animator>();
    animator->SetController(controller);
    return animator;
  }
  float ArmRotation() const { return arm_->transform()->localRotation; }

  engine::LogCapture log_;
  engine::Application app_;
  GameObject* person_ = nullptr;
  GameObject* arm_ = nullptr;
  engine::Image* face_ = nullptr;
};

TEST_F(AnimTest, LoopingStateWrapsAndHeldStateStaysOnItsLastFrame) {
  Animator* animator = MakePerson();
  EXPECT_EQ(animator->GetCurrentStateName(), "idle");
  Frames(30);
  EXPECT_NEAR(ArmRotation(), 50.0f, 0.5f);
  Frames(60);
  EXPECT_NEAR(ArmRotation(), 50.0f, 0.5f);  // second pass, half way
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 1.5f, 0.01f);

  ASSERT_TRUE(animator->Play("Raise"));
  EXPECT_TRUE(animator->IsInState("Raise"));
  Frames(15);
  EXPECT_NEAR(ArmRotation(), 225.0f, 0.5f);
  EXPECT_EQ(face_->sprite, engine::Resources::LoadSprite("Atlas/Common/btn_02"));
  Frames(75);
  EXPECT_FLOAT_EQ(ArmRotation(), 300.0f);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 1.5f, 0.01f);  // keeps counting while held
  ASSERT_NE(face_->sprite, nullptr);
  EXPECT_EQ(face_->sprite, engine::Resources::LoadSprite("Atlas/Common/dot"));
  EXPECT_EQ(face_->color, (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

TEST_F(AnimTest, PlayFromANormalisedTimeAndUnknownStates) {
  Animator* animator = MakePerson();
  ASSERT_TRUE(animator->Play("Raise", 0, 0.5f));
  animator->Advance(0.0f);
  EXPECT_FLOAT_EQ(ArmRotation(), 250.0f);
  Frames(6);
  const float time = animator->GetCurrentNormalizedTime();
  EXPECT_TRUE(animator->Play("Raise"));  // already playing: carries on
  EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), time);
  EXPECT_TRUE(animator->Play("Raise", -1, 0.0f));  // an explicit time restarts it
  EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 0.0f);

  EXPECT_FALSE(animator->Play("Jump"));
  EXPECT_FALSE(animator->CrossFade("Jump", 0.3f));
  EXPECT_TRUE(animator->IsInState("Raise"));
  EXPECT_TRUE(log_.Contains("Animator on 'Person': no state 'Jump'"));
}

TEST_F(AnimTest, CrossFadeBlendsBothStatesThenSwitches) {
  Animator* animator = MakePerson();
  ASSERT_TRUE(animator->CrossFadeInFixedTime("Raise", 0.5f));
  Frames(15);  // a quarter into both clips, half way through the fade
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_EQ(animator->GetCurrentStateName(), "idle");
  EXPECT_EQ(animator->GetNextStateName(), "Raise");
  EXPECT_NEAR(ArmRotation(), (25.0f + 225.0f) / 2.0f, 1.0f);
  Frames(16);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_EQ(animator->GetCurrentStateName(), "Raise");
  EXPECT_NEAR(ArmRotation(), 251.7f, 1.0f);

  // Normalised: 0.3 of the current state's one-second length.
  ASSERT_TRUE(animator->CrossFade("idle", 0.3f));
  Frames(17);
  EXPECT_TRUE(animator->IsInTransition());
  Frames(2);
  EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimTest, FloatParameterBlendsTheVariants) {
  Animator* animator = MakePerson();
  EXPECT_EQ(animator->GetFloat("Blend"), 0.0f);
  animator->Play("Squat");
  animator->SetFloat("Blend", 0.25f);
  Frames(1);
  EXPECT_NEAR(arm_->transform()->localPosition.x, 2.5f, 1e-4f);
  animator->SetFloat("Blend", 3.0f);  // past the last motion: that motion alone
  Frames(1);
  EXPECT_NEAR(arm_->transform()->localPosition.x, 10.0f, 1e-4f);
  EXPECT_EQ(animator->GetFloat("Undeclared"), 0.0f);
}

TEST_F(AnimTest, InactiveAnimatorStandsStillAndResumesWhenItKeepsItsState) {
  Animator* animator = MakePerson();
  animator->keepAnimatorStateOnDisable = true;
  animator->Play("Raise");
  animator->SetFloat("Blend", 0.7f);
  Frames(30);
  const float time = animator->GetCurrentNormalizedTime();
  person_->SetActive(false);
  Frames(60);
  EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), time);
  person_->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Raise"));
  EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), time);
  EXPECT_EQ(animator->GetFloat("Blend"), 0.7f);
  Frames(15);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), time + 0.25f, 0.01f);

  // Without the flag it starts over in its default state.
  animator->keepAnimatorStateOnDisable = false;
  person_->SetActive(false);
  person_->SetActive(true);
  EXPECT_TRUE(animator->IsInState("idle"));
  EXPECT_EQ(animator->GetCurrentNormalizedTime(), 0.0f);
  EXPECT_EQ(animator->GetFloat("Blend"), 0.0f);
}

// The animator remembers where each track's last sample fell and samples tracks that never change
// once; whatever way playback jumps, the pose must be what sampling each track afresh gives.
TEST_F(AnimTest, RememberedSamplingMatchesFreshSamplingAfterSeeksSwitchesAndWraps) {
  auto controller = engine::ParseAnimatorController(R"({
    "clips": [
      { "name": "Walk", "length": 2, "loop": true, "tracks": [
          { "path": "Arm", "property": "localRotation", "interpolation": "smooth",
            "keys": [[0, 0], [0.3, 40], [0.7, -15], [1.2, 80], [1.2, 10], [2, 0]] },
          { "path": "Arm", "property": "localPosition.x", "keys": [[0, 1], [0.5, 3], [1, -2], [1.5, 7], [2, 1]] },
          { "path": "Arm", "property": "localPosition.y", "keys": [[0, -0.0], [2, -0.0]] },
          { "path": "Arm", "property": "localPosition.z", "interpolation": "step",
            "keys": [[0, 5], [0.4, 5], [1.9, 5]] } ] },
      { "name": "Jump", "length": 1, "loop": false, "tracks": [
          { "path": "Arm", "property": "localRotation", "keys": [[0.8, 3], [0.1, 9], [0.5, 1]] },
          { "path": "Arm", "property": "localPosition.x", "interpolation": "smooth",
            "keys": [[0, 2], [0.5, 2], [1, 2]] },
          { "path": "Arm", "property": "localPosition.y", "keys": [[0, 4], [0.25, 4], [1, 4]] },
          { "path": "Arm", "property": "localPosition.z", "keys": [[0, 0], [0.2, 6], [0.9, -6]] } ] }
    ],
    "states": [ { "name": "walk", "clip": "Walk" }, { "name": "jump", "clip": "Jump" } ] })",
                                                    "test");
  ASSERT_NE(controller, nullptr);
  GameObject* person = GameObject::Create("Person");
  engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
  Animator* animator = person->AddComponent<Animator>();
  animator->SetController(controller);

  // Steps of whole 64ths keep the normalized time exact, so the test can work out the sample time.
  auto expectFreshPose = [&](int clip, const char* step) {
    const engine::AnimationClip& c = controller->clips[static_cast<std::size_t>(clip)];
    const double normalized = animator->GetCurrentNormalizedTime();
    const double t = c.loop ? std::fmod(normalized, 1.0) * c.length : std::min(normalized, 1.0) * c.length;
    // What one full-weight sample becomes in the pose.
    const auto fresh = [&](int track) {
      return (0.0f + c.tracks[static_cast<std::size_t>(track)].Sample(static_cast<float>(t)).v[0] * 1.0f) /
             1.0f;
    };
    SCOPED_TRACE(std::string(step) + " at " + std::to_string(t));
    EXPECT_EQ(arm->localRotation, fresh(0));
    EXPECT_EQ(arm->localPosition.x, fresh(1));
    EXPECT_EQ(std::signbit(arm->localPosition.y), std::signbit(fresh(2)));
    EXPECT_EQ(arm->localPosition.y, fresh(2));
    EXPECT_EQ(arm->localPosition.z, fresh(3));
  };
  for (int i = 0; i < 160; ++i) {  // forward through two loop wraps
    animator->Advance(1.0f / 32.0f);
    expectFreshPose(0, "forward");
  }
  for (float seek : {0.875f, 0.125f, 0.5625f, 0.0f, 0.984375f}) {  // seeks backwards and forwards
    ASSERT_TRUE(animator->Play("walk", 0, seek));
    animator->Advance(0.0f);
    expectFreshPose(0, "seek");
    animator->Advance(0.375f);
    expectFreshPose(0, "after seek");
  }
  ASSERT_TRUE(animator->Play("jump"));  // a clip switch, then past its end where it holds
  for (int i = 0; i < 40; ++i) {
    animator->Advance(1.0f / 32.0f);
    expectFreshPose(1, "jump");
  }
  ASSERT_TRUE(animator->Play("walk", 0, 0.75f));  // and back, mid-way into the first clip
  for (int i = 0; i < 40; ++i) {
    animator->Advance(3.0f / 64.0f);
    expectFreshPose(0, "back to walk");
  }
}

TEST(AnimatorController, FaultyPartsAreLoggedAndLeftOut) {
  engine::LogCapture log;
  auto controller = engine::ParseAnimatorController(
      R"({ "clips": [ { "name": "A", "tracks": [ { "path": "x", "property": "localRotation",
                        "keys": [[0, 1], ["late", 2], [1, 1, 2]] } ] } ],
           "states": [ { "name": "s", "clip": "Missing" } ] })",
      "Anim/Bad");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->clips[0].tracks[0].keys.size(), 1u);
  EXPECT_TRUE(log.Contains("Animator controller Anim/Bad: state 's' plays the unknown clip 'Missing'"));
  EXPECT_EQ(engine::ParseAnimatorController("{ not json", "Anim/Broken"), nullptr);
  EXPECT_TRUE(log.Contains("Animator controller Anim/Broken: not valid JSON"));
}

// --- particles ---

class ParticleTest : public AnimTest {
 protected:
  ParticleSystem* MakeEmitter(const char* name, engine::Transform* parent = nullptr) {
    auto* p = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->looping = false;
    p->rateOverTime = 0.0f;
    return p;
  }
};

TEST_F(ParticleTest, BurstAndRateEmitOverTheCycleThenTheParticlesDie) {
  ParticleSystem* p = MakeEmitter("Fx");
  p->bursts = {{0.0f, 5}, {0.5f, 3}};
  p->rateOverTime = 10.0f;
  p->startLifetime = {1.5f, 1.5f};
  p->Play();
  Frames(1);
  EXPECT_EQ(p->particleCount(), 5);
  Frames(30);
  EXPECT_EQ(p->particleCount(), 5 + 3 + 5);
  Frames(30);
  EXPECT_NEAR(p->particleCount(), 5 + 3 + 10, 1);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->isPlaying());  // its particles still show
  Frames(91);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleTest, SpeedGravitySizeAndColourOverLife) {
  ParticleSystem* p = MakeEmitter("Fx");
  p->bursts = {{0.0f, 1}};
  p->startLifetime = {2.0f, 2.0f};
  p->startSpeed = {100.0f, 100.0f};
  p->angle = 90.0f;
  p->gravity = {0.0f, -100.0f};
  p->startSize = {20.0f, 20.0f};
  p->sizeOverLifeEnd = 0.0f;
  p->startColor = {1.0f, 0.5f, 0.0f, 1.0f};
  p->colorOverLifeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
  p->Play();
  p->Simulate(0.25f);  // born at the emitter
  ASSERT_EQ(p->particleCount(), 1);
  p->Simulate(0.5f);
  const engine::Particle& q = p->particles()[0];
  EXPECT_NEAR(q.position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(q.position.y, 25.0f, 1e-3f);  // rose at 100, slowed to 50 by gravity
  EXPECT_NEAR(q.velocity.y, 50.0f, 1e-3f);
  EXPECT_NEAR(q.size, 15.0f, 1e-3f);
  EXPECT_NEAR(q.color.a, 0.75f, 1e-4f);
  EXPECT_NEAR(q.color.g, 0.5f, 1e-4f);
  p->Simulate(1.5f);
  EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleTest, PlayAndStopReachTheChildren) {
  ParticleSystem* root = MakeEmitter("Collect");
  ParticleSystem* child = MakeEmitter("Sparks", root->transform());
  child->looping = true;
  child->rateOverTime = 60.0f;
  root->Play();
  EXPECT_TRUE(root->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  Frames(10);
  EXPECT_GT(child->particleCount(), 0);
  root->Stop();
  EXPECT_FALSE(child->isEmitting());
  EXPECT_GT(child->particleCount(), 0);  // those alive play out
  EXPECT_TRUE(root->IsAlive());
  root->Stop(true, true);
  EXPECT_FALSE(root->IsAlive());

  root->Play(false);
  EXPECT_TRUE(root->isPlaying());
  EXPECT_FALSE(child->isPlaying());
}

TEST_F(ParticleTest, TheRunsSeedRepeatsTheParticles) {
  auto burst = [this](std::uint64_t seed) {
    engine::Random::SetSeed(seed);
    ParticleSystem* p = MakeEmitter("Fx");
    p->bursts = {{0.0f, 6}};
    p->spread = 360.0f;
    p->startSpeed = {50.0f, 150.0f};
    p->startSize = {10.0f, 30.0f};
    p->Play();
    p->Simulate(0.1f);
    std::vector<float> out;
    for (const engine::Particle& q : p->particles())
      out.insert(out.end(), {q.velocity.x, q.velocity.y, q.size});
    return out;
  };
  const std::vector<float> first = burst(42);
  EXPECT_EQ(first.size(), 18u);
  EXPECT_EQ(burst(42), first);
  EXPECT_NE(burst(43), first);
}

TEST_F(ParticleTest, EachParticleIsDrawnAsItsSpriteAtItsPlace) {
  ParticleSystem* p = MakeEmitter("Fx");
  p->sprite = engine::Resources::LoadSprite("Atlas/Common/dot");
  ASSERT_NE(p->sprite, nullptr);
  p->bursts = {{0.0f, 3}};
  p->startSpeed = {0.0f, 0.0f};
  p->startSize = {10.0f, 10.0f};
  p->Play();
  p->Simulate(0.1f);
  engine::DrawList list;
  engine::UiNodeRect node;
  node.world = engine::Affine2::Translation({100.0f, 200.0f});
  p->PopulateUi(list, node, 0.5f);
  ASSERT_EQ(list.Commands().size(), 3u);
  EXPECT_EQ(list.Commands()[0].sprite, p->sprite);
  const engine::Vertex& corner = list.Vertices()[0];  // bottom-left of the first quad
  EXPECT_NEAR(corner.position.x, 95.0f, 1e-3f);
  EXPECT_NEAR(corner.position.y, 195.0f, 1e-3f);
  EXPECT_NEAR(corner.color.a, 0.5f, 1e-4f);
}

// --- templates ---

TEST_F(AnimTest, TemplatesNameAnimatorsParticlesAndSources) {
  engine::RegisterAudioComponents();
  engine::RegisterUiComponents();
  // The fixture's sprites with one of the game's real sounds.
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("pulsegym-anim-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "Sound");
  fs::copy(kFixtureRoot / "Atlas", root / "Atlas", fs::copy_options::recursive);
  fs::copy_file(kShippedRoot / "Sound" / "click.wav", root / "Sound" / "click.wav");
  engine::Resources::SetRoot(root);
  auto tpl = engine::Template::Parse(std::string(R"({ "name": "Fx", "children": [
      { "name": "Arm" },
      { "name": "Face", "components": [ { "type": "Image" } ] } ],
    "components": [
      { "type": "Animator", "keepAnimatorStateOnDisable": true, "state": "Raise", "controller": )") +
                                         kController + R"( },
      { "type": "ParticleSystem", "playOnAwake": false, "startLifetime": [0.5, 1.0], "gravity": [0, -50],
        "bursts": [ { "time": 0, "count": 12 } ], "colorOverLife": ["FFFFFFFF", "FFFFFF00"],
        "sprite": "Common/dot", "randomSeed": 5 },
      { "type": "AudioSource", "clip": "click", "volume": 0.5, "loop": true } ] })",
                                     "Prefab/FX/Test");
  ASSERT_NE(tpl, nullptr);
  GameObject* fx = tpl->Instantiate();
  ASSERT_NE(fx, nullptr);
  auto* animator = fx->GetComponent<Animator>();
  auto* particles = fx->GetComponent<ParticleSystem>();
  auto* source = fx->GetComponent<engine::AudioSource>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(particles, nullptr);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(animator->keepAnimatorStateOnDisable);
  EXPECT_TRUE(animator->IsInState("Raise"));
  EXPECT_FALSE(particles->isPlaying());
  EXPECT_EQ(particles->startLifetime.min, 0.5f);
  EXPECT_EQ(particles->bursts.size(), 1u);
  EXPECT_NE(particles->sprite, nullptr);
  ASSERT_NE(source->clip(), nullptr);
  EXPECT_EQ(source->clip()->name(), "click");
  EXPECT_EQ(source->volume(), 0.5f);
  EXPECT_TRUE(source->loop);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);

  auto bad = engine::Template::Parse(
      R"({ "name": "Bad", "components": [ { "type": "ParticleSystem", "sparkle": 1, "duration": "long" } ] })",
      "Prefab/FX/Bad");
  ASSERT_NE(bad, nullptr);
  bad->Instantiate();
  EXPECT_TRUE(log_.Contains("Particle system Prefab/FX/Bad: unknown field 'sparkle'"));
  EXPECT_TRUE(log_.Contains("Particle system Prefab/FX/Bad: the field 'duration' has an unusable value"));
  fs::remove_all(root);
}

// Figures that name the same controller file share one parse of it; each gets its own state. A
// controller file that cannot be used is reported by every figure that names it, and a missing one
// too, as when each read the file itself.
TEST_F(AnimTest, FiguresNamingOneControllerFileShareItAndABadFileIsReportedByEach) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("pulsegym-anim-shared-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "refdata");
  fs::create_directories(root / "Anim");
  std::ofstream(root / "Anim" / "Shared.txt") << kController;
  std::ofstream(root / "Anim" / "Broken.txt") << "{ not json";
  engine::Resources::SetRoot(root);
  const auto figure = [](const char* controller) {
    return engine::Template::Parse(std::string(R"({ "name": "Figure", "children": [ { "name": "Arm" } ],
        "components": [ { "type": "Animator", "state": "Raise", "controller": ")") +
                                       controller + R"(" } ] })",
                                   "Prefab/People/Figure");
  };
  const auto shared = figure("Anim/Shared");
  ASSERT_NE(shared, nullptr);
  GameObject* first = shared->Instantiate();
  GameObject* second = shared->Instantiate();
  ASSERT_TRUE(first && second);
  auto* a = first->GetComponent<Animator>();
  auto* b = second->GetComponent<Animator>();
  ASSERT_TRUE(a && b);
  ASSERT_NE(a->controller(), nullptr);
  EXPECT_EQ(a->controller(), b->controller());
  EXPECT_TRUE(a->IsInState("Raise"));
  EXPECT_TRUE(b->IsInState("Raise"));
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);

  struct Case {
    const char* controller;
    const char* problem;
  };
  for (const Case& c : std::vector<Case>{{"Anim/Broken", "Animator controller Anim/Broken: not valid JSON"},
                                         {"Anim/Missing", "no controller could be read"}}) {
    const auto bad = figure(c.controller);
    ASSERT_NE(bad, nullptr);
    const std::size_t before = log_.Count(c.problem);
    for (int i = 0; i < 2; ++i) ASSERT_NE(bad->Instantiate(), nullptr);
    EXPECT_EQ(log_.Count(c.problem), before + 2) << c.controller;
  }
  fs::remove_all(root);
}

}  // namespace

namespace {

// Two layers over one arm: the lower one rotates it and moves it along x (twice in one clip, which
// averages), the upper one blends two heights along "Blend" and writes its rotation over the lower.
constexpr const char* kLayered = R"({
  "parameters": { "Blend": 0 },
  "clips": [
    { "name": "Turn", "length": 1, "tracks": [
        { "path": "Arm", "property": "localRotation", "keys": [[0, 10], [1, 30]] },
        { "path": "Arm", "property": "localPosition.x", "keys": [[0, -0.0], [1, -0.0]] } ] },
    { "name": "Twice", "length": 1, "tracks": [
        { "path": "Arm", "property": "localPosition.x", "keys": [[0, 1], [1, 1]] },
        { "path": "Arm", "property": "localPosition.x", "keys": [[0, 4], [1, 8]] } ] },
    { "name": "Low", "length": 1, "tracks": [
        { "path": "Arm", "property": "localPosition.y", "keys": [[0, 0.1], [1, 0.7]] },
        { "path": "Arm", "property": "localRotation", "keys": [[0, 50], [1, 50]] } ] },
    { "name": "High", "length": 1, "tracks": [ { "path": "Arm", "property": "localPosition.y", "keys": [[0, 3], [1, 9]] } ] }
  ],
  "layers": [
    { "name": "Base", "defaultState": "turn", "states": [ { "name": "turn", "clip": "Turn" }, { "name": "twice", "clip": "Twice" } ] },
    { "name": "Top", "defaultState": "none", "states": [ { "name": "none" },
        { "name": "height", "blend": { "parameter": "Blend", "motions": [
            { "clip": "Low", "threshold": 0 }, { "clip": "High", "threshold": 1 } ] } } ] }
  ]
})";

float Weighted(float a, float wa, float b, float wb) {
  return (0.0f + a * wa + b * wb) / (0.0f + wa + wb);
}

}  // namespace

// A layer that plays one clip at full weight is written straight into the pose; one that blends,
// fades or writes a property twice goes through the weighted sums. Both must give the same values,
// and a later layer must still write over an earlier one.
TEST_F(AnimTest, LoneClipsBlendsFadesAndLayersGiveTheWeightedPose) {
  auto controller = engine::ParseAnimatorController(kLayered, "layered");
  ASSERT_NE(controller, nullptr);
  GameObject* person = GameObject::Create("Person");
  engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
  Animator* animator = person->AddComponent<Animator>();
  animator->SetController(controller);

  animator->Advance(0.25f);  // "turn" alone; the upper layer plays nothing
  EXPECT_EQ(arm->localRotation, 15.0f);
  EXPECT_EQ(arm->localPosition.x, 0.0f);
  EXPECT_FALSE(std::signbit(arm->localPosition.x)) << "a -0 key sums to +0 as in any weighted pose";

  ASSERT_TRUE(animator->Play("twice", 0, 0.0f));
  animator->Advance(0.5f);
  EXPECT_EQ(arm->localPosition.x, Weighted(1.0f, 1.0f, 6.0f, 1.0f)) << "two tracks on one property average";

  struct Case {
    float blend;
    float height;
    float rotation;
  };
  ASSERT_TRUE(animator->Play("turn", 0, 0.0f));
  ASSERT_TRUE(animator->Play("height", 1, 0.0f));
  const Case cases[] = {
      {0.0f, 0.1f + 0.6f * 0.5f, 50.0f},                                 // the low clip alone, over "turn"
      {1.0f, 6.0f, 20.0f},                                               // the high clip alone: "turn" shows
      {0.25f, Weighted(0.1f + 0.6f * 0.5f, 0.75f, 6.0f, 0.25f), 50.0f},  // both carry weight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    animator->SetFloat("Blend", c.blend);
    ASSERT_TRUE(animator->Play("turn", 0, 0.5f));
    ASSERT_TRUE(animator->Play("height", 1, 0.5f));
    animator->Advance(0.0f);
    EXPECT_FLOAT_EQ(arm->localPosition.y, c.height);
    EXPECT_EQ(arm->localRotation, c.rotation);
  }

  // A fade weighs the state it leaves against the one it enters.
  animator->SetFloat("Blend", 0.0f);
  ASSERT_TRUE(animator->Play("turn", 0, 0.0f));
  ASSERT_TRUE(animator->Play("none", 1, 0.0f));
  ASSERT_TRUE(animator->CrossFadeInFixedTime("twice", 1.0f, 0));
  animator->Advance(0.25f);
  const float turnX = 0.0f;
  const float twiceX = (0.0f + 1.0f * 0.25f + 5.0f * 0.25f) / (0.0f + 0.25f + 0.25f);
  EXPECT_FLOAT_EQ(arm->localPosition.x, (0.0f + turnX * 0.75f + twiceX * 0.25f * 2) / (0.75f + 0.5f));
  EXPECT_FLOAT_EQ(arm->localRotation, 15.0f) << "only the state being left turns the arm";
}

// The animator keeps the objects it writes to while the hierarchy keeps its shape. One that goes
// and one put in its place under the same name, one moved elsewhere, one that appears later: each
// must be written (or not) exactly as looking it up every frame would.
TEST_F(AnimTest, AnimatedObjectsReplacedMovedOrAddedLaterAreFoundAgain) {
  Animator* animator = MakePerson();
  Frames(1);
  const float swung = ArmRotation();
  EXPECT_GT(swung, 0.0f);

  engine::DestroyImmediate(arm_);
  arm_ = GameObject::Create("Arm", person_->transform());
  Frames(1);
  EXPECT_GT(ArmRotation(), swung) << "the new arm of the same name is animated";

  GameObject* elsewhere = GameObject::Create("Elsewhere");
  arm_->transform()->SetParent(elsewhere->transform());
  const float moved = ArmRotation();
  Frames(1);
  EXPECT_GT(ArmRotation(), moved) << "an arm moved away is still the one bound";

  // An object the clip names that does not exist yet is looked for again each frame.
  engine::DestroyImmediate(arm_);
  Frames(1);
  arm_ = GameObject::Create("Arm", person_->transform());
  arm_->transform()->localRotation = -1.0f;
  animator->Advance(0.0f);
  EXPECT_GE(ArmRotation(), 0.0f) << "the arm that appeared later is animated";
  engine::DestroyImmediate(elsewhere);
}

// A state reads its blend parameter through a remembered place in the parameters; that place must
// follow a parameter first set after start, the parameters put back to their defaults, and a
// value set after that.
TEST_F(AnimTest, ABlendFollowsItsParameterWhenItIsAddedResetOrSetAgain) {
  std::string undeclared = kLayered;
  const std::string declared = R"("parameters": { "Blend": 0 },)";
  undeclared.replace(undeclared.find(declared), declared.size(), R"("parameters": {},)");
  auto controller = engine::ParseAnimatorController(undeclared, "undeclared");
  ASSERT_NE(controller, nullptr);
  GameObject* person = GameObject::Create("Person");
  engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
  Animator* animator = person->AddComponent<Animator>();
  animator->SetController(controller);
  auto height = [&] {
    EXPECT_TRUE(animator->Play("height", 1, 0.5f));
    animator->Advance(0.0f);
    return arm->localPosition.y;
  };
  EXPECT_FLOAT_EQ(height(), 0.4f) << "not declared: reads as 0";
  animator->SetFloat("Blend", 1.0f);
  EXPECT_FLOAT_EQ(height(), 6.0f) << "first set after start";
  animator->SetFloat("Blend", 0.5f);
  EXPECT_FLOAT_EQ(height(), Weighted(0.4f, 0.5f, 6.0f, 0.5f)) << "set again";
  person->SetActive(false);  // without keepAnimatorStateOnDisable: the parameters start over
  person->SetActive(true);
  EXPECT_FLOAT_EQ(height(), 0.4f) << "after the reset";
  animator->SetFloat("Blend", 1.0f);
  EXPECT_FLOAT_EQ(height(), 6.0f) << "set after the reset";
}

// Tracks of one number are sampled from a copy of their keys; every kind of interpolation, alone
// and inside a fade, must still give exactly what the track itself gives.
TEST_F(AnimTest, OneNumberTracksOfEveryInterpolationSampleAsTheTrackDoes) {
  for (const char* interpolation : {"linear", "smooth", "step"}) {
    SCOPED_TRACE(interpolation);
    const std::string keys =
        R"("keys": [[0.25, 3], [0.5, 40], [0.5, 7], [0.75, -15], [1.25, 80], [1.75, 0]])";
    auto controller = engine::ParseAnimatorController(
        std::string(R"({ "clips": [ { "name": "Walk", "length": 2, "loop": true, "tracks": [ )") +
            R"({ "path": "Arm", "property": "localRotation", "interpolation": ")" + interpolation + "\", " +
            keys +
            R"( } ] }, { "name": "Rest", "length": 1, "tracks": [ { "path": "Arm", "property": "localRotation", "keys": [[0, 1]] } ] } ],)" +
            R"( "states": [ { "name": "walk", "clip": "Walk" }, { "name": "rest", "clip": "Rest" } ] })",
        "test");
    ASSERT_NE(controller, nullptr);
    GameObject* person = GameObject::Create("Person");
    engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
    Animator* animator = person->AddComponent<Animator>();
    animator->SetController(controller);
    const engine::AnimationTrack& track = controller->clips[0].tracks[0];
    auto trackAt = [&] {
      const double normalized = animator->GetCurrentNormalizedTime();
      return static_cast<float>(std::fmod(normalized, 1.0) * 2.0);
    };
    // Steps of 64ths keep the normalised time exact; they land before, on and between the keys.
    for (int i = 0; i < 300; ++i) {
      animator->Advance(1.0f / 64.0f);
      const float t = trackAt();
      ASSERT_EQ(arm->localRotation, (0.0f + track.Sample(t).v[0] * 1.0f) / 1.0f) << "at " << t;
    }
    ASSERT_TRUE(animator->Play("walk", 0, 0.3125f));  // back, before where the last sample fell
    animator->Advance(0.0f);
    EXPECT_EQ(arm->localRotation, (0.0f + track.Sample(trackAt()).v[0] * 1.0f) / 1.0f);
    // Half way through a fade into "rest": both states' samples weighed as the general pose does.
    ASSERT_TRUE(animator->CrossFadeInFixedTime("rest", 1.0f, 0));
    animator->Advance(0.5f);
    const float walk = track.Sample(trackAt()).v[0];
    EXPECT_EQ(arm->localRotation, (0.0f + walk * 0.5f + 1.0f * 0.5f) / (0.0f + 0.5f + 0.5f));
    engine::DestroyImmediate(person);
  }
}

// Tracks of one clip that share their key times share the work between two keys; every track
// still gets its own keys' values and slopes, and one with other key times its own span.
TEST_F(AnimTest, TracksSharingKeyTimesEachSampleAsTheTrackDoes) {
  auto controller = engine::ParseAnimatorController(
      R"({ "clips": [ { "name": "Walk", "length": 2, "loop": true, "tracks": [
        { "path": "Arm", "property": "localPosition.x", "interpolation": "smooth", "keys": [[0, 0], [1, 10], [2, -5]] },
        { "path": "Arm", "property": "localPosition.y", "interpolation": "smooth", "keys": [[0, 3], [1, -7], [2, 4]] },
        { "path": "Arm", "property": "localRotation", "interpolation": "linear", "keys": [[0, 1], [1, 2], [2, 0]] },
        { "path": "Arm", "property": "localScale.x", "interpolation": "smooth", "keys": [[0, 0], [0.5, 8], [2, 1]] },
        { "path": "Arm", "property": "localScale.y", "interpolation": "smooth", "keys": [[0, 2], [1, 9], [2, -1]] }
      ] } ], "states": [ { "name": "walk", "clip": "Walk" } ] })",
      "test");
  ASSERT_NE(controller, nullptr);
  GameObject* person = GameObject::Create("Person");
  engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
  Animator* animator = person->AddComponent<Animator>();
  animator->SetController(controller);
  const std::vector<engine::AnimationTrack>& tracks = controller->clips[0].tracks;
  const float* const written[] = {&arm->localPosition.x, &arm->localPosition.y, &arm->localRotation,
                                  &arm->localScale.x, &arm->localScale.y};
  for (int i = 0; i < 200; ++i) {
    animator->Advance(1.0f / 64.0f);
    const float t = static_cast<float>(std::fmod(animator->GetCurrentNormalizedTime(), 1.0) * 2.0);
    for (std::size_t k = 0; k < tracks.size(); ++k) {
      const float expected = (0.0f + tracks[k].Sample(t).v[0] * 1.0f) / 1.0f;
      ASSERT_EQ(std::memcmp(written[k], &expected, sizeof(float)), 0)
          << "track " << k << " at " << t << ": " << *written[k] << " instead of " << expected;
    }
  }
  engine::DestroyImmediate(person);
}

// Built-in transform properties are written without a call through their applier; one registered
// again in place of a built-in is used from then on, even by an animator already playing.
TEST_F(AnimTest, ABuiltInPropertyRegisteredAgainIsAppliedThroughTheNewApplier) {
  Animator* animator = MakePerson();
  Frames(2);
  EXPECT_GT(ArmRotation(), 0.0f);
  engine::AnimationProperties::Register(
      "localRotation",
      [](engine::Transform& target, const engine::AnimatedValue& v) { target.localRotation = -v.v[0]; });
  Frames(1);
  EXPECT_LT(ArmRotation(), 0.0f);
  EXPECT_EQ(engine::AnimationProperties::NumberOf("localRotation"), engine::TransformNumber::None);
  engine::AnimationProperties::Register(
      "localRotation",
      [](engine::Transform& target, const engine::AnimatedValue& v) { target.localRotation = v.v[0]; });
  Frames(1);
  EXPECT_GT(ArmRotation(), 0.0f);
  EXPECT_EQ(animator->GetCurrentStateName(), "idle");
}

// A frame where every layer plays one clip alone applies its pose from a plan kept while the
// hierarchy keeps its shape. A track that switches an object on or off changes that shape half way
// through applying; the bindings after it must still get their values, on the objects they name.
TEST_F(AnimTest, APoseThatSwitchesAnObjectMidwayStillWritesEveryLaterBinding) {
  auto controller = engine::ParseAnimatorController(R"({
    "clips": [ { "name": "Blink", "length": 1, "loop": true, "tracks": [
        { "path": "Lamp", "property": "active", "interpolation": "step", "keys": [[0, 1], [0.5, 0], [1, 0]] },
        { "path": "Lamp/Shade", "property": "localRotation", "keys": [[0, 0], [1, 90]] },
        { "path": "Arm", "property": "localPosition.y", "interpolation": "smooth", "keys": [[0, 2], [0.5, 8], [1, 2]] },
        { "path": "Arm", "property": "localScale.x", "keys": [[0, 3], [1, 3]] } ] } ],
    "states": [ { "name": "blink", "clip": "Blink" } ] })",
                                                    "test");
  ASSERT_NE(controller, nullptr);
  GameObject* person = GameObject::Create("Person");
  GameObject* lamp = GameObject::Create("Lamp", person->transform());
  engine::Transform* shade = GameObject::Create("Shade", lamp->transform())->transform();
  engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
  Animator* animator = person->AddComponent<Animator>();
  animator->SetController(controller);
  const engine::AnimationClip& clip = controller->clips[0];
  auto fresh = [&](std::size_t track, float t) {
    return (0.0f + clip.tracks[track].Sample(t).v[0] * 1.0f) / 1.0f;
  };
  for (int i = 1; i <= 96; ++i) {  // three loops in 32nds: the lamp goes off and on again each loop
    animator->Advance(1.0f / 32.0f);
    const float t = static_cast<float>(std::fmod(animator->GetCurrentNormalizedTime(), 1.0f));
    SCOPED_TRACE(t);
    ASSERT_EQ(lamp->activeSelf(), t < 0.5f);
    ASSERT_EQ(shade->localRotation, fresh(1, t));
    ASSERT_EQ(arm->localPosition.y, fresh(2, t));
    ASSERT_EQ(arm->localScale.x, 3.0f);
  }
  // The shade replaced by another of its name while the lamp is off: the new one is animated.
  engine::DestroyImmediate(shade->gameObject());
  engine::Transform* newShade = GameObject::Create("Shade", lamp->transform())->transform();
  newShade->localRotation = -1.0f;
  animator->Advance(1.0f / 32.0f);
  EXPECT_GE(newShade->localRotation, 0.0f);
  engine::DestroyImmediate(person);
}

// A blend in which two clips carry weight is applied from the pose plan too: each binding gets the
// sums the general pose makes over the clips that write it, bit for bit, frame after frame.
TEST_F(AnimTest, ABlendOfTwoClipsGivesTheGeneralSumsExactly) {
  auto controller = engine::ParseAnimatorController(kLayered, "layered");
  ASSERT_NE(controller, nullptr);
  GameObject* person = GameObject::Create("Person");
  engine::Transform* arm = GameObject::Create("Arm", person->transform())->transform();
  Animator* animator = person->AddComponent<Animator>();
  animator->SetController(controller);
  const engine::AnimationClip& turn = controller->clips[0];
  const engine::AnimationClip& low = controller->clips[2];
  const engine::AnimationClip& high = controller->clips[3];
  for (float blend : {0.25f, 0.5f, 0.8f}) {
    SCOPED_TRACE(blend);
    animator->SetFloat("Blend", blend);
    ASSERT_TRUE(animator->Play("turn", 0, 0.0f));
    ASSERT_TRUE(animator->Play("height", 1, 0.0f));
    const float highWeight = blend;  // thresholds 0 and 1
    const float lowWeight = 1.0f - highWeight;
    for (int i = 0; i < 40; ++i) {  // across the clips' loop
      animator->Advance(1.0f / 32.0f);
      const float t = std::fmod(animator->GetCurrentNormalizedTime(0), 1.0f);
      const float lowY = low.tracks[0].Sample(t).v[0];
      const float highY = high.tracks[0].Sample(t).v[0];
      ASSERT_EQ(arm->localPosition.y, Weighted(lowY, lowWeight, highY, highWeight)) << "at " << t;
      ASSERT_EQ(arm->localRotation, (0.0f + low.tracks[1].Sample(t).v[0] * lowWeight) / (0.0f + lowWeight))
          << "only the low clip turns the arm, over the upper layer's weight";
      ASSERT_EQ(arm->localPosition.x, (0.0f + turn.tracks[1].Sample(t).v[0] * 1.0f) / (0.0f + 1.0f));
    }
  }
}
