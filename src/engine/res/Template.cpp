/*
 * Parses a template's JSON once and builds live objects from it as often as asked. Parse refuses
 * text that is not valid JSON, is nested too deeply or has no object at the top. Instantiate walks
 * the kept tree with TemplateBuilder, which creates an object per entry, fills its transform, adds
 * components through ComponentRegistry and then builds the children. A component's reader sees its
 * entry as TemplateFields, a view into the tree that notes which keys were asked for, so that the
 * rest can be reported as unknown. A mistake in one entry is logged and skipped, and the build
 * goes on.
 */
#include "engine/res/Template.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/TemplateFields.h"

namespace engine {

using Json = nlohmann::ordered_json;

namespace {

// TemplateFields holds its node as const void*, so whatever is stored there must point to a Json
// of exactly this type.
const Json& AsJson(const void* node) {
  return *static_cast<const Json*>(node);
}

void LogTemplateError(const std::string& path, std::string_view message) {
  Log::Error("template \"" + path + "\": " + std::string(message));
}

// Only a number a float can hold: a larger one would turn into garbage (or worse) on the way.
std::optional<float> Number(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  const double value = j.get<double>();
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<int> WholeNumber(const Json& j) {
  // Unsigned values come first because is_number_integer is true for them too, and reading a huge
  // one as int64 could wrap. 4294967296 is above 2147483647 and is refused, where a bare cast
  // could give 0. A number written as 3.0 is stored as floating point and is refused as well.
  if (j.is_number_unsigned()) {
    const auto value = j.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  if (!j.is_number_integer()) return std::nullopt;
  const auto value = j.get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

// [x, y] or [x, y, z]; a missing z keeps the fallback's.
std::optional<Vec3> Vector(const Json& j, Vec3 fallback, std::size_t minCount) {
  // The upper limit also keeps the loop inside the three slots of v.
  if (!j.is_array() || j.size() < minCount || j.size() > 3) return std::nullopt;
  float v[3] = {fallback.x, fallback.y, fallback.z};
  for (std::size_t i = 0; i < j.size(); ++i) {
    auto n = Number(j[i]);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  return Vec3{v[0], v[1], v[2]};
}

// Two hex digits make one channel, scaled to 0..1: "#FF8000" gives 1, 128/255 (about 0.5) and 0.
// With six digits the alpha stays 1.
std::optional<Color> HexColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    char pair[3] = {text[2 * i], text[2 * i + 1], 0};
    char* end = nullptr;
    const long byte = std::strtol(pair, &end, 16);
    // strtol stops at the first character it cannot use, so "0G" ends one short and the whole
    // colour is refused.
    if (end != pair + 2) return std::nullopt;
    channels[i] = static_cast<float>(byte) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

// ---- TemplateFields ----

TemplateFields::TemplateFields(const void* node, std::string templatePath,
                               std::set<std::string, std::less<>> ignored)
    : node_(node),
      templatePath_(std::make_shared<const std::string>(std::move(templatePath))),
      read_(std::make_shared<std::set<std::string, std::less<>>>(std::move(ignored))) {}

// Gives a pointer into the template's tree, or null when the key is absent; the getters below go
// through here.
const void* TemplateFields::Field(std::string_view key) const {
  const Json& node = AsJson(node_);
  auto found = node.find(std::string(key));
  if (found == node.end()) return nullptr;
  // Noted even before the value's kind is checked, so a field of the wrong kind is not also
  // reported as unknown. Copies of this object share the set, so a read through one counts for
  // all.
  read_->insert(std::string(key));
  return &*found;
}

void TemplateFields::LogWrongKind(std::string_view key, std::string_view expected) const {
  LogError("the field \"" + std::string(key) + "\" should be " + std::string(expected));
}

// Does not note the key as read: a field that is only tested with Has still appears in Unread.
bool TemplateFields::Has(std::string_view key) const {
  return AsJson(node_).contains(std::string(key));
}

// The single-value getters share this pattern: an absent key gives the fallback silently, a value
// of the wrong kind gives it with a log line.
std::string TemplateFields::GetString(std::string_view key, std::string fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  if (!AsJson(f).is_string()) {
    LogWrongKind(key, "a text");
    return fallback;
  }
  return AsJson(f).get<std::string>();
}

float TemplateFields::GetFloat(std::string_view key, float fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  if (auto n = Number(AsJson(f))) return *n;
  LogWrongKind(key, "a number");
  return fallback;
}

int TemplateFields::GetInt(std::string_view key, int fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  if (auto n = WholeNumber(AsJson(f))) return *n;
  LogWrongKind(key, "a whole number");
  return fallback;
}

bool TemplateFields::GetBool(std::string_view key, bool fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  if (!AsJson(f).is_boolean()) {
    LogWrongKind(key, "true or false");
    return fallback;
  }
  return AsJson(f).get<bool>();
}

Vec2 TemplateFields::GetVec2(std::string_view key, Vec2 fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  const Json& j = AsJson(f);
  // The size is checked here because Vector alone would also accept three numbers.
  if (j.is_array() && j.size() == 2) {
    if (auto v = Vector(j, {}, 2)) return v->xy();
  }
  LogWrongKind(key, "[x, y]");
  return fallback;
}

Vec3 TemplateFields::GetVec3(std::string_view key, Vec3 fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  // With [1, 2] the result is 1, 2 and the fallback's z.
  if (auto v = Vector(AsJson(f), fallback, 2)) return *v;
  LogWrongKind(key, "[x, y] or [x, y, z]");
  return fallback;
}

Color TemplateFields::GetColor(std::string_view key, Color fallback) const {
  const void* f = Field(key);
  if (!f) return fallback;
  const Json& j = AsJson(f);
  if (j.is_string()) {
    if (auto c = HexColor(j.get<std::string>())) return *c;
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Starting from ones makes a list of three numbers opaque. Numbers are taken as they are,
    // without limiting them to 0..1.
    float ch[4] = {1, 1, 1, 1};
    bool ok = true;
    for (std::size_t i = 0; i < j.size() && ok; ++i) {
      auto n = Number(j[i]);
      ok = n.has_value();
      if (ok) ch[i] = *n;
    }
    if (ok) return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  LogWrongKind(key, "a colour (\"RRGGBBAA\" or [r, g, b, a])");
  return fallback;
}

std::vector<std::string> TemplateFields::GetStringList(std::string_view key) const {
  std::vector<std::string> out;
  const void* f = Field(key);
  if (!f) return out;
  const Json& j = AsJson(f);
  // One wrong element drops the whole list, so a caller does not get a list whose positions have
  // shifted. The other list getters do the same.
  if (!j.is_array() || !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_string(); })) {
    LogWrongKind(key, "a list of texts");
    return out;
  }
  for (const Json& e : j) out.push_back(e.get<std::string>());
  return out;
}

std::vector<float> TemplateFields::GetFloatList(std::string_view key) const {
  std::vector<float> out;
  const void* f = Field(key);
  if (!f) return out;
  const Json& j = AsJson(f);
  if (!j.is_array() ||
      !std::all_of(j.begin(), j.end(), [](const Json& e) { return Number(e).has_value(); })) {
    LogWrongKind(key, "a list of numbers");
    return out;
  }
  // Number cannot come back empty here, since the check above has tried each element.
  for (const Json& e : j) out.push_back(*Number(e));
  return out;
}

TemplateFields TemplateFields::GetObject(std::string_view key) const {
  // Static, because the view returned for an absent object points at it and may be kept after this
  // call.
  static const Json empty = Json::object();
  const void* f = Field(key);
  if (f && !AsJson(f).is_object()) {
    LogWrongKind(key, "an object");
    f = nullptr;
  }
  // The nested view starts with its own empty set of read keys. Unread on the outer view therefore
  // does not look inside it; a reader that wants unknown nested keys reported must ask the nested
  // view.
  return TemplateFields(f ? f : &empty, *templatePath_, {});
}

std::vector<TemplateFields> TemplateFields::GetObjectList(std::string_view key) const {
  std::vector<TemplateFields> out;
  const void* f = Field(key);
  if (!f) return out;
  const Json& j = AsJson(f);
  if (!j.is_array() || !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_object(); })) {
    LogWrongKind(key, "a list of objects");
    return out;
  }
  // The views point at elements inside the tree, not at copies, so they need the template to stay
  // alive.
  for (const Json& e : j) out.push_back(TemplateFields(&e, *templatePath_, {}));
  return out;
}

std::string TemplateFields::GetJsonText(std::string_view key) const {
  const void* f = Field(key);
  // An absent key gives an empty string, while a JSON null gives the text null, so the two can be
  // told apart.
  return f ? AsJson(f).dump() : std::string();
}

std::vector<std::string> TemplateFields::Keys() const {
  std::vector<std::string> keys;
  // Keys come in the order of the file, which ordered_json keeps. Listing them does not mark them
  // as read.
  for (const auto& [key, value] : AsJson(node_).items()) keys.push_back(key);
  return keys;
}

const std::string& TemplateFields::TemplatePath() const {
  return *templatePath_;
}

void TemplateFields::LogError(std::string_view message) const {
  LogTemplateError(*templatePath_, message);
}

// Meaningful only after the reader has run, since before that nearly everything counts as unread.
// Keys handed to the constructor as ignored are in the set from the start.
std::vector<std::string> TemplateFields::Unread() const {
  std::vector<std::string> unread;
  for (const auto& [key, value] : AsJson(node_).items()) {
    if (!read_->contains(key)) unread.push_back(key);
  }
  return unread;
}

// ---- Template ----

struct Template::Impl {
  // Each TemplateFields made during a build points into this tree, so it must stay unchanged while
  // readers run.
  Json root;
};

// Builds live objects from the entries of one template.
struct TemplateBuilder {
  // References to the template's own path and name, so a builder must not outlive its template.
  const std::string& path;
  const std::string& templateName;
  bool report;

  // The one place where `report` is heeded. What a reader logs through TemplateFields does not
  // pass here and is logged in each build.
  void Problem(std::string_view message) const {
    if (report) LogTemplateError(path, message);
  }

  static bool Known(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }

  void ReadRect(const Json& rect, Transform& t, const std::string& where) const {
    if (!rect.is_object()) return Problem("\"rect\" of \"" + where + "\" is not an object");
    for (const auto& [key, value] : rect.items()) {
      // Picks the member to fill by key, so a new rect field needs a line here and one in
      // ComponentRegistry::RectKeys.
      Vec2* field = key == "anchorMin"          ? &t.anchorMin
                    : key == "anchorMax"        ? &t.anchorMax
                    : key == "pivot"            ? &t.pivot
                    : key == "anchoredPosition" ? &t.anchoredPosition
                    : key == "sizeDelta"        ? &t.sizeDelta
                                                : nullptr;
      if (!field) {
        Problem("unknown rect field \"" + key + "\" on \"" + where + "\"");
        continue;
      }
      // The size test refuses three numbers, and Vector refuses an object that happens to have two
      // entries. On failure the transform keeps the value it had.
      if (auto v = value.size() == 2 ? Vector(value, {}, 2) : std::nullopt) {
        *field = v->xy();
      } else {
        Problem("rect field \"" + key + "\" of \"" + where + "\" should be [x, y]");
      }
    }
  }

  void ReadTransform(const Json& tr, Transform& t, const std::string& where) const {
    if (!tr.is_object()) return Problem("\"transform\" of \"" + where + "\" is not an object");
    for (const auto& [key, value] : tr.items()) {
      // Handled apart from the others because it is a single number, not a vector.
      if (key == "localRotation") {
        if (auto n = Number(value)) {
          t.localRotation = *n;
        } else {
          Problem("\"localRotation\" of \"" + where + "\" should be a number");
        }
        continue;
      }
      Vec3* field = key == "localPosition" ? &t.localPosition : key == "localScale" ? &t.localScale : nullptr;
      if (!field) {
        Problem("unknown transform field \"" + key + "\" on \"" + where + "\"");
        continue;
      }
      // The field's present value is the fallback, so "localScale": [2, 2] changes x and y and
      // leaves z alone.
      if (auto v = Vector(value, *field, 2)) {
        *field = *v;
      } else {
        Problem("transform field \"" + key + "\" of \"" + where + "\" should be [x, y] or [x, y, z]");
      }
    }
  }

  void AddComponents(const Json& list, GameObject& object, const std::string& where) const {
    if (!list.is_array()) return Problem("\"components\" of \"" + where + "\" is not a list");
    for (const Json& entry : list) {
      // The contains test has to come before the [] access, which on a const Json must not be used
      // with a missing key.
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        Problem("a component of \"" + where + "\" has no \"type\"");
        continue;
      }
      const std::string type = entry["type"].get<std::string>();
      const ComponentRegistry::Entry* registered = ComponentRegistry::Find(type);
      if (!registered) {
        Problem("unknown component type \"" + type + "\" on \"" + where + "\"");
        continue;
      }
      // Calling an empty std::function would throw, so an entry without a factory is treated like
      // one whose factory gave nothing.
      std::unique_ptr<Component> made = registered->factory ? registered->factory() : nullptr;
      if (!made) {
        Problem("component type \"" + type + "\" could not be created on \"" + where + "\"");
        continue;
      }
      // Ownership passes to the object before the reader runs, so the reader works on a component
      // that is already attached.
      Component* component = object.AddComponent(std::move(made));
      // "type" has been used above and is passed as ignored; otherwise each component would report
      // it as unknown.
      TemplateFields fields(&entry, path, {"type"});
      if (registered->reader) registered->reader(*component, fields);
      // Must follow the reader, which marks the keys. For a type without a reader, every field
      // except "type" is reported.
      for (const std::string& unread : fields.Unread()) {
        Problem("unknown field \"" + unread + "\" of component \"" + type + "\" on \"" + where + "\"");
      }
    }
  }

  // A name that is not a text gives the fallback here; Build reports it.
  static std::string EntryName(const Json& node, const std::string& fallback) {
    auto found = node.find("name");
    return found != node.end() && found->is_string() ? found->get<std::string>() : fallback;
  }

  // Creates the object for one entry and calls itself for the children, so its stack use grows
  // with the nesting that Parse has limited.
  GameObject* Build(const Json& node, Transform* parent, const std::string& parentWhere, bool isRoot) const {
    const std::string name = EntryName(node, isRoot ? templateName : "GameObject");
    // The chain of names down from the root, such as "Menu/Panel/Button", used only to place
    // messages.
    const std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;
    GameObject* object = GameObject::Create(name, parent);
    // Set before any component is added, so components join an object that already has its active
    // state.
    if (auto active = node.find("active"); active != node.end()) {
      if (active->is_boolean()) {
        object->SetActive(active->get<bool>());
      } else {
        Problem("\"active\" of \"" + where + "\" should be true or false");
      }
    }
    for (const auto& [key, value] : node.items()) {
      // Only reports; the known keys are read one by one around this loop.
      if (!Known(ComponentRegistry::ObjectKeys(), key))
        Problem("unknown key \"" + key + "\" on \"" + where + "\"");
    }
    if (node.contains("name") && !node["name"].is_string())
      Problem("\"name\" of \"" + where + "\" should be a text");
    if (auto layer = node.find("layer"); layer != node.end()) {
      if (auto n = WholeNumber(*layer)) {
        object->layer = *n;
      } else {
        Problem("\"layer\" of \"" + where + "\" should be a whole number");
      }
    }
    // The order here is fixed and does not follow the file: the transform is filled before
    // components are created, so their readers see it set, and an object's components exist before
    // its children are built.
    if (auto rect = node.find("rect"); rect != node.end()) ReadRect(*rect, *object->transform(), where);
    if (auto tr = node.find("transform"); tr != node.end()) ReadTransform(*tr, *object->transform(), where);
    if (auto comps = node.find("components"); comps != node.end()) AddComponents(*comps, *object, where);
    if (auto children = node.find("children"); children != node.end()) {
      if (!children->is_array()) {
        Problem("\"children\" of \"" + where + "\" is not a list");
      } else {
        for (const Json& child : *children) {
          if (!child.is_object()) {
            Problem("a child of \"" + where + "\" is not an object");
            continue;
          }
          // The child is attached through the parent transform, so the returned pointer is not
          // needed. An unnamed child is called "GameObject"; only the root falls back to the
          // template's name.
          Build(child, object->transform(), where, false);
        }
      }
    }
    return object;
  }
};

Template::Template(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {
  // Works on path_, since the parameter has been moved from by now. "UI/Menu" gives the name
  // "Menu".
  const std::size_t slash = path_.rfind('/');
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
Template::~Template() = default;

std::unique_ptr<Template> Template::Parse(std::string_view jsonText, std::string path) {
  auto impl = std::make_unique<Impl>();
  // Building, copying and writing a tree walk it recursively, so a tree deeper than any template
  // needs is refused here rather than overflowing the stack later.
  bool tooDeep = false;
  // The outermost object opens at depth 0, so kMaxDepth levels pass and the next one sets the
  // flag.
  const Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxDepth) {
      tooDeep = true;
    }
    // Once the flag is set each further value is dropped, so the tree stops growing while the
    // parser runs to the end of the text.
    return !tooDeep;
  };
  try {
    // The last two arguments make errors throw, as the catch below expects, and allow comments in
    // the file.
    impl->root = Json::parse(jsonText.begin(), jsonText.end(), limitDepth, true, true);
  } catch (const Json::exception& e) {
    // Any reading error (bad syntax, a number too large for a double, bad text encoding) refuses
    // the whole file: a template is used as written or not at all.
    LogTemplateError(path, std::string("not valid JSON: ") + e.what());
    return nullptr;
  }
  // Checked before the test for an object: dropped values can leave the root empty, and the
  // message would then name the wrong cause.
  if (tooDeep) {
    LogTemplateError(path, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return nullptr;
  }
  if (!impl->root.is_object()) {
    LogTemplateError(path, "the top of the file is not an object");
    return nullptr;
  }
  return std::unique_ptr<Template>(new Template(std::move(impl), std::move(path)));
}

GameObject* Template::Instantiate(Transform* parent) const {
  // A given parent decides the scene, even when another one is active.
  Scene* scene = parent ? parent->gameObject()->scene() : Scene::Active();
  if (!scene) {
    LogTemplateError(path_, "cannot be instantiated without a scene");
    return nullptr;
  }
  // Lives until the return, so it spans the building of the whole tree, children included.
  Scene::AwakeDeferral deferral(*scene);
  const TemplateBuilder builder{path_, name_, !reported_};
  // Only the first build reports problems in the tree; later ones would repeat the same lines. Set
  // before building, so building the same template again from inside this build is already quiet.
  // A call that fails for lack of a scene returns earlier and leaves the report for the next.
  reported_ = true;
  return builder.Build(impl_->root, parent, "", true);
}

GameObject* Template::Instantiate(Vec3 position, float rotation, Transform* parent) const {
  Scene* scene = parent ? parent->gameObject()->scene() : Scene::Active();
  if (!scene) {
    LogTemplateError(path_, "cannot be instantiated without a scene");
    return nullptr;
  }
  // Opened before the other overload opens its own, so it also covers the placement below and not
  // only the build.
  Scene::AwakeDeferral deferral(*scene);
  GameObject* root = Instantiate(parent);
  if (!root) return nullptr;
  Transform* t = root->transform();
  // Position and rotation replace what the template set for its root; the scale is left as built.
  t->SetPosition(position);
  // `rotation` is meant in the world, so the parent's share is taken off: 90 under a parent turned
  // by 30 is stored as 60.
  t->localRotation = rotation - (parent ? parent->rotation() : 0.0f);
  return root;
}

}  // namespace engine
