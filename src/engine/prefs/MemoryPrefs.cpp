/*
 * Keeps every setting in one map of variants: the getters share the Get template, which picks the
 * alternative by the default's type, while the setters overwrite value and kind together.
 */
#include "engine/prefs/MemoryPrefs.h"

namespace engine {

template <typename T>
T MemoryPrefs::Get(const std::string& key, const T& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // Kinds are never converted: after SetInt("volume", 5), GetFloat("volume", 1.0f) finds no float
  // and returns 1.0f.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

int MemoryPrefs::GetInt(const std::string& key, int defaultValue) const {
  return Get(key, defaultValue);
}

float MemoryPrefs::GetFloat(const std::string& key, float defaultValue) const {
  return Get(key, defaultValue);
}

std::string MemoryPrefs::GetString(const std::string& key, const std::string& defaultValue) const {
  return Get(key, defaultValue);
}

void MemoryPrefs::SetInt(const std::string& key, int value) {
  values_[key] = value;
}
void MemoryPrefs::SetFloat(const std::string& key, float value) {
  values_[key] = value;
}
void MemoryPrefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
}
bool MemoryPrefs::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}
void MemoryPrefs::DeleteKey(const std::string& key) {
  // Erasing an absent key does nothing; erasing a present one invalidates pointers to its value,
  // such as those SqlitePrefs caches in found_.
  values_.erase(key);
}
void MemoryPrefs::DeleteAll() {
  values_.clear();
}

}  // namespace engine
