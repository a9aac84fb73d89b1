/*
 * Steps a headless application frame by frame and compares what tweens, sequences, eases and
 * curves produce with values worked out by hand. The fixture keeps an application in a run. Its
 * helpers build a tween over a plain float that counts its writes, and advance time in whole
 * frames, so that a duration in seconds times 60 gives the frame to look at. Values on the way are
 * compared with a tolerance, while end values are compared exactly. The ease and curve tests call
 * the functions directly and need no application, and the last test depends on there being none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

using engine::AnimationCurve;
using engine::Ease;
using engine::Tween;
using engine::Tweens;

namespace {

// A bare run: headless frames of 1/60 s.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { app_.BeginRun(); }

  // Time moves only through here: 30 frames are 0.5 s. Between calls nothing advances, so a test
  // can change a value or kill a tween at a known moment.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_.Step();
  }

  // A float the tweens drive, with a count of how often it was written.
  struct Value {
    // The tween's getter reads this and its setter writes it; a test may also write it directly to
    // play another owner of the value.
    float v = 0.0f;
    // Counts calls of the setter, which tells a tween that writes an unchanged value from one that
    // does not write at all.
    int writes = 0;
  };
  // Both lambdas hold the Value by reference, so it must outlive every frame stepped while the
  // tween is active. The start value is not passed in: the tween gets it through the getter.
  Tween TweenOf(Value& value, float end, float seconds) {
    return Tweens::To([&value] { return value.v; },
                      [&value](float v) {
                        value.v = v;
                        ++value.writes;
                      },
                      end, seconds);
  }

  // Declared ahead of the application, so it is built first and destroyed last, and is there for
  // messages logged during the application's start and end.
  engine::LogCapture log_;
  engine::Application app_;
};

// With 60 frames to the second, frame 30 is halfway (10 * 0.5 = 5), frame 59 is still short of the
// end and frame 60 completes.
TEST_F(TweenTest, MovesLinearlyAndCompletesOnceExactlyAtTheEnd) {
  Value value;
  int completed = 0;
  Tween t = TweenOf(value, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frames(30);
  EXPECT_NEAR(value.v, 5.0f, 1e-3f);
  EXPECT_TRUE(t.IsActive());
  Frames(29);
  EXPECT_EQ(completed, 0);
  Frames(1);
  // Compared without a tolerance: the last write has to be the end value itself, not a sum of
  // frame steps that comes close to it.
  EXPECT_EQ(value.v, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // Remembered so that the ten further frames can show that a finished tween neither writes nor
  // completes again.
  const int writes = value.writes;
  Frames(10);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(value.writes, writes);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Value value;
  // The returned handle is dropped here and the tween still runs, so a handle refers to a tween
  // without keeping it alive.
  TweenOf(value, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Frames(15);
  EXPECT_EQ(value.writes, 0);
  value.v = 4.0f;  // moved by someone else during the delay
  // The first 15 frames use up the delay and the next 30 are half of the tween: 4 + (10 - 4) * 0.5
  // = 7. A start value read at creation would give 5 instead.
  Frames(15 + 30);
  EXPECT_NEAR(value.v, 7.0f, 1e-3f);
}

// SetUpdate(true) puts a tween on real time. Two tweens of equal length run side by side, one with
// it and one without, and only the first may move while the time scale is zero.
TEST_F(TweenTest, UnscaledTweensRunWhileTimeScaleIsZero) {
  engine::Time::SetTimeScale(0.0f);
  auto* window = engine::GameObject::Create("Win");
  window->transform()->localScale = {0, 0, 0};
  Value scaled;
  bool opened = false;
  TweenOf(scaled, 1.0f, 0.3f);
  Tweens::Scale(window->transform(), 1.0f, 0.3f).SetEase(Ease::Linear).SetUpdate(true).OnComplete([&] {
    opened = true;
  });
  Frames(9);  // 0.15 s of real time
  // 0.15 s of 0.3 s is half of the way from 0 to 1.
  EXPECT_NEAR(window->transform()->localScale.x, 0.5f, 1e-3f);
  EXPECT_NEAR(window->transform()->localScale.y, 0.5f, 1e-3f);
  EXPECT_FALSE(opened);
  Frames(9);
  EXPECT_EQ(window->transform()->localScale.x, 1.0f);
  EXPECT_TRUE(opened);
  EXPECT_EQ(scaled.v, 0.0f);  // game time did not move
}

TEST_F(TweenTest, UnscaledSequenceDelayAndKillWhileTheGameIsPaused) {
  // A pop-up's open animation while the game is paused: everything on real time.
  engine::Time::SetTimeScale(0.0f);
  Value scale;
  Value alpha;
  Value delayed;
  std::vector<std::string> events;
  auto seq = Tweens::Sequence();
  // The parts are not set to real time themselves. The sequence's SetUpdate(true) has to carry
  // them, or they would stand still at time scale zero.
  seq.Append(TweenOf(scale, 1.0f, 0.2f).SetEase(Ease::Linear))
      .AppendCallback([&] { events.push_back("shown"); })
      .Append(TweenOf(alpha, 1.0f, 0.3f).SetEase(Ease::Linear))
      .SetUpdate(true)
      .OnComplete([&] { events.push_back("complete"); });
  TweenOf(delayed, 1.0f, 0.1f).SetEase(Ease::Linear).SetDelay(0.1f).SetUpdate(true);
  Frames(9);  // 0.15 s
  // The first part is at 0.15 / 0.2 = 0.75. The separate tween has spent 0.1 s on its delay,
  // leaving 0.05 of its 0.1 s, which is 0.5.
  EXPECT_NEAR(scale.v, 0.75f, 1e-3f);
  EXPECT_NEAR(delayed.v, 0.5f, 1e-3f);
  Frames(3);
  EXPECT_EQ(scale.v, 1.0f);
  EXPECT_EQ(delayed.v, 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"shown"}));
  Frames(6);
  // Eighteen frames are 0.3 s. The first part took 0.2 s of that, so the second is 0.1 s into its
  // 0.3 s.
  EXPECT_NEAR(alpha.v, 1.0f / 3.0f, 1e-3f);
  // Killing with true jumps the unfinished part to its end and reports completion at once, without
  // a frame. The callback that had already run must not run again.
  seq.Kill(true);
  EXPECT_EQ(alpha.v, 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "complete"}));
  EXPECT_FALSE(seq.IsActive());
  Frames(60);
  EXPECT_EQ(events.size(), 2u);

  // Killed without completing, a paused-time sequence stops where it is and says nothing.
  Value stopped;
  bool done = false;
  auto other = Tweens::Sequence();
  other.Append(TweenOf(stopped, 1.0f, 1.0f).SetEase(Ease::Linear)).SetUpdate(true).OnComplete([&] {
    done = true;
  });
  // Half of the one-second part, so the value has to stay at 0.5 after the kill.
  Frames(30);
  other.Kill();
  Frames(60);
  EXPECT_NEAR(stopped.v, 0.5f, 1e-3f);
  EXPECT_FALSE(done);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// An ease must start at exactly 0 and end at exactly 1, or tweens would jump at their ends; this
// holds even for the shapes that leave that range on the way.
TEST(Ease, EndsAreExactAndShapesHaveTheirMidpoints) {
  // Walks the enumeration by number and takes InOutBounce as its last member. An ease added after
  // it would not be visited until this bound is moved.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_EQ(engine::EvaluateEase(ease, 0.0f), 0.0f) << engine::EaseName(ease);
    EXPECT_EQ(engine::EvaluateEase(ease, 1.0f), 1.0f) << engine::EaseName(ease);
    EXPECT_EQ(engine::ParseEase(engine::EaseName(ease)), ease);
  }
  struct Case {
    Ease ease;
    float half;
  };
  // The In shapes are powers of one half (0.5 squared is 0.25, cubed 0.125), the Out shapes are
  // one minus that, and the symmetric ones cross at 0.5.
  for (const Case& c :
       {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f},
        Case{Ease::InOutQuad, 0.5f}, Case{Ease::InCubic, 0.125f}, Case{Ease::OutCubic, 0.875f},
        Case{Ease::InOutCubic, 0.5f}, Case{Ease::InOutSine, 0.5f}}) {
    EXPECT_NEAR(engine::EvaluateEase(c.ease, 0.5f), c.half, 1e-5f) << engine::EaseName(c.ease);
  }
  float highest = 0.0f;
  float lowest = 0.0f;
  // Samples 0.01 to 0.99. The two ends are left out, as they are checked above and could not show
  // an overshoot.
  for (int i = 1; i < 100; ++i) {
    highest = std::max(highest, engine::EvaluateEase(Ease::OutBack, i / 100.0f));
    lowest = std::min(lowest, engine::EvaluateEase(Ease::InBack, i / 100.0f));
  }
  EXPECT_GT(highest, 1.05f);  // overshoots, then settles
  EXPECT_LT(lowest, -0.05f);
  // Another spelling of the name is refused with a result that tests false, not turned into some
  // default ease.
  EXPECT_FALSE(engine::ParseEase("outback"));
}

TEST(AnimationCurve, LinearAndHermiteSegments) {
  // A key is a time and a value, optionally followed by two tangents. A quarter lies halfway up
  // the first side, hence 0.5.
  AnimationCurve triangle({{0, 0}, {0.5f, 1}, {1, 0}}, engine::CurveInterpolation::Linear);
  EXPECT_FLOAT_EQ(triangle.Evaluate(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(triangle.Evaluate(-1.0f), 0.0f);  // holds outside its keys
  EXPECT_FLOAT_EQ(triangle.Evaluate(2.0f), 0.0f);

  const AnimationCurve s = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // At 0.25 this is 3 * 0.0625 - 2 * 0.015625 = 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(s.Evaluate(0.25f), 0.15625f, 1e-6f);  // flat tangents: 3t² − 2t³
  // Tangents of slope 1 at both ends make the Hermite segment a straight line.
  AnimationCurve straight({{0, 0, 1, 1}, {1, 1, 1, 1}}, engine::CurveInterpolation::Smooth);
  EXPECT_NEAR(straight.Evaluate(0.3f), 0.3f, 1e-6f);
  // Read as an ease over its own span, whatever times its keys use.
  AnimationCurve wide({{2, 0}, {4, 1}}, engine::CurveInterpolation::Linear);
  // A quarter of the span from 2 to 4 is time 2.5, where the line has risen to 0.25.
  EXPECT_FLOAT_EQ(wide.EvaluateNormalized(0.25f), 0.25f);
}

// The curve peaks in the middle and returns to 0, so the tween reaches 10 at half time and
// finishes back at its start. Completion must therefore write what the curve gives at its end, not
// the tween's end value.
TEST_F(TweenTest, CustomCurveShapesTheTween) {
  Value value;
  TweenOf(value, 10.0f, 1.0f)
      .SetEase(AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}}, engine::CurveInterpolation::Linear));
  Frames(30);
  EXPECT_NEAR(value.v, 10.0f, 1e-3f);
  Frames(30);
  EXPECT_EQ(value.v, 0.0f);
}

TEST_F(TweenTest, SequenceChainsPartsAndCarriesLeftoverTime) {
  // Five parts of 0.07 s end after 0.35 s, i.e. on frame 21; parts that each waited for a frame of
  // their own would need 25.
  Value value;
  bool done = false;
  auto seq = Tweens::Sequence();
  // Each part aims one higher than the last, so the final 5 shows that the fifth part really ran
  // to its end.
  for (int i = 1; i <= 5; ++i) seq.Append(TweenOf(value, static_cast<float>(i), 0.07f).SetEase(Ease::Linear));
  seq.OnComplete([&] { done = true; });
  Frames(20);
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(value.v, 5.0f);
}

TEST_F(TweenTest, SequencePartsStartWhereThePreviousEndedWithIntervalsAndCallbacks) {
  // The music fade: down over 1 s, swap the clip, up over 2 s.
  Value volume{1.0f};
  std::vector<std::string> events;
  auto seq = Tweens::Sequence();
  // The part's own OnComplete comes before the callback appended after it, and that callback
  // already reads a volume of 0, so the end value is written before either of them runs.
  seq.Append(TweenOf(volume, 0.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("faded"); }))
      .AppendCallback(
          [&] { events.push_back("swap at " + std::to_string(static_cast<int>(volume.v * 100))); })
      .Append(TweenOf(volume, 1.0f, 2.0f).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback([&] { events.push_back("end"); })
      .OnComplete([&] { events.push_back("complete"); });
  Frames(60);
  EXPECT_EQ(events, (std::vector<std::string>{"faded", "swap at 0"}));
  // One second into the two-second rise, hence 0.5.
  Frames(60);
  EXPECT_NEAR(volume.v, 0.5f, 1e-3f);
  Frames(60);
  EXPECT_EQ(volume.v, 1.0f);
  EXPECT_EQ(events.size(), 2u);
  // The rise ended at frame 180 and the interval takes 30 more frames. The last callback and the
  // sequence's completion then fall in the same frame, in that order.
  Frames(30);
  EXPECT_EQ(events, (std::vector<std::string>{"faded", "swap at 0", "end", "complete"}));
}

// Join starts its tween together with the part appended before it, while Insert takes a time
// counted from the start of the sequence. At 0.25 s the second tween is half done and the third
// has not been written; at 0.75 s the third is halfway.
TEST_F(TweenTest, JoinAndInsertRunAlongside) {
  Value a;
  Value b;
  Value c;
  Tweens::Sequence()
      .Append(TweenOf(a, 1.0f, 1.0f).SetEase(Ease::Linear))
      .Join(TweenOf(b, 1.0f, 0.5f).SetEase(Ease::Linear))
      .Insert(0.5f, TweenOf(c, 1.0f, 0.5f).SetEase(Ease::Linear));
  Frames(15);
  EXPECT_NEAR(a.v, 0.25f, 1e-3f);
  EXPECT_NEAR(b.v, 0.5f, 1e-3f);
  EXPECT_EQ(c.writes, 0);
  Frames(30);
  EXPECT_EQ(b.v, 1.0f);
  EXPECT_NEAR(c.v, 0.5f, 1e-3f);
}

TEST_F(TweenTest, KillStopsAndKillCompleteFinishes) {
  Value stopped;
  Value finished;
  int completions = 0;
  Tween s = TweenOf(stopped, 10.0f, 1.0f).OnComplete([&] { ++completions; });
  Tween f = TweenOf(finished, 10.0f, 1.0f).OnComplete([&] { ++completions; });
  Frames(10);
  // These tweens keep the default ease, so the value reached is recorded instead of being worked
  // out.
  const float where = stopped.v;
  s.Kill();
  f.Kill(true);
  EXPECT_EQ(finished.v, 10.0f);
  EXPECT_EQ(completions, 1);
  Frames(60);
  EXPECT_EQ(stopped.v, where);
  EXPECT_EQ(completions, 1);
  s.Kill(true);  // a dead handle does nothing
  // Setters on a dead handle must not revive the tween or run the new callback.
  s.SetDelay(1).OnComplete([&] { ++completions; });
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByTargetTouchesOnlyThatTarget) {
  auto* one = engine::GameObject::Create("One");
  auto* two = engine::GameObject::Create("Two");
  int completions = 0;
  Tweens::LocalMoveX(one->transform(), 10.0f, 1.0f).OnComplete([&] { ++completions; });
  Tweens::AnchorPosY(one->transform(), 5.0f, 1.0f);
  Tweens::LocalMoveX(two->transform(), 10.0f, 1.0f).SetEase(Ease::Linear);
  Frames(6);
  EXPECT_TRUE(Tweens::IsTweening(one->transform()));
  // Returns how many tweens it ended: the move and the anchor tween. With true, both are brought
  // to their end values first.
  EXPECT_EQ(Tweens::Kill(one->transform(), true), 2);
  EXPECT_EQ(one->transform()->localPosition.x, 10.0f);
  EXPECT_EQ(one->transform()->anchoredPosition.y, 5.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Tweens::IsTweening(one->transform()));
  Frames(24);
  EXPECT_NEAR(two->transform()->localPosition.x, 5.0f, 1e-3f);

  // Tweens aimed at a component are found through its object.
  Tweens::LocalRotate(two->transform(), -1800.0f, 1.0f);
  // The move started earlier has run only 0.5 of its 1 s, so it and the new rotation make two.
  EXPECT_EQ(Tweens::KillOnObject(two), 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweenOfADestroyedTargetDiesQuietly) {
  auto* object = engine::GameObject::Create("Popup");
  Value value;
  bool completed = false;
  // The setter writes a plain float that has nothing to do with the object. Only SetTarget ties
  // the tween's life to the transform.
  TweenOf(value, 1.0f, 1.0f).SetTarget(object->transform()).OnComplete([&] { completed = true; });
  Tweens::Scale(object->transform(), 2.0f, 1.0f);
  Frames(5);
  const int writes = value.writes;
  engine::DestroyImmediate(object);
  // More frames than the 55 the tweens had left, so a completion that still came would be seen.
  Frames(70);
  EXPECT_EQ(value.writes, writes);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

TEST_F(TweenTest, LoopsRestartYoyoAndEndless) {
  Value yoyo;
  TweenOf(yoyo, 10.0f, 0.5f).SetEase(Ease::Linear).SetLoops(2, engine::LoopType::Yoyo);
  Value endless;
  int endlessDone = 0;
  Tween e =
      TweenOf(endless, 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++endlessDone; });
  auto seq = Tweens::Sequence();
  Value restart;
  seq.Append(TweenOf(restart, 1.0f, 0.2f).SetEase(Ease::Linear)).SetLoops(3);

  // A pass of the sequence takes 0.2 s, so 0.45 s is two passes and 0.05 s of the third.
  Frames(27);                            // 0.45 s
  EXPECT_NEAR(restart.v, 0.25f, 1e-3f);  // third pass, a quarter in
  EXPECT_TRUE(seq.IsActive());
  Frames(18);  // 0.75 s
  // At 0.75 s the yoyo is halfway back from 10, and the endless tween is halfway through its
  // second pass. The yoyo's second pass ends at 1 s where the first began, at 0.
  EXPECT_NEAR(yoyo.v, 5.0f, 1e-3f);
  EXPECT_NEAR(endless.v, 0.5f, 1e-3f);
  Frames(15);
  EXPECT_EQ(yoyo.v, 0.0f);
  EXPECT_EQ(restart.v, 1.0f);
  EXPECT_FALSE(seq.IsActive());
  Frames(600);
  EXPECT_TRUE(e.IsActive());
  // An endless tween reports completion only when killed this way. It jumps to the end of a pass,
  // and the count of 1 covers the many passes before it as well.
  e.Kill(true);
  EXPECT_EQ(endless.v, 1.0f);
  EXPECT_EQ(endlessDone, 1);
}

TEST_F(TweenTest, FromRelativeAndColourFade) {
  Value from;
  // Starts at 6 whatever the value holds, so halfway is 6 + 4 * 0.5 = 8.
  TweenOf(from, 10.0f, 1.0f).SetEase(Ease::Linear).From(6.0f);
  Value relative{3.0f};
  // The end is taken as an offset from the start: 3 + 10 = 13.
  TweenOf(relative, 10.0f, 1.0f).SetRelative();
  engine::Color color{1.0f, 0.5f, 0.25f, 1.0f};
  Tweens::FadeTo([&] { return color; }, [&](engine::Color c) { color = c; }, 0.0f, 1.0f)
      .SetEase(Ease::Linear);
  Frames(1);
  EXPECT_NEAR(from.v, 6.0f, 0.1f);
  Frames(29);
  EXPECT_NEAR(from.v, 8.0f, 1e-3f);
  EXPECT_NEAR(color.a, 0.5f, 1e-3f);
  color.g = 0.75f;  // the other channels stay whatever they are
  Frames(30);
  EXPECT_EQ(relative.v, 13.0f);
  EXPECT_EQ(color, (engine::Color{1.0f, 0.75f, 0.25f, 0.0f}));
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensMidStep) {
  Value a;
  Value b;
  Value chained;
  // The handles are declared before the tweens whose callbacks capture them by reference, because
  // those callbacks have to see the handle assigned later.
  Tween second;
  // `a` steps first and kills `second`, which comes later in the same step.
  TweenOf(a, 1.0f, 0.1f).OnUpdate([&] { second.Kill(); }).OnComplete([&] { TweenOf(chained, 1.0f, 0.1f); });
  second = TweenOf(b, 1.0f, 1.0f);
  Tween self;
  Value selfKilled;
  self = TweenOf(selfKilled, 1.0f, 1.0f).OnUpdate([&] { self.Kill(true); });
  Frames(6);
  EXPECT_EQ(b.writes, 0);
  EXPECT_EQ(a.v, 1.0f);
  EXPECT_EQ(selfKilled.v, 1.0f);
  // The follow-up tween needs 6 frames. The seventh leaves room for whether it is first stepped in
  // the frame that created it or in the next.
  Frames(7);
  EXPECT_EQ(chained.v, 1.0f);
}

// A handle from the finished run must stay dead in the next one, although the application object
// is the same.
TEST_F(TweenTest, RunEndDropsTweensWithoutCallbacks) {
  Value value;
  bool completed = false;
  Tween t = TweenOf(value, 1.0f, 1.0f).OnComplete([&] { completed = true; });
  Frames(3);
  app_.EndRun();
  app_.BeginRun();
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  Frames(120);
  EXPECT_FALSE(completed);
}

// Uses no fixture, since it needs the state in which no application exists. A refused tween still
// returns a handle that can be chained on and appended, and a sequence made in that state is
// inactive too.
TEST(TweenWithoutApplication, IsRefusedAndLogged) {
  ASSERT_EQ(engine::Application::Current(), nullptr);
  engine::LogCapture log;
  float v = 0.0f;
  Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::OutBack);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(log.Contains("Tweens: no application is running; the tween is ignored"));
  EXPECT_FALSE(Tweens::Sequence().Append(t).IsActive());
}

}  // namespace
