#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/DrawList.h"
#include "engine/render/Pixels.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenComposer.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/tables/RewardType.h"
#include "game/screens/CompleteWindow.h"
#include "game/screens/ItemWindow.h"
#include "game/screens/MainWindow.h"
#include "game/screens/RewardWindow.h"
#include "game/tables/RefSpin.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// Room every text keeps from the edge of the panel it sits on, from an icon beside it, and from a
// switch or button beside it.
constexpr float kPanelMargin = 8.0f;
constexpr float kIconGap = 6.0f;
constexpr float kControlGap = 16.0f;
// The selection frame over a card reaches this far into it (its yellow band and white ring).
constexpr float kSelectFrameReach = 24.0f;
// Large bold texts read with a contrast of 3:1 against what lies behind them.
constexpr double kMinContrast = 3.0;

std::string SpriteName(const engine::Image* image) {
  const engine::Sprite* sprite = image ? image->activeSprite() : nullptr;
  return sprite ? sprite->name : "";
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

engine::Rect Inset(const engine::Rect& r, float by) {
  return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool IsAncestor(const engine::Transform* maybe, const engine::Transform* of) {
  for (const engine::Transform* t = of; t; t = t->parent())
    if (t == maybe) return true;
  return false;
}

double Luminance(double r, double g, double b) {
  const auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

std::string Describe(const engine::Text& text) {
  std::string path = text.gameObject()->name();
  for (const engine::Transform* t = text.transform()->parent(); t && t->parent(); t = t->parent())
    path = t->gameObject()->name() + "/" + path;
  return path + " \"" + text.text + "\"";
}

// The pop-ups drawn off screen with the real text renderer, each text's glyphs measured where they
// land, and checked against the panel it sits on, the icons beside it and what shows behind it.
class PopupTextsTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    if (HasFatalFailure()) return;
    // A player past the tutorial: no guide covers the screens.
    for (const char* step : {"Energy", "WarmUp", "UpgradeCount", "Gift", "UpgradeToGroup", "GroupUpgrade",
                             "UpgradeToCommon", "AutoClick", "AddEnergy", "DoubleEnergy", "Spin", "Daily"})
      engine::Prefs::SetInt(std::string("GuideStateKey_id") + step, 2);
    Boot(5);
    Host().Advance(1.0);
    renderer_ = engine::SdlRenderer::Offscreen(1080, 1920);
    ASSERT_NE(renderer_, nullptr);
  }

  struct Placed {
    engine::Text* text;
    engine::Rect ink;  // reference pixels
  };

  // Draws the scene and pairs every drawn text of `root` with where its glyphs went.
  std::vector<Placed> DrawTexts(engine::Component* root) {
    engine::DrawList list;
    engine::ScreenComposer::Compose(Host().App().GetScene(), list);
    renderer_->Draw(list);
    std::vector<engine::Text*> texts = root->gameObject()->GetComponentsInChildren<engine::Text>();
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < list.Commands().size(); ++i) {
      const engine::DrawCommand& command = list.Commands()[i];
      if (command.kind != engine::DrawCommand::Kind::Text) continue;
      const engine::TextRun& run = list.Texts()[command.text];
      const std::optional<engine::PixelBox> ink = renderer_->TextInk(i);
      if (!ink) continue;
      for (engine::Text* text : texts) {
        const engine::Rect box = engine::UiRect::ScreenBounds(*text->transform()).value();
        if (text->text != run.text || std::abs(box.x - run.box.x) > 0.5f ||
            std::abs(box.y - run.box.y) > 0.5f)
          continue;
        const engine::Rect r{static_cast<float>(ink->x0), 1920.0f - static_cast<float>(ink->y1),
                             static_cast<float>(ink->x1 - ink->x0), static_cast<float>(ink->y1 - ink->y0)};
        placed.push_back({text, r});
        break;
      }
    }
    return placed;
  }

  // The panel a text sits on: its nearest ancestor showing a sprite under the middle of the text
  // (a label beside an icon hangs from the icon but sits on the panel around both).
  static engine::Image* PanelOf(const engine::Text& text) {
    const engine::Rect own = engine::UiRect::ScreenBounds(*text.transform()).value();
    const engine::Vec2 middle{own.x + own.width / 2, own.y + own.height / 2};
    for (engine::Transform* t = text.transform()->parent(); t; t = t->parent()) {
      auto* image = t->gameObject()->GetComponent<engine::Image>();
      if (!image || !image->activeSprite() || image->color.a <= 0.0f) continue;
      if (engine::UiRect::ScreenBounds(*t).value().Contains(middle)) return image;
    }
    return nullptr;
  }
  // Rows of the scrolling lists have a test of their own.
  static bool InList(const engine::Component& c) {
    return c.gameObject()->GetComponentInParent<engine::ScrollRect>() != nullptr;
  }

  // Whether the panel shows its selection frame (the current gift or sign-in day).
  static bool ShowsSelectFrame(const engine::Image& panel) {
    for (engine::Image* image : panel.gameObject()->GetComponentsInChildren<engine::Image>())
      if (SpriteName(image) == "frame_select") return true;
    return false;
  }

  // Everything wrong with the texts of `root` as it is drawn now.
  std::vector<std::string> Problems(engine::Component* root) {
    std::vector<std::string> problems;
    const std::vector<Placed> placed = DrawTexts(root);
    std::vector<engine::Image*> images = root->gameObject()->GetComponentsInChildren<engine::Image>();
    for (const Placed& p : placed) {
      if (InList(*p.text)) continue;
      const std::string what = Describe(*p.text);
      const engine::Rect own = engine::UiRect::ScreenBounds(*p.text->transform()).value();
      if (p.ink.width > own.width + 1.0f)
        problems.push_back(what + " is wider than its box (" + std::to_string(static_cast<int>(p.ink.width)) +
                           " against " + std::to_string(static_cast<int>(own.width)) + ")");
      engine::Image* panel = PanelOf(*p.text);
      if (panel) {
        const engine::Rect area = engine::UiRect::ScreenBounds(*panel->transform()).value();
        const std::string sprite = SpriteName(panel);
        if (sprite == "spin_wheel") {
          // Round: every corner of the text stays inside the coloured disc, clear of the rim.
          const engine::Vec2 c{area.x + area.width / 2, area.y + area.height / 2};
          const float inner = area.width / 2 * kWheelFace - kPanelMargin;
          for (engine::Vec2 corner :
               {engine::Vec2{p.ink.x, p.ink.y}, engine::Vec2{p.ink.x + p.ink.width, p.ink.y},
                engine::Vec2{p.ink.x, p.ink.y + p.ink.height},
                engine::Vec2{p.ink.x + p.ink.width, p.ink.y + p.ink.height}}) {
            if (std::hypot(corner.x - c.x, corner.y - c.y) > inner) {
              problems.push_back(what + " runs into the wheel's rim");
              break;
            }
          }
        } else {
          const float reach = ShowsSelectFrame(*panel) ? kSelectFrameReach : kPanelMargin;
          if (!Inside(p.ink, Inset(area, reach)))
            problems.push_back(what + " leaves (or touches the edge of) its panel " +
                               panel->gameObject()->name());
        }
      }
      for (engine::Image* image : images) {
        const std::string sprite = SpriteName(image);
        if (sprite.empty() || image->color.a <= 0.0f || StartsWith(sprite, "frame_") ||
            StartsWith(sprite, "fx_"))
          continue;
        if (IsAncestor(image->transform(), p.text->transform()) || InList(*image)) continue;
        const engine::Rect r = engine::UiRect::ScreenBounds(*image->transform()).value();
        // A panel as large as the text's own (a pop-up's body under its title ribbon) is a
        // background it may straddle; icons, switches and buttons are smaller.
        if (panel) {
          const engine::Rect home = engine::UiRect::ScreenBounds(*panel->transform()).value();
          if (r.width * r.height >= home.width * home.height) continue;
        }
        // What covers the text whole is a background or an overlay, not a neighbour.
        if (Inside(p.ink, r)) continue;
        const bool control =
            image->gameObject()->GetComponentInParent<engine::Selectable>() != nullptr &&
            !IsAncestor(image->gameObject()->GetComponentInParent<engine::Selectable>()->transform(),
                        p.text->transform());
        const float gap = control ? kControlGap : kIconGap;
        const float turn = std::fmod(std::abs(image->transform()->rotation()), 90.0f);
        if (turn > 0.5f && turn < 89.5f) {
          // A turned icon is round enough: its circle, not its turned rect's bounds.
          const engine::Vec2 size = engine::UiRect::Size(*image->transform());
          const engine::Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
          const float dx = std::max({p.ink.x - c.x, 0.0f, c.x - (p.ink.x + p.ink.width)});
          const float dy = std::max({p.ink.y - c.y, 0.0f, c.y - (p.ink.y + p.ink.height)});
          if (std::hypot(dx, dy) < std::min(size.x, size.y) / 2 + gap)
            problems.push_back(what + " touches " + image->gameObject()->name() + " (" + sprite + ")");
          continue;
        }
        if (Overlap(Inset(r, -gap), p.ink))
          problems.push_back(what + " touches " + image->gameObject()->name() + " (" + sprite + ")");
      }
    }
    // Contrast: what shows behind each text, drawn once more without any text.
    std::vector<std::pair<engine::Text*, engine::Color>> colours;
    for (const Placed& p : placed) {
      colours.push_back({p.text, p.text->color});
      p.text->color.a = 0.0f;
    }
    engine::DrawList bare;
    engine::ScreenComposer::Compose(Host().App().GetScene(), bare);
    renderer_->Draw(bare);
    const engine::Pixels pixels = renderer_->ReadPixels();
    for (auto& [text, colour] : colours) text->color = colour;
    for (const Placed& p : placed) {
      if (InList(*p.text)) continue;
      double r = 0, g = 0, b = 0;
      int n = 0;
      for (int y = static_cast<int>(p.ink.y); y < static_cast<int>(p.ink.y + p.ink.height); ++y) {
        for (int x = static_cast<int>(p.ink.x); x < static_cast<int>(p.ink.x + p.ink.width); ++x) {
          if (x < 0 || y < 0 || x >= 1080 || y >= 1920) continue;
          const auto& px =
              pixels.data[static_cast<std::size_t>(1919 - y) * 1080 + static_cast<std::size_t>(x)];
          r += px.r / 255.0;
          g += px.g / 255.0;
          b += px.b / 255.0;
          ++n;
        }
      }
      if (n == 0) continue;
      const engine::Color c = p.text->color;
      const double back = Luminance(r / n, g / n, b / n);
      const double front = Luminance(c.r * c.a + r / n * (1 - c.a), c.g * c.a + g / n * (1 - c.a),
                                     c.b * c.a + b / n * (1 - c.a));
      const double contrast = (std::max(back, front) + 0.05) / (std::min(back, front) + 0.05);
      if (contrast < kMinContrast)
        problems.push_back(Describe(*p.text) + " reads poorly on what lies behind it (contrast " +
                           std::to_string(contrast).substr(0, 4) + ")");
    }
    return problems;
  }

  // The longest text the money format makes: three digits, a decimal and a two-letter unit.
  static std::string WidestAmount() {
    std::string widest;
    for (double amount = 888.8; amount < 1e300; amount *= 1000.0) {
      const std::string text = ToolMgr::GetCoinString(amount);
      if (text.size() > widest.size()) widest = text;
    }
    return widest;
  }

  void Open(const char* window) {
    WindowMgr::Instance().OpenWindow(window);
    Host().Advance(1.0);
  }
  // Closing one pop-up may bring up the next (the rating request follows a day), so until none is left.
  void CloseAll() {
    for (int round = 0; round < 5; ++round) {
      for (const char* name :
           {"GiftWindow", "DailyWindow", "SpinWindow", "ItemWindow", "RewardWindow", "SettingWindow",
            "RateWindow", "CollectWindow", "CompleteWindow", "DayWindow"}) {
        if (WindowMgr::Instance().IsOpen(name)) WindowMgr::Instance().CloseWindow(name);
      }
      Host().Advance(1.0);
    }
  }

  // The coloured face of the wheel art, as a share of its radius (the rim is outside it).
  static constexpr float kWheelFace = 0.89f;
  std::unique_ptr<engine::SdlRenderer> renderer_;
};

TEST_F(PopupTextsTest, EveryPopUpKeepsItsTextsInsideTheirPanelsClearOfIconsAndReadable) {
  // A player far enough on for long numbers: a big income makes the widest prize amounts.
  PersonData& first = *PersonMgr::Instance().GetPersonData(0);
  for (const auto& exercise : first.ExerciseDataList()) {
    exercise->SetIsUnlock(true);
    exercise->SetCurrentLevel(exercise->Data().LevelCap - 3);
  }
  CloseAll();

  struct Case {
    std::string name;
    std::function<engine::Component*()> open;
  };
  const std::vector<Case> cases = {
      {"main screen", [] { return static_cast<engine::Component*>(MainWindow::Instance()); }},
      {"gift", [this] { return (Open("GiftWindow"), WindowMgr::Instance().GetWindow("GiftWindow")); }},
      {"daily", [this] { return (Open("DailyWindow"), WindowMgr::Instance().GetWindow("DailyWindow")); }},
      {"spin", [this] { return (Open("SpinWindow"), WindowMgr::Instance().GetWindow("SpinWindow")); }},
      {"prize, energy",
       [this] {
         ItemWindow::Instance()->Open(*RefSpin::GetRef(4));
         Host().Advance(1.0);
         return static_cast<engine::Component*>(ItemWindow::Instance());
       }},
      {"prize, energy, the widest amount",
       [this] {
         ItemWindow::Instance()->Open(*RefSpin::GetRef(4));
         Host().Advance(1.0);
         ItemWindow::Instance()->txtValue->text = WidestAmount();
         return static_cast<engine::Component*>(ItemWindow::Instance());
       }},
      {"prize, boost",
       [this] {
         ItemWindow::Instance()->Open(*RefSpin::GetRef(5));
         Host().Advance(1.0);
         return static_cast<engine::Component*>(ItemWindow::Instance());
       }},
      {"boost offer, energy",
       [this] {
         RewardWindow::Instance()->Open(RewardType::AddEnergy);
         Host().Advance(1.0);
         return static_cast<engine::Component*>(RewardWindow::Instance());
       }},
      {"boost offer, auto click",
       [this] {
         RewardWindow::Instance()->Open(RewardType::AutoClick);
         Host().Advance(1.0);
         return static_cast<engine::Component*>(RewardWindow::Instance());
       }},
      {"boost offer, double energy",
       [this] {
         RewardWindow::Instance()->Open(RewardType::DoubleEnergy);
         Host().Advance(1.0);
         return static_cast<engine::Component*>(RewardWindow::Instance());
       }},
      {"settings",
       [this] { return (Open("SettingWindow"), WindowMgr::Instance().GetWindow("SettingWindow")); }},
      {"rating", [this] { return (Open("RateWindow"), WindowMgr::Instance().GetWindow("RateWindow")); }},
      {"collect",
       [this] { return (Open("CollectWindow"), WindowMgr::Instance().GetWindow("CollectWindow")); }},
      {"complete",
       [this] {
         CompleteWindow::Instance()->Open(*PersonMgr::Instance().GetPersonData(0));
         Host().Advance(1.0);
         return static_cast<engine::Component*>(CompleteWindow::Instance());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Component* root = c.open();
    ASSERT_NE(root, nullptr);
    for (const std::string& problem : Problems(root)) ADD_FAILURE() << c.name << ": " << problem;
    CloseAll();
  }
}

}  // namespace
