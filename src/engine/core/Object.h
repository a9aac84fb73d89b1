#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Identity of a live engine object: a slot index and the slot's generation. Zero is null.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  constexpr bool IsNull() const { return index == 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

// Base of every game object and component. Registers itself in a slot table on construction and
// frees the slot (bumping its generation) on destruction, so handles to it read null afterwards.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId GetId() const { return id_; }

  // The live object with this id, or nullptr when it is gone. Asked by every handle on every use:
  // made in line.
  static Object* Resolve(ObjectId id) {
    if (id.index == 0 || id.index >= slotCount_) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  friend struct SlotTable;
  // Where the slot table (Object.cpp) keeps its slots, and how many: set again whenever they move.
  static inline const Slot* slots_ = nullptr;
  static inline std::uint32_t slotCount_ = 0;

  ObjectId id_;
};

// A handle that observes an engine object and reads null once the object is destroyed.
// Cheap to copy; never dangles.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->GetId() : ObjectId{}) {}  // NOLINT

  T* Get() const;
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  ObjectId GetId() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

template <typename T>
T* Ref<T>::Get() const {
  if (id_.IsNull()) return nullptr;
  return static_cast<T*>(Object::Resolve(id_));
}

}  // namespace engine
