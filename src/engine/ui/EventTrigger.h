#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class EventTriggerType {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  Drag,
  Drop,
  Scroll,
  InitializePotentialDrag,
  BeginDrag,
  EndDrag,
};

// Pointer events of its object routed to lists of listeners, one entry per event kind (several
// entries of one kind all run, in order). It takes every pointer event kind, so a press or a drag
// that reaches it stops here.
class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler,
                     public ScrollHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UiEvent<PointerEventData&> callback;
  };
  std::vector<Entry> triggers;

  void OnPointerEnter(PointerEventData& data) override { Fire(EventTriggerType::PointerEnter, data); }
  void OnPointerExit(PointerEventData& data) override { Fire(EventTriggerType::PointerExit, data); }
  void OnPointerDown(PointerEventData& data) override { Fire(EventTriggerType::PointerDown, data); }
  void OnPointerUp(PointerEventData& data) override { Fire(EventTriggerType::PointerUp, data); }
  void OnPointerClick(PointerEventData& data) override { Fire(EventTriggerType::PointerClick, data); }
  void OnInitializePotentialDrag(PointerEventData& data) override {
    Fire(EventTriggerType::InitializePotentialDrag, data);
  }
  void OnBeginDrag(PointerEventData& data) override { Fire(EventTriggerType::BeginDrag, data); }
  void OnDrag(PointerEventData& data) override { Fire(EventTriggerType::Drag, data); }
  void OnEndDrag(PointerEventData& data) override { Fire(EventTriggerType::EndDrag, data); }
  void OnDrop(PointerEventData& data) override { Fire(EventTriggerType::Drop, data); }
  void OnScroll(PointerEventData& data) override { Fire(EventTriggerType::Scroll, data); }

  // Runs every entry of that kind. Listeners may change the entries while it runs.
  void Fire(EventTriggerType kind, PointerEventData& data);
};

}  // namespace engine
