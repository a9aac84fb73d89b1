#pragma once

#include <string>

namespace engine {

// The system's local time now as "YYYYmmdd-HHMMSS", for naming files and folders kept aside (a
// broken save, an earlier save before a fresh start). Real time on purpose: names must differ
// between runs even when the game's clock is set.
std::string LocalFileStamp();

}  // namespace engine
