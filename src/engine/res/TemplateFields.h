#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TemplateBuilder;

// Read access to the fields of one component entry of a template, for the component's reader.
// Every getter returns the fallback when the field is absent, and also when it holds the wrong kind
// of value (that is logged with the template's path). Fields no getter asked for are reported by
// the template as unknown. Valid only during the reader's call.
class TemplateFields {
 public:
  bool Has(std::string_view key) const;
  std::string GetString(std::string_view key, std::string fallback = {}) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  int GetInt(std::string_view key, int fallback = 0) const;
  bool GetBool(std::string_view key, bool fallback = false) const;
  // [x, y] / [x, y, z].
  Vec2 GetVec2(std::string_view key, Vec2 fallback = {}) const;
  Vec3 GetVec3(std::string_view key, Vec3 fallback = {}) const;
  // "RRGGBBAA" or "RRGGBB" hex text (a leading "#" allowed), or [r, g, b] / [r, g, b, a] in 0..1.
  Color GetColor(std::string_view key, Color fallback = Color::White()) const;
  std::vector<std::string> GetStringList(std::string_view key) const;
  std::vector<float> GetFloatList(std::string_view key) const;
  // A nested object (or each object of a list) read the same way; their own fields are not checked.
  TemplateFields GetObject(std::string_view key) const;
  std::vector<TemplateFields> GetObjectList(std::string_view key) const;
  // The field written back as JSON text (empty when absent), for readers with nested formats of
  // their own (animation clips, particle settings). Counts as read.
  std::string GetJsonText(std::string_view key) const;

  std::vector<std::string> Keys() const;
  const std::string& TemplatePath() const;
  // Logs an error naming the template, for readers that find a value they cannot use.
  void LogError(std::string_view message) const;

  // Field keys that no getter asked for, in the order they are written.
  std::vector<std::string> Unread() const;

 private:
  friend struct TemplateBuilder;
  TemplateFields(const void* node, std::string templatePath, std::set<std::string, std::less<>> ignored);
  const void* Field(std::string_view key) const;
  void LogWrongKind(std::string_view key, std::string_view expected) const;

  const void* node_ = nullptr;  // the component's JSON object
  std::shared_ptr<const std::string> templatePath_;
  std::shared_ptr<std::set<std::string, std::less<>>> read_;
};

}  // namespace engine
