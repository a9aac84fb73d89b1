/*
 * Gives each object a slot and takes it back on destruction, so that an id stops resolving once
 * its object is gone. Freed slots are reused, last freed first.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {

struct SlotTable {
  std::vector<Object::Slot> slots{Object::Slot{}};  // slot 0 is the null id
  std::vector<std::uint32_t> freeList;

  void Publish() {
    Object::slots_ = slots.data();
    Object::slotCount_ = static_cast<std::uint32_t>(slots.size());
  }
};

namespace {

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Object::Object() {
  SlotTable& t = Table();
  std::uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
    // Growth may move the slots, and Resolve reads them through the published pointer.
    t.Publish();
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
}

Object::~Object() {
  SlotTable& t = Table();
  Slot& slot = t.slots[id_.index];
  slot.object = nullptr;
  // Id {5, 1} no longer matches once slot 5 reaches generation 2, even with a new object in it.
  ++slot.generation;
  t.freeList.push_back(id_.index);
}

}  // namespace engine
