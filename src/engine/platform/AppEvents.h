#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A parameter value of an analytics event: text or a whole number.
using AppEventValue = std::variant<std::string, int>;
// Parameters by key; ordered, so a written line always lists them the same way.
using AppEventParameters = std::map<std::string, AppEventValue>;

struct AppEvent {
  std::string name;
  std::optional<double> valueToSum;
  std::optional<AppEventParameters> parameters;
};

// The analytics service: events with optional parameters, and app activations. Each goes into this
// run's record (for tests and the script runner) and, when an output file is set, as one JSON line
// appended to it. Like the real service it must be initialised first, and initialisation completes
// on a later frame, so whoever sends early has to keep its events until then.
class AppEvents {
 public:
  // Where events are appended (analytics.jsonl in the data folder). Empty: the record only.
  // Kept across runs of the same process.
  static void SetOutputFile(const std::filesystem::path& path);
  static const std::filesystem::path& OutputFile();

  // Asks for initialisation; it completes on the next frame, then `onInitComplete` runs on the main
  // thread. `onVisibility` is told when the service's own interface hides (false) or shows (true) the
  // game. Asking again while a request is pending only replaces the callbacks.
  static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onVisibility);
  static bool IsInitialized();
  static bool IsInitPending();

  // Only once initialised; otherwise the call is refused with an error line and nothing is recorded.
  static void ActivateApp();
  static void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                          const std::optional<AppEventParameters>& parameters);

  // This run's record.
  static const std::vector<AppEvent>& Sent();
  static int Count(const std::string& name);
  static int Activations();

  // Completes a due initialisation. The frame's pump calls it; tests without a frame loop may too.
  static void Pump();

  // Test controls: the next initialisations fail (until turned off); the service hides or shows the game.
  static void SetInitFails(bool fails);
  static void SimulateVisibility(bool gameShown);
};

}  // namespace engine
