/*
 * Supplies the payload SendMsg uses when none is given.
 */
#include "game/frame/Send.h"

const Payload& EmptyPayload() {
  static const Payload empty;
  return empty;
}
