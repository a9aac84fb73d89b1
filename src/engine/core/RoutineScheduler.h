#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

// Owns the running routines of one scene and resumes them once per frame. A routine dies with
// the component that hosts it.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts `routine` on `host` and runs it up to its first wait. Returns a done handle when the
  // routine ended right away or was empty.
  RoutineHandle Start(ObjectId host, Routine routine);
  void Stop(RoutineHandle handle);
  void StopNamed(ObjectId host, const std::string& name);
  void StopAllOf(ObjectId host);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  std::size_t Count() const;

  // Resumes every routine whose wait is over. A routine waiting for another one that ends during the
  // step resumes in the same step. Routines started during the step are not resumed again in it.
  void Step();

  // The scheduler of the newest scene still alive.
  static RoutineScheduler* Current() { return current_; }

 private:
  struct Entry {
    std::uint64_t id;
    ObjectId host;
    std::coroutine_handle<Routine::promise_type> coroutine;
    std::string name;
    bool running = false;  // inside its own resume: it cannot be destroyed until it suspends
  };

  bool Ready(const Routine::promise_type& p) const;
  bool Resumable(const Entry& e) const;
  bool ResumeEndedRoutineWaits(std::size_t count);
  void Resume(std::size_t index);
  void Finish(std::size_t index);
  void Compact();
  // Stopping runs coroutine destructors, which may call back in: entries stay put until the outermost call.
  template <typename Match>
  void FinishWhere(Match match);

  std::vector<Entry> entries_;
  int stepping_ = 0;
  RoutineScheduler* previous_ = nullptr;
  static inline std::uint64_t nextId_ = 1;
  static inline RoutineScheduler* current_ = nullptr;
};

inline auto Routine::promise_type::await_transform(Routine&& nested) {
  RoutineHandle h = scheduler ? scheduler->Start(host, std::move(nested)) : RoutineHandle{};
  return RoutineHandleAwaiter{h, this};
}

}  // namespace engine
