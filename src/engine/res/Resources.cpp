/*
 * Turns resource paths into files and loaded objects. Templates, sprites and clips are looked up
 * in the run's cache first; on a miss, Locate checks the path, tries the kind's extensions under
 * the resolved root and follows links, and what is made of the file is kept. Text is read anew by
 * each LoadText call, and only results parsed from it are kept, through FindParsed and KeepParsed.
 * The cache registers itself with RunReset to be emptied, while the chosen root stays.
 */
#include "engine/res/Resources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Empty until SetRoot runs or Root() first needs a folder; ClearCache leaves it alone.
std::optional<fs::path>& RootSlot() {
  static std::optional<fs::path> root;
  return root;
}

// What the run has loaded; emptied when the run ends.
struct Cache {
  // These maps own what the Load calls hand out as plain pointers. The std::less<> lets find take
  // a string_view directly.
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::unique_ptr<AudioClipAsset>, std::less<>> clips;
  // Keyed by path and result type, so one text parsed into two types has two entries. A shared_ptr
  // to const void still destroys the real type.
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> parsed;
  // The resource folder as last given, and where it really is (resolved once, not per file).
  fs::path rootGiven;
  fs::path rootResolved;
  bool resetRegistered = false;
};

Cache& TheCache() {
  static Cache cache;
  // The reset is registered on first use; ClearCache lowers the flag, so the next use after it
  // registers again.
  if (!cache.resetRegistered) {
    cache.resetRegistered = true;
    RunReset::Register([] { Resources::ClearCache(); });
  }
  return cache;
}

std::vector<std::string_view> Extensions(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Text:
      return {".tsv", ".txt"};
    case ResourceKind::Template:
      return {".json"};
    case ResourceKind::Sprite:
      return {".svg", ".png"};
    case ResourceKind::Clip:
      return {".wav", ".ogg"};
  }
  return {};
}

// The path as it may be shown in a log line: control characters written as \xNN.
std::string Printable(std::string_view path) {
  std::string out;
  for (char c : path) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      // Room for the backslash, the x, two hex digits and the closing zero: a tab becomes \x09.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

void LogRefused(std::string_view path, std::string_view why) {
  Log::Error("Resources: refused the path \"" + Printable(path) + "\": " + std::string(why));
}

// An empty answer means the path is accepted. Two dots are refused anywhere, so "a..b" fails just
// as "../a" does.
std::string_view RefusalReason(std::string_view path) {
  if (path.empty()) return "it is empty";
  if (path.front() == '/') return "it is absolute";
  if (path.find("..") != std::string_view::npos) return "it contains \"..\"";
  if (path.find('\\') != std::string_view::npos) return "it contains a backslash";
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return "it contains a control character";
  }
  return {};
}

// Compares whole path parts, not characters, so /res2/a is not inside /res; the folder itself does
// not count either. Both paths must be resolved beforehand, since links are not followed here.
bool IsInside(const fs::path& file, const fs::path& folder) {
  auto [f, r] = std::mismatch(file.begin(), file.end(), folder.begin(), folder.end());
  return r == folder.end() && f != file.end();
}

std::string LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool ReadWhole(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::vector<fs::path> ProgramFolders(const char* argv0) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // A name without a slash was usually found through PATH; making it absolute would wrongly point
  // into the current directory.
  if (argv0 && *argv0 && std::string_view(argv0).find('/') != std::string_view::npos) {
    fs::path program = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
    if (!ec) folders.push_back(program.parent_path());
  }
  // On Linux this link names the running program even when argv0 does not help. A folder already
  // listed is not added twice.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && std::find(folders.begin(), folders.end(), self.parent_path()) == folders.end()) {
    folders.push_back(self.parent_path());
  }
  // Keeps the list from being empty, which FindDefaultRoot relies on when it calls front().
  if (folders.empty()) folders.push_back(fs::current_path(ec));
  return folders;
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// A folder that merely happens to be called resources (beside a program in ~/bin, say) is not the
// game's: only one with the tables' folder counts.
bool HoldsTables(const fs::path& candidate) {
  return IsFolder(candidate / "refdata");
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  // Tidied as text only; links are resolved later, in Locate. If no absolute path can be formed,
  // the root is used as given.
  RootSlot() = ec ? root : absolute.lexically_normal();
  Log::Info("resources: " + RootSlot()->string());
  // Every load would fail quietly one by one; say once why.
  if (!IsFolder(*RootSlot())) Log::Warning("resources: " + RootSlot()->string() + " is not a folder");
}

const fs::path& Resources::Root() {
  // There is no argv0 here, so the search starts from /proc/self/exe or, failing that, the current
  // directory.
  if (!RootSlot()) SetRoot(FindDefaultRoot(nullptr));
  return *RootSlot();
}

fs::path Resources::FindDefaultRoot(const char* argv0) {
  const std::vector<fs::path> folders = ProgramFolders(argv0);
  // The near places of all program folders are tried before the walk upwards, so an installed copy
  // wins over a source tree further up.
  for (const fs::path& folder : folders) {
    if (HoldsTables(folder / "resources")) return folder / "resources";
    const fs::path installed = (folder / ".." / "share" / "pulsegym" / "resources").lexically_normal();
    if (HoldsTables(installed)) return installed;
  }
  for (const fs::path& folder : folders) {
    for (fs::path up = folder; !up.empty(); up = up.parent_path()) {
      if (HoldsTables(up / "resources")) return up / "resources";
      // The parent of "/" is "/" itself, so without this the walk would not end.
      if (up == up.parent_path()) break;
    }
  }
  Log::Warning("resources: none beside the program in " + folders.front().string() +
               ", in ../share/pulsegym/resources from there, or in a folder above it");
  return folders.front() / "resources";
}

bool Resources::IsSafePath(std::string_view path) {
  const std::string_view why = RefusalReason(path);
  if (why.empty()) return true;
  LogRefused(path, why);
  return false;
}

std::optional<fs::path> Resources::Locate(std::string_view path, ResourceKind kind) {
  if (!IsSafePath(path)) return std::nullopt;
  std::error_code ec;
  Cache& cache = TheCache();
  // Resolving touches the disk, so it is repeated only when the root has changed or the cache was
  // emptied. If it fails nothing is stored, and the next call tries again.
  if (cache.rootResolved.empty() || cache.rootGiven != Root()) {
    const fs::path resolved = fs::canonical(Root(), ec);
    if (ec) return std::nullopt;
    cache.rootGiven = Root();
    cache.rootResolved = resolved;
  }
  const fs::path& root = cache.rootResolved;
  for (std::string_view ext : Extensions(kind)) {
    // Joined as text, because replace_extension would turn "a.b" into "a.tsv" instead of
    // "a.b.tsv".
    const fs::path candidate = root / (std::string(path) + std::string(ext));
    if (!fs::is_regular_file(candidate, ec)) continue;
    const fs::path resolved = fs::canonical(candidate, ec);
    if (ec) continue;
    // Only the resolved path shows where a link leads, so this test must follow canonical. A file
    // outside ends the search; the remaining extensions are not tried.
    if (!IsInside(resolved, root)) {
      LogRefused(path, "it leads outside the resource folder");
      return std::nullopt;
    }
    return resolved;
  }
  return std::nullopt;
}

std::optional<TextAsset> Resources::LoadText(std::string_view path) {
  const std::optional<fs::path> file = Locate(path, ResourceKind::Text);
  if (!file) return std::nullopt;
  TextAsset asset{LastPart(path), {}};
  if (!ReadWhole(*file, asset.text)) {
    Log::Error("Resources: cannot read " + file->string());
    return std::nullopt;
  }
  return asset;
}

const Template* Resources::LoadTemplate(std::string_view path) {
  Cache& cache = TheCache();
  // A hit skips Locate, so the path check and the disk are needed only until a load succeeds.
  if (auto found = cache.templates.find(path); found != cache.templates.end()) return found->second.get();
  const std::optional<fs::path> file = Locate(path, ResourceKind::Template);
  if (!file) return nullptr;
  std::string text;
  if (!ReadWhole(*file, text)) {
    Log::Error("Resources: cannot read " + file->string());
    return nullptr;
  }
  std::unique_ptr<Template> loaded = Template::Parse(text, std::string(path));
  // A failure is not kept, so the next call reads the file and reports it again.
  if (!loaded) return nullptr;
  return cache.templates.emplace(std::string(path), std::move(loaded)).first->second.get();
}

const Sprite* Resources::LoadSprite(std::string_view path) {
  Cache& cache = TheCache();
  if (auto found = cache.sprites.find(path); found != cache.sprites.end()) return found->second.get();
  const std::optional<fs::path> file = Locate(path, ResourceKind::Sprite);
  if (!file) return nullptr;
  std::unique_ptr<Sprite> loaded = Sprite::FromFile(*file, std::string(path));
  if (!loaded) return nullptr;
  return cache.sprites.emplace(std::string(path), std::move(loaded)).first->second.get();
}

const AudioClipAsset* Resources::LoadClip(std::string_view path) {
  Cache& cache = TheCache();
  if (auto found = cache.clips.find(path); found != cache.clips.end()) return found->second.get();
  const std::optional<fs::path> file = Locate(path, ResourceKind::Clip);
  if (!file) return nullptr;
  auto clip = std::make_unique<AudioClipAsset>(AudioClipAsset{std::string(path), LastPart(path), *file});
  return cache.clips.emplace(std::string(path), std::move(clip)).first->second.get();
}

std::shared_ptr<const void> Resources::FindParsed(std::string_view path, const std::type_info& type) {
  Cache& cache = TheCache();
  // The type in the key is what makes LoadParsed's cast back to T valid.
  const auto found = cache.parsed.find({std::string(path), std::type_index(type)});
  return found == cache.parsed.end() ? nullptr : found->second;
}

void Resources::KeepParsed(std::string_view path, const std::type_info& type,
                           std::shared_ptr<const void> parsed) {
  TheCache().parsed[{std::string(path), std::type_index(type)}] = std::move(parsed);
}

void Resources::ClearCache() {
  Cache& cache = TheCache();
  // Pointers from LoadTemplate, LoadSprite and LoadClip end here, while a parsed result lives on
  // as long as a caller shares it.
  cache.templates.clear();
  cache.sprites.clear();
  cache.clips.clear();
  cache.parsed.clear();
  // With these empty, the next Locate resolves the root afresh.
  cache.rootGiven.clear();
  cache.rootResolved.clear();
  cache.resetRegistered = false;
}

}  // namespace engine
