#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/res/TemplateFields.h"

namespace engine {

// The component types a template may name, each with a factory and a reader of its fields.
// Registrations are made by code at start-up and hold for the whole process; registering a name
// again replaces the entry.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Reader = std::function<void(Component&, const TemplateFields&)>;
  struct Entry {
    std::string typeName;
    Factory factory;
    Reader reader;  // may be empty: the type then takes no fields
  };

  template <typename T>
  static void Register(std::string typeName,
                       std::function<void(T&, const TemplateFields&)> reader = nullptr) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    Reader erased;
    if (reader) {
      erased = [read = std::move(reader)](Component& c, const TemplateFields& f) {
        read(static_cast<T&>(c), f);
      };
    }
    Register(
        std::move(typeName), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
        std::move(erased));
  }
  static void Register(std::string typeName, Factory factory, Reader reader);
  static bool Unregister(std::string_view typeName);
  static const Entry* Find(std::string_view typeName);
  static std::vector<std::string> TypeNames();

  // Keys of an object entry that the template itself reads: "name", "active", "layer", "rect",
  // "transform", "components", "children"; and the fields of "rect" and of "transform".
  static const std::vector<std::string>& ObjectKeys();
  static const std::vector<std::string>& RectKeys();
  static const std::vector<std::string>& TransformKeys();
};

}  // namespace engine
