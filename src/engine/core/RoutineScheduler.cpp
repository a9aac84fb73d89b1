/*
 * Runs coroutines in step with the frame loop. A co_await stores in the promise what the routine
 * waits for; Step asks Ready about each entry and resumes those whose wait is over. Routines may
 * start or stop others while they run, so ended entries stay in the vector, emptied, until
 * stepping_ falls to zero and Compact erases them. An entry with id 0 but a coroutine still set
 * was stopped while running and is destroyed when it suspends.
 */
#include "engine/core/RoutineScheduler.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Game time is a sum of frame steps and wait lengths are floats: 30 steps of 1/60 s make
// 0.49999999999999994 and 0.1f is a little over 0.1. Without this slack a wait of 0.5 s would end a
// frame late. A hundredth of a millisecond is far below one frame.
constexpr double kWaitTolerance = 1e-5;

}  // namespace

// Rethrows only to read the message; the exception ends here. The coroutine then reaches its final
// suspend point, so Resume finishes it like one that returned.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Error("routine failed with an unknown error");
  }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait::Frame;
  resumeFrame = Time::FrameCount() + 1;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = RoutineWait::GameTime;
  // A length of zero still suspends: the routine goes on at the next Step that reaches it.
  resumeAt = Time::GameTime() + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = RoutineWait::RealTime;
  resumeAt = Time::UnscaledTime() + w.seconds;
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // Assignment would otherwise leak the coroutine this object still owns.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
    name_ = std::move(o.name_);
  }
  return *this;
}

Routine::~Routine() {
  // Start empties the handle through Release, so this destroys only a routine that was never
  // handed over.
  if (handle_) handle_.destroy();
}

bool RoutineHandle::IsDone() const {
  RoutineScheduler* s = RoutineScheduler::Current();
  // With no current scheduler, every handle reads as done.
  return id_ == 0 || !s || !s->IsRunning(*this);
}

bool RoutineHandleAwaiter::await_ready() const {
  return handle.Id() == 0 || !promise->scheduler || !promise->scheduler->IsRunning(handle);
}

// Schedulers nest: the newest is current and its destructor restores the one before, so destroy
// them in reverse order of creation.
RoutineScheduler::RoutineScheduler() : previous_(current_) {
  current_ = this;
}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
  if (current_ == this) current_ = previous_;
}

RoutineHandle RoutineScheduler::Start(ObjectId host, Routine routine) {
  std::string name = routine.Name();
  auto coroutine = routine.Release();
  if (!coroutine) return {};
  auto& p = coroutine.promise();
  p.host = host;
  p.scheduler = this;
  std::uint64_t id = nextId_++;
  entries_.push_back({id, host, coroutine, std::move(name)});
  // Runs the routine up to its first wait, so the returned handle may already be done. The entry
  // has to be in the list by then for the routine to count as running.
  Resume(entries_.size() - 1);
  return RoutineHandle(id);
}

void RoutineScheduler::Resume(std::size_t index) {
  auto coroutine = entries_[index].coroutine;
  coroutine.promise().wait = RoutineWait::None;
  entries_[index].running = true;
  ++stepping_;
  coroutine.resume();
  --stepping_;
  // The vector may have grown while the routine ran: find the entry again by identity.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Matched by coroutine, because a Stop from inside the routine has already set the id to 0.
    if (entries_[i].coroutine == coroutine) {
      entries_[i].running = false;
      if (coroutine.done() || entries_[i].id == 0) Finish(i);
      break;
    }
  }
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::Finish(std::size_t index) {
  Entry& e = entries_[index];
  if (!e.coroutine) return;
  if (e.running) {
    e.id = 0;  // reads as stopped now; destroyed once it suspends
    return;
  }
  // The entry is emptied before destroy, since destructors of the routine's locals may call back
  // into the scheduler and must find it ended.
  auto coroutine = e.coroutine;
  e.coroutine = {};
  e.id = 0;
  coroutine.destroy();
}

// Erasing shifts indices, so this runs only when no loop or resume is in progress.
void RoutineScheduler::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return !e.coroutine; });
}

bool RoutineScheduler::Ready(const Routine::promise_type& p) const {
  switch (p.wait) {
    case RoutineWait::None:
      return true;
    case RoutineWait::Frame:
      return Time::FrameCount() >= p.resumeFrame;
    case RoutineWait::GameTime:
      return Time::GameTime() + kWaitTolerance >= p.resumeAt;
    case RoutineWait::RealTime:
      return Time::UnscaledTime() + kWaitTolerance >= p.resumeAt;
    case RoutineWait::Routine:
      return !IsRunning(p.waitOn);
  }
  return true;
}

// A waiter whose host is gone is passed over here; the next Step destroys it.
bool RoutineScheduler::Resumable(const Entry& e) const {
  return e.coroutine && e.id != 0 && !e.running && Object::Resolve(e.host) != nullptr;
}

void RoutineScheduler::Step() {
  ++stepping_;
  // Routines started during this pass have already run up to their first wait, so they are left
  // for the next Step.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.coroutine || e.id == 0) continue;
    if (Object::Resolve(e.host) == nullptr) {
      Finish(i);
      continue;
    }
    // Resume may grow the vector, so e must not be used after it.
    if (Ready(e.coroutine.promise())) Resume(i);
  }
  // A waiter ahead of the routine it waits for saw it still running; let it go on in this frame.
  // Each pass needs a routine to have ended in the one before, so this settles.
  for (std::size_t pass = 0; pass <= n && ResumeEndedRoutineWaits(n); ++pass) {
  }
  --stepping_;
  if (stepping_ == 0) Compact();
}

bool RoutineScheduler::ResumeEndedRoutineWaits(std::size_t count) {
  bool resumed = false;
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (!Resumable(e)) continue;
    const Routine::promise_type& p = e.coroutine.promise();
    if (p.wait == RoutineWait::Routine && !IsRunning(p.waitOn)) {
      Resume(i);
      resumed = true;
    }
  }
  return resumed;
}

template <typename Match>
void RoutineScheduler::FinishWhere(Match match) {
  // Destroying a routine can run destructors that stop others; the raised count holds back Compact
  // so that i stays valid.
  ++stepping_;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].coroutine && match(entries_[i])) Finish(i);
  }
  --stepping_;
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (handle.Id() == 0) return;
  FinishWhere([&](const Entry& e) { return e.id == handle.Id(); });
}

void RoutineScheduler::StopNamed(ObjectId host, const std::string& name) {
  FinishWhere([&](const Entry& e) { return e.host == host && e.name == name; });
}

void RoutineScheduler::StopAllOf(ObjectId host) {
  FinishWhere([&](const Entry& e) { return e.host == host; });
}

// A routine that calls this itself is only marked, and runs on to its next suspension.
void RoutineScheduler::StopAll() {
  FinishWhere([](const Entry&) { return true; });
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (handle.Id() == 0) return false;
  for (const Entry& e : entries_) {
    // A routine stopped while running has id 0, so it reads as ended before its coroutine is
    // destroyed.
    if (e.id == handle.Id() && e.coroutine) return true;
  }
  return false;
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  // Ended or stopped entries can linger during a step, so the vector's size would count too many.
  for (const Entry& e : entries_) n += e.coroutine && e.id != 0 ? 1 : 0;
  return n;
}

}  // namespace engine
