#pragma once

#include <string>

namespace engine {

// A modal error box over the desktop, for what the player must read before the game goes away (a
// start-up that cannot go on). Blocks until dismissed. Returns false when there is no display to show
// it on; the caller has written the text to stderr as well.
bool ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace engine
