#pragma once

// The game's window inside a browser page (WebAssembly builds only). The page (web/pre.js) has
// already mounted the save folder on the browser's storage and loaded it before main started; this
// side hands the frame loop to the browser's animation frames and maps the page's life onto the
// application's:
//   hidden (tab switched, phone locked, page closing)  -> focus lost, then paused: the game saves,
//                                                         then the folder is written back;
//   shown again                                         -> resumed, then focus gained;
//   the window losing / regaining focus while shown     -> focus lost / gained, as on a desktop;
//   the back gesture (a history entry the page keeps)   -> the back key (Escape works as on a desktop);
//   every successful save                               -> the folder written back to the storage.
// Haptics go to navigator.vibrate where the browser has it; the store review opens a new tab.
#ifdef __EMSCRIPTEN__

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/WindowRunner.h"

namespace engine {

class WebPage {
 public:
  // Answers a question the page asks about the running game (tests read the game's state so).
  using QueryHandler = std::function<std::string(const std::string& question)>;

  // Where the game keeps its save: a folder the page keeps in the browser's storage, or, when the
  // browser refused to keep anything (private mode, no IndexedDB, another tab holds the save), a
  // folder in memory that is gone with the page.
  static std::filesystem::path SaveFolder();
  static bool SaveIsKept();
  // Why the save is not kept, in the player's words; empty when it is.
  static std::string StorageProblem();
  // From now on nothing is kept: the game plays on a folder in memory (SaveFolder), the page says
  // why in its notice.
  static void KeepNothing(const std::string& why);
  // A line on the page's notice strip, for the player.
  static void Notice(const std::string& text);
  // The store page the page names (<meta name="pulsegym:store-page">); empty when it names none.
  static std::string StorePage();

  // A window that fills the page's canvas, paced by the browser.
  static WindowOptions CanvasWindow(std::chrono::steady_clock::time_point programStart);

  // Installs the page's hooks and gives the frame loop to the browser: every animation frame runs
  // one frame (WindowRunner::Step); hidden pages get none. Does not return. The page keeps `window`
  // and `owner` (what the window's application lives on, e.g. the game host) for the rest of the
  // program's life: nothing on the caller's stack survives the hand-over to the browser.
  [[noreturn]] static void Run(std::unique_ptr<WindowRunner> window, std::shared_ptr<void> owner,
                               QueryHandler query);

  // Writes the save folder back to the browser's storage. Requests made while a write is under way
  // are folded into one more write after it.
  static void RequestSync();
  // Opens `url` in a new tab; false when the browser blocked it (the page then shows the link).
  static bool OpenLink(const std::string& url);
};

}  // namespace engine

#endif
