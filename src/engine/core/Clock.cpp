#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>

namespace engine {

double Clock::SystemUnixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double Clock::UnixNow() { return virtual_ ? virtualUnix_ : SystemUnixNow() + offset_; }

DateTime Clock::Now() { return DateTime::FromUnix(static_cast<std::int64_t>(std::floor(UnixNow()))); }

void Clock::Set(DateTime local) { SetUnix(static_cast<double>(local.ToUnix())); }

void Clock::SetUnix(double unixSeconds) {
  virtual_ = true;
  virtualUnix_ = unixSeconds;
}

void Clock::Advance(double seconds) {
  if (virtual_) {
    virtualUnix_ += seconds;
  } else {
    offset_ += seconds;
  }
}

void Clock::SetVirtual(bool isVirtual) {
  if (isVirtual == virtual_) return;
  if (isVirtual) {
    virtualUnix_ = UnixNow();
  } else {
    offset_ = virtualUnix_ - SystemUnixNow();
  }
  virtual_ = isVirtual;
}

void Clock::Reset() {
  virtual_ = false;
  virtualUnix_ = 0.0;
  offset_ = 0.0;
}

}  // namespace engine
