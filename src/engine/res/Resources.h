#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>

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
  // The text at `path` turned into a T by `parse(text, path)`, once per run: later calls share what
  // the first one made (so a T must not change once made). A missing text or a parse that gives
  // nothing is not kept: the next call reads, parses and reports it again.
  template <typename T, typename Parse>
  static std::shared_ptr<const T> LoadParsed(std::string_view path, Parse&& parse) {
    if (std::shared_ptr<const void> kept = FindParsed(path, typeid(T)))
      return std::static_pointer_cast<const T>(kept);
    const std::optional<TextAsset> text = LoadText(path);
    if (!text) return nullptr;
    std::shared_ptr<const T> parsed = parse(std::string_view(text->text), path);
    if (parsed) KeepParsed(path, typeid(T), parsed);
    return parsed;
  }
  static void ClearCache();

 private:
  static std::shared_ptr<const void> FindParsed(std::string_view path, const std::type_info& type);
  static void KeepParsed(std::string_view path, const std::type_info& type,
                         std::shared_ptr<const void> parsed);
};

}  // namespace engine
