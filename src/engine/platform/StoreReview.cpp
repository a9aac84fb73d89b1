#include "engine/platform/StoreReview.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPage.h"
#else
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;
#endif

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"

namespace engine {
namespace {

std::string storePage;
bool launchEnabled = false;
int requestCount = 0;
bool resetRegistered = false;

void CountRequest() {
  if (!resetRegistered) {
    resetRegistered = true;
    RunReset::Register([] {
      requestCount = 0;
      resetRegistered = false;
    });
  }
  ++requestCount;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// In a browser page the store page opens in a new tab; a browser that blocks the tab gets the link
// shown on the page instead.
bool Launch(const std::string& url) {
  if (WebPage::OpenLink(url)) return true;
  Log::Info("store review: the browser kept the store page from opening a tab; the page shows its link");
  return false;
}
#else
// The URL goes to the handler as one argument of its own; no shell ever sees it.
bool Launch(const std::string& url) {
  const char* program = "xdg-open";
  std::string urlArgument = url;
  char* argv[] = {const_cast<char*>(program), urlArgument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Error(std::string("store review: cannot start xdg-open: ") + std::strerror(rc));
    return false;
  }
  // The handler returns quickly; reap it off the main thread so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
#endif

}  // namespace

bool StoreReview::IsAcceptedUrl(const std::string& url) {
  std::size_t schemeLength = 0;
  if (StartsWithIgnoringCase(url, "https://")) {
    schemeLength = 8;
  } else if (StartsWithIgnoringCase(url, "http://")) {
    schemeLength = 7;
  } else {
    return false;
  }
  if (url.size() == schemeLength || url[schemeLength] == '/') return false;  // no host
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;  // spaces and control characters
  }
  return true;
}

bool StoreReview::SetStorePage(const std::string& url) {
  if (!url.empty() && !IsAcceptedUrl(url)) {
    Log::Error("store review: the store page must be an http or https address; it was not set");
    return false;
  }
  storePage = url;
  return true;
}

const std::string& StoreReview::StorePage() {
  return storePage;
}
void StoreReview::SetLaunchEnabled(bool enabled) {
  launchEnabled = enabled;
}
bool StoreReview::LaunchEnabled() {
  return launchEnabled;
}
int StoreReview::RequestCount() {
  return resetRegistered ? requestCount : 0;
}

void StoreReview::RequestReview() {
  CountRequest();
  if (storePage.empty()) {
    Log::Info("store review: no store page is configured; the store's rating page would open here");
    return;
  }
  if (!launchEnabled) {
    Log::Info("store review: would open the store page " + storePage);
    return;
  }
  if (Launch(storePage)) Log::Info("store review: opened the store page " + storePage);
}

}  // namespace engine
