#pragma once

#include <string>

namespace engine {

// Takes the player to the game's page in the store so they can rate it. Here that is the configured
// store page opened with the system's URL handler; with no page configured it only logs.
class StoreReview {
 public:
  // Only http and https addresses are accepted; anything else is refused with an error line.
  // An empty address clears the page. Kept across runs of the same process.
  static bool SetStorePage(const std::string& url);
  static const std::string& StorePage();
  // Whether a request may start the URL handler. Off unless the windowed game turns it on, so
  // headless runs and tests never launch anything.
  static void SetLaunchEnabled(bool enabled);
  static bool LaunchEnabled();

  // Opens the store page (or logs what it would have done).
  static void RequestReview();
  // Requests made during this run.
  static int RequestCount();

  static bool IsAcceptedUrl(const std::string& url);
};

}  // namespace engine
