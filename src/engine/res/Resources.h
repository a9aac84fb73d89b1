#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/res/AudioClipAsset.h"
#include "engine/res/Sprite.h"
#include "engine/res/Template.h"
#include "engine/res/TextAsset.h"

namespace engine {

enum class ResourceKind { Text, Template, Sprite, Clip };

// The shipped resources, addressed by "/"-separated paths relative to the resource root and
// without extension; the kind picks the extension (text .tsv/.txt, template .json, sprite
// .svg/.png, clip .wav/.ogg). Paths often come from table cells, so a path that is absolute,
// contains "..", a backslash or a control character, or leads outside the root once links are
// resolved, is refused with a log line and treated as missing. A missing resource gives nothing
// without a log; callers report it in their own words.
class Resources {
 public:
  static void SetRoot(const std::filesystem::path& root);
  // The root in use; when none was set, the one FindDefaultRoot finds for this program.
  static const std::filesystem::path& Root();
  // The first of these that holds refdata/: resources/ next to the program (a build folder links it
  // there), ../share/pulsegym/resources from the program's folder (installed), resources/ in a folder
  // up from the program's (a build tree inside the sources). None: resources/ next to the program.
  static std::filesystem::path FindDefaultRoot(const char* argv0);

  // False (logged) when the path may not be used.
  static bool IsSafePath(std::string_view path);
  // The existing file for a path of that kind, or nothing.
  static std::optional<std::filesystem::path> Locate(std::string_view path, ResourceKind kind);

  static std::optional<TextAsset> LoadText(std::string_view path);
  // Templates, sprites and clips are loaded once and kept until the run ends; the pointers stay
  // valid until then.
  static const Template* LoadTemplate(std::string_view path);
  static const Sprite* LoadSprite(std::string_view path);
  static const AudioClipAsset* LoadClip(std::string_view path);
  static void ClearCache();
};

}  // namespace engine
