#pragma once

#include <map>
#include <string>
#include <variant>

#include "engine/prefs/PrefsStore.h"

namespace engine {

// Stored settings that live only as long as the object: the backend for tests and the fallback when no
// file can be used. Save always succeeds because there is nothing to make durable.
class MemoryPrefs : public PrefsStore {
 public:
  // The alternative's index is the value's Kind.
  using Value = std::variant<int, float, std::string>;

  static Kind KindOf(const Value& value) { return static_cast<Kind>(value.index()); }
  std::optional<Kind> KindOf(const std::string& key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return KindOf(it->second);
  }

  int GetInt(const std::string& key, int defaultValue) const override;
  float GetFloat(const std::string& key, float defaultValue) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  bool Save() override { return true; }

  // Every value by key, in key order. The reference stays valid for the object's lifetime; the
  // contents change with every Set or Delete.
  const std::map<std::string, Value>& Values() const { return values_; }

 private:
  template <typename T>
  T Get(const std::string& key, const T& defaultValue) const;

  std::map<std::string, Value> values_;
};

}  // namespace engine
