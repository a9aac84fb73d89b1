/*
 * Moves tweens along absolute time and turns a time into a shown value or into moves of a
 * sequence's parts. GoTo maps the time to a loop and an offset, has Render show it, then lets
 * Settle act on the end or on a kill or completion asked for meanwhile. A value tween interpolates
 * between two values; a sequence passes GoTo on to its parts, less the time at which they were
 * placed. While busy_ is set, Kill and Complete only leave requests.
 */
#include "engine/tween/TweenItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A sequence far shorter than a frame would otherwise replay itself thousands of times in one step.
constexpr int kMaxLoopsPerStep = 64;

}  // namespace

TweenItem::~TweenItem() = default;

// Returns 0 for endless. Length is tested first, so an endless item without length still ends, and
// EndLoopsHere never divides by zero.
int TweenItem::EffectiveLoops() const {
  if (LoopDuration() <= 0.0) return 1;
  if (loops < 0) return 0;
  return loops == 0 ? 1 : loops;
}

double TweenItem::FullDuration() const {
  const int total = EffectiveLoops();
  if (total == 0) return std::numeric_limits<double>::infinity();
  return delay + LoopDuration() * total;
}

bool TweenItem::TargetGone() const {
  return !target.IsNull() && Object::Resolve(target) == nullptr;
}

// With delay 1 and three loops of 2 seconds, time 4.5 gives loop 1 at 1.5. Time 7 gives loop 2 at
// 2.0, finished: the end is the last loop's full length, not the start of a fourth.
TweenItem::Position TweenItem::PositionAt(double time) const {
  const double active = time - delay;
  const double loopLength = LoopDuration();
  const int total = EffectiveLoops();
  Position p;
  if (loopLength <= 0.0) {
    p.finished = true;
  } else if (total > 0 && active >= loopLength * total) {
    p = {total - 1, loopLength, true};
  } else {
    const double index = std::floor(active / loopLength);
    p.loop = static_cast<int>(std::min(index, static_cast<double>(std::numeric_limits<int>::max() / 2)));
    p.local = std::clamp(active - index * loopLength, 0.0, loopLength);
  }
  return p;
}

void TweenItem::GoTo(double time) {
  if (!IsAlive() || busy_) return;
  elapsed_ = std::max(time, 0.0);
  if (elapsed_ < delay) return;
  // The object it animates is gone: the tween ends quietly, touching nothing.
  if (TargetGone()) {
    KillNow();
    return;
  }
  const Position p = PositionAt(elapsed_);
  // Blocks a nested GoTo from the setter or a callback, and makes Kill and Complete wait for
  // Settle.
  busy_ = true;
  Render(p.loop, p.local);
  if (IsAlive() && onUpdate) {
    auto callback = onUpdate;  // the callback may replace itself
    callback();
  }
  busy_ = false;
  Settle(p.finished);
}

void TweenItem::Settle(bool reachedEnd) {
  const bool kill = killRequested_;
  const bool finish = finishRequested_;
  killRequested_ = false;
  finishRequested_ = false;
  if (killed_ || completed_) return;
  // Complete followed by Kill in one step sets both flags; that case completes first and is killed
  // at the bottom.
  if (kill && !finish) {
    KillNow();
    return;
  }
  if (!reachedEnd && !finish) return;
  if (!reachedEnd) {
    // Completion asked for mid-step: show the end state without another update.
    EndLoopsHere();
    elapsed_ = FullDuration();
    const Position end = PositionAt(elapsed_);
    busy_ = true;
    Render(end.loop, end.local);
    busy_ = false;
    const bool killedAtEnd = killRequested_ && !finishRequested_;
    killRequested_ = false;
    finishRequested_ = false;
    if (killedAtEnd) {
      KillNow();
      return;
    }
  }
  // Set before the callback runs, so a Complete call from inside it does nothing.
  completed_ = true;
  if (onComplete) {
    auto callback = onComplete;
    callback();
  }
  if (kill) KillNow();
}

// Makes an endless item finite so that FullDuration can be reached: 5 seconds into 2-second loops
// gives floor(2.5) + 1 = 3 loops, ending at 6.
void TweenItem::EndLoopsHere() {
  if (EffectiveLoops() != 0) return;
  const double active = std::max(elapsed_ - delay, 0.0);
  loops = static_cast<int>(std::floor(active / LoopDuration())) + 1;
}

void TweenItem::Complete() {
  if (!IsAlive()) return;
  if (busy_) {
    finishRequested_ = true;
    return;
  }
  EndLoopsHere();
  GoTo(FullDuration());
}

void TweenItem::Kill() {
  if (killed_) return;
  if (busy_) {
    killRequested_ = true;
    return;
  }
  KillNow();
}

// Leaves killed_ alone, so a killed item stays dead.
void TweenItem::Rewind() {
  completed_ = false;
  elapsed_ = 0.0;
}

// --- ValueTween ---

void ValueTween::Startup() {
  const int count = end.count;
  start_ = from ? *from : (getter ? getter() : end);
  start_.count = count;
  if (relative) {
    // Turns the offset into an absolute end, once: start 3 and offset 2 give 5. Rewind keeps
    // started_, so replays don't add it again.
    for (int i = 0; i < count; ++i) end.v[i] += start_.v[i];
  }
  started_ = true;
}

float ValueTween::Shape(float t) const {
  return curve ? curve->EvaluateNormalized(t) : EvaluateEase(ease, t);
}

void ValueTween::Render(int loopIndex, double local) {
  if (!started_) Startup();
  const double length = LoopDuration();
  float t = length > 0.0 ? static_cast<float>(local / length) : 1.0f;
  // A quarter into loop 1, t becomes 0.75. An even number of yoyo loops therefore finishes at t =
  // 0.
  if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) t = 1.0f - t;
  const float k = Shape(t);
  TweenValue value = end;
  // The ends are exact, so a finished tween leaves precisely the value it was asked for.
  if (k == 0.0f) {
    value = start_;
  } else if (k != 1.0f) {
    for (int i = 0; i < end.count; ++i) value.v[i] = start_.v[i] + (end.v[i] - start_.v[i]) * k;
  }
  if (setter) setter(value);
}

void ValueTween::Rewind() {
  TweenItem::Rewind();
  // Before the first render there is no start value to restore, and a setter must not run for a
  // vanished target.
  if (started_ && setter && !TargetGone()) setter(start_);
}

// --- SequenceTween ---

TweenItem* SequenceTween::Resolve(ObjectId id) {
  return dynamic_cast<TweenItem*>(Object::Resolve(id));
}

bool SequenceTween::Adopt(TweenItem& item) {
  if (&item == this) {
    Log::Warning("Tween sequence: a sequence cannot contain itself");
    return false;
  }
  if (item.nested) {
    Log::Warning("Tween sequence: the tween already belongs to a sequence");
    return false;
  }
  if (!item.IsAlive()) return false;
  item.nested = true;
  // An infinite length would push everything appended later out of reach.
  if (item.loops < 0) {
    Log::Warning("Tween sequence: a tween with endless loops cannot be nested; it plays once");
    item.loops = 1;
  }
  return true;
}

// The part's length is read here, so later changes to its delay or loops don't move the sequence's
// end. A part at 1 with delay 0.5 and one 2-second loop extends it to 3.5.
void SequenceTween::Place(double at, TweenItem& item) {
  entries_.push_back(Entry{at, item.GetId(), {}, false});
  duration_ = std::max(duration_, at + item.FullDuration());
  lastInsertAt_ = at;
  sorted_ = false;
}

void SequenceTween::Append(TweenItem& item) {
  if (Adopt(item)) Place(duration_, item);
}

void SequenceTween::Join(TweenItem& item) {
  if (Adopt(item)) Place(lastInsertAt_, item);
}

void SequenceTween::Insert(double at, TweenItem& item) {
  if (Adopt(item)) Place(std::max(at, 0.0), item);
}

void SequenceTween::AppendInterval(double seconds) {
  duration_ += std::max(seconds, 0.0);
}

// Shifts lastInsertAt_ too, so a following Join still lines up with the last part.
void SequenceTween::PrependInterval(double seconds) {
  seconds = std::max(seconds, 0.0);
  for (Entry& e : entries_) e.at += seconds;
  duration_ += seconds;
  lastInsertAt_ += seconds;
}

void SequenceTween::AppendCallback(std::function<void()> callback) {
  InsertCallback(duration_, std::move(callback));
}

void SequenceTween::InsertCallback(double at, std::function<void()> callback) {
  at = std::max(at, 0.0);
  entries_.push_back(Entry{at, {}, std::move(callback), false});
  duration_ = std::max(duration_, at);
  sorted_ = false;
}

void SequenceTween::KillNow() {
  TweenItem::KillNow();
  for (const Entry& e : entries_) {
    if (TweenItem* item = Resolve(e.item)) item->Kill();
  }
}

void SequenceTween::Rewind() {
  TweenItem::Rewind();
  currentLoop_ = 0;
  RewindEntries();
}

void SequenceTween::RewindEntries() {
  // Latest first, so where two parts move one value the earliest part's start wins.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    it->fired = false;
    if (TweenItem* item = Resolve(it->item)) {
      if (!item->killed()) item->Rewind();
    }
  }
}

void SequenceTween::Render(int loopIndex, double local) {
  if (!sorted_) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.at < b.at; });
    sorted_ = true;
  }
  int replayed = 0;
  while (currentLoop_ < loopIndex) {
    // Plays the current loop to its end before rewinding, so a long step doesn't skip its
    // remaining parts and callbacks.
    RenderLocal(duration_);
    if (!IsAlive()) return;
    RewindEntries();
    ++currentLoop_;
    if (++replayed >= kMaxLoopsPerStep) currentLoop_ = loopIndex;
  }
  RenderLocal(local);
}

void SequenceTween::RenderLocal(double local) {
  // Indexes, not iterators: a callback may add to this sequence.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Not a break: entries added by a callback during this pass are not sorted yet.
    if (local < entries_[i].at) continue;
    if (entries_[i].item.IsNull()) {
      if (entries_[i].fired) continue;
      entries_[i].fired = true;
      // Copied out because the callback may grow entries_ and move its storage.
      auto callback = entries_[i].callback;
      if (callback) callback();
      if (!IsAlive()) return;
      continue;
    }
    TweenItem* item = Resolve(entries_[i].item);
    if (!item || !item->IsAlive()) continue;
    // At local 2.5, a part placed at 2 goes to its own time 0.5.
    item->GoTo(std::min(local - entries_[i].at, item->FullDuration()));
    if (!IsAlive()) return;
  }
}

}  // namespace engine
