/*
 * Maps the property names used by animation tracks to functions that write an animated value to a
 * Transform. One table, filled with the built-in properties on first use, serves every call;
 * Register adds to it or replaces an entry. Find returns the function for a name, while NumberOf
 * tells whether the property is a single transform number that can be written directly.
 */
#include "engine/anim/AnimationProperties.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// `number` stays None for properties with several components and for registered ones, which can
// then be written only through `applier`.
struct Entry {
  PropertyApplier applier;
  TransformNumber number = TransformNumber::None;
};
using Table = std::map<std::string, Entry, std::less<>>;

// Components the key does not give keep their value: two numbers set x and y and leave z alone.
void SetVec3(Vec3& target, const AnimatedValue& v) {
  if (v.count >= 1) target.x = v.v[0];
  if (v.count >= 2) target.y = v.v[1];
  if (v.count >= 3) target.z = v.v[2];
}

void SetVec2(Vec2& target, const AnimatedValue& v) {
  if (v.count >= 1) target.x = v.v[0];
  if (v.count >= 2) target.y = v.v[1];
}

// Sets both fields from one number, so writing through the applier and writing directly reach the
// same target.
Entry NumberEntry(TransformNumber number) {
  return {[number](Transform& tr, const AnimatedValue& v) { AnimationProperties::Write(tr, number, v.v[0]); },
          number};
}

Table BuiltIns() {
  Table t;
  t["localPosition"] = {[](Transform& tr, const AnimatedValue& v) { SetVec3(tr.localPosition, v); }};
  t["localPosition.x"] = NumberEntry(TransformNumber::PositionX);
  t["localPosition.y"] = NumberEntry(TransformNumber::PositionY);
  t["localPosition.z"] = NumberEntry(TransformNumber::PositionZ);
  t["localRotation"] = NumberEntry(TransformNumber::Rotation);
  t["localScale"] = {[](Transform& tr, const AnimatedValue& v) {
    // A single number scales all axes, z included: 2 gives (2, 2, 2).
    if (v.count == 1) {
      tr.localScale = {v.v[0], v.v[0], v.v[0]};
    } else {
      SetVec3(tr.localScale, v);
    }
  }};
  t["localScale.x"] = NumberEntry(TransformNumber::ScaleX);
  t["localScale.y"] = NumberEntry(TransformNumber::ScaleY);
  t["anchoredPosition"] = {[](Transform& tr, const AnimatedValue& v) { SetVec2(tr.anchoredPosition, v); }};
  t["anchoredPosition.x"] = NumberEntry(TransformNumber::AnchoredX);
  t["anchoredPosition.y"] = NumberEntry(TransformNumber::AnchoredY);
  t["sizeDelta"] = {[](Transform& tr, const AnimatedValue& v) { SetVec2(tr.sizeDelta, v); }};
  t["active"] = {[](Transform& tr, const AnimatedValue& v) {
    // An interpolated value switches at one half, and SetActive is called only when the state
    // really changes.
    const bool active = v.v[0] >= 0.5f;
    if (tr.gameObject()->activeSelf() != active) tr.gameObject()->SetActive(active);
  }};
  return t;
}

Table& Appliers() {
  // Built on the first call, so it is ready however early something registers.
  static Table table = BuiltIns();
  return table;
}

}  // namespace

void AnimationProperties::Register(std::string name, PropertyApplier applier) {
  Table& table = Appliers();
  ++registrations_;
  auto it = table.find(name);
  if (it != table.end()) {
    // Replacing the whole entry also resets `number` to None. Otherwise NumberOf would still name
    // the built-in number for a property that now has its own applier.
    it->second = {std::move(applier)};  // in place, so pointers handed out stay valid
  } else {
    table.emplace(std::move(name), Entry{std::move(applier)});
  }
}

// The pointer outlasts later registrations, since std::map does not move its entries on insertion
// and none are erased here. An unknown name gives nullptr.
const PropertyApplier* AnimationProperties::Find(std::string_view name) {
  const Table& table = Appliers();
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second.applier;
}

TransformNumber AnimationProperties::NumberOf(std::string_view name) {
  const Table& table = Appliers();
  auto it = table.find(name);
  return it == table.end() ? TransformNumber::None : it->second.number;
}

}  // namespace engine
