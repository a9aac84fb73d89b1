#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

using ::testing::ElementsAre;
using Events = std::vector<std::string>;

// A hook inherited from a base class is the class's own hook: it must keep being called.
class Ticking : public engine::Component {
 public:
  explicit Ticking(Events& events) : events_(events) {}
  void Update() override { events_.push_back(name() + ":Update"); }
  void LateUpdate() override { events_.push_back(name() + ":LateUpdate"); }

 protected:
  Events& events_;
};
class InheritsTicking final : public Ticking {
 public:
  using Ticking::Ticking;
  void Start() override { events_.push_back(name() + ":Start"); }
};
// Has hooks of neither kind; the frame stops asking it.
class Quiet final : public engine::Component {};

class FramePhasesTest : public ::testing::Test {
 protected:
  void SetUp() override { app.BeginRun(); }
  void TearDown() override { app.EndRun(); }
  engine::Application app;
  Events events;
};

TEST_F(FramePhasesTest, InheritedHooksRunEveryFrameBesideComponentsWithoutHooks) {
  engine::GameObject::Create("quiet")->AddComponent<Quiet>();
  engine::GameObject::Create("a")->AddComponent<InheritsTicking>(events);
  engine::GameObject::Create("quiet2")->AddComponent<Quiet>();
  engine::GameObject::Create("b")->AddComponent<Ticking>(events);
  for (int i = 0; i < 3; ++i) app.Step();
  EXPECT_THAT(events, ElementsAre("a:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",  //
                                  "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",             //
                                  "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"));
}

TEST_F(FramePhasesTest, ComponentsEnabledLaterStartThenInCreationOrder) {
  auto* late = engine::GameObject::Create("late");
  late->SetActive(false);
  late->AddComponent<InheritsTicking>(events);
  auto* disabled = engine::GameObject::Create("disabled")->AddComponent<InheritsTicking>(events);
  disabled->SetEnabled(false);
  app.Step();
  app.Step();
  EXPECT_TRUE(events.empty());

  // Both become due in one frame: started in creation order, before any Update of theirs.
  disabled->SetEnabled(true);
  late->SetActive(true);
  app.Step();
  EXPECT_THAT(events, ElementsAre("late:Start", "disabled:Start", "late:Update", "disabled:Update",
                                  "late:LateUpdate", "disabled:LateUpdate"));

  // Added during a frame: it starts on the next one and never twice.
  events.clear();
  engine::GameObject::Create("added")->AddComponent<InheritsTicking>(events);
  app.Step();
  app.Step();
  EXPECT_EQ(std::count(events.begin(), events.end(), "added:Start"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "added:Update"), 2);
}

TEST_F(FramePhasesTest, ADestroyedComponentIsNotCalledAgainAndLaterOnesAre) {
  auto* victim = engine::GameObject::Create("victim");
  victim->AddComponent<Ticking>(events);
  engine::Destroy(victim);
  app.Step();  // its last frame: gone at the end of it
  events.clear();
  app.Step();
  EXPECT_TRUE(events.empty());
  engine::GameObject::Create("after")->AddComponent<Ticking>(events);
  app.Step();
  EXPECT_THAT(events, ElementsAre("after:Update", "after:LateUpdate"));
}

}  // namespace
