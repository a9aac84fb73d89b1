/*
 * Keeps a run's analytics events and app activations in memory and, when an output path is set,
 * appends each as one line of JSON. Init only notes a request and makes sure the application has a
 * pump; Pump completes the request on a later frame and then calls back. Until an initialisation
 * has succeeded, the logging calls are refused. The run's data sits in one RunState, which the run
 * reset replaces whole, while the output path stays set.
 */
#include "engine/platform/AppEvents.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/AppendFile.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct RunState {
  bool initialized = false;
  bool pending = false;
  bool initFails = false;
  std::int64_t requestedFrame = 0;
  std::function<void()> onInitComplete;
  std::function<void(bool)> onVisibility;
  std::vector<AppEvent> sent;
  int activations = 0;
};

std::filesystem::path outputFile;
RunState runState;
bool resetRegistered = false;

// Touched at the first use in a run, so the next run starts with an uninitialised service.
RunState& State() {
  if (!resetRegistered) {
    resetRegistered = true;
    RunReset::Register([] {
      runState = RunState{};
      // Cleared with the state, so that the first call of the next run registers its own reset.
      resetRegistered = false;
    });
  }
  return runState;
}

class AppEventsPump : public FrameSystem {
 public:
  void Update() override { AppEvents::Pump(); }
};

void EnsurePump() {
  Application* app = Application::Current();
  if (app && !app->GetSystem<AppEventsPump>()) app->AddSystem(std::make_unique<AppEventsPump>());
}

nlohmann::json ToJson(const AppEventParameters& parameters) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : parameters) {
    const std::string& key = name;  // clang 14 cannot capture a structured binding
    std::visit([&object, &key](const auto& v) { object[key] = v; }, value);
  }
  return object;
}

// Takes the line by value because it adds the time to it. The file is opened anew for each line,
// and a failure is only logged: the callers have updated the run's record before they come here.
void Append(nlohmann::json line) {
  if (outputFile.empty()) return;
  line["time"] = Clock::Now().ToString();
  AppendFile out;
  std::string error;
  if (!out.Open(outputFile, error)) {
    Log::Error("analytics: cannot append to " + outputFile.string() + " (" + error +
               "); the event is kept in memory only");
    return;
  }
  // Invalid UTF-8 in a name must not lose the line: it is replaced, not thrown on.
  if (!out.Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n')) {
    Log::Error("analytics: cannot append to " + outputFile.string() + "; the event is kept in memory only");
  }
}

bool RefuseBeforeInit(const char* what) {
  if (State().initialized) return false;
  Log::Error(std::string("analytics: ") + what + " before the service was initialised; dropped");
  return true;
}

}  // namespace

void AppEvents::SetOutputFile(const std::filesystem::path& path) {
  outputFile = path;
  if (path.empty() || !path.has_parent_path()) return;
  std::error_code ec;
  // The error_code overload keeps a failure from throwing. If the file cannot be opened later,
  // Append logs that.
  std::filesystem::create_directories(path.parent_path(), ec);
}

const std::filesystem::path& AppEvents::OutputFile() {
  return outputFile;
}

void AppEvents::Init(std::function<void()> onInitComplete, std::function<void(bool)> onVisibility) {
  RunState& s = State();
  s.onInitComplete = std::move(onInitComplete);
  s.onVisibility = std::move(onVisibility);
  // A pending request keeps its frame, so repeated calls cannot put off its completion. After
  // completion a call starts a new request, even when the service is already initialised.
  if (s.pending) return;
  s.pending = true;
  s.requestedFrame = Time::FrameCount();
  EnsurePump();
}

bool AppEvents::IsInitialized() {
  return State().initialized;
}
bool AppEvents::IsInitPending() {
  return State().pending;
}

void AppEvents::Pump() {
  RunState& s = State();
  // A request made in frame 10 is left alone by a pump in frame 10 and completed by one in frame
  // 11, so the callback never runs in the frame that asked.
  if (!s.pending || Time::FrameCount() == s.requestedFrame) return;
  s.pending = false;
  // A failed attempt also ends the request and runs the callback, so the callback has to ask
  // IsInitialized for the outcome.
  if (!s.initFails) s.initialized = true;
  // The callback may ask again (a retry): take it out first so the new request keeps its own.
  std::function<void()> done = std::move(s.onInitComplete);
  s.onInitComplete = nullptr;
  if (done) done();
}

void AppEvents::ActivateApp() {
  if (RefuseBeforeInit("an activation came")) return;
  ++State().activations;
  Append({{"activate", true}});
}

void AppEvents::LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                            const std::optional<AppEventParameters>& parameters) {
  if (RefuseBeforeInit("an event came")) return;
  State().sent.push_back({name, valueToSum, parameters});
  // A braced list of key and value pairs becomes a JSON object; the optional parts are added only
  // when present, so absent ones leave no null behind.
  nlohmann::json line = {{"event", name}};
  if (valueToSum) line["valueToSum"] = *valueToSum;
  if (parameters) line["parameters"] = ToJson(*parameters);
  Append(std::move(line));
}

const std::vector<AppEvent>& AppEvents::Sent() {
  return State().sent;
}

int AppEvents::Count(const std::string& name) {
  int count = 0;
  for (const AppEvent& e : State().sent) count += e.name == name ? 1 : 0;
  return count;
}

int AppEvents::Activations() {
  return State().activations;
}

void AppEvents::SetInitFails(bool fails) {
  State().initFails = fails;
}

void AppEvents::SimulateVisibility(bool gameShown) {
  if (State().onVisibility) State().onVisibility(gameShown);
}

}  // namespace engine
