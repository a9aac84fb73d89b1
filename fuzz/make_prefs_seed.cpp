// Writes a small valid save for the save-file target's seed corpus, so no binary file is committed.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "PrefsSeedKeys.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_prefs_seed OUT.db\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::remove(out, ec);
  std::unique_ptr<engine::SqlitePrefs> prefs = engine::SqlitePrefs::Open(out);
  if (!prefs) return 1;
  prefs->SetString(kSeedKeys[0], "387.99999713897705");
  prefs->SetInt(kSeedKeys[1], 3);
  prefs->SetString(kSeedKeys[2], "2026-12-23 10:00:00");
  prefs->SetFloat(kSeedKeys[3], 0.75f);
  if (!prefs->Save()) return 1;
  prefs.reset();
  // One file, no journal beside it: the seed is the database alone.
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(out.string() + suffix, ec);
  return 0;
}
