/*
 * Plays the small visual effects on the shipped templates and checks their timing, positions and
 * reuse. The fixture runs a bare application with tweens, particles, the object pool and the main
 * canvas, and each test moves time on in small steps to look just before and just after a change.
 * Popups, ripples and flying coins should go back to their pool or list when done and serve again
 * without new objects being made. Most tests end by checking that no warning or error was logged
 * along the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/res/Resources.h"
#include "engine/res/Template.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/AnimText.h"
#include "game/scene/CashEffectProxy.h"
#include "game/scene/CoinAnimProxy.h"
#include "game/scene/DiamondEffectProxy.h"
#include "game/scene/EnergyEffect.h"
#include "game/scene/Util.h"
#include "game/screens/EffectWindow.h"
#include "game/screens/GuideWindow.h"
#include "game/windows/UIRootTwoD.h"
#include "game/windows/WindowMgr.h"
#include "support/ShippedResources.h"

namespace {

namespace fs = std::filesystem;

// One frame at 60 per second, for tests that look at the values in between.
constexpr double kFrame = 1.0 / 60.0;

// The effects on the shipped templates, in a bare run with tweens, particles and the pool.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test has to check for missing
    // templates itself.
    ASSERT_TRUE(UseShippedResources());
    engine::Prefs::Use(&prefs_);
    engine::RegisterAnimComponents();
    EffectWindow::RegisterComponents();
    GuideWindow::RegisterWindowType();
    // Component types and systems are in place before the run begins; the pool and the canvas are
    // fetched once it is running.
    engine::TweenSystem::Install(app_);
    engine::AnimationSystem::Install(app_);
    app_.BeginRun();
    ObjectPool::Instance().Init();
    canvas_ = UIRootTwoD::Instance()->normalCanvas->transform();
  }

  void TearDown() override {
    // The run ends while the preferences are still attached. After that the global pointer is
    // cleared, because prefs_ is destroyed with the fixture.
    app_.EndRun();
    engine::Prefs::Use(nullptr);
  }

  void Play(double seconds) { app_.Advance(seconds); }

  // A counter under the canvas, as the header has one.
  AnimText* AddCounter() {
    engine::GameObject* object = engine::GameObject::Create("TxtGold", canvas_);
    auto* text = object->AddComponent<AnimText>();
    return text;
  }

  EnergyEffect* PlayPopup(double gold) {
    engine::GameObject* popup =
        ObjectPool::Instance().Get(EnergyEffect::kPoolPath, EnergyEffect::kPrefabName, canvas_);
    // Null when the pool has no popup to give; callers assert on it before using the effect.
    if (!popup) return nullptr;
    // A popup from the pool already carries the component from its last use, so it is added only
    // when missing. Init comes before Play on each use.
    auto* effect = Util::AddMissingComponent<EnergyEffect>(popup);
    effect->Init();
    effect->Play(gold);
    return effect;
  }

  // Counts from the start of the fixture, so problems during set-up are included.
  std::size_t Problems() const {
    return log_.Count(engine::LogLevel::Error) + log_.Count(engine::LogLevel::Warning);
  }

  // Declared first, so it is built before the application and destroyed after it, and also catches
  // what is logged while the application goes away.
  engine::LogCapture log_;
  engine::MemoryPrefs prefs_;
  engine::Application app_;
  engine::Transform* canvas_ = nullptr;
};

TEST_F(EffectsTest, TheCounterShowsItsFirstValueAtOnceAndCountsLargerChanges) {
  AnimText* gold = AddCounter();
  gold->SetTarget(100, false);
  EXPECT_EQ(gold->text, "100") << "the first value is not counted";

  // The count takes 0.2 s: 11 frames are about 0.183 s and still on the way, 13 frames are about
  // 0.217 s and past the end.
  gold->SetTarget(1000, false);
  std::set<std::string> shown;
  for (int frame = 0; frame < 11; ++frame) {
    Play(kFrame);
    shown.insert(gold->text);
  }
  EXPECT_NE(gold->text, "1000") << "still counting after 11 frames of 0.2 s";
  EXPECT_GT(shown.size(), 5u) << "intermediate values are shown";
  Play(2 * kFrame);
  EXPECT_EQ(gold->text, "1000");
  EXPECT_EQ(gold->curValue, 1000.0) << "it ends exactly on the value";
  EXPECT_FALSE(gold->startAnim);

  gold->SetTarget(1003, false);
  EXPECT_EQ(gold->text, "1003") << "a change of 3 or less jumps";
  // The second argument selects the money format; the calls above pass false and show plain
  // digits.
  gold->SetTarget(250000, true);
  Play(0.5);
  EXPECT_EQ(gold->text, ToolMgr::GetCoinString(250000)) << "money format";
}

TEST_F(EffectsTest, AHiddenCounterShowsTheNextChangeAtOnce) {
  AnimText* gold = AddCounter();
  gold->SetTarget(100, false);
  gold->SetTarget(5000, false);
  Play(1.0);
  // Switching the object off and on makes the next value behave like a first one, so even a step
  // from 5000 to 90000 is not counted.
  gold->gameObject()->SetActive(false);
  gold->gameObject()->SetActive(true);
  gold->SetTarget(90000, false);
  EXPECT_EQ(gold->text, "90000");
}

TEST_F(EffectsTest, ANewTextPopsDownToNothingAndBackToItsSize) {
  AnimText* label = AddCounter();
  label->fontSize = 40;
  // The size the text returns to; fontSize is what the animation changes meanwhile.
  label->fontSizeRes = 40;
  label->SetString("x 10");
  EXPECT_EQ(label->text, "x 10");
  int smallest = label->fontSize;
  // 20 frames are a third of a second, enough for the whole pop. The smallest size is kept along
  // the way because the end looks the same as the beginning.
  for (int frame = 0; frame < 20; ++frame) {
    Play(kFrame);
    smallest = std::min(smallest, label->fontSize);
  }
  EXPECT_LE(smallest, 4) << "the text shrinks to nearly nothing halfway";
  EXPECT_EQ(label->fontSize, 40);
  EXPECT_FALSE(label->startAnim);
  label->SetString("x 10");
  EXPECT_FALSE(label->startAnim) << "the same text does not pop again";
}

TEST_F(EffectsTest, APopupRisesFadesAndGoesBackToThePoolForTheNextTap) {
  EnergyEffect* first = PlayPopup(1500);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->txtGold->text, "+" + ToolMgr::GetCoinString(1500));
  EXPECT_TRUE(first->psTap->isPlaying());
  Play(0.1);
  EXPECT_GT(first->psTap->particleCount(), 0) << "the sparkles burst";
  // Started 0.1 s after the first, so the two are due back at different times and can be told
  // apart below.
  EnergyEffect* second = PlayPopup(100);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->gameObject(), first->gameObject()) << "a popup still rising is not reused";

  // 0.42 s after its start the first popup is at full height but still active.
  Play(0.32);
  EXPECT_NEAR(first->rectGold->anchoredPosition.y, EnergyEffect::kRiseTo, 0.01f);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  // Now the first is 0.62 s old and returned, while the second is 0.52 s old and still showing.
  // Another 0.1 s brings the second to 0.62 s.
  Play(0.2);
  EXPECT_FALSE(first->gameObject()->activeSelf()) << "back in the pool 0.6 s after it started";
  EXPECT_TRUE(second->gameObject()->activeSelf());
  Play(0.1);
  EXPECT_FALSE(second->gameObject()->activeSelf());

  EnergyEffect* third = PlayPopup(7);
  EXPECT_EQ(third, first) << "the first popup back in the pool is reused";
  // The last use left the popup raised and faded, so height and alpha must be set back before it
  // shows again.
  EXPECT_EQ(third->rectGold->anchoredPosition.y, 0.0f);
  EXPECT_EQ(third->txtGold->color.a, 1.0f);
  EXPECT_EQ(third->txtGold->text, "+7");
  EXPECT_EQ(Problems(), 0u);
}

TEST_F(EffectsTest, APressAnywhereLeavesARippleThatReturnsToThePool) {
  EffectWindow* effects = EffectWindow::Show();
  ASSERT_NE(effects, nullptr);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("EffectWindow")) << "not among the windows a player opens";
  engine::EventSystem::Current()->Tap({300, 1500});

  engine::Transform* ripple = effects->transform()->Find("Effect_click(Clone)");
  ASSERT_NE(ripple, nullptr);
  EXPECT_TRUE(ripple->gameObject()->activeSelf());
  // Anchored positions count from the middle of the canvas at (540, 960): 300 - 540 = -240 and
  // 1500 - 960 = 540.
  EXPECT_EQ(ripple->anchoredPosition, (engine::Vec2{-240, 540}));
  EXPECT_EQ(engine::UiRect::WorldPivot(*ripple), (engine::Vec2{300, 1500}));
  auto* particles = ripple->gameObject()->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(particles, nullptr);
  EXPECT_TRUE(particles->isPlaying());

  Play(0.45);
  EXPECT_TRUE(ripple->gameObject()->activeSelf());
  Play(0.1);
  EXPECT_FALSE(ripple->gameObject()->activeSelf()) << "returned after 0.5 s";

  // Pressed and released separately at a new place, to show that the reused ripple is moved: 800 -
  // 540 = 260 and 200 - 960 = -760.
  engine::EventSystem::Current()->PointerDown({800, 200});
  engine::EventSystem::Current()->PointerUp({800, 200});
  EXPECT_TRUE(ripple->gameObject()->activeInHierarchy()) << "the same instance serves the next press";
  EXPECT_EQ(ripple->anchoredPosition, (engine::Vec2{260, -760}));
  EXPECT_EQ(Problems(), 0u);
}

TEST_F(EffectsTest, ABurstOfFortyCoinsFliesFifteenAndReusesThemAfterTheyLand) {
  EffectWindow* effects = EffectWindow::Show();
  ASSERT_NE(effects, nullptr);
  engine::Transform* system = UIRootTwoD::Instance()->systemCanvas->transform();
  const int before = system->childCount();
  const engine::Vec3 start{540, 400, 0};
  effects->ShowCashFly(start, 40);
  // However large the amount, here 40, this burst makes 15 coins.
  ASSERT_EQ(system->childCount(), before + 15);

  std::vector<CashEffectProxy*> coins;
  for (int i = before; i < system->childCount(); ++i) {
    coins.push_back(system->GetChild(i)->gameObject()->GetComponent<CashEffectProxy>());
    ASSERT_NE(coins.back(), nullptr);
  }
  CashEffectProxy* last = coins.back();
  // A negative time is the wait before take-off. There are 14 gaps before the fifteenth coin, so
  // 1.4 s is 0.1 s per gap on average.
  EXPECT_FLOAT_EQ(last->curTime, -1.4f) << "the last coin starts 1.4 s after the first";
  EXPECT_FALSE(last->transform()->GetChild(0)->gameObject()->activeSelf()) << "hidden while waiting";
  Play(1.38);
  EXPECT_FALSE(last->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_TRUE(coins.front()->IsFlying() == false) << "the first has landed";
  // 1.43 s in, just past the wait of the last coin, its picture is switched on.
  Play(0.05);
  EXPECT_TRUE(last->transform()->GetChild(0)->gameObject()->activeSelf());
  Play(1.0);
  for (CashEffectProxy* coin : coins) EXPECT_FALSE(coin->gameObject()->activeSelf());
  // The list holds the coins that are free to fly. Landed coins are inactive but stay children of
  // the canvas, so the child count does not drop.
  EXPECT_EQ(effects->cashList.size(), 15u);
  const std::optional<engine::Vec2> landed = engine::UiRect::WorldPivot(*last->transform());
  ASSERT_TRUE(landed);
  EXPECT_NEAR(landed->x, effects->FlyTarget().x, 1.0f);
  EXPECT_NEAR(landed->y, effects->FlyTarget().y, 1.0f);

  effects->ShowCashFly(start, 3);
  effects->ShowDiamonndFly(start, 2);
  // Three of the 15 free coins are taken and none is created. Diamonds have a list of their own,
  // empty so far, so two new objects appear.
  EXPECT_EQ(effects->cashList.size(), 12u) << "landed coins fly again";
  EXPECT_EQ(system->childCount(), before + 15 + 2) << "only the diamonds are new";
  EXPECT_NE(system->GetChild(system->childCount() - 1)->gameObject()->GetComponent<DiamondEffectProxy>(),
            nullptr);
  Play(1.25);
  EXPECT_EQ(effects->cashList.size(), 15u);
  EXPECT_EQ(effects->diamondList.size(), 2u);
  EXPECT_EQ(Problems(), 0u);
}

TEST_F(EffectsTest, ACoinBurstSpreadsThenGathersAtItsTarget) {
  const engine::Template* burst = LocalAssetMgr::Instance().Load_Prefab("FX/CoinBurst");
  ASSERT_NE(burst, nullptr);
  engine::GameObject* object = burst->Instantiate(canvas_);
  auto* proxy = object->GetComponent<CoinAnimProxy>();
  ASSERT_NE(proxy, nullptr);
  proxy->Init();
  ASSERT_EQ(proxy->coins.size(), 8u);
  int done = 0;
  proxy->Play({900, 1800, 0}, [&] { ++done; });

  Play(0.5);
  float farthest = 0.0f;
  for (const auto& coin : proxy->coins) farthest = std::max(farthest, coin->anchoredPosition.Length());
  EXPECT_GT(farthest, 1.0f);
  // Positions are relative to the burst's own middle, so the length is the distance flown; the
  // small margin allows for float rounding.
  EXPECT_LE(farthest, proxy->radius + 0.01f);
  // At 1.55 s all the coins are at the target, but the callback is still due; it comes by 1.65 s.
  Play(1.05);
  for (const auto& coin : proxy->coins) {
    const std::optional<engine::Vec2> at = engine::UiRect::WorldPivot(*coin.Get());
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 900.0f, 0.5f);
    EXPECT_NEAR(at->y, 1800.0f, 0.5f);
  }
  EXPECT_EQ(done, 0) << "the callback waits 0.1 s after the first coin arrives";
  Play(0.1);
  EXPECT_EQ(done, 1);
  // A further second shows that the callback runs once and not once for each of the eight coins.
  Play(1.0);
  EXPECT_EQ(done, 1);
}

TEST_F(EffectsTest, EveryEffectAndGuideTemplateLoadsWithoutAProblem) {
  for (const char* prefab : {"UI/EnergyEffect", "FX/Effect_click", "FX/Coin", "FX/Diamond", "FX/CoinBurst"}) {
    const engine::Template* loaded = LocalAssetMgr::Instance().Load_Prefab(prefab);
    ASSERT_NE(loaded, nullptr) << prefab;
    EXPECT_NE(loaded->Instantiate(canvas_), nullptr) << prefab;
  }
  WindowMgr::Instance().OpenWindow("GuideWindow");
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("GuideWindow"));
  ASSERT_NE(EffectWindow::Show(), nullptr);
  // Goes through the lines one by one instead of comparing a count, so that a failure prints the
  // text of the message behind it.
  for (const engine::LogLine& line : log_.Lines()) {
    EXPECT_TRUE(line.level != engine::LogLevel::Error && line.level != engine::LogLevel::Warning)
        << line.text;
  }
}

}  // namespace
