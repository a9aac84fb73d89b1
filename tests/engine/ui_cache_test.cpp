/*
 * Checks that what the UI remembers between frames never shows: after a change, the kept result
 * has to equal one computed afresh. The fixture builds two equal columns, one laid out by a scroll
 * view each frame and one rebuilt on demand, and the tests compare them number by number. Further
 * tests put the same question to rect lookups, to control states and tints, to a scene plan, to a
 * scroll view's bounds and to the snapshot of rect values. Most of them walk through a list of
 * changes that build on one another, so the order of each list is part of the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectSnapshot.h"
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
  // Nine numbers for each node. The active flag is among them, so a node hidden in only one of two
  // trees makes them differ even when the rects agree.
  std::vector<float> out{t.anchorMin.x, t.anchorMin.y,        t.anchorMax.x,
                         t.anchorMax.y, t.anchoredPosition.x, t.anchoredPosition.y,
                         t.sizeDelta.x, t.sizeDelta.y,        t.gameObject()->activeSelf() ? 1.0f : 0.0f};
  // Children are appended in sibling order, so a swapped, missing or extra child also makes two
  // lists unequal.
  for (int i = 0; i < t.childCount(); ++i) {
    const auto sub = Fields(*t.GetChild(i));
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

// One column of rows that sizes itself, under a view of its own.
struct Column {
  // The pointers only refer to objects in the scene. Copying a Column gives a second name for the
  // same objects, and dropping one destroys nothing.
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  engine::VerticalLayoutGroup* group = nullptr;
  GameObject* elsewhere = nullptr;  // a place to move rows out to
};

// The height is given through sizeDelta, which is also what the tests write later to resize a row.
GameObject* AddRow(Transform* parent, float height = 100) {
  GameObject* row = GameObject::Create("Row", parent);
  row->transform()->sizeDelta = {600, height};
  row->AddComponent<engine::Image>();
  return row;
}

// Builds view, content and five rows. At 100 each with four gaps of 10 the content comes to 540
// high, the figure the tests start from.
Column MakeColumn(Transform* canvas, const std::string& name) {
  Column c;
  c.view = GameObject::Create(name, canvas);
  c.view->transform()->sizeDelta = {600, 800};
  c.content = GameObject::Create("Content", c.view->transform());
  Transform* t = c.content->transform();
  // Content hangs from the view's top edge, is as wide as the view and grows downwards from its
  // top pivot. Both vertical anchors are 1, so its height comes from sizeDelta.y alone.
  t->anchorMin = {0, 1};
  t->anchorMax = {1, 1};
  t->pivot = {0.5f, 1};
  t->sizeDelta = {0, 0};
  c.group = c.content->AddComponent<engine::VerticalLayoutGroup>();
  // Rows keep their own heights instead of being stretched over spare room, which keeps the
  // expected sums simple.
  c.group->childForceExpandHeight = false;
  c.group->spacing = 10;
  // The fitter is what writes the content's height from its rows; the group by itself only
  // arranges them.
  c.content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::FitMode::PreferredSize;
  for (int i = 0; i < 5; ++i) AddRow(t);
  // Sits beside the view and not inside it, so removing a column completely means destroying both
  // objects.
  c.elsewhere = GameObject::Create("Elsewhere", canvas);
  return c;
}

// Two equal columns: the scroll view lays out the first every frame through the plan it keeps;
// the second is laid out from scratch. Whatever a test changes in both must come out the same.
class UiCacheTest : public ::testing::Test {
 protected:
  // The run has to be started before the event system and the canvas are asked for. Only the
  // framed column gets a scroll view, and settling at the end gives each test a finished layout to
  // start from.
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

  // Brings both columns up to date in their own ways. The scratch column is rebuilt after the
  // frame, so it is measured with whatever the frame itself did to the scene already in place.
  void Settle() {
    app.Step();
    engine::UiLayout::Rebuild(*scratch.content->transform());
  }

  // Goes through the computed rect of the framed column, not its raw sizeDelta.
  float ContentHeight() { return engine::UiRect::Size(*content->transform()).y; }

  engine::Application app;
  Transform* canvas = nullptr;
  Column framed;
  Column scratch;
  engine::ScrollRect* scroll = nullptr;
  // Shorthand for the framed column's content, the one the kept plan serves.
  GameObject* content = nullptr;
};

// Each change is applied to the framed and the scratch column, and both must then agree exactly.
// The changes add up, so an index such as GetChild(4) means the row standing there after all
// earlier steps; inserting or moving a step changes what the later ones touch.
TEST_F(UiCacheTest, EveryKindOfChangeReachesTheLayoutInTheSameFrame) {
  EXPECT_FLOAT_EQ(ContentHeight(), 5 * 100 + 4 * 10);
  // The nested column is appended as the last child, and the later steps find it through this. A
  // step that appended another row after it would turn them towards the wrong object.
  auto last = [](Transform* t) { return t->GetChild(t->childCount() - 1); };
  // Each change takes the column as an argument, so that one list can serve the framed, the
  // scratch and the fresh column.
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
         // The column places its rows itself, so a position written from outside has to be dealt
         // with by the kept plan just as by a full pass.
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
         // A group within a group: the plan has to notice changes more than one level below the
         // content.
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
         // Looked up by the base type, which finds the vertical group added earlier.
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
         // Content is stretched across the view, so its width follows the new 500 although nothing
         // was written to the content itself.
         c.view->transform()->sizeDelta = {500, 700};
       }},
      {"the fitter removed",
       [](Column& c) { engine::DestroyImmediate(c.content->GetComponent<engine::ContentSizeFitter>()); }},
      {"a new fitter",
       [](Column& c) {
         // The fitter comes back as a new component after a step without one, so the plan has to
         // find it again and not merely resume with the old one.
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
    // Row 0 goes from 100 to 230, so the height must rise by 130. Comparing the columns alone
    // would also pass if neither reacted, and this ties them to a real number.
    if (what == "a row resized") {
      EXPECT_FLOAT_EQ(ContentHeight(), before + 130) << what;
    }
    // A column that never saw a frame, given every change so far: no remembered pass can hide
    // a value the kept ones missed.
    Column fresh = MakeColumn(canvas, "Fresh");
    // Replays the history up to this step, one change at a time. Queued destructions are carried
    // out before the next change so that its child indices fit. The rebuild in between matters
    // because some states keep the outcome of an earlier layout, such as a disabled column that
    // stays as it was last arranged.
    for (std::size_t j = 0; j <= k; ++j) {
      changes[j].second(fresh);
      app.GetScene().FlushDestroyed();
      engine::UiLayout::Rebuild(*fresh.content->transform());
    }
    EXPECT_EQ(Fields(*framed.content->transform()), Fields(*fresh.content->transform())) << what;
    // Destroyed at once, so that the next round starts with only the two fixture columns and its
    // frame does not lay out this one.
    engine::DestroyImmediate(fresh.view);
    engine::DestroyImmediate(fresh.elsewhere);
  }
}

// A rect exists only under a canvas. The lookups between the moves matter: each gives the code an
// answer to remember, which the following change makes out of date. No frame is stepped, so the
// new answer has to come immediately.
TEST_F(UiCacheTest, ARectMovedOrACanvasGainedOrLostIsPlacedAtOnce) {
  GameObject* free = GameObject::Create("Free");
  GameObject* inner = GameObject::Create("Inner", free->transform());
  // Neither object has a canvas above it yet, so there is no rect to give.
  EXPECT_FALSE(engine::UiRect::Compute(*inner->transform()));
  inner->transform()->SetParent(content->transform());
  ASSERT_TRUE(engine::UiRect::Compute(*inner->transform()));
  free->AddComponent<engine::Canvas>();
  inner->transform()->SetParent(free->transform());
  const auto placed = engine::UiRect::Compute(*inner->transform());
  // Stops here on an empty result, because the next check reads through it.
  ASSERT_TRUE(placed);
  // Under its own root canvas now: the reference area's centre, not the content's corner.
  EXPECT_EQ(placed->world.Apply({0, 0}).x, engine::UiRect::RootCanvas().world.Apply({0, 0}).x);
  // Only the component goes and the objects keep their places, so a lookup that watched for moved
  // objects alone would still return the old rect.
  engine::DestroyImmediate(free->GetComponent<engine::Canvas>());
  EXPECT_FALSE(engine::UiRect::Compute(*inner->transform()));
  EXPECT_FALSE(engine::UiRect::ScreenBounds(*inner->transform()));
}

// Apart from the first frame and the last, the control is asked directly after each change. A
// remembered list of groups must therefore notice groups added, switched off, destroyed or left
// behind by a move, without waiting for a frame.
TEST_F(UiCacheTest, AControlSeesTheGroupsAboveItAsTheyAreNow) {
  GameObject* panel = GameObject::Create("Panel", canvas);
  GameObject* knob = GameObject::Create("Knob", panel->transform());
  knob->AddComponent<engine::Image>();
  auto* button = knob->AddComponent<engine::Button>();
  // Lets the button run through a frame with no group above it, so whatever it remembers about
  // groups predates the one added next.
  app.Step();
  EXPECT_TRUE(button->IsInteractable());
  auto* group = panel->AddComponent<engine::CanvasGroup>();
  group->interactable = false;
  EXPECT_FALSE(button->IsInteractable()) << "a group added above";
  group->SetEnabled(false);
  EXPECT_TRUE(button->IsInteractable()) << "the group disabled";
  group->SetEnabled(true);
  // Nothing from the content up to the canvas carries a group, so here the button depends on its
  // own state alone.
  knob->transform()->SetParent(content->transform());
  EXPECT_TRUE(button->IsInteractable()) << "moved out from under the group";
  knob->transform()->SetParent(panel->transform());
  EXPECT_FALSE(button->IsInteractable()) << "moved back under it";
  engine::DestroyImmediate(group);
  EXPECT_TRUE(button->IsInteractable()) << "the group destroyed";
  // A group counts for controls on its own object as well as for those below it.
  auto* own = knob->AddComponent<engine::CanvasGroup>();
  own->interactable = false;
  // The tint is settled in a frame, unlike the interactable state, so this check needs one first.
  app.Step();
  EXPECT_FALSE(button->IsInteractable()) << "a group on the control itself";
  EXPECT_EQ(button->TargetGraphic()->StateTint(), button->disabledColor);
}

// A control's tint is settled in each frame from what it finds then; with the groups above it and
// its graphic already known, each input changed between two frames must show in the next one.
TEST_F(UiCacheTest, AControlsTintFollowsEachInputFromOneFrameToTheNext) {
  GameObject* panel = GameObject::Create("Panel", canvas);
  auto* outer = panel->AddComponent<engine::CanvasGroup>();
  GameObject* row = GameObject::Create("Row", panel->transform());
  auto* inner = row->AddComponent<engine::CanvasGroup>();
  GameObject* knob = GameObject::Create("Knob", row->transform());
  knob->AddComponent<engine::Image>();
  auto* button = knob->AddComponent<engine::Button>();
  // Kept different from white, so that the normal tint cannot be mistaken for no tint at all.
  button->normalColor = {0.9f, 0.8f, 0.7f, 1.0f};
  // Two frames: after the first, the second one already runs with the groups and the graphic
  // known, which is the state under test.
  app.Step();
  app.Step();
  const engine::Color white = engine::Color::White();
  // The changes add up from case to case, and the tint is what must show one frame after each.
  struct Case {
    const char* what;
    std::function<void()> change;
    engine::Color tint;
  };
  // The expected colours are copied while this array is built. The last case therefore spells its
  // colour out: button->normalColor would give the one set above, not the one its own change
  // assigns. In the middle cases the outer group stays shut, so the inner group decides alone only
  // while it is enabled and ignores its parents.
  const Case cases[] = {
      {"as it starts", [] {}, button->normalColor},
      {"not interactable", [&] { button->interactable = false; }, button->disabledColor},
      {"interactable again", [&] { button->interactable = true; }, button->normalColor},
      {"the outer group shut", [&] { outer->interactable = false; }, button->disabledColor},
      {"the inner group ignores the outer", [&] { inner->ignoreParentGroups = true; }, button->normalColor},
      {"the inner group shut too", [&] { inner->interactable = false; }, button->disabledColor},
      {"the inner group disabled: the outer counts again", [&] { inner->SetEnabled(false); },
       button->disabledColor},
      {"the outer group open", [&] { outer->interactable = true; }, button->normalColor},
      {"no tint transition", [&] { button->transition = engine::SelectableTransition::None; }, white},
      {"and back, with another normal colour",
       [&] {
         button->transition = engine::SelectableTransition::ColorTint;
         button->normalColor = {0.5f, 0.6f, 0.7f, 1.0f};
       },
       {0.5f, 0.6f, 0.7f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    app.Step();
    // Compared channel by channel, so a failure names the channel that is off.
    const engine::Color tint = button->TargetGraphic()->StateTint();
    EXPECT_EQ(tint.r, c.tint.r);
    EXPECT_EQ(tint.g, c.tint.g);
    EXPECT_EQ(tint.b, c.tint.b);
    EXPECT_EQ(tint.a, c.tint.a);
  }
}

// The screen composer lays out the whole scene every frame through a plan it keeps. After any change
// of the hierarchy's shape it must lay out exactly what a pass from scratch does: nodes that came
// into a canvas, none that went out of one.
TEST_F(UiCacheTest, AKeptScenePlanLaysOutWhatAPassFromScratchDoes) {
  engine::Scene& scene = app.GetScene();
  // Hidden before the plan is first made, so the plan starts without it and has to take it in
  // later.
  Column late = MakeColumn(canvas, "Late");
  late.view->SetActive(false);
  // One plan serves all the steps below. Making a new one per step would leave nothing remembered
  // to test.
  engine::UiLayout::ScenePlan plan;
  engine::UiLayout::Rebuild(scene, plan);
  // The content spans no height of its parent: its height is all its own.
  const auto height = [](const Column& c) { return c.content->transform()->sizeDelta.y; };
  ASSERT_EQ(height(late), 0) << "not laid out while hidden";
  // Holds null pointers until the step that makes the new canvas fills it in. The later steps
  // capture it by reference and rely on that step having run.
  Column other;  // under a canvas of its own, made later
  // The height is read through a function because it is wanted after the change, and for some
  // steps the column does not exist before that.
  struct Change {
    std::string what;
    std::function<void()> apply;
    std::function<float()> height;
    float expected;
  };
  // Three kinds of step follow: nodes that join the plan, nodes that change within it and nodes
  // that leave it. For the last kind the expected height is the old one, which shows that the
  // column was left alone.
  const std::vector<Change> changes = {
      {"a column shown after the plan was made", [&] { late.view->SetActive(true); },
       [&] { return height(late); }, 540},
      {"a row added to it", [&] { AddRow(late.content->transform(), 50); }, [&] { return height(late); },
       600},
      {"its view hidden, then a row resized",
       [&] {
         // The rebuild between hiding and resizing lets the plan drop the column first. The height
         // then stays at 600 although a row shrank by 90.
         late.view->SetActive(false);
         engine::UiLayout::Rebuild(scene, plan);
         late.content->transform()->GetChild(0)->sizeDelta.y = 10;
       },
       [&] { return height(late); }, 600},
      {"a new canvas with a column",
       [&] {
         // A canvas without a parent, made after the plan: the plan has to look for new root
         // canvases, not only for changes under the known ones.
         GameObject* root = GameObject::Create("Overlay");
         root->AddComponent<engine::Canvas>();
         other = MakeColumn(root->transform(), "Other");
       },
       [&] { return height(other); }, 540},
      {"its group disabled, then a row resized",
       [&] {
         // With the group off, the height stays at 540 while row 0 shrinks to 10. The missing 90
         // shows in the next step, when the group is enabled and the height becomes 450.
         other.group->SetEnabled(false);
         engine::UiLayout::Rebuild(scene, plan);
         other.content->transform()->GetChild(0)->sizeDelta.y = 10;
       },
       [&] { return height(other); }, 540},
      {"its group enabled again", [&] { other.group->SetEnabled(true); }, [&] { return height(other); }, 450},
      {"the column taken out of every canvas, then a row resized",
       [&] {
         // Without a parent the column has no canvas above it, so the row's growth back to 100 is
         // ignored until the column is put under a canvas again, giving 540.
         other.view->transform()->SetParent(nullptr);
         engine::UiLayout::Rebuild(scene, plan);
         other.content->transform()->GetChild(0)->sizeDelta.y = 100;
       },
       [&] { return height(other); }, 450},
      {"the column put back under the canvas", [&] { other.view->transform()->SetParent(canvas); },
       [&] { return height(other); }, 540},
      {"the column queued for destruction, then a row resized",
       [&] {
         // Destroy only queues the object. It still exists, so its row can be written and its
         // height read, but the layout must already pass it over.
         engine::Destroy(other.view);
         engine::UiLayout::Rebuild(scene, plan);
         other.content->transform()->GetChild(0)->sizeDelta.y = 10;
       },
       [&] { return height(other); }, 540},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    engine::UiLayout::Rebuild(scene, plan);
    // Exact comparison works because all the sums are of small whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(change.height(), change.expected);
    // And a pass from scratch finds nothing left to do.
    const std::vector<float> kept = Fields(*canvas);
    // Rebuilding without a plan must leave each number as it is. This looks at the normal canvas
    // only; a column on the other canvas is covered by its expected height.
    engine::UiLayout::Rebuild(scene);
    EXPECT_EQ(Fields(*canvas), kept);
  }
}

// A scroll view keeps the bounds it computed while nothing they are made of changed. After any
// change it must say what a scroll view computing them for the first time says, in that frame.
TEST_F(UiCacheTest, AScrollViewsBoundsFollowEveryChangeToWhatTheyAreMadeOf) {
  // Fifteen rows make 15 * 100 + 14 * 10 = 1640 against a view of 800.
  for (int i = 0; i < 10; ++i) AddRow(content->transform());  // taller than the view: it scrolls
  // Steps below push the content past its ends, and unrestricted movement leaves it there instead
  // of bringing it back into range.
  scroll->movementType = engine::ScrollMovement::Unrestricted;
  Settle();
  // Puts a second scroll view on the same object with the same content and viewport, and asks it
  // once. Having no earlier bounds, it must compute them. It is destroyed at once, because
  // otherwise the next frame would run two scroll views over the same content.
  auto firstLook = [&] {
    auto* fresh = framed.view->AddComponent<engine::ScrollRect>();
    fresh->content = scroll->content;
    fresh->viewport = scroll->viewport;
    const Vec2 seen = fresh->normalizedPosition();
    engine::DestroyImmediate(fresh);
    return seen;
  };
  Transform* row = content->transform()->GetChild(3);
  GameObject* label = GameObject::Create("Label", row);
  auto* element = content->transform()->GetChild(0)->gameObject()->AddComponent<engine::LayoutElement>();
  Transform* view = framed.view->transform();
  Transform* c = content->transform();
  struct Change {
    std::string what;
    std::function<void()> apply;
    // True demands a different position after the change. False makes no demand on it and leaves
    // only the comparison with the fresh scroll view.
    bool moves;  // whether the normalised position must differ afterwards
  };
  const std::vector<Change> changes = {
      {"the content moved by hand", [&] { c->anchoredPosition.y += 120; }, true},
      {"the content moved by localPosition", [&] { c->localPosition.y -= 40; }, true},
      {"the content moved by a tween",
       [&] {
         // Ten frames are a third of the tween's 0.5 s. It is therefore still running afterwards
         // and goes on moving the content in the frames of the later steps.
         engine::Tweens::AnchorPosY(c, c->anchoredPosition.y + 300, 0.5f);
         for (int i = 0; i < 10; ++i) app.Step();
       },
       true},
      {"a row added", [&] { AddRow(c, 250); }, true},
      {"a row resized", [&] { row->sizeDelta.y = 333; }, true},
      {"a row's preferred height, the column sizing its rows",
       [&] {
         // The preferred height counts once the column sizes its rows, so both are set together.
         // The flag stays on for the steps after this one.
         framed.group->childControlHeight = true;
         element->preferredHeight = 410;
       },
       true},
      {"the spacing", [&] { framed.group->spacing = 25; }, true},
      {"the padding", [&] { framed.group->padding.bottom = 90; }, true},
      {"the view resized", [&] { view->sizeDelta.y = 650; }, true},
      {"the view moved", [&] { view->anchoredPosition.y = 77; }, false},
      {"the view scaled, with the content in it",
       [&] {
         // The content shrinks along with the view, so the ratio between the two need not change;
         // scaling the content alone, in the next step, must change it.
         view->localScale = {1, 0.5f, 1};
       },
       false},
      {"the content scaled",
       [&] {
         c->localScale = {1, 0.5f, 1};
       },
       true},
      {"the content's pivot", [&] { c->pivot.y = 0.25f; }, true},
      {"the fitter let go",
       [&] {
         // The fitter is released first, or it would put its own height over the 2500 written
         // here.
         content->GetComponent<engine::ContentSizeFitter>()->verticalFit = engine::FitMode::Unconstrained;
         c->sizeDelta.y = 2500;
       },
       true},
      {"another viewport", [&] { scroll->viewport = scratch.view->transform(); }, false},
      {"a label in a row moved",
       [&] {
         label->transform()->anchoredPosition = {9, 9};
       },
       false},
      {"a row scaled and turned, which no layout reads",
       [&] {
         row->localScale = {1.2f, 1.2f, 1};
         row->localRotation = 5;
       },
       false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Asking just before the change makes the scroll view compute and keep its bounds, so there is
    // something that can go stale.
    const Vec2 before = scroll->normalizedPosition();
    ASSERT_EQ(before, firstLook());
    change.apply();
    // Asked before any frame has run, so the scroll view must notice the change itself and not
    // rely on the next layout.
    const Vec2 now = scroll->normalizedPosition();
    EXPECT_EQ(now, firstLook()) << "read at once";
    if (change.moves) {
      EXPECT_NE(now, before);
    }
    // The frame lays the content out again and may move rects once more, so the comparison is
    // repeated.
    app.Step();
    EXPECT_EQ(scroll->normalizedPosition(), firstLook()) << "after a frame";
  }
}

// The snapshot a scroll view trusts: each value it holds, changed, fails it; set back to the same
// bits it holds again (a value written over with itself changes nothing); a change of the
// hierarchy's shape fails it; what no layout or placement reads does not.
TEST_F(UiCacheTest, ARectSnapshotNoticesEachValueItIsMadeOf) {
  // Gives a chain of content, nested group, cell and label, reaching from a node that is placed
  // down to one that no layout reads.
  GameObject* nested = AddRow(content->transform(), 10);
  auto* nestedGroup = nested->AddComponent<engine::HorizontalLayoutGroup>();
  Transform* cell = AddRow(nested->transform(), 40)->transform();
  GameObject* label = GameObject::Create("Label", cell);
  auto* element = cell->gameObject()->AddComponent<engine::LayoutElement>();
  auto* fitter = content->GetComponent<engine::ContentSizeFitter>();
  Settle();
  Transform* c = content->transform();
  Transform* view = framed.view->transform();
  engine::RectSnapshot snapshot;
  // The snapshot belongs to the pair of content and view it was taken of, and must be asked about
  // the same pair.
  snapshot.Take(*c, *view);
  ASSERT_TRUE(snapshot.Matches(*c, *view));
  EXPECT_FALSE(snapshot.Matches(*c, *canvas)) << "taken of another pair";

  // These changes are not undone. Each only has to yield a different value, and a new snapshot is
  // taken afterwards. No frame runs in between, so no layout can put a value back before it is
  // compared.
  auto flip = [](float& f) { f = f + 1.5f; };
  auto flipInt = [](int& i) { i = i + 3; };
  auto flipBool = [](bool& b) { b = !b; };
  const std::vector<std::pair<std::string, std::function<void()>>> values = {
      {"the canvas's position", [&] { flip(canvas->localPosition.x); }},
      {"the view's rotation", [&] { flip(view->localRotation); }},
      {"the view's scale z", [&] { flip(view->localScale.z); }},
      {"the content's anchorMin", [&] { flip(c->anchorMin.y); }},
      {"the content's anchorMax", [&] { flip(c->anchorMax.x); }},
      {"the content's pivot", [&] { flip(c->pivot.x); }},
      {"the content's anchoredPosition", [&] { flip(c->anchoredPosition.y); }},
      {"the content's sizeDelta", [&] { flip(c->sizeDelta.x); }},
      {"the content's position z", [&] { flip(c->localPosition.z); }},
      {"a nested cell's sizeDelta", [&] { flip(cell->sizeDelta.y); }},
      {"a nested column's anchoredPosition", [&] { flip(nested->transform()->anchoredPosition.x); }},
      {"an element's minimum width", [&] { flip(element->minWidth); }},
      {"an element's preferred height", [&] { flip(element->preferredHeight); }},
      {"an element ignoring layout", [&] { flipBool(element->ignoreLayout); }},
      {"a group's spacing", [&] { flip(nestedGroup->spacing); }},
      {"a group's padding", [&] { flipInt(framed.group->padding.left); }},
      {"a group's control flag", [&] { flipBool(nestedGroup->childControlHeight); }},
      {"a group's expand flag", [&] { flipBool(framed.group->childForceExpandWidth); }},
      {"a fitter's mode",
       [&] {
         // Switches between two modes, so the new one differs from the current one whichever that
         // is.
         fitter->horizontalFit = fitter->horizontalFit == engine::FitMode::Unconstrained
                                     ? engine::FitMode::MinSize
                                     : engine::FitMode::Unconstrained;
       }},
  };
  for (const auto& [what, change] : values) {
    SCOPED_TRACE(what);
    change();
    EXPECT_FALSE(snapshot.Matches(*c, *view));
    // Taken again with the change in it, so the next mismatch can come only from the next entry.
    snapshot.Take(*c, *view);
    EXPECT_TRUE(snapshot.Matches(*c, *view));
  }
  c->sizeDelta.x = c->sizeDelta.x;
  EXPECT_TRUE(snapshot.Matches(*c, *view)) << "the same value written again";
  const float zero = c->localPosition.x;
  // As floats, -0 and +0 compare equal, so only a comparison of bits tells them apart. The check
  // runs only if the position really was zero.
  c->localPosition.x = zero == 0.0f ? -0.0f : zero;
  if (zero == 0.0f) {
    EXPECT_FALSE(snapshot.Matches(*c, *view)) << "-0 is other bits than +0";
  }
  snapshot.Take(*c, *view);
  label->transform()->sizeDelta = {1, 2};
  EXPECT_TRUE(snapshot.Matches(*c, *view)) << "nothing lays out or places by a label in a cell";
  // The cell is placed by its group, so its own scale, position and rotation do not enter the
  // snapshot. The same kind of change to the content just below must.
  cell->localScale = {2, 2, 1};
  cell->localPosition.x += 3;
  cell->localRotation += 10;
  EXPECT_TRUE(snapshot.Matches(*c, *view)) << "a layout reads only the rect fields of what it places";
  c->localScale.x += 1;
  EXPECT_FALSE(snapshot.Matches(*c, *view)) << "but the content is placed itself";
  snapshot.Take(*c, *view);
  // None of the label's own numbers are held, yet hiding it changes the shape of the hierarchy,
  // and that alone must fail the snapshot.
  label->SetActive(false);
  EXPECT_FALSE(snapshot.Matches(*c, *view)) << "the hierarchy changed";
  snapshot.Take(*c, *view);
  GameObject::Create("Row", c);
  EXPECT_FALSE(snapshot.Matches(*c, *view)) << "a child added";
  snapshot.Clear();
  EXPECT_FALSE(snapshot.Matches(*c, *view));
}

// Every one of the seventeen numbers a placed node is compared by counts, the last as much as the
// first; of a node a layout only sizes, the ten rect numbers count and the seven placement ones
// do not.
TEST_F(UiCacheTest, ARectSnapshotComparesEveryNumberOfEachNode) {
  // A row directly in the column: a node that a layout sizes, next to the content and the view,
  // which are placed.
  Transform* cell = AddRow(content->transform(), 40)->transform();
  Settle();
  Transform* c = content->transform();
  Transform* view = framed.view->transform();
  using Field = float& (*)(Transform&);
  // The order matters: the seven placement numbers come first and the ten rect numbers after them,
  // and the loop tells them apart by index. Each entry returns a reference, so the loop can both
  // read and write the field.
  const Field fields[] = {
      [](Transform& t) -> float& { return t.localPosition.x; },
      [](Transform& t) -> float& { return t.localPosition.y; },
      [](Transform& t) -> float& { return t.localPosition.z; },
      [](Transform& t) -> float& { return t.localRotation; },
      [](Transform& t) -> float& { return t.localScale.x; },
      [](Transform& t) -> float& { return t.localScale.y; },
      [](Transform& t) -> float& { return t.localScale.z; },
      [](Transform& t) -> float& { return t.anchorMin.x; },
      [](Transform& t) -> float& { return t.anchorMin.y; },
      [](Transform& t) -> float& { return t.anchorMax.x; },
      [](Transform& t) -> float& { return t.anchorMax.y; },
      [](Transform& t) -> float& { return t.pivot.x; },
      [](Transform& t) -> float& { return t.pivot.y; },
      [](Transform& t) -> float& { return t.anchoredPosition.x; },
      [](Transform& t) -> float& { return t.anchoredPosition.y; },
      [](Transform& t) -> float& { return t.sizeDelta.x; },
      [](Transform& t) -> float& { return t.sizeDelta.y; },
  };
  constexpr int kPlacementNumbers = 7;
  engine::RectSnapshot snapshot;
  for (int i = 0; i < static_cast<int>(std::size(fields)); ++i) {
    SCOPED_TRACE(i);
    // For content and view each field must count. For the cell, fields 0 to 6 must be ignored and
    // 7 to 16 noticed.
    for (Transform* node : {c, view, cell}) {
      snapshot.Take(*c, *view);
      ASSERT_TRUE(snapshot.Matches(*c, *view));
      float& value = fields[i](*node);
      const float kept = value;
      value = kept + 0.25f;
      const bool counts = node != cell || i >= kPlacementNumbers;
      EXPECT_EQ(snapshot.Matches(*c, *view), !counts) << (node == cell ? "the cell" : "a placed node");
      // Puts the saved value back instead of subtracting 0.25, since rounding could leave other
      // bits and the snapshot would rightly not match.
      value = kept;
      EXPECT_TRUE(snapshot.Matches(*c, *view)) << "the same bits again";
    }
  }
}

}  // namespace
