#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

// A tree of objects read from a JSON resource. Each object entry may hold "name", "active",
// "layer", "rect" {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}, "transform"
// {localPosition, localRotation, localScale}, "components" [{"type": registered name, fields…}]
// and "children" [entries]. Instantiating builds live objects; every Awake runs after the whole
// tree exists. Unknown keys, component types and fields are logged with the template's path the
// first time the template is instantiated, and skipped.
class Template {
 public:
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  // Objects and lists nested in each other deeper than this refuse the template.
  static constexpr int kMaxDepth = 256;

  // Null (logged) when the text is not JSON (any reading error, a number too large for a double
  // included), nests deeper than kMaxDepth or its top is not an object.
  static std::unique_ptr<Template> Parse(std::string_view jsonText, std::string path);

  // The resource path it was loaded from ("Prefab/UI/PeopleItem").
  const std::string& path() const { return path_; }
  // The last part of the path; also the name of an instance whose root entry names none.
  const std::string& name() const { return name_; }

  // Builds the tree under `parent` (a root of the active scene when null), keeping the root
  // entry's local fields. Null when there is no scene.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  // The same, with the root placed at a scene position and rotation (degrees about z).
  GameObject* Instantiate(Vec3 position, float rotation, Transform* parent) const;

 private:
  struct Impl;
  Template(std::unique_ptr<Impl> impl, std::string path);

  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::string name_;
  mutable bool reported_ = false;
};

}  // namespace engine
