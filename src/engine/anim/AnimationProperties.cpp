#include "engine/anim/AnimationProperties.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

using Table = std::map<std::string, PropertyApplier, std::less<>>;

void SetVec3(Vec3& target, const AnimatedValue& v) {
  if (v.count >= 1) target.x = v.v[0];
  if (v.count >= 2) target.y = v.v[1];
  if (v.count >= 3) target.z = v.v[2];
}

void SetVec2(Vec2& target, const AnimatedValue& v) {
  if (v.count >= 1) target.x = v.v[0];
  if (v.count >= 2) target.y = v.v[1];
}

Table BuiltIns() {
  Table t;
  t["localPosition"] = [](Transform& tr, const AnimatedValue& v) { SetVec3(tr.localPosition, v); };
  t["localPosition.x"] = [](Transform& tr, const AnimatedValue& v) { tr.localPosition.x = v.v[0]; };
  t["localPosition.y"] = [](Transform& tr, const AnimatedValue& v) { tr.localPosition.y = v.v[0]; };
  t["localPosition.z"] = [](Transform& tr, const AnimatedValue& v) { tr.localPosition.z = v.v[0]; };
  t["localRotation"] = [](Transform& tr, const AnimatedValue& v) { tr.localRotation = v.v[0]; };
  t["localScale"] = [](Transform& tr, const AnimatedValue& v) {
    if (v.count == 1) {
      tr.localScale = {v.v[0], v.v[0], v.v[0]};
    } else {
      SetVec3(tr.localScale, v);
    }
  };
  t["localScale.x"] = [](Transform& tr, const AnimatedValue& v) { tr.localScale.x = v.v[0]; };
  t["localScale.y"] = [](Transform& tr, const AnimatedValue& v) { tr.localScale.y = v.v[0]; };
  t["anchoredPosition"] = [](Transform& tr, const AnimatedValue& v) { SetVec2(tr.anchoredPosition, v); };
  t["anchoredPosition.x"] = [](Transform& tr, const AnimatedValue& v) { tr.anchoredPosition.x = v.v[0]; };
  t["anchoredPosition.y"] = [](Transform& tr, const AnimatedValue& v) { tr.anchoredPosition.y = v.v[0]; };
  t["sizeDelta"] = [](Transform& tr, const AnimatedValue& v) { SetVec2(tr.sizeDelta, v); };
  t["active"] = [](Transform& tr, const AnimatedValue& v) {
    const bool active = v.v[0] >= 0.5f;
    if (tr.gameObject()->activeSelf() != active) tr.gameObject()->SetActive(active);
  };
  return t;
}

Table& Appliers() {
  static Table table = BuiltIns();
  return table;
}

}  // namespace

void AnimationProperties::Register(std::string name, PropertyApplier applier) {
  Table& table = Appliers();
  auto it = table.find(name);
  if (it != table.end()) {
    it->second = std::move(applier);  // in place, so pointers handed out stay valid
  } else {
    table.emplace(std::move(name), std::move(applier));
  }
}

const PropertyApplier* AnimationProperties::Find(std::string_view name) {
  const Table& table = Appliers();
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace engine
