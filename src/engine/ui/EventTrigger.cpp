#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::Fire(EventTriggerType kind, PointerEventData& data) {
  // Copies, because a listener may add entries and move the vector under our feet.
  std::vector<UiEvent<PointerEventData&>> matching;
  for (const Entry& e : triggers) {
    if (e.eventID == kind) matching.push_back(e.callback);
  }
  for (const auto& callback : matching) callback.Invoke(data);
}

}  // namespace engine
