#pragma once

#include <filesystem>
#include <string>

namespace engine {

// A sound clip found in the resources. Only the file is known here; the audio backend opens it
// when the clip is first played.
struct AudioClipAsset {
  std::string path;  // resource path without extension ("Sound/click")
  std::string name;  // its last part ("click")
  std::filesystem::path file;
};

}  // namespace engine
