// Save files of any content, opened, saved to and opened again through the SQLite backend. Either
// the file is refused before anything is written (kept aside byte for byte, a fresh save in its
// place), or what it held and what was saved into it read back after reopening.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PrefsSeedKeys.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefs.h"

namespace fs = std::filesystem;

namespace {

// Set once by LLVMFuzzerInitialize and shared by the helpers below. Its whole content is deleted
// before each input, so nothing that must last belongs in it.
fs::path folder;

// One key as the store reports it. Equality compares the kind first, then only the field that kind
// uses; two absent keys are equal.
struct Stored {
  std::optional<engine::PrefsStore::Kind> kind;
  int i = 0;
  float f = 0.0f;
  std::string s;
  bool operator==(const Stored& o) const {
    if (kind != o.kind) return false;
    if (!kind) return true;
    switch (*kind) {
      case engine::PrefsStore::Kind::Int:
        return i == o.i;
      case engine::PrefsStore::Kind::Float:
        // NaN never equals itself, so without the second test a NaN that survived the save would
        // count as lost.
        return f == o.f || (std::isnan(f) && std::isnan(o.f));
      case engine::PrefsStore::Kind::String:
        return s == o.s;
    }
    return false;
  }
};

Stored Read(const engine::PrefsStore& p, const std::string& key) {
  Stored v;
  v.kind = p.KindOf(key);
  if (!v.kind) return v;
  v.i = p.GetInt(key, 0);
  v.f = p.GetFloat(key, 0.0f);
  v.s = p.GetString(key, "");
  return v;
}

// Lists the main files of refused saves. A name such as "prefs.db.broken-1" counts, while
// "prefs.db.broken-1-wal" does not, so the side files of one refusal don't raise the count.
std::vector<fs::path> SetAside() {
  std::vector<fs::path> aside;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().rfind("prefs.db.broken-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos) {
      aside.push_back(e.path());
    }
  }
  return aside;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Empty() {
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderr(false);
  // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
  // folder name afterwards.
  std::string pattern = (fs::temp_directory_path() / "pulsegym-prefs-fuzz-XXXXXX").string();
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
  folder = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file set aside for an earlier input would otherwise be counted against this one.
  Empty();
  const fs::path file = folder / "prefs.db";
  const std::string input(AsText(data, size));
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // Open reads the file.
  std::ofstream(file, std::ios::binary) << input;

  std::unique_ptr<engine::SqlitePrefs> prefs = engine::SqlitePrefs::Open(file);
  FUZZ_CHECK(prefs != nullptr, "a save folder that can be written always gives a store");
  const std::vector<fs::path> aside = SetAside();
  FUZZ_CHECK(aside.size() <= 1, "a file is set aside at most once");
  if (!aside.empty()) FUZZ_CHECK(Bytes(aside.front()) == input, "a refused save is kept as it was");

  // Taken from the opened store, so after a refusal it describes the fresh save. The keys written
  // next are not seed keys and leave these values alone.
  std::vector<Stored> before;
  for (const char* key : kSeedKeys) before.push_back(Read(*prefs, key));
  prefs->SetInt("Fuzz_Int", static_cast<int>(size));
  prefs->SetFloat("Fuzz_Float", 0.25f);
  prefs->SetString("Fuzz_Text", "sacred progress");
  FUZZ_CHECK(prefs->Save(), "a save opened without complaint takes a save");
  prefs.reset();

  prefs = engine::SqlitePrefs::Open(file);
  FUZZ_CHECK(prefs != nullptr, "the save opens again");
  // Compared with the earlier count, not with zero: a refused input already left one file, and a
  // second refusal would make it two.
  FUZZ_CHECK(SetAside().size() == aside.size(), "a file this backend wrote is never refused");
  for (std::size_t k = 0; k < kSeedKeys.size(); ++k) {
    FUZZ_CHECK(Read(*prefs, kSeedKeys[k]) == before[k], "what the file held reads back after a save");
  }
  // The fallbacks differ from the saved values, so a missing key fails the check. 0.25 is exact in
  // binary, which allows a plain comparison.
  FUZZ_CHECK(prefs->GetInt("Fuzz_Int", -1) == static_cast<int>(size), "a saved int reads back");
  FUZZ_CHECK(prefs->GetFloat("Fuzz_Float", -1.0f) == 0.25f, "a saved float reads back");
  FUZZ_CHECK(prefs->GetString("Fuzz_Text", "") == "sacred progress", "a saved text reads back");
  prefs.reset();
  engine::Log::ClearLines();
  return 0;
}
