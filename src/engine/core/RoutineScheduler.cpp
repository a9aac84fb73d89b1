#include "engine/core/RoutineScheduler.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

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
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
    name_ = std::move(o.name_);
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool RoutineHandle::IsDone() const {
  RoutineScheduler* s = RoutineScheduler::Current();
  return id_ == 0 || !s || !s->IsRunning(*this);
}

RoutineScheduler::RoutineScheduler() { current_ = this; }

RoutineScheduler::~RoutineScheduler() {
  StopAll();
  if (current_ == this) current_ = nullptr;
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
  auto coroutine = e.coroutine;
  e.coroutine = {};
  e.id = 0;
  coroutine.destroy();
}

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
      return Time::GameTime() >= p.resumeAt;
    case RoutineWait::RealTime:
      return Time::UnscaledTime() >= p.resumeAt;
    case RoutineWait::Routine:
      return !IsRunning(p.waitOn);
  }
  return true;
}

void RoutineScheduler::Step() {
  ++stepping_;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.coroutine || e.id == 0) continue;
    if (Object::Resolve(e.host) == nullptr) {
      Finish(i);
      continue;
    }
    if (Ready(e.coroutine.promise())) Resume(i);
  }
  --stepping_;
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (handle.Id() != 0 && entries_[i].id == handle.Id() && entries_[i].coroutine) Finish(i);
  }
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::StopNamed(ObjectId host, const std::string& name) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].coroutine && entries_[i].host == host && entries_[i].name == name) Finish(i);
  }
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::StopAllOf(ObjectId host) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].coroutine && entries_[i].host == host) Finish(i);
  }
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::StopAll() {
  for (std::size_t i = 0; i < entries_.size(); ++i) Finish(i);
  if (stepping_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (handle.Id() == 0) return false;
  for (const Entry& e : entries_) {
    if (e.id == handle.Id() && e.coroutine) return true;
  }
  return false;
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += e.coroutine && e.id != 0 ? 1 : 0;
  return n;
}

}  // namespace engine
