#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

namespace engine {

class RoutineScheduler;

// Awaitables a routine may co_await.
struct NextFrame {};
struct WaitForSeconds {
  float seconds;  // game (scaled) time
};
struct WaitForSecondsRealtime {
  float seconds;  // unscaled time
};

// Handle to a started routine. Awaiting it waits until that routine has ended; the waiter resumes in
// the frame it ends. A default handle, or one whose routine ended or was stopped, is done. Ids are
// never reused in a process, so a handle kept from an ended run never names a later routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  std::uint64_t Id() const { return id_; }
  bool IsDone() const;
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  std::uint64_t id_ = 0;
};

enum class RoutineWait { None, Frame, GameTime, RealTime, Routine };

// A C++20 coroutine the frame loop resumes. It does nothing until a component starts it
// (Component::StartRoutine); then it runs at once up to its first wait.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    std::int64_t resumeFrame = 0;
    double resumeAt = 0.0;
    RoutineHandle waitOn;
    ObjectId host;
    RoutineScheduler* scheduler = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    auto await_transform(RoutineHandle h);
    // Awaiting a routine object starts it on the same host and waits for its end.
    auto await_transform(Routine&& nested);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})), name_(std::move(o.name_)) {}
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  // A name for logs and for stopping by name.
  Routine&& Named(std::string name) && {
    name_ = std::move(name);
    return std::move(*this);
  }
  const std::string& Name() const { return name_; }
  bool Valid() const { return static_cast<bool>(handle_); }
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
  std::string name_;
};

struct RoutineHandleAwaiter {
  RoutineHandle handle;
  Routine::promise_type* promise;
  // Asks the awaiting routine's own scheduler, not whichever one is current.
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<>) {
    promise->wait = RoutineWait::Routine;
    promise->waitOn = handle;
  }
  void await_resume() const {}
};

inline auto Routine::promise_type::await_transform(RoutineHandle h) {
  return RoutineHandleAwaiter{h, this};
}

}  // namespace engine
