// Only the WebAssembly build has a page; elsewhere this file is empty.
#ifdef __EMSCRIPTEN__

#include "engine/platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/web/SyncedPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"

// The page's side of each call lives in web/pre.js (Module.pulsegym...); these only reach it.

EM_JS(int, pulsegym_js_save_kept, (), {
  var s = Module['pulsegymStorage'];
  return s && s.persistent ? 1 : 0;
});

EM_JS(void, pulsegym_js_storage_text, (int which, char* out, int size), {
  var s = Module['pulsegymStorage'] || {};
  var text = which == 0   ? (s.folder || "/memory/pulsegym")
             : which == 1 ? (s.reason || "")
                          : (s.storePage || "");
  stringToUTF8(text, out, size);
});

EM_JS(int, pulsegym_js_storage_text_length, (int which), {
  var s = Module['pulsegymStorage'] || {};
  var text = which == 0   ? (s.folder || "/memory/pulsegym")
             : which == 1 ? (s.reason || "")
                          : (s.storePage || "");
  return lengthBytesUTF8(text) + 1;
});

EM_JS(void, pulsegym_js_keep_nothing, (const char* why), {
  if (Module['pulsegymKeepNothing']) Module['pulsegymKeepNothing'](UTF8ToString(why));
});

EM_JS(void, pulsegym_js_notice, (const char* text), {
  if (Module['pulsegymNotice']) Module['pulsegymNotice'](UTF8ToString(text));
});

EM_JS(void, pulsegym_js_sync, (), {
  if (Module['pulsegymSync']) Module['pulsegymSync']();
});

EM_JS(void, pulsegym_js_flush_now, (), {
  if (Module['pulsegymFlushNow']) Module['pulsegymFlushNow']();
});

EM_JS(void, pulsegym_js_started, (), {
  if (Module['pulsegymStarted']) Module['pulsegymStarted']();
});

EM_JS(void, pulsegym_js_first_frame, (double programSeconds), {
  if (Module['pulsegymFirstFrame']) Module['pulsegymFirstFrame'](programSeconds);
});

EM_JS(void, pulsegym_js_stopped, (), {
  if (Module['pulsegymNotice']) Module['pulsegymNotice']('The game has stopped. Reload the page to play on.');
});

EM_JS(void, pulsegym_js_vibrate, (int first, int pause, int second), {
  try {
    if (!navigator.vibrate) return;
    navigator.vibrate(second > 0 ? [ first, pause, second ] : first);
  } catch (e) {
  }
});

EM_JS(int, pulsegym_js_open_link, (const char* url),
      { return Module['pulsegymOpenLink'] ? (Module['pulsegymOpenLink'](UTF8ToString(url)) ? 1 : 0) : 0; });

EM_JS(int, pulsegym_js_question_length, (),
      { return lengthBytesUTF8(String(Module['pulsegymQuestion'] || "")) + 1; });

EM_JS(void, pulsegym_js_question, (char* out, int size),
      { stringToUTF8(String(Module['pulsegymQuestion'] || ""), out, size); });

EM_JS(void, pulsegym_js_answer, (const char* text), { Module['pulsegymAnswer'] = UTF8ToString(text); });

EM_JS(void, pulsegym_js_timing, (const char* text), { Module['pulsegymTimingText'] = UTF8ToString(text); });

EM_JS(int, pulsegym_js_canvas_size, (int* width, int* height), {
  var canvas = Module['canvas'];
  if (!canvas) return 0;
  var rect = canvas.getBoundingClientRect();
  HEAP32[width >> 2] = Math.round(rect.width);
  HEAP32[height >> 2] = Math.round(rect.height);
  return 1;
});

namespace engine {
namespace {

enum class PageText { SaveFolder = 0, StorageProblem = 1, StorePage = 2 };

std::string ReadPageText(PageText which) {
  const int size = pulsegym_js_storage_text_length(static_cast<int>(which));
  std::vector<char> text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  pulsegym_js_storage_text(static_cast<int>(which), text.data(), static_cast<int>(text.size()));
  return text.data();
}

// The browser paces the frames (one per animation frame); the pacer's own cap sits far above any
// display's rate, so it only measures and never waits (a wait in a page would spin the CPU).
constexpr double kBrowserPacedRate = 1000.0;

struct PageState {
  // Declared in this order so that, were the state ever destroyed, the window would go first.
  std::shared_ptr<void> owner;
  std::unique_ptr<WindowRunner> window;
  WebPage::QueryHandler query;
  std::unique_ptr<SyncedPrefs> prefs;
  bool hidden = false;
  bool backPending = false;
  bool firstFrameShown = false;
  bool syncFailing = false;
};

PageState& State() {
  static PageState state;
  return state;
}

Application* RunningApp() {
  Application* app = Application::Current();
  return app && app->HasRun() ? app : nullptr;
}

void StepFrame() {
  PageState& s = State();
  if (s.backPending) {
    s.backPending = false;
    if (EventSystem* events = EventSystem::Current()) events->PressBack();
  }
  if (!s.window->Step()) {
    emscripten_cancel_main_loop();
    Prefs::Save();
    WebPage::RequestSync();
    Log::Info("web: the game has ended; the page runs no more frames");
    pulsegym_js_stopped();
    return;
  }
  if (!s.firstFrameShown && s.window->Platform() && s.window->Platform()->FramesDrawn() > 0) {
    s.firstFrameShown = true;
    pulsegym_js_first_frame(s.window->Timing().firstFrameSeconds);
  }
}

void Vibrate(HapticType type) {
  switch (type) {
    case HapticType::Selection:
      pulsegym_js_vibrate(10, 0, 0);
      break;
    case HapticType::LightImpact:
    case HapticType::SoftImpact:
      pulsegym_js_vibrate(15, 0, 0);
      break;
    case HapticType::MediumImpact:
      pulsegym_js_vibrate(25, 0, 0);
      break;
    case HapticType::HeavyImpact:
    case HapticType::RigidImpact:
      pulsegym_js_vibrate(40, 0, 0);
      break;
    case HapticType::Success:
      pulsegym_js_vibrate(15, 60, 15);
      break;
    case HapticType::Warning:
      pulsegym_js_vibrate(30, 60, 30);
      break;
    case HapticType::Failure:
      pulsegym_js_vibrate(50, 80, 50);
      break;
  }
}

// The save is kept only once the browser holds it: the folder goes back after every save.
void WatchSaves() {
  PageState& s = State();
  if (s.prefs || !Prefs::HasStore()) return;
  s.prefs = std::make_unique<SyncedPrefs>(Prefs::Store(), [] { WebPage::RequestSync(); });
  Prefs::Use(s.prefs.get());
}

}  // namespace

std::filesystem::path WebPage::SaveFolder() {
  return ReadPageText(PageText::SaveFolder);
}

bool WebPage::SaveIsKept() {
  return pulsegym_js_save_kept() != 0;
}

std::string WebPage::StorageProblem() {
  return ReadPageText(PageText::StorageProblem);
}

void WebPage::KeepNothing(const std::string& why) {
  pulsegym_js_keep_nothing(why.c_str());
}

void WebPage::Notice(const std::string& text) {
  pulsegym_js_notice(text.c_str());
}

std::string WebPage::StorePage() {
  return ReadPageText(PageText::StorePage);
}

WindowOptions WebPage::CanvasWindow(std::chrono::steady_clock::time_point programStart) {
  WindowOptions options;
  int width = 0;
  int height = 0;
  // The canvas is as large as the page lets it be; the game letterboxes itself inside it.
  if (pulsegym_js_canvas_size(&width, &height) && width > 0 && height > 0) {
    options.width = width;
    options.height = height;
  }
  options.rememberSize = false;
  options.framesPerSecond = kBrowserPacedRate;
  options.programStart = programStart;
  return options;
}

void WebPage::Run(std::unique_ptr<WindowRunner> window, std::shared_ptr<void> owner, QueryHandler query) {
  PageState& s = State();
  s.owner = std::move(owner);
  s.window = std::move(window);
  s.query = std::move(query);
  WatchSaves();
  Haptics::SetRumble(Vibrate);
  // The page's own focus handling replaces SDL's: a hidden page runs no frames, so an SDL event
  // queued at that moment would reach the game only after it came back, too late to save.
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
  if (SaveIsKept()) {
    Log::Info("web: the save is kept in the browser's storage (" + SaveFolder().string() + ")");
    // The store the game just opened (a new save, or one moved aside as damaged) is kept at once.
    RequestSync();
  } else {
    Log::Warning("web: the progress is not kept: " + StorageProblem() +
                 "; the game plays, and its progress is gone when the page closes");
  }
  pulsegym_js_started();
  emscripten_set_main_loop(StepFrame, 0, 1);
  // Not reached: the browser's loop owns the rest of the program's life.
  std::abort();
}

void WebPage::RequestSync() {
  if (SaveIsKept()) pulsegym_js_sync();
}

bool WebPage::OpenLink(const std::string& url) {
  return pulsegym_js_open_link(url.c_str()) != 0;
}

}  // namespace engine

// Called by the page (web/pre.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void pulsegym_page_visibility(int visible) {
  using namespace engine;
  PageState& s = State();
  Application* app = RunningApp();
  if (!app) return;
  if (!visible) {
    if (s.hidden) return;
    s.hidden = true;
    // As a phone app hears it: focus goes (LeaveGame, then ShutDown saves), then the pause (saves
    // again); both reach the store before the browser may freeze or close the page.
    if (app->HasFocus()) app->SetFocus(false);
    app->SetPause(true);
    if (WebPage::SaveIsKept()) pulsegym_js_flush_now();
    return;
  }
  if (!s.hidden) return;
  s.hidden = false;
  app->SetPause(false);
  if (!app->HasFocus()) app->SetFocus(true);
}

EMSCRIPTEN_KEEPALIVE void pulsegym_page_focus(int focused) {
  using namespace engine;
  Application* app = RunningApp();
  if (!app || State().hidden) return;
  if (!focused && app->HasFocus()) {
    app->SetFocus(false);
    WebPage::RequestSync();
  } else if (focused && !app->HasFocus()) {
    app->SetFocus(true);
  }
}

// Played on the next frame, inside the frame's order like Escape.
EMSCRIPTEN_KEEPALIVE void pulsegym_page_back() {
  engine::State().backPending = true;
}

EMSCRIPTEN_KEEPALIVE void pulsegym_page_sync_result(int ok, int quota) {
  using namespace engine;
  PageState& s = State();
  if (ok) {
    if (s.syncFailing) Log::Info("web: the browser keeps the save again");
    s.syncFailing = false;
    return;
  }
  // Logged once per run of failures; the game goes on, and every later save tries again.
  if (!s.syncFailing) {
    Log::Error(quota ? "web: the browser's storage is full; the latest progress is not kept"
                     : "web: the browser did not take the save; the latest progress is not kept");
  }
  s.syncFailing = true;
}

// The frames run so far, as --timing prints them on a desktop.
EMSCRIPTEN_KEEPALIVE void pulsegym_page_timing() {
  engine::PageState& s = engine::State();
  pulsegym_js_timing(s.window ? s.window->Timing().Describe().c_str() : "");
}

EMSCRIPTEN_KEEPALIVE void pulsegym_page_query() {
  using namespace engine;
  PageState& s = State();
  const int size = pulsegym_js_question_length();
  std::vector<char> question(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  pulsegym_js_question(question.data(), static_cast<int>(question.size()));
  const std::string answer = s.query ? s.query(question.data()) : std::string();
  pulsegym_js_answer(answer.c_str());
}
}

#endif
