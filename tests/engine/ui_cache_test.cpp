#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRoot.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vec2;

// The rect fields of a whole subtree, in hierarchy order, to compare two layouts exactly.
std::vector<float> Fields(const Transform& t) {
  std::vector<float> out{t.anchorMin.x, t.anchorMin.y,        t.anchorMax.x,
                         t.anchorMax.y, t.anchoredPosition.x, t.anchoredPosition.y,
                         t.sizeDelta.x, t.sizeDelta.y,        t.gameObject()->activeSelf() ? 1.0f : 0.0f};
  for (int i = 0; i < t.childCount(); ++i) {
    const auto sub = Fields(*t.GetChild(i));
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

// One column of rows that sizes itself, under a view of its own.
struct Column {
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  engine::VerticalLayoutGroup* group = nullptr;
  GameObject* elsewhere = nullptr;  // a place to move rows out to
};

GameObject* AddRow(Transform* parent, float height = 100) {
  GameObject* row = GameObject::Create("Row", parent);
  row->transform()->sizeDelta = {600, height};
  row->AddComponent<engine::Image>();
  return row;
}

Column MakeColumn(Transform* canvas, const std::string& name) {
  Column c;
  c.view = GameObject::Create(name, canvas);
  c.view->transform()->sizeDelta = {600, 800};
  c.content = GameObject::Create("Content", c.view->transform());
  Transform* t = c.content->transform();
  t->anchorMin = {0, 1};
  t->anchorMax = {1, 1};
  t->pivot = {0.5f, 1};
  t->sizeDelta = {0, 0};
  c.group = c.content->AddComponent<engine::VerticalLayoutGroup>();
  c.group->childForceExpandHeight = false;
  c.group->spacing = 10;
  c.content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::FitMode::PreferredSize;
  for (int i = 0; i < 5; ++i) AddRow(t);
  c.elsewhere = GameObject::Create("Elsewhere", canvas);
  return c;
}

// Two equal columns: the scroll view lays out the first every frame through the plan it keeps;
// the second is laid out from scratch. Whatever a test changes in both must come out the same.
class UiCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.BeginRun();
    engine::EventSystem::Install(app);
    canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform();
    framed = MakeColumn(canvas, "Framed");
    scratch = MakeColumn(canvas, "Scratch");
    scroll = framed.view->AddComponent<engine::ScrollRect>();
    scroll->content = framed.content->transform();
    scroll->vertical = true;
    scroll->horizontal = false;
    content = framed.content;
    Settle();
  }
  void TearDown() override { app.EndRun(); }

  void Settle() {
    app.Step();
    engine::UiLayout::Rebuild(*scratch.content->transform());
  }

  float ContentHeight() { return engine::UiRect::Size(*content->transform()).y; }

  engine::Application app;
  Transform* canvas = nullptr;
  Column framed;
  Column scratch;
  engine::ScrollRect* scroll = nullptr;
  GameObject* content = nullptr;
};

TEST_F(UiCacheTest, EveryKindOfChangeReachesTheLayoutInTheSameFrame) {
  EXPECT_FLOAT_EQ(ContentHeight(), 5 * 100 + 4 * 10);
  auto last = [](Transform* t) { return t->GetChild(t->childCount() - 1); };
  const std::vector<std::pair<std::string, std::function<void(Column&)>>> changes = {
      {"a row added", [](Column& c) { AddRow(c.content->transform(), 50); }},
      {"a row resized", [](Column& c) { c.content->transform()->GetChild(0)->sizeDelta.y = 230; }},
      {"a row deactivated",
       [](Column& c) { c.content->transform()->GetChild(1)->gameObject()->SetActive(false); }},
      {"a row activated again",
       [](Column& c) { c.content->transform()->GetChild(1)->gameObject()->SetActive(true); }},
      {"a row moved to the front",
       [](Column& c) { c.content->transform()->GetChild(3)->SetAsFirstSibling(); }},
      {"a row moved away",
       [](Column& c) { c.content->transform()->GetChild(2)->SetParent(c.elsewhere->transform()); }},
      {"a row brought back",
       [](Column& c) { c.elsewhere->transform()->GetChild(0)->SetParent(c.content->transform()); }},
      {"a row destroyed",
       [](Column& c) { engine::Destroy(c.content->transform()->GetChild(4)->gameObject()); }},
      {"a row destroyed at once",
       [](Column& c) { engine::DestroyImmediate(c.content->transform()->GetChild(0)->gameObject()); }},
      {"a row's preferred height",
       [](Column& c) {
         c.content->transform()
             ->GetChild(0)
             ->gameObject()
             ->AddComponent<engine::LayoutElement>()
             ->preferredHeight = 70;
       }},
      {"the spacing", [](Column& c) { c.group->spacing = 3; }},
      {"a row's pivot",
       [](Column& c) {
         c.content->transform()->GetChild(1)->pivot = {0.2f, 0.7f};
       }},
      {"a row placed by hand",
       [](Column& c) {
         c.content->transform()->GetChild(2)->anchoredPosition = {5, 5};
       }},
      {"a row's anchors",
       [](Column& c) {
         c.content->transform()->GetChild(2)->anchorMax = {1, 1};
       }},
      {"the column's padding", [](Column& c) { c.group->padding.top = 12; }},
      {"the column's alignment",
       [](Column& c) { c.group->childAlignment = engine::TextAnchor::MiddleCenter; }},
      {"a nested column",
       [](Column& c) {
         GameObject* nested = AddRow(c.content->transform(), 10);
         nested->AddComponent<engine::VerticalLayoutGroup>()->childForceExpandHeight = false;
         AddRow(nested->transform(), 40);
         AddRow(nested->transform(), 60);
       }},
      {"a nested row resized",
       [&](Column& c) { last(c.content->transform())->GetChild(0)->sizeDelta.y = 90; }},
      {"the nested column deactivated",
       [&](Column& c) { last(c.content->transform())->gameObject()->SetActive(false); }},
      {"the nested column changed while hidden",
       [&](Column& c) { last(c.content->transform())->GetChild(1)->sizeDelta.y = 20; }},
      {"the nested column activated",
       [&](Column& c) { last(c.content->transform())->gameObject()->SetActive(true); }},
      {"the nested column's group disabled",
       [&](Column& c) {
         last(c.content->transform())->gameObject()->GetComponent<engine::LayoutGroup>()->SetEnabled(false);
       }},
      {"the nested column changed without its group",
       [&](Column& c) { last(c.content->transform())->GetChild(0)->sizeDelta.y = 15; }},
      {"the column disabled", [](Column& c) { c.group->SetEnabled(false); }},
      {"a row resized with the column off",
       [](Column& c) { c.content->transform()->GetChild(0)->sizeDelta.y = 44; }},
      {"the column enabled", [](Column& c) { c.group->SetEnabled(true); }},
      {"the view resized",
       [](Column& c) {
         c.view->transform()->sizeDelta = {500, 700};
       }},
      {"the fitter removed",
       [](Column& c) { engine::DestroyImmediate(c.content->GetComponent<engine::ContentSizeFitter>()); }},
      {"a new fitter",
       [](Column& c) {
         c.content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::FitMode::PreferredSize;
       }},
  };
  for (std::size_t k = 0; k < changes.size(); ++k) {
    const auto& [what, change] = changes[k];
    const float before = ContentHeight();
    change(framed);
    change(scratch);
    Settle();
    EXPECT_EQ(Fields(*framed.content->transform()), Fields(*scratch.content->transform())) << what;
    if (what == "a row resized") {
      EXPECT_FLOAT_EQ(ContentHeight(), before + 130) << what;
    }
    // A column that never saw a frame, given every change so far: no remembered pass can hide
    // a value the kept ones missed.
    Column fresh = MakeColumn(canvas, "Fresh");
    for (std::size_t j = 0; j <= k; ++j) {
      changes[j].second(fresh);
      app.GetScene().FlushDestroyed();
      engine::UiLayout::Rebuild(*fresh.content->transform());
    }
    EXPECT_EQ(Fields(*framed.content->transform()), Fields(*fresh.content->transform())) << what;
    engine::DestroyImmediate(fresh.view);
    engine::DestroyImmediate(fresh.elsewhere);
  }
}

TEST_F(UiCacheTest, ARectMovedOrACanvasGainedOrLostIsPlacedAtOnce) {
  GameObject* free = GameObject::Create("Free");
  GameObject* inner = GameObject::Create("Inner", free->transform());
  EXPECT_FALSE(engine::UiRect::Compute(*inner->transform()));
  inner->transform()->SetParent(content->transform());
  ASSERT_TRUE(engine::UiRect::Compute(*inner->transform()));
  free->AddComponent<engine::Canvas>();
  inner->transform()->SetParent(free->transform());
  const auto placed = engine::UiRect::Compute(*inner->transform());
  ASSERT_TRUE(placed);
  // Under its own root canvas now: the reference area's centre, not the content's corner.
  EXPECT_EQ(placed->world.Apply({0, 0}).x, engine::UiRect::RootCanvas().world.Apply({0, 0}).x);
  engine::DestroyImmediate(free->GetComponent<engine::Canvas>());
  EXPECT_FALSE(engine::UiRect::Compute(*inner->transform()));
  EXPECT_FALSE(engine::UiRect::ScreenBounds(*inner->transform()));
}

TEST_F(UiCacheTest, AControlSeesTheGroupsAboveItAsTheyAreNow) {
  GameObject* panel = GameObject::Create("Panel", canvas);
  GameObject* knob = GameObject::Create("Knob", panel->transform());
  knob->AddComponent<engine::Image>();
  auto* button = knob->AddComponent<engine::Button>();
  app.Step();
  EXPECT_TRUE(button->IsInteractable());
  auto* group = panel->AddComponent<engine::CanvasGroup>();
  group->interactable = false;
  EXPECT_FALSE(button->IsInteractable()) << "a group added above";
  group->SetEnabled(false);
  EXPECT_TRUE(button->IsInteractable()) << "the group disabled";
  group->SetEnabled(true);
  knob->transform()->SetParent(content->transform());
  EXPECT_TRUE(button->IsInteractable()) << "moved out from under the group";
  knob->transform()->SetParent(panel->transform());
  EXPECT_FALSE(button->IsInteractable()) << "moved back under it";
  engine::DestroyImmediate(group);
  EXPECT_TRUE(button->IsInteractable()) << "the group destroyed";
  auto* own = knob->AddComponent<engine::CanvasGroup>();
  own->interactable = false;
  app.Step();
  EXPECT_FALSE(button->IsInteractable()) << "a group on the control itself";
  EXPECT_EQ(button->TargetGraphic()->StateTint(), button->disabledColor);
}

}  // namespace
