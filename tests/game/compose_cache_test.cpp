/*
 * Checks that a draw list kept and updated from frame to frame always ends up identical to one
 * built from nothing. The main test boots the game, picks objects on its screen and walks through
 * a table of changes; after each change it composes into the kept list through one long-lived
 * composer, composes into an empty list through the static call, and compares the two down to the
 * bytes. The table's steps share the picked objects, a frame counter and the group and mask
 * pointers, and later steps rely on what earlier ones left, so their order matters. A second,
 * small test needs no game and checks that digests follow the content of a list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScreenComposer.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "support/GameRunFixture.h"

namespace {

using engine::DrawCommand;
using engine::DrawList;

// Comparing raw bytes is stricter than ==: 0.0 and -0.0 count as different, while a NaN with the
// same bits counts as equal. The length comes from a alone, so both arguments must have the same
// type.
bool SameBytes(const auto& a, const auto& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every command, vertex, index and text run the same, bit for bit, and the same digests.
::testing::AssertionResult SameList(const DrawList& kept, const DrawList& fresh) {
  if (!SameBytes(kept.background, fresh.background))
    return ::testing::AssertionFailure() << "background differs";
  // The counts must agree before the loop below, which uses the kept list's index to read both
  // lists.
  if (kept.Commands().size() != fresh.Commands().size()) {
    return ::testing::AssertionFailure()
           << kept.Commands().size() << " commands, afresh " << fresh.Commands().size();
  }
  // The size test short-circuits, so memcmp never reads past the end of the shorter array.
  if (kept.Vertices().size() != fresh.Vertices().size() ||
      std::memcmp(kept.Vertices().data(), fresh.Vertices().data(),
                  kept.Vertices().size() * sizeof(engine::Vertex))) {
    return ::testing::AssertionFailure() << "vertices differ";
  }
  if (kept.Indices() != fresh.Indices()) return ::testing::AssertionFailure() << "indices differ";
  for (std::size_t i = 0; i < kept.Commands().size(); ++i) {
    const DrawCommand& a = kept.Commands()[i];
    const DrawCommand& b = fresh.Commands()[i];
    // The clip's presence is compared before its contents, so both optionals are read only when
    // both are set.
    const bool same = a.kind == b.kind && a.sprite == b.sprite && SameBytes(a.rasterSize, b.rasterSize) &&
                      a.firstVertex == b.firstVertex && a.firstIndex == b.firstIndex &&
                      a.indexCount == b.indexCount && a.text == b.text &&
                      a.clip.has_value() == b.clip.has_value() && (!a.clip || SameBytes(*a.clip, *b.clip)) &&
                      a.overscan == b.overscan;
    if (!same) return ::testing::AssertionFailure() << "command " << i << " differs";
    // Equal fields do not prove equal digests: a digest kept from an earlier frame could be stale
    // while the command itself is right, so it is compared on its own.
    if (kept.CommandDigest(i) != fresh.CommandDigest(i)) {
      return ::testing::AssertionFailure() << "command " << i << " digests differently";
    }
    // Only text commands go on, since a.text is used as an index into the text runs just below;
    // the check above has already shown that both commands carry the same index.
    if (a.kind != DrawCommand::Kind::Text) continue;
    const engine::TextRun& s = kept.Texts()[a.text];
    const engine::TextRun& t = fresh.Texts()[b.text];
    const bool sameText =
        s.text == t.text && s.font == t.font && s.style == t.style && s.fontSize == t.fontSize &&
        SameBytes(s.scale, t.scale) && SameBytes(s.color, t.color) && SameBytes(s.box, t.box) &&
        s.alignment == t.alignment && s.wrap == t.wrap && s.truncateVertical == t.truncateVertical &&
        SameBytes(s.lineSpacing, t.lineSpacing) && s.outlineColor.has_value() == t.outlineColor.has_value() &&
        (!s.outlineColor || SameBytes(*s.outlineColor, *t.outlineColor)) &&
        SameBytes(s.outlineDistance, t.outlineDistance);
    if (!sameText)
      return ::testing::AssertionFailure()
             << "text run of command " << i << " (\"" << s.text << "\") differs";
  }
  // Reached only when all the content compared above agrees, so a failure here points at the list
  // digest itself and not at what is drawn.
  if (kept.Digest() != fresh.Digest()) return ::testing::AssertionFailure() << "list digests differ";
  return ::testing::AssertionSuccess();
}

// What is on the screen and draws something (no invisible hit areas).
template <typename T>
std::vector<T*> Shown(engine::Scene& scene) {
  std::vector<T*> out;
  for (T* c : scene.FindObjectsOfType<T>()) {
    if (!c->isActiveAndEnabled()) continue;
    // The check is made at compile time, so a type that does not derive from Graphic, and may have
    // no color member, still compiles and is filtered by its enabled state alone.
    if constexpr (std::is_base_of_v<engine::Graphic, T>) {
      if (c->color.a <= 0.0f) continue;
    }
    out.push_back(c);
  }
  return out;
}

class ComposeCacheTest : public GameRunFixture {};

// A window keeps one composer and one list for the whole run; what they keep between frames must
// never show: each frame's list equals one built from nothing, while the game plays and its screen
// moves, recolours, retexts, hides, shows, re-parents, fades and scrolls.
TEST_F(ComposeCacheTest, AKeptListEqualsOneBuiltAfreshEveryFrameWhileTheScreenChanges) {
  Boot(30);
  engine::Scene& scene = App().GetScene();
  const std::vector<engine::Image*> images = Shown<engine::Image>(scene);
  const std::vector<engine::Text*> texts = Shown<engine::Text>(scene);
  // These minimums keep the index picks below in range. With exactly 20 images, mover is number
  // 10, tinted 6, hidden 17 and the one whose parent fades 4; with 6 texts, label is number 3 and
  // moved 2.
  ASSERT_GE(images.size(), 20u);
  ASSERT_GE(texts.size(), 6u);
  engine::Image* mover = images[images.size() / 2];
  engine::Image* tinted = images[images.size() / 3];
  // An image with a sprite that is not square, and another sprite of another shape to swap in.
  engine::Image* filled = nullptr;
  const engine::Sprite* other = nullptr;
  // One pass finds both. The first image that is neither mover nor tinted and whose aspect is more
  // than 0.2 away from 1 becomes filled; a later image supplies the other sprite if its aspect is
  // more than 0.2 away from that. After a 2:1 sprite, for example, 1.25 would do but 1.9 would
  // not.
  for (engine::Image* image : images) {
    const engine::Sprite* sprite = image->activeSprite();
    if (!sprite || sprite->size.x <= 0 || sprite->size.y <= 0) continue;
    const float aspect = sprite->size.x / sprite->size.y;
    if (!filled && image != mover && image != tinted && std::abs(aspect - 1.0f) > 0.2f) {
      filled = image;
    } else if (filled && !other &&
               std::abs(aspect - filled->activeSprite()->size.x / filled->activeSprite()->size.y) > 0.2f) {
      other = sprite;
    }
  }
  ASSERT_TRUE(filled && other);
  engine::Text* label = texts[texts.size() / 2];
  engine::GameObject* hidden = images[images.size() - 3]->gameObject();
  engine::Transform* moved = texts[texts.size() / 3]->transform();
  // Remembered before any change runs, so that the step after the re-parenting can put the node
  // back.
  engine::Transform* oldParent = moved->parent();
  engine::Transform* newParent = images[5]->transform();
  // The parent is taken and not the image itself, so a group added here sits above at least that
  // one image.
  engine::GameObject* faded = images[images.size() / 5]->gameObject()->transform()->parent()->gameObject();
  const std::vector<engine::ScrollRect*> scrolls = Shown<engine::ScrollRect>(scene);
  const std::vector<engine::SpriteRenderer*> sprites = Shown<engine::SpriteRenderer>(scene);

  // The steps capture these by reference: one step sets group or mask and later ones use it, so a
  // step that reads either must stay behind the one that fills it.
  engine::CanvasGroup* group = nullptr;
  engine::Mask* mask = nullptr;
  int frame = 0;
  // Each change starts at its frame and some go on for a while, as a tween or a fade does.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a rect moves", [&] { mover->transform()->anchoredPosition.x += 7.5f; }},
      {"a rect grows", [&] { mover->transform()->sizeDelta.y += 3.0f; }},
      {"a rect turns", [&] { mover->transform()->localRotation += 4.0f; }},
      {"a colour changes", [&] { tinted->color.g = 0.25f + 0.05f * static_cast<float>(frame % 7); }},
      {"a state tint changes",
       [&] {
         // All three repeats set the same tint, so the second and third test a write that changes
         // nothing.
         tinted->SetStateTint({0.8f, 0.8f, 0.8f, 1.0f});
       }},
      {"an image turns radial", [&] { filled->type = engine::ImageType::Filled; }},
      {"its wedge fills", [&] { filled->fillAmount = 0.15f + 0.1f * static_cast<float>(frame % 8); }},
      {"it fills the other way", [&] { filled->fillClockwise = false; }},
      {"it fills from another side", [&] { filled->fillOrigin = 2; }},
      {"it fills as a bar", [&] { filled->fillMethod = engine::FillMethod::Vertical; }},
      {"it keeps its sprite's aspect", [&] { filled->preserveAspect = true; }},
      {"a sprite is swapped", [&] { filled->overrideSprite = other; }},
      {"a pivot moves",
       [&] {
         filled->transform()->pivot = {0.25f, 0.75f};
       }},
      {"a text changes", [&] { label->text = "Changed " + std::to_string(frame); }},
      {"a text restyles",
       [&] {
         label->fontSize += 1;
         label->fontStyle = engine::FontStyle::Bold;
       }},
      {"an outline comes", [&] { label->gameObject()->AddComponent<engine::Outline>(); }},
      {"the outline goes",
       [&] {
         // The step before ran three times and called AddComponent each time, so there may be
         // several outlines, and each must be switched off.
         for (engine::Outline* outline : label->gameObject()->GetComponents<engine::Outline>())
           outline->SetEnabled(false);
       }},
      {"an object hides", [&] { hidden->SetActive(false); }},
      {"an object shows again", [&] { hidden->SetActive(true); }},
      {"a graphic is disabled", [&] { tinted->SetEnabled(false); }},
      {"a graphic is enabled", [&] { tinted->SetEnabled(true); }},
      {"a node is re-parented", [&] { moved->SetParent(newParent); }},
      {"it goes back first among its siblings",
       [&] {
         // The parent saved before the table ran is restored, but the node ends up first there
         // whatever its place was before.
         moved->SetParent(oldParent);
         moved->SetAsFirstSibling();
       }},
      {"a group starts fading",
       [&] {
         group = faded->GetComponent<engine::CanvasGroup>();
         if (!group) group = faded->AddComponent<engine::CanvasGroup>();
         // The next step takes 0.3 off on each of its three repeats, giving about 0.6, 0.3 and 0,
         // and its max keeps the value from going below zero.
         group->alpha = 0.9f;
       }},
      {"the group fades", [&] { group->alpha = std::max(0.0f, group->alpha - 0.3f); }},
      {"a group above it fades too",
       [&] {
         engine::GameObject* above = faded->transform()->parent()->gameObject();
         engine::CanvasGroup* outer = above->GetComponent<engine::CanvasGroup>();
         if (!outer) outer = above->AddComponent<engine::CanvasGroup>();
         outer->alpha = 0.5f;
         // The fade left this group at about 0; it is raised again so that the outer group is not
         // tested above something already fully faded.
         group->alpha = 0.6f;
       }},
      {"the group ignores its parents", [&] { group->ignoreParentGroups = true; }},
      {"a mask clips and hides its graphic",
       [&] {
         mask = faded->GetComponent<engine::Mask>();
         if (!mask) mask = faded->AddComponent<engine::Mask>();
         mask->showMaskGraphic = false;
       }},
      {"the mask shows its graphic again", [&] { mask->showMaskGraphic = true; }},
      {"the canvases change places",
       [&] {
         // The layers in reverse.
         int order = 0;
         for (engine::Canvas* canvas : scene.FindObjectsOfType<engine::Canvas>()) {
           // Hands out 0, -1, -2 and so on in the order the canvases are found, so the first found
           // gets the highest order. Nested canvases keep theirs.
           if (canvas->IsRootCanvas()) canvas->sortingOrder = order--;
         }
       }},
      {"the camera's background changes",
       [&] {
         // This step runs at frames 90 to 92, so red goes through 0.90, 0.91 and 0.92, a new value
         // on each repeat.
         if (engine::Camera* camera = engine::Camera::Main())
           camera->backgroundColor.r = 0.01f * static_cast<float>(frame);
       }},
      {"a view scrolls",
       [&] {
         // At frames 93 to 95 this gives the positions 0.3, 0.4 and 0.5. Adding or removing a step
         // earlier in the table shifts these numbers.
         for (engine::ScrollRect* s : scrolls)
           s->SetVerticalNormalizedPosition(0.1f * static_cast<float>(frame % 10));
       }},
      {"a world sprite moves and recolours",
       [&] {
         for (engine::SpriteRenderer* s : sprites) {
           s->transform()->localPosition.x += 0.05f;
           s->color.b = 0.5f;
         }
       }},
      {"an object is destroyed", [&] { engine::Destroy(hidden); }},
  };

  // Both live outside the loops on purpose: whatever they carry over from one step to the next is
  // what the test is about.
  engine::ScreenComposer composer;
  DrawList kept;
  for (const auto& [what, change] : changes) {
    // Three repeats let moving changes go on over several frames, while a change that sets a fixed
    // value is also tested when it no longer alters anything.
    for (int repeat = 0; repeat < 3; ++repeat, ++frame) {
      change();
      composer.ComposeFrame(scene, kept);
      DrawList fresh;
      // No game frame runs between the two compositions, so both see the same scene and any
      // difference comes from what was kept.
      engine::ScreenComposer::Compose(scene, fresh);
      ASSERT_TRUE(SameList(kept, fresh)) << "after \"" << what << "\", frame " << frame;
      // The renderer keeps a copy of what it drew.
      const DrawList copy = kept;
      ASSERT_TRUE(SameList(copy, fresh)) << "a copy, after \"" << what << "\", frame " << frame;
      // And again with nothing changed: the kept list must not drift on its own.
      composer.ComposeFrame(scene, kept);
      ASSERT_TRUE(SameList(kept, fresh)) << "after \"" << what << "\", frame " << frame << ", composed twice";
      // The object is gone after the first pass, so the change must not run on the same pointer
      // again. This has to stay the last step, as hidden is no longer usable.
      if (what.starts_with("an object is destroyed")) break;
      // Lets the game run a frame of its own, so its animations and layout mix with the changes
      // made here.
      Host().Frames(1);
    }
  }
  // With no scroll views the scrolling step would loop over nothing and still pass, so their
  // presence is checked separately.
  EXPECT_FALSE(scrolls.empty()) << "the main screen has a scroll view to scroll";
}

// The list digest tells frames apart by what they show: a list made again from the same screen
// digests the same, and one pixel's worth of difference in one vertex, a colour or a text does not.
TEST(ComposeDigestTest, EqualListsDigestEquallyAndAnyDifferenceShows) {
  // Makes a list of two commands, the quad first and the text second. x moves a single corner of
  // the quad, so each argument can alter one detail on its own.
  const auto build = [](float x, float alpha, const std::string& text) {
    DrawList list;
    list.AddQuad(nullptr, {}, {0, 0}, {x, 0}, {0, 10}, {1, 1, 1, alpha});
    engine::TextRun run;
    run.text = text;
    list.AddText(run);
    return list;
  };
  const DrawList base = build(10.0f, 1.0f, "Gold");
  EXPECT_EQ(base.Digest(), build(10.0f, 1.0f, "Gold").Digest());
  // Each list differs from the base in one thing: a corner 0.001 further right, an alpha lower by
  // 0.01, or the last letter of a text of the same length.
  for (const DrawList& other :
       {build(10.001f, 1.0f, "Gold"), build(10.0f, 0.99f, "Gold"), build(10.0f, 1.0f, "Golb")}) {
    EXPECT_NE(base.Digest(), other.Digest());
  }
  EXPECT_NE(base.CommandDigest(0), base.CommandDigest(1));
}

}  // namespace
