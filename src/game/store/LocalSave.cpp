/*
 * Reads and writes Prefs directly, without the LocalDataBuffer maps. A setter changes Prefs at
 * once and then asks the driver for a save; that save ends in Prefs::Save, which covers these
 * values too. While no driver exists the request does nothing, and the value waits for a later
 * save.
 */
#include "game/store/LocalSave.h"

#include "engine/prefs/PrefsStore.h"
#include "game/store/LocalDataBufferDriver.h"

using engine::Prefs;

int LocalSave::GetInt(const std::string& key, int defaultValue) {
  return Prefs::GetInt(key, defaultValue);
}
float LocalSave::GetFloat(const std::string& key, float defaultValue) {
  return Prefs::GetFloat(key, defaultValue);
}
std::string LocalSave::GetString(const std::string& key, const std::string& defaultValue) {
  return Prefs::GetString(key, defaultValue);
}
bool LocalSave::GetBool(const std::string& key, bool defaultValue) {
  // The default is turned into the stored form, so it goes through the same test as a stored
  // value.
  return Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}
bool LocalSave::HasKey(const std::string& key) {
  return Prefs::HasKey(key);
}
void LocalSave::SetInt(const std::string& key, int value) {
  Prefs::SetInt(key, value);
  LocalDataBufferDriver::RequestSave();
}
void LocalSave::SetFloat(const std::string& key, float value) {
  Prefs::SetFloat(key, value);
  LocalDataBufferDriver::RequestSave();
}
void LocalSave::SetString(const std::string& key, const std::string& value) {
  Prefs::SetString(key, value);
  LocalDataBufferDriver::RequestSave();
}
void LocalSave::SetBool(const std::string& key, bool value) {
  Prefs::SetInt(key, value ? 1 : 0);
  LocalDataBufferDriver::RequestSave();
}
void LocalSave::DeleteAll() {
  Prefs::DeleteAll();
}
