#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets the process time zone for its lifetime and puts the previous one back. Zone names such as
// "Europe/Berlin" need the zone database (package tzdata); POSIX strings such as "JST-9" do not.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  // Whether the zone database holds `name`. Without it the C library silently reads the zone as
  // UTC, and a test of summer time would pass or fail for the wrong reason.
  static bool Installed(const std::string& name) {
    const char* dir = std::getenv("TZDIR");
    const std::string path = std::string(dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
  }

 private:
  std::optional<std::string> previous_;
};
