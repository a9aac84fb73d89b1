#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace engine {

// The stored settings as the game sees them, passed through to the real store; after every Save
// that made the values durable, `onSaved` runs (in a browser: the save folder is written back to
// the browser's storage, which the file system under SQLite does not do by itself).
class SyncedPrefs final : public PrefsStore {
 public:
  // Observes `inner`, which must outlive this store.
  SyncedPrefs(PrefsStore& inner, std::function<void()> onSaved)
      : inner_(inner), onSaved_(std::move(onSaved)) {}

  int GetInt(const std::string& key, int defaultValue) const override {
    return inner_.GetInt(key, defaultValue);
  }
  float GetFloat(const std::string& key, float defaultValue) const override {
    return inner_.GetFloat(key, defaultValue);
  }
  std::string GetString(const std::string& key, const std::string& defaultValue) const override {
    return inner_.GetString(key, defaultValue);
  }
  void SetInt(const std::string& key, int value) override { inner_.SetInt(key, value); }
  void SetFloat(const std::string& key, float value) override { inner_.SetFloat(key, value); }
  void SetString(const std::string& key, const std::string& value) override { inner_.SetString(key, value); }
  bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
  std::optional<Kind> KindOf(const std::string& key) const override { return inner_.KindOf(key); }
  void DeleteKey(const std::string& key) override { inner_.DeleteKey(key); }
  void DeleteAll() override { inner_.DeleteAll(); }
  bool Save() override {
    const bool saved = inner_.Save();
    if (saved && onSaved_) onSaved_();
    return saved;
  }
  bool SaveFailing() const override { return inner_.SaveFailing(); }
  int FailedSaves() const override { return inner_.FailedSaves(); }

 private:
  PrefsStore& inner_;
  std::function<void()> onSaved_;
};

}  // namespace engine
