/*
 * Keeps one process-wide map from type name to the factory and field reader that TemplateBuilder
 * uses to make components. It also holds the lists of keys that the builder accepts. The map lives
 * behind Entries(), and lookups take a string_view without building a string.
 */
#include "engine/res/ComponentRegistry.h"

#include <map>

namespace engine {

namespace {

std::map<std::string, ComponentRegistry::Entry, std::less<>>& Entries() {
  // Built on first use, so a registration made during static initialisation finds the map ready.
  static std::map<std::string, ComponentRegistry::Entry, std::less<>> entries;
  return entries;
}

}  // namespace

void ComponentRegistry::Register(std::string typeName, Factory factory, Reader reader) {
  // The name is copied here because the next line moves it into the map's key.
  Entry entry{typeName, std::move(factory), std::move(reader)};
  Entries().insert_or_assign(std::move(typeName), std::move(entry));
}

bool ComponentRegistry::Unregister(std::string_view typeName) {
  auto found = Entries().find(typeName);
  if (found == Entries().end()) return false;
  Entries().erase(found);
  return true;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) {
  // Map nodes do not move, so the pointer holds until that name is unregistered; registering it
  // again overwrites the entry behind it.
  auto found = Entries().find(typeName);
  return found == Entries().end() ? nullptr : &found->second;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Entries()) names.push_back(name);
  return names;
}

const std::vector<std::string>& ComponentRegistry::ObjectKeys() {
  // TemplateBuilder::Build reports a key not listed here as unknown, so a key it learns to read
  // must be added.
  static const std::vector<std::string> keys = {"name",      "active",     "layer",   "rect",
                                                "transform", "components", "children"};
  return keys;
}

const std::vector<std::string>& ComponentRegistry::RectKeys() {
  static const std::vector<std::string> keys = {"anchorMin", "anchorMax", "pivot", "anchoredPosition",
                                                "sizeDelta"};
  return keys;
}

const std::vector<std::string>& ComponentRegistry::TransformKeys() {
  static const std::vector<std::string> keys = {"localPosition", "localRotation", "localScale"};
  return keys;
}

}  // namespace engine
