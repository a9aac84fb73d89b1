#pragma once

#include <string>

// Reads and writes the stored settings at once (no cache). Used for the balances, the sound
// switches, the ad-removal flag and the rating bookkeeping. A write is on disk within a second: it
// asks the buffer's driver for a save.
class LocalSave {
 public:
  static int GetInt(const std::string& key, int defaultValue);
  static float GetFloat(const std::string& key, float defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static bool GetBool(const std::string& key, bool defaultValue);
  static bool HasKey(const std::string& key);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static void SetBool(const std::string& key, bool value);
  static void DeleteAll();
};
