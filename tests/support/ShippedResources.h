#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/res/Resources.h"

// The game's own resource folder, named by the build (PULSEGYM_RESOURCE_ROOT), so no test depends on
// the folder it runs in or on where the test program was built. PULSEGYM_TEST_RESOURCE_ROOT in the
// environment points the tests at another copy.
inline std::filesystem::path ShippedResources() {
  if (const char* given = std::getenv("PULSEGYM_TEST_RESOURCE_ROOT"); given && *given) return given;
  return PULSEGYM_RESOURCE_ROOT;
}

// Why `root` cannot serve as the game's resources; empty when it can.
inline std::string UnusableResourcesReason(const std::filesystem::path& root) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return "it is not a folder";
  for (const char* table : {"refdata/units.tsv", "refdata/persondata.tsv", "refdata/exercisedata.tsv"}) {
    if (!std::filesystem::is_regular_file(root / table, ec)) return std::string("it has no ") + table;
  }
  if (!std::filesystem::is_directory(root / "ui", ec)) return "it has no ui/ folder";
  return {};
}

// Points the run at the shipped resources. Fixtures assert on it, so a missing or damaged folder
// stops each test in its set-up with the folder named, before anything reads a table that is not there.
inline ::testing::AssertionResult UseShippedResources() {
  const std::filesystem::path root = ShippedResources();
  engine::Resources::SetRoot(root);
  const std::string why = UnusableResourcesReason(root);
  if (why.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the game's resources cannot be used from \"" << root.string() << "\": " << why
         << " (the tests take them from PULSEGYM_RESOURCE_ROOT, set by "
            "tests/CMakeLists.txt, or PULSEGYM_TEST_RESOURCE_ROOT)";
}
