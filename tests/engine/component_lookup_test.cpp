#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

// A small family: a base with two derived classes, one of them also an interface beside Component
// (the way controls are pointer handlers), and an unrelated class.
class Shape : public engine::Component {};
class Square final : public Shape {};
class Touchable {
 public:
  virtual ~Touchable() = default;
  virtual int Touches() const { return 1; }
};
class Circle : public Shape, public Touchable {
 public:
  int Touches() const override { return 2; }
};
class Label final : public engine::Component {};

class ComponentLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { app.BeginRun(); }
  void TearDown() override { app.EndRun(); }
  engine::Application app;
};

TEST_F(ComponentLookupTest, LookupsByBaseDerivedAndInterfaceAnswerLikeDynamicCastEveryTime) {
  auto* plain = engine::GameObject::Create("plain");
  auto* label = plain->AddComponent<Label>();
  auto* round = engine::GameObject::Create("round");
  auto* circle = round->AddComponent<Circle>();
  auto* boxy = engine::GameObject::Create("boxy");
  auto* square = boxy->AddComponent<Square>();

  // Asked twice: the second answer comes from what the first one learned about each class.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(plain->GetComponent<Label>(), label);
    EXPECT_EQ(plain->GetComponent<Shape>(), nullptr);
    EXPECT_EQ(plain->GetComponent<Touchable>(), nullptr);
    EXPECT_EQ(round->GetComponent<Shape>(), circle);
    EXPECT_EQ(round->GetComponent<Circle>(), circle);
    EXPECT_EQ(round->GetComponent<Square>(), nullptr);
    // The interface sits at another address inside the object than the component does.
    Touchable* touchable = round->GetComponent<Touchable>();
    ASSERT_EQ(touchable, dynamic_cast<Touchable*>(circle));
    EXPECT_EQ(touchable->Touches(), 2);
    EXPECT_EQ(boxy->GetComponent<Shape>(), square);
    EXPECT_EQ(boxy->GetComponent<Touchable>(), nullptr);
    const engine::GameObject* constant = boxy;
    EXPECT_EQ(constant->GetComponent<const Square>(), square);
    EXPECT_EQ(round->GetComponents<Shape>().size(), 1u);
    EXPECT_EQ(app.GetScene().FindObjectsOfType<Shape>().size(), 2u);
    EXPECT_EQ(app.GetScene().FindObjectOfType<Touchable>(), touchable);
    // Every object's transform is a component too.
    EXPECT_EQ(boxy->GetComponent<engine::Transform>(), boxy->transform());
  }
}

TEST_F(ComponentLookupTest, AComponentQueuedForDestructionIsNoLongerFound) {
  auto* go = engine::GameObject::Create("go");
  auto* first = go->AddComponent<Square>();
  auto* second = go->AddComponent<Circle>();
  EXPECT_EQ(go->GetComponent<Shape>(), first);
  engine::Destroy(first);
  EXPECT_EQ(go->GetComponent<Shape>(), second);
  app.GetScene().FlushDestroyed();
  EXPECT_EQ(go->GetComponent<Square>(), nullptr);
  EXPECT_EQ(go->GetComponent<Shape>(), second);
}

}  // namespace
