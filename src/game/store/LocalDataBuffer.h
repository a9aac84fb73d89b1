#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// A write-back cache over the stored settings, one map per value type. Reads fall back to the
// stored settings (and cache what they find); writes stay in the cache until SaveAll.
class LocalDataBuffer {
 public:
  static int GetInt(const std::string& key, int defaultValue);
  static float GetFloat(const std::string& key, float defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static bool GetBool(const std::string& key, bool defaultValue);
  static double GetDouble(const std::string& key, double defaultValue);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static void SetBool(const std::string& key, bool value);
  static void SetDouble(const std::string& key, double value);
  static bool HasKey(const std::string& key);
  // Writes every cached value to the stored settings (int, bool, float, string, double) and makes
  // the stored settings durable. False when that failed (the values stay pending in the store).
  static bool SaveAll();
  static void DeleteAll();
  // What a read of `key` would return, as text, from whichever map holds it (int, bool, float,
  // string, double), else from the stored settings; nothing when the key is nowhere.
  static std::optional<std::string> TextOf(const std::string& key);

  // Text form of a stored double: 15 significant digits, exponent form for large and tiny values,
  // always with a '.' decimal point whatever the user's locale.
  static std::string FormatDouble(double value);
  static std::optional<double> ParseDouble(std::string_view text);

 private:
  struct Maps {
    std::map<std::string, int> intDic;
    std::map<std::string, float> floatDic;
    std::map<std::string, std::string> stringDic;
    std::map<std::string, bool> boolDic;
    std::map<std::string, double> doubleDic;
  };
  static Maps& Buffer();
  static inline std::optional<Maps> maps;
};
