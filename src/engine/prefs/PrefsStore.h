#pragma once

#include <optional>
#include <string>

namespace engine {

// The stored settings: a persistent map from string keys to an int, a float or a string.
// Sets change the store's own view at once; Save makes everything set so far durable in one step.
// A read of a key stored with another kind returns the caller's default.
class PrefsStore {
 public:
  enum class Kind { Int = 0, Float = 1, String = 2 };

  virtual ~PrefsStore() = default;

  virtual int GetInt(const std::string& key, int defaultValue) const = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  // The kind a key is stored with, or nothing when it is not stored.
  virtual std::optional<Kind> KindOf(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Returns false (and logs) when the values could not be made durable; the store keeps them in memory.
  virtual bool Save() = 0;
  // Whether the latest Save failed (its changes still pending), and how many Saves failed so far.
  virtual bool SaveFailing() const { return false; }
  virtual int FailedSaves() const { return 0; }
};

// The store the running game reads and writes. The application installs one at boot
// (SQLite in the data folder, or memory in tests) and removes it at shutdown.
class Prefs {
 public:
  static PrefsStore& Store();
  static bool HasStore();
  // Observes `store`; the caller owns it and must Use(nullptr) before destroying it.
  static void Use(PrefsStore* store);

  static int GetInt(const std::string& key, int defaultValue = 0) {
    return Store().GetInt(key, defaultValue);
  }
  static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
    return Store().GetFloat(key, defaultValue);
  }
  static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
    return Store().GetString(key, defaultValue);
  }
  static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
  static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
  static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
  static bool HasKey(const std::string& key) { return Store().HasKey(key); }
  static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static bool Save() { return Store().Save(); }
};

}  // namespace engine
