/*
 * Runs a headless application and checks interface layout, draw order, hit testing, pointer
 * gestures and widget events against rectangles and counts worked out by hand. Numbers are in a
 * 1080 by 1920 reference space with the origin at the bottom left, so (540, 960) is its centre.
 * Fixture tests build nodes on a canvas through the helpers, feed the event system pointer input,
 * and read results back as screen bounds, hit lists, draw commands or values recorded by
 * listeners. The letterbox and image mesh tests need no running application and call the geometry
 * code directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageMesh.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRoot.h"

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::CanvasLayer;
using engine::Color;
using engine::EventSystem;
using engine::GameObject;
using engine::Image;
using engine::Rect;
using engine::Transform;
using engine::UiRect;
using engine::UiRoot;
using engine::Vec2;

namespace {

// Absolute tolerance, mostly in reference pixels. Checks on areas, on the letterbox scale and on
// round trips pass their own values instead.
constexpr float kTolerance = 1e-3f;

// Serves only as the function part of a listener key; the listener registered under that key is a
// separate lambda.
void KeyedListener() {}

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.width, expected.width, kTolerance) << what;
  EXPECT_NEAR(actual.height, expected.height, kTolerance) << what;
}

// The tests fill this with positional braces, so the field order is part of its use: minimum
// anchor, maximum anchor, pivot, position, size. An empty {} gives a centred 100x100 box.
struct RectFields {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100.0f, 100.0f};
};

// A headless run with the interface's event system; every node is an image so it takes hits.
class UiTest : public ::testing::Test {
 protected:
  // The run begins before the event system is installed into it. events_ only borrows the object
  // that Install returns by reference.
  void SetUp() override {
    app_.BeginRun();
    events_ = &EventSystem::Install(app_);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_.Step();
  }

  // Inside the fixture this name hides the engine's Canvas type, so an unqualified Canvas() in a
  // test means this helper.
  Transform* Canvas(CanvasLayer layer = CanvasLayer::Normal) { return UiRoot::GetCanvas(layer)->transform(); }

  // Every layout field is set before the optional image is added. Passing false for image leaves a
  // plain layout node with no graphic of its own, as the scroll content needs.
  GameObject* Node(const std::string& name, Transform* parent, const RectFields& f, bool image = true) {
    GameObject* go = GameObject::Create(name, parent);
    Transform* t = go->transform();
    t->anchorMin = f.anchorMin;
    t->anchorMax = f.anchorMax;
    t->pivot = f.pivot;
    t->anchoredPosition = f.anchoredPosition;
    t->sizeDelta = f.sizeDelta;
    if (image) go->AddComponent<Image>();
    return go;
  }

  // A box of `size` with its centre at the reference point `centre`.
  GameObject* Box(const std::string& name, Vec2 centre, Vec2 size, Transform* parent = nullptr) {
    // With both anchors on the parent's bottom-left corner, sizeDelta is the whole size and the
    // centre is measured from that corner, not from the screen. For example, a child at (100, 100)
    // in a 200x200 parent centred on (540, 960) is itself centred on (540, 960).
    RectFields f;
    f.anchorMin = f.anchorMax = {0, 0};
    f.anchoredPosition = centre;
    f.sizeDelta = size;
    return Node(name, parent ? parent : Canvas(), f);
  }

  // The node must sit under a canvas: ScreenBounds returns an empty optional otherwise, and this
  // dereferences it unchecked.
  Rect Bounds(GameObject* go) { return *UiRect::ScreenBounds(*go->transform()); }

  // Keeps the order of RaycastAll, topmost first, so a test can compare stacking as a list of
  // names.
  std::vector<std::string> HitNames(Vec2 at) {
    std::vector<std::string> names;
    for (const auto& hit : events_->RaycastAll(at)) names.push_back(hit.gameObject->name());
    return names;
  }

  // Declared before app_, so it is constructed first and destroyed last, and the capture spans the
  // application's whole lifetime.
  engine::LogCapture log_;
  engine::Application app_;
  EventSystem* events_ = nullptr;
};

TEST_F(UiTest, RectLayoutPlacesNodesByAnchorsPivotPositionAndSize) {
  struct Case {
    const char* what;
    RectFields fields;
    Rect expected;  // screen bounds in reference pixels, origin bottom-left
  };
  // On each axis the size is the anchor span times the parent size plus sizeDelta, and the low
  // edge is the anchor point plus anchoredPosition minus pivot times size. For the stretched case
  // the width is 1080 - 100 = 980 and the left edge 540 - 490 = 50. For the top-left corner case
  // the bottom edge is 1920 - 30 - 50 = 1840.
  const Case cases[] = {
      {"centred box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {440, 910, 200, 100}},
      {"stretched with a margin", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}}, {50, 100, 980, 1720}},
      {"top-left corner, pivot at its own top-left",
       {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}},
       {20, 1840, 100, 50}},
      {"bottom-right corner", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}}, {970, 10, 100, 100}},
      {"pivot off-centre moves the rect, not the anchor point",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}},
       {540, 960, 200, 100}},
      {"top band: stretched across, fixed height",
       {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 160}},
       {0, 1720, 1080, 160}},
  };
  for (const Case& c : cases) {
    GameObject* go = Node(c.what, Canvas(), c.fields);
    ExpectRect(Bounds(go), c.expected, c.what);
  }
}

TEST_F(UiTest, ChildRectsFollowTheirParentsRectAndScaleAboutThePivot) {
  // A 400x300 panel whose bottom-left corner sits at (100, 200).
  GameObject* panel = Node("Panel", Canvas(), {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300}});
  // Stretched over the right half of the panel, 10 px inset.
  GameObject* half = Node("Half", panel->transform(), {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
  // The anchors span x 300 to 500 and y 200 to 500 on screen. The sizeDelta of -20 takes 10 px off
  // each side, giving 180x280 at (310, 210).
  ExpectRect(Bounds(half), {310, 210, 180, 280}, "right half");
  EXPECT_NEAR(UiRect::Size(*half->transform()).x, 180, kTolerance);

  // Scaling the panel by 2 about its bottom-left pivot doubles everything from that corner.
  panel->transform()->localScale = {2, 2, 1};
  // The pivot is the panel's bottom-left corner, so (100, 200) stays put while 400x300 becomes
  // 800x600.
  ExpectRect(Bounds(panel), {100, 200, 800, 600}, "scaled panel");
  // The child's offset from that corner, (210, 10), doubles to (420, 20), which puts it at (520,
  // 220). Its size doubles as well, although its own scale is untouched.
  ExpectRect(Bounds(half), {520, 220, 360, 560}, "scaled child");

  // (700, 500) is the centre of the scaled child, 520 + 360 / 2 by 220 + 560 / 2. The pivot is
  // there too, so the local point is the origin.
  const auto local = UiRect::ScreenPointToLocal(*half->transform(), {700, 500});
  ASSERT_TRUE(local);
  EXPECT_NEAR(local->x, 0, kTolerance);
  EXPECT_NEAR(local->y, 0, kTolerance);

  // Created without a parent, so there is no canvas to measure against and the result is an empty
  // optional.
  GameObject* outside = GameObject::Create("NotOnACanvas");
  EXPECT_FALSE(UiRect::ScreenBounds(*outside->transform()));
}

TEST(LetterboxTest, FitsTheReferenceAreaWholeAndCentred) {
  struct Case {
    int width;
    int height;
    float scale;
    Vec2 offset;
  };
  // The scale is the smaller of width / 1080 and height / 1920, and the space left over is split
  // evenly. At 1000x960 the height decides: the scale is 0.5, the area is 540 px wide, and (1000 -
  // 540) / 2 = 230 px remain on each side.
  const Case cases[] = {
      {540, 960, 0.5f, {0, 0}},     // the default window: same aspect
      {1000, 960, 0.5f, {230, 0}},  // wider: bars left and right
      {540, 1200, 0.5f, {0, 120}},  // taller: bars above and below
      {2160, 3840, 2.0f, {0, 0}},   // a high-density output
  };
  for (const Case& c : cases) {
    const engine::Letterbox box = engine::Letterbox::Fit(c.width, c.height);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_NEAR(box.scale, c.scale, 1e-5f) << what;
    EXPECT_NEAR(box.offset.x, c.offset.x, kTolerance) << what;
    EXPECT_NEAR(box.offset.y, c.offset.y, kTolerance) << what;
    // The reference bottom-left is the viewport's bottom-left pixel; y flips.
    const Vec2 bottomLeft = box.ReferenceToPixel({0, 0});
    EXPECT_NEAR(bottomLeft.x, c.offset.x, kTolerance) << what;
    // Pixel rows count downwards, so the reference bottom lies a full scaled height below the top
    // offset: 120 + 1920 * 0.5 = 1080 in the 540x1200 case.
    EXPECT_NEAR(bottomLeft.y, c.offset.y + 1920 * c.scale, kTolerance) << what;
    // Converting there and back must return the starting point, which ties the two conversions to
    // the same scale, offset and y flip.
    const Vec2 back = box.PixelToReference(box.ReferenceToPixel({300, 1500}));
    EXPECT_NEAR(back.x, 300, 0.01f) << what;
    EXPECT_NEAR(back.y, 1500, 0.01f) << what;
  }
  // A point in a bar lies outside the reference area.
  EXPECT_LT(engine::Letterbox::Fit(1000, 960).PixelToReference({10, 480}).x, 0.0f);
  // A viewport without width yields a scale of zero rather than a negative or undefined one.
  EXPECT_EQ(engine::Letterbox::Fit(0, 960).scale, 0.0f);
}

TEST_F(UiTest, CanvasesDrawAndHitInLayerOrderWhateverOrderTheyWereMade) {
  // The creation order is shuffled on purpose, so a result that followed creation instead of layer
  // would fail below.
  const CanvasLayer made[] = {CanvasLayer::System, CanvasLayer::Normal, CanvasLayer::Tips,
                              CanvasLayer::Modal};
  for (CanvasLayer layer : made) {
    GameObject* box =
        Box(std::string(UiRoot::CanvasName(layer)) + "Box", {540, 960}, {200, 200}, Canvas(layer));
    // Tell the layers apart by their red channel.
    box->GetComponent<Image>()->color = {static_cast<float>(layer) / 10.0f, 0, 0, 1};
  }
  engine::DrawList list;
  engine::CanvasWalker::Draw(app_.GetScene(), list);
  std::vector<int> drawn;
  for (const auto& command : list.Commands()) {
    // Recovers the layer number from the red value of each command's first vertex. Rounding is
    // needed because tenths are not exact in floating point.
    drawn.push_back(static_cast<int>(std::lround(list.Vertices()[command.firstVertex].color.r * 10.0f)));
  }
  // Drawing goes from the lowest layer up, so later boxes cover earlier ones; the hit list below
  // is the exact reverse.
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"SystemCanvasBox", "TipsCanvasBox",
                                                            "ModalCanvasBox", "NormalCanvasBox"}));
  // Asking twice for a layer gives the same canvas, so nodes added through separate calls end up
  // under one root.
  EXPECT_EQ(UiRoot::GetCanvas(CanvasLayer::Tips), UiRoot::GetCanvas(CanvasLayer::Tips));
}

TEST_F(UiTest, HitsRunFromTheTopmostDownAndStopAtWhatBlocks) {
  GameObject* back = Box("Back", {540, 960}, {400, 400});
  GameObject* front = Box("Front", {540, 960}, {200, 200});
  // The position counts from Front's bottom-left corner at (440, 860), so all three boxes share
  // the centre (540, 960).
  GameObject* child = Box("Child", {100, 100}, {100, 100}, front->transform());
  // Children over parents, later siblings over earlier ones; every hit is reported, topmost first.
  const auto hits = events_->RaycastAll({540, 960});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject, child);
  EXPECT_EQ(hits[0].depth, 0);
  EXPECT_EQ(hits[2].gameObject, back);
  EXPECT_EQ(hits[2].depth, 2);
  // Back covers x 340 to 740 and y 760 to 1160, while Front starts at (440, 860), so this point
  // meets Back alone.
  EXPECT_EQ(HitNames({400, 800}), (std::vector<std::string>{"Back"}));
  EXPECT_TRUE(HitNames({10, 10}).empty());

  // A graphic without raycasts lets the pointer through; so does a group that does not block.
  child->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(events_->TopmostHit({540, 960}), front);
  // Child has already stopped taking hits, so once Front's group lets the pointer through, Back is
  // the next graphic down.
  front->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(events_->TopmostHit({540, 960}), back);
  // Inactive objects take no hits.
  back->SetActive(false);
  EXPECT_EQ(events_->TopmostHit({540, 960}), nullptr);
}

TEST_F(UiTest, ABlockingGraphicOverAButtonTakesTheClick) {
  GameObject* go = Box("Button", {540, 960}, {300, 120});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  events_->Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  // The button is itself the topmost hit here, and a target does not count as covering itself.
  EXPECT_FALSE(events_->IsCovered(*go, {540, 960}));

  GameObject* cover =
      Box("Cover", {540, 960}, {1080, 1920}, UiRoot::GetCanvas(CanvasLayer::Modal)->transform());
  EXPECT_TRUE(events_->IsCovered(*go, {540, 960}));
  // The cover has no press handler, yet the press does not fall through to the button beneath: the
  // topmost graphic decides, and it has nothing to press.
  EXPECT_EQ(events_->PressTargetAt({540, 960}), nullptr);
  events_->Tap({540, 960});
  EXPECT_EQ(clicks, 1);

  // The cover stays in place; turning off its raycasts alone is enough for the tap to reach the
  // button again.
  cover->GetComponent<Image>()->raycastTarget = false;
  events_->Tap({540, 960});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, AClickNeedsPressAndReleaseOnTheSameTargetWithoutADrag) {
  GameObject* a = Box("A", {300, 960}, {200, 200});
  GameObject* b = Box("B", {800, 960}, {200, 200});
  int clicksA = 0;
  int clicksB = 0;
  a->AddComponent<Button>()->onClick.AddListener([&] { ++clicksA; });
  b->AddComponent<Button>()->onClick.AddListener([&] { ++clicksB; });

  // One gesture and the clicks it should give: a and b are the expected counts for the two
  // buttons.
  struct Step {
    const char* what;
    Vec2 press;
    Vec2 moveTo;
    Vec2 release;
    int a;
    int b;
  };
  // The wobble moves about 7 px and still clicks, while a 60 px move cancels the click. In the
  // "dragged away and back" case (360, 960) is still inside A, which spans x 200 to 400, so it is
  // the drag that cancels the click, not leaving the target.
  const Step steps[] = {
      {"still", {300, 960}, {300, 960}, {300, 960}, 1, 0},
      {"a wobble under the threshold", {300, 960}, {305, 965}, {306, 962}, 1, 0},
      {"released on another button", {300, 960}, {800, 960}, {800, 960}, 0, 0},
      {"dragged away and back", {300, 960}, {360, 960}, {300, 960}, 0, 0},
      {"released on nothing", {800, 960}, {800, 1500}, {800, 1500}, 0, 0},
  };
  for (const Step& s : steps) {
    // Counts start afresh for each gesture, so a failure belongs to the step named in the message.
    clicksA = clicksB = 0;
    events_->PointerDown(s.press);
    events_->PointerMove(s.moveTo);
    events_->PointerUp(s.release);
    EXPECT_EQ(clicksA, s.a) << s.what;
    EXPECT_EQ(clicksB, s.b) << s.what;
    // However the gesture ends, the release must clear the pressed state, or the next step would
    // start in the middle of a press.
    EXPECT_FALSE(events_->IsPointerDown()) << s.what;
  }
}

TEST_F(UiTest, ButtonListenersCanBeRemovedAndAnInactiveButtonIgnoresClicks) {
  GameObject* go = Box("Button", {540, 960}, {300, 120});
  auto* button = go->AddComponent<Button>();
  std::vector<std::string> heard;
  const auto first = button->onClick.AddListener([&] { heard.push_back("first"); });
  const int owner = 0;
  // The key combines a function with an owner's address, which lets a listener be removed without
  // keeping the id from AddListener. The value of owner is never read here.
  const auto key = engine::ListenerKey::Of<&KeyedListener>(&owner);
  button->onClick.AddListener([&] { heard.push_back("keyed"); }, key);
  // A listener that takes itself off while the click runs hears only that click.
  engine::UiEvent<>::Id once = 0;
  // The id exists only after AddListener returns, so the lambda captures once by reference and
  // reads it when the click runs. It must be declared beforehand for that reason.
  once = button->onClick.AddListener([&] {
    heard.push_back("once");
    button->onClick.RemoveListener(once);
  });
  events_->Tap({540, 960});
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "keyed", "once"}));

  heard.clear();
  // The first listener goes by id and the second by key. The third removed itself during the
  // previous tap, so nothing is left to hear the next one.
  button->onClick.RemoveListener(first);
  button->onClick.RemoveListener(key);
  events_->Tap({540, 960});
  EXPECT_TRUE(heard.empty());

  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // The flag stops both routes to a click, the pointer and a direct Press().
  button->interactable = false;
  events_->Tap({540, 960});
  button->Press();
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  // A group on the button's own object gates it as well, even though the button's own flag is true
  // again.
  go->AddComponent<CanvasGroup>()->interactable = false;
  events_->Tap({540, 960});
  EXPECT_EQ(clicks, 0);
  go->GetComponent<CanvasGroup>()->interactable = true;
  events_->Tap({540, 960});
  // The three blocked taps and the direct press must not be stored up: only the tap made after
  // re-enabling counts.
  EXPECT_EQ(clicks, 1);
}

// A 600x800 view over a column of twenty 100 px rows (2000 px of content) with buttons on them.
class ScrollTest : public UiTest {
 protected:
  // The base setup has to run first, since Box needs a canvas in the running application. The view
  // then covers x 240 to 840 and y 560 to 1360.
  void SetUp() override {
    UiTest::SetUp();
    view = Box("Scroll", {540, 960}, {600, 800});
    scroll = view->AddComponent<engine::ScrollRect>();
    RectFields contentFields;
    // Anchors along the view's top edge and a pivot at the content's own top make it hang down
    // from y 1360. A sizeDelta x of 0 makes it exactly as wide as the view.
    contentFields.anchorMin = {0, 1};
    contentFields.anchorMax = {1, 1};
    contentFields.pivot = {0.5f, 1};
    contentFields.sizeDelta = {0, 2000};
    content = Node("Content", view->transform(), contentFields, false);
    auto* column = content->AddComponent<engine::VerticalLayoutGroup>();
    // Rows keep their own 100 px height, and twenty of them fill the 2000 px exactly.
    column->childForceExpandHeight = false;
    for (int i = 0; i < 20; ++i) {
      GameObject* row = Node("Row" + std::to_string(i), content->transform(), {});
      row->transform()->sizeDelta = {600, 100};
      // The row number is captured by value, so each listener records its own row and not the
      // loop's final count.
      row->AddComponent<Button>()->onClick.AddListener([this, i] { clicked.push_back(i); });
    }
    scroll->content = content->transform();
    scroll->vertical = true;
    scroll->horizontal = false;
  }

  // The content's top edge shows how far the list has scrolled. It is 1360 at the start and 2560
  // at the end, because 2000 px of content in an 800 px view leaves 1200 px to scroll.
  float Top() { return Bounds(content).y + Bounds(content).height; }

  GameObject* view = nullptr;
  engine::ScrollRect* scroll = nullptr;
  GameObject* content = nullptr;
  // Row numbers in the order they were clicked.
  std::vector<int> clicked;
};

TEST_F(ScrollTest, ADragScrollsTheListAndATapClicksARow) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, kTolerance);
  EXPECT_NEAR(Top(), 1360, kTolerance);
  // The first row lies at the top of the view.
  events_->Tap({540, 1310});
  EXPECT_EQ(clicked, (std::vector<int>{0}));

  // Dragging up reveals rows further down and clicks nothing. The list follows the pointer from
  // where the drag began (past the threshold), so it does not jump when the drag starts.
  clicked.clear();
  events_->PointerDown({540, 1000});
  // The first move, 20 px from the press, already passes the drag threshold, so the drag starts at
  // y 1020.
  for (int y = 1020; y <= 1300; y += 20) events_->PointerMove({540, static_cast<float>(y)});
  events_->PointerUp({540, 1300});
  EXPECT_TRUE(clicked.empty());
  // The list moves 280 px, not the full 300, since the distance before the drag began is left out.
  EXPECT_NEAR(Top(), 1360 + (1300 - 1020), kTolerance);
  events_->Tap({540, 1310});
  // The top is now at 1640, so y 1310 is 330 px down the content, inside the fourth row, which has
  // index 3.
  EXPECT_EQ(clicked, (std::vector<int>{3}));
}

TEST_F(ScrollTest, TheWheelAndSettersStayInsideTheContent) {
  // A negative wheel delta moves the content up by the same number of pixels, 1360 + 120 = 1480.
  events_->Scroll({540, 960}, {0, -120});  // towards the bottom
  EXPECT_NEAR(Top(), 1480, kTolerance);
  // A delta far beyond the 1200 px range must stop at the end of the content.
  events_->Scroll({540, 960}, {0, -100000});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, kTolerance);
  EXPECT_NEAR(Bounds(content).y, 560, kTolerance) << "the last row rests on the bottom of the view";
  events_->Scroll({540, 960}, {0, 100000});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, kTolerance);
  // The wheel outside the view scrolls nothing.
  events_->Scroll({10, 10}, {0, -120});
  EXPECT_NEAR(Top(), 1360, kTolerance);

  // Position 1 is the top and 0 the bottom, so 0.5 shifts the content by half of the 1200 px
  // range.
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, kTolerance);
  EXPECT_NEAR(Top(), 1360 + 600, kTolerance);
  scroll->SetVerticalNormalizedPosition(-3.0f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, kTolerance);
  // The list already rests at 0, and a NaN must not spread into its position: the reading stays an
  // ordinary 0.
  scroll->SetVerticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, kTolerance);
}

TEST_F(ScrollTest, AFlickCoastsOnUnscaledTimeAndComesToRestInside) {
  events_->PointerDown({540, 700});
  // A frame passes between moves so that the drag extends over time, from which a speed can be
  // measured: 40 px per frame, upwards.
  for (int i = 1; i <= 6; ++i) {
    events_->PointerMove({540, 700.0f + 40.0f * static_cast<float>(i)});
    Frames(1);
  }
  events_->PointerUp({540, 940});
  const float released = Top();
  EXPECT_GT(scroll->velocity.y, 0.0f);
  // With scaled time stopped, any further movement has to come from unscaled time.
  engine::Time::SetTimeScale(0.0f);
  Frames(10);
  const float coasting = Top();
  EXPECT_GT(coasting, released + 10.0f) << "the list keeps moving after the release, even paused";
  Frames(600);
  // Compared exactly, not within a tolerance: the coasting has to end at zero rather than keep
  // shrinking towards it.
  EXPECT_EQ(scroll->velocity.y, 0.0f);
  EXPECT_GE(scroll->verticalNormalizedPosition(), -kTolerance);
  EXPECT_LE(scroll->verticalNormalizedPosition(), 1.0f + kTolerance);
  // The scale is set through a static call and not on the fixture, so it is put back to avoid
  // leaving time paused.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(UiTest, LayoutGroupsPlaceChildrenWithPaddingAndSpacing) {
  GameObject* column = Box("Column", {540, 960}, {400, 1000});
  auto* vertical = column->AddComponent<engine::VerticalLayoutGroup>();
  // The first entry is the left inset and the third the top inset. The first row therefore starts
  // at x 340 + 10 and hangs from y 1460 - 20.
  vertical->padding = {10, 10, 20, 0};
  vertical->spacing = 5;
  // With both expansions off, the children keep their own sizes and the spare room stays empty.
  vertical->childForceExpandHeight = false;
  vertical->childForceExpandWidth = false;
  GameObject* rowA = Box("A", {0, 0}, {100, 50}, column->transform());
  // Sits between the two visible rows, so a layout that counted inactive children would push the
  // second one down.
  GameObject* hidden = Box("Hidden", {0, 0}, {100, 50}, column->transform());
  GameObject* rowB = Box("B", {0, 0}, {200, 80}, column->transform());
  hidden->SetActive(false);

  GameObject* row = Box("Row", {540, 200}, {1000, 100});
  auto* horizontal = row->AddComponent<engine::HorizontalLayoutGroup>();
  horizontal->padding = {30, 0, 0, 0};
  horizontal->spacing = 12;
  horizontal->childForceExpandWidth = false;
  horizontal->childForceExpandHeight = false;
  GameObject* cellA = Box("CellA", {0, 0}, {100, 100}, row->transform());
  GameObject* cellB = Box("CellB", {0, 0}, {50, 100}, row->transform());

  // No frame is stepped in this test, so the layout is run by hand before the rects are read.
  engine::UiLayout::Rebuild(app_.GetScene());
  // The column's top-left corner is (340, 1460).
  ExpectRect(Bounds(rowA), {350, 1460 - 20 - 50, 100, 50}, "first row");
  ExpectRect(Bounds(rowB), {350, 1460 - 20 - 50 - 5 - 80, 200, 80}, "second row skips the inactive one");
  ExpectRect(Bounds(cellA), {40 + 30, 150, 100, 100}, "first cell");
  // The row's left edge is 540 - 500 = 40. Padding 30, the first cell's 100 and spacing 12 put the
  // second cell at x 182.
  ExpectRect(Bounds(cellB), {40 + 30 + 100 + 12, 150, 50, 100}, "second cell");
  // Top padding, both visible rows and a single gap add up to 155. The inactive row brings neither
  // height nor spacing.
  EXPECT_NEAR(vertical->PreferredSize().y, 20 + 50 + 5 + 80, kTolerance);
}

TEST_F(UiTest, CanvasGroupAlphaMultipliesIntoEveryGraphicBelow) {
  GameObject* outer = Box("Outer", {540, 960}, {400, 400});
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Box("Inner", {200, 200}, {200, 200}, outer->transform());
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->GetComponent<Image>()->color = {1, 1, 1, 0.8f};
  GameObject* own = Box("Own", {100, 100}, {100, 100}, inner->transform());
  auto* ignoring = own->AddComponent<CanvasGroup>();
  // Restarts the alpha product at this group, so its graphic shows 0.9 instead of 0.9 * 0.5 * 0.5.
  ignoring->ignoreParentGroups = true;
  ignoring->alpha = 0.9f;

  engine::DrawList list;
  engine::CanvasWalker::Draw(app_.GetScene(), list);
  ASSERT_EQ(list.Commands().size(), 3u);
  // Parents draw before their children, so the indices 0, 1 and 2 stand for Outer, Inner and Own.
  auto alphaOf = [&list](int i) { return list.Vertices()[list.Commands()[i].firstVertex].color.a; };
  EXPECT_NEAR(alphaOf(0), 0.5f, kTolerance);
  // Both groups and the image's own colour multiply together: 0.5 * 0.5 * 0.8 = 0.2.
  EXPECT_NEAR(alphaOf(1), 0.25f * 0.8f, kTolerance);
  EXPECT_NEAR(alphaOf(2), 0.9f, kTolerance);

  // At zero alpha nothing is drawn, but the group still takes hits unless told otherwise.
  outer->GetComponent<CanvasGroup>()->alpha = 0.0f;
  // Clears the first pass, so the count below covers the second one alone.
  list.Clear();
  engine::CanvasWalker::Draw(app_.GetScene(), list);
  EXPECT_EQ(list.Commands().size(), 1u) << "only the group that ignores its parents shows";
  EXPECT_EQ(events_->TopmostHit({540, 960}), own);
}

TEST(ImageMeshTest, FillsCoverTheirShareOfTheRect) {
  using engine::FillMethod;
  using engine::ImageMesh;
  using engine::ImageShape;
  using engine::ImageType;
  // Radial fills sweep an angle, so only on a square does the area follow the amount exactly
  // (a quarter turn about the centre of a square covers a quarter of it from any start).
  const Rect wide{-100, -50, 200, 100};
  const Rect square{-50, -50, 100, 100};
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Rect rect;
  };
  // The wide rect appears with radial fills only where proportion does not matter: full fills, and
  // the half turn, since a line through the centre halves any rectangle. The amount 1.7 checks
  // that overfilling stops at the whole rect.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, wide},  {FillMethod::Horizontal, 1, 0.6f, wide},
      {FillMethod::Vertical, 0, 0.5f, wide},     {FillMethod::Vertical, 1, 0.1f, wide},
      {FillMethod::Horizontal, 0, 0.0f, wide},   {FillMethod::Vertical, 0, 1.7f, wide},
      {FillMethod::Radial360, 0, 0.5f, wide},    {FillMethod::Radial360, 0, 0.25f, square},
      {FillMethod::Radial360, 2, 0.75f, square}, {FillMethod::Radial360, 3, 1.0f, square},
      {FillMethod::Radial90, 0, 0.5f, square},   {FillMethod::Radial90, 2, 1.0f, wide},
      {FillMethod::Radial180, 1, 0.5f, square},  {FillMethod::Radial180, 0, 1.0f, wide},
  };
  for (const Case& c : cases) {
    ImageShape shape;
    shape.type = ImageType::Filled;
    shape.fillMethod = c.method;
    shape.fillOrigin = c.origin;
    shape.fillAmount = c.amount;
    std::vector<engine::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    ImageMesh::Build(c.rect, {0.5f, 0.5f}, shape, vertices, indices);
    // For example, a quarter of the wide rect is 200 * 100 * 0.25 = 5000, and an amount of 1.7 is
    // clamped to give 20000.
    const float expected = c.rect.width * c.rect.height * std::clamp(c.amount, 0.0f, 1.0f);
    EXPECT_NEAR(ImageMesh::Area(vertices, indices), expected, 1.0f)
        << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
  }
}

TEST(ImageMeshTest, HorizontalFillKeepsItsOriginSideAndPreserveAspectFitsInside) {
  using engine::ImageMesh;
  using engine::ImageShape;
  ImageShape shape;
  shape.type = engine::ImageType::Filled;
  shape.fillMethod = engine::FillMethod::Horizontal;
  shape.fillOrigin = 1;  // from the right
  shape.fillAmount = 0.25f;
  std::vector<engine::Vertex> vertices;
  std::vector<std::uint32_t> indices;
  ImageMesh::Build({0, 0, 200, 100}, {0, 0}, shape, vertices, indices);
  // Starts above any real coordinate, so a mesh with no vertices fails the check instead of
  // passing it.
  float minX = 1e9f;
  for (const auto& v : vertices) minX = std::min(minX, v.position.x);
  // A quarter of 200 is 50, and filling from the right leaves it between x 150 and 200.
  EXPECT_NEAR(minX, 150, kTolerance);

  ImageShape square;
  square.preserveAspect = true;
  // A 1:1 sprite is limited by the 100 px height, so it becomes 100x100, and the central pivot
  // places it at x -50.
  square.spriteSize = {64, 64};
  ExpectRect(ImageMesh::FittedRect({-100, -50, 200, 100}, {0.5f, 0.5f}, square), {-50, -50, 100, 100},
             "a square sprite in a wide rect");
  // A zero sprite size has no aspect ratio to keep, so the rect comes back unchanged.
  square.spriteSize = {};
  ExpectRect(ImageMesh::FittedRect({-100, -50, 200, 100}, {0.5f, 0.5f}, square), {-100, -50, 200, 100},
             "no sprite, nothing to fit");
}

TEST_F(UiTest, TogglesSlidersAndTriggersReportOnlyRealChanges) {
  GameObject* toggleObject = Box("Toggle", {300, 960}, {100, 100});
  // The centre counts from the toggle's corner at (250, 910), which puts this box around (550,
  // 1870). The tap below therefore lands on the toggle itself.
  GameObject* check = Box("Check", {300, 960}, {50, 50}, toggleObject->transform());
  auto* toggle = toggleObject->AddComponent<engine::Toggle>();
  toggle->graphic = check->GetComponent<Image>();
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  toggle->SetIsOn(true);  // already on
  events_->Tap({300, 960});
  // Changes the state without an event. Of the three changes asked for, only the tap, which
  // switched it off, is heard.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_EQ(heard, (std::vector<bool>{false}));
  EXPECT_TRUE(toggle->isOn());

  GameObject* sliderObject = Box("Slider", {540, 500}, {400, 40});
  GameObject* fill = Node("Fill", sliderObject->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* slider = sliderObject->AddComponent<engine::Slider>();
  // Blocks user input only; SetValue from code still changes the value and notifies.
  slider->interactable = false;
  slider->fillRect = fill->transform();
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  slider->SetValue(0.25f);
  slider->SetValue(0.25f);
  slider->SetValue(4.0f);
  // The repeated 0.25 is silent, and 4.0 is clamped first, so listeners hear 1.0 and not the value
  // passed in.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
  slider->SetValue(0.25f);
  // The slider resizes the fill to its share of the track: a quarter of 400 is 100 px, starting at
  // the left edge, x 340.
  ExpectRect(Bounds(fill), {340, 480, 100, 40}, "a quarter filled");

  GameObject* pad = Box("Pad", {800, 300}, {200, 200});
  auto* trigger = pad->AddComponent<engine::EventTrigger>();
  std::vector<std::string> kinds;
  for (auto kind : {engine::EventTriggerType::PointerDown, engine::EventTriggerType::PointerClick,
                    engine::EventTriggerType::PointerUp, engine::EventTriggerType::BeginDrag,
                    engine::EventTriggerType::Drag, engine::EventTriggerType::EndDrag}) {
    engine::EventTrigger::Entry entry;
    entry.eventID = kind;
    // The kind is captured by value because the callback outlives this pass of the loop, while
    // kinds outlives every callback made here.
    entry.callback.AddListener([&kinds, kind](engine::PointerEventData&) {
      kinds.push_back(std::to_string(static_cast<int>(kind)));
    });
    trigger->triggers.push_back(std::move(entry));
  }
  auto name = [](engine::EventTriggerType k) { return std::to_string(static_cast<int>(k)); };
  events_->Tap({800, 300});
  // The release is reported before the click that it completes.
  EXPECT_EQ(kinds, (std::vector<std::string>{name(engine::EventTriggerType::PointerDown),
                                             name(engine::EventTriggerType::PointerUp),
                                             name(engine::EventTriggerType::PointerClick)}));
  kinds.clear();
  events_->PointerDown({800, 300});
  events_->PointerMove({850, 300});
  events_->PointerUp({850, 300});
  // One 50 px move crosses the threshold and yields both BeginDrag and Drag. The release then
  // reports PointerUp before EndDrag, with no click, since a drag cancels it.
  EXPECT_EQ(kinds, (std::vector<std::string>{
                       name(engine::EventTriggerType::PointerDown), name(engine::EventTriggerType::BeginDrag),
                       name(engine::EventTriggerType::Drag), name(engine::EventTriggerType::PointerUp),
                       name(engine::EventTriggerType::EndDrag)}));
}

TEST_F(UiTest, TheBackButtonReachesItsListener) {
  int closed = 0;
  events_->onBack.AddListener([&] { ++closed; });
  events_->PressBack();
  EXPECT_EQ(closed, 1);
  // Presses are also counted by the event system itself, apart from what listeners do with them.
  EXPECT_EQ(events_->BackPresses(), 1);
}

}  // namespace
